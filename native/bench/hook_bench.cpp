// The keyboard hook's decision for one key-down, as the system times it: a
// low-level hook that overruns the system's limit is silently removed. Runs
// the real procedure on the stand-in desktop, with an input port that only
// counts, over real Vietnamese text typed in Telex.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/input_codes.h"
#include "testing/standin/desktop.h"
#include "testing/standin/desktop_layout.h"
#include "hook/foreground.h"
#include "hook/hook_procs.h"
#include "hook/keyboard_side.h"
#include "app/program_context.h"

namespace quillon {
namespace {

// A paragraph of ordinary prose, typed in Telex.
constexpr const char* TELEX_TEXT =
    "tieengs vieetj laf ngoon nguwx cuar nguwowif vieetj vaf laf ngoon nguwx chinhs thuwcs "
    "taij vieetj nam. ddaay laf tieengs mej ddeer cuar khoangr chins muwowi phaanf trawebm "
    "daan soos vieetj nam, cungx nhuw cuar hown boosn trieeuj nguwowif vieetj hair ngoaij. "
    "chuwx vieetj hieenj nay duwaj treen baxng chuwx cais la tinh, cos theem caxc daaus "
    "ddeer ghi thanh ddieeuj vaf moojt soos chuwx caix rieeng. ";

class CountingInput final : public InputPort {
public:
    std::uint32_t send_input(std::span<const KeyInputRecord> records) override {
        return static_cast<std::uint32_t>(records.size());
    }
};

struct BenchSide {
    Desktop& desk = standin_desktop();
    CountingInput input;
    std::optional<ScopedProgramContext> scoped;
    std::vector<std::uint16_t> keys;

    BenchSide() {
        desk.unhook();
        desk.reset();
        Ports bench_ports = desk.ports();
        bench_ports.input = &input;
        scoped.emplace(bench_ports);
        {
            HookStateGuard guard = lock_hook_state();
            guard.create_if_absent(prepare_settings(default_settings()), {});
        }
        for (const char c : std::string(TELEX_TEXT)) keys.push_back(us_layout_key(static_cast<char32_t>(c))->vk);
        desk.open_app("notepad.exe");
    }

    ~BenchSide() { scoped.reset(); }

