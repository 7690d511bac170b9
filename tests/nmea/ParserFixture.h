#pragma once
// A main sheet whose pages have no windows, set as theApp's, as fixora-decode has it: the
// parser writes the state and refreshes nothing.
#include "app/CFixoraApp.h"
#include "app/CMainSheet.h"
#include "control/CSetting.h"
#include "pages/CInformation.h"
#include "pages/CSatellite.h"
#include "res/resource.h"

#include <gtest/gtest.h>

#include <string>

class ParserFixture : public ::testing::Test {
protected:
    void SetUp() override {
        m_pSheet = new CMainSheet(IDS_APP_TITLE, nullptr, 0);
        theApp.m_pMainSheet = m_pSheet;
    }
    void TearDown() override {
        theApp.m_pMainSheet = nullptr;
        m_pSheet->DestroyWindow();
        delete m_pSheet;
    }

    static void Parse(const char* sentence) { theApp.ParseSentence(sentence); }
    CInformation& Info() { return *m_pSheet->m_pInformation; }
    CSatellite& Sat() { return *m_pSheet->m_pSatellite; }
    static std::string U8(const CString& text) { return text.ToUtf8(); }

    CMainSheet* m_pSheet = nullptr;
};
