#pragma once
// The widget of a page or view: hands paints to the window object's WM_PAINT handler.
#include <QWidget>

class PageWidget : public QWidget {
public:
    explicit PageWidget(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* e) override;
};
