#pragma once
// Sets the talkers setting for one test and puts the old one back after. Pages made meanwhile
// take the new one.
#include "nmea/NmeaSettings.h"

#include <string>

class ScopedTalkers {
public:
    explicit ScopedTalkers(const std::string& talkers)
        : m_old(TalkerChoice::Name(NmeaSettings::Instance().TalkersSetting())) {
        NmeaSettings::Instance().SetTalkers(talkers);
    }
    ~ScopedTalkers() { NmeaSettings::Instance().SetTalkers(m_old); }
    ScopedTalkers(const ScopedTalkers&) = delete;
    ScopedTalkers& operator=(const ScopedTalkers&) = delete;

private:
    std::string m_old;
};
