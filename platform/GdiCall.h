#pragma once
// One drawing call made on a device context, as a recording device context keeps it: the
// arguments, and the pen, brush, text colour and background mode the call drew with.
#include "GdiApi.h"

#include <string>
#include <vector>

enum class GdiOp { SelectObject, Rectangle, Ellipse, Polyline, DrawText, SetBkMode, SetTextColor };

struct GdiCall {
    GdiOp op = GdiOp::SelectObject;
    RECT rect{};                // Rectangle, Ellipse: the bounds; DrawText: the text's rectangle
    std::vector<POINT> points;  // Polyline
    std::wstring text;          // DrawText: the characters passed (count applied)
    UINT format = 0;            // DrawText
    HGDIOBJ object = nullptr;   // SelectObject: the object asked for
    HGDIOBJ previous = nullptr; // SelectObject: the result
    int mode = 0;               // SetBkMode: the argument
    COLORREF color = 0;         // SetTextColor: the argument

    // In effect while the call ran (for a SelectObject, after it).
    HGDIOBJ pen = nullptr;
    HGDIOBJ brush = nullptr;
    COLORREF penColor = 0;
    int penWidth = 0;
    COLORREF brushColor = 0;
    COLORREF textColor = 0;
    int bkMode = 0;
};
