#include "SoftKeyBar.h"

#include "QuitSignals.h"
#include "UiMetrics.h"

#include "Resources.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>

namespace {

// A command that reaches the bar once the program is quitting (a drop-down's item chosen in
// the moment its menu closes) is not carried out: nothing is sent on the way out.
std::function<void(UINT)> UnlessQuitting(const std::function<void(UINT)>& onCommand) {
    return [onCommand](UINT cmd) {
        if (!QuitSignals::Requested())
            onCommand(cmd);
    };
}

const QColor kBarBlue(0x31, 0x5a, 0x9c);
const QColor kPressedKey(0x1c, 0x3a, 0x6e);

void FillMenu(QMenu* menu, const std::vector<MenuItemTemplate>& items,
              const std::function<void(UINT)>& onCommand) {
    for (const MenuItemTemplate& item : items) {
        QString text = QString::fromWCharArray(item.text);
        if (!item.items.empty()) {
            FillMenu(menu->addMenu(text), item.items, onCommand);
            continue;
        }
        UINT cmd = item.command;
        QAction* a = menu->addAction(text);
        QObject::connect(a, &QAction::triggered, menu, [onCommand, cmd] { onCommand(cmd); });
    }
}

} // namespace

SoftKeyBar::SoftKeyBar(const MenuBarTemplate& tpl, const std::function<void(UINT)>& onCommand,
                       QWidget* parent)
    : QWidget(parent) {
    const std::function<void(UINT)> command = UnlessQuitting(onCommand);
    setObjectName(QStringLiteral("SoftKeyBar"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kBarBlue);
    pal.setColor(QPalette::ButtonText, Qt::white);
    setPalette(pal);
    auto* layout = new QHBoxLayout(this);
    int s = UiMetrics::Scale();
    layout->setContentsMargins(2 * s, 1 * s, 2 * s, 1 * s);
    layout->setSpacing(0);
    setFixedHeight(26 * s);
    bool first = true;
    for (const MenuBarButtonTemplate& b : tpl.buttons) {
        if (!first)
            layout->addStretch(1);
        first = false;
        auto* button = new QToolButton(this);
        button->setObjectName(QStringLiteral("SoftKey%1").arg(b.command));
        const wchar_t* text = ResLoadString(b.textStringId);
        button->setText(QString::fromWCharArray(text ? text : L""));
        button->setAutoRaise(true);
        button->setFont(UiMetrics::DialogFont());
        // A key looks the same whether the pointer is over it or not, as on the handset: the
        // pointer's hover state is not to be trusted after a drop-down menu, which takes the
        // pointer away without the key hearing that it left, so a hover look would stay.
        // Only a key held down looks different.
        button->setStyleSheet(
            QStringLiteral("QToolButton { color: white; font-weight: bold; padding: 2px 8px;"
                           " border: none; background: transparent; }"
                           "QToolButton:pressed { background: %1; }"
                           "QToolButton::menu-indicator { image: none; }")
                .arg(kPressedKey.name()));
        if (b.dropDown && b.subMenu >= 0 && static_cast<size_t>(b.subMenu) < tpl.menu.size()) {
            auto* menu = new QMenu(button);
            FillMenu(menu, tpl.menu[static_cast<size_t>(b.subMenu)].items, command);
            button->setMenu(menu);
            button->setPopupMode(QToolButton::InstantPopup);
        } else {
            UINT cmd = b.command;
            connect(button, &QToolButton::clicked, this, [command, cmd] { command(cmd); });
        }
        layout->addWidget(button);
    }
}
