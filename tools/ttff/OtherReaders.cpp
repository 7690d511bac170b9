/*
 * Warns once per process about other programs that hold the watched device open, whether Look
 * finds them or they are handed to Note.
 */
#include "tools/ttff/OtherReaders.h"

#include "platform/DeviceOpeners.h"

#include <algorithm>
#include <cstdio>

void OtherReaders::Look(int start) {
    Note(start, DeviceOpeners::Of(m_device));
}

void OtherReaders::Note(int start, const std::vector<DeviceOpeners::Process>& openers) {
    for (const DeviceOpeners::Process& process : openers) {
        // The pid is kept as long as this object, so a process that closes the device and opens it
        // again brings no second warning.
        if (std::find(m_named.begin(), m_named.end(), process.pid) != m_named.end())
            continue;
        m_named.push_back(process.pid);
        const std::string warning =
            DeviceOpeners::Describe(process) + " also had " + m_device + " open before start " +
            std::to_string(start) +
            ": it takes part of the receiver's output, so fixes may come late or be missed";
        m_warnings.push_back(warning);
        // Between starts, where no progress line is being redrawn.
        std::fprintf(stderr, "fixora-ttff: warning: %s\n", warning.c_str());
    }
}
