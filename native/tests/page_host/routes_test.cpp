/*
 * Tests route_request, which takes a request head, its body and the RouteTables and returns either
 * an Answer to send now or a UiCall to run on the UI loop. The fixture builds the tables for each
 * test from the app context, its prepared page files, the handlers, the session book, the event
 * fanout and the window-token map. Tests set handler functions before routing. The tests cover
 * page files with and without Brotli, bridge and control paths, refused JSON bodies with a reason
 * and a position, and the one-use launch redirect.
 */
#include "page_host/routes.h"

#include <gtest/gtest.h>

#include "support/request_head.h"

namespace quillon {
namespace {

class RoutesTest : public ::testing::Test {
protected:
    // Members are initialized in declaration order, and tables is built from every member above
    // it, so it must stay declared last.
    AppConfig context = build_app_context();
    std::vector<PageFile> files = prepare_page_files(context);
    PageHostHandlers handlers;
    SessionBook sessions;
    EventFanout events{std::chrono::hours(1)};
    // Window names map to tokens. A bridge request acts as a window only when its X-Quillon-Window
    // header carries that window's token, and the served index.html has "maintoken" written in.
    // std::less<> lets lookups use a string_view.
    std::map<std::string, std::string, std::less<>> tokens{{"main", "maintoken"}, {"osd", "osdtoken"}};
    RouteTables tables{context, files, handlers, sessions, events, tokens};

