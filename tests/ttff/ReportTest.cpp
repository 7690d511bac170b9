// The campaign's outputs as scripts and people read them: the JSON contract (keys, order,
// nulls for what a start could not measure), the CSV whose header is the starts' keys, the
// summary text and the progress line.
#include "tools/ttff/CampaignReport.h"
#include "tools/ttff/ProgressLine.h"
#include "tools/ttff/TtffPlot.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <regex>

namespace {

// A start with all it can measure when no true position is known. The position errors and the time
// to accuracy stay unset, so the same record also shows how the outputs write missing values.
StartRecord ColdFix() {
    StartRecord s;
    s.number = 1;
    s.mode = RestartMode::Cold;
    s.protocol = "psrf";
    s.sentUtcMs = 1'798'106'400'123; // 2026-12-24T10:00:00.123Z
    s.result = StartResult::Fix;
    s.restart = RestartEvidence::Acknowledged;
    s.ttffMs = 40250;
    s.fixQuality = 1;
    s.satellitesUsed = 8;
    s.hdop = 0.9;
    s.latitude = 37.387815;
    s.longitude = -121.972586;
    return s;
}

// Sent 300.377 s after ColdFix, which gives 10:05:00.500 in the outputs. Restart evidence, TTFF
// and position are left unset, as nothing was measured.
StartRecord ColdTimeout() {
    StartRecord s;
    s.number = 2;
    s.mode = RestartMode::Cold;
    s.protocol = "psrf";
    s.sentUtcMs = 1'798'106'700'500;
    s.result = StartResult::Timeout;
    return s;
}

// Runs WriteJson into memory and returns the text. Without a summary of its own, the caller gets
// the one computed from the starts; a test that needs fields which Of cannot know from the starts
// passes its own.
std::string Json(const CampaignHeader& header, const std::vector<StartRecord>& starts,
                 const std::optional<CampaignSummary>& summary = std::nullopt) {
    char* text = nullptr;
    size_t size = 0;
    std::FILE* memory = open_memstream(&text, &size);
    // An EXPECT and not an ASSERT: a failed write is reported, and the stream and its buffer are
    // still released below.
    EXPECT_TRUE(CampaignReport::WriteJson(memory, header, starts,
                                          summary.value_or(CampaignSummary::Of(starts))));
    // The stream sets text and size when it is flushed or closed, so both may be read only after
    // this call.
    std::fclose(memory);
    std::string json(text, size);
    // open_memstream allocates the buffer with malloc and leaves it to the caller, so it is freed
    // here once the string has its copy.
    std::free(text);
    return json;
}

// Compares the whole document, so a key that is renamed, moved, added or dropped fails here, as
// does a missing final line end. With a single fix the minimum, mean, percentiles and maximum are
// all 40250, the standard deviation is null because one value has no spread, and the distance from
// the median position is 0.
TEST(CampaignReport, JsonHoldsTheReceiverTheStartsAndTheSummaryWithNullsForTheUnmeasured) {
    CampaignHeader header;
    header.port.emplace("COM4:");
    header.baud = 4800;
    header.protocol.emplace("psrf");
    header.protocolSource.emplace("guessed");
    header.versionText.emplace("QYM-FIX-SIM-1.0");
    header.mode.emplace("cold");
    header.talkers.emplace("auto");
    header.talkersRead.emplace("any");
    header.checksums.emplace("verify");
    header.assumeRestart = false;
    StartRecord unconfirmed = ColdTimeout();
    // A copy of the timeout, so starts 2 and 3 carry the same sending time in the expected text.
    unconfirmed.number = 3;
    unconfirmed.result = StartResult::Unconfirmed;
    CampaignSummary summary = CampaignSummary::Of({ColdFix(), ColdTimeout(), unconfirmed});
    // Set by hand, since the starts alone do not say whether restarts were looked at. Without it
    // the count of unconfirmed starts is written as null, as the next test shows.
    summary.restartsChecked = true;
    // A count of zero is a result and is written as 0, not as null.
    summary.otherTalkerFixesIgnored = 0;
    summary.badChecksums = 2;
    EXPECT_EQ(
        Json(header, {ColdFix(), ColdTimeout(), unconfirmed}, summary),
        R"({"tool":"fixora-ttff","version":")" + std::string(CampaignReport::Version()) +
            R"(","receiver":{"port":"COM4:","baud":4800,)"
            R"("protocol":"psrf","protocol_source":"guessed","version_text":"QYM-FIX-SIM-1.0"},)"
            R"("mode":"cold","talkers":"auto","talkers_read":"any","checksums":"verify",)"
            R"("assume_restart":false,"ended":"done","warnings":[],)"
            R"("truth":null,"accuracy_m":null,"hold_s":null,)"
            R"("starts":[{"n":1,"mode":"cold","protocol":"psrf","sent_utc":"2026-12-24T10:00:00.123Z",)"
            R"("result":"fix","restart":"acknowledged","ttff_ms":40250,"fix_quality":1,)"
            R"("satellites_used":8,"hdop":0.9,"latitude":37.387815,"longitude":-121.972586,)"
            R"("error_h_m":null,"error_v_m":null,"error_e_m":null,"error_n_m":null,"tta_ms":null},)"
            R"({"n":2,"mode":"cold","protocol":"psrf","sent_utc":"2026-12-24T10:05:00.500Z",)"
            R"("result":"timeout","restart":null,"ttff_ms":null,"fix_quality":null,)"
            R"("satellites_used":null,"hdop":null,"latitude":null,"longitude":null,)"
            R"("error_h_m":null,"error_v_m":null,"error_e_m":null,"error_n_m":null,"tta_ms":null},)"
            R"({"n":3,"mode":"cold","protocol":"psrf","sent_utc":"2026-12-24T10:05:00.500Z",)"
            R"("result":"unconfirmed","restart":null,"ttff_ms":null,"fix_quality":null,)"
            R"("satellites_used":null,"hdop":null,"latitude":null,"longitude":null,)"
            R"("error_h_m":null,"error_v_m":null,"error_e_m":null,"error_n_m":null,"tta_ms":null}],)"
            R"("summary":{"n":3,"fixes":1,"timeouts":1,"failures":0,"unconfirmed":1,)"
            R"("min_ms":40250,"median_ms":40250,"mean_ms":40250,"p90_ms":40250,"p95_ms":40250,)"
            R"("max_ms":40250,"stdev_ms":null,"spread_median_m":0,"spread_p95_m":0,)"
            R"("cep50_m":null,"cep95_m":null,"drms2_m":null,"tta_n":null,"tta_median_ms":null,)"
            R"("tta_p95_ms":null,)"
            R"("other_talker_fixes_ignored":0,"bad_checksums":2}})"
            "\n");
}

