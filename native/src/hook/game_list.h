// The system's own list of games (the game-configuration store in the
// registry), as the foreground classification consults it. Reading the whole
// list can take a tenth of a second on a long list, more than a key may wait:
// the hook only looks the path up in the list last read, and the list is read
// off the hook thread, once at the keyboard side's start and then by the game
// list refresher, a thread of its own that reads it again every five minutes.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/registry.h"

namespace quillon {

struct KeyboardSideParts;

// The registry key whose subkeys describe the games the system knows.
inline constexpr std::u16string_view GAME_CONFIG_STORE_KEY = u"System\\GameConfigStore\\Children";
inline constexpr std::u16string_view GAME_CONFIG_PATH_VALUE = u"MatchedExeFullPath";
inline constexpr std::uint32_t GAME_CONFIG_MAX_SUBKEYS = 4096;
// The system's list is read again once it is more than this many milliseconds old.
inline constexpr std::uint64_t GAME_CONFIG_REFRESH_MS = 300'000;

// GAME_CONFIG_CACHE: the list as last read, replaced whole under the lock.
// A look-up holds the lock for one binary search and a refresh only for the
// exchange, so that neither waits on the other's registry read.
struct GameConfigCache {
    std::mutex mutex;
    std::uint64_t refreshed_ms = 0;       // now_ms at the end of the last read; 0: never
    std::vector<std::string> game_paths;  // lower-cased full paths, sorted
};

// The thread that keeps the cache fresh, and how it is told to look at the
// clock again or to end. Ended and joined with the keyboard side's parts.
struct GameListRefresher {
    std::mutex mutex;
    std::condition_variable wake;
    bool check_now = false;
    bool stop = false;
    std::thread thread;

    GameListRefresher() = default;
    GameListRefresher(const GameListRefresher&) = delete;
    GameListRefresher& operator=(const GameListRefresher&) = delete;
    ~GameListRefresher();
};

// The values "MatchedExeFullPath" of at most GAME_CONFIG_MAX_SUBKEYS subkeys of
// the store, lower-cased and sorted; empty when the store cannot be opened.
std::vector<std::string> read_game_list(RegistryPort& registry);

// Whether a list stamped `refreshed_ms` is to be read again at `now`; and how
// many milliseconds it has until then (0: now).
bool game_list_due(std::uint64_t refreshed_ms, std::uint64_t now);
std::uint64_t ms_until_game_list_due(std::uint64_t refreshed_ms, std::uint64_t now);

// Reads the list through the parts' registry and puts it in place of the
// cached one, stamped with the time the read ended. A failed open is thus
// remembered for five minutes like a successful read.
void refresh_game_list(KeyboardSideParts& side);

// Refreshes the list when it is due. A read that fails keeps the last
// complete list and is tried again five minutes later. Returns the
// milliseconds until the next refresh is due.
std::uint64_t refresh_game_list_when_due(KeyboardSideParts& side) noexcept;

// Whether the cached list holds the lower-cased path. Reads nothing; a list
// never read holds no path.
bool in_system_game_list(GameConfigCache& cache, std::string_view lower_path);

// Reads the list once when it was never read, then starts the parts'
// refresher unless it runs already. A refresher that cannot be started leaves
// the list as read at the start.
void start_game_list_refresher(KeyboardSideParts& side);

// Makes the refresher look at the clock again now, for a clock that does not
// run by itself (the stand-in desktop's).
void check_game_list_now(KeyboardSideParts& side);

// Ends the refresher and waits for it; a refresh under way is finished first.
void stop_game_list_refresher(KeyboardSideParts& side);

}  // namespace quillon
