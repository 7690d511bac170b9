#include "control/LineLogFile.h"

#include "platform/FileApi.h"

#include <cstdio>
#include <string>

namespace {

constexpr char kLineEnd[] = "\r\n";
constexpr size_t kLineEndLength = 2;

} // namespace

void LineLogFile::Attach(HANDLE h) {
    m_handle = h;
    m_nLost = 0;
    LONG high = 0;
    const DWORD low = SetFilePointer(h, 0, &high, FILE_CURRENT);
    if (low == INVALID_SET_FILE_POINTER && GetLastError() != ERROR_SUCCESS) {
        // Not a file that can say where it is (or no longer a handle): nothing can be cut back.
        m_lines.Begin(-1);
    } else {
        m_lines.Begin(static_cast<std::int64_t>(
            static_cast<std::uint64_t>(static_cast<std::uint32_t>(high)) << 32 | low));
    }
}

bool LineLogFile::Write(HANDLE h, const char* bytes, size_t length, Piece piece) {
    if (h != m_handle)
        Attach(h);
    const bool starts = piece == Piece::Whole || piece == Piece::First;
    const bool ends = piece == Piece::Whole || piece == Piece::Last;
    if (!starts && !m_lines.InLine())
        return true; // began before this file, or already lost
    bool ok = true;
    // A line whose end never came (its reader ended) is ended here, so that the next one
    // starts a line of its own.
    if (starts && m_lines.InLine())
        ok = Put(kLineEnd, kLineEndLength, true);
    if (m_lines.CutPending() && !CutBack()) {
        // The fragment is still there: writing on would glue this line to it.
        ++m_nLost;
        return false;
    }
    if (!ends)
        return Put(bytes, length, false) && ok;
    m_buffer.assign(bytes, bytes + length);
    m_buffer.insert(m_buffer.end(), kLineEnd, kLineEnd + kLineEndLength);
    return Put(m_buffer.data(), m_buffer.size(), true) && ok;
}

bool LineLogFile::Put(const char* data, size_t length, bool ends) {
    DWORD written = 0;
    const auto size = static_cast<DWORD>(length);
    if (WriteFile(m_handle, data, size, &written, nullptr) && written == size) {
        m_lines.Wrote(size, ends);
        return true;
    }
    ++m_nLost;
    m_lines.Broke();
    CutBack();
    return false;
}

bool LineLogFile::CutBack() {
    return m_lines.CutBack([this](std::int64_t size) {
        LONG high = static_cast<LONG>(static_cast<std::uint64_t>(size) >> 32);
        const DWORD low =
            SetFilePointer(m_handle, static_cast<LONG>(size & 0xFFFFFFFF), &high, FILE_BEGIN);
        if (low == INVALID_SET_FILE_POINTER && GetLastError() != ERROR_SUCCESS)
            return false;
        return SetEndOfFile(m_handle) != FALSE;
    });
}

void LineLogFile::Close(HANDLE h) {
    if (h && h == m_handle) {
        if (m_lines.InLine())
            Put(kLineEnd, kLineEndLength, true);
        if (m_lines.CutPending())
            CutBack();
        if (m_nLost > 0) {
            std::string path = FilePathOf(h);
            std::fprintf(stderr, "fixora: %s: %d %s could not be written\n",
                         path.empty() ? "log" : path.c_str(), m_nLost,
                         m_nLost == 1 ? "line" : "lines");
        }
    }
    m_handle = nullptr;
    m_lines.Begin(-1);
    m_nLost = 0;
    m_buffer.clear();
    m_buffer.shrink_to_fit();
}
