#pragma once
// The file a GPX track goes to: written to a temporary file beside it and renamed into place
// once whole, so that a decode that fails, or is stopped, leaves what was there before.
#include <cstdio>
#include <string>
#include <vector>

class TrackFile {
public:
    TrackFile() = default;
    ~TrackFile();
    TrackFile(const TrackFile&) = delete;
    TrackFile& operator=(const TrackFile&) = delete;

    // Makes the temporary file; false, with the reason in error, when it cannot be made or
    // the path is one of the inputs (it would be overwritten before being read).
    bool Open(const std::string& path, const std::vector<std::string>& inputs, std::string& error);
    std::FILE* Stream() const { return m_file; }
    // Puts the track in place; false, with the reason, when it could not be written whole.
    bool Commit(std::string& error);

private:
    std::string m_path;
    std::string m_temporary;
    std::FILE* m_file = nullptr;
};
