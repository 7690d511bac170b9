/*
 * Declares the sheet that holds the pages and answers the soft keys. It creates the pages itself
 * and gives them up in DestroyWindow, while the sheet object may live on.
 */
#pragma once
// The main property sheet: Settings, Information, Satellite and About, at tab indexes 0 to 3.
#include "platform/CPropertySheet.h"

class CSetting;
class CInformation;
class CSatellite;
class CAbout;

class CMainSheet : public CPropertySheet {
    DECLARE_DYNAMIC(CMainSheet)
public:
    CMainSheet(UINT captionId, CWnd* parent, UINT selectPage);
    ~CMainSheet() override;

    const AFX_MSGMAP* GetMessageMap() const override;
    static const AFX_MSGMAP* GetThisMessageMap();
    BOOL DestroyWindow() override;
    BOOL OnInitDialog() override;

    // Soft keys.
    void OnMenuExit();
    void OnMenuHotStart();
    void OnMenuWarmStart();
    void OnMenuColdStart();

    // These four are set in the constructor and null again after DestroyWindow, so code that may
    // run late tests them first, as StartFromMenu does.
    CSetting* m_pSetting = nullptr;
    CInformation* m_pInformation = nullptr;
    CSatellite* m_pSatellite = nullptr;
    CAbout* m_pAbout = nullptr;

private:
    void StartFromMenu(int mode);
};
