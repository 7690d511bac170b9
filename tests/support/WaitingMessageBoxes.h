#pragma once
// A message-box sink that really waits. Each box runs a nested event loop on the UI thread until
// it is answered, as a real box does, so whatever is queued meanwhile (the reader's fixes, timer
// ticks, posted boxes) runs inside it. The sink that answers at once hides exactly that.
//
// A box is answered once whileOpen (called inside its loop with the box's text) has returned
// and the loop has turned for at least holdMs more; a quit (CloseAllMessageBoxes) answers it at
// once, and a hang guard after 20 s. Messages are recorded as the plain sink records them
// (ShownMessages). The plain sink is back when the object goes.
#include <functional>
#include <string>

class WaitingMessageBoxes {
public:
    using WhileOpen = std::function<void(const std::string& text)>;
    explicit WaitingMessageBoxes(WhileOpen whileOpen = {}, int holdMs = 100);
    ~WaitingMessageBoxes();
    WaitingMessageBoxes(const WaitingMessageBoxes&) = delete;
    WaitingMessageBoxes& operator=(const WaitingMessageBoxes&) = delete;

    int OpenNow() const;
    // The most boxes that were open at once, one inside another.
    int MostOpenAtOnce() const;

private:
    int Show(const std::string& text);

    WhileOpen m_whileOpen;
    int m_holdMs;
    int m_open = 0; // UI thread only
    int m_mostOpen = 0;
};
