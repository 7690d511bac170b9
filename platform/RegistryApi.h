#pragma once
// The handset registry, read only, from Fixora's settings (see FixoraConfig).
#include "WinTypes.h"

using HKEY = void*;
using HRESULT = LONG;
inline HKEY const HKEY_LOCAL_MACHINE =
    reinterpret_cast<HKEY>(static_cast<std::intptr_t>(0x80000002));
constexpr HRESULT S_OK = 0;
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);

// Reads a 32-bit value; E_FAIL when the key or value is missing or not a number.
HRESULT RegistryGetDWORD(HKEY root, LPCWSTR subKey, LPCWSTR valueName, DWORD* data);
