#pragma once
// Sets the display's LogicalPixelsX registry value (or removes it) for one test, and puts the
// old value back after; the UI's scale is read again both times.
#include "platform/FixoraConfig.h"
#include "platform/UiMetrics.h"

#include <optional>

class ScopedLogicalPixels {
public:
    explicit ScopedLogicalPixels(std::optional<DWORD> value)
        : m_old(FixoraConfig::Instance().RegistryValue(kPath)) {
        FixoraConfig::Instance().SetRegistryValue(kPath, value);
        UiMetrics::ResetScale();
    }
    ~ScopedLogicalPixels() {
        FixoraConfig::Instance().SetRegistryValue(kPath, m_old);
        UiMetrics::ResetScale();
    }
    ScopedLogicalPixels(const ScopedLogicalPixels&) = delete;
    ScopedLogicalPixels& operator=(const ScopedLogicalPixels&) = delete;

private:
    static constexpr const char* kPath = "HKLM\\Drivers\\Display\\GPE\\LogicalPixelsX";
    std::optional<DWORD> m_old;
};
