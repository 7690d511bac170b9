// The console's picture as the screen holds it: painted a piece at a time, update after update,
// it is what drawing the console whole from its state draws, scroll bar included, and it shows
// the console's last lines.
#include "app/CMainSheet.h"
#include "control/CSetting.h"
#include "gps/ReaderSetting.h"
#include "res/resource.h"

#include "platform/NativeWindow.h"
#include "platform/UiThread.h"
#include "platform/UpdatePacer.h"

#include "support/SheetHarness.h"
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

// Runs the console's updates and the paints they ask for, and returns what the window's
// backing store holds then: the pixels the user sees, as the updates left them.
QImage OnScreen(QWidget* console) {
    for (int i = 0; i < 3; ++i) {
        UiThread::ProcessPending();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    }
    const QRect r(console->mapTo(console->window(), QPoint(0, 0)), console->size());
    return console->screen()
        ->grabWindow(console->window()->winId(), r.x(), r.y(), r.width(), r.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// The console drawn whole, afresh, from its state now.
QImage Drawn(QWidget* console) {
    return console->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

void Show(CSetting* page, const std::vector<std::wstring>& lines) {
    for (const std::wstring& line : lines)
        page->QueueConsoleLine(line.c_str(), line.size());
    page->FlushConsole();
}

std::wstring Sentence(int n, size_t width) {
    std::wstring s = L"$GNGSV,3," + std::to_wstring(n) + L",11";
    while (s.size() < width)
        s += L"," + std::to_wstring((n * 37 + static_cast<int>(s.size())) % 360);
    return s.substr(0, width) + L"*5A";
}

TEST(ConsolePaint, TheConsoleOnScreenIsTheConsoleDrawnWholeAfterEveryUpdate) {
    RunMainSheet([](CMainSheet& sheet) {
        CSetting* page = sheet.m_pSetting;
        QWidget* console = page->GetSafeHwnd()->FindChild(IDC_EDIT_CONSOLE)->Widget();
        ASSERT_TRUE(console->isVisible());
        // The shapes an update takes: a few lines at the bottom while the console fills, lines
        // in at the bottom and out at the top, a batch that replaces every line, lines of one,
        // two and three display lines, an empty line.
        std::vector<std::vector<std::wstring>> batches = {
            {Sentence(1, 20), Sentence(2, 30)},
            {Sentence(3, 70)},
            {Sentence(4, 20), Sentence(5, 20), Sentence(6, 20), Sentence(7, 20), Sentence(8, 20),
             Sentence(9, 20), Sentence(10, 20), Sentence(11, 20), Sentence(12, 20)},
            {Sentence(13, 70), Sentence(14, 70)},
            {Sentence(15, 150)},
            {L""},
        };
        std::vector<std::wstring> replacing(16);
        for (size_t i = 0; i < replacing.size(); ++i)
            replacing[i] = Sentence(100 + static_cast<int>(i), 60);
        batches.push_back(replacing);
        batches.push_back({Sentence(200, 10)});
        // Then a flood's: batches of any size, of sentences of any length.
        std::mt19937 random(7);
        for (int b = 0; b < 40; ++b) {
            std::vector<std::wstring> batch(1 + random() % 18);
            for (std::wstring& line : batch)
                line = Sentence(static_cast<int>(random() % 1000), 8 + random() % 90);
            batches.push_back(batch);
        }
        for (size_t i = 0; i < batches.size(); ++i) {
            Show(page, batches[i]);
            const QImage shown = OnScreen(console);
            EXPECT_TRUE(shown == Drawn(console)) << "after update " << i;
            // Each update scrolls the caret, at the end, into view: the console shows its
            // last lines, as far down as it goes or with the caret's line whole, never stopping
            // a line or two short of them.
            auto* edit = static_cast<QPlainTextEdit*>(console);
            const QScrollBar* bar = edit->verticalScrollBar();
            EXPECT_TRUE(bar->value() == bar->maximum() ||
                        edit->cursorRect().bottom() < edit->viewport()->height())
                << "after update " << i << ": " << bar->value() << " of " << bar->maximum();
        }
    });
}

std::wstring ConsoleText(CSetting* page) {
    CString text;
    page->m_editConsole.GetWindowText(text);
    return text.Str();
}

// Lines that come while another page is in front wait for the Settings page. The console's
// first paint when the page is shown again has them, and it keeps the twenty lines it would
// have kept in view throughout, also where more lines came than the queue keeps.
TEST(ConsolePaint, LinesThatComeOutOfSightAreInTheConsolesFirstPaint) {
    std::vector<std::wstring> lines(CSetting::kMaxPendingConsoleLines + 100);
    for (size_t i = 0; i < lines.size(); ++i)
        lines[i] = Sentence(static_cast<int>(i), 20 + (i * 7) % 60);
    std::wstring inView;
    RunMainSheet([&](CMainSheet& sheet) {
        for (size_t i = 0; i < lines.size(); i += 9)
            Show(sheet.m_pSetting,
                 {lines.begin() + static_cast<std::ptrdiff_t>(i),
                  lines.begin() + static_cast<std::ptrdiff_t>(std::min(i + 9, lines.size()))});
        inView = ConsoleText(sheet.m_pSetting);
    });
    ASSERT_FALSE(inView.empty());
    RunMainSheet([&](CMainSheet& sheet) {
        CSetting* page = sheet.m_pSetting;
        auto* console = qobject_cast<QPlainTextEdit*>(
            page->GetSafeHwnd()->FindChild(IDC_EDIT_CONSOLE)->Widget());
        ASSERT_NE(console, nullptr);
        SelectTab(sheet, 2);
        for (const std::wstring& line : lines)
            page->QueueConsoleLine(line.c_str(), line.size());
        UiThread::ProcessPending();
        EXPECT_EQ(ConsoleText(page), L"");
        struct FirstPaint : QObject {
            QPlainTextEdit* console = nullptr;
            bool seen = false;
            QString text;
            bool eventFilter(QObject*, QEvent* e) override {
                if (e->type() == QEvent::Paint && !seen) {
                    seen = true;
                    text = console->toPlainText();
                }
                return false;
            }
        } first;
        first.console = console;
        console->viewport()->installEventFilter(&first);
        SelectTab(sheet, 0);
        EXPECT_TRUE(WaitUntil([&] { return first.seen; }));
        console->viewport()->removeEventFilter(&first);
        EXPECT_EQ(ConsoleText(page), inView);
        EXPECT_FALSE(first.text.isEmpty());
        EXPECT_EQ(first.text, console->toPlainText());
    });
}

// Told to show lines at once, the console takes every batch as it comes, however close the
// batches follow each other: a line that never pauses is not held for the paced console's
// five updates a second.
TEST(ConsolePaint, AtOnceTheConsoleShowsEveryBatchAsItComes) {
    struct AtOnce {
        AtOnce() { ReaderSetting::Instance().SetPacesConsole(false); }
        ~AtOnce() { ReaderSetting::Instance().SetPacesConsole(true); }
    } atOnce;
    RunMainSheet([](CMainSheet& sheet) {
        CSetting* page = sheet.m_pSetting;
        for (int i = 0; i < 3 * UpdatePacer::kBusyRequests; ++i) {
            const std::wstring line = Sentence(i, 30);
            page->QueueConsoleLine(line.c_str(), line.size());
            UiThread::ProcessPending();
            ASSERT_NE(ConsoleText(page).find(line), std::wstring::npos) << "batch " << i;
        }
    });
}

} // namespace