// Everything optional in the header is left unset and must still appear, as null, so that a script
// finds the same keys in each document. The end is the one field given; the test above shows that
// it is "done" when nobody sets it.
TEST(CampaignReport, JsonOfACampaignWithNoStartAndNoReceiverText) {
    CampaignHeader header;
    header.ended = "interrupted";
    const std::string json = Json(header, {});
    EXPECT_NE(json.find(R"("receiver":{"port":null,"baud":null,"protocol":null,)"
                        R"("protocol_source":null,"version_text":null},"mode":null,)"
                        R"("talkers":null,"talkers_read":null,"checksums":null,)"
                        R"("assume_restart":null,"ended":"interrupted","warnings":[],)"
                        R"("truth":null,"accuracy_m":null,"hold_s":null,"starts":[],)"),
              std::string::npos)
        << json;
    // Start-test logs are read without a look at restarts: "unconfirmed" says nothing there.
    EXPECT_NE(json.find(R"("n":0,"fixes":0,"timeouts":0,"failures":0,"unconfirmed":null,)"
                        R"("min_ms":null)"),
              std::string::npos)
        << json;
}

// Takes the column names from the JSON itself instead of repeating them, so a key added to the
// starts without its CSV column fails here. There are 17 columns: the fix leaves the last 5 empty,
// the timeout the last 12, and the commas are written all the same so that the columns stay in
// line.
TEST(CampaignReport, CsvHeaderIsTheKeysOfStartsAndRowsLeaveTheUnmeasuredEmpty) {
    CampaignHeader header;
    const std::string json = Json(header, {ColdFix()});
    // The 10 skips the characters of "starts":[ with its quotes, so the text begins at the brace
    // of the first start.
    const std::string object = json.substr(json.find("\"starts\":[{") + 10);
    std::string keys;
    // The colon after the closing quote tells a key from a text value: "mode" is followed by a
    // colon, "cold" by a comma.
    const std::regex key("\"([a-z_]+)\":");
    // Cutting at the first closing brace is enough because a start holds no nested object.
    const std::string first = object.substr(0, object.find('}'));
    // The iterator refers to both the string and the expression without copying them, which is why
    // each is a named variable that outlives the loop.
    for (auto it = std::sregex_iterator(first.begin(), first.end(), key);
         it != std::sregex_iterator(); ++it)
        keys += (keys.empty() ? "" : ",") + (*it)[1].str();
    EXPECT_EQ(CampaignReport::CsvHeader(), keys + "\n");
    EXPECT_EQ(CampaignReport::CsvRow(ColdFix()),
              "1,cold,psrf,2026-12-24T10:00:00.123Z,fix,acknowledged,40250,1,8,0.9,37.387815,"
              "-121.972586,,,,,\n");
    EXPECT_EQ(CampaignReport::CsvRow(ColdTimeout()),
              "2,cold,psrf,2026-12-24T10:05:00.500Z,timeout,,,,,,,,,,,,\n");
}

