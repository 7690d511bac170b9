#include "SerialDeviceList.h"

#include "tools/cli/TerminalText.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;

namespace {

// Kernel names of serial devices, in the order they are listed.
constexpr const char* kPrefixes[] = {"ttyACM", "rfcomm", "ttyS", "ttyUSB"};

// The prefix's place and the number after it, or a place of -1 for other names.
std::pair<int, long> SortKey(const std::string& name) {
    for (int i = 0; i < static_cast<int>(std::size(kPrefixes)); ++i) {
        const std::string prefix = kPrefixes[i];
        if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
            name.find_first_not_of("0123456789", prefix.size()) == std::string::npos)
            return {i, std::strtol(name.c_str() + prefix.size(), nullptr, 10)};
    }
    return {-1, 0};
}

// The first line of a sysfs attribute, without its line feed; empty when there is none.
std::string ReadAttribute(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' '))
        line.pop_back();
    return line;
}

std::string Getenv(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return value && *value ? value : fallback;
}

} // namespace

std::string SerialDeviceList::Device::PreferredName() const {
    return byId.empty() ? path : byId.front();
}

std::string SerialDeviceList::Device::Describe() const {
    std::string line = path;
    auto add = [&line](const std::string& part) {
        if (!part.empty())
            line += "  " + part;
    };
    if (usb) {
        add("USB " + vendorId + (productId.empty() ? "" : ":" + productId));
        add(manufacturer);
        add(product);
        if (!serial.empty())
            add("serial " + serial);
    }
    add(note);
    for (const std::string& name : byId)
        add("by-id " + name);
    // The strings come from the device itself (a USB descriptor): a line for a terminal must
    // not carry a control character it would obey.
    return TerminalText::Escaped(line);
}

SerialDeviceList::SerialDeviceList(std::string devRoot, std::string sysRoot)
    : m_dev(std::move(devRoot)), m_sys(std::move(sysRoot)) {}

SerialDeviceList SerialDeviceList::FromEnvironment() {
    return SerialDeviceList(Getenv("FIXORA_DEV_ROOT", "/dev"), Getenv("FIXORA_SYSFS_ROOT", "/sys"));
}

std::vector<SerialDeviceList::Device> SerialDeviceList::Scan() const {
    std::vector<std::pair<std::pair<int, long>, Device>> found;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(m_dev, ec)) {
        const std::string name = entry.path().filename().string();
        const auto key = SortKey(name);
        if (key.first < 0)
            continue;
        Device device;
        device.path = entry.path().string();
        if (name.starts_with("ttyS")) {
            if (!IsRealUart(name))
                continue;
            const std::string port = ReadAttribute(fs::path(m_sys) / "class/tty" / name / "port");
            device.note = port.empty() || port == "0x0" ? "UART" : "UART at " + port;
        } else if (name.starts_with("rfcomm")) {
            device.note = "Bluetooth RFCOMM";
        } else {
            AddUsbDetails(device, name);
        }
        found.emplace_back(key, std::move(device));
    }
    std::sort(found.begin(), found.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Device> devices;
    devices.reserve(found.size());
    for (auto& [key, device] : found)
        devices.push_back(std::move(device));
    AddById(devices);
    return devices;
}

std::vector<SerialDeviceList::Device> SerialDeviceList::ScanUsb() const {
    std::vector<Device> devices = Scan();
    std::erase_if(devices, [](const Device& d) { return !d.usb; });
    return devices;
}

// The kernel registers ttyS0 to ttyS3 (or more) for the legacy slots even where no chip
// answers; those have the port type 0, "unknown". Kernels without a type attribute name the
// placeholder's driver serial8250.
bool SerialDeviceList::IsRealUart(const std::string& name) const {
    const fs::path tty = fs::path(m_sys) / "class/tty" / name;
    std::error_code ec;
    if (!fs::exists(tty / "device", ec))
        return false;
    const std::string type = ReadAttribute(tty / "type");
    if (!type.empty())
        return type.find_first_not_of('0') != std::string::npos;
    const fs::path driver = fs::read_symlink(tty / "device/driver", ec);
    return !ec && driver.filename() != "serial8250";
}

// The USB device is the nearest ancestor of the tty's interface that has a vendor id.
void SerialDeviceList::AddUsbDetails(Device& device, const std::string& name) const {
    std::error_code ec;
    const fs::path root = fs::weakly_canonical(m_sys, ec);
    fs::path dir = fs::canonical(fs::path(m_sys) / "class/tty" / name / "device", ec);
    if (ec)
        return;
    for (; !dir.empty() && dir != root && dir != dir.root_path(); dir = dir.parent_path()) {
        const std::string vendor = ReadAttribute(dir / "idVendor");
        if (vendor.empty())
            continue;
        device.usb = true;
        device.vendorId = vendor;
        device.productId = ReadAttribute(dir / "idProduct");
        device.manufacturer = ReadAttribute(dir / "manufacturer");
        device.product = ReadAttribute(dir / "product");
        device.serial = ReadAttribute(dir / "serial");
        return;
    }
}

// udev's stable names: /dev/serial/by-id/usb-<maker>_<product>_<serial>-if00-port0 and the
// like, each a link to one of the devices found.
void SerialDeviceList::AddById(std::vector<Device>& devices) const {
    std::error_code ec;
    std::vector<fs::path> links;
    for (const fs::directory_entry& entry :
         fs::directory_iterator(fs::path(m_dev) / "serial/by-id", ec))
        links.push_back(entry.path());
    std::sort(links.begin(), links.end());
    for (const fs::path& link : links) {
        const fs::path target = fs::canonical(link, ec);
        if (ec)
            continue;
        for (Device& device : devices) {
            if (fs::equivalent(device.path, target, ec))
                device.byId.push_back(link.string());
        }
    }
}
