#include "FixoraConfig.h"

#include "ProgramName.h"
#include "SettingsSection.h"
#include "SourceName.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <pwd.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* kPortEnvPrefix = "FIXORA_PORT_";
constexpr const char* kLogicalPixelsKey = "hklm\\drivers\\display\\gpe\\logicalpixelsx";
// A settings file is a few lines; anything much larger was named by mistake.
constexpr off_t kMaxSettingsBytes = 1 << 20;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string Getenv(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string Trim(const std::string& s) {
    size_t first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return "";
    size_t last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

std::string Lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string Upper(std::string_view s) {
    std::string upper(s);
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

// The sections the program reads itself, by name. A reading works on a copy of the list taken
// under the lock; the sections themselves live as long as the process.
std::mutex g_sectionsMutex;
std::vector<SettingsSection*>& Sections() {
    static std::vector<SettingsSection*> sections;
    return sections;
}
std::atomic<bool> g_made{false};

std::vector<SettingsSection*> SectionsNow() {
    std::lock_guard lock(g_sectionsMutex);
    return Sections();
}

SettingsSection* SectionNamed(const std::vector<SettingsSection*>& sections,
                              const std::string& name) {
    for (SettingsSection* section : sections)
        if (section->Name() == name)
            return section;
    return nullptr;
}

// "a, b, c": the names a message says are known.
template <class Names> std::string Joined(const Names& names) {
    std::string text;
    for (const auto& name : names)
        text += (text.empty() ? "" : ", ") + std::string(name);
    return text;
}

// Hands one line of a section the program reads to it; returns what is wrong, or empty.
std::string TakeLine(SettingsSection& section, const std::string& key, const std::string& value) {
    const std::vector<std::string_view> keys = section.Keys();
    const std::string name = Lower(key);
    if (std::find(keys.begin(), keys.end(), name) == keys.end())
        return "unknown key \"" + key + "\" (known: " + Joined(keys) + ")";
    return section.Take(name, value);
}

bool StartsWith(const std::string& s, const std::string& prefix) {
    return s.compare(0, prefix.size(), prefix) == 0;
}

std::string HomeFolder() {
    std::string home = Getenv("HOME");
    if (!home.empty())
        return home;
    std::vector<char> buffer(16384);
    passwd entry{}, *found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        return found->pw_dir;
    return "/";
}

std::string ExpandHome(const std::string& path) {
    if (path == "~" || StartsWith(path, "~/"))
        return HomeFolder() + path.substr(1);
    return path;
}

std::string WithoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string ConfigFolder() {
    std::string xdg = Getenv("XDG_CONFIG_HOME");
    return !xdg.empty() ? xdg : HomeFolder() + "/.config";
}

// The documents folder as the desktop names it: the environment, then user-dirs.dirs (where
// a localised desktop keeps its own name for it), then ~/Documents.
std::string DefaultDocumentsFolder() {
    std::string xdg = Getenv("XDG_DOCUMENTS_DIR");
    if (!xdg.empty())
        return WithoutTrailingSlash(xdg);
    std::ifstream dirs(ConfigFolder() + "/user-dirs.dirs");
    for (std::string line; std::getline(dirs, line);) {
        line = Trim(line);
        const std::string key = "XDG_DOCUMENTS_DIR=";
        if (!StartsWith(line, key))
            continue;
        std::string value = line.substr(key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        if (StartsWith(value, "$HOME"))
            value = HomeFolder() + value.substr(5);
        if (!value.empty() && value.front() == '/')
            return WithoutTrailingSlash(value);
    }
    return HomeFolder() + "/Documents";
}

std::string RegistryKey(const std::string& path) {
    std::string key = Lower(path);
    const std::string longRoot = "hkey_local_machine\\";
    if (StartsWith(key, longRoot))
        key = "hklm\\" + key.substr(longRoot.size());
    return key;
}

// Decimal or 0x hexadecimal, the whole text, within 32 bits.
std::optional<DWORD> ParseNumber(const std::string& text) {
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0])))
        return std::nullopt;
    bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    char* end = nullptr;
    unsigned long long value = std::strtoull(text.c_str(), &end, hex ? 16 : 10);
    if (*end != '\0' || value > 0xFFFFFFFFull)
        return std::nullopt;
    return static_cast<DWORD>(value);
}