// The second argument is the most decimals to keep. A value that rounds to zero loses its sign as
// well, so -0.00001 at two decimals is "0" and not "-0".
TEST(CampaignReport, NumbersAreRoundedWithoutTrailingZeros) {
    EXPECT_EQ(CampaignReport::NumberText(40250.0, 1), "40250");
    EXPECT_EQ(CampaignReport::NumberText(2149.5, 1), "2149.5");
    EXPECT_EQ(CampaignReport::NumberText(41312.3333, 1), "41312.3");
    EXPECT_EQ(CampaignReport::NumberText(-0.00001, 2), "0");
    EXPECT_EQ(CampaignReport::NumberText(-121.97258649, 7), "-121.9725865");
}

// The summary holds milliseconds and the text gives seconds: 40250 becomes 40.25 s. The standard
// deviation of a single fix is shown as a dash.
TEST(CampaignReport, SummaryTextGivesSecondsAndMetres) {
    EXPECT_EQ(CampaignReport::SummaryText("cold", CampaignSummary::Of({ColdFix(), ColdTimeout()})),
              "cold: 2 starts, 1 fix, 1 timeout, 0 failures\n"
              "  TTFF min 40.25 s, median 40.25 s, mean 40.25 s, p90 40.25 s, p95 40.25 s, "
              "max 40.25 s, stdev -\n"
              "  first fixes from their median position: median 0 m, p95 0 m\n");
    // The Settings page's logs hold no positions: no line of dashes for them.
    StartRecord logged = ColdFix();
    // Both coordinates go, which leaves no fix with a position, and the whole line on positions
    // has to disappear with them.
    logged.latitude.reset();
    logged.longitude.reset();
    EXPECT_EQ(CampaignReport::SummaryText("log", CampaignSummary::Of({logged})),
              "log: 1 start, 1 fix, 0 timeouts, 0 failures\n"
              "  TTFF min 40.25 s, median 40.25 s, mean 40.25 s, p90 40.25 s, p95 40.25 s, "
              "max 40.25 s, stdev -\n");
    // Against the truth, with a limit: CEP, 2DRMS and the time to accuracy, with how many
    // starts reached it.
    StartRecord near = ColdFix(), far = ColdFix();
    // Errors of 3 m and 4 m give a median of 3.5 m for CEP50 and the larger one for CEP95. 2DRMS
    // is 2 * sqrt((9 + 16) / 2) = 7.07, shown as 7.1 m.
    near.errorHM = 3;
    // The other fix gets no such time, so the median and p95 are this one value, 50 s, and the
    // text says 1 of 2. The timeout is not in that 2, which counts fixes and not starts.
    near.ttaMs = 50000;
    far.errorHM = 4;
    CampaignSummary measured = CampaignSummary::Of({near, far, ColdTimeout()});
    // The limit and the hold time are not in the starts; they are added to the finished summary
    // for the text to name them.
    measured.accuracyM = 10;
    measured.holdS = 5;
    EXPECT_NE(CampaignReport::SummaryText("cold", measured)
                  .find("  first fixes from the truth: CEP50 3.5 m, CEP95 4 m, 2DRMS 7.1 m\n"
                        "  time to accuracy (within 10 m for 5 s): median 50 s, p95 50 s, "
                        "reached in 1 of 2 fixes\n"),
              std::string::npos)
        << CampaignReport::SummaryText("cold", measured);
}

