/*
 * Answers registry reads from Fixora's settings; on failure, data keeps its old value.
 */
#include "RegistryApi.h"

#include "CString.h"
#include "FixoraConfig.h"

HRESULT RegistryGetDWORD(HKEY root, LPCWSTR subKey, LPCWSTR valueName, DWORD* data) {
    if (root != HKEY_LOCAL_MACHINE || !subKey || !valueName || !data)
        return E_FAIL;
    std::string key = CString(subKey).ToUtf8();
    while (!key.empty() && key.back() == '\\')
        key.pop_back();
    auto value =
        FixoraConfig::Instance().RegistryValue("HKLM\\" + key + "\\" + CString(valueName).ToUtf8());
    if (!value)
        return E_FAIL;
    *data = *value;
    return S_OK;
}
