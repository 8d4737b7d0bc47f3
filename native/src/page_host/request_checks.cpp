#include "page_host/request_checks.h"

#include <algorithm>
#include <random>

namespace quillon {
namespace {

bool same_name(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::ranges::equal(a, b, [](char x, char y) {
               return (x >= 'A' && x <= 'Z' ? x + 32 : x) == (y >= 'A' && y <= 'Z' ? y + 32 : y);
           });
}

std::string_view trim_spaces(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

}  // namespace

std::vector<std::string_view> header_values(const RequestHead& head, std::string_view name) {
    std::vector<std::string_view> values;
    for (const auto& [key, value] : head.headers)
        if (same_name(key, name)) values.emplace_back(value);
    return values;
}

std::string_view single_header(const RequestHead& head, std::string_view name) {
    const auto values = header_values(head, name);
    return values.size() == 1 ? values.front() : std::string_view{};
}

std::string_view query_value(const RequestHead& head, std::string_view name) {
    for (const auto& [key, value] : head.query)
        if (key == name) return value;
    return {};
}

bool same_secret(std::string_view a, std::string_view b) {
    unsigned char difference = a.size() != b.size();
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) difference |= a[i] ^ b[i];
    return difference == 0;
}

std::vector<std::string_view> cookie_values(std::string_view cookie_header, std::string_view name) {
    std::vector<std::string_view> values;
    while (!cookie_header.empty()) {
        const auto end = cookie_header.find(';');
        const auto pair = trim_spaces(cookie_header.substr(0, end));
        cookie_header = end == std::string_view::npos ? std::string_view{} : cookie_header.substr(end + 1);
        const auto eq = pair.find('=');
        if (eq != std::string_view::npos && trim_spaces(pair.substr(0, eq)) == name)
            values.push_back(trim_spaces(pair.substr(eq + 1)));
    }
    return values;
}

std::string random_token() {
    std::random_device source;
    std::string token;
    constexpr char HEX[] = "0123456789abcdef";
    for (int i = 0; i < 8; ++i) {
        std::uint32_t word = source();
        for (int j = 0; j < 8; ++j, word >>= 4) token += HEX[word & 15];
    }
    return token;
}

std::string SessionBook::add_launch_secret(std::string_view window_label) {
    auto secret = random_token();
    std::lock_guard lock(mutex_);
    launch_secrets_.emplace(secret, std::string(window_label));
    return secret;
}

std::string SessionBook::use_launch_secret(std::string_view secret) {
    std::lock_guard lock(mutex_);
    const auto found =
        std::ranges::find_if(launch_secrets_, [&](const auto& entry) { return same_secret(entry.first, secret); });
    if (found == launch_secrets_.end()) return {};
    auto label = found->second;
    launch_secrets_.erase(found);
    return label;
}

std::string SessionBook::open_session() {
    auto session = random_token();
    std::lock_guard lock(mutex_);
    sessions_.insert(session);
    return session;
}

bool SessionBook::has_session(const RequestHead& head) const {
    std::lock_guard lock(mutex_);
    for (const auto header : header_values(head, "Cookie"))
        for (const auto value : cookie_values(header, SESSION_COOKIE))
            if (std::ranges::any_of(sessions_, [&](const std::string& s) { return same_secret(s, value); }))
                return true;
    return false;
}

bool SessionBook::names_a_session(const RequestHead& head) {
    return std::ranges::any_of(header_values(head, "Cookie"),
                               [](std::string_view header) { return !cookie_values(header, SESSION_COOKIE).empty(); });
}

bool is_own_host(const RequestHead& head, std::uint16_t port) {
    if (header_values(head, "Host").size() != 1) return false;
    const auto host = single_header(head, "Host");
    const auto port_text = ":" + std::to_string(port);
    return host == "127.0.0.1" + port_text || host == "localhost" + port_text;
}

bool is_own_origin(std::string_view origin, std::uint16_t port) {
    const auto port_text = ":" + std::to_string(port);
    return origin == "http://127.0.0.1" + port_text || origin == "http://localhost" + port_text;
}

bool is_bridge_caller(const RequestHead& head, std::uint16_t port) {
    const auto origins = header_values(head, "Origin");
    if (!origins.empty()) return origins.size() == 1 && is_own_origin(origins.front(), port);
    return head.method == "GET" && single_header(head, "Sec-Fetch-Site") == "same-origin";
}

std::optional<Refusal> refuse_request(const RequestHead& head, const TrustFacts& trust) {
    if (!is_own_host(head, trust.port)) return Refusal{421, "Wrong host"};
    if (head.plain_path && head.path == LAUNCH_PATH) return std::nullopt;
    if (head.plain_path && head.path.starts_with(CONTROL_PREFIX)) {
        if (trust.control_secret.empty()) return Refusal{404, "Not found"};
        if (!same_secret(single_header(head, CONTROL_HEADER), trust.control_secret) ||
            !header_values(head, "Origin").empty())
            return Refusal{403, "Forbidden"};
        return std::nullopt;
    }
    if (!trust.sessions || !trust.sessions->has_session(head)) {
        // A tab left open from an earlier run of the program: its session
        // died with that run, and the user should hear what to do.
        if (SessionBook::names_a_session(head)) return Refusal{403, std::string(STALE_SESSION_TEXT)};
        return Refusal{403, std::string(STALE_PAGE_TEXT)};
    }
    // Held on the decoded path whatever its spelling: a bridge route spelled
    // with escapes is refused by routing too, but never gets past this first.
    if (head.path.starts_with(BRIDGE_PREFIX) && !is_bridge_caller(head, trust.port))
        return Refusal{403, "Forbidden"};
    return std::nullopt;
}

bool nests_deeper_than(std::string_view json, std::size_t limit) {
    std::size_t depth = 0;
    bool in_string = false, escaped = false;
    for (const char c : json) {
        if (in_string) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                in_string = false;
            continue;
        }
        if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return true;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return false;
}

}  // namespace quillon