// Differs from a timeout in its result alone: it has no TTFF or position either. The number is a
// parameter because the callers place it at different points of a campaign.
StartRecord ColdUnconfirmed(int number) {
    StartRecord s = ColdTimeout();
    s.number = number;
    s.result = StartResult::Unconfirmed;
    return s;
}

// An unconfirmed start is counted apart and has no TTFF: the statistics are the fixes' alone.
TEST(CampaignReport, UnconfirmedStartsAreCountedApartAndLeaveTheStatisticsToTheFixes) {
    // Restarts are marked as checked below, and the count then joins the first line. The
    // percentile stays at the one fix's 40250 ms.
    CampaignSummary summary = CampaignSummary::Of({ColdFix(), ColdUnconfirmed(2)});
    summary.restartsChecked = true;
    EXPECT_EQ(summary.unconfirmed, 1);
    EXPECT_EQ(summary.fixes, 1);
    EXPECT_EQ(summary.p95Ms, 40250);
    const std::string text = CampaignReport::SummaryText("cold", summary);
    // Cut at the first line end, as the lines on TTFF and positions are covered by the test above.
    EXPECT_EQ(text.substr(0, text.find('\n')),
              "cold: 2 starts, 1 fix, 0 timeouts, 0 failures, 1 unconfirmed");
}

struct NoteCase {
    const char* legend;
    // A plain function pointer, so the lambdas in the list below may capture nothing; all that a
    // case changes goes through the two references.
    void (*set)(CampaignHeader&, CampaignSummary&);
    const char* note; // a line that must be there; empty: no note at all
};

void PrintTo(const NoteCase& c, std::ostream* os) {
    *os << c.legend;
}

class Notes : public ::testing::TestWithParam<NoteCase> {};

// Starts from a header and a summary that give no note, then lets the case change them. The
// NothingToSay case changes nothing and proves that starting point, so a note in another case
// comes from its own change. A case with a text looks for it anywhere in the notes.
TEST_P(Notes, QualifyTheNumbersWhereThereIsSomethingToSay) {
    CampaignHeader header;
    header.protocol.emplace("psrf");
    header.protocolSource.emplace("given");
    header.checksums.emplace("verify");
    header.assumeRestart = false;
    CampaignSummary summary = CampaignSummary::Of({ColdFix()});
    summary.restartsChecked = true;
    summary.otherTalkerFixesIgnored = 0;
    summary.badChecksums = 0;
    GetParam().set(header, summary);
    const std::string notes = CampaignReport::NotesText(header, summary);
    if (*GetParam().note == '\0')
        EXPECT_EQ(notes, "");
    else
        EXPECT_NE(notes.find(GetParam().note), std::string::npos) << notes;
}