void Warn(const std::string& where, const std::string& what, const char* outcome = "ignored") {
    std::fprintf(stderr, "%s: %s: %s; %s\n", ProgramName::Get(), where.c_str(), what.c_str(),
                 outcome);
}

struct Settings {
    std::map<std::string, std::string> ports;
    std::string documents; // empty: the default folder
    std::map<std::string, DWORD> registry;
    // Where a relative documents folder starts: the settings file's folder for the file, the
    // current folder for the environment.
    std::string baseFolder;
};

// Applies one key=value of a section; returns what is wrong with it, or empty.
std::string Apply(Settings& settings, const std::string& section, const std::string& key,
                  const std::string& value) {
    if (section == "ports") {
        std::string port = FixoraConfig::PortKey(key);
        if (port.empty())
            return "\"" + key + "\" is not a port name (" + FixoraConfig::PortNames() + ")";
        std::string device = ExpandHome(value);
        SourceName source;
        std::string error;
        if (device.empty())
            settings.ports.erase(port);
        else if (!SourceName::Parse(device, source, error))
            return error;
        else
            settings.ports[port] = device;
    } else if (section == "files") {
        if (Lower(key) != "documents")
            return "unknown key \"" + key + "\" (known: documents)";
        std::string folder = ExpandHome(value);
        if (!folder.empty() && folder.front() != '/' && settings.baseFolder.empty())
            return "the documents folder must be an absolute path here";
        if (!folder.empty() && folder.front() != '/')
            folder = (std::filesystem::path(settings.baseFolder) / folder).lexically_normal();
        settings.documents = WithoutTrailingSlash(folder);
    } else if (section == "registry") {
        std::string path = RegistryKey(key);
        if (!StartsWith(path, "hklm\\"))
            return "only HKLM\\... values are read";
        auto number = ParseNumber(value);
        if (!number)
            return "\"" + value + "\" is not a number";
        settings.registry[path] = *number;
    } else {
        return "outside any known section";
    }
    return "";
}

// What a path that is not a plain file is, for the warning that refuses it.
const char* KindOfNonFile(mode_t mode) {
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a named pipe";
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "not a regular file";
}

// The whole settings file, or nothing with a warning. Only a regular file of modest size is
// read: a device, a pipe or a terminal named by mistake would block the start or never end,
// so the file is opened without waiting and looked at before a byte is read.
std::optional<std::string> ReadSettingsText(const std::string& path, bool mustExist) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        int error = errno;
        if (mustExist || (error != ENOENT && error != ENOTDIR))
            Warn(path, std::string("cannot be read (") + std::strerror(error) + ")",
                 "the defaults apply");
        return std::nullopt;
    }
    std::string text;
    std::string problem;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        problem = std::string("cannot be read (") + std::strerror(errno) + ")";
    } else if (!S_ISREG(st.st_mode)) {
        problem = std::string("is ") + KindOfNonFile(st.st_mode) + ", not a settings file";
    } else if (st.st_size > kMaxSettingsBytes) {
        problem = "is larger than 1 MiB, too large for a settings file";
    } else {
        // Read as it comes, so a file of a few lines costs a few lines; more than allowed
        // tells a file that grew meanwhile.
        char chunk[4096];
        while (text.size() <= static_cast<size_t>(kMaxSettingsBytes)) {
            ssize_t n = ::read(fd, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                problem = std::string("cannot be read (") + std::strerror(errno) + ")";
                break;
            }
            if (n == 0)
                break;
            text.append(chunk, static_cast<size_t>(n));
        }
        if (problem.empty() && text.size() > static_cast<size_t>(kMaxSettingsBytes))
            problem = "is larger than 1 MiB, too large for a settings file";
    }
    ::close(fd);
    if (!problem.empty()) {
        Warn(path, problem, "the defaults apply");
        return std::nullopt;
    }
    return text;
}

