#pragma once
// The top-level window of a modal property sheet: the pages above, their tabs at the bottom
// as on the handset, and room for the soft-key bar under them.
#include <QDialog>

#include <functional>

class QStackedWidget;
class QTabBar;
class QVBoxLayout;

class SheetDialog : public QDialog {
public:
    explicit SheetDialog(QWidget* parent = nullptr);

    QStackedWidget* Pages() const { return m_pages; }
    QTabBar* Tabs() const { return m_tabs; }
    void SetSoftKeyBar(QWidget* bar);
    QWidget* SoftKeyBar() const { return m_softKeys; }
    std::function<void(bool active)> onActivation;

protected:
    void changeEvent(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    QVBoxLayout* m_layout;
    QStackedWidget* m_pages;
    QTabBar* m_tabs;
    QWidget* m_softKeys = nullptr;
};
