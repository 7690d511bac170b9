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

    // The dialogs scale themselves by LogicalPixelsX, so Qt's own high-DPI scaling would
    // double them a second time. Before the Qt application is made: switches Qt's scaling
    // off and returns the factor the user asked Qt for (QT_SCALE_FACTOR, else 1), which
    // FollowScreen then takes into the screen's DPI instead.
    static double TakeOverQtScaling();
    // When LogicalPixelsX is not set, sets it from the primary screen's logical DPI.
    static void FollowScreen(double userScaleFactor);
    // 192 from about 144 DPI (one and a half times 96) up, else 96.
    static int LogicalPixelsForDpi(double dpi);
};
