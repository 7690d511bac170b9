/*
 * Stacks the pages, the tabs and an optional soft-key bar in one column without margins, sized by
 * the layout. Tabs and pages are not connected here: whoever fills them through Pages() and Tabs()
 * keeps the two in step.
 */
#include "SheetDialog.h"

#include "UiMetrics.h"

#include <QEvent>
#include <QKeyEvent>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

SheetDialog::SheetDialog(QWidget* parent) : QDialog(parent) {
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_pages = new QStackedWidget(this);
    m_tabs = new QTabBar(this);
    m_tabs->setShape(QTabBar::RoundedSouth);
    m_tabs->setExpanding(false);
    m_tabs->setDrawBase(true);
    m_tabs->setUsesScrollButtons(false);
    // Narrow tabs, so that the four fit under a 240-pixel page as on the handset.
    const int s = UiMetrics::Scale();
    m_tabs->setStyleSheet(
        QStringLiteral("QTabBar { font-size: %1px; }"
                       "QTabBar::tab { padding: %2px %3px; border: 1px solid #8c8c8c;"
                       " border-top: none; background: #dcdcdc; margin-right: -1px; }"
                       "QTabBar::tab:selected { background: #ffffff; }")
            .arg(UiMetrics::DialogFont().pixelSize())
            .arg(2 * s)
            .arg(5 * s));
    m_layout->addWidget(m_pages);
    m_layout->addWidget(m_tabs);
    // The window follows the size its contents ask for, so it grows when a bar is added, and the
    // user cannot resize it.
    m_layout->setSizeConstraint(QLayout::SetFixedSize);
}

void SheetDialog::SetSoftKeyBar(QWidget* bar) {
    // Deletion waits for the event loop, so a key of the old bar may itself bring on the change. A
    // null bar only removes the old one.
    if (m_softKeys)
        m_softKeys->deleteLater();
    m_softKeys = bar;
    if (bar)
        m_layout->addWidget(bar);
}

void SheetDialog::changeEvent(QEvent* e) {
    if (e->type() == QEvent::ActivationChange && onActivation)
        onActivation(isActiveWindow());
    QDialog::changeEvent(e);
}

void SheetDialog::keyPressEvent(QKeyEvent* e) {
    // The sheet closes with its close button or "Exit", never by a stray Escape.
    if (e->key() == Qt::Key_Escape) {
        // QDialog would answer Escape with reject().
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}
