// Word: the engine's buffer for one word as Unicode scalar values.
//
// Every function of the engine that builds or changes a word per key works on
// a Word (or on a view or span over one). A Word keeps up to
// Word::inline_capacity characters inside itself, so the words of ordinary
// typing never touch the heap; a longer run of keys (a pasted URL typed without
// a space) spills into heap storage and still works.
//
// Also here: decoding UTF-8 text straight into a Word and encoding one back.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

namespace quillon {

class Word {
public:
    static constexpr std::size_t inline_capacity = 32;

    Word() = default;
    explicit Word(std::u32string_view text) { assign(text); }
    Word(const Word& other) { assign(other.view()); }
    Word& operator=(const Word& other) {
        if (this != &other) assign(other.view());
        return *this;
    }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    char32_t* data() { return data_; }
    const char32_t* data() const { return data_; }

    char32_t& operator[](std::size_t i) { return data()[i]; }
    char32_t operator[](std::size_t i) const { return data()[i]; }
    char32_t& back() { return data()[size_ - 1]; }
    char32_t back() const { return data()[size_ - 1]; }

    char32_t* begin() { return data(); }
    char32_t* end() { return data() + size_; }
    const char32_t* begin() const { return data(); }
    const char32_t* end() const { return data() + size_; }

    std::u32string_view view() const { return {data(), size_}; }
    std::span<char32_t> span() { return {data(), size_}; }
    operator std::u32string_view() const { return view(); }

    void clear() { size_ = 0; }
    // Inline while the word has room: every key appends.
    void push_back(char32_t c) {
        if (size_ >= capacity()) grow(size_ + 1);
        data()[size_++] = c;
    }
    void append(std::u32string_view text);
    // Shrinks the word (or grows it with U+0000) to `count` characters.
    void resize(std::size_t count);
    void assign(std::u32string_view text);
    // Makes room for `count` characters without changing the word.
    void reserve(std::size_t count);

    friend bool operator==(const Word& a, const Word& b) { return a.view() == b.view(); }
    friend bool operator==(const Word& a, std::u32string_view b) { return a.view() == b; }

private:
    std::size_t capacity() const { return capacity_; }
    void grow(std::size_t count);

    std::array<char32_t, inline_capacity> inline_{};
    std::u32string spill_;  // empty until the word outgrows inline_
    // Where the characters are and how many fit there, kept so that a key
    // reads them without asking which storage is in use.
    char32_t* data_ = inline_.data();
    std::size_t capacity_ = inline_capacity;
    std::size_t size_ = 0;
};

// Whether the two texts hold the same characters. A word of typing is
// compared inline, two characters to a load, which costs less than a call;
// a long one as memory (the standard comparison of char32_t texts goes one
// character at a time).
bool same_chars_beyond_short(std::u32string_view a, std::u32string_view b);
inline bool same_chars(std::u32string_view a, std::u32string_view b) {
    const std::size_t size = a.size();
    if (size != b.size()) return false;
    if (size > 16) return same_chars_beyond_short(a, b);
    if (size < 2) return size == 0 || a[0] == b[0];
    const auto pair_at = [](std::u32string_view text, std::size_t at) {
        std::uint64_t pair;
        std::memcpy(&pair, text.data() + at, sizeof pair);
        return pair;
    };
    for (std::size_t at = 0; at + 2 <= size; at += 2) {
        if (pair_at(a, at) != pair_at(b, at)) return false;
    }
    // An odd last character is compared in a pair with the one before it.
    return size % 2 == 0 || pair_at(a, size - 2) == pair_at(b, size - 2);
}

// Decodes UTF-8 into `out` (cleared first); bad bytes become U+FFFD.
void decode_utf8(std::string_view text, Word& out);
Word word_from_utf8(std::string_view text);

}  // namespace quillon
