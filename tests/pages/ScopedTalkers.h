#pragma once
// Sets the talkers setting for one test and puts the old one back after. Pages made meanwhile
// take the new one.
#include "platform/FixoraConfig.h"

#include <string>

class ScopedTalkers {
public:
    explicit ScopedTalkers(const std::string& talkers)
        : m_old(FixoraConfig::Instance().NmeaTalkers()) {
        FixoraConfig::Instance().SetNmeaTalkers(talkers);
    }
    ~ScopedTalkers() { FixoraConfig::Instance().SetNmeaTalkers(m_old); }
    ScopedTalkers(const ScopedTalkers&) = delete;
    ScopedTalkers& operator=(const ScopedTalkers&) = delete;

private:
    std::string m_old;
};
