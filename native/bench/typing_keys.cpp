// The keys of typing_bench's syllable case without the timing harness, for
// counting the instructions of the engine's answer to each key: every
// syllable spelled into its keys in one input method, typed key by key with
// the walk kept as the keyboard side keeps it.
//
//   typing_keys METHOD [ROUNDS]   METHOD: telex, telex2, vni or viqr
//
// Under callgrind, collecting only inside process_key_into, the instructions
// of a key are the total over the keys printed:
//   valgrind --tool=callgrind --toggle-collect='quillon::process_key_into*'
//       build/linux/bench/typing_keys telex   (one command line)
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "telex/engine.h"
#include "telex/tone_position.h"
#include "text/utf.h"
#include "vnsyllable/syllable.h"
#include "vnsyllable/tone_table.h"
#include "syllable_keys.h"

namespace quillon {
namespace {

int run(std::string_view method_name, int rounds) {
    InputMethod method = InputMethod::Telex;
    if (method_name == "telex2") {
        method = InputMethod::Telex2;
    } else if (method_name == "vni") {
        method = InputMethod::Vni;
    } else if (method_name == "viqr") {
        method = InputMethod::Viqr;
    } else if (method_name != "telex") {
        std::fprintf(stderr, "unknown input method %.*s\n", static_cast<int>(method_name.size()), method_name.data());
        return 2;
    }
    QuillonSettings settings = default_settings();
    settings.inputMethod = method;
    const TypingEngine engine = TypingEngine::create(std::move(settings));
    const std::vector<std::string> words = syllable_keys(method);
    WordWalk walk;
    std::string shown;
    std::size_t keys = 0;
    std::size_t bytes = 0;
    for (int round = 0; round < rounds; ++round) {
        for (const std::string& raw : words) {
            reset_word_walk(walk);
            for (std::size_t typed = 1; typed <= raw.size(); ++typed) {
                process_key_into(shown, engine, std::string_view(raw).substr(0, typed), WORD_UNDECIDED, walk);
                bytes += shown.size();
            }
            keys += raw.size();
        }
    }
    std::printf("%zu keys (%zu bytes shown)\n", keys, bytes);
    return 0;
}

}  // namespace
}  // namespace quillon

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: typing_keys METHOD [ROUNDS]\n");
        return 2;
    }
    return quillon::run(argv[1], argc > 2 ? std::atoi(argv[2]) : 1);
}
