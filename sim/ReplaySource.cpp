/*
 * Reads a whole capture into m_bytes and cuts it into lines that are views into that buffer, so
 * the buffer must stay unchanged while lines are in use. A successful Load leaves playback at the
 * start, from where the data goes out by epochs or by raw chunks. Both ways move the same byte
 * offset, and AtEnd needs the line index at its end too.
 */
#include "ReplaySource.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

bool ReplaySource::Load(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    m_bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        error = "cannot read " + path;
        return false;
    }
    if (m_bytes.empty()) {
        error = path + " is empty: nothing to replay";
        return false;
    }
    const std::string_view all(m_bytes);
    std::size_t start = 0;
    while (start < all.size()) {
        // For "a\r\nb" the first line is 3 bytes, ending included, and the second runs to the end,
        // so the lines joined give m_bytes again.
        std::size_t end = all.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            end = all.size();
        } else if (all[end] == '\r' && end + 1 < all.size() && all[end + 1] == '\n') {
            end += 2;
        } else {
            end += 1;
        }
        m_lines.push_back(all.substr(start, end - start));
        start = end;
    }
    Rewind();
    return true;
}

void ReplaySource::Rewind() {
    m_lineIndex = 0;
    m_byteOffset = 0;
}

bool ReplaySource::IsGga(std::string_view line) {
    return line.size() >= 6 && line[0] == '$' && line.substr(3, 3) == "GGA";
}

std::vector<std::string_view> ReplaySource::NextEpoch() {
    std::vector<std::string_view> epoch;
    while (m_lineIndex < m_lines.size()) {
        const std::string_view line = m_lines[m_lineIndex];
        // The first line is taken even when it is a GGA; otherwise the call would return nothing
        // and never advance.
        if (!epoch.empty() && IsGga(line)) {
            break;
        }
        epoch.push_back(line);
        ++m_lineIndex;
    }
    m_byteOffset = m_lineIndex < m_lines.size()
                       ? static_cast<std::size_t>(m_lines[m_lineIndex].data() - m_bytes.data())
                       : m_bytes.size();
    return epoch;
}

std::string_view ReplaySource::NextBytes(std::size_t max) {
    const std::string_view chunk = std::string_view(m_bytes).substr(m_byteOffset, max);
    m_byteOffset += chunk.size();
    // Chunks leave the line index alone until the last byte is out, then move it to the end so
    // that AtEnd holds.
    if (m_byteOffset >= m_bytes.size()) {
        m_lineIndex = m_lines.size();
    }
    return chunk;
}