// A line without its comment: as in other INI readers, '#' or ';' at the start or after
// white space begins one, so a value may still hold them elsewhere ("/tmp/a#1").
std::string WithoutComment(const std::string& line) {
    for (size_t i = 0; i < line.size(); ++i) {
        if ((line[i] == '#' || line[i] == ';') &&
            (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t'))
            return line.substr(0, i);
    }
    return line;
}

// The folder relative paths in the settings file start from: the file's own.
std::string FolderOf(const std::string& path) {
    std::error_code ignored;
    std::filesystem::path absolute = std::filesystem::absolute(path, ignored);
    return absolute.parent_path().string();
}

void ReadSettingsFile(const std::string& path, bool mustExist, Settings& settings,
                      const std::vector<SettingsSection*>& sections) {
    std::optional<std::string> text = ReadSettingsText(path, mustExist);
    if (!text)
        return;
    // An editor may start a UTF-8 file with a byte-order mark; it is not part of the first line.
    std::string_view rest(*text);
    if (rest.substr(0, kByteOrderMark.size()) == kByteOrderMark)
        rest.remove_prefix(kByteOrderMark.size());
    settings.baseFolder = FolderOf(path);
    std::string section;
    int number = 0;
    while (!rest.empty()) {
        size_t end = rest.find('\n');
        std::string raw(rest.substr(0, end));
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        ++number;
        std::string line = Trim(WithoutComment(raw));
        if (line.empty())
            continue;
        std::string where = path + ":" + std::to_string(number);
        if (line[0] == '[') {
            if (line.back() != ']') {
                Warn(where, "a section header needs its closing ]");
                section = "?";
                continue;
            }
            section = Lower(Trim(line.substr(1, line.size() - 2)));
            std::vector<std::string> known = {"ports", "files", "registry"};
            for (const SettingsSection* s : sections)
                known.emplace_back(s->Name());
            if (std::find(known.begin(), known.end(), section) == known.end()) {
                Warn(where, "unknown section [" + section + "] (known: " + Joined(known) + ")");
                section = "?";
            }
            continue;
        }
        if (section == "?")
            continue; // reported at its header
        size_t eq = line.find('=');
        std::string key = eq == std::string::npos ? "" : Trim(line.substr(0, eq));
        if (key.empty()) {
            Warn(where, "expected key=value");
            continue;
        }
        const std::string value = Trim(line.substr(eq + 1));
        SettingsSection* own = SectionNamed(sections, section);
        std::string problem =
            own ? TakeLine(*own, key, value) : Apply(settings, section, key, value);
        if (!problem.empty())
            Warn(where, problem);
    }
}

void ReadEnvironment(Settings& settings, const std::vector<SettingsSection*>& sections) {
    const std::string prefix = kPortEnvPrefix;
    for (char** entry = environ; entry && *entry; ++entry) {
        std::string text = *entry;
        size_t eq = text.find('=');
        if (eq == std::string::npos || !StartsWith(text, prefix))
            continue;
        std::string name = text.substr(0, eq);
        std::string problem =
            Apply(settings, "ports", name.substr(prefix.size()), text.substr(eq + 1));
        if (!problem.empty())
            Warn(name, problem);
    }
    if (const char* folder = std::getenv("FIXORA_DOCUMENTS")) {
        std::error_code ignored;
        settings.baseFolder = std::filesystem::current_path(ignored).string();
        std::string problem = Apply(settings, "files", "documents", Trim(folder));
        if (!problem.empty())
            Warn("FIXORA_DOCUMENTS", problem);
    }
    if (const char* pixels = std::getenv("FIXORA_LOGICAL_PIXELS_X")) {
        std::string problem = Apply(settings, "registry", kLogicalPixelsKey, Trim(pixels));
        if (!problem.empty())
            Warn("FIXORA_LOGICAL_PIXELS_X", problem);
    }
    // The program's sections: FIXORA_NMEA_TALKERS is [nmea] talkers.
    for (SettingsSection* section : sections) {
        for (std::string_view key : section->Keys()) {
            const std::string name = "FIXORA_" + Upper(section->Name()) + "_" + Upper(key);
            if (const char* value = std::getenv(name.c_str())) {
                std::string problem = section->Take(key, Trim(value));
                if (!problem.empty())
                    Warn(name, problem);
            }
        }
    }
}

} // namespace

FixoraConfig& FixoraConfig::Instance() {
    // Never destroyed: a detached thread may still open a file while the process exits.
    static FixoraConfig* config = new FixoraConfig;
    g_made = true;
    return *config;
}

void FixoraConfig::AddSection(SettingsSection& section) {
    {
        std::lock_guard lock(g_sectionsMutex);
        std::vector<SettingsSection*>& sections = Sections();
        if (std::find(sections.begin(), sections.end(), &section) != sections.end())
            return;
        // By name, so that messages list them in one order whatever the order of start-up.
        sections.insert(std::upper_bound(sections.begin(), sections.end(), &section,
                                         [](const SettingsSection* a, const SettingsSection* b) {
                                             return a->Name() < b->Name();
                                         }),
                        &section);
    }
    if (g_made)
        Instance().Reload();
}

FixoraConfig::FixoraConfig() {
    Load();
}

void FixoraConfig::Load() {
    // One reading at a time: the sections take their values as they come and publish them at
    // the end, so two readings at once would mix.
    static std::mutex reading;
    std::lock_guard one(reading);
    std::string explicitPath = Getenv("FIXORA_CONFIG");
    std::string path =
        !explicitPath.empty() ? explicitPath : ConfigFolder() + "/fixora/fixora.conf";
    Settings settings;
    const std::vector<SettingsSection*> sections = SectionsNow();
    for (SettingsSection* section : sections)
        section->Restart();
    ReadSettingsFile(path, !explicitPath.empty(), settings, sections);
    ReadEnvironment(settings, sections);
    for (SettingsSection* section : sections)
        section->Publish();
    bool isDefault = settings.documents.empty();
    std::string documents = isDefault ? DefaultDocumentsFolder() : settings.documents;

    std::lock_guard lock(m_mutex);
    m_path = path;
    m_ports = std::move(settings.ports);
    m_documents = documents;
    m_documentsIsDefault = isDefault;
    m_registry = std::move(settings.registry);
}

void FixoraConfig::Reload() {
    Load();
}

std::string FixoraConfig::PortKey(const std::string& name) {
    if (name.size() < 4 || Lower(name.substr(0, 3)) != "com")
        return "";
    size_t end = name.size();
    if (name.back() == ':')
        --end;
    std::string digits = name.substr(3, end - 3);
    if (digits.empty() || digits.size() > 6)
        return "";
    for (char c : digits)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return "";
    const unsigned long number = std::stoul(digits);
    if (number > static_cast<unsigned long>(kLastPort))
        return "";
    return "COM" + std::to_string(number) + ":";
}

std::string FixoraConfig::PortNames() {
    return "COM0: to COM" + std::to_string(kLastPort) + ":";
}

std::string FixoraConfig::PortDevice(const std::string& portName) const {
    std::string key = PortKey(portName);
    std::lock_guard lock(m_mutex);
    auto it = m_ports.find(key);
    return it == m_ports.end() ? "" : it->second;
}

std::string FixoraConfig::DocumentsFolder() const {
    std::lock_guard lock(m_mutex);
    return m_documents;
}

bool FixoraConfig::DocumentsFolderIsDefault() const {
    std::lock_guard lock(m_mutex);
    return m_documentsIsDefault;
}

std::optional<DWORD> FixoraConfig::RegistryValue(const std::string& path) const {
    std::string key = RegistryKey(path);
    std::lock_guard lock(m_mutex);
    auto it = m_registry.find(key);
    if (it == m_registry.end())
        return std::nullopt;
    return it->second;
}

std::string FixoraConfig::FilePath() const {
    std::lock_guard lock(m_mutex);
    return m_path;
}

void FixoraConfig::SetPortDevice(const std::string& portName, const std::string& device) {
    std::string key = PortKey(portName);
    if (key.empty())
        return;
    std::lock_guard lock(m_mutex);
    if (device.empty())
        m_ports.erase(key);
    else
        m_ports[key] = device;
}

void FixoraConfig::SetDocumentsFolder(const std::string& folder) {
    std::string documents =
        folder.empty() ? DefaultDocumentsFolder() : WithoutTrailingSlash(folder);
    std::lock_guard lock(m_mutex);
    m_documents = documents;
    m_documentsIsDefault = folder.empty();
}

void FixoraConfig::SetRegistryValue(const std::string& path, std::optional<DWORD> value) {
    std::string key = RegistryKey(path);
    std::lock_guard lock(m_mutex);
    if (value)
        m_registry[key] = *value;
    else
        m_registry.erase(key);
}
