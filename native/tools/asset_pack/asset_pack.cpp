// Writes C++ sources that carry build-time data of the program:
//   asset_pack assets OUT.cpp HEADER /request/path=FILE...
//     EMBEDDED_ASSETS: each file compressed with Brotli, under its request path;
//   asset_pack icon OUT.cpp HEADER FILE
//     DEFAULT_WINDOW_ICON: the 16×16 image of an .ico file (or, from a .png,
//     the picture scaled down to 16×16) as RGBA, rows from the top.
// The output is rewritten only when its text changes, so that an unchanged
// input rebuilds nothing.
#include <brotli/encode.h>
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr int ICON_SIDE = 16;

Bytes read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_if_changed(const std::string& path, const std::string& text) {
    {
        std::ifstream in(path, std::ios::binary);
        if (in && std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()) == text) return;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + path);
}

std::string byte_list(const Bytes& bytes) {
    std::string text;
    char hex[8];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(hex, sizeof hex, "0x%02x,", bytes[i]);
        text += hex;
        if (i % 16 == 15) text += "\n    ";
    }
    return text;
}

Bytes brotli_compress(const Bytes& input) {
    Bytes output(BrotliEncoderMaxCompressedSize(input.size()) + 16);
    std::size_t size = output.size();
    if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, input.size(),
                               input.data(), &size, output.data()))
        throw std::runtime_error("Brotli compression failed");
    output.resize(size);
    return output;
}

std::string source_head(const std::string& header) {
    return "// Generated at build time by asset_pack; do not edit.\n#include \"" + header +
           "\"\n\nnamespace quillon {\nnamespace {\n";
}

std::string pack_assets(const std::string& header, int count, char** entries) {
    std::string arrays, table;
    for (int i = 0; i < count; ++i) {
        const std::string entry = entries[i];
        const auto eq = entry.find('=');
        if (eq == std::string::npos || entry[0] != '/') throw std::runtime_error("bad entry " + entry);
        const std::string name = "ASSET_" + std::to_string(i);
        arrays += "\nconstexpr std::uint8_t " + name + "[] = {\n    " +
                  byte_list(brotli_compress(read_file(entry.substr(eq + 1)))) + "\n};\n";
        table += "    EmbeddedAsset{\"" + entry.substr(0, eq) + "\", " + name + "},\n";
    }
    return source_head(header) + arrays + "\n}  // namespace\n\nconst std::array<EmbeddedAsset, " +
           std::to_string(count) + "> EMBEDDED_ASSETS = {{\n" + table + "}};\n\n}  // namespace quillon\n";
}

struct Rgba {
    int width = 0, height = 0;
    Bytes pixels;
};

Rgba decode_png(const std::uint8_t* data, std::size_t size) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) throw std::runtime_error("not a readable PNG");
    image.format = PNG_FORMAT_RGBA;
    Rgba rgba{static_cast<int>(image.width), static_cast<int>(image.height), Bytes(PNG_IMAGE_SIZE(image))};
    if (!png_image_finish_read(&image, nullptr, rgba.pixels.data(), 0, nullptr))
        throw std::runtime_error(std::string("PNG decoding failed: ") + image.message);
    return rgba;
}

std::uint32_t little_endian(const Bytes& b, std::size_t at, int size) {
    if (at + size > b.size()) throw std::runtime_error("truncated icon file");
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) value = value << 8 | b[at + i];
    return value;
}

// A 32-bit icon bitmap: a BITMAPINFOHEADER, then rows of BGRA from the bottom
// (the AND mask after them is not needed when the alpha channel is used).
Rgba decode_icon_bitmap(const Bytes& file, std::size_t at, std::size_t size) {
    if (size < 40 || little_endian(file, at + 14, 2) != 32 || little_endian(file, at + 16, 4) != 0)
        throw std::runtime_error("the 16x16 icon image is not an uncompressed 32-bit bitmap");
    const std::size_t pixels = at + little_endian(file, at, 4);
    Rgba rgba{ICON_SIDE, ICON_SIDE, Bytes(ICON_SIDE * ICON_SIDE * 4)};
    for (int row = 0; row < ICON_SIDE; ++row)
        for (int x = 0; x < ICON_SIDE; ++x) {
            const std::size_t from = pixels + (std::size_t(ICON_SIDE - 1 - row) * ICON_SIDE + x) * 4;
            if (from + 4 > at + size) throw std::runtime_error("truncated icon bitmap");
            std::uint8_t* to = &rgba.pixels[(std::size_t(row) * ICON_SIDE + x) * 4];
            to[0] = file[from + 2], to[1] = file[from + 1], to[2] = file[from], to[3] = file[from + 3];
        }
    return rgba;
}

