// The parser's text helpers on arbitrary text: GetNmeaField (and the one-walk NmeaFieldSpans
// the decoders use) against fields cut the plain way, and CStringToInt / CStringToDbl against
// the C library's strtoll / strtod on the part of the first 10 characters that is a number.
#include "app/CFixoraApp.h"
#include "nmea/NmeaFieldSpans.h"
#include "platform/TextCodec.h"

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

[[noreturn]] void Fail(const char* what, const std::string& text) {
    std::fprintf(stderr, "%s, for text of %zu bytes:", what, text.size());
    for (unsigned char c : text.substr(0, 200))
        std::fprintf(stderr, " %02x", c);
    std::fputc('\n', stderr);
    std::abort();
}

// Fields split at commas, field 0 the identifier, nothing from the first asterisk on.
std::vector<std::string_view> PlainFields(std::string_view sentence) {
    sentence = sentence.substr(0, sentence.find('*'));
    std::vector<std::string_view> fields;
    for (;;) {
        size_t comma = sentence.find(',');
        fields.push_back(sentence.substr(0, comma));
        if (comma == std::string_view::npos)
            return fields;
        sentence.remove_prefix(comma + 1);
    }
}

std::string_view Cut(std::string_view field) {
    return field.substr(0, NmeaFieldSpans::kMaxFieldLength);
}

bool IsSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The first 10 characters as far as they are ASCII (anything else ends a number).
std::string NumberText(const std::wstring& text) {
    std::string s;
    for (size_t i = 0; i < text.size() && i < 10; ++i) {
        wchar_t c = text[i];
        if (c <= 0 || c >= 0x80)
            break;
        s += static_cast<char>(c);
    }
    return s;
}

// Where a number's text starts (after leading spaces, at its sign); i is moved past the sign.
size_t NumberStart(const std::string& s, size_t& i) {
    i = 0;
    while (i < s.size() && IsSpace(s[i]))
        ++i;
    const size_t first = i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    return first;
}

int PlainInt(const std::wstring& text) {
    std::string s = NumberText(text);
    size_t i = 0;
    const size_t first = NumberStart(s, i);
    size_t digits = i;
    while (i < s.size() && IsDigit(s[i]))
        ++i;
    if (i == digits)
        return 0;
    long long v = std::strtoll(s.substr(first, i - first).c_str(), nullptr, 10);
    return static_cast<int>(v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : v);
}

// Decimal text only: digits with at most one point, and an exponent only when digits follow
// its letter and sign. strtod would also take "inf", "nan" and hexadecimal text.
double PlainDouble(const std::wstring& text, bool& underflow) {
    underflow = false;
    std::string s = NumberText(text);
    size_t i = 0;
    const size_t first = NumberStart(s, i);
    int digits = 0;
    bool point = false;
    for (; i < s.size(); ++i) {
        if (IsDigit(s[i]))
            ++digits;
        else if (s[i] == '.' && !point)
            point = true;
        else
            break;
    }
    if (digits == 0)
        return 0.0;
    size_t end = i;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-'))
            ++j;
        if (j < s.size() && IsDigit(s[j])) {
            while (j < s.size() && IsDigit(s[j]))
                ++j;
            end = j;
        }
    }
    errno = 0;
    double v = std::strtod(s.substr(first, end - first).c_str(), nullptr);
    underflow = errno == ERANGE && std::fabs(v) < DBL_MIN;
    return v;
}

void CheckNumbers(const CString& text, const std::string& input) {
    if (CFixoraApp::CStringToInt(text) != PlainInt(text.Str()))
        Fail("CStringToInt differs from strtoll", input);
    bool underflow = false;
    const double want = PlainDouble(text.Str(), underflow);
    const double got = CFixoraApp::CStringToDbl(text);
    // Below the normal range the C library may give a subnormal where 0 is as good.
    if (!(got == want || (underflow && (got == 0.0 || std::fabs(got) < DBL_MIN))))
        Fail("CStringToDbl differs from strtod", input);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    // The parser is handed zero-terminated sentences: the text up to the first zero byte.
    const std::string sentence(input.c_str());

    const std::vector<std::string_view> fields = PlainFields(sentence);
    const NmeaFieldSpans spans(sentence.c_str());
    // Every field the decoders could ask for, a few past the end, and the last ones.
    std::vector<long long> numbers = {-1, LLONG_MIN, LLONG_MAX, 1LL << 40};
    for (long long n = 0; n < 40; ++n)
        numbers.push_back(n);
    const long long count = static_cast<long long>(fields.size());
    for (long long n = count - 2; n <= count + 1; ++n)
        numbers.push_back(n);
    for (long long n : numbers) {
        const std::string_view want =
            n >= 0 && n < count ? Cut(fields[static_cast<size_t>(n)]) : std::string_view();
        if (spans.Field(n) != want)
            Fail("NmeaFieldSpans::Field differs from the plain split", input);
        if (NmeaFieldSpans::FindField(sentence.c_str(), n) != want)
            Fail("NmeaFieldSpans::FindField differs from the plain split", input);
        if (n >= INT_MIN && n <= INT_MAX) {
            CString field = CFixoraApp::GetNmeaField(sentence.c_str(), static_cast<int>(n));
            if (field != TextCodec::ToCString(want.data(), want.size()))
                Fail("GetNmeaField differs from the plain split", input);
            CheckNumbers(field, input);
        }
    }

    // The numbers also on the whole text, zero bytes included, and on wide text made of the
    // input's 32-bit words (characters far outside Latin-1, surrogates, negative values).
    CheckNumbers(TextCodec::ToCString(input.data(), input.size()), input);
    std::wstring wide;
    for (size_t i = 0; i + 4 <= size && wide.size() < 16; i += 4) {
        int32_t w;
        std::memcpy(&w, data + i, sizeof w);
        wide += static_cast<wchar_t>(w);
    }
    CheckNumbers(CString(wide), input);
    return 0;
}
