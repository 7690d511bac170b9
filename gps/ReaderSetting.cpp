/*
 * Holds the reader's two switches as atomics, so one thread may load them while another stores.
 * During a reading Take sets plain flags, and Publish copies both over, so the getters do not see
 * a half-read section.
 */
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
    // Comes before the store, as a first reading set off later would publish over it.
    ReadOnce();
    m_gathers = gathers;
}

bool ReaderSetting::PacesConsole() const {
    ReadOnce();
    return m_pacesConsole.load();
}

void ReaderSetting::SetPacesConsole(bool paces) {
    ReadOnce();
    m_pacesConsole = paces;
}

std::string ReaderSetting::Take(std::string_view key, const std::string& value) {
    const std::string_view text = Trimmed(value);
    if (key == "console") {
        if (Names(text, "paced"))
            m_readPaces = true;
        else if (Names(text, "at once"))
            m_readPaces = false;
        else
            return "\"" + value + "\" is not paced or at once";
        return "";
    }
    // Any key but "console" ends up here; Keys() names just "gather" besides. A bad value leaves
    // the flag as it stood.
    if (Names(text, "off"))
        m_readGathers = false;
    else if (Names(text, "on"))
        m_readGathers = true;
    else
        return "\"" + value + "\" is not on or off";
    return "";
}
