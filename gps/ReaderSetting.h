#pragma once
// "[reader] gather" (FIXORA_READER_GATHER): off (the default) reads the port again at once
// after every read, as the handset's reader did; on lets a busy line's bytes gather for
// GatherRule::kGatherMs between reads, which takes several sentences a read at a saturated
// 115200-baud link and costs a fix's time stamp up to that long.
#include "platform/SettingsSection.h"

#include <atomic>
#include <string>
#include <string_view>
#include <vector>

class ReaderSetting : public SettingsSection {
public:
    static ReaderSetting& Instance();

    bool Gathers() const;
    // For this run (tests, benchmarks) until the settings are read again.
    void SetGathers(bool gathers);

private:
    ReaderSetting() = default;

    std::string_view Name() const override { return "reader"; }
    std::vector<std::string_view> Keys() const override { return {"gather"}; }
    void Restart() override { m_read = false; }
    std::string Take(std::string_view key, const std::string& value) override;
    void Publish() override { m_gathers = m_read; }

    std::atomic<bool> m_gathers{false};
    bool m_read = false; // during a reading
};
