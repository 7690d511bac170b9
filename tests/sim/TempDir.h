#pragma once

#include <string>

// A fresh directory under /tmp for one test's files, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + "/" + name; }

    static std::string read(const std::string& path);
    static void write(const std::string& path, const std::string& bytes);

private:
    std::string m_path;
};
