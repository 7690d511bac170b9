/*
 * Passes a fix on only while m_bTestRunning equals 1.
 */
#include "nmea/SettingFixListener.h"

#include "control/CSetting.h"

void SettingFixListener::OnFix() {
    if (m_setting.m_bTestRunning == 1)
        m_setting.OnFixReceived();
}