Rgba icon_image_16(const Bytes& file) {
    if (little_endian(file, 0, 2) != 0 || little_endian(file, 2, 2) != 1) throw std::runtime_error("not an icon file");
    const std::uint32_t count = little_endian(file, 4, 2);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t entry = 6 + 16 * i;
        if (file.at(entry) != ICON_SIDE || file.at(entry + 1) != ICON_SIDE) continue;
        const std::size_t size = little_endian(file, entry + 8, 4);
        const std::size_t at = little_endian(file, entry + 12, 4);
        if (at + size > file.size()) throw std::runtime_error("truncated icon file");
        static constexpr std::uint8_t PNG_SIGNATURE[] = {0x89, 'P', 'N', 'G'};
        if (size >= 4 && std::equal(PNG_SIGNATURE, PNG_SIGNATURE + 4, file.begin() + at)) {
            Rgba rgba = decode_png(file.data() + at, size);
            if (rgba.width != ICON_SIDE || rgba.height != ICON_SIDE)
                throw std::runtime_error("the 16x16 icon entry holds a PNG of another size");
            return rgba;
        }
        return decode_icon_bitmap(file, at, size);
    }
    throw std::runtime_error("the icon file has no 16x16 image");
}

// Box filter down to 16×16, averaging with alpha weights so that transparent
// pixels lend no colour.
Rgba scale_to_icon(const Rgba& picture) {
    if (picture.width % ICON_SIDE || picture.height % ICON_SIDE)
        throw std::runtime_error("the picture's sides are not multiples of 16");
    const int bw = picture.width / ICON_SIDE, bh = picture.height / ICON_SIDE;
    Rgba icon{ICON_SIDE, ICON_SIDE, Bytes(ICON_SIDE * ICON_SIDE * 4)};
    for (int y = 0; y < ICON_SIDE; ++y)
        for (int x = 0; x < ICON_SIDE; ++x) {
            double sum[4] = {};
            for (int v = 0; v < bh; ++v)
                for (int u = 0; u < bw; ++u) {
                    const std::uint8_t* p = &picture.pixels[(std::size_t(y * bh + v) * picture.width + x * bw + u) * 4];
                    for (int c = 0; c < 3; ++c) sum[c] += double(p[c]) * p[3];
                    sum[3] += p[3];
                }
            std::uint8_t* to = &icon.pixels[(std::size_t(y) * ICON_SIDE + x) * 4];
            for (int c = 0; c < 3; ++c) to[c] = sum[3] > 0 ? std::uint8_t(sum[c] / sum[3] + 0.5) : 0;
            to[3] = std::uint8_t(sum[3] / (bw * bh) + 0.5);
        }
    return icon;
}

std::string pack_icon(const std::string& header, const std::string& path) {
    const Bytes file = read_file(path);
    const bool is_png = path.size() > 4 && path.substr(path.size() - 4) == ".png";
    const Rgba icon = is_png ? scale_to_icon(decode_png(file.data(), file.size())) : icon_image_16(file);
    return source_head(header) + "}  // namespace\n\nconst std::array<std::uint8_t, " +
           std::to_string(icon.pixels.size()) + "> DEFAULT_WINDOW_ICON = {\n    " + byte_list(icon.pixels) +
           "\n};\n\n}  // namespace quillon\n";
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const std::string mode = argc > 3 ? argv[1] : "";
        if (mode == "assets") {
            write_if_changed(argv[2], pack_assets(argv[3], argc - 4, argv + 4));
        } else if (mode == "icon" && argc == 5) {
            write_if_changed(argv[2], pack_icon(argv[3], argv[4]));
        } else {
            std::fprintf(stderr,
                         "usage: asset_pack assets OUT.cpp HEADER /path=FILE...\n"
                         "       asset_pack icon OUT.cpp HEADER FILE.ico|FILE.png\n");
            return 2;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "asset_pack: %s\n", e.what());
        return 1;
    }
    return 0;
}
