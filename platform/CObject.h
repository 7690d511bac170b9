/*
 * The run-time type test starts at the object's most derived descriptor, got through the virtual
 * GetRuntimeClass, and follows base links up to this root.
 */
#pragma once
#include "CRuntimeClass.h"

class CObject {
public:
    static const CRuntimeClass classCObject;
    static const CRuntimeClass* GetThisClass() { return &classCObject; }
    virtual const CRuntimeClass* GetRuntimeClass() const { return &classCObject; }
    virtual ~CObject() = default;
    bool IsKindOf(const CRuntimeClass* c) const { return GetRuntimeClass()->IsDerivedFrom(c); }
};

/* The null base ends the chain that IsDerivedFrom walks. */
inline const CRuntimeClass CObject::classCObject = {"CObject", nullptr, nullptr};
