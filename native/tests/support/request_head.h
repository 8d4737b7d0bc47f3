// A request as the page host's checks and routes see it, for tests that build
// one by hand.
#pragma once

#include <string>
#include <utility>

#include "page_host/request_checks.h"

namespace quillon {

inline RequestHead head_of(std::string method, std::string path, NameValues headers = {}, bool plain = true) {
    RequestHead head;
    head.method = std::move(method);
    head.path = std::move(path);
    head.plain_path = plain;
    head.headers = std::move(headers);
    return head;
}

}  // namespace quillon
