/*
 * Appends drawing calls to one list: its own through SetRecorder and, while listening, those sent
 * to the thread's recorder.
 */
#include "RecordingDC.h"

RecordingDC::RecordingDC() {
    SetRecorder(this);
}

RecordingDC::RecordingDC(QPainter* painter) : CDC(painter) {
    SetRecorder(this);
}

RecordingDC::~RecordingDC() {
    // Leaves no thread recorder pointing at a destroyed object; another listener's registration
    // stays.
    Listen(false);
}

std::vector<GdiCall> RecordingDC::Calls(GdiOp op) const {
    std::vector<GdiCall> out;
    for (const GdiCall& c : m_calls)
        if (c.op == op)
            out.push_back(c);
    return out;
}

void RecordingDC::Listen(bool on) {
    if (on)
        SetThreadRecorder(this);
    else if (ThreadRecorder() == this)
        SetThreadRecorder(nullptr);
}

void RecordingDC::Record(const GdiCall& call) {
    m_calls.push_back(call);
}
