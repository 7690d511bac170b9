// The parser's text helpers: cutting out fields, reading numbers, formatting seconds and speed.
#include "app/CFixoraApp.h"
#include "nmea/FixedDecimal.h"
#include "nmea/NmeaFieldSpans.h"

#include "platform/TextCodec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <locale.h>
#include <random>
#include <string>

namespace {

struct FieldCase {
    const char* legend;
    const char* sentence;
    int n;
    const char* field;
};

// A field that is missing and one that is empty both give "", so a caller cannot tell them apart.
// In "$GPGSA,1*2,3" the walk stops at the asterisk, so the comma after it starts no field 2.
const FieldCase kFieldCases[] = {
    {"field 0 is the identifier with its $", "$GPGGA,1,2*7F", 0, "$GPGGA"},
    {"fields split at commas", "$GPGGA,1,22,333", 2, "22"},
    {"the asterisk ends the last field", "$GPGSA,1,2,3*39", 3, "3"},
    {"nothing after the asterisk is read", "$GPGSA,1*2,3", 2, ""},
    {"the checksum is no field", "$GPGSA,1*39", 1, "1"},
    {"an empty field", "$A,,b", 1, ""},
    {"a field past the last comma", "$A,b", 5, ""},
    {"a negative field number", "$A,b", -1, ""},
    {"a sentence without comma", "$PXYZ", 0, "$PXYZ"},
    {"an empty sentence", "", 0, ""},
    {"a leading comma", ",x", 1, "x"},
    {"bytes before the $ belong to field 0", "ab$GPGGA,1", 0, "ab$GPGGA"},
};

TEST(GetNmeaFieldTest, CutsFieldsAsTheWalkDescribes) {
    for (const FieldCase& c : kFieldCases) {
        // All rows run inside one test, so the trace is what names the failing row.
        SCOPED_TRACE(c.legend);
        EXPECT_EQ(CFixoraApp::GetNmeaField(c.sentence, c.n).ToUtf8(), c.field);
    }
}

// The limit cuts only the copy, not the walk: after a field of 1500 characters, field 2 is still
// found as "y". The second sentence sits exactly on the limit and must lose nothing.
TEST(GetNmeaFieldTest, CutsALongFieldToItsFirst1023Characters) {
    std::string sentence = "$A," + std::string(1500, 'x') + ",y";
    CString field = CFixoraApp::GetNmeaField(sentence.c_str(), 1);
    EXPECT_EQ(field.GetLength(), 1023);
    EXPECT_EQ(CFixoraApp::GetNmeaField(sentence.c_str(), 2).ToUtf8(), "y");
    sentence = "$A," + std::string(1023, 'x');
    EXPECT_EQ(CFixoraApp::GetNmeaField(sentence.c_str(), 1).GetLength(), 1023);
}

// Bytes map one to one to U+0000 to U+00FF, so 0xB0 becomes U+00B0. Reading them as UTF-8 would
// break here, since 0xFF never occurs in UTF-8.
TEST(GetNmeaFieldTest, KeepsEveryByteAsTheCharacterOfTheSameValue) {
    CString field = CFixoraApp::GetNmeaField("$A,\x01\xB0\xFF\x7F", 1);
    ASSERT_EQ(field.GetLength(), 4);
    EXPECT_EQ(field[0], L'\x01');
    EXPECT_EQ(field[1], L'\u00B0');
    EXPECT_EQ(field[2], L'\u00FF');
    EXPECT_EQ(field[3], L'\x7F');
}

TEST(TextCodecTest, ConvertsLikeMbstowcsOverLatin1) {
    wchar_t out[8];
    // The filler shows which elements the conversion left untouched.
    std::fill(std::begin(out), std::end(out), L'#');
    // Stops at the zero byte and terminates when there is room.
    EXPECT_EQ(TextCodec::MbsToWcs(out, "$\xB0\xFF\x01\0zz", 8), 4u);
    // Building the wstring stops at the first zero, so this also proves that a terminator was
    // written after the four counted characters; otherwise the '#' filler would follow.
    EXPECT_EQ(std::wstring(out), L"$\u00B0\u00FF\x01");
    // Writes at most n characters, then without a terminator.
    std::fill(std::begin(out), std::end(out), L'#');
    EXPECT_EQ(TextCodec::MbsToWcs(out, "abcdef", 3), 3u);
    EXPECT_EQ(out[2], L'c');
    // With n = 3 the three characters use up the room, so the filler survives. A caller that needs
    // a terminated string must add the zero itself.
    EXPECT_EQ(out[3], L'#');
    // Assign keeps every byte, zero bytes included.
    CString text(L"old text that is longer");
    // The length is passed explicitly because the text holds a zero byte, at which strlen would
    // stop after one character.
    TextCodec::Assign(text, "a\0\x80", 3);
    ASSERT_EQ(text.GetLength(), 3);
    EXPECT_EQ(text[1], L'\0');
    EXPECT_EQ(text[2], L'\u0080');
    EXPECT_EQ(TextCodec::ToCString(std::string(600, 'q').c_str(), 600).GetLength(), 600);
}

// Uses GetNmeaField as the reference, so any change to how fields are cut has to be made in both.
TEST(NmeaFieldSpansTest, GivesEveryFieldAsGetNmeaFieldCutsIt) {
    // Random sentences over the characters that matter, many with more fields than are kept.
    std::mt19937 rng(7);
    // Four of the nine characters are commas, which gives many short and empty fields. The "- 1"
    // in the index below keeps the literal's terminating zero out of the sentences.
    const char alphabet[] = ",,,,*ab1$";
    for (int round = 0; round < 20000; ++round) {
        std::string sentence;
        // Lengths run from 0 to 79, so the empty sentence is covered too.
        int length = static_cast<int>(rng() % 80);
        for (int i = 0; i < length; ++i)
            sentence += alphabet[rng() % (sizeof alphabet - 1)];
        NmeaFieldSpans spans(sentence.c_str());
        // 1LL << 40 has 32 zero low bits, so narrowing it to int would typically ask for field 0
        // instead of a field past the end. GetNmeaField takes an int, so its argument is held at
        // INT_MAX, which is past the last field just the same.
        for (long long n :
             {-1LL, 0LL, 1LL, 2LL, 5LL, 18LL, 19LL, 20LL, 21LL, 30LL, 60LL, 1LL << 40}) {
            std::string expected =
                CFixoraApp::GetNmeaField(sentence.c_str(),
                                         n > INT_MAX ? INT_MAX : static_cast<int>(n))
                    .ToUtf8();
            ASSERT_EQ(std::string(spans.Field(n)), expected) << sentence << " field " << n;
        }
    }
}

struct IntCase {
    const char* text;
    int value;
};

// The cut to ten characters comes before the conversion. "-2147483648" has eleven, so its last
// digit is lost and -214748364 remains. "2147483648" has ten, is read whole and is held at
// INT_MAX. The lowest value ten characters can spell is -999999999, so the lower int limit is
// never reached.
const IntCase kIntCases[] = {
    {"12", 12},
    {"  -7x", -7},
    {"+3", 3},
    {"", 0},
    {"abc", 0},
    {"-", 0},
    {"\t\n\v\f\r 5", 5},
    {" 1 2", 1},
    {"0012", 12},
    {"1234567890123", 1234567890}, // the eleventh character on never counts
    {"9999999999", INT_MAX},       // held at the int range, not wrapped
    {"-999999999", -999999999},
    {"2147483648", INT_MAX},
    {"-2147483648", -214748364},
    {"1.9", 1},
    {"0x10", 0},
    {"\xB9", 0},
    {"          7", 0}, // ten blanks: the digit is the eleventh character
};

TEST(CStringToIntTest, ReadsAsAtoiReadsTheFirstTenCharacters) {
    for (const IntCase& c : kIntCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CFixoraApp::CStringToInt(CString(c.text)), c.value);
    }
}

