/*
 * Builds the name and lines of a start-test log and reads both back. One prefix and one mode table
 * serve both directions of the name, so changing either stops files with the old names from being
 * recognised. Line parsing eats a view from the front, field by field, and gives up at the first
 * mismatch. Nothing here opens a file or keeps state.
 */
#include "control/StartLog.h"

#include <cstdio>

namespace {

constexpr std::string_view kFolder = "\\My Documents\\";
constexpr std::string_view kPrefix = "QYM_GPS_NAV_INIT_";
// By RestartMode: hot, warm, cold, clear memory.
constexpr std::string_view kModeCodes[4] = {"HS", "WS", "CS", "CM"};

// The digits at the front of text, taken off it; false when there are none or too many.
bool TakeDigits(std::string_view& text, size_t minDigits, size_t maxDigits, long long& value) {
    size_t n = 0;
    while (n < text.size() && text[n] >= '0' && text[n] <= '9')
        ++n;
    // A run that is too long fails whole instead of being split, so 123 is never read as minute
    // 12.
    if (n < minDigits || n > maxDigits)
        return false;
    value = 0;
    for (size_t i = 0; i < n; ++i)
        value = value * 10 + (text[i] - '0');
    text.remove_prefix(n);
    return true;
}

bool Take(std::string_view& text, char c) {
    if (text.empty() || text.front() != c)
        return false;
    text.remove_prefix(1);
    return true;
}

} // namespace

std::string StartLog::Path(RestartMode mode, int year, int month, int day, int hour, int minute,
                           int second) {
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "_%04d%02d%02d_%02d%02d%02d.txt", year, month, day, hour,
                  minute, second);
    std::string path(kFolder);
    path += kPrefix;
    // The mask keeps the index inside the four entries; a value of 5 would pick WS.
    path += kModeCodes[static_cast<size_t>(mode) & 3];
    path += stamp;
    return path;
}

std::optional<RestartMode> StartLog::ModeFromName(std::string_view path) {
    const size_t slash = path.find_last_of('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // The length test must precede the index, which reads the character after the two-letter code.
    if (!name.starts_with(kPrefix) || name.size() < kPrefix.size() + 3 ||
        name[kPrefix.size() + 2] != '_')
        return std::nullopt;
    const std::string_view code = name.substr(kPrefix.size(), 2);
    for (size_t i = 0; i < 4; ++i) {
        if (code == kModeCodes[i])
            return static_cast<RestartMode>(i);
    }
    return std::nullopt;
}

std::string StartLog::Line(int number, uint32_t elapsedMs) {
    char line[64];
    // 32 bits of milliseconds reach only 1193 hours, so the text fits the buffer and n is its full
    // length.
    const int n = std::snprintf(
        line, sizeof line, "%03d %02d:%02d:%02d", number, static_cast<int>(elapsedMs / 3600000),
        static_cast<int>((elapsedMs / 60000) % 60), static_cast<int>((elapsedMs / 1000) % 60));
    return std::string(line, static_cast<size_t>(n));
}

bool StartLog::ParseLine(std::string_view line, int& number, long long& seconds) {
    long long n = 0, h = 0, m = 0, s = 0;
    // Nine digits of number and of hours are far beyond any test, and keep the sums in range.
    if (!TakeDigits(line, 1, 9, n) || !Take(line, ' ') || !TakeDigits(line, 2, 9, h) ||
        !Take(line, ':') || !TakeDigits(line, 2, 2, m) || !Take(line, ':') ||
        !TakeDigits(line, 2, 2, s) || !line.empty() || m > 59 || s > 59)
        return false;
    // The results are set only once the whole line has passed; 007 01:02:05 gives 7 and 3725.
    number = static_cast<int>(n);
    seconds = h * 3600 + m * 60 + s;
    return true;
}
