// Renders each tab of the sheet at scale 1 and 2 into PNG files when FIXORA_SCREENSHOT_DIR is
// set (the README's pictures are made this way); otherwise checks only that grabbing works.
// The probes of the lists and soft keys write theirs to FIXORA_PROBE_DIR instead, so that the
// README's folder holds the README's pictures alone.
#include "support/Controls.h"
#include "support/ReceiverProcess.h"
#include "support/SheetHarness.h"
#include "support/TestEnv.h"

#include "app/CMainSheet.h"
#include "control/CSetting.h"
#include "pages/CInformation.h"
#include "res/resource.h"

#include "platform/FixoraConfig.h"
#include "platform/SheetDialog.h"
#include "platform/UiMetrics.h"
#include "platform/UiThread.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QToolButton>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

TEST(Screenshots, EveryTabRendersAtBothScales) {
    const char* dir = std::getenv("FIXORA_SCREENSHOT_DIR");
    const char* names[] = {"settings", "information", "satellite", "about"};
    for (int scale : {1, 2}) {
        FixoraConfig::Instance().SetRegistryValue("HKLM\\Drivers\\Display\\GPE\\LogicalPixelsX",
                                                  scale == 2 ? 192u : 96u);
        UiMetrics::ResetScale();
        RunMainSheet([&](CMainSheet& sheet) {
            for (int tab = 0; tab < 4; ++tab) {
                SelectTab(sheet, tab);
                UiThread::ProcessPending();
                QPixmap shot = sheet.Dialog()->grab();
                EXPECT_EQ(shot.width(), 240 * scale);
                if (dir && tab != 2) // the Satellite page's own test draws it with a live sky
                    shot.save(
                        QDir(QString::fromLocal8Bit(dir))
                            .filePath(QStringLiteral("%1-scale%2.png").arg(names[tab]).arg(scale)));
            }
        });
    }
    FixoraConfig::Instance().SetRegistryValue("HKLM\\Drivers\\Display\\GPE\\LogicalPixelsX",
                                              std::nullopt);
    UiMetrics::ResetScale();
}

// The Settings and Information pages as a user sees them with a receiver running: the console
// following its output, the position decoded.
TEST(Screenshots, SettingsAndInformationWithALiveReceiver) {
    const char* dir = std::getenv("FIXORA_SCREENSHOT_DIR");
    ClearMessages();
    SimulatedReceiver receiver({"--seed", "5", "--time-scale", "20"});
    ASSERT_TRUE(receiver.Started());
    FixoraConfig::Instance().SetPortDevice("COM4:", receiver.Link());
    RunMainSheet([&](CMainSheet& sheet) {
        CSetting* page = sheet.m_pSetting;
        ClickControl(page, IDC_BUTTON_OPEN);
        ASSERT_TRUE(WaitUntil([&] { return page->m_editConsole.GetLineCount() >= 20; }, 20000));
        ASSERT_TRUE(
            WaitUntil([&] { return sheet.m_pInformation->m_strFixMode.ToUtf8() == "3D"; }, 20000));
        const char* names[] = {"settings", "information"};
        for (int tab = 0; tab < 2; ++tab) {
            SelectTab(sheet, tab);
            // A refresh or two after the tab is shown.
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
            UiThread::PumpUntil([&] { return std::chrono::steady_clock::now() >= until; });
            QPixmap shot = sheet.Dialog()->grab();
            EXPECT_EQ(shot.width(), 240);
            if (dir)
                shot.save(QDir(QString::fromLocal8Bit(dir))
                              .filePath(QStringLiteral("%1-live-scale1.png").arg(names[tab])));
        }
        ClickControl(page, IDC_BUTTON_OPEN);
    });
    EXPECT_TRUE(ShownMessages().empty());
}

namespace {

// Sets the display scale for the sheets run after it, and back to normal at the end.
class ScopedScale {
public:
    explicit ScopedScale(int scale) { Set(scale == 2 ? 192u : 96u); }
    ~ScopedScale() { Set(std::nullopt); }
    ScopedScale(const ScopedScale&) = delete;
    ScopedScale& operator=(const ScopedScale&) = delete;

private:
    static void Set(std::optional<DWORD> dpi) {
        FixoraConfig::Instance().SetRegistryValue("HKLM\\Drivers\\Display\\GPE\\LogicalPixelsX",
                                                  dpi);
        UiMetrics::ResetScale();
    }
};

// The room a closed combo box gives its text: the style's edit field, less the pixel on each
// side that the label keeps from it.
int TextRoom(QComboBox* combo) {
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    option.frame = combo->hasFrame();
    option.subControls = QStyle::SC_All;
    return combo->style()
               ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo)
               .width() -
           2;
}

} // namespace

