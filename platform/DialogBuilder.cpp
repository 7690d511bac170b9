/*
 * Turns a dialog template into Qt widgets on a page. Build sets the page's font and fixed size,
 * then BuildControl makes one widget per template entry, places it by PixelRect and ties it to its
 * control id through a Native wrapper. The widgets are children of the page, so Qt deletes them
 * with it.
 */
#include "DialogBuilder.h"

#include "ComboBoxStyle.h"
#include "GroupBoxWidget.h"
#include "NativeButton.h"
#include "NativeComboBox.h"
#include "NativeEdit.h"
#include "NativeStatic.h"
#include "UiMetrics.h"
#include "WinConst.h"

#include "Resources.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// Both edges are converted and the size is their difference, so controls that touch in dialog
// units (x 10 with cx 20, then x 30) touch in pixels too. Converting cx alone could leave a gap
// through rounding.
QRect PixelRect(const DialogControlTemplate& c) {
    int x = UiMetrics::DuToPxX(c.x), y = UiMetrics::DuToPxY(c.y);
    int r = UiMetrics::DuToPxX(c.x + c.cx), b = UiMetrics::DuToPxY(c.y + c.cy);
    return QRect(x, y, r - x, b - y);
}

QString Text(const wchar_t* t) {
    return QString::fromWCharArray(t ? t : L"");
}

// The alignment is a value in the low two bits, not a flag, so it is masked and compared whole;
// one that is neither centre nor right aligns left.
Qt::Alignment StaticAlignment(DWORD style) {
    switch (style & 0x3) {
    case SS_CENTER:
        return Qt::AlignHCenter | Qt::AlignTop;
    case SS_RIGHT:
        return Qt::AlignRight | Qt::AlignTop;
    default:
        return Qt::AlignLeft | Qt::AlignTop;
    }
}

void BuildControl(QWidget* page, const DialogControlTemplate& c) {
    QRect r = PixelRect(c);
    switch (c.kind) {
    case DialogControlKind::Static: {
        auto* label = new QLabel(page);
        label->setGeometry(r);
        label->setAlignment(StaticAlignment(c.style));
        // Otherwise QLabel would guess the format and could render a text with tags as markup.
        label->setTextFormat(Qt::PlainText);
        new NativeStatic(label, c.id);
        label->setText(Text(c.text));
        break;
    }
    case DialogControlKind::Picture: {
        auto* label = new QLabel(page);
        if (const BitmapResource* bmp = ResFindBitmap(c.bitmapId)) {
            QImage img = QImage::fromData(bmp->fileData, static_cast<int>(bmp->fileSize), "BMP");
            if (UiMetrics::Scale() != 1)
                img = img.scaled(img.size() * UiMetrics::Scale());
            label->setPixmap(QPixmap::fromImage(img));
            // The logo is larger than its box; centred on the box it clears the texts below.
            QRect pic(QPoint(0, 0), img.size());
            pic.moveCenter(r.center());
            label->setGeometry(pic);
        } else {
            // Without its bitmap the label stays empty in the template's box, but its id still
            // gets a wrapper below.
            label->setGeometry(r);
        }
        new NativeStatic(label, c.id);
        break;
    }
    case DialogControlKind::GroupBox: {
        auto* box = new GroupBoxWidget(Text(c.text), page);
        box->setGeometry(r);
        box->lower();
        new NativeStatic(box, c.id);
        break;
    }
    case DialogControlKind::PushButton: {
        auto* b = new QPushButton(page);
        b->setGeometry(r);
        // In a QDialog push buttons are auto-default, so Enter would press one unasked.
        b->setAutoDefault(false);
        auto* n = new NativeButton(b, c.id, false);
        n->SetText(CString(c.text));
        break;
    }
    case DialogControlKind::CheckBox: {
        auto* b = new QCheckBox(page);
        b->setGeometry(r);
        auto* n = new NativeButton(b, c.id, (c.style & BS_MULTILINE) != 0);
        n->SetText(CString(c.text));
        break;
    }
    case DialogControlKind::ComboBox: {
        auto* combo = new QComboBox(page);
        // Set before sizeHint is asked below, since the hint depends on the style. setStyle takes
        // no ownership, so all lists can share it.
        combo->setStyle(ComboBoxStyle::Instance());
        combo->setEditable(false);
        combo->setMaxVisibleItems(8);
        // The template's height includes the dropped-down list; the closed box is one line.
        int h = std::min(r.height(), combo->sizeHint().height());
        // With a template height of 100 pixels and a hint of 24, the box is 24 high.
        combo->setGeometry(r.x(), r.y(), r.width(), h);
        new NativeComboBox(combo, c.id);
        break;
    }
    case DialogControlKind::Edit: {
        auto* edit = new QPlainTextEdit(page);
        edit->setGeometry(r);
        edit->setReadOnly((c.style & ES_READONLY) != 0);
        edit->setVerticalScrollBarPolicy((c.style & WS_VSCROLL) ? Qt::ScrollBarAlwaysOn
                                                                : Qt::ScrollBarAlwaysOff);
        edit->setFrameShape((c.style & WS_BORDER) ? QFrame::Box : QFrame::NoFrame);
        edit->setLineWidth(1);
        edit->setUndoRedoEnabled(false);
        edit->document()->setDocumentMargin(2);
        new NativeEdit(edit, c.id);
        break;
    }
    }
}

} // namespace

int DialogBuilder::PagePixelWidth(const DialogTemplate& tpl) {
    return UiMetrics::DuToPxX(tpl.cx);
}

int DialogBuilder::PagePixelHeight(const DialogTemplate& tpl) {
    return UiMetrics::DuToPxY(tpl.cy);
}

void DialogBuilder::Build(QWidget* page, const DialogTemplate& tpl) {
    // The font comes first: the controls inherit it from the page, and the combo box's height hint
    // is measured with it.
    page->setFont(UiMetrics::DialogFont());
    page->setFixedSize(PagePixelWidth(tpl), PagePixelHeight(tpl));
    for (const DialogControlTemplate& c : tpl.controls) {
        BuildControl(page, c);
    }
    // Group boxes stay behind the texts they frame.
    for (GroupBoxWidget* box : page->findChildren<GroupBoxWidget*>(Qt::FindDirectChildrenOnly))
        box->lower();
}
