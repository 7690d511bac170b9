#pragma once
// A device context that keeps a list of the drawing calls made on it, for tests of what a
// paint draws and where. It may also draw (give it a painter), so one paint can be checked
// both as calls and as pixels. While it listens, the device contexts that paint handlers get
// from GetDC on the same thread report their calls to it too, so a window's real paint can be
// recorded. A listener must outlive the paints it hears.
#include "CDC.h"

#include <vector>

class RecordingDC : public CDC {
public:
    RecordingDC();
    explicit RecordingDC(QPainter* painter);
    ~RecordingDC() override;

    const std::vector<GdiCall>& Calls() const { return m_calls; }
    // The calls of one kind, in the order they were made.
    std::vector<GdiCall> Calls(GdiOp op) const;
    void Clear() { m_calls.clear(); }

    void Listen(bool on);

protected:
    void Record(const GdiCall& call) override;

private:
    std::vector<GdiCall> m_calls;
};
