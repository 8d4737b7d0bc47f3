/*
 * Implements the clipboard port over an in-memory map of numbered blocks, where one held block
 * stands for the clipboard's Unicode text. Test setup (hold_text, hold_block, hold_no_text) and
 * the port's set_unicode_text both change the held text through replace_held_text or
 * drop_held_text. Those drop the previous held block and mark the new one as owned by the
 * clipboard. Every port call first passes through failing, which records the call and reports
 * whether the test listed it to fail; open, close and the data calls also check the open flag.
 */
#include "testing/standin/clipboard.h"

#include <algorithm>
#include <cstring>

#include "testing/standin/recent_records.h"
#include "text/utf.h"

namespace quillon {

namespace {

// Fresh global memory is not cleared; neither is the stand-in's, so that a
// reader that counts on zeros finds none.
constexpr unsigned char UNCLEARED = 0xCD;

}  // namespace

// Values outside the enumerators fall through to "?".
const char* clipboard_call_name(ClipboardCall call) {
    switch (call) {
        case ClipboardCall::Open: return "open";
        case ClipboardCall::Close: return "close";
        case ClipboardCall::GetUnicodeText: return "get unicode text";
        case ClipboardCall::Empty: return "empty";
        case ClipboardCall::SetUnicodeText: return "set unicode text";
        case ClipboardCall::Allocate: return "allocate";
        case ClipboardCall::BlockSize: return "block size";
        case ClipboardCall::Lock: return "lock";
        case ClipboardCall::Unlock: return "unlock";
        case ClipboardCall::Free: return "free";
    }
    return "?";
}

void StandinClipboard::hold_text(std::u16string_view units) {
    std::u16string terminated(units);
    // For "ab", the block holds three units (a, b and a zero) and reports 6 bytes.
    terminated.push_back(0);
    hold_block(terminated, terminated.size() * sizeof(char16_t));
}

void StandinClipboard::hold_utf8_text(std::string_view text) { hold_text(utf8_to_utf16(text)); }

void StandinClipboard::hold_block(std::u16string_view memory, std::size_t reported_bytes) {
    const std::size_t memory_bytes = memory.size() * sizeof(char16_t);
    // Memory is at least as large as the reported size, so reading reported_bytes never runs past
    // it. With 4 bytes of memory and 8 reported, the last 4 reported bytes and the spare byte stay
    // UNCLEARED.
    const ClipboardBlock handle = new_block(std::max(memory_bytes, reported_bytes), reported_bytes, true);
    std::memcpy(blocks_[handle].memory.data(), memory.data(), memory_bytes);
    replace_held_text(handle);
}

void StandinClipboard::hold_no_text() { drop_held_text(); }

void StandinClipboard::fail(ClipboardCall call) { failures_.push_back(call); }

void StandinClipboard::heal() { failures_.clear(); }

std::optional<std::u16string> StandinClipboard::held_text() const {
    const auto found = blocks_.find(held_);
    if (found == blocks_.end()) return std::nullopt;
    const Block& block = found->second;
    // An odd reported size rounds down: 5 bytes are read as 2 units.
    std::u16string units(block.reported_bytes / sizeof(char16_t), u'\0');
    std::memcpy(units.data(), block.memory.data(), units.size() * sizeof(char16_t));
    // When no zero unit is present, find returns npos and substr keeps every unit.
    return units.substr(0, units.find(u'\0'));
}

std::size_t StandinClipboard::unowned_blocks() const {
    return static_cast<std::size_t>(
        std::count_if(blocks_.begin(), blocks_.end(), [](const auto& entry) { return !entry.second.clipboards; }));
}

std::size_t StandinClipboard::locked_blocks() const {
    return static_cast<std::size_t>(
        std::count_if(blocks_.begin(), blocks_.end(), [](const auto& entry) { return entry.second.locks > 0; }));
}

bool StandinClipboard::open() {
    // An open while already open fails, since only one opener is allowed at a time.
    if (failing(ClipboardCall::Open) || open_) return false;
    open_ = true;
    return true;
}

bool StandinClipboard::close() {
    if (failing(ClipboardCall::Close) || !open_) return false;
    open_ = false;
    return true;
}

ClipboardBlock StandinClipboard::unicode_text() {
    if (failing(ClipboardCall::GetUnicodeText) || !open_) return 0;
    return held_;
}

bool StandinClipboard::empty() {
    if (failing(ClipboardCall::Empty) || !open_) return false;
    drop_held_text();
    return true;
}

bool StandinClipboard::set_unicode_text(ClipboardBlock handle) {
    if (failing(ClipboardCall::SetUnicodeText) || !open_) return false;
    Block* block = find(handle);
    // An unknown handle is refused, and so is a block the clipboard already owns, including the
    // one it currently holds.
    if (block == nullptr || block->clipboards) return false;
    replace_held_text(handle);
    return true;
}

ClipboardBlock StandinClipboard::allocate_block(std::size_t bytes) {
    if (failing(ClipboardCall::Allocate)) return 0;
    return new_block(bytes, bytes, false);
}

std::size_t StandinClipboard::block_size(ClipboardBlock handle) {
    if (failing(ClipboardCall::BlockSize)) return 0;
    const Block* block = find(handle);
    return block == nullptr ? 0 : block->reported_bytes;
}

void* StandinClipboard::lock_block(ClipboardBlock handle) {
    if (failing(ClipboardCall::Lock)) return nullptr;
    Block* block = find(handle);
    if (block == nullptr) return nullptr;
    ++block->locks;
    return block->memory.data();
}

void StandinClipboard::unlock_block(ClipboardBlock handle) {
    // Called only to record the call; its answer is ignored, since unlock has nothing to fail
    // with.
    failing(ClipboardCall::Unlock);
    Block* block = find(handle);
    if (block != nullptr && block->locks > 0) --block->locks;
}

void StandinClipboard::free_block(ClipboardBlock handle) {
    failing(ClipboardCall::Free);
    const auto found = blocks_.find(handle);
    // Unknown, already freed or clipboard-owned handles are counted and left untouched.
    if (found == blocks_.end() || found->second.clipboards) {
        ++bad_frees_;
        return;
    }
    blocks_.erase(found);
}

bool StandinClipboard::failing(ClipboardCall call) {
    keep_recent(calls_, call);
    return std::find(failures_.begin(), failures_.end(), call) != failures_.end();
}

StandinClipboard::Block* StandinClipboard::find(ClipboardBlock handle) {
    const auto found = blocks_.find(handle);
    return found == blocks_.end() ? nullptr : &found->second;
}

ClipboardBlock StandinClipboard::new_block(std::size_t memory_bytes, std::size_t reported_bytes, bool clipboards) {
    const ClipboardBlock handle = next_handle_;
    // Handles start at 0x1000 and step by 0x10, so they stay distinct and never equal 0, which the
    // port calls return on failure.
    next_handle_ += 0x10;
    Block& block = blocks_[handle];
    // One spare byte, so that even an empty block has memory to point at.
    block.memory.assign(memory_bytes + 1, UNCLEARED);
    block.reported_bytes = reported_bytes;
    block.clipboards = clipboards;
    return handle;
}

void StandinClipboard::drop_held_text() {
    // When nothing is held, erasing handle 0 does nothing, since no block ever gets that handle.
    blocks_.erase(held_);
    held_ = 0;
}

void StandinClipboard::replace_held_text(ClipboardBlock handle) {
    // Holding the same handle again keeps its block instead of erasing it first.
    if (handle != held_) drop_held_text();
    blocks_[handle].clipboards = true;
    held_ = handle;
}

}  // namespace quillon
