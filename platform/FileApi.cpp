/*
 * Gives files and serial ports one set of handle calls in the Win32 manner. CreateFileW sorts a
 * name into port, documents file or absolute path, opens the matching object and enters it in
 * HandleTable; the other calls find the object by its handle and pass the work on. Each lookup
 * holds a shared pointer, so an object closed on one thread stays alive until calls already
 * running on it return. Failure codes are kept per thread, so they must be read on the thread that
 * made the call.
 */
#include "FileApi.h"

#include "ByteSource.h"
#include "CString.h"
#include "FailureReason.h"
#include "FileObject.h"
#include "FixoraConfig.h"
#include "HandleTable.h"
#include "ProgramName.h"
#include "SourceName.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cwctype>
#include <sys/stat.h>

namespace {

thread_local DWORD t_lastError = ERROR_SUCCESS;

// The closing backslash belongs to the prefix: "\My Documents2\a.txt" does not match, and what
// follows the prefix is the bare file name.
constexpr std::wstring_view kDocumentsPrefix = L"\\My Documents\\";

enum class NameKind { Port, Documents, Posix, Unknown };

bool StartsWithNoCase(std::wstring_view s, std::wstring_view prefix) {
    if (s.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::towlower(s[i]) != std::towlower(prefix[i]))
            return false;
    return true;
}

// Ports are tried first, so a name the configuration knows as a port is never opened as a file.
// The other two kinds cannot both match, as one starts with a backslash and the other with a
// slash. A relative name such as "log.txt" ends as Unknown.
NameKind KindOf(std::wstring_view name, const std::string& utf8) {
    if (!FixoraConfig::PortKey(utf8).empty())
        return NameKind::Port;
    if (StartsWithNoCase(name, kDocumentsPrefix))
        return NameKind::Documents;
    if (!name.empty() && name[0] == L'/')
        return NameKind::Posix;
    return NameKind::Unknown;
}

// The plain file name after "\My Documents\", or empty when it would reach elsewhere.
std::wstring DocumentsFileName(std::wstring_view name) {
    // The caller must have matched the prefix already, because substr throws when the name is
    // shorter than it.
    std::wstring file(name.substr(kDocumentsPrefix.size()));
    if (file.empty() || file.find_first_of(L"\\/") != std::wstring::npos ||
        file.find(L"..") != std::wstring::npos || file == L".")
        return L"";
    return file;
}

// mkdir -p: every missing folder on the way is made. Returns 0, or the errno of the first
// folder that could not be made (a read-only file system, a missing permission), which says
// more than the open that would fail after it.
int MakeFolders(const std::string& folder) {
    // The search starts at 1 to skip the root slash. "/home/u/logs" gives "/home", "/home/u" and,
    // when no slash is left, the whole path; a folder that already exists is passed over.
    for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        std::string part = folder.substr(0, slash);
        if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST)
            return errno;
        if (slash == std::string::npos)
            return 0;
    }
}

HANDLE Failed(DWORD error) {
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
}

HANDLE OpenPort(const std::string& name) {
    auto& config = FixoraConfig::Instance();
    std::string port = FixoraConfig::PortKey(name);
    std::string device = config.PortDevice(port);
    if (device.empty()) {
        // Drops the closing colon, so "COM4:" becomes "COM4" and the message names
        // FIXORA_PORT_COM4.
        std::string number = port.substr(0, port.size() - 1);
        // --port maps only the default port, COM4:.
        const std::string option = port == "COM4:" ? "start fixora --port DEVICE, or " : "";
        FailureReason::Report(port + " is not mapped to a device or source; " + option +
                              "set FIXORA_PORT_" + number + "=/dev/... or " + number +
                              "= under [ports] in " + config.FilePath());
        return Failed(ERROR_FILE_NOT_FOUND);
    }
    auto object = SourceName::Open(port, device);
    // No code is set here when the open fails: the caller sees the last error that
    // SourceName::Open left.
    return object ? HandleTable::Instance().Add(object) : INVALID_HANDLE_VALUE;
}

HANDLE OpenFile(const std::string& path, DWORD access, DWORD share, DWORD creation,
                bool reportFailure) {
    auto object = FileObject::Open(path, access, share, creation, reportFailure);
    return object ? HandleTable::Instance().Add(object) : INVALID_HANDLE_VALUE;
}

} // namespace

DWORD GetLastError() {
    return t_lastError;
}

void SetLastError(DWORD error) {
    t_lastError = error;
}

