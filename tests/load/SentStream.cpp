#include "load/SentStream.h"

#include <algorithm>

namespace {
// How far ahead a break looks to choose among equal sent lines.
constexpr size_t kLookAhead = 32;
constexpr size_t kMaxCandidates = 512;
} // namespace

SentStream::SentStream(std::string bytes) : m_bytes(std::move(bytes)) {
    std::string_view rest = m_bytes;
    for (size_t end; (end = rest.find("\r\n")) != std::string_view::npos;) {
        m_where[rest.substr(0, end)].push_back(m_lines.size());
        m_lines.push_back(rest.substr(0, end));
        rest.remove_prefix(end + 2);
    }
}

size_t SentStream::RestOfLine(std::string_view piece, size_t from) const {
    for (size_t i = from; i < m_lines.size(); ++i) {
        if (m_lines[i].size() > piece.size() && m_lines[i].ends_with(piece))
            return i;
    }
    return m_lines.size();
}

std::string SentStream::Follow(std::string_view log, Cursor& cursor) const {
    std::vector<std::string_view> logged;
    while (!log.empty()) {
        const size_t end = log.find("\r\n");
        if (end == std::string_view::npos)
            return "the log ends inside a line: \"" + std::string(log.substr(0, 120)) + "\"";
        logged.push_back(log.substr(0, end));
        log.remove_prefix(end + 2);
    }
    // How many logged lines from k on follow sent line i on, one for one.
    auto run = [&](size_t k, size_t i) {
        size_t n = 0;
        while (n < kLookAhead && k + n < logged.size() && i + n < m_lines.size() &&
               logged[k + n] == m_lines[i + n])
            ++n;
        return n;
    };
    for (size_t k = 0; k < logged.size(); ++k) {
        const size_t next = static_cast<size_t>(cursor.last + 1);
        size_t chosen = next;
        if (next >= m_lines.size() || logged[k] != m_lines[next]) {
            // A break: of the equal sent lines still ahead, take the one the next logged lines
            // follow longest (satellite lines repeat from one second to the next).
            const auto found = m_where.find(logged[k]);
            const std::vector<size_t>* same = found == m_where.end() ? nullptr : &found->second;
            const auto at = same ? std::lower_bound(same->begin(), same->end(), next)
                                 : std::vector<size_t>::const_iterator();
            if (!same || at == same->end()) {
                // The rest of a line the receiver had begun before the port closed, received
                // when it opens again: a proper suffix of a line still ahead. (A line torn
                // apart while logging would also leave its head, which begins with '$' and so
                // is no proper suffix of any line.)
                const size_t rest = RestOfLine(logged[k], next);
                if (rest == m_lines.size())
                    return "logged line " + std::to_string(cursor.logged + 1) + " \"" +
                           std::string(logged[k].substr(0, 120)) +
                           "\" is no whole line sent after sent line " +
                           std::to_string(cursor.last + 1) + " (torn, or out of order)";
                cursor.breaks.push_back(rest);
                cursor.last = static_cast<long long>(rest);
                ++cursor.logged;
                continue;
            }
            chosen = *at;
            size_t best = run(k, chosen);
            for (size_t c = 1; c < kMaxCandidates && at + c != same->end(); ++c) {
                const size_t n = run(k, at[c]);
                if (n > best)
                    best = n, chosen = at[c];
            }
            cursor.breaks.push_back(chosen);
        }
        cursor.last = static_cast<long long>(chosen);
        ++cursor.logged;
    }
    return {};
}
