#pragma once
// The start-test log the Settings page writes and fixora-ttff's summarize reads back: one file
// per test, "\My Documents\QYM_GPS_NAV_INIT_<mode>_<date>_<time>.txt" with the mode as HS,
// WS, CS or CM, and one line "NNN hh:mm:ss" per fix (the fix's number, at least three digits,
// and its time to first fix in whole seconds), ended by CR LF. The writer and every reader
// take the name and the line from here, so that a change to either is one change.
#include "gps/ReceiverFamily.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class StartLog {
public:
    // Where a test in mode started at the given UTC time logs, as the handset names it.
    static std::string Path(RestartMode mode, int year, int month, int day, int hour, int minute,
                            int second);
    // The mode a log's file name (in any folder) says; empty when it says none.
    static std::optional<RestartMode> ModeFromName(std::string_view path);

    // The line for fix number after elapsedMs, without its line end. Seconds are whole,
    // truncated; hours go on past 99.
    static std::string Line(int number, uint32_t elapsedMs);
    // One line without its line end: false unless it is digits, one blank, then hours (two
    // digits or more), minutes and seconds (two digits each, below 60) between colons.
    static bool ParseLine(std::string_view line, int& number, long long& seconds);
};
