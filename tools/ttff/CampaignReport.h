#pragma once
// The campaign's results in their three forms: the JSON document (a contract for scripts,
// like fixora-decode's), the CSV with one row per start, and the summary for people. The
// starts' keys are one table, so the CSV header is the JSON's keys by construction.
#include "tools/ttff/CampaignSummary.h"
#include "tools/ttff/PositionError.h"
#include "tools/ttff/StartRecord.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

class JsonWriter;

// What the JSON says about the receiver and the campaign around the starts.
struct CampaignHeader {
    std::optional<std::string> port;
    std::optional<int> baud;
    std::optional<std::string> protocol;
    // "given" (the option or the settings), "detected" (auto found the family) or "guessed"
    // (auto found none and fell back to psrf).
    std::optional<std::string> protocolSource;
    std::optional<std::string> versionText; // from the receiver's version sentence
    std::optional<std::string> mode;        // empty when the starts mix modes
    std::optional<std::string> talkers;     // the setting: "GP", "any" or "auto"
    std::optional<std::string> talkersRead; // the rule in force at the end: "GP" or "any"
    std::optional<std::string> checksums;   // "verify" or "ignore"
    std::optional<bool> assumeRestart;      // --assume-restart
    // The known position the fixes are measured against (--truth), the time to accuracy's
    // limit (--accuracy) and its hold (--hold).
    std::optional<TruePosition> truth;
    std::optional<double> accuracyM, holdS;
    // "done", "interrupted" (a signal ended it) or "port lost" (it could not be reopened).
    std::string ended = "done";
    // What makes the numbers less than sure, for people and scripts alike (another program
    // that read the port meanwhile); the summary prints each.
    std::vector<std::string> warnings;
};

// One start-test log among several, for summarize's "files".
struct LogReport {
    std::string path;
    // The receiver's port, for one receiver of a run's JSON report read back (none for a log).
    std::optional<std::string> port;
    std::optional<std::string> mode;
    std::vector<StartRecord> starts;
    CampaignSummary summary;
};

class CampaignReport {
public:
    static std::string CsvHeader();
    static std::string CsvRow(const StartRecord& start);
    // The whole document; false when it could not be written out. With files (summarize),
    // a "files" array follows, one entry per log with its own starts and summary.
    static bool WriteJson(std::FILE* out, const CampaignHeader& header,
                          const std::vector<StartRecord>& starts, const CampaignSummary& summary,
                          const std::vector<LogReport>* files = nullptr);
    // "cold: n 20, 20 fixes, ..." and two lines of statistics in seconds and metres.
    static std::string SummaryText(const std::string& label, const CampaignSummary& summary);
    // The lines that qualify a campaign's numbers, for after its summary: a guessed protocol,
    // restarts taken on trust, unconfirmed starts, ignored talkers, damaged sentences. Empty
    // when there is nothing to say.
    static std::string NotesText(const CampaignHeader& header, const CampaignSummary& summary);

    // "2026-12-24T10:00:00.123Z".
    static std::string UtcText(int64_t msSince1970);
    // A number rounded to at most decimals places, without trailing zeros: 40250, 0.9.
    static std::string NumberText(double value, int decimals);

    // The tool's version: Fixora's.
    static const char* Version();

    // The "starts" array and the "summary" object, for documents that hold several campaigns.
    static void StartsJson(JsonWriter& out, const std::vector<StartRecord>& starts);
    static void SummaryJson(JsonWriter& out, const CampaignSummary& summary);
};
