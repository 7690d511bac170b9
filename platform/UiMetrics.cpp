#include "UiMetrics.h"

#include "RegistryApi.h"

#include <QFont>
#include <QFontDatabase>
#include <QStringList>

#include <atomic>

namespace {
std::atomic<int> g_scale{0};
constexpr int kBaseUnitX = 6;
constexpr int kBaseUnitY = 13;
constexpr int kFontPixels = 11; // 8 pt at 96 dpi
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
    f.setStyleStrategy(QFont::PreferAntialias);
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
