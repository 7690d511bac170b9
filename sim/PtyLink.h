#pragma once

#include <string>

// A symbolic link to the pseudo-terminal under a stable name (for the tool's port
// map), made on start and removed on exit if it still points to our terminal.
class PtyLink {
public:
    PtyLink() = default;
    ~PtyLink();
    PtyLink(const PtyLink&) = delete;
    PtyLink& operator=(const PtyLink&) = delete;

    // Makes linkPath point to target, replacing a symbolic link already there (left
    // by an earlier run) but never a file or directory.
    bool Create(const std::string& linkPath, const std::string& target, std::string& error);
    void Remove();

private:
    std::string m_linkPath;
    std::string m_target;
};
