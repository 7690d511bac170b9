/*
 * Each call reads on from where the last one stopped and adds to running totals, so polling costs
 * only what was written since.
 */
#include "load/GrowingFile.h"

#include <algorithm>
#include <filesystem>

size_t GrowingFile::Lines() {
    if (!m_file.is_open()) {
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(m_folder, ec)) {
            m_file.open(e.path(), std::ios::binary);
            break;
        }
        if (!m_file.is_open())
            return 0;
    }
    char buffer[1 << 16];
    for (;;) {
        m_file.read(buffer, sizeof buffer);
        const std::streamsize n = m_file.gcount();
        if (n <= 0)
            break;
        m_nBytes += static_cast<size_t>(n);
        m_nLines += static_cast<size_t>(std::count(buffer, buffer + n, '\n'));
    }
    // Reaching the end sets eofbit and failbit; left set, they would make later reads return
    // nothing.
    m_file.clear(); // at the end for now; the writer goes on
    return m_nLines;
}