TEST(Screenshots, EveryItemOfEveryListFitsItsClosedBox) {
    // A probe picture, for looking at by hand; never one of the README's.
    const char* dir = std::getenv("FIXORA_PROBE_DIR");
    for (int scale : {1, 2}) {
        ScopedScale scaled(scale);
        RunMainSheet([&](CMainSheet& sheet) {
            for (int tab = 0; tab < 4; ++tab) {
                SelectTab(sheet, tab);
                const auto lists = sheet.Dialog()->findChildren<QComboBox*>();
                for (QComboBox* combo : lists) {
                    const int room = TextRoom(combo);
                    int widest = 0;
                    for (int i = 0; i < combo->count(); ++i) {
                        const QString text = combo->itemText(i);
                        const int width = combo->fontMetrics().horizontalAdvance(text);
                        EXPECT_LE(width, room)
                            << '"' << text.toStdString() << "\" at scale " << scale << " in a box "
                            << combo->width() << " pixels wide";
                        if (width > combo->fontMetrics().horizontalAdvance(combo->itemText(widest)))
                            widest = i;
                    }
                    combo->setCurrentIndex(widest); // for the picture; the sheet closes after it
                }
                if (dir && tab == 0)
                    sheet.Dialog()->grab().save(
                        QDir(QString::fromLocal8Bit(dir))
                            .filePath(
                                QStringLiteral("lists-widest-%1-scale%2.png").arg(tab).arg(scale)));
            }
        });
    }
}

// The Menu key after its menu has been used as a user uses it: the pointer enters the key,
// presses it, and clicks an item of the menu that drops down. The menu takes the pointer away
// without the key hearing that it left; the key must still look as it did.
TEST(Screenshots, TheMenuKeyLooksAsBeforeOnceAMenuItemIsChosen) {
    // A probe picture, for looking at by hand; never one of the README's.
    const char* dir = std::getenv("FIXORA_PROBE_DIR");
    for (int scale : {1, 2}) {
        ScopedScale scaled(scale);
        ClearMessages();
        RunMainSheet([&](CMainSheet& sheet) {
            auto* key = sheet.Dialog()->SoftKeyBar()->findChild<QToolButton*>(
                QStringLiteral("SoftKey%1").arg(ID_MENU_MENU));
            ASSERT_NE(key, nullptr);
            const QImage before = key->grab().toImage();
            QMenu* menu = key->menu();
            for (int item = 0; item < menu->actions().size(); ++item) {
                SCOPED_TRACE(menu->actions().at(item)->text().toStdString());
                // Clicks the item once the menu is up, from within the menu's own loop.
                QMetaObject::Connection click = QObject::connect(
                    menu, &QMenu::aboutToShow, menu,
                    [menu, item] {
                        const QPoint at = menu->actionGeometry(menu->actions().at(item)).center();
                        for (QEvent::Type type : {QEvent::MouseMove, QEvent::MouseButtonPress,
                                                  QEvent::MouseButtonRelease}) {
                            const bool down = type == QEvent::MouseButtonPress;
                            QMouseEvent event(type, at, menu->mapToGlobal(at),
                                              down || type == QEvent::MouseButtonRelease
                                                  ? Qt::LeftButton
                                                  : Qt::NoButton,
                                              down ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
                            QApplication::sendEvent(menu, &event);
                        }
                    },
                    Qt::QueuedConnection);
                const QPoint centre = key->rect().center();
                QEnterEvent enter(centre, key->mapTo(sheet.Dialog(), centre),
                                  key->mapToGlobal(centre));
                QApplication::sendEvent(key, &enter);
                QMouseEvent press(QEvent::MouseButtonPress, centre, key->mapToGlobal(centre),
                                  Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(key, &press); // returns once the menu has closed
                QObject::disconnect(click);
                UiThread::ProcessPending();
                EXPECT_FALSE(menu->isVisible());
                EXPECT_TRUE(key->grab().toImage() == before) << "at scale " << scale;
                for (int tab : {1, 2, 3, 0})
                    SelectTab(sheet, tab);
                EXPECT_TRUE(key->grab().toImage() == before)
                    << "after the tabs, at scale " << scale;
            }
            if (dir)
                sheet.Dialog()->SoftKeyBar()->grab().save(
                    QDir(QString::fromLocal8Bit(dir))
                        .filePath(QStringLiteral("softkeys-after-menu-scale%1.png").arg(scale)));
        });
        // Each item was chosen with the port closed.
        EXPECT_EQ(ShownMessages().size(), 3u);
    }
}
