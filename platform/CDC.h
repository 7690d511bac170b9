#pragma once
// Device context. (Placeholder: the drawing half of the layer replaces this file.)
#include "WinTypes.h"

class QPainter;

class CDC {
public:
    CDC() = default;
    explicit CDC(QPainter* painter) : m_painter(painter) {}
    virtual ~CDC() = default;
    QPainter* Painter() const { return m_painter; }

private:
    QPainter* m_painter = nullptr;
};
