#pragma once
// Tells a receiver's family from what it says, for the "auto" protocol: the first trigger of
// the family table seen in the stream decides, once. It reads the bytes as they came from the
// port, before the line rules, since a binary frame does not survive them; lines are cut here
// again only far enough to read a sentence's start. A frame is followed alongside the lines,
// so that a sync that was noise hides no sentence after it.
#include "gps/ReceiverFamily.h"

#include <cstddef>
#include <string>
#include <string_view>

class ReceiverDetector {
public:
    ReceiverDetector();

    // The bytes of one read. Returns the family the first time a trigger is seen in them (or
    // in them and the reads before), and null before and after that.
    const ReceiverFamily* Feed(const char* bytes, size_t length);

    // The family decided, or null while none is.
    const ReceiverFamily* Decided() const { return m_family; }
    // What gave it away, for the note on standard error: the text seen ("$PMTK010"), or the
    // frame's class and id ("a UBX frame, class 01 id 07"). Empty while nothing is decided.
    std::string Evidence() const;

    // A sentence's first bytes are all that the triggers look at; the maker in a text
    // sentence comes within a sentence's 82 characters.
    static constexpr size_t kKeptLine = 96;
    // A frame announcing more is taken for noise: the longest a receiver sends unasked are
    // a few hundred bytes.
    static constexpr size_t kMaxFrame = 2048;

private:
    void Decide(const ReceiverFamily& family, const ReceiverTrigger& trigger);
    void TakeFrameByte(char c);
    void FollowFrame();
    static bool IsSoundFrame(std::string_view frame);
    void CheckLine();

    std::string m_line;  // the current line's first kKeptLine bytes
    std::string m_frame; // a UBX frame under way from its sync; empty between frames
    char m_previous = 0;
    const ReceiverFamily* m_family = nullptr;
    const ReceiverTrigger* m_trigger = nullptr;
    std::string m_frameEvidence;
    // The table's frame trigger and its family, if it has one.
    const ReceiverFamily* m_frameFamily = nullptr;
    const ReceiverTrigger* m_frameTrigger = nullptr;
};
