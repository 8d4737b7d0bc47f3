#include "keyboard/output_action.h"

#include <utility>

namespace quillon {
namespace {

// One per thread: the hook thread decides and types its keys alone.
thread_local std::string spare_text;

}  // namespace

std::string reusable_action_text() {
    std::string text = std::move(spare_text);
    text.clear();
    return text;
}

void keep_action_text_room(std::string&& text) {
    if (text.capacity() > spare_text.capacity()) spare_text = std::move(text);
}

}  // namespace quillon
