#pragma once
// An open file. share 0 takes an exclusive advisory lock, any other share mode a shared one,
// so that a file one Fixora writes without sharing cannot be opened by another.
#include "KernelObject.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

class FileObject : public KernelObject {
public:
    // Null with the last error set on failure; reportFailure also says why on stderr, for
    // the names the user's actions produce.
    static std::shared_ptr<FileObject> Open(const std::string& path, DWORD access, DWORD share,
                                            DWORD creation, bool reportFailure);
    ~FileObject() override;

    // 0 bytes at the end of the file is success, as on the handset.
    BOOL Read(void* buffer, DWORD toRead, DWORD* read) override;
    BOOL Write(const void* buffer, DWORD toWrite, DWORD* written) override;
    void Close() override;
    // Moves the file position; false with the last error set when it would become negative.
    bool Seek(std::int64_t distance, DWORD method, std::int64_t* position);
    // Cuts the file off at its position; false with the last error set.
    bool Truncate();
    const std::string& Path() const { return m_path; }

private:
    FileObject(int fd, std::string path) : m_fd(fd), m_path(std::move(path)) {}

    const int m_fd;
    const std::string m_path;
    std::mutex m_mutex; // one read, write or seek at a time on the shared position
};
