#pragma once
// A user with one receiver on USB should not have to write a settings file: when no port is
// mapped at all, COM4: (the Settings page's default selection) is mapped to that device.
// With several, guessing would open the wrong one, so none is mapped and the user is told
// how to choose.
#include "platform/SerialDeviceList.h"

#include <string>
#include <vector>

class FixoraConfig;

class DefaultPortMap {
public:
    // Maps COM4: when no COMn: is mapped and usb holds exactly one device. Returns what to
    // tell the user (without a final line feed), or empty when there is nothing to say.
    static std::string Apply(FixoraConfig& config,
                             const std::vector<SerialDeviceList::Device>& usb);
    // True when no COMn: the Settings page lists is mapped: only then is there anything to
    // apply, and only then is it worth looking for the devices.
    static bool NothingMapped(const FixoraConfig& config);
};
