/*
 * Gives a test its own folder on the real file system, with helpers to write, read and look for
 * files in it by name. The folder lives exactly as long as the object, so handles into it should
 * be closed first.
 */
#pragma once
// A fresh folder under /tmp, removed with everything in it at the end of the test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

class KernelTempFolder {
public:
    KernelTempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "fixora-kernel-XXXXXX");
        // mkdtemp replaces the X's in place, so pattern holds the real name only after the call.
        if (!mkdtemp(pattern.data()))
            ADD_FAILURE() << "cannot make a temporary folder";
        m_path = pattern;
    }
    ~KernelTempFolder() {
        std::error_code ignored;
        // A test may have taken away write permission, and then the contents couldn't be removed.
        // The error_code forms keep a failure from throwing out of the destructor.
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(m_path, ignored);
    }
    // A copy would remove the folder while the other object still used it.
    KernelTempFolder(const KernelTempFolder&) = delete;
    KernelTempFolder& operator=(const KernelTempFolder&) = delete;

    const std::string& Path() const { return m_path; }
    std::string PathOf(const std::string& name) const { return m_path + "/" + name; }

    void Write(const std::string& name, const std::string& content) const {
        // The temporary stream closes at the end of the statement, so the bytes are in the file
        // when Write returns.
        std::ofstream(PathOf(name), std::ios::binary) << content;
    }
    std::string Read(const std::string& name) const {
        std::ifstream in(PathOf(name), std::ios::binary);
        std::stringstream content;
        content << in.rdbuf();
        return content.str();
    }
    bool Exists(const std::string& name) const { return std::filesystem::exists(PathOf(name)); }

private:
    std::string m_path;
};
