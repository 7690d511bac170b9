#pragma once
// Fixora's own settings: the serial port map, the documents folder and the read-only registry
// values. Read once from an INI file ($FIXORA_CONFIG, else $XDG_CONFIG_HOME/fixora/fixora.conf,
// else ~/.config/fixora/fixora.conf); environment variables override single values.
// platform/SETTINGS.md describes the format. The sections the program reads itself are
// SettingsSections: their lines are read here and judged by the program's rules.
#include "WinTypes.h"

#include <map>
#include <mutex>
#include <optional>
#include <string>

class SettingsSection;

class FixoraConfig {
public:
    static FixoraConfig& Instance();

    // The device path or source (tcp://, udp://, gpsd://) for a port name such as "COM4:", or
    // empty when it is not mapped.
    std::string PortDevice(const std::string& portName) const;
    // Folder that "\My Documents\" stands for; created on first use only when it is the default.
    std::string DocumentsFolder() const;
    bool DocumentsFolderIsDefault() const;
    // A registry value such as "HKLM\Drivers\Display\GPE\LogicalPixelsX".
    std::optional<DWORD> RegistryValue(const std::string& path) const;
    // The settings file read (or looked for, when there is none).
    std::string FilePath() const;

    // For tests and the launcher: replace values at run time. An empty device unmaps the
    // port; an empty folder returns to the default one.
    void SetPortDevice(const std::string& portName, const std::string& device);
    void SetDocumentsFolder(const std::string& folder);
    void SetRegistryValue(const std::string& path, std::optional<DWORD> value);
    // Reads the file and the environment again, dropping values set at run time (in the
    // sections too).
    void Reload();

    // Reads section's lines of the file and its variables from now on, at every reading.
    // Given after the first reading, the settings are read again.
    static void AddSection(SettingsSection& section);

    // The ports there are: the Settings page lists COM0: to COM14:, so no other name can be
    // chosen, mapped or opened.
    static constexpr int kLastPort = 14;
    // "COM4", "com4:" and "COM04:" all name the port "COM4:"; empty for other names, COM15:
    // and above among them.
    static std::string PortKey(const std::string& name);
    // "COM0: to COM14:", for a message that says which names there are.
    static std::string PortNames();

private:
    FixoraConfig();
    void Load();

    mutable std::mutex m_mutex;
    std::string m_path;
    std::map<std::string, std::string> m_ports;
    std::string m_documents;
    bool m_documentsIsDefault = true;
    std::map<std::string, DWORD> m_registry; // keys in RegistryKey form
};
