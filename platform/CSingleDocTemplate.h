#pragma once
// Makes the one document, its frame and its view from their run-time classes.
#include "CDocument.h"
#include "CFrameWnd.h"
#include "CView.h"

class CSingleDocTemplate : public CCmdTarget {
public:
    CSingleDocTemplate(UINT resourceId, const CRuntimeClass* docClass,
                       const CRuntimeClass* frameClass, const CRuntimeClass* viewClass);
    ~CSingleDocTemplate() override;

    // Creates the document, frame and view; nullptr when any of them fails.
    CDocument* OpenDocumentFile(LPCTSTR path);
    CDocument* GetDocument() const { return m_pDoc; }
    CFrameWnd* GetFrame() const { return m_pFrame; }
    CView* GetView() const { return m_pView; }
    // Destroys the windows and deletes the three objects.
    void CloseAll();

private:
    UINT m_nIDResource;
    const CRuntimeClass* m_pDocClass;
    const CRuntimeClass* m_pFrameClass;
    const CRuntimeClass* m_pViewClass;
    CDocument* m_pDoc = nullptr;
    CFrameWnd* m_pFrame = nullptr;
    CView* m_pView = nullptr;
};
