#pragma once
// A modal property sheet of pages with tabs. The active tab index and whether the sheet is
// in front may be read from any thread.
#include "CPropertyPage.h"

#include <atomic>
#include <vector>

class SheetDialog;

class CPropertySheet : public CWnd {
    DECLARE_DYNAMIC(CPropertySheet)
public:
    CPropertySheet(UINT captionId, CWnd* parent = nullptr, UINT selectPage = 0);
    ~CPropertySheet() override;

    const AFX_MSGMAP* GetMessageMap() const override;
    static const AFX_MSGMAP* GetThisMessageMap();

    void AddPage(CPropertyPage* page);
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    CPropertyPage* GetPage(int index) const;
    int GetActiveIndex() const { return m_nActive.load(); }
    CPropertyPage* GetActivePage() const { return GetPage(GetActiveIndex()); }
    BOOL SetActivePage(int index);

    // Runs the sheet until it is closed; hides it, enables the parent again and calls
    // DestroyWindow before it returns.
    virtual int DoModal();
    void EndDialog(int result);
    virtual BOOL OnInitDialog();
    BOOL DestroyWindow() override;

    // The sheet now running modally, if any (the soft-key bar is put on it).
    static CPropertySheet* RunningModal() { return s_modal.load(); }
    SheetDialog* Dialog() const { return m_dialog; }
    // Tests: called once the sheet is shown and its modal loop runs.
    static void SetModalHook(void (*hook)(CPropertySheet*)) { s_modalHook = hook; }

protected:
    CString m_strCaption;
    CWnd* m_pParentWnd;
    UINT m_nStartPage;

private:
    void ActivatePage(int index);

    std::vector<CPropertyPage*> m_pages;
    std::atomic<int> m_nActive{0};
    SheetDialog* m_dialog = nullptr;
    static std::atomic<CPropertySheet*> s_modal;
    static void (*s_modalHook)(CPropertySheet*);
};
