#pragma once
// A serial device's line as fixora prints it (--list-ports, the choice of the one USB device):
// what the platform knows of it, with the control characters of the device's own strings shown
// escaped, so that a descriptor carrying an escape sequence or a carriage return cannot
// recolour or overwrite the terminal it is listed on.
#include "platform/SerialDeviceList.h"

#include <string>

class DeviceLine {
public:
    static std::string For(const SerialDeviceList::Device& device);
};
