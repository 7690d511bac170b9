#pragma once
// A real small disk: a tmpfs of the given size mounted on a fresh folder, unmounted again at
// the end. Mounting needs root (CAP_SYS_ADMIN); where it is refused, Mounted() is false and
// Reason() says why, for the test's skip message.
#include <cstddef>
#include <string>

class SmallTmpfs {
public:
    explicit SmallTmpfs(size_t bytes);
    ~SmallTmpfs();
    SmallTmpfs(const SmallTmpfs&) = delete;
    SmallTmpfs& operator=(const SmallTmpfs&) = delete;

    bool Mounted() const { return m_mounted; }
    const std::string& Reason() const { return m_reason; }
    const std::string& Path() const { return m_path; }
    // Fills the disk with a file of its own until at most room bytes are left (tmpfs counts
    // whole pages of 4 KiB).
    void FillLeaving(size_t room);
    // Frees what FillLeaving took.
    void Free();
    // Bytes still free on the disk.
    size_t Available() const;

private:
    std::string m_path;
    std::string m_reason;
    bool m_mounted = false;
};
