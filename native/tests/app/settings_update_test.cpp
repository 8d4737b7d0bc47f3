// A change of settings while keys are being decided: the new engine is built
// before HOOK_STATE is taken, so that a long abbreviation table keeps no key
// waiting.
#include "support/keyboard_fixture.h"

#include <string>
#include <thread>

#include "support/eventually.h"
#include "support/heap_counter.h"

namespace quillon::testing {
namespace {

class SettingsUpdateTest : public KeyboardTest {};

// Every abbreviation takes a few blocks of memory in the settings copy and in
// the engine's table; words longer than a string keeps inside itself.
QuillonSettings with_abbreviations(int count) {
    QuillonSettings settings = default_settings();
    settings.abbreviations.clear();
    for (int i = 0; i < count; ++i) {
        const std::string number = std::to_string(i);
        settings.abbreviations.push_back(
            AbbreviationEntry::make("abbreviation number " + number, "the long form of abbreviation " + number));
    }
    return settings;
}

TEST_F(SettingsUpdateTest, NewEngineIsBuiltWhileAKeyHoldsTheLock) {
    constexpr long COUNT = 20'000;
    start_keyboard();
    QuillonSettings settings = with_abbreviations(COUNT);
    std::thread update;
    {
        HookStateGuard key = lock_hook_state();
        const long before = heap_allocations.load();
        update = std::thread([&settings] { update_keyboard_settings(std::move(settings)); });
        // The copy and the table: more than the copy alone could take.
        EXPECT_TRUE(eventually([&] { return heap_allocations.load() - before > 3 * COUNT; }));
    }
    update.join();
    EXPECT_EQ(state().engine.abbreviation_map.size(), static_cast<std::size_t>(COUNT));
    EXPECT_EQ(state().settings.abbreviations.size(), static_cast<std::size_t>(COUNT));
}

}  // namespace
}  // namespace quillon::testing
