/*
 * A document base whose defaults accept every new document and archive nothing until a derived
 * class overrides them.
 */
#pragma once
#include "CArchive.h"
#include "CCmdTarget.h"

class CDocument : public CCmdTarget {
    DECLARE_DYNAMIC(CDocument)
public:
    const AFX_MSGMAP* GetMessageMap() const override;
    static const AFX_MSGMAP* GetThisMessageMap();
    virtual BOOL OnNewDocument() { return TRUE; }
    virtual void Serialize(CArchive&) {}
};
