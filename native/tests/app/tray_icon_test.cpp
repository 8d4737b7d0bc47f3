/*
 * Checks the tray icon pictures. The two PNGs built into the program are compared with the
 * checked-in files. decode_tray_icon turns any PNG into 8-bit RGBA at most 64 pixels a side, and
 * reduce_tray_picture shrinks a picture by alpha-weighted boxes. update_tray_icon puts the picture
 * of the current mode on the tray icon "main". Test pictures are built in memory with filled and
 * set_pixel and encoded by encode_png, so a decode can be compared with the exact pixels it
 * started from. Update tests use the fixture's desktop, which records calls and the picture each
 * icon holds.
 */
#include <png.h>

#include <fstream>
#include <iterator>

#include "support/keyboard_fixture.h"
#include "app/tray_icon.h"

namespace quillon::testing {
namespace {

// Raw bytes of a file; a file that cannot be opened reads as empty.
std::vector<std::uint8_t> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The checked-in pictures beside the tests' data folder.
std::string windows_folder() { return std::string(QUILLON_TEST_DATA) + "/../../../windows/"; }

// Calls libpng's simplified writer twice. The call without a buffer only reports the size needed,
// the second writes into a buffer of that size, and resize trims to the size actually written. A
// row stride of 0 means rows are packed at width times four bytes.
std::vector<std::uint8_t> encode_png(const Picture& picture) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = picture.width;
    image.height = picture.height;
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    EXPECT_NE(png_image_write_to_memory(&image, nullptr, &size, 0, picture.pixels.data(), 0, nullptr), 0);
    std::vector<std::uint8_t> png(size);
    EXPECT_NE(png_image_write_to_memory(&image, png.data(), &size, 0, picture.pixels.data(), 0, nullptr), 0);
    png.resize(size);
    return png;
}

using Rgba = std::array<std::uint8_t, 4>;

Picture filled(std::uint32_t width, std::uint32_t height, Rgba colour) {
    Picture picture{{}, width, height};
    for (std::uint32_t i = 0; i < width * height; ++i)
        picture.pixels.insert(picture.pixels.end(), colour.begin(), colour.end());
    return picture;
}

void set_pixel(Picture& picture, std::uint32_t x, std::uint32_t y, Rgba colour) {
    // Pixels are packed RGBA rows, with pixel (x, y) starting at byte (y * width + x) * 4. y is
    // widened to ptrdiff_t first, so the product is taken in that type.
    std::copy(colour.begin(), colour.end(), picture.pixels.begin() + (std::ptrdiff_t{y} * picture.width + x) * 4);
}

Rgba pixel(const Picture& picture, std::uint32_t x, std::uint32_t y) {
    const auto at = picture.pixels.begin() + (std::ptrdiff_t{y} * picture.width + x) * 4;
    return {at[0], at[1], at[2], at[3]};
}

TEST(TrayPicturesTest, TheProgramCarriesTheCheckedInPictures) {
    const std::span<const std::uint8_t> vietnamese = vietnamese_tray_png();
    const std::span<const std::uint8_t> english = english_tray_png();
    // The embedded bytes must equal the files byte for byte.
    EXPECT_EQ(std::vector<std::uint8_t>(vietnamese.begin(), vietnamese.end()),
              read_file(windows_folder() + "tray_vi.png"));
    EXPECT_EQ(std::vector<std::uint8_t>(english.begin(), english.end()), read_file(windows_folder() + "tray_en.png"));
}

TEST(TrayPicturesTest, BothPicturesBecome64PixelsWithTheirColours) {
    const struct {
        std::span<const std::uint8_t> png;
        Rgba background;
    } pictures[] = {{vietnamese_tray_png(), {0x4A, 0x8B, 0xE0, 255}}, {english_tray_png(), {0x2A, 0x2D, 0x38, 255}}};
    for (const auto& p : pictures) {
        const std::optional<Picture> picture = decode_tray_icon(p.png);
        ASSERT_TRUE(picture.has_value());
        EXPECT_EQ(picture->width, 64U);
        EXPECT_EQ(picture->height, 64U);
        EXPECT_EQ(picture->pixels.size(), 64U * 64U * 4U);
        // The rounded corners are transparent black.
        EXPECT_EQ(pixel(*picture, 0, 0), (Rgba{0, 0, 0, 0}));
        EXPECT_EQ(pixel(*picture, 63, 63), (Rgba{0, 0, 0, 0}));
        // Plain background at the left middle.
        EXPECT_EQ(pixel(*picture, 2, 32), p.background);
        // On the rim of a corner the transparent pixels lend no colour: only
        // the alpha falls.
        const Rgba rim = pixel(*picture, 0, 10);
        // The colour channels equal the background even where alpha is partial, which shows that
        // transparent neighbours add nothing to the colour.
        EXPECT_EQ((Rgba{rim[0], rim[1], rim[2], 255}), p.background);
        EXPECT_GT(rim[3], 0);
        EXPECT_LT(rim[3], 255);
    }
    // Inside the stroke at the foot of the V.
    EXPECT_EQ(pixel(*decode_tray_icon(vietnamese_tray_png()), 32, 43), (Rgba{255, 255, 255, 255}));
}

TEST(TrayPictureDecodeTest, SmallPicturesAreUsedAsTheyAre) {
    // Neither side is above 64, and one case is a 1-wide column. The decode returns the exact
    // pixels, the odd corner pixel included.
    for (const auto& [width, height] : {std::pair{64U, 64U}, std::pair{10U, 5U}, std::pair{1U, 64U}}) {
        Picture picture = filled(width, height, {1, 2, 3, 4});
        set_pixel(picture, 0, 0, {9, 8, 7, 6});
        EXPECT_EQ(decode_tray_icon(encode_png(picture)), picture) << width << "x" << height;
    }
}

TEST(TrayPictureDecodeTest, LargerPicturesKeepTheirShape) {
    const struct {
        std::uint32_t width, height, reduced_width, reduced_height;
    } cases[] = {{100, 40, 64, 26}, {65, 64, 64, 63}, {1024, 1024, 64, 64}, {200, 1, 64, 1}, {40, 100, 26, 64}};
    for (const auto& c : cases) {
        const std::optional<Picture> picture =
            decode_tray_icon(encode_png(filled(c.width, c.height, {10, 20, 30, 255})));
        ASSERT_TRUE(picture.has_value());
        EXPECT_EQ(picture->width, c.reduced_width) << c.width << "x" << c.height;
        EXPECT_EQ(picture->height, c.reduced_height) << c.width << "x" << c.height;
        // The last pixel, at the far edge of the source, still has the fill colour.
        EXPECT_EQ(pixel(*picture, picture->width - 1, picture->height - 1), (Rgba{10, 20, 30, 255}));
    }
}

TEST(TrayPictureDecodeTest, EachPixelIsTheAlphaWeightedAverageOfItsBoxRoundedHalfAway) {
    // 128 x 2 halves to 64 x 1: every output pixel is a 2 x 2 box.
    Picture picture = filled(128, 2, {0, 0, 0, 0});
    // Box 0: red and blue, two transparent: each colour at half, alpha at half.
    set_pixel(picture, 0, 0, {255, 0, 0, 255});
    set_pixel(picture, 1, 1, {0, 0, 255, 255});
    // Box 1: all transparent, whatever their colour.
    for (std::uint32_t x = 2; x < 4; ++x)
        for (std::uint32_t y = 0; y < 2; ++y) set_pixel(picture, x, y, {200, 100, 50, 0});
    // Box 2: one faint pixel keeps its own colour; the alpha is a quarter of it.
    set_pixel(picture, 5, 0, {10, 20, 30, 51});
    // Box 3: a weighted mix: (100 * 1 + 200 * 0.2) / 1.2 = 116.67.
    set_pixel(picture, 6, 0, {100, 0, 0, 255});
    set_pixel(picture, 7, 1, {200, 0, 0, 51});

    // Each output colour channel is the sum of colour times alpha over the box, divided by the
    // box's total alpha. The output alpha is the mean alpha of the box. Both round half away from
    // zero.
    const Picture reduced = reduce_tray_picture(picture);
    ASSERT_EQ(reduced.width, 64U);
    ASSERT_EQ(reduced.height, 1U);
    // Red is 255 * 255 / 510 = 127.5, and blue the same; alpha is 510 / 4 = 127.5. Each rounds to
    // 128.
    EXPECT_EQ(pixel(reduced, 0, 0), (Rgba{128, 0, 128, 128}));  // 127.5 rounds up
    // With no alpha in the box, the colour comes out 0 whatever the pixels held.
    EXPECT_EQ(pixel(reduced, 1, 0), (Rgba{0, 0, 0, 0}));
    EXPECT_EQ(pixel(reduced, 2, 0), (Rgba{10, 20, 30, 13}));  // 12.75
    // Red is (100 * 255 + 200 * 51) / 306 = 116.67, which rounds to 117.
    EXPECT_EQ(pixel(reduced, 3, 0), (Rgba{117, 0, 0, 77}));   // alpha 1.2 / 4 * 255 = 76.5
}

TEST(TrayPictureDecodeTest, EveryKindOfPngBecomesEightBitRgbaWithItsOwnValues) {
    // Sixteen-bit samples are scaled to eight bits; a gamma chunk changes nothing.
    const struct {
        const char* file;
        std::vector<std::uint8_t> pixels;
    } cases[] = {
        {"rgba16.png", {128, 64, 192, 255, 128, 64, 192, 128}},
        {"rgba8_linear_gamma.png", {128, 64, 192, 255, 128, 64, 192, 128}},
        {"palette_alpha.png", {128, 64, 192, 255, 10, 20, 30, 128}},
        {"grey.png", {128, 128, 128, 255, 7, 7, 7, 255}},
    };
    // Each test file holds a 2x1 picture. Palette and grey files are expanded to RGBA, and grey
    // samples fill all three colour channels.
    for (const auto& c : cases) {
        const std::optional<Picture> picture =
            decode_tray_icon(read_file(std::string(QUILLON_TEST_DATA) + "/" + c.file));
        ASSERT_TRUE(picture.has_value()) << c.file;
        EXPECT_EQ(picture->width, 2U) << c.file;
        EXPECT_EQ(picture->height, 1U) << c.file;
        EXPECT_EQ(picture->pixels, c.pixels) << c.file;
    }
}

TEST(TrayPictureDecodeTest, BytesThatAreNoPngGiveNothing) {
    const std::vector<std::uint8_t> garbage = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'};
    // Bytes with no PNG signature, no bytes at all, and a PNG that ends early all give nullopt,
    // not a partial picture.
    EXPECT_EQ(decode_tray_icon(garbage), std::nullopt);
    EXPECT_EQ(decode_tray_icon({}), std::nullopt);
    EXPECT_EQ(decode_tray_icon(read_file(std::string(QUILLON_TEST_DATA) + "/truncated.png")), std::nullopt);
}

using TrayUpdateTest = KeyboardTest;

TEST_F(TrayUpdateTest, SetsThePictureOfTheMode) {
    // true picks the Vietnamese picture and false the English one. Each update looks up the icon
    // again and sets a 64x64 picture.
    update_tray_icon(AppHandle{&desktop}, true);
    EXPECT_EQ(desktop.tray_picture("main"), decode_tray_icon(vietnamese_tray_png()));
    update_tray_icon(AppHandle{&desktop}, false);
    EXPECT_EQ(desktop.tray_picture("main"), decode_tray_icon(english_tray_png()));
    EXPECT_EQ(desktop.calls(), (std::vector<std::string>{"find_tray_icon main", "set_tray_icon_picture main 64x64",
                                                         "find_tray_icon main", "set_tray_icon_picture main 64x64"}));
    // A successful update logs nothing.
    EXPECT_TRUE(take_debug_logs().empty());
}

TEST_F(TrayUpdateTest, WithoutTheTrayIconOnlyALineIsLogged) {
    desktop.remove_tray_icon("main");
    update_tray_icon(AppHandle{&desktop}, true);
    // Without the icon, no set is attempted.
    EXPECT_EQ(desktop.calls(), std::vector<std::string>{"find_tray_icon main"});
    EXPECT_EQ(take_debug_logs(), std::vector<std::string>{"Could NOT find tray icon with ID 'main'!"});
}

TEST_F(TrayUpdateTest, AFailedSetIsLoggedWithItsDescription) {
    desktop.fail(DesktopOperation::SetTrayIconPicture, "icon handle is gone");
    update_tray_icon(AppHandle{&desktop}, true);
    // A failed set leaves the icon without a picture and logs the failure's description.
    EXPECT_EQ(desktop.tray_picture("main"), std::nullopt);
    EXPECT_EQ(take_debug_logs(), std::vector<std::string>{"Failed to set tray icon: icon handle is gone"});
}

TEST_F(TrayUpdateTest, AnOlderStampIsNotAppliedOverANewerOne) {
    // A stamp taken later is newer. The newer update is applied first, and the older one, arriving
    // after it, is dropped, so the English picture for false stays.
    const TrayStamp older = take_tray_stamp();
    const TrayStamp newer = take_tray_stamp();
    update_tray_icon_stamped(AppHandle{&desktop}, false, newer);
    update_tray_icon_stamped(AppHandle{&desktop}, true, older);
    EXPECT_EQ(desktop.tray_picture("main"), decode_tray_icon(english_tray_png()));
}

}  // namespace
}  // namespace quillon::testing
