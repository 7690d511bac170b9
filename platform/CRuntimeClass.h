/*
 * Gives each participating class one static descriptor, linked to its base's, so that type tests
 * and creation by class need no compiler RTTI. The DECLARE macros go inside the class and the
 * matching IMPLEMENT macros in one source file, since they define the static member and the
 * virtual that returns it. CObject writes its descriptor by hand as the root.
 */
#pragma once
// Run-time class information: a class's name, its base and, for classes creatable by name,
// a factory.
#include <cstring>

class CObject;

struct CRuntimeClass {
    const char* m_lpszClassName;
    const CRuntimeClass* m_pBaseClass;
    CObject* (*m_pfnCreateObject)();

    // Gives null for a class without a factory. The caller owns the new object.
    CObject* CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }
    // Compares descriptors by address, not by name, and counts a class as derived from itself. For
    // CView it tries CView, CWnd, CCmdTarget and so on until the null base.
    bool IsDerivedFrom(const CRuntimeClass* base) const {
        for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass)
            if (c == base)
                return true;
        return false;
    }
};

// Pastes the class name onto "class", so CWnd becomes &CWnd::classCWnd; it takes a plain,
// unqualified name.
#define RUNTIME_CLASS(cls) (&cls::class##cls)

// Leaves the access at public, so members written after it need their own access label.
#define DECLARE_DYNAMIC(cls)                                                                       \
public:                                                                                            \
    static const CRuntimeClass class##cls;                                                         \
    static const CRuntimeClass* GetThisClass() {                                                   \
        return &class##cls;                                                                        \
    }                                                                                              \
    const CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(cls)                                                                     \
    DECLARE_DYNAMIC(cls)                                                                           \
    static CObject* CreateObject();

// The null factory makes CreateObject return nullptr, which suits abstract classes such as CView.
#define IMPLEMENT_DYNAMIC(cls, base)                                                               \
    const CRuntimeClass cls::class##cls = {#cls, RUNTIME_CLASS(base), nullptr};                    \
    const CRuntimeClass* cls::GetRuntimeClass() const {                                            \
        return RUNTIME_CLASS(cls);                                                                 \
    }

// The class must be concrete and have a default constructor, as the factory calls new without
// arguments.
#define IMPLEMENT_DYNCREATE(cls, base)                                                             \
    CObject* cls::CreateObject() {                                                                 \
        return new cls;                                                                            \
    }                                                                                              \
    const CRuntimeClass cls::class##cls = {#cls, RUNTIME_CLASS(base), &cls::CreateObject};         \
    const CRuntimeClass* cls::GetRuntimeClass() const {                                            \
        return RUNTIME_CLASS(cls);                                                                 \
    }
