#include "ComboBoxStyle.h"

#include "UiMetrics.h"

#include <QApplication>
#include <QStyleOptionComplex>

namespace {
// In pixels at scale 1, as on the handset: the arrow button is as wide as a scroll bar, and
// the text starts just inside the frame.
constexpr int kArrowWidth = 13;
constexpr int kTextInset = 2;
} // namespace

ComboBoxStyle* ComboBoxStyle::Instance() {
    static ComboBoxStyle* style = [] {
        auto* s = new ComboBoxStyle;
        s->setParent(qApp); // deleted with the application, after the last list
        return s;
    }();
    return style;
}

QRect ComboBoxStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                                    SubControl part, const QWidget* widget) const {
    if (control != CC_ComboBox || (part != SC_ComboBoxArrow && part != SC_ComboBoxEditField))
        return QProxyStyle::subControlRect(control, option, part, widget);
    const int s = UiMetrics::Scale();
    const QRect box = option->rect;
    const int arrow = std::min(kArrowWidth * s, box.width() / 2);
    QRect rect = part == SC_ComboBoxArrow
                     ? QRect(box.right() - arrow + 1, box.top(), arrow, box.height())
                     : QRect(box.left() + kTextInset * s, box.top() + 1,
                             box.width() - arrow - kTextInset * s, box.height() - 2);
    return visualRect(option->direction, box, rect);
}
