/*
 * Reads each path as a log or a JSON report and brings both to the same form, a LogReport with its
 * starts and summary. Both readers end in Add, which prints the summary and extends the file list
 * and the flat list of starts together, so the two stay in the same order. A path that fails adds
 * nothing and does not stop the ones after it.
 */
#include "tools/ttff/SummaryInputs.h"

#include "tools/cli/TerminalText.h"
#include "tools/ttff/ReportStarts.h"
#include "tools/ttff/StartLogFile.h"
#include "tools/ttff/StartLogReader.h"
#include "tools/ttff/TtffConsole.h"

#include <cstdio>
#include <utility>

bool SummaryInputs::Read(const std::vector<std::string>& paths, const std::atomic<int>& stop) {
    bool readable = true;
    for (const std::string& path : paths) {
        if (stop.load() != 0)
            break;
        // Only the exact lower-case ending counts: "run.json" is a report, while "RUN.JSON" and a
        // bare ".json" are read as logs.
        const bool report = path.size() > 5 && path.compare(path.size() - 5, 5, ".json") == 0;
        // The read stands left of &&, so it still runs after an earlier path has failed.
        readable = (report ? ReadReport(path) : ReadLog(path)) && readable;
    }
    return readable;
}

std::optional<std::string> SummaryInputs::Mode() const {
    if (m_files.empty())
        return std::nullopt;
    // Unknown modes compare equal to each other and unequal to a known one, so one file without a
    // mode among cold ones leaves the whole without a mode.
    for (const LogReport& file : m_files) {
        if (file.mode != m_files.front().mode)
            return std::nullopt;
    }
    return m_files.front().mode;
}

bool SummaryInputs::ReadReport(const std::string& path) {
    std::string error;
    std::vector<ReportStarts::Campaign> campaigns;
    if (!ReportStarts::Load(path, campaigns, error)) {
        TtffConsole::Complain(error);
        return false;
    }
    for (ReportStarts::Campaign& campaign : campaigns) {
        LogReport file{path, campaign.port, campaign.mode, campaign.starts,
                       CampaignSummary::Of(campaign.starts)};
        file.summary.restartsChecked = true; // a campaign's starts, not the page's
        // Comes out as "out.json COM3: (cold)", or "out.json (cold)" when the campaign has no
        // port.
        const std::string label = path + (campaign.port ? " " + *campaign.port : "") + " (" +
                                  campaign.mode.value_or("mode unknown") + ")";
        Add(std::move(file), label);
    }
    return true;
}

bool SummaryInputs::ReadLog(const std::string& path) {
    std::string content, error;
    if (!StartLogFile::Read(path, content, error)) {
        TtffConsole::Complain(std::string("cannot read ").append(path).append(": ").append(error));
        return false;
    }
    StartLogReader::Log log = StartLogReader::Parse(path, content);
    // A line is the file's, not ours: its control characters must not reach the terminal.
    for (const auto& bad : log.badLines)
        TtffConsole::Complain(path + ":" + std::to_string(bad.line) +
                              ": not a line \"NNN hh:mm:ss\", skipped: \"" +
                              TerminalText::Escaped(bad.text) + "\"");
    // Only a complaint, like the skipped lines above: the starts still count and the file is still
    // a success.
    if (!log.mode)
        TtffConsole::Complain(path + ": the name does not say the mode (QYM_GPS_NAV_INIT_HS_, "
                                     "_WS_, _CS_ or _CM_)");
    const std::string label = path + " (" + log.mode.value_or("mode unknown") + ")";
    Add({path, std::nullopt, log.mode, log.starts, CampaignSummary::Of(log.starts)}, label);
    return true;
}

void SummaryInputs::Add(LogReport file, const std::string& label) {
    std::fputs(CampaignReport::SummaryText(label, file.summary).c_str(), stdout);
    // The starts are copied out before the move below empties file.
    m_starts.insert(m_starts.end(), file.starts.begin(), file.starts.end());
    m_files.push_back(std::move(file));
}
