/*
 * Gives documents a message map with no entries of its own, chained to CCmdTarget's.
 */
#include "CDocument.h"

IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)

const AFX_MSGMAP* CDocument::GetThisMessageMap() {
    static const AFX_MSGMAP map(CCmdTarget::GetThisMessageMap(), {});
    return &map;
}

const AFX_MSGMAP* CDocument::GetMessageMap() const {
    return GetThisMessageMap();
}
