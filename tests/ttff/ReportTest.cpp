// The campaign's outputs as scripts and people read them: the JSON contract (keys, order,
// nulls for what a start could not measure), the CSV whose header is the starts' keys, the
// summary text and the progress line.
#include "tools/ttff/CampaignReport.h"
#include "tools/ttff/ProgressLine.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <regex>

namespace {

StartRecord ColdFix() {
    StartRecord s;
    s.number = 1;
    s.mode = "cold";
    s.protocol = "psrf";
    s.sentUtcMs = 1'798'106'400'123; // 2026-12-24T10:00:00.123Z
    s.result = StartResult::Fix;
    s.ttffMs = 40250;
    s.fixQuality = 1;
    s.satellitesUsed = 8;
    s.hdop = 0.9;
    s.latitude = 37.387815;
    s.longitude = -121.972586;
    return s;
}

StartRecord ColdTimeout() {
    StartRecord s;
    s.number = 2;
    s.mode = "cold";
    s.protocol = "psrf";
    s.sentUtcMs = 1'798'106'700'500;
    s.result = StartResult::Timeout;
    return s;
}

std::string Json(const CampaignHeader& header, const std::vector<StartRecord>& starts) {
    char* text = nullptr;
    size_t size = 0;
    std::FILE* memory = open_memstream(&text, &size);
    EXPECT_TRUE(CampaignReport::WriteJson(memory, header, starts, CampaignSummary::Of(starts)));
    std::fclose(memory);
    std::string json(text, size);
    std::free(text);
    return json;
}

TEST(CampaignReport, JsonHoldsTheReceiverTheStartsAndTheSummaryWithNullsForTheUnmeasured) {
    const CampaignHeader header{std::string("COM4:"),
                                4800,
                                std::string("psrf"),
                                std::string("QYM-FIX-SIM-1.0"),
                                std::string("cold"),
                                "done",
                                {}};
    EXPECT_EQ(
        Json(header, {ColdFix(), ColdTimeout()}),
        R"({"tool":"fixora-ttff","version":")" + std::string(CampaignReport::Version()) +
            R"(","receiver":{"port":"COM4:","baud":4800,)"
            R"("protocol":"psrf","version_text":"QYM-FIX-SIM-1.0"},"mode":"cold","ended":"done",)"
            R"("warnings":[],)"
            R"("starts":[{"n":1,"mode":"cold","protocol":"psrf","sent_utc":"2026-12-24T10:00:00.123Z",)"
            R"("result":"fix","ttff_ms":40250,"fix_quality":1,"satellites_used":8,"hdop":0.9,)"
            R"("latitude":37.387815,"longitude":-121.972586},)"
            R"({"n":2,"mode":"cold","protocol":"psrf","sent_utc":"2026-12-24T10:05:00.500Z",)"
            R"("result":"timeout","ttff_ms":null,"fix_quality":null,"satellites_used":null,)"
            R"("hdop":null,"latitude":null,"longitude":null}],)"
            R"("summary":{"n":2,"fixes":1,"timeouts":1,"failures":0,"min_ms":40250,)"
            R"("median_ms":40250,"mean_ms":40250,"p90_ms":40250,"p95_ms":40250,"max_ms":40250,)"
            R"("stdev_ms":null,"spread_median_m":0,"spread_p95_m":0}})"
            "\n");
}

TEST(CampaignReport, JsonOfACampaignWithNoStartAndNoReceiverText) {
    CampaignHeader header;
    header.ended = "interrupted";
    const std::string json = Json(header, {});
    EXPECT_NE(
        json.find(
            R"("receiver":{"port":null,"baud":null,"protocol":null,)"
            R"("version_text":null},"mode":null,"ended":"interrupted","warnings":[],"starts":[],)"),
        std::string::npos)
        << json;
    EXPECT_NE(json.find(R"("n":0,"fixes":0,"timeouts":0,"failures":0,"min_ms":null)"),
              std::string::npos)
        << json;
}

TEST(CampaignReport, CsvHeaderIsTheKeysOfStartsAndRowsLeaveTheUnmeasuredEmpty) {
    CampaignHeader header;
    const std::string json = Json(header, {ColdFix()});
    const std::string object = json.substr(json.find("\"starts\":[{") + 10);
    std::string keys;
    const std::regex key("\"([a-z_]+)\":");
    const std::string first = object.substr(0, object.find('}'));
    for (auto it = std::sregex_iterator(first.begin(), first.end(), key);
         it != std::sregex_iterator(); ++it)
        keys += (keys.empty() ? "" : ",") + (*it)[1].str();
    EXPECT_EQ(CampaignReport::CsvHeader(), keys + "\n");
    EXPECT_EQ(CampaignReport::CsvRow(ColdFix()),
              "1,cold,psrf,2026-12-24T10:00:00.123Z,fix,40250,1,8,0.9,37.387815,-121.972586\n");
    EXPECT_EQ(CampaignReport::CsvRow(ColdTimeout()),
              "2,cold,psrf,2026-12-24T10:05:00.500Z,timeout,,,,,,\n");
}

TEST(CampaignReport, NumbersAreRoundedWithoutTrailingZeros) {
    EXPECT_EQ(CampaignReport::NumberText(40250.0, 1), "40250");
    EXPECT_EQ(CampaignReport::NumberText(2149.5, 1), "2149.5");
    EXPECT_EQ(CampaignReport::NumberText(41312.3333, 1), "41312.3");
    EXPECT_EQ(CampaignReport::NumberText(-0.00001, 2), "0");
    EXPECT_EQ(CampaignReport::NumberText(-121.97258649, 7), "-121.9725865");
}

TEST(CampaignReport, SummaryTextGivesSecondsAndMetres) {
    EXPECT_EQ(CampaignReport::SummaryText("cold", CampaignSummary::Of({ColdFix(), ColdTimeout()})),
              "cold: 2 starts, 1 fix, 1 timeout, 0 failures\n"
              "  TTFF min 40.25 s, median 40.25 s, mean 40.25 s, p90 40.25 s, p95 40.25 s, "
              "max 40.25 s, stdev -\n"
              "  first fixes from their median position: median 0 m, p95 0 m\n");
}

TEST(ProgressLine, WaitingAndFinishedLines) {
    StartRecord a = ColdFix(), b = ColdTimeout(), c = ColdFix();
    a.ttffMs = 40400;
    c.number = 3;
    c.ttffMs = 41200;
    EXPECT_EQ(ProgressLine::Waiting("cold", 4, 50, 23.44, {a, b, c}),
              "cold 4/50  waiting 23.4 s  (last 41.2 s, median 40.8 s, 1 timeout)");
    EXPECT_EQ(ProgressLine::Waiting("hot", 1, 10, 0.0, {}), "hot 1/10  waiting 0.0 s");
    EXPECT_EQ(ProgressLine::Finished(50, {a, b}), "cold 2/50  timeout  (median 40.4 s, 1 timeout)");
    StartRecord failed = ColdTimeout();
    failed.result = StartResult::Failed;
    failed.number = 4;
    EXPECT_EQ(ProgressLine::Finished(50, {a, b, c, failed}),
              "cold 4/50  failed  (median 40.8 s, 1 timeout, 1 failure)");
}

} // namespace
