#pragma once
// Builds a dialog template's controls as widgets on a page, in dialog units at the display
// scale.
#include "DialogTemplate.h"

class QWidget;
class NativeWindow;

class DialogBuilder {
public:
    // Sizes the page to the template and creates every control as its child.
    static void Build(QWidget* page, const DialogTemplate& tpl);
    static int PagePixelWidth(const DialogTemplate& tpl);
    static int PagePixelHeight(const DialogTemplate& tpl);
};
