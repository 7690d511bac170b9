#pragma once
#include "platform/CDocument.h"

// The framework's empty document: Fixora keeps no document data.
class CFixoraDoc : public CDocument {
    DECLARE_DYNCREATE(CFixoraDoc)
public:
    CFixoraDoc() = default;
    ~CFixoraDoc() override;
    const AFX_MSGMAP* GetMessageMap() const override;
    static const AFX_MSGMAP* GetThisMessageMap();
    void Serialize(CArchive& ar) override;
    BOOL OnNewDocument() override;
};
