#pragma once
// "[reader] gather" (FIXORA_READER_GATHER): off (the default) reads the port again at once
// after every read, as the handset's reader did; on lets a busy line's bytes gather for
// GatherRule::kGatherMs between reads, which takes several sentences a read at a saturated
// 115200-baud link and costs a fix's time stamp up to that long.
// "[reader] console" (FIXORA_READER_CONSOLE): paced (the default) shows the console's new lines
// at once after a pause, at most once a display frame while they keep coming, and five times
// a second on a line that never pauses; "at once" shows them as soon as the window takes
// them, however fast they come, as the handset's console did.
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
    bool PacesConsole() const;
    void SetPacesConsole(bool paces);

private:
    ReaderSetting() = default;

    std::string_view Name() const override { return "reader"; }
    std::vector<std::string_view> Keys() const override { return {"gather", "console"}; }
    void Restart() override {
        m_readGathers = false;
        m_readPaces = true;
    }
    std::string Take(std::string_view key, const std::string& value) override;
    void Publish() override {
        m_gathers = m_readGathers;
        m_pacesConsole = m_readPaces;
    }

    std::atomic<bool> m_gathers{false};
    std::atomic<bool> m_pacesConsole{true};
    // During a reading.
    bool m_readGathers = false;
    bool m_readPaces = true;
};
