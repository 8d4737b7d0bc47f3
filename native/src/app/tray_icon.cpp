/*
 * Turns the two PNG tray pictures into RGBA pixels once, shrinks either one when it is larger than
 * TRAY_PICTURE_SIZE by alpha-weighted averaging, and sets the picture for the current mode on the
 * tray. Decoding goes through libpng with its own byte source and error handlers, and the decoded
 * pair is cached in TrayIcons behind a once flag; the cache stays empty if either picture fails.
 * Each update carries a stamp, and one older than the newest seen is dropped. While one thread is
 * setting pictures, other threads only record the newest request, which that thread applies before
 * it stops.
 */
#include "app/tray_icon.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "app/debug_log.h"
#include "app/program_context.h"

namespace quillon {

namespace {

// The PNG bytes that libpng reads, front to back.
struct PngSource {
    std::span<const std::uint8_t> bytes;
    std::size_t offset = 0;
};

void read_png_bytes(png_structp png, png_bytep out, png_size_t length) {
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    // Refusing to read past the end turns a short file into a libpng error rather than a read
    // beyond the buffer.
    if (length > source->bytes.size() - source->offset) png_error(png, "truncated");
    std::memcpy(out, source->bytes.data() + source->offset, length);
    source->offset += length;
}

// A broken picture is an answer (none), not a message on the console.
[[noreturn]] void on_png_error(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void on_png_warning(png_structp, png_const_charp) {}

// Reads the picture as plain 8-bit RGBA: palettes and grey expanded, 16-bit
// samples scaled, a missing alpha made opaque, and no gamma correction, so
// the pixels carry the values the file holds. libpng's simplified reader
// would convert 16-bit and gamma-tagged pictures to sRGB instead.
// Kept apart because libpng reports errors by longjmp to the setjmp here:
// nothing in this frame needs destroying, and nothing it changed is read
// after the jump.
bool read_png_rgba(png_structp png, png_infop info, PngSource* source, Picture* picture) {
    // A png_error raised by any call below jumps back here and yields false.
    if (setjmp(png_jmpbuf(png)) != 0) return false;
    png_set_read_fn(png, source, read_png_bytes);
    png_read_info(png, info);
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    picture->width = png_get_image_width(png, info);
    picture->height = png_get_image_height(png, info);
    const std::size_t stride = std::size_t{picture->width} * 4;
    // After the transforms each row must take exactly four bytes per pixel; otherwise the buffer
    // below would not match the rows.
    if (png_get_rowbytes(png, info) != stride) return false;
    picture->pixels.resize(stride * picture->height);
    // An interlaced picture is read once per pass, and each pass fills in more of the same rows.
    for (int pass = 0; pass < passes; ++pass) {
        for (std::uint32_t y = 0; y < picture->height; ++y) {
            png_read_row(png, picture->pixels.data() + stride * y, nullptr);
        }
    }
    return true;
}

std::optional<Picture> decode_png_rgba(std::span<const std::uint8_t> png_bytes) {
    // Anything without the 8-byte PNG signature is rejected before libpng is set up.
    if (png_bytes.size() < 8 || png_sig_cmp(png_bytes.data(), 0, 8) != 0) return std::nullopt;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, on_png_error, on_png_warning);
    if (png == nullptr) return std::nullopt;
    png_infop info = png_create_info_struct(png);
    PngSource source{png_bytes};
    Picture picture;
    bool read = false;
    try {
        // A failed info allocation counts as a failed read; both structs are destroyed either way.
        read = info != nullptr && read_png_rgba(png, info, &source, &picture);
    } catch (...) {
        // An exception such as a failed allocation still frees the libpng structs before it
        // travels on.
        png_destroy_read_struct(&png, &info, nullptr);
        throw;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    if (!read) return std::nullopt;
    return picture;
}

// Nearest integer, halves away from zero, kept within one byte.
std::uint8_t to_channel(float value) { return static_cast<std::uint8_t>(std::clamp(std::round(value), 0.0F, 255.0F)); }

std::uint32_t reduced_length(std::uint32_t length, float scale) {
    const float reduced = std::round(static_cast<float>(length) / scale);
    return std::max<std::uint32_t>(1, static_cast<std::uint32_t>(reduced));
}

// The source rows (or columns) [from, to) behind output index i of n.
struct SourceSpan {
    std::uint32_t from;
    std::uint32_t to;
};

SourceSpan source_span(std::uint32_t i, std::uint32_t n, std::uint32_t length) {
    const std::uint32_t from = i * length / n;
    // The end is rounded up, so neighbouring spans may share an edge and together cover the whole
    // length; for example, with length 100 over 33 outputs, index 0 reads [0, 4) and index 1 reads
    // [3, 7).
    const std::uint32_t end = ((i + 1) * length + n - 1) / n;
    // Each span holds at least one source index and ends within the length.
    return {from, std::max(from + 1, std::min(length, end))};
}

}  // namespace

Picture reduce_tray_picture(const Picture& picture) {
    const std::uint32_t w = picture.width;
    const std::uint32_t h = picture.height;
    // Pictures that are already small enough are returned as they are.
    if (w <= TRAY_PICTURE_SIZE && h <= TRAY_PICTURE_SIZE) return picture;

    // For example, for 256 by 100 the scale is max(1, 256 × 0.015625) = 4, which gives round(256 /
    // 4) = 64 by round(100 / 4) = 25.
    const float scale = std::max(1.0F, static_cast<float>(std::max(w, h)) * 0.015625F);
    Picture reduced;
    reduced.width = reduced_length(w, scale);
    reduced.height = reduced_length(h, scale);
    reduced.pixels.resize(std::size_t{reduced.width} * reduced.height * 4);

    std::uint8_t* out = reduced.pixels.data();
    for (std::uint32_t y = 0; y < reduced.height; ++y) {
        const SourceSpan rows = source_span(y, reduced.height, h);
        for (std::uint32_t x = 0; x < reduced.width; ++x) {
            const SourceSpan columns = source_span(x, reduced.width, w);
            // Colours are weighted by alpha, so transparent pixels lend no colour.
            float sum_alpha = 0, sum_red = 0, sum_green = 0, sum_blue = 0, count = 0;
            for (std::uint32_t sy = rows.from; sy < rows.to; ++sy) {
                const std::uint8_t* pixel = &picture.pixels[(std::size_t{sy} * w + columns.from) * 4];
                for (std::uint32_t sx = columns.from; sx < columns.to; ++sx, pixel += 4) {
                    const float alpha = static_cast<float>(pixel[3]) / 255.0F;
                    sum_alpha += alpha;
                    sum_red += static_cast<float>(pixel[0]) * alpha;
                    sum_green += static_cast<float>(pixel[1]) * alpha;
                    sum_blue += static_cast<float>(pixel[2]) * alpha;
                    count += 1;
                }
            }
            if (sum_alpha > 0) {
                out[0] = to_channel(sum_red / sum_alpha);
                out[1] = to_channel(sum_green / sum_alpha);
                out[2] = to_channel(sum_blue / sum_alpha);
            } else {
                // A block that is fully transparent gets black colour.
                out[0] = out[1] = out[2] = 0;
            }
            // Alpha is the plain mean, so a block that is half fully transparent and half opaque
            // gets 127.5, rounded to 128.
            out[3] = to_channel(sum_alpha / count * 255.0F);
            out += 4;
        }
    }
    return reduced;
}

std::optional<Picture> decode_tray_icon(std::span<const std::uint8_t> png) {
    std::optional<Picture> decoded = decode_png_rgba(png);
    if (!decoded) return std::nullopt;
    return reduce_tray_picture(*decoded);
}

const std::optional<TrayPictures>& load_tray_icons() {
    TrayIcons& icons = program_context().tray_icons;
    std::call_once(icons.loaded, [&] {
        std::optional<Picture> vietnamese = decode_tray_icon(vietnamese_tray_png());
        // If either picture fails, pictures stays empty and the once flag keeps it that way; later
        // calls return none without trying again.
        if (!vietnamese) return;
        std::optional<Picture> english = decode_tray_icon(english_tray_png());
        if (!english) return;
        icons.pictures = TrayPictures{std::move(*vietnamese), std::move(*english)};
    });
    return icons.pictures;
}

namespace {

struct TrayRequest {
    TrayStamp stamp;
    bool vietnamese;
    DesktopApp* app;
};

// Sets the pictures asked for, newest last, until no newer one is waiting.
void apply_tray_requests(TrayIcons& icons, const TrayPictures& pictures, TrayRequest request) {
    for (;;) {
        try {
            const Picture& picture = request.vietnamese ? pictures.vietnamese : pictures.english;
            // The tray call runs outside the lock, so new requests can be recorded while it runs.
            const Outcome outcome = request.app->set_tray_icon_picture(TRAY_ICON_ID, picture);
            if (!outcome.ok()) debug_log("Failed to set tray icon: " + outcome.error);
        } catch (...) {
            // A later update must be able to set pictures again.
            std::lock_guard hold(icons.apply_mutex);
            icons.applying = false;
            throw;
        }
        std::lock_guard hold(icons.apply_mutex);
        // This stops only when no newer request arrived while this one was being set.
        if (icons.newest == request.stamp) {
            icons.applying = false;
            return;
        }
        // Otherwise it takes the newest request, skipping any that came in between.
        request = TrayRequest{icons.newest, icons.newest_vietnamese, icons.newest_app};
    }
}

}  // namespace

void update_tray_icon_stamped(AppHandle handle, bool vietnamese, TrayStamp stamp) {
    if (!handle.app->has_tray_icon(TRAY_ICON_ID)) {
        debug_log("Could NOT find tray icon with ID 'main'!");
        return;
    }
    const std::optional<TrayPictures>& pictures = load_tray_icons();
    if (!pictures) {
        debug_log("Failed to decode tray icons");
        return;
    }
    TrayIcons& icons = program_context().tray_icons;
    {
        std::lock_guard hold(icons.apply_mutex);
        // Equal or older stamps are dropped, so a late call cannot put back an older picture.
        if (stamp <= icons.newest) return;
        icons.newest = stamp;
        icons.newest_vietnamese = vietnamese;
        icons.newest_app = handle.app;
        // Another thread is already applying and will pick up this request before it stops.
        if (icons.applying) return;
        icons.applying = true;
    }
    apply_tray_requests(icons, *pictures, TrayRequest{stamp, vietnamese, handle.app});
}

void update_tray_icon(AppHandle handle, bool vietnamese) {
    update_tray_icon_stamped(handle, vietnamese, take_tray_stamp());
}

void refresh_tray_icon(AppHandle handle, bool vietnamese) { update_tray_icon(handle, vietnamese); }

}  // namespace quillon
