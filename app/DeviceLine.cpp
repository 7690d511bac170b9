/*
 * Escapes the device's whole description, fixed text included, in one pass.
 */
#include "app/DeviceLine.h"

#include "tools/cli/TerminalText.h"

std::string DeviceLine::For(const SerialDeviceList::Device& device) {
    return TerminalText::Escaped(device.Describe());
}
