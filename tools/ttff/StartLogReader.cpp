#include "tools/ttff/StartLogReader.h"

#include <utility>

namespace {

// The digits at the front of text, taken off it; false when there are none or too many.
bool TakeDigits(std::string_view& text, size_t minDigits, size_t maxDigits, long long& value) {
    size_t n = 0;
    while (n < text.size() && text[n] >= '0' && text[n] <= '9')
        ++n;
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

std::optional<std::string> StartLogReader::ModeFromName(std::string_view path) {
    const size_t slash = path.find_last_of('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    constexpr std::string_view kPrefix = "QYM_GPS_NAV_INIT_";
    if (name.substr(0, kPrefix.size()) != kPrefix || name.size() < kPrefix.size() + 3 ||
        name[kPrefix.size() + 2] != '_')
        return std::nullopt;
    constexpr std::pair<std::string_view, const char*> kModes[] = {
        {"HS", "hot"}, {"WS", "warm"}, {"CS", "cold"}, {"CM", "clear"}};
    const std::string_view code = name.substr(kPrefix.size(), 2);
    for (const auto& [mark, mode] : kModes) {
        if (code == mark)
            return std::string(mode);
    }
    return std::nullopt;
}

bool StartLogReader::ParseLine(std::string_view line, int& number, long long& seconds) {
    long long n = 0, h = 0, m = 0, s = 0;
    // Nine digits of number and of hours are far beyond any test, and keep the sums in range.
    if (!TakeDigits(line, 1, 9, n) || !Take(line, ' ') || !TakeDigits(line, 2, 9, h) ||
        !Take(line, ':') || !TakeDigits(line, 2, 2, m) || !Take(line, ':') ||
        !TakeDigits(line, 2, 2, s) || !line.empty() || m > 59 || s > 59)
        return false;
    number = static_cast<int>(n);
    seconds = h * 3600 + m * 60 + s;
    return true;
}

StartLogReader::Log StartLogReader::Parse(std::string_view path, std::string_view content) {
    Log log;
    log.mode = ModeFromName(path);
    int lineNumber = 0;
    while (!content.empty()) {
        size_t end = content.find('\n');
        std::string_view line = content.substr(0, end);
        content.remove_prefix(end == std::string_view::npos ? content.size() : end + 1);
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty())
            continue; // a blank line (the end of a file written by hand) says nothing
        int number = 0;
        long long seconds = 0;
        if (!ParseLine(line, number, seconds)) {
            log.badLines.push_back({lineNumber, std::string(line)});
            continue;
        }
        StartRecord start;
        start.number = number;
        start.mode = log.mode.value_or("");
        start.result = StartResult::Fix;
        start.ttffMs = seconds * 1000;
        log.starts.push_back(start);
    }
    return log;
}
