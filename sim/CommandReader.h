#pragma once

#include "ReceiverCommand.h"

#include "gps/ReceiverFamily.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Cuts the bytes the tool writes into sentences and binary UBX frames, keeps those whose
// checksum is right and reads them as commands of the receiver's family; everything else is
// dropped silently (and counted), as a receiver does. Frames are found by their sync
// whatever the family, so that a frame sent to a receiver of another family is ignored as a
// whole instead of as a line of noise.
class CommandReader {
public:
    // Longer than any input sentence; a line past this is noise and is skipped whole.
    static constexpr std::size_t kMaxLine = 256;
    // Longer than any frame a receiver is sent; a sync announcing more was noise.
    static constexpr std::size_t kMaxFrame = 256;

    struct Stats {
        std::uint64_t lines = 0;
        std::uint64_t frames = 0;   // UBX frames, sound or not
        std::uint64_t accepted = 0; // sentences and frames with a right checksum
        std::uint64_t badChecksum = 0;
        std::uint64_t malformed = 0; // no "$", no checksum, bad hex digits, frame too long
        std::uint64_t overlong = 0;
        std::uint64_t notTaken = 0; // sound, but no command of this receiver's family
    };

    using RejectHandler = std::function<void(std::string_view line, std::string_view why)>;

    explicit CommandReader(ReceiverProtocol protocol = ReceiverProtocol::Psrf)
        : m_family(&ReceiverFamily::For(protocol)) {}
    void SetProtocol(ReceiverProtocol protocol) { m_family = &ReceiverFamily::For(protocol); }

    // Feeds received bytes; returns the commands completed by them, in order.
    std::vector<ReceiverCommand> Feed(std::string_view bytes);

    enum class Fault {
        None,
        Malformed,
        BadChecksum,
    };

    // Fault::None and the body of line if it is a sentence with a correct checksum;
    // otherwise the fault, and why in words.
    static Fault CheckedBody(std::string_view line, std::string& body, std::string_view& why);

    void SetRejectHandler(RejectHandler handler) { m_onReject = std::move(handler); }
    const Stats& Statistics() const { return m_stats; }

private:
    void FinishLine(std::vector<ReceiverCommand>& out);
    void StartFrame(std::vector<ReceiverCommand>& out);
    void TakeFrameByte(char c, std::vector<ReceiverCommand>& out);
    void FinishFrame(std::vector<ReceiverCommand>& out);
    void Reject(std::string_view input, std::string_view why);

    const ReceiverFamily* m_family;
    std::string m_line;
    bool m_overlong = false;
    std::string m_frame; // the frame under way from its sync on; empty between frames
    char m_previous = 0;
    Stats m_stats;
    RejectHandler m_onReject;
};
