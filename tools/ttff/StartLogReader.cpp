/*
 * Turns the text of one log into start records in a single pass, with the mode taken once from the
 * path and given to each start.
 */
#include "tools/ttff/StartLogReader.h"

#include "control/StartLog.h"

StartLogReader::Log StartLogReader::Parse(std::string_view path, std::string_view content) {
    Log log;
    const std::optional<RestartMode> mode = StartLog::ModeFromName(path);
    if (mode)
        log.mode = std::string(ReceiverFamily::RestartModeName(*mode));
    int lineNumber = 0;
    while (!content.empty()) {
        size_t end = content.find('\n');
        std::string_view line = content.substr(0, end);
        // On a last line without a newline end is npos, and npos + 1 would wrap to 0 and remove
        // nothing, so the loop would never finish.
        content.remove_prefix(end == std::string_view::npos ? content.size() : end + 1);
        // Counted before blank lines are skipped, so a reported number is the line's place in the
        // file.
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty())
            continue; // a blank line (the end of a file written by hand) says nothing
        int number = 0;
        long long seconds = 0;
        if (!StartLog::ParseLine(line, number, seconds)) {
            log.badLines.push_back({lineNumber, std::string(line)});
            continue;
        }
        StartRecord start;
        start.number = number;
        start.mode = mode;
        start.result = StartResult::Fix;
        // The log's whole seconds become milliseconds: 65 is kept as 65000.
        start.ttffMs = seconds * 1000;
        log.starts.push_back(start);
    }
    return log;
}
