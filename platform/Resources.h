#pragma once
// Look-ups into the program's resource data: dialog templates, strings, the menu bar and the
// logo. The class library calls them, as the handset's found its module's resources; the
// program defines them with its data (res/).
#include "DialogTemplate.h"

const DialogTemplate* ResFindDialog(UINT id);
// nullptr when the string does not exist.
const wchar_t* ResLoadString(UINT id);
const MenuBarTemplate* ResFindMenuBar(UINT id);
const BitmapResource* ResFindBitmap(UINT id);
