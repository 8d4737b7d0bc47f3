#include "hook/game_list.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <functional>
#include <system_error>

#include "hook/keyboard_side_parts.h"
#include "text/chars.h"
#include "text/utf.h"

namespace quillon {

namespace {

std::uint64_t refreshed_ms_of(GameConfigCache& cache) {
    std::lock_guard lock(cache.mutex);
    return cache.refreshed_ms;
}

// 0 stands for never: a read that ends at 0 counts as 1.
std::uint64_t read_stamp(std::uint64_t now) { return now == 0 ? 1 : now; }

void stamp_game_list(GameConfigCache& cache, std::uint64_t now) {
    std::lock_guard lock(cache.mutex);
    cache.refreshed_ms = read_stamp(now);
}

void run_game_list_refresher(KeyboardSideParts& side) {
    GameListRefresher& refresher = side.game_list_refresher;
    std::unique_lock lock(refresher.mutex);
    while (!refresher.stop) {
        lock.unlock();
        const std::uint64_t wait_ms = refresh_game_list_when_due(side);
        lock.lock();
        refresher.wake.wait_for(lock, std::chrono::milliseconds(wait_ms),
                                [&] { return refresher.stop || refresher.check_now; });
        refresher.check_now = false;
    }
}

void end_refresher_thread(GameListRefresher& refresher) {
    {
        std::lock_guard lock(refresher.mutex);
        refresher.stop = true;
    }
    refresher.wake.notify_all();
    if (refresher.thread.joinable()) refresher.thread.join();
}

}  // namespace

GameListRefresher::~GameListRefresher() { end_refresher_thread(*this); }

std::vector<std::string> read_game_list(RegistryPort& registry) {
    std::vector<std::string> paths;
    RegistryKey key = 0;
    if (registry.open_user_key(GAME_CONFIG_STORE_KEY, false, key) == REGISTRY_OK) {
        std::array<char16_t, 128> name{};
        std::array<char16_t, 1024> value{};  // 2048 bytes
        for (std::uint32_t index = 0; index < GAME_CONFIG_MAX_SUBKEYS; ++index) {
            std::uint32_t length = static_cast<std::uint32_t>(name.size());
            if (registry.enum_subkey(key, index, name, length) != REGISTRY_OK) break;
            value.fill(u'\0');
            std::uint32_t size = static_cast<std::uint32_t>(value.size() * sizeof(char16_t));
            const long status = registry.get_text_value(key, std::u16string_view(name.data(), length),
                                                        GAME_CONFIG_PATH_VALUE, value, size);
            if (status != REGISTRY_OK || size < 2) continue;
            const std::size_t units = std::min<std::size_t>(size / 2 - 1, value.size());
            paths.push_back(to_lower_ascii(utf16_to_utf8(std::u16string_view(value.data(), units))));
        }
        registry.close_key(key);
    }
    // Sorted for a binary search at each change of window.
    std::ranges::sort(paths);
    return paths;
}

std::uint64_t ms_until_game_list_due(std::uint64_t refreshed_ms, std::uint64_t now) {
    if (refreshed_ms == 0) return 0;
    // Exactly five minutes old is not yet due; a millisecond more is.
    const std::uint64_t due_at = refreshed_ms + GAME_CONFIG_REFRESH_MS + 1;
    return now >= due_at ? 0 : due_at - now;
}

bool game_list_due(std::uint64_t refreshed_ms, std::uint64_t now) {
    return ms_until_game_list_due(refreshed_ms, now) == 0;
}

void refresh_game_list(KeyboardSideParts& side) {
    std::vector<std::string> paths = read_game_list(*side.ports.registry);
    // A long list takes a while to read; the five minutes start after it.
    const std::uint64_t now = now_ms(side);
    GameConfigCache& cache = side.game_config_cache;
    {
        std::lock_guard lock(cache.mutex);
        cache.game_paths.swap(paths);
        cache.refreshed_ms = read_stamp(now);
    }
    // `paths` now holds the replaced list, freed here with no lock held.
}

std::uint64_t refresh_game_list_when_due(KeyboardSideParts& side) noexcept {
    GameConfigCache& cache = side.game_config_cache;
    try {
        if (game_list_due(refreshed_ms_of(cache), now_ms(side))) {
            try {
                refresh_game_list(side);
            } catch (...) {
                stamp_game_list(cache, now_ms(side));
            }
        }
        return ms_until_game_list_due(refreshed_ms_of(cache), now_ms(side));
    } catch (...) {
        // Not even the clock answered: look again after the usual interval.
        return GAME_CONFIG_REFRESH_MS;
    }
}

bool in_system_game_list(GameConfigCache& cache, std::string_view lower_path) {
    std::lock_guard lock(cache.mutex);
    return std::ranges::binary_search(cache.game_paths, lower_path, std::less<>{});
}

void start_game_list_refresher(KeyboardSideParts& side) {
    if (refreshed_ms_of(side.game_config_cache) == 0) refresh_game_list_when_due(side);
    GameListRefresher& refresher = side.game_list_refresher;
    std::lock_guard lock(refresher.mutex);
    if (refresher.thread.joinable()) return;
    refresher.stop = false;
    try {
        refresher.thread = std::thread(run_game_list_refresher, std::ref(side));
    } catch (const std::system_error& error) {
        log_keyboard_side(std::string("Failed to start the game list refresher: ") + error.what());
    }
}

void check_game_list_now(KeyboardSideParts& side) {
    GameListRefresher& refresher = side.game_list_refresher;
    {
        std::lock_guard lock(refresher.mutex);
        refresher.check_now = true;
    }
    refresher.wake.notify_all();
}

void stop_game_list_refresher(KeyboardSideParts& side) { end_refresher_thread(side.game_list_refresher); }

}  // namespace quillon
