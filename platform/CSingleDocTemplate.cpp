/*
 * Creates a document, frame and view from their class descriptors and owns all three.
 * OpenDocumentFile makes the objects first, then the frame's window, the view's window inside it
 * and lastly the new document; a failure at any step undoes the whole set through CloseAll.
 */
#include "CSingleDocTemplate.h"

CSingleDocTemplate::CSingleDocTemplate(UINT resourceId, const CRuntimeClass* docClass,
                                       const CRuntimeClass* frameClass,
                                       const CRuntimeClass* viewClass)
    : m_nIDResource(resourceId), m_pDocClass(docClass), m_pFrameClass(frameClass),
      m_pViewClass(viewClass) {}

CSingleDocTemplate::~CSingleDocTemplate() {
    CloseAll();
}

namespace {
template <class T> T* Create(const CRuntimeClass* cls) {
    CObject* o = cls ? cls->CreateObject() : nullptr;
    if (!o)
        return nullptr;
    // The descriptor may name an unrelated class, so the type is checked before the static_cast; a
    // mismatch is deleted, not leaked.
    if (!o->IsKindOf(T::GetThisClass())) {
        delete o;
        return nullptr;
    }
    return static_cast<T*>(o);
}
} // namespace

CDocument* CSingleDocTemplate::OpenDocumentFile(LPCTSTR) {
    // A second call returns the open document and ignores the path, as the first one does.
    if (m_pDoc)
        return m_pDoc;
    m_pDoc = Create<CDocument>(m_pDocClass);
    m_pFrame = Create<CFrameWnd>(m_pFrameClass);
    m_pView = Create<CView>(m_pViewClass);
    if (!m_pDoc || !m_pFrame || !m_pView || !m_pFrame->LoadFrame(m_nIDResource) ||
        !m_pView->CreateViewWindow(m_pFrame) || !m_pDoc->OnNewDocument()) {
        CloseAll();
        return nullptr;
    }
    return m_pDoc;
}

void CSingleDocTemplate::CloseAll() {
    // Also runs on a half-made set, hence the null checks. The view's window is a child of the
    // frame's, so it goes first.
    if (m_pView)
        m_pView->DestroyWindow();
    if (m_pFrame)
        m_pFrame->DestroyWindow();
    delete m_pView;
    delete m_pFrame;
    delete m_pDoc;
    m_pView = nullptr;
    m_pFrame = nullptr;
    m_pDoc = nullptr;
}
