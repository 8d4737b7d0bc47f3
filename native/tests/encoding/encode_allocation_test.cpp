// The per-key path: rendering a word into a buffer that is already large enough
// takes no heap memory, in any encoding.
#include <gtest/gtest.h>

#include <string>

#include "encoding/output_encoding.h"
#include "support/heap_counter.h"

namespace quillon {
namespace {

TEST(EncodeOutputInto, TakesNoHeapMemoryForAWordThatFits) {
    const std::string words[] = {"Nghiêng", "khuỷu", "ĐƯỜNG", "người", "xyz#1", "€", "Thương"};
    std::string typed;
    typed.reserve(256);
    for (OutputEncoding encoding : {OutputEncoding::Unicode, OutputEncoding::UnicodeComposed, OutputEncoding::Tcvn3,
                                    OutputEncoding::VniWindows, OutputEncoding::Viqr, OutputEncoding::Windows1258}) {
        for (const std::string& word : words) {
            const long before = heap_allocations.load();
            encode_output_into(typed, word, encoding);
            EXPECT_EQ(heap_allocations.load() - before, 0) << output_encoding_name(encoding) << " " << word;
            EXPECT_EQ(typed, encode_output(word, encoding));
        }
    }
}

}  // namespace
}  // namespace quillon
