#pragma once
// The look of the dialogs' drop-down lists: the platform's own, with the slim frame and the
// narrow arrow of the handset's lists. The templates size each list for its longest item with
// no more room than that, so a wider frame or arrow would clip it ("Clear Memor").
#include <QProxyStyle>

class ComboBoxStyle : public QProxyStyle {
public:
    // The one style every list shares; lives as long as the application.
    static ComboBoxStyle* Instance();

    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                         const QWidget* widget) const override;

private:
    ComboBoxStyle() = default;
};