    // One key-down and its key-up; only the key-down is timed. Behind own
    // input, the key finds a record of its own still on its way, sent just now.
    std::chrono::nanoseconds press(std::uint16_t vk, bool behind_own_input = false) {
        if (behind_own_input) {
            ProgramContext& context = scoped->context();
            context.injected_in_flight.store(1);
            context.last_send_ms.store(now_ms(context));
        }
        KeyHookEvent event;
        event.vk_code = vk;
        event.scan_code = us_scan_code(vk);
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(keyboard_hook_proc(0, hook_msg::key_down, event));
        const auto elapsed = std::chrono::steady_clock::now() - start;
        event.flags = key_flag::up;
        keyboard_hook_proc(0, hook_msg::key_up, event);
        // Own records would come back through the hook; none are kept in flight here.
        scoped->context().injected_in_flight.store(0);
        return std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed);
    }
};

void report(benchmark::State& state, std::chrono::nanoseconds worst) {
    state.counters["worst_us"] = static_cast<double>(worst.count()) / 1000.0;
}

// Types the paragraph over and over, one timed key-down an iteration.
void time_typing(benchmark::State& state, BenchSide& side, bool behind_own_input = false) {
    std::size_t next = 0;
    std::chrono::nanoseconds worst{0};
    for (auto _ : state) {
        const auto elapsed = side.press(side.keys[next], behind_own_input);
        next = (next + 1) % side.keys.size();
        worst = std::max(worst, elapsed);
        state.SetIterationTime(std::chrono::duration<double>(elapsed).count());
    }
    report(state, worst);
}

void BM_KeyDownDecision(benchmark::State& state) {
    BenchSide side;
    time_typing(state, side);
}
BENCHMARK(BM_KeyDownDecision)->UseManualTime();

// The same paragraph with every key typed while own input is still on its
// way: the keys that pass are held back and injected again, and each key is
// read four ways (Shift and Caps Lock as the keyboard state has them, and
// turned), since a Shift or Caps Lock held back may not have reached it yet.
void BM_KeyDownBehindOwnInput(benchmark::State& state) {
    BenchSide side;
    time_typing(state, side, true);
}
BENCHMARK(BM_KeyDownBehindOwnInput)->UseManualTime();

// A held key: the keys from the 1 025th to the 2 048th of one word, each
// timed through the whole decision. The word is then ended and its first
// 1 024 keys typed again, untimed.
void BM_HeldKeyDecision(benchmark::State& state) {
    constexpr std::size_t FROM = 1024;
    constexpr std::size_t TO = 2048;
    BenchSide side;
    const std::uint16_t key = us_layout_key(U'a')->vk;
    const std::uint16_t space = us_layout_key(U' ')->vk;
    std::size_t length = 0;
    std::chrono::nanoseconds worst{0};
    for (auto _ : state) {
        if (length == TO) {
            side.press(space);
            length = 0;
        }
        for (; length < FROM; ++length) side.press(key);
        const auto elapsed = side.press(key);
        ++length;
        worst = std::max(worst, elapsed);
        state.SetIterationTime(std::chrono::duration<double>(elapsed).count());
    }
    report(state, worst);
}
BENCHMARK(BM_HeldKeyDecision)->UseManualTime();

// A key-down that finds another window in front, with `entries` games in the
// system's list as read at the start. With `overdue` set the list is more than
// five minutes old: the hook still only looks it up (the refresher, a thread
// of its own, reads it again), so the cost is the same either way.
void BM_ForegroundChange(benchmark::State& state) {
    const auto entries = state.range(0);
    const bool overdue = state.range(1) != 0;
    BenchSide side;
    for (std::int64_t i = 0; i < entries; ++i) {
        const std::string number = std::to_string(i);
        const std::u16string digits(number.begin(), number.end());
        side.desk.registry().put_text(std::u16string(GAME_CONFIG_STORE_KEY) + u"\\" + digits + u"_0123456789abcdef",
                                      GAME_CONFIG_PATH_VALUE,
                                      u"D:\\Library\\Some Long Game Folder " + digits + u"\\bin\\game.exe");
    }
    refresh_game_list(side.scoped->context());
    if (overdue) side.desk.advance_ms(GAME_CONFIG_REFRESH_MS + 1);
    const WindowHandle first = side.desk.foreground();
    const WindowHandle second = side.desk.open_app("writer.exe");
    std::chrono::nanoseconds worst{0};
    bool on_first = false;
    for (auto _ : state) {
        side.desk.focus(on_first ? second : first);
        on_first = !on_first;
        const auto elapsed = side.press('A');
        worst = std::max(worst, elapsed);
        state.SetIterationTime(std::chrono::duration<double>(elapsed).count());
    }
    report(state, worst);
}
BENCHMARK(BM_ForegroundChange)->ArgsProduct({{0, 4096}, {0, 1}})->ArgNames({"entries", "overdue"})->UseManualTime();

// Key-downs while the settings change again and again with 100 000
// abbreviations, as an import of a long list does. Each change builds an
// engine for them; the worst key shows whether a key ever waited for one.
void BM_KeyDuringSettingsChange(benchmark::State& state) {
    BenchSide side;
    QuillonSettings settings = default_settings();
    for (int i = 0; i < 100'000; ++i) {
        const std::string number = std::to_string(i);
        settings.abbreviations.push_back(AbbreviationEntry::make("abbreviation " + number, "its long form " + number));
    }
    std::atomic<bool> stop{false};
    std::thread changes([&] {
        while (!stop.load()) update_keyboard_settings(settings.clone());
    });
    time_typing(state, side);
    stop.store(true);
    changes.join();
}
BENCHMARK(BM_KeyDuringSettingsChange)->UseManualTime();

}  // namespace
}  // namespace quillon

BENCHMARK_MAIN();
