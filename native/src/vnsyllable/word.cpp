#include "vnsyllable/word.h"

#include <algorithm>
#include <cstring>

#include "text/utf.h"

namespace quillon {

void Word::reserve(std::size_t count) {
    if (count > capacity()) grow(count);
}

void Word::grow(std::size_t count) {
    // The spill keeps its whole length as capacity; size_ says how much is
    // used. It doubles, so a long run of keys decoded one at a time stays linear.
    std::u32string grown(std::max(count, 2 * capacity()), U'\0');
    std::copy(begin(), end(), grown.begin());
    spill_ = std::move(grown);
    data_ = spill_.data();
    capacity_ = spill_.size();
}

void Word::append(std::u32string_view text) {
    reserve(size_ + text.size());
    std::copy(text.begin(), text.end(), data() + size_);
    size_ += text.size();
}

void Word::resize(std::size_t count) {
    reserve(count);
    if (count > size_) std::fill(data() + size_, data() + count, U'\0');
    size_ = count;
}

void Word::assign(std::u32string_view text) {
    size_ = 0;
    append(text);
}

bool same_chars_beyond_short(std::u32string_view a, std::u32string_view b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(char32_t)) == 0);
}

void decode_utf8(std::string_view text, Word& out) {
    out.clear();
    std::size_t pos = 0;
    while (pos < text.size()) out.push_back(next_utf8(text, pos));
}

Word word_from_utf8(std::string_view text) {
    Word word;
    decode_utf8(text, word);
    return word;
}

}  // namespace quillon
