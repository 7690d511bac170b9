#pragma once
// Runs the real main sheet modally, as start-up does, and calls body once it is shown and
// its message loop runs; the sheet is closed (tear-down included) when body returns.
// The sheet is put in front for the parser's refresh rules.
#include "app/CMainSheet.h"

#include <functional>

void RunMainSheet(const std::function<void(CMainSheet& sheet)>& body);
// Makes (or drops) the window of page index i of a running sheet by selecting its tab.
void SelectTab(CMainSheet& sheet, int index);
