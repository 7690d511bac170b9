#pragma once
// The fixes of a capture as a GPX 1.1 track, for maps and track tools: one track point per
// epoch with a position, its height above sea level, time, fix kind, satellites and DOPs, in
// the schema's order. A stretch without a fix ends the segment, and the next fix starts a new
// one, as GPX has it for lost reception.
#include "tools/EpochValues.h"

#include <cstdio>
#include <string>

class GpxWriter {
public:
    // creator names the program, as the schema requires.
    GpxWriter(std::FILE* out, std::string creator);

    void Add(const EpochValues& epoch);
    // Closes the document; false when any write failed.
    bool Finish();
    // The errno of the first failed write, 0 while none has failed.
    int Error() const { return m_error; }

private:
    void Start();
    void Put(const std::string& text);

    std::FILE* m_out;
    std::string m_creator;
    bool m_started = false;
    bool m_inSegment = false;
    bool m_ok = true;
    int m_error = 0;
};
