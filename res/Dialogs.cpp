// Dialog templates of the four pages, in dialog units (Tahoma 8 pt: 4 units = 6 px across).
#include "platform/Resources.h"
#include "res/resource.h"

#include "platform/WinConst.h"

namespace {

using K = DialogControlKind;
// Shared by labels, group boxes and the logo, so it cannot single out one control; a control that
// code must reach needs an id of its own.
constexpr int kNoId = -1;

// After the title come the page's width and height, the font and its size, then the controls:
// kind, id, text, x, y, width, height, style and picture id. The page is 160 units wide, or 160 *
// 6 / 4 = 240 px. A combo box's height includes its dropped list, as in Win32: the baud rate box
// runs from 3 to 77 and so overlaps the Open button at 21 without covering it while closed.
const DialogTemplate kSetting = {
    IDD_SETTING,
    L"Settings",
    160,
    151,
    L"Tahoma",
    8,
    {
        {K::ComboBox, IDC_COMBO_PORT, L"", 39, 3, 41, 74,
         CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 0},
        {K::PushButton, IDC_BUTTON_OPEN, L"Open", 96, 21, 60, 12, BS_PUSHBUTTON | WS_TABSTOP, 0},
        {K::Edit, IDC_EDIT_CONSOLE, L"", 4, 75, 152, 73,
         ES_MULTILINE | ES_READONLY | WS_BORDER | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP, 0},
        {K::Static, kNoId, L"COM Port:", 4, 5, 35, 8, SS_RIGHT, 0},
        {K::Static, kNoId, L"Baudrate:", 80, 5, 35, 8, SS_RIGHT, 0},
        {K::ComboBox, IDC_COMBO_BAUDRATE, L"", 115, 3, 41, 74,
         CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 0},
        {K::CheckBox, IDC_CHECK_LOG, L"Log GPS Output Messages", 4, 19, 88, 16,
         BS_AUTOCHECKBOX | BS_MULTILINE | WS_TABSTOP, 0},
        {K::PushButton, IDC_BUTTON_NAVINIT, L"Nav. Init.", 4, 39, 50, 12,
         BS_PUSHBUTTON | WS_TABSTOP, 0},
        {K::ComboBox, IDC_COMBO_NAVINIT, L"", 96, 39, 60, 74,
         CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 0},
        {K::ComboBox, IDC_COMBO_DEVDATA, L"", 4, 57, 91, 74,
         CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 0},
        {K::Static, IDC_STATIC_ELAPSED, L"00:00:00", 96, 59, 40, 8, SS_CENTER, 0},
        {K::Static, IDC_STATIC_FIXCOUNT, L"", 136, 59, 20, 8, SS_RIGHT, 0},
        {K::CheckBox, IDC_CHECK_REPEAT, L"Repeat:", 56, 39, 38, 12, BS_AUTOCHECKBOX | WS_TABSTOP,
         0},
    }};

const DialogTemplate kInformation = {
    IDD_INFORMATION,
    L"Information",
    160,
    151,
    L"Tahoma",
    8,
    {
        {K::GroupBox, kNoId, L"Global Positioning System Fixed Data", 4, 4, 152, 37, BS_GROUPBOX,
         0},
        {K::Static, kNoId, L"Latitude:", 10, 12, 40, 8, SS_RIGHT, 0},
        {K::Static, kNoId, L"Longitude:", 10, 20, 40, 8, SS_RIGHT, 0},
        {K::Static, kNoId, L"Altitude:", 10, 28, 40, 8, SS_RIGHT, 0},
        {K::Static, IDC_STATIC_LATITUDE, L"N000\u00B000'00.00\"", 55, 12, 95, 8, SS_LEFT, 0},
        {K::Static, IDC_STATIC_LONGITUDE, L"E000\u00B000'00.00\"", 55, 20, 95, 8, SS_LEFT, 0},
        {K::Static, IDC_STATIC_ALTITUDE, L"0M", 55, 28, 95, 8, SS_LEFT, 0},
        {K::GroupBox, kNoId, L"Recommended Minimum Specific GNSS Data", 4, 44, 152, 45, BS_GROUPBOX,
         0},
        {K::Static, kNoId, L"UTC Time:", 10, 52, 40, 8, SS_RIGHT, 0},
        {K::Static, kNoId, L"Speed:", 10, 60, 40, 8, SS_RIGHT, 0},
        {K::Static, kNoId, L"Course:", 10, 68, 40, 8, SS_RIGHT, 0},
        {K::Static, kNoId, L"Date:", 10, 76, 40, 8, SS_RIGHT, 0},
        {K::Static, IDC_STATIC_UTCTIME, L"00:00:00", 55, 52, 95, 8, SS_LEFT, 0},
        {K::Static, IDC_STATIC_SPEED, L"0 km/h", 55, 60, 95, 8, SS_LEFT, 0},
        {K::Static, IDC_STATIC_COURSE, L"0\u00B0", 55, 68, 95, 8, SS_LEFT, 0},
        {K::Static, IDC_STATIC_DATE, L"00/00/00", 55, 76, 95, 8, SS_LEFT, 0},
        {K::GroupBox, kNoId, L"GNSS DOP and Active Satellites", 4, 92, 152, 45, BS_GROUPBOX, 0},
        {K::Static, kNoId, L"Mode 2:", 10, 100, 40, 8, SS_RIGHT, 0},
        {K::Static, kNoId, L"PDOP:", 10, 108, 40, 8, SS_RIGHT, 0},
        {K::Static, kNoId, L"HDOP:", 10, 116, 40, 8, SS_RIGHT, 0},
        {K::Static, kNoId, L"VDOP:", 10, 124, 40, 8, SS_RIGHT, 0},
        {K::Static, IDC_STATIC_FIXMODE, L"N/A", 55, 100, 95, 8, SS_LEFT, 0},
        {K::Static, IDC_STATIC_PDOP, L"0.0", 55, 108, 95, 8, SS_LEFT, 0},
        {K::Static, IDC_STATIC_HDOP, L"0.0", 55, 116, 95, 8, SS_LEFT, 0},
        {K::Static, IDC_STATIC_VDOP, L"0.0", 55, 124, 95, 8, SS_LEFT, 0},
        {K::Static, kNoId, L"Version:", 4, 140, 30, 8, SS_RIGHT, 0},
        {K::Static, IDC_STATIC_VERSION, L"Unknown", 34, 140, 122, 8, SS_LEFT, 0},
    }};

// The handset's resources carry a "Signal" dialog that no page uses.
const DialogTemplate kSignal = {IDD_SIGNAL, L"Signal", 160, 151, L"Tahoma", 8, {}};

// No controls here: the template supplies just the id, title, size and font.
const DialogTemplate kSatellite = {IDD_SATELLITE, L"Satellite", 160, 151, L"Tahoma", 8, {}};

// The picture's last field names the bitmap, the id that ResFindBitmap answers to. All three
// controls are 85 units wide from 38, which leaves 37 on the right and so centres them on the
// page. The version is plain text and has to be edited here by hand.
const DialogTemplate kAbout = {IDD_ABOUT,
                               L"About",
                               160,
                               151,
                               L"Tahoma",
                               8,
                               {
                                   {K::Picture, kNoId, L"", 38, 35, 85, 40, SS_BITMAP, IDB_LOGO},
                                   {K::Static, kNoId, L"Fixora", 38, 80, 85, 8, SS_CENTER, 0},
                                   {K::Static, kNoId, L"V1.1.1.0", 38, 88, 85, 8, SS_CENTER, 0},
                               }};

// ResFindDialog searches this list alone, so a new template cannot be found until its address is
// added.
const DialogTemplate* const kDialogs[] = {&kSetting, &kInformation, &kSignal, &kSatellite, &kAbout};

} // namespace

// The result points to a static template that the caller must not free. Should two templates share
// an id, the first in the list wins.
const DialogTemplate* ResFindDialog(UINT id) {
    for (const DialogTemplate* d : kDialogs)
        if (d->id == id)
            return d;
    // An unknown id is an ordinary result, which the caller has to test for.
    return nullptr;
}
