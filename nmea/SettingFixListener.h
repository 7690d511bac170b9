#pragma once
// The Settings page as the decoders' fix listener: a fix is handed to the start test while it
// runs, and to nothing otherwise.
#include "nmea/FixListener.h"

class CSetting;

class SettingFixListener : public FixListener {
public:
    explicit SettingFixListener(CSetting& setting) : m_setting(setting) {}
    void OnFix() override;

private:
    CSetting& m_setting;
};
