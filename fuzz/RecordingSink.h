#pragma once
// Keeps every line and sentence a byte-rules run hands out, in order, and checks what each
// call promises: the zero after the text (unless it takes texts in place), no carriage return
// or line feed in it, and for a line cut to its buffer, bytes handed on that make up the whole
// line.
#include "fuzz/ByteRulesModel.h"
#include "gps/LineAssembler.h"
#include "gps/LineSink.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

class RecordingSink : public LineSink {
public:
    // The reference model hands nothing on past the buffer: its sink checks lines alone.
    explicit RecordingSink(bool checkOverflow = true, bool inPlace = false, bool sums = false)
        : checkOverflow(checkOverflow), inPlace(inPlace), sums(sums) {}

    bool TakesTextInPlace() const override { return inPlace; }
    bool TakesSums() const override { return sums; }

    struct Event {
        bool sentence;
        std::string text;
        int dropped;
        bool operator==(const Event&) const = default;
    };

    void OnLine(const char* line, int length, int dropped) override {
        Check(line, length);
        if (dropped < 0)
            Fail("negative dropped count");
        // A cut line went on as it came: its first bytes, then all the rest.
        if (checkOverflow &&
            (dropped == 0 ? !overflow.empty()
                          : overflow.size() != static_cast<size_t>(length + dropped) ||
                                overflow.compare(0, static_cast<size_t>(length), line,
                                                 static_cast<size_t>(length)) != 0))
            Fail("bytes handed on past the line buffer differ from the line");
        overflow.clear();
        events.push_back({false, std::string(line, static_cast<size_t>(length)), dropped});
    }
    void OnOverflow(const char* bytes, int length) override {
        if (length < 0)
            Fail("negative overflow length");
        overflow.append(bytes, static_cast<size_t>(length));
    }
    void OnSentence(const char* sentence, int length) override {
        Check(sentence, length);
        if (length < 1 || sentence[0] != '$')
            Fail("sentence does not start with '$'");
        events.push_back({true, std::string(sentence, static_cast<size_t>(length)), 0});
    }
    // A sum the assembler took on the way is the one the plain walk gives.
    void OnSummedSentence(const char* sentence, int length, const SentenceSum& sum) override {
        OnSentence(sentence, length);
        if (!sum.known)
            return;
        const SentenceSum plain =
            ByteRulesModel::Sum(std::string_view(sentence, static_cast<size_t>(length)));
        if (sum.star != plain.star || (sum.star >= 0 && sum.sum != plain.sum))
            Fail("the sum taken on the way differs from the sentence's");
    }

    [[noreturn]] static void Fail(const char* what) {
        std::fprintf(stderr, "byte rules: %s\n", what);
        std::abort();
    }

    std::vector<Event> events;
    const bool checkOverflow;
    const bool inPlace;
    const bool sums;
    std::string overflow; // the current line's bytes past its buffer, as handed on

private:
    void Check(const char* text, int length) const {
        if (length < 0 || length > LineAssembler::kMaxLength)
            Fail("length out of range");
        if (!inPlace && text[length] != 0)
            Fail("text not followed by a zero byte");
        for (int i = 0; i < length; ++i) {
            if (text[i] == '\r' || text[i] == '\n')
                Fail("carriage return or line feed inside a line");
        }
    }
};
