// The Settings page's four lists, which the Open/Close, development-data and Nav. Init.
// handlers index into: their items, in order, and the item each starts with.
#include "control/CSetting.h"
#include "res/resource.h"
#include "support/SheetHarness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds the main sheet, copies the strings out of four combo boxes on its Settings page, and
// compares them and each current selection with a table of expected values. Items reads a list by
// index from 0, so one vector comparison covers count, order and text. The table refers to the
// page's own controls, so it is built and used inside the sheet's callback.
std::vector<std::string> Items(const CComboBox& list) {
    std::vector<std::string> items;
    for (int i = 0; i < list.GetCount(); ++i) {
        CString text;
        list.GetLBText(i, text);
        items.push_back(text.ToUtf8());
    }
    return items;
}

} // namespace

TEST(SettingsLists, HoldTheirItemsInOrderWithTheDefaultsSelected) {
    RunMainSheet([](CMainSheet& sheet) {
        CSetting* page = sheet.m_pSetting;
        std::vector<std::string> ports;
        // Fifteen ports from COM0: to COM14:, so an entry's index equals its port number and
        // selection 4 is COM4:.
        for (int n = 0; n <= 14; ++n)
            ports.push_back("COM" + std::to_string(n) + ":");
        struct List {
            const char* legend;
            const CComboBox& list;
            std::vector<std::string> items;
            int selected;
        } lists[] = {
            {"port: COM4: for the receiver", page->m_cbPort, ports, 4},
            {"speed: 57600",
             page->m_cbBaudRate,
             {"4800", "9600", "19200", "38400", "57600", "115200"},
             4},
            {"start mode: the start sentences' order",
             page->m_cbNavInitMode,
             {"Hot Start", "Warm Start", "Cold Start", "Clear Memory"},
             0},
            {"development data: off first",
             page->m_cbDevData,
             {"Development Data Off", "Development Data On"},
             0},
        };
        for (const List& l : lists) {
            // Non-fatal checks, so one wrong list does not hide the others.
            EXPECT_EQ(Items(l.list), l.items) << l.legend;
            EXPECT_EQ(l.list.GetCurSel(), l.selected) << l.legend;
        }
    });
}