struct DblCase {
    const char* text;
    double value;
};

// The number ends at the first character that cannot continue it, and an exponent without digits
// is dropped, so "1e+" is 1. "12345.678901" is cut to "12345.6789" first. Subnormals are kept, as
// 1e-320 shows, but 2e-324 is less than half the smallest double and rounds to 0.
const DblCase kDblCases[] = {
    {"4807.038", 4807.038},
    {"0380", 380},
    {"038", 38},
    {"", 0},
    {"  -1.5e2x", -150},
    {"+.5", 0.5},
    {"-.5", -0.5},
    {".", 0},
    {"1e", 1},
    {"1e+", 1},
    {"1E-2", 0.01},
    {"1.2.3", 1.2},
    {"inf", 0},
    {"nan", 0},
    {"0x1A", 0},
    {"1e999", HUGE_VAL},
    {"-1e999", -HUGE_VAL},
    {"1e-999", 0},
    {"12345.678901", 12345.6789},
    {"\xB9", 0},
    {"5\xB0", 5},
    {"1e-320", 1e-320},
    {"2e-324", 0},
};

TEST(CStringToDblTest, ReadsPlainDecimalTextOfTheFirstTenCharacters) {
    for (const DblCase& c : kDblCases) {
        SCOPED_TRACE(c.text);
        // Compares exactly, with no tolerance, because the result must be the double nearest to
        // the text.
        EXPECT_EQ(CFixoraApp::CStringToDbl(CString(c.text)), c.value);
    }
    // -0.0 == 0.0 is true, so only the sign bit shows that the minus was kept.
    EXPECT_TRUE(std::signbit(CFixoraApp::CStringToDbl(CString("-0"))));
}