    Answer answer(const RouteOutcome& outcome) {
        // A UiCall outcome gives status -1 instead of throwing, so the row fails on its status
        // with its name shown.
        const auto* found = std::get_if<Answer>(&outcome);
        return found ? *found : Answer{-1, "", "", {}, {}, false};
    }
    static std::string header(const Answer& answer, std::string_view name) {
        // Names compare exactly, with case counting. The first match wins, and a missing header
        // gives the empty string.
        for (const auto& [key, value] : answer.headers)
            if (key == name) return value;
        return {};
    }
};

// The stored Brotli bytes go out as they are to a browser that accepts them;
// any other client gets the text decompressed once; pages always go plain,
// with the bridge written in.
TEST_F(RoutesTest, PageFilesGoOutAsStoredWhenTheClientAcceptsBrotli) {
    const auto* script = find_page_file(files, "/main.js");
    // The test needs the decompressed text to compare against, so it stops if the file has none.
    ASSERT_TRUE(script && script->plain);
    const auto brotli =
        answer(route_request(head_of("GET", "/main.js", {{"Accept-Encoding", "gzip, deflate, br"}}), "", tables));
    EXPECT_EQ(brotli.status, 200);
    EXPECT_EQ(header(brotli, "Content-Encoding"), "br");
    // Equal data pointers show the body views the stored Brotli bytes instead of a copy of them.
    EXPECT_EQ(brotli.fixed_body.data(), reinterpret_cast<const char*>(script->brotli.data())) << "no copy";
    // A weight of zero, in any spelling, refuses br just as leaving it out does. Each of these
    // clients gets the plain text with no Content-Encoding.
    for (const std::string_view accept : {"", "gzip", "br;q=0", "br;q=0.0, gzip"}) {
        const auto plain =
            answer(route_request(head_of("GET", "/main.js", {{"Accept-Encoding", std::string(accept)}}), "", tables));
        EXPECT_EQ(header(plain, "Content-Encoding"), "") << accept;
        EXPECT_EQ(plain.fixed_body, *script->plain) << accept;
    }
    // An HTML page goes out plain even when br is accepted, carrying the main window's token and a
    // Content-Security-Policy with a nonce.
    const auto page = answer(route_request(head_of("GET", "/index.html", {{"Accept-Encoding", "br"}}), "", tables));
    EXPECT_EQ(header(page, "Content-Encoding"), "");
    EXPECT_NE(page.body.find("maintoken"), std::string::npos);
    EXPECT_NE(header(page, "Content-Security-Policy").find("nonce-"), std::string::npos);
}

TEST(AcceptsBrotli, ReadsTheTokenAndItsWeight) {
    // br must be a whole token ("brotli" does not count), "*" does not count either, and only a
    // zero weight turns an offered br down.
    const std::pair<std::string_view, bool> rows[] = {
        {"br", true},       {"gzip, deflate, br, zstd", true},
        {"br;q=0.5", true}, {" br ; q=1", true},
        {"br;q=0", false},  {"br;q=0.000", false},
        {"gzip", false},    {"brotli", false},
        {"", false},        {"*", false},
    };
    for (const auto& [header, accepted] : rows) EXPECT_EQ(accepts_brotli(header), accepted) << header;
}

TEST_F(RoutesTest, WhatEachRequestGets) {
    handlers.invoke = [](std::string_view, std::string_view, std::string_view) { return Result<std::string>{}; };
    const NameValues page{{"X-Quillon-Window", "maintoken"}};
    struct Row {
        std::string what;
        RequestHead head;
        std::string body;
        int status;  // 0: a call for the UI loop
        std::string text;
    };
    // The 100 nested arrays inside args take the body well past 64 levels, so it is refused with
    // 400 before any handler runs.
    const std::string deep = R"({"command":"echo","args":{"a":)" + std::string(100, '[') + std::string(100, ']') + "}}";
    // The escaped invoke path gets 404 here. A control name that is empty or holds a path is not
    // found. An unknown launch secret gets the tray way-back text. The made-up window operation is
    // 1 MiB long, but the reply echoes only "window." and 41 characters of it, then an ellipsis.
    const Row rows[] = {
        {"invoke", head_of("POST", "/__bridge/invoke", page), R"({"command":"echo"})", 0, ""},
        {"invoke too deep", head_of("POST", "/__bridge/invoke", page), deep, 400,
         "The request nests deeper than 64 levels"},
        {"invoke of another window", head_of("POST", "/__bridge/invoke", {{"X-Quillon-Window", "nope"}}),
         R"({"command":"echo"})", 403, "Forbidden"},
        {"invoke spelled with escapes", head_of("POST", "/__bridge/invoke", page, false), R"({"command":"echo"})", 404,
         "Not found"},
        {"invoke by GET", head_of("GET", "/__bridge/invoke", page), "", 404, "Not found"},
        {"control", head_of("POST", "/__control/state"), "", 0, ""},
        {"control with a path for a name", head_of("POST", "/__control/../x"), "", 404, "Not found"},
        {"control with no name", head_of("POST", "/__control/"), "", 404, "Not found"},
        {"control too deep", head_of("POST", "/__control/state"), std::string(65, '[') + std::string(65, ']'), 400,
         "The request nests deeper than 64 levels"},
        {"a page file spelled with escapes", head_of("GET", "/index.html", {}, false), "", 404, "Not found"},
        {"an unknown file", head_of("GET", "/secret.txt"), "", 404, "Not found"},
        {"an unknown launch secret", head_of("GET", "/__launch"), "", 403, spent_address_text(TRAY_WAY_BACK)},
        {"a window operation the page made up, echoed by its start", head_of("POST", "/__bridge/window", page),
         R"({"operation":")" + std::string(1 << 20, 'o') + "\"}", 403,
         "The operation window." + std::string(41, 'o') + "… is not allowed for the window main"},
    };
    for (const auto& row : rows) {
        const auto outcome = route_request(row.head, row.body, tables);
        // A status of 0 marks rows that should become a UiCall; for those only the kind of outcome
        // is checked.
        if (row.status == 0) {
            EXPECT_TRUE(std::holds_alternative<UiCall>(outcome)) << row.what;
            continue;
        }
        const auto got = answer(outcome);
        EXPECT_EQ(got.status, row.status) << row.what;
        EXPECT_EQ(got.body, row.text) << row.what;
    }
}

// The page shows why its call was refused: in its own language, what is
// wrong with the JSON and where (columns count characters), or that valid
// JSON is not an object.
TEST_F(RoutesTest, ABridgeBodyThatIsNoJsonObjectIsRefusedWithTheReasonAndWhere) {
    handlers.invoke = [](std::string_view, std::string_view, std::string_view) { return Result<std::string>{}; };
    const std::string invalid = "Yêu cầu không phải là JSON hợp lệ: ";
    const std::string not_object = "Yêu cầu không phải là một đối tượng JSON.";
    const std::string lone = "có một nửa cặp thay thế UTF-16 (\\uD800–\\uDFFF) đứng lẻ";
    const std::pair<std::string, std::string> rows[] = {
        {R"({"command":"save_settings","args":{"newSettings":{"inputMethod":"\ud800"}}})",
         invalid + lone + " (dòng 1, cột 72)."},
        {R"({"command":"add_abbreviation","args":{"trigger":"a\udc00","replacement":"b"}})",
         invalid + lone + " (dòng 1, cột 56)."},
        {"{\"command\":\"log_js\",\"args\":{\"msg\":\"a\xFF\"}}",
         invalid + "có byte không phải UTF-8 (dòng 1, cột 37)."},
        {R"({"command":"echo","args":{"n":1e400}})", invalid + "có số quá lớn (dòng 1, cột 35)."},
        {R"({"command":"echo","args":{"n":NaN}})", invalid + "sai cú pháp (dòng 1, cột 31)."},
        {R"({"command":"echo",})", invalid + "sai cú pháp (dòng 1, cột 19)."},
        {"{\"command\":\"echo\",\n\"args\": {\"a\": \"việt\", \"b\": NaN}}", invalid + "sai cú pháp (dòng 2, cột 28)."},
        {R"({"command":"echo")", invalid + "văn bản dừng giữa chừng (dòng 1, cột 18)."},
        {"", invalid + "không có nội dung (dòng 1, cột 1)."},
        {R"("light")", not_object},
        {" [] ", not_object},
        {"1", not_object},
        {"null", not_object},
    };
    const NameValues page{{"X-Quillon-Window", "maintoken"}};
    for (const auto& [body, text] : rows) {
        // Both bridge paths must refuse the same body with the same status and text.
        for (const std::string_view path : {"/__bridge/invoke", "/__bridge/theme"}) {
            const auto got = answer(route_request(head_of("POST", std::string(path), page), body, tables));
            EXPECT_EQ(got.status, 400) << path << " " << body;
            EXPECT_EQ(got.body, text) << path << " " << body;
        }
    }
}

TEST_F(RoutesTest, TheLaunchSecretSetsTheCookieAndSendsToThePageOnce) {
    auto head = head_of("GET", "/__launch");
    // The secret is made for the "osd" window and passed as the query's secret value.
    head.query = {{"secret", sessions.add_launch_secret("osd")}};
    const auto first = answer(route_request(head, "", tables));
    EXPECT_EQ(first.status, 303);
    // The redirect goes to the named window's page, and Set-Cookie opens a session. A second
    // request with the same secret is refused with 403 because the secret is spent.
    EXPECT_EQ(header(first, "Location"), "/osd.html");
    EXPECT_TRUE(header(first, "Set-Cookie").starts_with("quillon_session="));
    EXPECT_EQ(answer(route_request(head, "", tables)).status, 403);
}

}  // namespace
}  // namespace quillon
