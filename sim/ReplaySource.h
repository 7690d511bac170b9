#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// A recorded capture to send again, byte for byte. Lines keep their own endings
// ("\r\n", "\n" or a lone "\r"), and a last line without one is sent as it is.
class ReplaySource {
public:
    // False with a message in error when the file cannot be read or is empty.
    bool Load(const std::string& path, std::string& error);

    bool AtEnd() const { return m_lineIndex >= m_lines.size() && m_byteOffset >= m_bytes.size(); }
    void Rewind();

    // The next epoch: lines up to, not including, the next GGA after the first line.
    std::vector<std::string_view> NextEpoch();

    std::size_t RemainingBytes() const { return m_bytes.size() - m_byteOffset; }

    // Up to max raw bytes from where the last call stopped.
    std::string_view NextBytes(std::size_t max);

    // Whether line is a GGA of any talker ("$GPGGA", "$GNGGA", ...).
    static bool IsGga(std::string_view line);

private:
    std::string m_bytes;
    std::vector<std::string_view> m_lines;
    std::size_t m_lineIndex = 0;
    std::size_t m_byteOffset = 0;
};
