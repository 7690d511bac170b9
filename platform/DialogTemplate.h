#pragma once
// The shape of a dialog template: positions in dialog units, as the resource data in res/
// gives them. The window layer builds widgets from it.
#include "WinTypes.h"

#include <vector>

enum class DialogControlKind { Static, GroupBox, PushButton, CheckBox, ComboBox, Edit, Picture };

struct DialogControlTemplate {
    DialogControlKind kind;
    int id; // -1 for controls without an identifier
    const wchar_t* text;
    int x, y, cx, cy; // dialog units
    DWORD style;      // SS_*, BS_*, CBS_*, ES_* and WS_* bits
    UINT bitmapId;    // Picture only
};

struct DialogTemplate {
    UINT id;
    const wchar_t* caption;
    int cx, cy; // dialog units
    const wchar_t* fontFace;
    int pointSize;
    std::vector<DialogControlTemplate> controls;
};

struct MenuItemTemplate {
    UINT command; // 0 for a pop-up
    const wchar_t* text;
    std::vector<MenuItemTemplate> items; // pop-up contents
};

struct MenuBarButtonTemplate {
    UINT command;
    UINT textStringId;
    bool dropDown;
    int subMenu; // index into the menu's top-level items, -1 for none
};

struct MenuBarTemplate {
    UINT id;
    UINT menuId;
    std::vector<MenuBarButtonTemplate> buttons;
    std::vector<MenuItemTemplate> menu;
};

struct BitmapResource {
    UINT id;
    int width, height, bitsPerPixel;
    const unsigned char* fileData; // a complete .bmp file
    size_t fileSize;
};
