// An edit control's display lines after edits of every shape are those of its text found from
// scratch: the lines kept from before an edit are the ones the whole text would wrap into.
#include "platform/NativeEdit.h"
#include "platform/UiThread.h"
#include "platform/WinConst.h"

#include <QPlainTextEdit>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Drives one edit control through a run of edits and, after each step, compares its display lines
// with those of a second control given the same size, font and text in one go. The control under
// test lives through the whole run, so each step starts from the text and the line starts the
// earlier ones left.
struct Edit {
    explicit Edit(int width) {
        // The size is set before any text arrives, since the width decides where lines wrap.
        page->resize(width, 200);
        edit->setGeometry(0, 0, width, 200);
        page->show();
        UiThread::ProcessPending();
    }
    void Replace(int start, int end, const std::wstring& text) {
        native->Handle(EM_SETSEL, static_cast<WPARAM>(start), end);
        native->Handle(EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    // Gives the character index at which display line n, counted from 0, begins, so Replace(0,
    // Line(1), L"") removes exactly the first display line.
    int Line(int n) { return static_cast<int>(native->Handle(EM_LINEINDEX, n, 0)); }
    // Declared before edit, whose initializer takes it as parent; the page then deletes the edit
    // as its child.
    std::unique_ptr<QWidget> page = std::make_unique<QWidget>();
    QPlainTextEdit* edit = new QPlainTextEdit(page.get());
    NativeEdit* native = new NativeEdit(edit, 1006);
};

const std::wstring kWide = L"$GPGSV,3,1,11,01,12,172,29,03,75,148,44,05,22,315,36,08,10,226,28*78";

TEST(EditLineStarts, AfterEveryEditTheDisplayLinesAreThoseOfTheWholeText) {
    Edit edit(240);
    const struct {
        const char* what;
        void (*change)(Edit&);
    } steps[] = {
        {"text set", [](Edit& e) { e.native->SetText(CString(kWide + L"\r\nshort\r\n")); }},
        {"text grown at its end",
         [](Edit& e) { e.native->SetText(CString(e.native->Text().Str() + kWide + L"\r\n")); }},
        {"text grown within its last line",
         [](Edit& e) { e.native->SetText(CString(e.native->Text().Str() + L"tail")); }},
        {"its last line ended", [](Edit& e) { e.Replace(-2, -2, L"\r\n"); }},
        {"a display line cut from the top", [](Edit& e) { e.Replace(0, e.Line(1), L""); }},
        {"three display lines cut from the top", [](Edit& e) { e.Replace(0, e.Line(3), L""); }},
        {"a cut from the top within a display line", [](Edit& e) { e.Replace(0, 5, L""); }},
        {"a cut within the text", [](Edit& e) { e.Replace(e.Line(1) - 2, e.Line(1), L""); }},
        {"a replacement in the middle",
         [](Edit& e) { e.Replace(3, 9, kWide.substr(0, 40) + L"\r\n\r"); }},
        {"an insertion at the top", [](Edit& e) { e.Replace(0, 0, L"top\r\n"); }},
        {"text set to another", [](Edit& e) { e.native->SetText(CString(L"other\r\n" + kWide)); }},
        {"everything cut", [](Edit& e) { e.Replace(0, e.native->Text().GetLength(), L""); }},
        {"text set after", [](Edit& e) { e.native->SetText(CString(kWide + L"\r\n" + kWide)); }},
        {"the control made narrower", [](Edit& e) { e.edit->resize(150, 200); }},
        {"the control's font changed",
         [](Edit& e) {
             QFont f = e.edit->font();
             f.setPointSize(f.pointSize() + 3);
             // font() gave a copy, so the larger size takes effect only here, moving the wraps
             // while the text stays the same.
             e.edit->setFont(f);
         }},
    };
    for (const auto& step : steps) {
        step.change(edit);
        Edit fresh(240);
        // Size and font are copied before the text, so the fresh control never holds lines wrapped
        // for other measurements.
        fresh.edit->resize(edit.edit->size());
        fresh.edit->setFont(edit.edit->font());
        fresh.native->SetText(edit.native->Text());
        EXPECT_EQ(edit.native->DisplayLineStarts(), fresh.native->DisplayLineStarts()) << step.what;
        EXPECT_EQ(edit.native->Handle(EM_GETLINECOUNT, 0, 0),
                  static_cast<LRESULT>(fresh.native->DisplayLineStarts().size()))
            << step.what;
    }
}

} // namespace
