/*
 * Replaces a file in one step by way of a temporary one. After a successful Open the caller writes
 * to Stream() and calls Commit once; if it never does, the destructor removes the temporary. A
 * non-null m_file marks one as pending.
 */
#include "tools/TrackFile.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Device and inode also match links and other spellings, such as "./a" and "a". A path that does
// not exist yet matches nothing.
bool SameFile(const std::string& a, const std::string& b) {
    struct stat sa {
    }, sb{};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

} // namespace

TrackFile::~TrackFile() {
    if (m_file) {
        std::fclose(m_file);
        ::unlink(m_temporary.c_str());
    }
}

bool TrackFile::Open(const std::string& path, const std::vector<std::string>& inputs,
                     std::string& error) {
    for (const std::string& input : inputs) {
        if (input == path || SameFile(input, path)) {
            error = "--gpx " + path + " is an input; it would be overwritten";
            return false;
        }
    }
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    // "out/a.gpx" gives "out/.a.gpx.XXXXXX", whose X's mkstemp fills in. It shares the folder
    // because rename cannot cross file systems.
    std::string pattern = (slash == std::string::npos ? "" : folder) + "." + base + ".XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    ::fchmod(fd, 0644);
    m_file = ::fdopen(fd, "w");
    m_path = path;
    m_temporary = pattern;
    return m_file != nullptr;
}

bool TrackFile::Commit(std::string& error) {
    // The data must reach the disk before the rename, or a crash could leave the new name on an
    // incomplete file.
    const bool written =
        std::fflush(m_file) == 0 && !std::ferror(m_file) && ::fsync(fileno(m_file)) == 0;
    // Saved before fclose can change it.
    const int why = errno;
    std::fclose(m_file);
    m_file = nullptr;
    if (written && std::rename(m_temporary.c_str(), m_path.c_str()) == 0)
        return true;
    error = "cannot write " + m_path + ": " + std::strerror(written ? errno : why) + "; " + m_path +
            " is left as it was";
    ::unlink(m_temporary.c_str());
    return false;
}
