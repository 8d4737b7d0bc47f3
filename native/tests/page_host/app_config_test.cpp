/*
 * Checks the application context that build_app_context returns: the identity, the two window
 * configurations with their flags, the per-window operation grants and refusal text, the default
 * icon's pixel buffer, and the packed page assets. Each test builds its own context and only reads
 * its fields, so the tests share no state. The asset test compares against the files the build
 * lists, read through the fixture's page_files and read_file.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "app_config/app_config.h"
#include "app_config/version.h"
#include "page_host/page_assets.h"
#include "page_host_fixture.h"

namespace quillon {
namespace {

TEST(AppConfig, IdentityAndTheTwoWindowsAsDeclared) {
    const auto context = build_app_context();
    EXPECT_EQ(context.identity.identifier, "com.quillon.app");
    EXPECT_EQ(context.identity.product_name, "Quillon");
    EXPECT_EQ(context.identity.version, QUILLON_VERSION_TEXT);

    // Windows are taken by position: index 0 is the main window and index 1 the OSD, the order the
    // find_window check at the end also relies on.
    const auto& main = context.windows[0];
    const auto& osd = context.windows[1];
    EXPECT_EQ(main.label, "main");
    EXPECT_EQ(main.page, "index.html");
    EXPECT_EQ(main.title, "Quillon");
    EXPECT_EQ(main.size.width, 780);
    EXPECT_EQ(main.size.height, 520);
    EXPECT_EQ(osd.label, "osd");
    EXPECT_EQ(osd.page, "osd.html");
    EXPECT_EQ(osd.title, "Quillon OSD");
    EXPECT_EQ(osd.size.width, 230);
    EXPECT_EQ(osd.size.height, 60);
    // created, visible, centred, focused, focusable, frame, shadow, transparent, on top, taskbar, resizable
    auto flags = [](const WindowConfig& w) {
        return std::vector<bool>{w.created_at_ready, w.visible,          w.centered, w.focused,
                                 w.focusable,        w.decorations,      w.shadow,   w.transparent,
                                 w.always_on_top,    w.shown_in_taskbar, w.resizable};
    };
    // Each bool follows the order in the comment above the lambda. For example, main is created at
    // ready but not visible, and is centred and focused, while the OSD is transparent, always on
    // top and kept out of the taskbar.
    EXPECT_EQ(flags(main), (std::vector<bool>{1, 0, 1, 1, 1, 1, 1, 0, 0, 1, 0}));
    EXPECT_EQ(flags(osd), (std::vector<bool>{1, 0, 0, 0, 1, 0, 0, 1, 1, 0, 0}));
    for (const auto& w : context.windows) {
        EXPECT_TRUE(w.maximizable && w.minimizable && w.closable) << w.label;
        EXPECT_FALSE(w.maximized || w.fullscreen || w.private_browsing) << w.label;
        // position, min_size and max_size are tested as booleans, so each must be empty or unset
        // for both windows.
        EXPECT_FALSE(w.position || w.min_size || w.max_size) << w.label;
    }
    EXPECT_EQ(find_window(context, "osd"), &context.windows[1]);
    // The label match is case-sensitive: "Main" finds nothing even though "main" exists.
    EXPECT_EQ(find_window(context, "Main"), nullptr);
}

TEST(AppConfig, PermissionsGrantOnlyWhatThePagesUse) {
    const auto context = build_app_context();
    const std::tuple<std::string_view, std::string_view, bool> rows[] = {
        {"main", "listen", true},
        {"osd", "listen", true},
        {"main", "unlisten", true},
        {"osd", "unlisten", true},
        {"main", "theme", true},
        {"osd", "theme", true},
        {"main", "window.close", true},
        {"osd", "window.hide", true},
        {"main", "window.hide", false},
        {"osd", "window.close", false},
        {"main", "window.minimize", false},
        {"osd", "window.show", false},
        {"main", "window.setFocus", false},
        {"osd", "emit", false},
        {"other", "listen", false},
        {"MAIN", "listen", false},
    };
    // Grants are per window and per operation, and labels are matched exactly, so "MAIN" and an
    // unknown window are refused just like an operation that was never granted.
    for (const auto& [label, operation, granted] : rows)
        EXPECT_EQ(is_operation_granted(context, label, operation), granted) << label << " " << operation;
    EXPECT_EQ(refusal_text("osd", "window.close"), "The operation window.close is not allowed for the window osd");
}

TEST(AppConfig, DefaultWindowIconIsA16By16RgbaPicture) {
    const auto context = build_app_context();
    // 1024 bytes is 16 × 16 pixels × 4 channels.
    ASSERT_EQ(context.default_window_icon.size(), 1024u);
    // Starting at offset 3, the lambda's own counter picks every fourth byte, which is the alpha
    // byte of each RGBA pixel.
    const auto opaque = std::count_if(context.default_window_icon.begin() + 3, context.default_window_icon.end(),
                                      [n = 0](std::uint8_t) mutable { return n++ % 4 == 0; });
    EXPECT_GT(opaque, 0);
    bool any_alpha = false;
    for (std::size_t i = 3; i < 1024; i += 4) any_alpha |= context.default_window_icon[i] != 0;
    EXPECT_TRUE(any_alpha) << "the picture is not all transparent";
}

TEST(AppConfig, ThePagesAndTheFaviconDecompressToTheirFiles) {
    const auto context = build_app_context();
    const auto files = testing::page_files();
    ASSERT_FALSE(files.empty());
    ASSERT_EQ(context.assets.size(), files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        const auto& [path, file] = files[i];
        EXPECT_EQ(context.assets[i].path, path);
        const auto content = testing::read_file(file);
        ASSERT_FALSE(content.empty()) << file;
        EXPECT_EQ(brotli_decompress(context.assets[i].brotli), content) << path;
        // The compressed copy may exceed its file by less than 16 bytes, which leaves room for
        // small files that do not compress.
        EXPECT_LT(context.assets[i].brotli.size(), content.size() + 16) << path;
    }
}

}  // namespace
}  // namespace quillon
