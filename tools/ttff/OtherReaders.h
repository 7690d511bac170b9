#pragma once
// The campaign's watch on its port for readers that took no lock (cat, a script, a program
// run as root): such a reader takes part of the receiver's bytes, so a fix arrives late or
// not at all and a TTFF comes out too long. Each one is named once, on standard error as it
// is found and in the reports' warnings.
#include "platform/DeviceOpeners.h"

#include <string>
#include <sys/types.h>
#include <vector>

class OtherReaders {
public:
    explicit OtherReaders(std::string device) : m_device(std::move(device)) {}

    // Looks at the device's openers now, before start number `start`.
    void Look(int start);
    // Takes the openers found before start `start` by a look at several devices at once.
    void Note(int start, const std::vector<DeviceOpeners::Process>& openers);
    const std::string& Device() const { return m_device; }
    const std::vector<std::string>& Warnings() const { return m_warnings; }
    bool Found() const { return !m_warnings.empty(); }

private:
    std::string m_device;
    std::vector<pid_t> m_named;
    std::vector<std::string> m_warnings;
};
