/*
 * Prepares the embedded assets for serving and rewrites HTML pages for each request.
 * prepare_page_files keeps only assets with a known extension and decompresses each one once.
 * find_page_file looks them up by exact path, and accepts_brotli decides whether the stored bytes
 * or the plain text go out. For a page, with_bridge puts the request's nonce on every script tag
 * and inserts the bridge script, while page_security_policy allows only scripts carrying that
 * nonce, so both must be given the same value.
 */
#include "page_host/page_assets.h"

#include <brotli/decode.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace quillon {
namespace {

// Compares byte by byte through std::tolower, and gives false when fewer than prefix.size() bytes
// remain after at.
bool starts_with_ignoring_case(std::string_view text, std::size_t at, std::string_view prefix) {
    if (text.size() - at < prefix.size()) return false;
    return std::equal(prefix.begin(), prefix.end(), text.begin() + at, [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
}

// Where an opening tag named `name` starts, at or after `from`: the name must
// end at a space, a slash or the tag's close.
std::size_t find_tag(std::string_view html, std::string_view name, std::size_t from) {
    // Every '<' is tried in turn, so "<scripts>" is skipped because the byte after the name is
    // 's', while "<SCRIPT src=a.js>" matches. A name that ends exactly at the end of the text
    // never matches, since end must fall inside it.
    for (std::size_t at = html.find('<', from); at != std::string_view::npos; at = html.find('<', at + 1)) {
        if (!starts_with_ignoring_case(html, at + 1, name)) continue;
        const std::size_t end = at + 1 + name.size();
        if (end < html.size() &&
            (html[end] == '>' || html[end] == '/' || std::isspace(static_cast<unsigned char>(html[end]))))
            return at;
    }
    return std::string_view::npos;
}

// Just after the <head> tag, else after a leading doctype, else the start.
std::size_t bridge_position(std::string_view html) {
    // A <head> with no closing '>' falls through to the doctype rule.
    if (const auto head = find_tag(html, "head", 0); head != std::string_view::npos) {
        const auto close = html.find('>', head);
        if (close != std::string_view::npos) return close + 1;
    }
    if (starts_with_ignoring_case(html, 0, "<!doctype")) {
        const auto close = html.find('>');
        if (close != std::string_view::npos) return close + 1;
    }
    return 0;
}

// Copies the page in pieces and inserts the attribute right after each tag name. The nonce is
// written as given between double quotes.
std::string with_script_nonces(std::string_view html, std::string_view nonce) {
    const std::string attribute = " nonce=\"" + std::string(nonce) + "\"";
    std::string out;
    std::size_t copied = 0;
    for (auto at = find_tag(html, "script", 0); at != std::string_view::npos; at = find_tag(html, "script", at + 1)) {
        // 7 is the length of "<script", so "<script src=a.js>" becomes "<script nonce=\"N\"
        // src=a.js>".
        const std::size_t after_name = at + 7;
        out.append(html.substr(copied, after_name - copied)).append(attribute);
        copied = after_name;
    }
    return out.append(html.substr(copied));
}

}  // namespace

// Decodes in 16 KiB chunks and goes round again while the decoder asks for more output room.
// Corrupt input, or input that ends before the stream does, gives nullopt.
std::optional<std::string> brotli_decompress(std::span<const std::uint8_t> compressed) {
    std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> decoder(
        BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
    if (!decoder) return std::nullopt;
    std::string out;
    const std::uint8_t* next_in = compressed.data();
    std::size_t available_in = compressed.size();
    for (;;) {
        char buffer[16384];
        std::uint8_t* next_out = reinterpret_cast<std::uint8_t*>(buffer);
        std::size_t available_out = sizeof buffer;
        const auto result =
            BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
        out.append(buffer, sizeof buffer - available_out);
        // A complete stream with bytes left after it also counts as damage.
        if (result == BROTLI_DECODER_RESULT_SUCCESS) return available_in == 0 ? std::optional(out) : std::nullopt;
        if (result != BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) return std::nullopt;
    }
}

std::string_view content_type_of(std::string_view path) {
    if (path.ends_with(".html")) return "text/html; charset=utf-8";
    if (path.ends_with(".js")) return "text/javascript; charset=utf-8";
    if (path.ends_with(".css")) return "text/css; charset=utf-8";
    if (path.ends_with(".png")) return "image/png";
    if (path.ends_with(".ico")) return "image/x-icon";
    // Only these five extensions are served; prepare_page_files drops every other asset.
    return {};
}

// The nonces go in before the bridge does, so the bridge's own tag is not given a second nonce
// attribute.
std::string with_bridge(std::string_view html, std::string_view bridge_script, std::string_view nonce) {
    const std::string page = with_script_nonces(html, nonce);
    const std::size_t at = bridge_position(page);
    return page.substr(0, at) + "<script nonce=\"" + std::string(nonce) + "\">" + std::string(bridge_script) +
           "</script>" + page.substr(at);
}

// Scripts: the program's own files and the inline scripts it served itself
// (by nonce). Inline style stays allowed: the on-screen display carries its
// style sheet inline and the pages set element styles from script; style
// cannot run code.
std::string page_security_policy(std::string_view nonce) {
    return "default-src 'self'; script-src 'self' 'nonce-" + std::string(nonce) +
           "'; style-src 'self' 'unsafe-inline'; img-src 'self' data:; connect-src 'self'; "
           "object-src 'none'; base-uri 'none'; form-action 'self'; frame-ancestors 'none'";
}

// A damaged asset is kept, with no plain text, rather than dropped, so requests for its path still
// find it.
std::vector<PageFile> prepare_page_files(const AppConfig& context) {
    std::vector<PageFile> files;
    for (const auto& asset : context.assets) {
        const auto type = content_type_of(asset.path);
        if (type.empty()) continue;
        files.push_back(PageFile{std::string(asset.path), type, asset.brotli, brotli_decompress(asset.brotli),
                                 asset.path.ends_with(".html")});
    }
    return files;
}

// A linear, case-sensitive search by exact path; the first match wins.
const PageFile* find_page_file(const std::vector<PageFile>& files, std::string_view path) {
    const auto found = std::ranges::find(files, path, &PageFile::path);
    return found == files.end() ? nullptr : &*found;
}

// Only the first "br" item decides. "gzip, br;q=0.5" gives true because the weight has a '5',
// "br;q=0" and "br;q=0.000" give false, and "br;level=1" gives true because the parameter is not
// q. "BR" and "*" give false.
bool accepts_brotli(std::string_view accept_encoding) {
    while (!accept_encoding.empty()) {
        const auto end = accept_encoding.find(',');
        auto item = accept_encoding.substr(0, end);
        accept_encoding = end == std::string_view::npos ? std::string_view{} : accept_encoding.substr(end + 1);
        const auto semicolon = item.find(';');
        auto coding = item.substr(0, semicolon);
        while (!coding.empty() && coding.front() == ' ') coding.remove_prefix(1);
        while (!coding.empty() && coding.back() == ' ') coding.remove_suffix(1);
        if (coding != "br") continue;
        if (semicolon == std::string_view::npos) return true;
        auto weight = item.substr(semicolon + 1);
        while (!weight.empty() && weight.front() == ' ') weight.remove_prefix(1);
        if (!weight.starts_with("q=")) return true;
        weight.remove_prefix(2);
        return weight.find_first_not_of("0.") != std::string_view::npos;
    }
    return false;
}

}  // namespace quillon
