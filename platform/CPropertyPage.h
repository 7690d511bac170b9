#pragma once
// A page of a property sheet, built on a dialog template. Its window is made the first time
// its tab is shown, and destroyed with the sheet's window; the object outlives both.
#include "CWnd.h"

#include <atomic>

class QWidget;

class CPropertyPage : public CWnd {
    DECLARE_DYNAMIC(CPropertyPage)
public:
    explicit CPropertyPage(UINT templateId, UINT captionId = 0);
    ~CPropertyPage() override;

    const AFX_MSGMAP* GetMessageMap() const override;
    static const AFX_MSGMAP* GetThisMessageMap();

    virtual BOOL OnInitDialog();
    virtual BOOL OnSetActive() { return TRUE; }
    virtual BOOL OnKillActive() { return TRUE; }

    UINT GetTemplateId() const { return m_nIDTemplate; }
    CString GetCaption() const;

    // Layer use: makes the page's window inside parent and runs OnInitDialog.
    bool CreatePageWindow(QWidget* parent);

    // Page objects alive now, for tests of the sheet's tear-down.
    static int LiveCount() { return s_live.load(); }

protected:
    UINT m_nIDTemplate;
    UINT m_nIDCaption;

private:
    static std::atomic<int> s_live;
};
