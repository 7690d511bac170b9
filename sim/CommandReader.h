#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Cuts the bytes the tool writes into lines and keeps the sentences whose checksum is
// right; everything else is dropped silently (and counted), as a receiver does.
class CommandReader {
public:
    // Longer than any input sentence; a line past this is noise and is skipped whole.
    static constexpr std::size_t kMaxLine = 256;

    struct Stats {
        std::uint64_t lines = 0;
        std::uint64_t accepted = 0;
        std::uint64_t badChecksum = 0;
        std::uint64_t malformed = 0; // no "$", no checksum, bad hex digits
        std::uint64_t overlong = 0;
    };

    using RejectHandler = std::function<void(std::string_view line, std::string_view why)>;

    // Feeds received bytes; returns the bodies (between "$" and "*") of the sound
    // sentences completed by them.
    std::vector<std::string> feed(std::string_view bytes);

    enum class Fault {
        None,
        Malformed,
        BadChecksum,
    };

    // Fault::None and the body of line if it is a sentence with a correct checksum;
    // otherwise the fault, and why in words.
    static Fault checkedBody(std::string_view line, std::string& body, std::string_view& why);

    void setRejectHandler(RejectHandler handler) { m_onReject = std::move(handler); }
    const Stats& stats() const { return m_stats; }

private:
    void finishLine(std::vector<std::string>& out);

    std::string m_line;
    bool m_overlong = false;
    Stats m_stats;
    RejectHandler m_onReject;
};
