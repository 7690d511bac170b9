// fixora-decode's JSON output for arbitrary texts. The writer's strings, written after a run
// of padding that ends anywhere near its buffer's end, must read back (fuzz/JsonChecker, a
// reader of its own) as exactly the characters given: bytes as Latin-1, wide characters as
// themselves or U+FFFD when they are no Unicode scalar value. And a whole decode of the text
// with --each must give one valid object per sentence, naming the sentence it followed.
#include "fuzz/JsonChecker.h"
#include "fuzz/RecordingSink.h"
#include "gps/LineAssembler.h"
#include "tools/DecodeSession.h"
#include "tools/JsonWriter.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace {

[[noreturn]] void Fail(const char* what, std::string_view output) {
    std::fprintf(stderr, "json: %s; output (%zu bytes) ends: %.*s\n", what, output.size(),
                 static_cast<int>(output.size() < 300 ? output.size() : 300),
                 output.data() + (output.size() < 300 ? 0 : output.size() - 300));
    std::abort();
}

// Output written to memory through a stdio stream, as fixora-decode writes to stdout. Kept
// from run to run, with its writer: a fresh megabyte each time would be most of the work.
class MemoryOutput {
public:
    MemoryOutput() : m_file(open_memstream(&m_data, &m_size)), m_writer(m_file) {}
    JsonWriter& Begin() {
        std::fseek(m_file, 0, SEEK_SET);
        return m_writer;
    }
    std::string_view Text() {
        if (!m_writer.Flush())
            Fail("flush failed", {});
        return std::string_view(m_data, m_size);
    }

private:
    char* m_data = nullptr;
    size_t m_size = 0;
    std::FILE* m_file;
    JsonWriter m_writer;
};

std::u32string Latin1(std::string_view bytes) {
    std::u32string s;
    for (unsigned char b : bytes)
        s += static_cast<char32_t>(b);
    return s;
}

void CheckWriter(size_t pad, std::string_view text) {
    std::wstring wide;
    std::u32string wideWanted;
    for (size_t i = 0; i + 4 <= text.size(); i += 4) {
        uint32_t u;
        std::memcpy(&u, text.data() + i, sizeof u);
        wide += static_cast<wchar_t>(u);
        wideWanted += u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF) ? U'\uFFFD' : char32_t(u);
    }
    long long number = 0;
    std::memcpy(&number, text.data(), text.size() < sizeof number ? text.size() : sizeof number);

    static MemoryOutput out;
    static const std::string spaces(JsonWriter::kBufferSize, ' ');
    {
        JsonWriter& w = out.Begin();
        w.Raw(std::string_view(spaces.data(), pad));
        w.Raw('{');
        w.Key("bytes");
        w.String(text);
        w.Raw(',');
        w.Key("wide");
        w.String(CString(wide));
        w.Raw(',');
        w.Key("number");
        w.Int(number);
        w.Raw(',');
        w.Key("flag");
        w.Bool(number & 1);
        w.Raw('}');
    }
    JsonChecker json;
    std::string_view written = out.Text();
    // The padding is white space before the value; it is skipped in one go.
    if (written.size() < pad || std::memcmp(written.data(), spaces.data(), pad) != 0)
        Fail("padding not written as given", written);
    written.remove_prefix(pad);
    if (!json.Check(written))
        Fail("not valid JSON", written);
    if (json.strings.size() != 6 || json.strings[1] != Latin1(text) ||
        json.strings[3] != wideWanted)
        Fail("strings do not read back as written", written);
    if (json.numbers.size() != 1 || json.numbers[0] != std::to_string(number))
        Fail("number does not read back as written", written);
}

void CheckDecode(std::string_view text, Talkers talkers, bool verifyChecksums) {
    auto assembler = std::make_unique<LineAssembler>();
    RecordingSink lines;
    assembler->Feed(text.data(), text.size(), lines);

    static MemoryOutput out;
    {
        DecodeSession::Options each;
        each.each = true;
        each.talkers = talkers;
        each.verifyChecksums = verifyChecksums;
        DecodeSession session(out.Begin(), each);
        session.Feed(text.data(), text.size());
        session.Finish();
    }
    std::string_view written = out.Text();
    JsonChecker json;
    size_t sentence = 0;
    for (const RecordingSink::Event& e : lines.events) {
        if (!e.sentence)
            continue;
        const size_t end = written.find('\n');
        if (end == std::string_view::npos)
            Fail("fewer objects than sentences", written);
        if (!json.Check(written.substr(0, end)) || written[0] != '{')
            Fail("an object per sentence that is not valid JSON", written.substr(0, end));
        if (json.strings.size() < 2 || json.strings[0] != U"sentence" ||
            json.strings[1] != Latin1(e.text))
            Fail("the object does not name its sentence", written.substr(0, end));
        written.remove_prefix(end + 1);
        ++sentence;
    }
    if (!written.empty())
        Fail("more objects than sentences", written);

    // Without --each: one object, the final state.
    static MemoryOutput last;
    {
        DecodeSession::Options final;
        final.talkers = talkers;
        final.verifyChecksums = verifyChecksums;
        DecodeSession session(last.Begin(), final);
        session.Feed(text.data(), text.size());
        session.Finish();
    }
    written = last.Text();
    if (written.empty() || written.back() != '\n' || !json.Check(written) || written[0] != '{')
        Fail("the final state is not one valid object", written);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Three bytes of set-up, then the text: the first chooses padding, the talkers and the
    // checksums, the
    // next two how far short of the buffer's end the padding stops.
    if (size < 3)
        return 0;
    const size_t pad =
        (data[0] & 1) ? JsonWriter::kBufferSize - ((data[1] << 8 | data[2]) % 8192) : 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 3, size - 3);
    CheckWriter(pad, text);
    // Every talkers choice, auto's switch of layout included, with checksums verified or not.
    constexpr Talkers kTalkers[] = {Talkers::Gp, Talkers::Any, Talkers::Auto, Talkers::Auto};
    CheckDecode(text, kTalkers[(data[0] >> 1) & 3], (data[0] & 8) == 0);
    return 0;
}
