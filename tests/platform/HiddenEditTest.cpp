// An edit control on a page behind another: the program's text, its display lines and its
// edits go on as ever, while the widget is brought up to date only when it is shown or its
// text is asked for.
#include "platform/NativeEdit.h"
#include "platform/UiThread.h"
#include "platform/WinConst.h"

#include <QPlainTextEdit>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

struct Console {
    Console() {
        page->resize(240, 200);
        edit->setGeometry(0, 0, 240, 200);
        page->show();
        UiThread::ProcessPending();
    }
    // The wide lines a receiver sends: each wraps in two at this width.
    void Append(int count) {
        for (int i = 0; i < count; ++i) {
            const std::wstring line =
                L"$GPGSV,3,1,11,01,12,172,29,03,75,148,44,05,22,315,36,08,10,226,28*78 #" +
                std::to_wstring(i) + L"\r\n";
            const int end = native->Text().GetLength();
            native->Handle(EM_SETSEL, static_cast<WPARAM>(end), end);
            native->Handle(EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(line.c_str()));
        }
    }
    std::unique_ptr<QWidget> page = std::make_unique<QWidget>();
    QPlainTextEdit* edit = new QPlainTextEdit(page.get());
    NativeEdit* native = new NativeEdit(edit, 1006);
};

TEST(HiddenEditTest, AHiddenEditKeepsItsTextAndLinesAndItsWidgetCatchesUpWhenShown) {
    Console shown;
    Console hidden;
    hidden.page->hide();
    shown.Append(5);
    hidden.Append(5);
    UiThread::ProcessPending();
    // The program sees the same text and the same display lines either way.
    EXPECT_EQ(hidden.native->Text(), shown.native->Text());
    EXPECT_EQ(hidden.native->DisplayLineStarts(), shown.native->DisplayLineStarts());
    EXPECT_EQ(hidden.native->Handle(EM_GETLINECOUNT, 0, 0), 11);
    // Only the shown widget has been given it.
    EXPECT_EQ(shown.edit->document()->blockCount(), 6);
    EXPECT_TRUE(hidden.edit->toPlainText().isEmpty());

    hidden.page->show();
    EXPECT_EQ(hidden.edit->toPlainText(), shown.edit->toPlainText()) << "before its first paint";

    hidden.page->hide();
    hidden.Append(2);
    UiThread::ProcessPending();
    hidden.native->SyncWidget(); // its text asked for
    EXPECT_EQ(hidden.edit->document()->blockCount(), 8);
}

TEST(HiddenEditTest, TheWidgetShowsTheTextWithEachLineEndAsOneBreak) {
    Console console;
    const struct {
        const wchar_t* text;
        QString shown;
    } cases[] = {
        {L"$GPGGA,1\r\n$GPRMC,2\r\n", QString("$GPGGA,1\n$GPRMC,2\n")},
        {L"lone\rcarriage return\r",
         QString("lone\ncarriage return\n")}, // a break to the widget too
        {L"\u00b0 \u20ac \uffef", QString::fromUtf8("\u00b0 \u20ac \uffef")},
        {L"beyond the basic plane \U0001F600\r\n",
         QString::fromUtf8("beyond the basic plane \U0001F600\n")},
    };
    for (const auto& c : cases) {
        console.native->SetText(CString(c.text));
        console.native->SyncWidget();
        EXPECT_EQ(console.edit->toPlainText(), c.shown) << c.shown.toStdString();
    }
}

} // namespace
