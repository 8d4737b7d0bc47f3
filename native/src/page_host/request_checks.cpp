/*
 * Decides whether a request to the page host goes through, and keeps the secrets that decide it.
 * SessionBook holds one-time launch secrets and the session tokens given in exchange for them,
 * under a mutex. refuse_request checks in order: the Host header, the launch path, the control
 * prefix, the session cookie and, for bridge routes, the caller's origin. The header and cookie
 * helpers feed those checks. The JSON helpers judge a request body and turn the parser's first
 * fault into a readable reason with line and column.
 */
#include "page_host/request_checks.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <random>

#include "text/utf.h"

namespace quillon {
namespace {

// Case folding is ASCII only: 'A' to 'Z' gain 32, and every other byte must match exactly.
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

// Reads a text as JSON to its first fault, building nothing, and keeps where
// the reader stopped and why.
class FirstFault final : public nlohmann::json_sax<nlohmann::json> {
public:
    // Each event returns true, so reading goes on without storing anything; only a fault stops it.
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    // Returning false ends the parse at the first fault, so sax_parse reports failure.
    bool parse_error(std::size_t read, const std::string&, const nlohmann::detail::exception& fault) override {
        // The reader counts the bytes it read, the faulty one included (or
        // one past the end when the text stopped too early).
        offset = read > 0 ? read - 1 : 0;
        id = fault.id;
        what = fault.what();
        return false;
    }

    std::size_t offset = 0;
    int id = 0;
    std::string what;
};

// What is wrong, in the words of a person who never saw the reader's.
std::string_view fault_reason(const FirstFault& fault, std::string_view json) {
    // The checks run in order and the first that applies gives the reason. An empty body is named
    // before anything the parser said, and any unmatched fault falls to the general syntax text.
    const auto says = [&](std::string_view words) { return fault.what.find(words) != std::string::npos; };
    if (json.empty()) return "không có nội dung";
    if (says("surrogate")) return "có một nửa cặp thay thế UTF-16 (\\uD800–\\uDFFF) đứng lẻ";
    if (says("UTF-8")) return "có byte không phải UTF-8";
    if (fault.id == 406) return "có số quá lớn";
    if (says("control character")) return "có ký tự điều khiển chưa được thoát trong chuỗi";
    if (says("end of input")) return "văn bản dừng giữa chừng";
    return "sai cú pháp";
}

// "dòng L, cột C" of a byte offset, counting characters, from 1.
std::string line_and_column(std::string_view text, std::size_t offset) {
    offset = std::min(offset, text.size());
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else if (!is_utf8_continuation(static_cast<unsigned char>(text[i]))) {
            ++column;
        }
    }
    return "dòng " + std::to_string(line) + ", cột " + std::to_string(column);
}

}  // namespace

// Used when a request carries no session cookie at all, such as a launch address opened a second
// time.
std::string spent_address_text(std::string_view way_back) {
    return "Địa chỉ này không còn dùng được: mỗi lần cửa sổ cấu hình mở, Quillon cho nó một địa chỉ mới, chỉ "
           "dùng được một lần. Hãy mở lại cửa sổ cấu hình " +
           std::string(way_back) + ".";
}

// Used when a request carries a session cookie that this run never issued.
std::string earlier_run_text(std::string_view way_back) {
    return "Trang này thuộc về một lần chạy trước của Quillon. Hãy đóng thẻ này và mở lại " + std::string(way_back) +
           ".";
}

// Collects every header of that name, in any case, in the order head.headers keeps; an absent
// header gives an empty list.
std::vector<std::string_view> header_values(const RequestHead& head, std::string_view name) {
    std::vector<std::string_view> values;
    for (const auto& [key, value] : head.headers)
        if (same_name(key, name)) values.emplace_back(value);
    return values;
}

// Empty both when the header is missing and when it appears more than once, so a repeated header
// never equals a non-empty expected value.
std::string_view single_header(const RequestHead& head, std::string_view name) {
    const auto values = header_values(head, name);
    return values.size() == 1 ? values.front() : std::string_view{};
}

// The name must match exactly and the first match wins; a missing parameter reads the same as an
// empty one.
std::string_view query_value(const RequestHead& head, std::string_view name) {
    for (const auto& [key, value] : head.query)
        if (key == name) return value;
    return {};
}

