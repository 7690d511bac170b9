/*
 * Decides from the configuration and a list of USB devices whether a port can be mapped without
 * asking. Apply changes the configuration only for a single device; for several it just builds the
 * text that lists them.
 */
#include "app/DefaultPortMap.h"

#include "app/DeviceLine.h"

#include "platform/FixoraConfig.h"

namespace {
constexpr const char* kDefaultPort = "COM4:";
} // namespace

bool DefaultPortMap::NothingMapped(const FixoraConfig& config) {
    // The bound is included: the names run from COM0: up to and including the one numbered
    // kLastPort.
    for (int n = 0; n <= FixoraConfig::kLastPort; ++n) {
        if (!config.PortDevice("COM" + std::to_string(n) + ":").empty())
            return false;
    }
    return true;
}

std::string DefaultPortMap::Apply(FixoraConfig& config,
                                  const std::vector<SerialDeviceList::Device>& usb) {
    // The mapping is tested again here, so a caller that did not ask first still cannot replace a
    // mapped port.
    if (!NothingMapped(config) || usb.empty())
        return "";
    if (usb.size() == 1) {
        const std::string device = usb.front().PreferredName();
        config.SetPortDevice(kDefaultPort, device);
        return std::string(kDefaultPort) + " is " + device +
               ", the one USB serial device present (--port DEVICE chooses another)";
    }
    std::string text = "no port is mapped and " + std::to_string(usb.size()) +
                       " USB serial devices are present; choose one with --port DEVICE:";
    for (const SerialDeviceList::Device& device : usb)
        text += "\n  " + DeviceLine::For(device);
    return text;
}
