#pragma once
// Writes epochs of values (EpochValues) for other programs: as JSON objects in the shape
// gpsd's clients read ("class":"TPV" for time and position, "class":"SKY" for the satellites,
// one object per line), or as CSV, one row per epoch under a header. Absent values are left
// out of the JSON and empty in the CSV.
#include "tools/EpochValues.h"
#include "tools/cli/JsonWriter.h"

class ValuesWriter {
public:
    enum class Format { Json, Csv };

    ValuesWriter(JsonWriter& out, Format format) : m_out(out), m_format(format) {}

    void Write(const EpochValues& epoch);

    // The CSV's columns, in order.
    static const char* CsvHeader();

private:
    void Tpv(const EpochValues& e);
    void Sky(const EpochValues& e);
    void CsvRow(const EpochValues& e);

    JsonWriter& m_out;
    Format m_format;
    bool m_headerWritten = false;
};
