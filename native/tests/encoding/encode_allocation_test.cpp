// The per-key path: rendering a word into a buffer that is already large enough
// takes no heap memory, in any encoding. Counts every allocation of this test
// program while a check runs.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "encoding/output_encoding.h"

namespace {

std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

}  // namespace

// GCC takes the malloc and free behind a replaced operator new and delete for a
// mismatch once it inlines them; they are the matching pair here.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t size) {
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    throw std::bad_alloc();
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

namespace quillon {
namespace {

TEST(EncodeOutputInto, TakesNoHeapMemoryForAWordThatFits) {
    const std::string words[] = {"Nghiêng", "khuỷu", "ĐƯỜNG", "người", "xyz#1", "€", "Thương"};
    std::string typed;
    typed.reserve(256);
    for (OutputEncoding encoding : {OutputEncoding::Unicode, OutputEncoding::UnicodeComposed, OutputEncoding::Tcvn3,
                                    OutputEncoding::VniWindows, OutputEncoding::Viqr, OutputEncoding::Windows1258}) {
        for (const std::string& word : words) {
            allocations = 0;
            counting = true;
            encode_output_into(typed, word, encoding);
            counting = false;
            EXPECT_EQ(allocations.load(), 0) << output_encoding_name(encoding) << " " << word;
            EXPECT_EQ(typed, encode_output(word, encoding));
        }
    }
}

}  // namespace
}  // namespace quillon
