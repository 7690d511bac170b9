#pragma once
// Look-ups into Fixora's resource data: dialog templates, strings, the menu bar and the logo.
#include "platform/DialogTemplate.h"

const DialogTemplate* ResFindDialog(UINT id);
// nullptr when the string does not exist.
const wchar_t* ResLoadString(UINT id);
const MenuBarTemplate* ResFindMenuBar(UINT id);
const BitmapResource* ResFindBitmap(UINT id);
