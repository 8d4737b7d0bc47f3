// The checks every request passes before anything of it runs: the Host
// header, the session cookie or the control secret, and for bridge calls the
// page's own origin. They read the one decoded path that routing reads too.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillon {

inline constexpr std::string_view SESSION_COOKIE = "quillon_session";
inline constexpr std::string_view WINDOW_HEADER = "X-Quillon-Window";
inline constexpr std::string_view CONTROL_HEADER = "X-Quillon-Control";
inline constexpr std::string_view CONTROL_PREFIX = "/__control/";
inline constexpr std::string_view BRIDGE_PREFIX = "/__bridge/";
inline constexpr std::string_view LAUNCH_PATH = "/__launch";

// How the person opens the settings window again, as the refusals of a spent
// launch address and of a page of an earlier run name it. The host is the
// same in both programs; each program passes the way it offers.
// Windows: the tray icon's entry.
inline constexpr std::string_view TRAY_WAY_BACK = "từ mục \"Cấu hình\" của biểu tượng Quillon ở khay hệ thống";
// Linux: the typing pad's Ctrl+O plays that entry.
inline constexpr std::string_view TERMINAL_WAY_BACK = "bằng Ctrl+O (\"Cấu hình\") trong terminal của quillon";

// The refusal of a launch address already used (or of an earlier run) and of
// a page without a session of this run, for the person who opened it.
std::string spent_address_text(std::string_view way_back);
// The refusal of a page whose session died with an earlier run.
std::string earlier_run_text(std::string_view way_back);

using NameValues = std::vector<std::pair<std::string, std::string>>;

// What the host knows of a request once its head has arrived.
struct RequestHead {
    std::string method;
    std::string path;  // percent-decoded, without the query
    // False when the target spelled its path with escapes: the host's files
    // and routes have plain names only, so such a path names none of them.
    bool plain_path = true;
    NameValues headers;  // as sent, in order, names in any case
    NameValues query;    // decoded
};

// The values of every header of that name (names compare without case).
std::vector<std::string_view> header_values(const RequestHead& head, std::string_view name);
// The one value of the header, or empty when it is absent or repeated.
std::string_view single_header(const RequestHead& head, std::string_view name);
std::string_view query_value(const RequestHead& head, std::string_view name);

// Compares in a time that does not depend on where they differ.
bool same_secret(std::string_view a, std::string_view b);

// The values of the cookies named `name` in one Cookie header
// ("a=1; b=2"), in order; spaces around pairs are not part of them.
std::vector<std::string_view> cookie_values(std::string_view cookie_header, std::string_view name);

// 64 hexadecimal digits from the system's random source.
std::string random_token();

// The launch secrets handed out and the sessions they opened.
class SessionBook {
public:
    std::string add_launch_secret(std::string_view window_label);
    // The window of the secret, which is used up; empty when it is unknown.
    std::string use_launch_secret(std::string_view secret);
    std::string open_session();
    bool has_session(const RequestHead& head) const;
    // Whether the request carries a session cookie at all, of this run or not.
    static bool names_a_session(const RequestHead& head);

private:
    mutable std::mutex mutex_;
    std::map<std::string, std::string, std::less<>> launch_secrets_;  // secret -> label
    std::set<std::string, std::less<>> sessions_;
};

struct Refusal {
    int status;
    std::string text;
};

struct TrustFacts {
    std::uint16_t port = 0;
    std::string_view control_secret;  // empty: no control channel
    const SessionBook* sessions = nullptr;
    std::string_view way_back = TRAY_WAY_BACK;
};

bool is_own_host(const RequestHead& head, std::uint16_t port);
bool is_own_origin(std::string_view origin, std::uint16_t port);
// Bridge calls come from the page itself. A same-origin EventSource sends
// no Origin; the browser's fetch metadata says instead where it came from.
bool is_bridge_caller(const RequestHead& head, std::uint16_t port);

// Checks the head of every request before its body is read.
std::optional<Refusal> refuse_request(const RequestHead& head, const TrustFacts& trust);

// Whether the JSON text nests arrays and objects deeper than `limit`; reads
// the text once without building anything, so any input is safe to give.
bool nests_deeper_than(std::string_view json, std::size_t limit);

// Why a bridge request's body is refused as JSON, in the page's language: the
// text is not JSON (what is wrong, and where: line and column), or it is JSON
// but not an object. Empty for a JSON object.
std::string json_object_refusal(std::string_view json);

}  // namespace quillon