INSTANTIATE_TEST_SUITE_P(
    CampaignReport, Notes,
    ::testing::Values(
        NoteCase{"NothingToSay", [](CampaignHeader&, CampaignSummary&) {}, ""},
        NoteCase{"ProtocolGuessed",
                 [](CampaignHeader& h, CampaignSummary&) { h.protocolSource = "guessed"; },
                 "protocol psrf guessed"},
        NoteCase{"RestartsAssumed",
                 [](CampaignHeader& h, CampaignSummary&) { h.assumeRestart = true; },
                 "restarts assumed, not confirmed (--assume-restart)"},
        NoteCase{"Unconfirmed", [](CampaignHeader&, CampaignSummary& s) { s.unconfirmed = 2; },
                 "2 starts unconfirmed"},
        NoteCase{"OtherTalkersIgnored",
                 [](CampaignHeader&, CampaignSummary& s) { s.otherTalkerFixesIgnored = 7; },
                 "7 fixed GGAs of other talkers ignored under --talkers GP (--talkers any"},
        NoteCase{"DamagedNotRead", [](CampaignHeader&, CampaignSummary& s) { s.badChecksums = 1; },
                 "1 sentence with a wrong checksum not read"},
        NoteCase{"DamagedReadAnyway",
                 [](CampaignHeader& h, CampaignSummary& s) {
                     // Replaces the "verify" set by the test. The count is cleared with it,
                     // because sentences whose checksums are not verified cannot be counted as
                     // damaged.
                     h.checksums.emplace("ignore");
                     s.badChecksums.reset();
                 },
                 "checksums not verified (--checksums ignore)"}),
    [](const ::testing::TestParamInfo<NoteCase>& info) { return info.param.legend; });

// The mark is recognised by its stroke colour, so a change of that colour in the plot has to be
// made here too.
TEST(TtffPlot, AnUnconfirmedStartHasItsOwnMarkAndLegend) {
    std::vector<StartRecord> starts = {ColdFix(), ColdTimeout(), ColdUnconfirmed(3)};
    CampaignSummary summary = CampaignSummary::Of(starts);
    summary.restartsChecked = true;
    const std::string svg = TtffPlot::Svg({"title", starts, summary, 300.0, ""});
    EXPECT_NE(svg.find("1 unconfirmed (no restart seen)"), std::string::npos);
    // One diamond in the plot, one in the legend; the timeout's cross is another mark.
    size_t diamonds = 0;
    // Each search begins one character after the last hit; starting at the hit itself would find
    // it again without end.
    for (size_t at = svg.find("stroke=\"#8c564b\""); at != std::string::npos;
         at = svg.find("stroke=\"#8c564b\"", at + 1))
        ++diamonds;
    EXPECT_EQ(diamonds, 2u);
    // The Settings page's logs hold fixes alone: no unconfirmed entry for them.
    summary.restartsChecked = false;
    // The same starts are drawn, the unconfirmed one included, so it is the summary's flag that
    // decides whether the word appears.
    EXPECT_EQ(TtffPlot::Svg({"title", starts, summary, 300.0, ""}).find("unconfirmed"),
              std::string::npos);
}

