/*
 * Tests the page host's request checks. cookie_values picks out the values of one cookie name. A
 * SessionBook turns a one-use launch secret into a session that the cookie carries. refuse_request
 * gives a status, or none, for each mix of Host, cookie, Origin, method, path spelling and control
 * secret, and its refusal text names the way back given in TrustFacts. nests_deeper_than counts
 * bracket depth in JSON. Each test is a table of rows that pair an input with its expected result,
 * and failures print the row's input or name.
 */
#include "page_host/request_checks.h"

#include <gtest/gtest.h>

#include "support/request_head.h"

namespace quillon {
namespace {

// The port that TrustFacts are built with. Host headers must name this port, and the "another
// port" row with port 1 is refused with 421. The "localhost" row spells the number out literally,
// so it must change along with this value.
constexpr std::uint16_t PORT = 51731;

// The name must match exactly: a prefix or suffix does not count, and neither does the name inside
// another pair's value. Spaces around name and value are trimmed. Repeated pairs give every value
// in order. A pair with no '=' gives nothing, and "name=" gives one empty value.
TEST(CookieValues, ReadsEveryPairOfTheNameAndNothingElse) {
    const struct {
        std::string header;
        std::vector<std::string_view> values;
    } rows[] = {
        {"quillon_session=abc", {"abc"}},
        {"a=1; quillon_session=abc; b=2", {"abc"}},
        {"  quillon_session = abc ;", {"abc"}},
        {"quillon_session=one; quillon_session=two", {"one", "two"}},
        {"quillon_sessionx=abc; xquillon_session=abc", {}},
        {"quillon_session", {}},
        {"quillon_session=", {""}},
        {"a=quillon_session=abc", {}},
        {";;;", {}},
        {"", {}},
    };
    // The header goes into the failure message so that the failing row can be told apart.
    for (const auto& row : rows) EXPECT_EQ(cookie_values(row.header, "quillon_session"), row.values) << row.header;
}

TEST(SessionBook, LaunchSecretsWorkOnceAndOpenASessionThatTheCookieCarries) {
    SessionBook book;
    const auto secret = book.add_launch_secret("main");
    // A secret is spent by its first use. After that, and for an empty secret, the answer is the
    // empty window name, which is how a refusal shows.
    EXPECT_EQ(book.use_launch_secret(secret), "main");
    EXPECT_EQ(book.use_launch_secret(secret), "");
    EXPECT_EQ(book.use_launch_secret(""), "");
    const auto session = book.open_session();
    // The session value is 64 characters long, and the cookie must carry all of it: the row that
    // drops the first character is refused.
    EXPECT_EQ(session.size(), 64u);
    EXPECT_TRUE(book.has_session(head_of("GET", "/", {{"cookie", "x=1; quillon_session=" + session}})));
    // Cookie header names match whatever their case, and every Cookie header is searched. Here the
    // session sits in the second of two headers.
    EXPECT_TRUE(book.has_session(head_of("GET", "/", {{"Cookie", "x=1"}, {"Cookie", "quillon_session=" + session}})));
    EXPECT_FALSE(book.has_session(head_of("GET", "/", {{"Cookie", "quillon_session=" + session.substr(1)}})));
    // Only a header named Cookie counts; X-Cookie is ignored even with a valid session in it.
    EXPECT_FALSE(book.has_session(head_of("GET", "/", {{"X-Cookie", "quillon_session=" + session}})));
}

TEST(RefuseRequest, ChecksTheHostTheSessionTheOriginAndTheControlSecretOnTheDecodedPath) {
    SessionBook book;
    const auto cookie = "quillon_session=" + book.open_session();
    const std::string host = "127.0.0.1:" + std::to_string(PORT);
    // The second field is the control secret. no_control leaves it empty, so control paths answer
    // 404 instead of checking the X-Quillon-Control header.
    const TrustFacts trust{PORT, "secret", &book};
    const TrustFacts no_control{PORT, "", &book};
    struct Row {
        std::string what;
        RequestHead head;
        const TrustFacts* trust;
        int status;  // 0: passes
    };
    const Row rows[] = {
        {"a page file", head_of("GET", "/index.html", {{"Host", host}, {"Cookie", cookie}}), &trust, 0},
        {"localhost", head_of("GET", "/index.html", {{"Host", "localhost:51731"}, {"Cookie", cookie}}), &trust, 0},
        {"no cookie", head_of("GET", "/index.html", {{"Host", host}}), &trust, 403},
        {"no host", head_of("GET", "/index.html", {{"Cookie", cookie}}), &trust, 421},
        {"two hosts", head_of("GET", "/index.html", {{"Host", host}, {"host", host}, {"Cookie", cookie}}), &trust, 421},
        {"another port", head_of("GET", "/index.html", {{"Host", "127.0.0.1:1"}, {"Cookie", cookie}}), &trust, 421},
        {"launch needs no cookie", head_of("GET", "/__launch", {{"Host", host}}), &trust, 0},
        {"launch spelled with escapes", head_of("GET", "/__launch", {{"Host", host}}, false), &trust, 403},
        {"bridge from the page",
         head_of("POST", "/__bridge/invoke", {{"Host", host}, {"Cookie", cookie}, {"Origin", "http://" + host}}),
         &trust, 0},
        {"bridge from elsewhere",
         head_of("POST", "/__bridge/invoke", {{"Host", host}, {"Cookie", cookie}, {"Origin", "http://evil.example"}}),
         &trust, 403},
        {"bridge with two origins",
         head_of("POST", "/__bridge/invoke",
                 {{"Host", host}, {"Cookie", cookie}, {"Origin", "http://" + host}, {"Origin", "http://evil.example"}}),
         &trust, 403},
        {"escaped bridge from elsewhere",
         head_of("POST", "/__bridge/invoke", {{"Host", host}, {"Cookie", cookie}, {"Origin", "http://evil.example"}},
                 false),
         &trust, 403},
        {"event stream of the page",
         head_of("GET", "/__bridge/events", {{"Host", host}, {"Cookie", cookie}, {"Sec-Fetch-Site", "same-origin"}}),
         &trust, 0},
        {"event stream posted",
         head_of("POST", "/__bridge/events", {{"Host", host}, {"Cookie", cookie}, {"Sec-Fetch-Site", "same-origin"}}),
         &trust, 403},
        {"control with its secret",
         head_of("POST", "/__control/state", {{"Host", host}, {"X-Quillon-Control", "secret"}}), &trust, 0},
        {"control with a wrong secret",
         head_of("POST", "/__control/state", {{"Host", host}, {"X-Quillon-Control", "secreT"}}), &trust, 403},
        {"control from a page",
         head_of("POST", "/__control/state",
                 {{"Host", host}, {"X-Quillon-Control", "secret"}, {"Origin", "http://" + host}}),
         &trust, 403},
        {"control spelled with escapes",
         head_of("POST", "/__control/state", {{"Host", host}, {"X-Quillon-Control", "secret"}}, false), &trust, 403},
        {"control when there is none", head_of("POST", "/__control/state", {{"Host", host}, {"X-Quillon-Control", ""}}),
         &no_control, 404},
    };
    for (const auto& row : rows) {
        const auto refusal = refuse_request(row.head, *row.trust);
        // No refusal counts as status 0, matching the table's meaning of 0.
        EXPECT_EQ(refusal ? refusal->status : 0, row.status) << row.what;
    }
}

// A spent launch address and a page of an earlier run are refused with the
// way back that the program which started the host offers, and no other.
TEST(RefuseRequest, NamesTheWayBackOfTheProgramThatStartedTheHost) {
    SessionBook book;
    const std::string host = "127.0.0.1:" + std::to_string(PORT);
    // Without a cookie the request reads as a spent launch address; with a cookie naming an
    // unknown session it reads as a page of an earlier run.
    const auto no_cookie = head_of("GET", "/index.html", {{"Host", host}});
    const auto dead_cookie = head_of("GET", "/index.html", {{"Host", host}, {"Cookie", "quillon_session=old"}});
    const struct {
        std::string_view way_back;
        std::string_view not_named;
    } programs[] = {{TRAY_WAY_BACK, "Ctrl+O"}, {TERMINAL_WAY_BACK, "khay"}};
    for (const auto& program : programs) {
        // The fourth field is the way back that refusal texts name.
        const TrustFacts trust{PORT, "", &book, program.way_back};
        const struct {
            const RequestHead& head;
            std::string text;
        } rows[] = {{no_cookie, spent_address_text(program.way_back)},
                    {dead_cookie, earlier_run_text(program.way_back)}};
        for (const auto& row : rows) {
            const auto refusal = refuse_request(row.head, trust);
            // ASSERT stops the row here, so refusal is never dereferenced when it is empty.
            ASSERT_TRUE(refusal) << program.way_back;
            EXPECT_EQ(refusal->status, 403);
            EXPECT_EQ(refusal->text, row.text);
            EXPECT_NE(refusal->text.find(program.way_back), std::string::npos) << refusal->text;
            EXPECT_EQ(refusal->text.find(program.not_named), std::string::npos) << refusal->text;
        }
    }
    // The exact texts are pinned, so any wording change must be made here too.
    EXPECT_EQ(spent_address_text(TRAY_WAY_BACK),
              "Địa chỉ này không còn dùng được: mỗi lần cửa sổ cấu hình mở, Quillon cho nó một địa chỉ mới, chỉ "
              "dùng được một lần. Hãy mở lại cửa sổ cấu hình từ mục \"Cấu hình\" của biểu tượng Quillon ở khay "
              "hệ thống.");
    EXPECT_EQ(earlier_run_text(TERMINAL_WAY_BACK),
              "Trang này thuộc về một lần chạy trước của Quillon. Hãy đóng thẻ này và mở lại bằng Ctrl+O "
              "(\"Cấu hình\") trong terminal của quillon.");
}

// Depth greater than the limit counts as deeper: "{}" reaches 1 and passes limit 1, while "[[]]"
// reaches 2 and fails it. Brackets inside strings are skipped, and so is an escaped quote. An
// escaped backslash ends the string, so the brackets after it count. 64 unclosed braces reach
// exactly 64, which is not deeper than 64. Five stray closers followed by two openers never get
// past 2.
TEST(NestsDeeperThan, CountsOnlyBracketsOutsideStrings) {
    const struct {
        std::string json;
        std::size_t limit;
        bool deeper;
    } rows[] = {
        {"{}", 1, false},
        {"[[]]", 1, true},
        {R"({"a":[{"b":[]}]})", 4, false},
        {R"({"a":[{"b":[]}]})", 3, true},
        {R"({"a":"[[[[[[[[[[[["})", 1, false},
        {R"({"a":"\"[[[[[[["})", 1, false},
        {R"({"a":"\\"}[[[)", 1, true},
        {std::string(100000, '[') + std::string(100000, ']'), 64, true},
        {std::string(64, '{'), 64, false},
        {"]]]]][[", 2, false},
    };
    // The 200000-character row is cut to 40 characters in the message.
    for (const auto& row : rows)
        EXPECT_EQ(nests_deeper_than(row.json, row.limit), row.deeper) << row.json.substr(0, 40) << " / " << row.limit;
}

}  // namespace
}  // namespace quillon
