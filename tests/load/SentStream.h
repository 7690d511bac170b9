#pragma once
// What a receiver sent, as lines, for checking the output logs written from it: a log must
// hold whole sent lines, each with its CR LF, in the order sent. Where lines are missing
// between two logged ones, the run of sent lines breaks; a caller that knows how often the
// log could rightly skip (logging off, a port closed) bounds the breaks.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class SentStream {
public:
    // The receiver's copy of what it sent; bytes after the last CR LF are no line.
    explicit SentStream(std::string bytes);
    size_t Lines() const { return m_lines.size(); }
    const std::string_view& Line(size_t i) const { return m_lines[i]; }

    // Where matching has got to, carried from one log to the next.
    struct Cursor {
        long long last = -1; // the sent line the last logged one matched
        size_t logged = 0;   // log lines matched so far
        // The sent lines where logged ones did not follow the previous one directly.
        std::vector<size_t> breaks;
    };
    // Matches a log's lines to sent lines after the previous match: the next sent line when
    // it is equal, else (a break) the equal one that the following logged lines go on with
    // longest; or the rest of a line begun before a close (a break too). Returns an empty
    // text, or what is wrong.
    std::string Follow(std::string_view log, Cursor& cursor) const;

private:
    // The first line from `from` on that piece is a proper suffix of; Lines() when none is.
    size_t RestOfLine(std::string_view piece, size_t from) const;

    std::string m_bytes;
    std::vector<std::string_view> m_lines;
    std::unordered_map<std::string_view, std::vector<size_t>> m_where;
};
