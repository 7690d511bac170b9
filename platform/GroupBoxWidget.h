#pragma once
// A group box drawn as the handset draws one: a frame whose top edge runs through the middle
// of the caption, the caption on it; the controls it groups are its siblings, drawn over it.
#include <QFontMetrics>
#include <QWidget>

class GroupBoxWidget : public QWidget {
public:
    GroupBoxWidget(const QString& title, QWidget* parent);
    void setTitle(const QString& t);
    QString title() const { return m_title; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    // The caption's area, measured once for each caption and font: the labels drawn over the
    // box repaint it under them at every change of theirs, and rarely near the caption.
    QRect TitleRect(const QFontMetrics& fm);

    QString m_title;
    int m_titleWidth = -1; // -1: to be measured
};
