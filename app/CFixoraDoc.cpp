/*
 * A document that the framework can create at run time but that stores nothing: Serialize is empty
 * and OnNewDocument takes the base class's answer.
 */
#include "app/CFixoraDoc.h"

IMPLEMENT_DYNCREATE(CFixoraDoc, CDocument)

CFixoraDoc::~CFixoraDoc() = default;

const AFX_MSGMAP* CFixoraDoc::GetThisMessageMap() {
    static const AFX_MSGMAP map(CDocument::GetThisMessageMap(), {});
    return &map;
}

const AFX_MSGMAP* CFixoraDoc::GetMessageMap() const {
    return GetThisMessageMap();
}

void CFixoraDoc::Serialize(CArchive&) {}

BOOL CFixoraDoc::OnNewDocument() {
    return CDocument::OnNewDocument() ? TRUE : FALSE;
}
