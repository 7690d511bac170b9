// The tools' JSON output for arbitrary texts. The writer's strings, written after a run of
// padding that ends anywhere near its buffer's end, must read back (fuzz/JsonChecker, a
// reader of its own that takes valid UTF-8 only) as exactly the characters given: bytes as
// Latin-1, UTF-8 text as its characters with U+FFFD for each byte that is no UTF-8, wide
// characters as themselves or U+FFFD when they are no Unicode scalar value. A whole decode of
// the text with --each must give one valid object per sentence, naming the sentence it
// followed; and fixora-ttff's document, with the text in every string it holds, is valid.
#include "fuzz/JsonChecker.h"
#include "fuzz/RecordingSink.h"
#include "gps/LineAssembler.h"
#include "tools/DecodeSession.h"
#include "tools/cli/JsonWriter.h"
#include "tools/ttff/CampaignReport.h"

#include <algorithm>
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

// UTF-8 as the standard's table of well-formed sequences gives it (a second reading, apart from
// the writer's): each byte that starts none is U+FFFD.
std::u32string Utf8OrReplaced(std::string_view text) {
    struct Form {
        unsigned char lead0, lead1, second0, second1; // the lead's range, the second byte's
        int length;
    };
    static constexpr Form kForms[] = {
        {0xC2, 0xDF, 0x80, 0xBF, 2}, {0xE0, 0xE0, 0xA0, 0xBF, 3}, {0xE1, 0xEC, 0x80, 0xBF, 3},
        {0xED, 0xED, 0x80, 0x9F, 3}, {0xEE, 0xEF, 0x80, 0xBF, 3}, {0xF0, 0xF0, 0x90, 0xBF, 4},
        {0xF1, 0xF3, 0x80, 0xBF, 4}, {0xF4, 0xF4, 0x80, 0x8F, 4},
    };
    std::u32string s;
    size_t i = 0;
    while (i < text.size()) {
        const auto b = [&](size_t k) { return static_cast<unsigned char>(text[i + k]); };
        if (b(0) < 0x80) {
            s += b(0);
            ++i;
            continue;
        }
        int length = 0;
        for (const Form& f : kForms) {
            if (b(0) < f.lead0 || b(0) > f.lead1 || i + f.length > text.size() ||
                b(1) < f.second0 || b(1) > f.second1)
                continue;
            length = f.length;
            for (int k = 2; k < f.length; ++k)
                if (b(k) < 0x80 || b(k) > 0xBF)
                    length = 0;
        }
        if (length == 0) {
            s += U'\uFFFD';
            ++i;
            continue;
        }
        char32_t c = b(0) & (0x7F >> length);
        for (int k = 1; k < length; ++k)
            c = c << 6 | (b(k) & 0x3F);
        s += c;
        i += length;
    }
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
        w.Key("utf8");
        w.Utf8String(text);
        w.Raw(',');
        w.Key("wide");
        w.String(std::wstring_view(wide));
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
    if (json.strings.size() != 8 || json.strings[1] != Latin1(text) ||
        json.strings[3] != Utf8OrReplaced(text) || json.strings[5] != wideWanted)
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

// fixora-ttff's document with the text as every name and text it carries: a file name, a
// port, the receiver's version text, a campaign's mode (a start's is one of the four).
void CheckReport(std::string_view text) {
    const std::string given(text);
    CampaignHeader header;
    header.port = given;
    header.protocol = given;
    header.versionText = given;
    header.mode = given;
    StartRecord start;
    start.number = 1;
    start.mode = RestartMode::Cold;
    start.protocol = given;
    LogReport file{given, given, given, {start}, CampaignSummary::Of({start})};
    const std::vector<LogReport> files = {file};
    char* data = nullptr;
    size_t size = 0;
    std::FILE* out = open_memstream(&data, &size);
    const bool written =
        CampaignReport::WriteJson(out, header, {start}, CampaignSummary::Of({start}), &files);
    std::fclose(out);
    const std::string document(data, size);
    std::free(data);
    JsonChecker json;
    if (!written || !json.Check(document))
        Fail("the campaign report is not valid JSON", document);
    const std::u32string wanted = Utf8OrReplaced(text);
    // Nine times: the header's four, the start's protocol in both lists of starts, and the
    // file's path, port and mode.
    if (std::count(json.strings.begin(), json.strings.end(), wanted) < 9)
        Fail("the campaign report does not carry the texts as given", document);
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
    CheckReport(text);
    return 0;
}