// Reads every byte up to the shorter length instead of stopping at the first difference. A length
// difference alone makes it false: "ab" against "abc" fails.
bool same_secret(std::string_view a, std::string_view b) {
    unsigned char difference = a.size() != b.size();
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) difference |= a[i] ^ b[i];
    return difference == 0;
}

// Splits on ';', trims spaces and tabs, and compares names exactly. For "theme=dark; s=1; s=2" and
// name "s", this gives {"1", "2"}; a piece without '=' is skipped.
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

// Eight 32-bit draws from std::random_device, each written as 8 hex digits lowest nibble first,
// make a 64-character lowercase token.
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

// The token is made before the lock is taken, so only the insert is serialized.
std::string SessionBook::add_launch_secret(std::string_view window_label) {
    auto secret = random_token();
    std::lock_guard lock(mutex_);
    launch_secrets_.emplace(secret, std::string(window_label));
    return secret;
}

// Spends the secret: the entry is erased on first use, so a second use returns empty, just as an
// unknown secret does.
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

// True if any Cookie header holds a cookie of that name equal to any open session; several such
// cookies are each tried.
bool SessionBook::has_session(const RequestHead& head) const {
    std::lock_guard lock(mutex_);
    for (const auto header : header_values(head, "Cookie"))
        for (const auto value : cookie_values(header, SESSION_COOKIE))
            if (std::ranges::any_of(sessions_, [&](const std::string& s) { return same_secret(s, value); }))
                return true;
    return false;
}

// Looks only at whether a cookie of that name is present, whatever its value. refuse_request uses
// this to tell a page from an earlier run from one that never had a session.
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

// An Origin header, when present, must be the only one and must be the host's own. Without one,
// only a GET marked same-origin by Sec-Fetch-Site passes.
bool is_bridge_caller(const RequestHead& head, std::uint16_t port) {
    const auto origins = header_values(head, "Origin");
    if (!origins.empty()) return origins.size() == 1 && is_own_origin(origins.front(), port);
    return head.method == "GET" && single_header(head, "Sec-Fetch-Site") == "same-origin";
}

// The order matters. The Host check covers every path. The launch path then needs nothing more,
// since it hands out sessions. The control channel is judged by its secret alone, never by a
// session.
std::optional<Refusal> refuse_request(const RequestHead& head, const TrustFacts& trust) {
    if (!is_own_host(head, trust.port)) return Refusal{421, "Wrong host"};
    if (head.plain_path && head.path == LAUNCH_PATH) return std::nullopt;
    if (head.plain_path && head.path.starts_with(CONTROL_PREFIX)) {
        // With no control secret set, the prefix answers as if nothing were there.
        if (trust.control_secret.empty()) return Refusal{404, "Not found"};
        if (!same_secret(single_header(head, CONTROL_HEADER), trust.control_secret) ||
            !header_values(head, "Origin").empty())
            return Refusal{403, "Forbidden"};
        return std::nullopt;
    }
    // A missing session book counts as no session.
    if (!trust.sessions || !trust.sessions->has_session(head)) {
        // A tab left open from an earlier run of the program: its session
        // died with that run, and the user should hear what to do.
        if (SessionBook::names_a_session(head)) return Refusal{403, earlier_run_text(trust.way_back)};
        return Refusal{403, spent_address_text(trust.way_back)};
    }
    // Held on the decoded path whatever its spelling: a bridge route spelled
    // with escapes is refused by routing too, but never gets past this first.
    if (head.path.starts_with(BRIDGE_PREFIX) && !is_bridge_caller(head, trust.port)) return Refusal{403, "Forbidden"};
    return std::nullopt;
}

// Counts brackets outside strings, skipping escaped characters, without checking that the text is
// valid. With limit 2, "[[[" reaches depth 3 and returns true, while ["[[["] stays at depth 1.
// Closers at depth zero are ignored.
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

// Empty when the text is a valid JSON object, otherwise the reason to show. For " [1]" the parse
// succeeds, but the first non-blank character is '[', so the not-an-object text comes back.
std::string json_object_refusal(std::string_view json) {
    FirstFault fault;
    if (!nlohmann::json::sax_parse(json, &fault)) {
        return "Yêu cầu không phải là JSON hợp lệ: " + std::string(fault_reason(fault, json)) + " (" +
               line_and_column(json, fault.offset) + ").";
    }
    // Only the first character tells an object: the text is valid JSON.
    const auto first = json.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos || json[first] != '{') return "Yêu cầu không phải là một đối tượng JSON.";
    return {};
}

}  // namespace quillon
