#pragma once
// A /dev and a /sys laid out the way the kernel and udev lay them out for serial devices,
// under a temporary folder: USB adapters below their USB device, on-board UARTs with their
// port type, and the by-id links.
#include "KernelTempFolder.h"

#include <filesystem>
#include <fstream>
#include <string>

class FakeDeviceTree {
public:
    FakeDeviceTree() {
        std::filesystem::create_directories(Dev() + "/serial/by-id");
        std::filesystem::create_directories(Sys() + "/class/tty");
    }
    std::string Dev() const { return m_root.PathOf("dev"); }
    std::string Sys() const { return m_root.PathOf("sys"); }

    // A tty below a USB device with these descriptors (empty ones are left out).
    void AddUsb(const std::string& tty, const std::string& usbDevice, const std::string& vendor,
                const std::string& product, const std::string& maker, const std::string& name,
                const std::string& serial) {
        const std::string usb = Sys() + "/devices/pci0000:00/usb1/" + usbDevice;
        const std::string iface = usb + "/" + usbDevice + ":1.0";
        Write(usb + "/idVendor", vendor);
        Write(usb + "/idProduct", product);
        Write(usb + "/manufacturer", maker);
        Write(usb + "/product", name);
        Write(usb + "/serial", serial);
        std::filesystem::create_directories(iface + "/" + tty);
        AddTty(tty, iface + "/" + tty);
    }
    // An on-board port; type "0" is a slot where no chip answers. An empty type leaves the
    // attribute out, as older kernels do, with the device bound to driver.
    void AddUart(const std::string& tty, const std::string& type, const std::string& driver) {
        const std::string device = Sys() + "/devices/platform/serial8250/" + tty;
        std::filesystem::create_directories(device);
        std::filesystem::create_directories(Sys() + "/bus/platform/drivers/" + driver);
        std::filesystem::create_symlink(Sys() + "/bus/platform/drivers/" + driver,
                                        device + "/driver");
        AddTty(tty, device);
        if (!type.empty())
            Write(Sys() + "/class/tty/" + tty + "/type", type + "\n");
        Write(Sys() + "/class/tty/" + tty + "/port", "0x3F8\n");
    }
    // A device node with no sysfs entry of interest (rfcomm, tty0, ...).
    void AddNode(const std::string& name) { Write(Dev() + "/" + name, ""); }
    void AddById(const std::string& link, const std::string& target) {
        std::filesystem::create_symlink(target, Dev() + "/serial/by-id/" + link);
    }

private:
    void AddTty(const std::string& tty, const std::string& device) {
        AddNode(tty);
        std::filesystem::create_directories(Sys() + "/class/tty/" + tty);
        std::filesystem::create_symlink(device, Sys() + "/class/tty/" + tty + "/device");
    }
    static void Write(const std::string& path, const std::string& text) {
        if (text.empty() && path.find("/dev/") == std::string::npos)
            return;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path) << text;
    }

    KernelTempFolder m_root;
};
