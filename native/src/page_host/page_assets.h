// How the page host turns an embedded asset into a response body.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app_config/app_config.h"

namespace quillon {

std::optional<std::string> brotli_decompress(std::span<const std::uint8_t> compressed);

// The content type of a request path's extension; empty when unknown.
std::string_view content_type_of(std::string_view path);

// The page with the bridge script as the first thing in its <head>, and the
// nonce on every script element, the bridge's and the page's own.
std::string with_bridge(std::string_view html, std::string_view bridge_script, std::string_view nonce);

// The content security policy of a page served with `nonce`.
std::string page_security_policy(std::string_view nonce);

// A page file as the host serves it: the stored Brotli bytes go out as they
// are to a browser that accepts them; the plain text, decompressed once when
// the host starts, goes to any other client and is where the pages' bridge
// is written in (a page differs per request, by its nonce, so it is sent
// uncompressed: nothing is compressed per request).
struct PageFile {
    std::string path;
    std::string_view content_type;
    std::span<const std::uint8_t> brotli;
    std::optional<std::string> plain;  // none: the stored bytes are damaged
    bool is_page = false;              // an HTML page, which gets the bridge
};

std::vector<PageFile> prepare_page_files(const AppConfig& context);
const PageFile* find_page_file(const std::vector<PageFile>& files, std::string_view path);

// Whether an Accept-Encoding header allows Brotli ("br" not given q=0).
bool accepts_brotli(std::string_view accept_encoding);

}  // namespace quillon
