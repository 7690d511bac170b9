#pragma once
// A counted string of wide characters, the text type of every page and control.
#include "WinTypes.h"

#include <string>
#include <string_view>

class CString {
public:
    CString() = default;
    CString(const wchar_t* s) : m_str(s ? s : L"") {}
    CString(const wchar_t* s, int n)
        : m_str(s ? s : L"", s && n > 0 ? static_cast<size_t>(n) : 0) {}
    CString(std::wstring s) : m_str(std::move(s)) {}
    CString(std::wstring_view s) : m_str(s) {}
    // Narrow text is widened byte for byte (Latin-1), the way the handset's ANSI code page
    // maps ASCII.
    explicit CString(const char* s);

    int GetLength() const { return static_cast<int>(m_str.size()); }
    bool IsEmpty() const { return m_str.empty(); }
    void Empty() { m_str.clear(); }
    wchar_t GetAt(int i) const { return m_str.at(static_cast<size_t>(i)); }
    wchar_t operator[](int i) const { return GetAt(i); }
    const wchar_t* GetString() const { return m_str.c_str(); }
    operator const wchar_t*() const { return m_str.c_str(); }
    const std::wstring& Str() const { return m_str; }

    // Substrings clamp to the text: a start or count past the end gives a shorter or empty text.
    CString Mid(int first) const;
    CString Mid(int first, int count) const;
    CString Left(int count) const;
    CString Right(int count) const;
    int Find(const wchar_t* sub, int start = 0) const;
    int Find(wchar_t ch, int start = 0) const;
    int Compare(const wchar_t* s) const { return m_str.compare(s ? s : L""); }

    CString& operator=(const wchar_t* s) {
        m_str = s ? s : L"";
        return *this;
    }
    CString& operator+=(const CString& s) {
        m_str += s.m_str;
        return *this;
    }
    CString& operator+=(const wchar_t* s) {
        m_str += s ? s : L"";
        return *this;
    }
    CString& operator+=(wchar_t c) {
        m_str += c;
        return *this;
    }
    void Append(const wchar_t* s, int n) { m_str.append(s, static_cast<size_t>(n)); }

    friend CString operator+(const CString& a, const CString& b) {
        return CString(a.m_str + b.m_str);
    }
    friend CString operator+(const CString& a, const wchar_t* b) { return CString(a.m_str + b); }
    friend CString operator+(const wchar_t* a, const CString& b) { return CString(a + b.m_str); }
    friend bool operator==(const CString& a, const CString& b) { return a.m_str == b.m_str; }
    friend bool operator==(const CString& a, const wchar_t* b) { return a.m_str == (b ? b : L""); }
    friend bool operator!=(const CString& a, const CString& b) { return !(a == b); }
    friend bool operator!=(const CString& a, const wchar_t* b) { return !(a == b); }

    // printf-style formatting with the handset's conventions: %s and %c take wide
    // arguments, %S and %hs narrow ones. CString arguments may be passed directly.
    template <class... Args> void Format(const wchar_t* fmt, const Args&... args) {
        FormatV(fmt, Pass(args)...);
    }
    template <class... Args> static CString Formatted(const wchar_t* fmt, const Args&... args) {
        CString s;
        s.Format(fmt, args...);
        return s;
    }

    // Loads a string resource; FALSE (and the text unchanged) when it does not exist.
    BOOL LoadString(UINT id);

    // UTF-8 form, for Qt and the command-line tools.
    std::string ToUtf8() const;
    static CString FromUtf8(std::string_view s);

private:
    static const wchar_t* Pass(const CString& s) { return s.GetString(); }
    template <class T> static const T& Pass(const T& v) { return v; }
    void FormatV(const wchar_t* fmt, ...);

    std::wstring m_str;
};
