// A seeded random typist on the stand-in desktop: keys pressed, held, repeated
// and released (some releases never reaching the hook), Caps Lock, Shift,
// Ctrl and Alt among them, own input left in flight for a while, clicks and
// waits. Whenever nothing of own input is on its way, the field must end with
// the word the keyboard side believes it shows, and no key the typist has let
// go may be down in the application. The one allowed difference: own input
// held in flight past the 250 ms after which the hook writes it off, when the
// keys typed after it rightly overtake it; the replay then compares again
// from a new word (a click) once the keys held across the wait are up.
//
// QUILLON_REPLAY_EVENTS sets the number of events (100 000 by default),
// QUILLON_REPLAY_SEED the seed.
#include "support/keyboard_fixture.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <random>
#include <string>
#include <vector>

#include "app/program_context.h"
#include "hook/hook_procs.h"
#include "platform/input_codes.h"
#include "text/utf.h"

namespace quillon {
namespace {

std::uint64_t env_number(const char* name, std::uint64_t fallback) {
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0') return fallback;
    return std::strtoull(text, nullptr, 10);
}

struct WeightedKey {
    std::uint16_t vk;
    int weight;
};

// Letters weigh most, the Telex mark and tone keys more than the rest.
std::vector<WeightedKey> typist_keys() {
    std::vector<WeightedKey> keys;
    for (char c = 'A'; c <= 'Z'; ++c) keys.push_back({static_cast<std::uint16_t>(c), 3});
    for (char c : std::string("AEOWDSFRXJ")) keys.push_back({static_cast<std::uint16_t>(c), 3});
    keys.push_back({vk::space, 10});
    keys.push_back({vk::back, 5});
    keys.push_back({vk::enter, 1});
    keys.push_back({0xBE, 1});  // full stop
    keys.push_back({'1', 1});
    keys.push_back({vk::escape, 1});
    keys.push_back({vk::del, 1});
    keys.push_back({vk::left, 1});
    keys.push_back({vk::tab, 1});
    keys.push_back({vk::lshift, 5});
    keys.push_back({vk::rshift, 1});
    keys.push_back({vk::capital, 3});
    keys.push_back({vk::lcontrol, 1});
    keys.push_back({vk::lmenu, 1});
    return keys;
}

struct ReplayFigures {
    std::uint64_t events = 0;
    std::uint64_t presses = 0;
    std::uint64_t releases_unseen = 0;
    std::uint64_t caps_lock_presses = 0;
    std::uint64_t keys_behind_own_input = 0;  // presses while own input was held in flight
    std::uint64_t comparisons = 0;
    std::uint64_t write_offs = 0;  // own input held past 250 ms
    std::uint64_t belief_differences = 0;
    std::uint64_t keys_left_down = 0;
};

class RandomTypist {
public:
    RandomTypist(Desktop& desk, ProgramContext& context, std::uint64_t seed)
        : desk_(desk), context_(context), rng_(seed), keys_(typist_keys()) {
        for (const WeightedKey& key : keys_) total_weight_ += key.weight;
    }

    void run(std::uint64_t events) {
        while (figures_.events < events) {
            step();
            ++figures_.events;
            compare_when_settled();
            if (failures_ >= 5) break;
        }
        finish();
    }

    const ReplayFigures& figures() const { return figures_; }
    const std::string& failure_report() const { return report_; }

private:
    int roll(int sides) { return static_cast<int>(rng_() % static_cast<std::uint64_t>(sides)); }

    void note(std::string line) {
        recent_.push_back(std::move(line));
        if (recent_.size() > 60) recent_.pop_front();
    }

    std::uint16_t pick_key() {
        int at = roll(total_weight_);
        for (const WeightedKey& key : keys_) {
            if (at < key.weight) return key.vk;
            at -= key.weight;
        }
        return keys_.back().vk;
    }

    bool held(std::uint16_t vk) const { return std::find(held_.begin(), held_.end(), vk) != held_.end(); }

    void forget_held(std::uint16_t vk) {
        std::erase(held_, vk);
        std::erase(held_across_write_off_, vk);
    }

    // Own input held in flight past the hook's patience: the next event writes
    // it off and the keys after it overtake it.
    void watch_write_off() {
        if (desk_.records_in_flight() == 0) return;
        const std::uint64_t since_send = now_ms(context_) - context_.last_send_ms.load();
        if (since_send > INJECTION_IN_FLIGHT_MS && !written_off_) {
            written_off_ = true;
            ++figures_.write_offs;
        }
    }

    void press(std::uint16_t vk) {
        watch_write_off();
        if (desk_.records_in_flight() > 0) ++figures_.keys_behind_own_input;
        if (vk == vk::capital) ++figures_.caps_lock_presses;
        ++figures_.presses;
        note("down " + std::to_string(vk));
        desk_.key_down(vk);
        if (!held(vk)) held_.push_back(vk);
    }

    void release(std::uint16_t vk) {
        watch_write_off();
        note("up " + std::to_string(vk));
        desk_.key_up(vk);
        forget_held(vk);
    }

    // A release the hook never sees still goes through the system's one
    // input stream, behind whatever was inserted into it before: the own
    // input already sent reaches the application first.
    void release_unseen(std::uint16_t vk) {
        watch_write_off();
        note("up unseen " + std::to_string(vk));
        ++figures_.releases_unseen;
        desk_.release_injected();
        desk_.release_unseen(vk);
        forget_held(vk);
    }

