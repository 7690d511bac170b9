#pragma once
// A 64-bit FNV-1a hash built up from values: a key that tells two states apart where keeping
// a copy of each to compare would cost more. A value with padding inside is added field by
// field, since its padding bytes are not its value.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

class Fnv1a {
public:
    Fnv1a& Add(const void* bytes, std::size_t size) {
        const auto* p = static_cast<const unsigned char*>(bytes);
        for (std::size_t i = 0; i < size; ++i) {
            m_hash ^= p[i];
            m_hash *= 0x100000001b3ULL;
        }
        return *this;
    }
    template <class T> Fnv1a& Add(const T& value) { return Add(&value, sizeof value); }
    // A whole 64-bit word in one step, for keys made of many words: not FNV-1a's byte steps,
    // but as good at telling states apart and eight times as fast.
    Fnv1a& AddWord(std::uint64_t word) {
        m_hash ^= word;
        m_hash *= 0x100000001b3ULL;
        m_hash ^= m_hash >> 29;
        return *this;
    }
    // A text as one word: up to three characters (numbers, mostly) as its characters and
    // length, a longer one as its hash.
    Fnv1a& AddText(std::wstring_view text) {
        std::uint64_t word = text.size();
        bool packed = text.size() <= 3;
        for (std::size_t i = 0; packed && i < text.size(); ++i) {
            const auto c = static_cast<char32_t>(text[i]);
            packed = c < (char32_t{1} << 20);
            word |= static_cast<std::uint64_t>(c) << (4 + 20 * i);
        }
        return AddWord(packed ? word : std::hash<std::wstring_view>{}(text) | 0xF);
    }
    // Two 32-bit values as one word.
    template <class A, class B> Fnv1a& AddPair(A a, B b) {
        return AddWord(static_cast<std::uint64_t>(static_cast<std::uint32_t>(a)) << 32 |
                       static_cast<std::uint32_t>(b));
    }
    std::uint64_t Value() const { return m_hash; }

private:
    std::uint64_t m_hash = 0xcbf29ce484222325ULL;
};
