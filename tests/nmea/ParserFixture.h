#pragma once
// The decoders on plain targets, as fixora-decode gives them: Information texts, a satellite
// table and a fix listener that counts, no page and no window.
#include "nmea/FixListener.h"
#include "nmea/InformationTexts.h"
#include "nmea/NmeaTargets.h"
#include "nmea/SatelliteTable.h"
#include "nmea/SentenceDecoder.h"
#include "platform/CString.h"

#include <gtest/gtest.h>

#include <string>

class CountingFixListener : public FixListener {
public:
    void OnFix() override { ++fixes; }
    int fixes = 0;
};

class ParserFixture : public ::testing::Test {
protected:
    ParserFixture() {
        m_targets.information = &m_info;
        m_targets.satellites = &m_table;
        m_targets.fixListener = &m_listener;
    }

    // Decodes into the targets; the refresh the sentence asks for.
    SentenceDecoder::Refresh Parse(const char* sentence) {
        return SentenceDecoder::Decode(sentence, m_targets);
    }
    // Every talker from now on, into the table's per-talker groups.
    void DecodeAllTalkers() {
        m_targets.allTalkers = true;
        m_table.m_bAllTalkers = true;
    }
    InformationTexts& Info() { return m_info; }
    SatelliteTable& Sat() { return m_table; }
    static std::string U8(const CString& text) { return text.ToUtf8(); }

    InformationTexts m_info;
    SatelliteTable m_table;
    CountingFixListener m_listener;
    NmeaTargets m_targets;
};
