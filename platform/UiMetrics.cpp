#include "UiMetrics.h"

#include "FixoraConfig.h"
#include "RegistryApi.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>
#include <QStringList>

#include <atomic>
#include <cstdlib>

namespace {
std::atomic<int> g_scale{0};
constexpr int kBaseUnitX = 6;
constexpr int kBaseUnitY = 13;
constexpr int kFontPixels = 11; // 8 pt at 96 dpi
constexpr const char* kLogicalPixels = "HKLM\\Drivers\\Display\\GPE\\LogicalPixelsX";
constexpr double kDoubleFromDpi = 144;
const char* const kTahomaPaths[] = {"/usr/share/wine/fonts/tahoma.ttf",
                                    "/usr/share/wine/fonts/tahomabd.ttf"};
} // namespace

int UiMetrics::Scale() {
    int s = g_scale.load();
    if (s == 0) {
        DWORD dpi = 0;
        HRESULT hr =
            RegistryGetDWORD(HKEY_LOCAL_MACHINE, L"Drivers\\Display\\GPE", L"LogicalPixelsX", &dpi);
        s = (hr == S_OK && dpi == 192) ? 2 : 1;
        g_scale.store(s);
    }
    return s;
}

void UiMetrics::ResetScale() {
    g_scale.store(0);
}

int UiMetrics::DuToPxX(int du) {
    return (du * kBaseUnitX * Scale() + 2) / 4;
}

int UiMetrics::DuToPxY(int du) {
    return (du * kBaseUnitY * Scale() + 4) / 8;
}

QFont UiMetrics::DialogFont() {
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(kFontPixels * Scale());
    // The program's texts are Latin, which needs no shaping: without it each label that
    // changes is laid out for a fraction of the cost (a script that needs shaping still gets
    // it), and its glyphs stand within a pixel of where shaping put them.
    f.setStyleStrategy(QFont::StyleStrategy(QFont::PreferAntialias | QFont::PreferNoShaping));
    return f;
}

bool UiMetrics::LoadFonts() {
    static bool loaded = [] {
        bool any = false;
        for (const char* p : kTahomaPaths)
            any = QFontDatabase::addApplicationFont(QString::fromLatin1(p)) >= 0 || any;
        return any;
    }();
    return loaded || QFontDatabase::families().contains(QStringLiteral("Tahoma"));
}

double UiMetrics::TakeOverQtScaling() {
    double factor = 1;
    if (const char* text = std::getenv("QT_SCALE_FACTOR")) {
        char* end = nullptr;
        const double value = std::strtod(text, &end);
        if (end != text && value > 0)
            factor = value;
    }
    unsetenv("QT_SCALE_FACTOR");
    unsetenv("QT_SCREEN_SCALE_FACTORS");
    unsetenv("QT_AUTO_SCREEN_SCALE_FACTOR");
    setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 1);
    return factor;
}

void UiMetrics::FollowScreen(double userScaleFactor) {
    FixoraConfig& config = FixoraConfig::Instance();
    if (config.RegistryValue(kLogicalPixels))
        return;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // With Qt's scaling off this is the desktop's own setting (Xft.dpi, QT_FONT_DPI).
    const double dpi = screen->logicalDotsPerInch() * userScaleFactor;
    config.SetRegistryValue(kLogicalPixels, static_cast<DWORD>(LogicalPixelsForDpi(dpi)));
    ResetScale();
}

int UiMetrics::LogicalPixelsForDpi(double dpi) {
    return dpi >= kDoubleFromDpi ? 192 : 96;
}
