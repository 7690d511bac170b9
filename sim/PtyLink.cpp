#include "PtyLink.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

PtyLink::~PtyLink() {
    Remove();
}

bool PtyLink::Create(const std::string& linkPath, const std::string& target, std::string& error) {
    struct stat st {};
    if (::lstat(linkPath.c_str(), &st) == 0 && !S_ISLNK(st.st_mode)) {
        error = linkPath + " exists and is not a symbolic link";
        return false;
    }
    // Made under a temporary name and renamed over the old link, so that the name
    // never disappears while another program looks it up.
    const std::string temporary = linkPath + ".tmp" + std::to_string(::getpid());
    ::unlink(temporary.c_str());
    if (::symlink(target.c_str(), temporary.c_str()) != 0) {
        error = "cannot create link " + linkPath + ": " + std::strerror(errno);
        return false;
    }
    if (::rename(temporary.c_str(), linkPath.c_str()) != 0) {
        error = "cannot create link " + linkPath + ": " + std::strerror(errno);
        ::unlink(temporary.c_str());
        return false;
    }
    m_linkPath = linkPath;
    m_target = target;
    return true;
}

void PtyLink::Remove() {
    if (m_linkPath.empty()) {
        return;
    }
    // Only our own link: another instance may have taken the name over meanwhile.
    std::vector<char> buffer(m_target.size() + 2);
    const ssize_t n = ::readlink(m_linkPath.c_str(), buffer.data(), buffer.size());
    if (n >= 0 && std::string(buffer.data(), static_cast<std::size_t>(n)) == m_target) {
        ::unlink(m_linkPath.c_str());
    }
    m_linkPath.clear();
}
