#pragma once
// The serial devices present on this machine, as a user choosing a port wants to see them:
// USB adapters and receivers (ttyUSB*, ttyACM*) with what their USB descriptors say,
// Bluetooth serial links (rfcomm*), and on-board UARTs (ttyS*) only where the kernel found
// one, since it makes a ttyS node for every legacy port slot whether or not a chip is there.
// The /dev and /sys roots are parameters, so a test can lay out a tree of its own.
#include <string>
#include <vector>

class SerialDeviceList {
public:
    struct Device {
        std::string path;              // /dev/ttyUSB0
        std::vector<std::string> byId; // /dev/serial/by-id/... names that point to it
        bool usb = false;
        std::string vendorId, productId, manufacturer, product, serial; // USB only
        std::string note; // "Bluetooth RFCOMM", "UART at 0x3F8"

        // The name to give --port: the stable by-id name where there is one.
        std::string PreferredName() const;
        // One line: the path and everything known about the device. The strings are the
        // device's own (a USB descriptor), as it sent them: a program that prints the line on
        // a terminal shows their control characters escaped.
        std::string Describe() const;
    };

    explicit SerialDeviceList(std::string devRoot = "/dev", std::string sysRoot = "/sys");
    // The roots from FIXORA_DEV_ROOT and FIXORA_SYSFS_ROOT, else the real ones.
    static SerialDeviceList FromEnvironment();

    // Every device present, in name order (ttyACM, rfcomm, ttyS, ttyUSB; numbers ascending).
    std::vector<Device> Scan() const;
    // Only the USB ones.
    std::vector<Device> ScanUsb() const;

private:
    bool IsRealUart(const std::string& name) const;
    void AddUsbDetails(Device& device, const std::string& name) const;
    void AddById(std::vector<Device>& devices) const;

    std::string m_dev;
    std::string m_sys;
};
