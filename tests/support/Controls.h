#pragma once
// Drives a page's real controls as a user does: clicks and list choices go through the
// widgets, so the page hears of them through its message map.
#include "platform/CWnd.h"

#include <string>

void ClickControl(CWnd* page, int id);
void ChooseListItem(CWnd* page, int id, int index);
std::string ControlText(CWnd* page, int id);
bool ControlEnabled(CWnd* page, int id);
bool ControlChecked(CWnd* page, int id);
// The text the console widget shows now, after any pending updates ("\n" between lines).
std::string ConsoleShown(CWnd* page, int id);
