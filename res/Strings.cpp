// String table and the soft-key menu bar.
#include "platform/Resources.h"
#include "res/resource.h"

namespace {

struct StringEntry {
    UINT id;
    const wchar_t* text;
};

// The soft-key rows below refer to these texts by id, while the menu entries carry their own
// copies, so a new wording for "Exit" or "Menu" goes in both places.
const StringEntry kStrings[] = {
    {IDS_APP_TITLE, L"Fixora"},
    {IDS_EXIT, L"Exit"},
    {IDS_MENU, L"Menu"},
};

// The Menu key's 1 matches the place of the "Menu" popup in the second list, counted from 0, and
// Exit has -1; keep them in step when reordering. The popup has id 0, its entries the command ids.
const MenuBarTemplate kMenuBar = {IDR_MENUBAR,
                                  IDR_MENUBAR,
                                  {
                                      {ID_MENU_EXIT, IDS_EXIT, false, -1},
                                      {ID_MENU_MENU, IDS_MENU, true, 1},
                                  },
                                  {
                                      {ID_MENU_EXIT, L"Exit", {}},
                                      {0,
                                       L"Menu",
                                       {
                                           {ID_MENU_HOTSTART, L"Hot Start", {}},
                                           {ID_MENU_WARMSTART, L"Warm Start", {}},
                                           {ID_MENU_COLDSTART, L"Cold Start", {}},
                                       }},
                                  }};

} // namespace

// Returns a literal that lives as long as the program; nothing to free.
const wchar_t* ResLoadString(UINT id) {
    for (const StringEntry& s : kStrings)
        if (s.id == id)
            return s.text;
    return nullptr;
}

const MenuBarTemplate* ResFindMenuBar(UINT id) {
    return id == kMenuBar.id ? &kMenuBar : nullptr;
}
