/*
 * Tests the page asset helpers: with_bridge, which puts a nonce'd bridge script at the top of a
 * page's head and adds the nonce to every script tag; content_type_of; and brotli_decompress on
 * damaged input. A fixture test then fetches every packed file from a running host and checks that
 * it equals the file on disk. HTML pages are rebuilt through with_bridge, using the nonce the host
 * put in its Content-Security-Policy.
 */
#include <gtest/gtest.h>

#include "page_host_fixture.h"
#include "page_host/page_assets.h"

namespace quillon {
namespace {

TEST(PageAssets, BridgeGoesFirstInTheHeadAndEveryScriptGetsTheNonce) {
    // The rows show where the bridge goes: right after an opening head tag, in any case and with
    // attributes; otherwise right after the doctype, since a <header> is not a head; otherwise at
    // the very start. <scripts> and <noscript> get no nonce.
    const std::pair<std::string_view, std::string_view> rows[] = {
        {"<!DOCTYPE html><html><head><title>t</title><script src=\"a.js\"></script></head></html>",
         "<!DOCTYPE html><html><head>BRIDGE<title>t</title><script nonce=\"N\" src=\"a.js\"></script></head></html>"},
        {"<HTML><HEAD lang=\"vi\">\n<SCRIPT>go()</SCRIPT></HEAD>",
         "<HTML><HEAD lang=\"vi\">BRIDGE\n<SCRIPT nonce=\"N\">go()</SCRIPT></HEAD>"},
        {"<!doctype html><header>x</header><script>go()</script>",
         "<!doctype html>BRIDGE<header>x</header><script nonce=\"N\">go()</script>"},
        {"<p>no head</p>", "BRIDGE<p>no head</p>"},
        {"<head><scripts></scripts><noscript></noscript></head>",
         "<head>BRIDGE<scripts></scripts><noscript></noscript></head>"},
    };
    for (const auto& [page, expected] : rows) {
        std::string wanted(expected);
        // BRIDGE marks where the expected bridge script goes, and 6 is its length.
        wanted.replace(wanted.find("BRIDGE"), 6, "<script nonce=\"N\">bridge()</script>");
        EXPECT_EQ(with_bridge(page, "bridge()", "N"), wanted) << page;
    }
}

TEST(PageAssets, ContentTypesFollowTheExtension) {
    EXPECT_EQ(content_type_of("/index.html"), "text/html; charset=utf-8");
    EXPECT_EQ(content_type_of("/main.js"), "text/javascript; charset=utf-8");
    EXPECT_EQ(content_type_of("/styles.css"), "text/css; charset=utf-8");
    EXPECT_EQ(content_type_of("/logo.png"), "image/png");
    EXPECT_EQ(content_type_of("/favicon.ico"), "image/x-icon");
    // An extension without a known type yields an empty string.
    EXPECT_EQ(content_type_of("/notes.txt"), "");
}

TEST(PageAssets, DamagedBrotliIsAnErrorNotAPage) {
    const std::uint8_t garbage[] = {0xff, 0xff, 0xff, 0xff, 0x00, 0x12};
    // Input that is not a valid brotli stream gives an empty optional rather than partial output.
    EXPECT_EQ(brotli_decompress(garbage), std::nullopt);
}

// What the host sends is the page file itself; a page also gets the bridge
// at the top of its head, nonces on its scripts and a policy naming them.
}  // namespace
}  // namespace quillon

namespace quillon::testing {
namespace {

TEST_F(PageHostTest, ServedAssetsAreThePageFilesWithTheBridgeInPages) {
    const auto page = open_page("main");
    for (const auto& [path, file_name] : page_files()) {
        const auto file = read_file(file_name);
        const auto result = client().Get(path, {{"Cookie", page.cookie}});
        ASSERT_TRUE(result) << path;
        EXPECT_EQ(result->get_header_value("Content-Type"), content_type_of(path));
        EXPECT_EQ(result->get_header_value("X-Content-Type-Options"), "nosniff");
        if (!path.ends_with(".html")) {
            EXPECT_EQ(result->body, file) << path;
            continue;
        }
        const auto policy = result->get_header_value("Content-Security-Policy");
        const auto nonce_at = policy.find("'nonce-");
        ASSERT_NE(nonce_at, std::string::npos) << policy;
        // "'nonce-" is 7 characters long, so the nonce runs from there to the next quote.
        const auto nonce = policy.substr(nonce_at + 7, policy.find('\'', nonce_at + 7) - nonce_at - 7);
        EXPECT_GE(nonce.size(), 32u);
        // 17 is the length of "style-src 'self' ", so the first 'unsafe-inline' must be the one
        // inside the style directive, and no directive before style-src contains it.
        EXPECT_EQ(policy.find("'unsafe-inline'"), policy.find("style-src 'self' 'unsafe-inline'") + 17) << policy;
        std::string script(context.bridge_script);
        script.replace(script.find(NATIVE_BRIDGE_WINDOW_TOKEN), NATIVE_BRIDGE_WINDOW_TOKEN.size(),
                       path == "/index.html" ? page.token : window_token("osd", page.cookie));
        EXPECT_EQ(result->body, with_bridge(file, script, nonce)) << path;
        const auto head = result->body.find("<head>");
        // 6 is the length of "<head>": the nonce'd bridge script, matched on its first 40
        // characters, must begin right after the tag.
        EXPECT_EQ(result->body.find("<script nonce=\"" + nonce + "\">" + script.substr(0, 40)), head + 6) << path;
    }
}

}  // namespace
}  // namespace quillon::testing
