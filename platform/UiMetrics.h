#pragma once
// Pixel metrics of the dialogs: the display scale (2 on a 192-dpi display, from the registry
// value LogicalPixelsX), dialog units and the dialog font (Tahoma 8 pt: base units 6 x 13 px).
class QFont;

class UiMetrics {
public:
    static int Scale();
    static void ResetScale(); // re-read the registry (tests, settings changes)
    static int DuToPxX(int du);
    static int DuToPxY(int du);
    static QFont DialogFont();
    // Registers the bundled Tahoma if the system has it; true when Tahoma is available.
    static bool LoadFonts();
};