// The median is taken over the fixes alone: 40.4 s and 41.2 s give 40.8 s, whatever timeouts or
// failures lie between them. Waiting names the running start from its arguments, while Finished
// takes number, mode and result from the last record in the list.
TEST(ProgressLine, WaitingAndFinishedLines) {
    StartRecord a = ColdFix(), b = ColdTimeout(), c = ColdFix();
    a.ttffMs = 40400;
    c.number = 3;
    c.ttffMs = 41200;
    EXPECT_EQ(ProgressLine::Waiting(RestartMode::Cold, 4, 50, 23.44, {a, b, c}),
              "cold 4/50  waiting 23.4 s  (last 41.2 s, median 40.8 s, 1 timeout)");
    // With no finished start there is nothing to sum up, so the brackets are left out altogether.
    EXPECT_EQ(ProgressLine::Waiting(RestartMode::Hot, 1, 10, 0.0, {}), "hot 1/10  waiting 0.0 s");
    // The timeout is the last start and has no time of its own; the median is that of the one fix
    // before it.
    EXPECT_EQ(ProgressLine::Finished(50, {a, b}), "cold 2/50  timeout  (median 40.4 s, 1 timeout)");
    StartRecord failed = ColdTimeout();
    failed.result = StartResult::Failed;
    failed.number = 4;
    EXPECT_EQ(ProgressLine::Finished(50, {a, b, c, failed}),
              "cold 4/50  failed  (median 40.8 s, 1 timeout, 1 failure)");
    // Unconfirmed starts are named before timeouts and failures, and the earlier lines show that a
    // count of zero is not mentioned.
    EXPECT_EQ(ProgressLine::Finished(50, {a, b, c, failed, ColdUnconfirmed(5)}),
              "cold 5/50  unconfirmed  (median 40.8 s, 1 unconfirmed, 1 timeout, 1 failure)");
}

} // namespace

// File names and texts are UTF-8: what is valid passes as it is, each byte that is not
// becomes U+FFFD, so that the document is valid UTF-8 whatever the name held.
TEST(CampaignReport, JsonTextsAreUtf8WithEachInvalidByteReplaced) {
    struct Case {
        std::string given, written;
    } cases[] = {
        {"logs/jos\xc3\xa9.txt", "logs/jos\xc3\xa9.txt"}, // é as UTF-8, not as Latin-1 Ã©
        {"\xf0\x9f\x9b\xb0", "\xf0\x9f\x9b\xb0"},         // four bytes
        {"jos\xe9", "jos\xef\xbf\xbd"},                   // Latin-1 é: no UTF-8
        {"\xc0\xaf", "\xef\xbf\xbd\xef\xbf\xbd"},         // an overlong '/'
        {"\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"}, // a surrogate
        {"\xe2\x82", "\xef\xbf\xbd\xef\xbf\xbd"},                 // cut short
        {"a\"\\\x1b", "a\\\"\\\\\\u001b"},
    };
    for (const Case& c : cases) {
        CampaignHeader header;
        header.port = c.given;
        const std::string json = Json(header, {});
        // The closing quote and comma are part of the search, so extra bytes after the expected
        // text would fail.
        EXPECT_NE(json.find("\"port\":\"" + c.written + "\","), std::string::npos) << json;
    }
}

// The plot's title carries the receiver's version text, which may hold any byte: the SVG
// stays well-formed XML in UTF-8.
TEST(TtffPlot, ATitleOfAnyBytesStaysWellFormedUtf8) {
    // Three kinds of trouble in one title: a byte that is not UTF-8, the characters < and & that
    // XML reserves, and the control byte 0x1b. XML 1.0 cannot hold that last one even as a
    // character reference, so it becomes U+FFFD here, where JSON would escape it. The plot also
    // has no starts, so it must be drawn from an empty list.
    TtffPlot::Input plot{TtffPlot::Title(std::string("QYM\xff<&\x1b\xc3\xa9"), std::nullopt, 0),
                         {},
                         CampaignSummary::Of({}),
                         std::nullopt,
                         ""};
    const std::string svg = TtffPlot::Svg(plot);
    EXPECT_NE(svg.find("QYM\xef\xbf\xbd&lt;&amp;\xef\xbf\xbd\xc3\xa9"), std::string::npos) << svg;
    // Looks through the whole document and not just the title, since the byte 0xff cannot occur
    // anywhere in valid UTF-8.
    EXPECT_EQ(svg.find('\xff'), std::string::npos);
}
