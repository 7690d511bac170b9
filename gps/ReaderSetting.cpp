#include "gps/ReaderSetting.h"

#include "platform/FixoraConfig.h"

namespace {

// Known to the settings before they are first read.
[[maybe_unused]] const bool kAdded = (FixoraConfig::AddSection(ReaderSetting::Instance()), true);

} // namespace

ReaderSetting& ReaderSetting::Instance() {
    // Never destroyed, as the settings that hold it are not.
    static ReaderSetting* setting = new ReaderSetting;
    return *setting;
}

bool ReaderSetting::Gathers() const {
    ReadOnce();
    return m_gathers.load();
}

void ReaderSetting::SetGathers(bool gathers) {
    ReadOnce();
    m_gathers = gathers;
}

std::string ReaderSetting::Take(std::string_view, const std::string& value) {
    const std::string_view text = Trimmed(value);
    if (Names(text, "off"))
        m_read = false;
    else if (Names(text, "on"))
        m_read = true;
    else
        return "\"" + value + "\" is not on or off";
    return "";
}
