// How the page host turns an embedded asset into a response body.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quillon {

std::optional<std::string> brotli_decompress(std::span<const std::uint8_t> compressed);

// The content type of a request path's extension; empty when unknown.
std::string_view content_type_of(std::string_view path);

// The page with the bridge script as the first thing in its <head>, and the
// nonce on every script element, the bridge's and the page's own.
std::string with_bridge(std::string_view html, std::string_view bridge_script, std::string_view nonce);

// The content security policy of a page served with `nonce`.
std::string page_security_policy(std::string_view nonce);

}  // namespace quillon
