#pragma once
// Hears of each GGA that reports a fix (quality 1, 2 or 6), right after its texts are stored,
// on the thread that decodes.
class FixListener {
public:
    virtual ~FixListener() = default;
    virtual void OnFix() = 0;
};