// Only builds the path and touches no disk; CreateFileW makes the folder. With the documents
// folder at /home/u/Documents, "\My Documents\a.log" gives "/home/u/Documents/a.log". A null name,
// another prefix or a refused file name gives an empty string.
std::string ResolveDocumentsPath(LPCWSTR name) {
    if (!name || !StartsWithNoCase(name, kDocumentsPrefix))
        return "";
    std::wstring file = DocumentsFileName(name);
    if (file.empty())
        return "";
    return FixoraConfig::Instance().DocumentsFolder() + "/" + CString(file).ToUtf8();
}

HANDLE CreateFileW(LPCWSTR name, DWORD access, DWORD share, void*, DWORD creation, DWORD, HANDLE) {
    if (!name)
        return Failed(ERROR_INVALID_PARAMETER);
    std::string utf8 = CString(name).ToUtf8();
    switch (KindOf(name, utf8)) {
    case NameKind::Port:
        return OpenPort(utf8);
    case NameKind::Documents: {
        std::string path = ResolveDocumentsPath(name);
        // KindOf has already matched the prefix, so an empty path here means that the file name
        // was refused.
        if (path.empty()) {
            FailureReason::Report(utf8 + ": only plain file names are allowed there");
            return Failed(ERROR_ACCESS_DENIED);
        }
        // The desktop's own folder may not exist on a fresh account, and a folder named in the
        // settings (a lab's "~/gps-logs") may not exist yet either: both are made on first use,
        // so the first log does not fail for want of a folder.
        const std::string folder = FixoraConfig::Instance().DocumentsFolder();
        if (int error = MakeFolders(folder); error != 0) {
            std::fprintf(stderr, "%s: cannot create the documents folder %s: %s\n",
                         ProgramName::Get(), folder.c_str(), std::strerror(error));
            return Failed(KernelObject::OpenError(error));
        }
        return OpenFile(path, access, share, creation, true);
    }
    case NameKind::Posix:
        return OpenFile(utf8, access, share, creation, false);
    case NameKind::Unknown:
        break;
    }
    return Failed(ERROR_FILE_NOT_FOUND);
}

BOOL ReadFile(HANDLE h, void* buffer, DWORD toRead, DWORD* read, void* overlapped) {
    if (read)
        *read = 0;
    auto object = HandleTable::Instance().FindAs<KernelObject>(h);
    if (!object)
        return FALSE;
    // Overlapped calls are not supported. A null buffer is accepted only for a length of zero.
    if (overlapped || (!buffer && toRead > 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return object->Read(buffer, toRead, read);
}

BOOL WriteFile(HANDLE h, const void* buffer, DWORD toWrite, DWORD* written, void* overlapped) {
    if (written)
        *written = 0;
    auto object = HandleTable::Instance().FindAs<KernelObject>(h);
    if (!object)
        return FALSE;
    if (overlapped || (!buffer && toWrite > 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return object->Write(buffer, toWrite, written);
}

DWORD SetFilePointer(HANDLE h, LONG distance, LONG* distanceHigh, DWORD method) {
    auto file = HandleTable::Instance().FindAs<FileObject>(h);
    if (!file)
        return INVALID_SET_FILE_POINTER;
    // With a high part the two halves form one 64-bit distance; without, the low part is signed.
    std::int64_t move = distance;
    if (distanceHigh) {
        // Both halves go through unsigned 32-bit values so that a negative low part does not
        // spread its sign over the high one: high 0 with distance -1 moves by 4294967295, high -1
        // with distance -1 by -1.
        auto high = static_cast<std::uint64_t>(static_cast<std::uint32_t>(*distanceHigh));
        move = static_cast<std::int64_t>(high << 32 | static_cast<std::uint32_t>(distance));
    }
    std::int64_t position = 0;
    if (!file->Seek(move, method, &position))
        return INVALID_SET_FILE_POINTER;
    if (distanceHigh)
        *distanceHigh = static_cast<LONG>(static_cast<std::uint64_t>(position) >> 32);
    // A position of 4294967295 returns the same value as INVALID_SET_FILE_POINTER, so the error is
    // cleared to let the caller tell success from failure.
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(position);
}

BOOL SetEndOfFile(HANDLE h) {
    auto file = HandleTable::Instance().FindAs<FileObject>(h);
    return file && file->Truncate() ? TRUE : FALSE;
}

std::string FilePathOf(HANDLE h) {
    auto file = HandleTable::Instance().FindAs<FileObject>(h);
    return file ? file->Path() : std::string();
}

BOOL CloseHandle(HANDLE h) {
    // The handle leaves the table before the object is closed, so no new call can find an object
    // that is closing, and a repeated close fails here. Close runs while other threads may still
    // be inside a call on the object.
    auto object = HandleTable::Instance().Remove(h);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    object->Close();
    return TRUE;
}

int LiveHandleCount() {
    // Ports and files are counted together, as both are entered in the one table.
    return HandleTable::Instance().Count();
}