TEST(CStringToDblTest, AgreesWithTheCLibraryOnDecimalText) {
    // The same value, bit for bit, as strtod in the "C" locale gives for the first ten
    // characters of random decimal texts (strtod's extras, inf, nan and hex, never occur here).
    locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
    std::mt19937 rng(11);
    const char alphabet[] = "0123456789012345678901234567890123456789..eE+- ";
    for (int round = 0; round < 200000; ++round) {
        std::string text;
        // Lengths run from 0 to 12, so some texts go past the ten characters that count.
        int length = static_cast<int>(rng() % 13);
        for (int i = 0; i < length; ++i)
            text += alphabet[rng() % (sizeof alphabet - 1)];
        // The C functions have no ten-character limit, so the reference gets the text already cut,
        // while the code under test gets all of it.
        std::string first = text.substr(0, 10);
        double expected = strtod_l(first.c_str(), nullptr, c);
        double got = CFixoraApp::CStringToDbl(CString(text.c_str()));
        // Comparing bytes also tells -0.0 from 0.0, which == would not.
        ASSERT_EQ(std::memcmp(&expected, &got, sizeof got), 0) << '"' << text << '"';
        // Ten characters always fit a long long, so the reference cannot overflow before it is
        // clamped to the int range.
        ASSERT_EQ(CFixoraApp::CStringToInt(CString(text.c_str())),
                  static_cast<int>(std::clamp(strtoll(first.c_str(), nullptr, 10),
                                              static_cast<long long>(INT_MIN),
                                              static_cast<long long>(INT_MAX))))
            << '"' << text << '"';
    }
    freelocale(c);
}

std::string Format(double v) {
    char text[FixedDecimal::kMaxLength];
    // Takes the length from the return value, so the buffer need not be zero-terminated.
    return std::string(text, FixedDecimal::FormatTwoDecimals(v, text));
}

TEST(FixedDecimalTest, FormatsAsPrintfFormatsTwoDecimals) {
    locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
    // snprintf takes its decimal point from the thread's locale, so the "C" locale is set to make
    // the expected texts use a point.
    locale_t previous = uselocale(c);
    std::mt19937_64 rng(3);
    // Exact ties go to the even digit: 0.125 gives 0.12 and 2.375 gives 2.38. 0.005 and 0.015 only
    // look like ties: their doubles lie just above and just below, so both give 0.01.
    std::vector<double> values = {0.0,      -0.0,     0.005,    0.015,     0.125,      2.125,
                                  2.375,    2.625,    2.875,    -0.001,    -2.125,     9.995,
                                  99.995,   1e15,     1e22,     1e300,     DBL_MAX,    DBL_MIN,
                                  -DBL_MAX, 4.9e-324, HUGE_VAL, -HUGE_VAL, 380 * 0.006};
    for (int k = 0; k <= 99999; ++k)
        values.push_back(k * 0.006);
    for (int i = 0; i < 200000; ++i) {
        // Random bit patterns reach all exponents and both signs, which random decimal values
        // would not. NaNs are left out.
        std::uint64_t bits = rng();
        double v;
        std::memcpy(&v, &bits, sizeof v);
        if (!std::isnan(v))
            values.push_back(v);
        values.push_back(static_cast<double>(rng() % 10000000) / 1000.0 * 1.8518518);
        // Eighths are exact in binary, so an odd number of them, such as 3 / 8 = 0.375, is a true
        // tie at the third decimal.
        values.push_back(static_cast<double>(rng() % 1000000) / 8.0); // exact ties
    }
    for (double v : values) {
        // -DBL_MAX needs 313 characters: a sign, 309 digits, the point and two decimals.
        char expected[400];
        std::snprintf(expected, sizeof expected, "%02.02f", v);
        ASSERT_EQ(Format(v), expected) << v;
    }
    // The previous locale goes back first, because freeing a locale that is still in use is
    // undefined.
    uselocale(previous);
    freelocale(c);
}

TEST(FixedDecimalTest, WritesAPointInEveryLocale) {
    // The GUI runs with the user's locale; a German one must not turn 2.28 into 2,28.
    locale_t german = newlocale(LC_ALL_MASK, "de_DE.UTF-8", nullptr);
    // The locale may not be installed, so its absence skips the test instead of failing it.
    if (!german)
        GTEST_SKIP() << "no de_DE locale on this machine";
    locale_t previous = uselocale(german);
    EXPECT_EQ(Format(380 * 0.006), "2.28");
    // strtod under this locale would stop at the point and give 4807.
    EXPECT_EQ(CFixoraApp::CStringToDbl(CString("4807.038")), 4807.038);
    uselocale(previous);
    freelocale(german);
}

} // namespace