    void step() {
        const int what = roll(1000);
        if (what < 560) {
            if (held_.size() >= 3) return release(held_[static_cast<std::size_t>(roll(3))]);
            return press(pick_key());
        }
        if (what < 820) {
            if (held_.empty()) return press(pick_key());
            return release(held_[static_cast<std::size_t>(roll(static_cast<int>(held_.size())))]);
        }
        if (what < 840) {
            if (held_.empty()) return;
            return release_unseen(held_[static_cast<std::size_t>(roll(static_cast<int>(held_.size())))]);
        }
        if (what < 920) {
            holding_ = !holding_;
            note(holding_ ? "hold own input" : "let own input go");
            return desk_.hold_injected(holding_);
        }
        if (what < 990) {
            const std::uint64_t ms = roll(25) == 0 ? 251 + roll(150) : 1 + roll(40);
            note("wait " + std::to_string(ms));
            desk_.advance_ms(ms);
            return watch_write_off();
        }
        note("click");
        desk_.click();
    }

    // Nothing of own input on its way: the screen and the hook's word agree,
    // and only keys still held are down.
    void compare_when_settled() {
        if (holding_ || desk_.records_in_flight() != 0) return;
        if (written_off_) {
            // Keys rightly overtook the written-off input; a key held across
            // the wait may have come late (the hook cannot tell a late press
            // from a release it never saw). Compare again once those keys are
            // up and a new word has begun.
            written_off_ = false;
            held_across_write_off_ = held_;
            return start_a_word_after_write_off();
        }
        if (!held_across_write_off_.empty()) return;
        if (after_write_off_) return start_a_word_after_write_off();
        ++figures_.comparisons;
        const HookState& state = *context_.hook_state.state;
        const DesktopWindow* window = desk_.window(desk_.foreground());
        const std::u32string believed = utf8_to_u32(state.word.on_screen);
        if (!window->field.text.ends_with(believed)) {
            ++figures_.belief_differences;
            fail("the field does not end with the believed word \"" + state.word.on_screen + "\"");
        }
        for (const std::uint16_t vk : desk_.keys_left_down()) {
            if (held(vk)) continue;
            ++figures_.keys_left_down;
            fail("key " + std::to_string(vk) + " is down in the application though released");
            desk_.key_up(vk);  // to go on from a clean desk
        }
    }

    void start_a_word_after_write_off() {
        after_write_off_ = !held_across_write_off_.empty();
        note("click (after a write-off)");
        desk_.click();
    }

    void fail(const std::string& what) {
        ++failures_;
        const std::string& text = desk_.foreground_text();
        report_ += "after event " + std::to_string(figures_.events) + ": " + what + "\n  field tail: \"" +
                   text.substr(text.size() > 40 ? text.size() - 40 : 0) + "\"\n  last events:";
        for (const std::string& line : recent_) report_ += " | " + line;
        report_ += "\n";
    }

    void finish() {
        holding_ = false;
        desk_.hold_injected(false);
        while (!held_.empty()) release(held_.back());
        compare_when_settled();
    }

    Desktop& desk_;
    ProgramContext& context_;
    std::mt19937_64 rng_;
    std::vector<WeightedKey> keys_;
    int total_weight_ = 0;
    std::vector<std::uint16_t> held_;
    bool holding_ = false;
    bool written_off_ = false;
    bool after_write_off_ = false;
    std::vector<std::uint16_t> held_across_write_off_;
    ReplayFigures figures_;
    std::deque<std::string> recent_;
    std::string report_;
    int failures_ = 0;
};

void run_replay(Desktop& desk, ProgramContext& context, const QuillonSettings& settings, std::uint64_t seed,
                std::uint64_t events) {
    RandomTypist typist(desk, context, seed);
    typist.run(events);
    const ReplayFigures& f = typist.figures();
    std::printf(
        "replay seed %llu autoEnglish %d: %llu events, %llu presses (%llu Caps Lock, %llu behind own input), "
        "%llu releases unseen, %llu comparisons, %llu write-offs past 250 ms, "
        "%llu belief differences, %llu keys left down\n",
        static_cast<unsigned long long>(seed), settings.autoEnglish ? 1 : 0, static_cast<unsigned long long>(f.events),
        static_cast<unsigned long long>(f.presses), static_cast<unsigned long long>(f.caps_lock_presses),
        static_cast<unsigned long long>(f.keys_behind_own_input), static_cast<unsigned long long>(f.releases_unseen),
        static_cast<unsigned long long>(f.comparisons), static_cast<unsigned long long>(f.write_offs),
        static_cast<unsigned long long>(f.belief_differences), static_cast<unsigned long long>(f.keys_left_down));
    EXPECT_EQ(f.belief_differences, 0u) << typist.failure_report();
    EXPECT_EQ(f.keys_left_down, 0u) << typist.failure_report();
}

class RandomReplayTest : public KeyboardSideTest {
protected:
    void replay(QuillonSettings settings, std::uint64_t seed_offset) {
        const std::uint64_t events = env_number("QUILLON_REPLAY_EVENTS", 100'000);
        const std::uint64_t seed = env_number("QUILLON_REPLAY_SEED", 27) + seed_offset;
        start(settings);
        run_replay(desk, context(), settings, seed, events);
    }
};

TEST_F(RandomReplayTest, TheFieldShowsWhatTheHookBelievesAndNoKeyStaysDown) {
    QuillonSettings settings = default_settings();
    settings.autoEnglish = false;
    replay(std::move(settings), 0);
}

TEST_F(RandomReplayTest, TheSameWithEnglishWordsRestored) { replay(default_settings(), 1); }

}  // namespace
}  // namespace quillon
