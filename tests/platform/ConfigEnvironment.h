#pragma once
// Sets the environment that FixoraConfig reads for one test, and puts the old one (and the
// settings read from it) back afterwards. Starts with every variable it knows unset but HOME;
// a test points HOME or XDG_CONFIG_HOME at its own folder to keep the user's settings out.
#include "FixoraConfig.h"

#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <unistd.h> // environ

class ConfigEnvironment {
public:
    ConfigEnvironment() {
        // Made now, from the old environment, so that it is not made (and read twice) later.
        FixoraConfig::Instance();
        for (const char* name :
             {"FIXORA_CONFIG", "XDG_CONFIG_HOME", "HOME", "XDG_DOCUMENTS_DIR", "FIXORA_DOCUMENTS",
              "FIXORA_LOGICAL_PIXELS_X", "FIXORA_NMEA_TALKERS", "FIXORA_NMEA_CHECKSUMS",
              "FIXORA_RECEIVER_PROTOCOL"})
            Remember(name);
        for (char** entry = environ; entry && *entry; ++entry) {
            std::string text = *entry;
            if (text.rfind("FIXORA_PORT_", 0) == 0)
                Remember(text.substr(0, text.find('=')));
        }
        for (auto& [name, value] : m_saved)
            if (name != "HOME")
                unsetenv(name.c_str());
    }
    ~ConfigEnvironment() {
        for (auto& [name, value] : m_saved) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        FixoraConfig::Instance().Reload();
    }
    ConfigEnvironment(const ConfigEnvironment&) = delete;
    ConfigEnvironment& operator=(const ConfigEnvironment&) = delete;

    void Set(const std::string& name, const std::string& value) {
        Remember(name);
        setenv(name.c_str(), value.c_str(), 1);
    }
    void Unset(const std::string& name) {
        Remember(name);
        unsetenv(name.c_str());
    }

private:
    void Remember(const std::string& name) {
        if (m_saved.count(name))
            return;
        const char* value = std::getenv(name.c_str());
        m_saved[name] = value ? std::optional<std::string>(value) : std::nullopt;
    }

    std::map<std::string, std::optional<std::string>> m_saved;
};
