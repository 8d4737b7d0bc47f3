/*
 * Keeps a registry tree in memory. put_text, put_number and remove_key arrange it directly, while
 * the handle calls return status codes and fill caller buffers. Opening or creating a key hands
 * out a number from next_handle_, which open_ maps to its node until close_key. Every call here
 * takes the one mutex. fail_with makes open, create, set and delete fail, while enumerating,
 * reading and closing ignore it.
 */
#include "testing/standin/desktop_registry.h"

#include <algorithm>
#include <variant>
#include <vector>

namespace quillon {

namespace {

// Registry names compare without regard to case (ASCII is enough here).
char16_t fold(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

// Orders names by their folded characters, so "Run" and "RUN" are one entry in both index and
// values, and the map keeps whichever spelling was stored first.
struct NameLess {
    bool operator()(const std::u16string& a, const std::u16string& b) const {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                            [](char16_t x, char16_t y) { return fold(x) < fold(y); });
    }
};

// Empty parts are dropped, so leading, trailing or doubled backslashes change nothing, and an
// empty path names the root. The parts are views into the caller's string.
std::vector<std::u16string_view> split_path(std::u16string_view path) {
    std::vector<std::u16string_view> parts;
    while (!path.empty()) {
        const auto cut = path.find(u'\\');
        const auto part = path.substr(0, cut);
        if (!part.empty()) parts.push_back(part);
        if (cut == std::u16string_view::npos) break;
        path.remove_prefix(cut + 1);
    }
    return parts;
}

}  // namespace

// children owns the subkeys in creation order, and index points into them for lookup by name
// without regard to case.
struct DesktopRegistry::Node {
    // Subkeys keep the order of creation for enumeration, as the system's
    // order is not alphabetical either.
    std::vector<std::pair<std::u16string, std::unique_ptr<Node>>> children;
    std::map<std::u16string, Node*, NameLess> index;
    std::map<std::u16string, std::variant<std::u16string, std::uint32_t>, NameLess> values;

    Node* child(std::u16string_view name) const {
        auto it = index.find(std::u16string(name));
        return it == index.end() ? nullptr : it->second;
    }

    // Appends without checking whether the name is already there. Both callers look the name up
    // first; otherwise children would get a second entry while index pointed only at the newer
    // one.
    Node* add_child(std::u16string_view name) {
        children.emplace_back(std::u16string(name), std::make_unique<Node>());
        Node* added = children.back().second.get();
        index[std::u16string(name)] = added;
        return added;
    }
};

DesktopRegistry::DesktopRegistry() : root_(std::make_unique<Node>()) {}
DesktopRegistry::~DesktopRegistry() = default;

DesktopRegistry::Node* DesktopRegistry::find(std::u16string_view path) const {
    Node* node = root_.get();
    for (auto part : split_path(path)) {
        node = node->child(part);
        if (node == nullptr) return nullptr;
    }
    return node;
}

// Creates each missing part in turn. A part that already exists under another case is reused,
// keeping its first spelling.
DesktopRegistry::Node* DesktopRegistry::find_or_create(std::u16string_view path) {
    Node* node = root_.get();
    for (auto part : split_path(path)) {
        Node* next = node->child(part);
        if (next == nullptr) next = node->add_child(part);
        node = next;
    }
    return node;
}

void DesktopRegistry::put_text(std::u16string_view path, std::u16string_view value, std::u16string_view text) {
    std::lock_guard lock(mutex_);
    find_or_create(path)->values[std::u16string(value)] = std::u16string(text);
}

void DesktopRegistry::put_number(std::u16string_view path, std::u16string_view value, std::uint32_t number) {
    std::lock_guard lock(mutex_);
    find_or_create(path)->values[std::u16string(value)] = number;
}

// Removes the last part from its parent together with its whole subtree, which its unique_ptr
// owns. A missing parent or key changes nothing, because a null doomed matches no child. An empty
// path returns early, so the root stays.
void DesktopRegistry::remove_key(std::u16string_view path) {
    std::lock_guard lock(mutex_);
    auto parts = split_path(path);
    if (parts.empty()) return;
    const auto last = parts.back();
    parts.pop_back();
    Node* parent = root_.get();
    for (auto part : parts) {
        parent = parent->child(part);
        if (parent == nullptr) return;
    }
    Node* doomed = parent->child(last);
    parent->index.erase(std::u16string(last));
    std::erase_if(parent->children, [&](const auto& entry) { return entry.second.get() == doomed; });
}

// next_handle_ keeps counting, so a handle from before the clear is unknown afterwards and gets
// access denied.
void DesktopRegistry::clear() {
    std::lock_guard lock(mutex_);
    root_ = std::make_unique<Node>();
    open_.clear();
    failure_ = 0;
    open_calls_ = 0;
}

void DesktopRegistry::fail_with(long error) {
    std::lock_guard lock(mutex_);
    failure_ = error;
}

std::size_t DesktopRegistry::open_key_count() const {
    std::lock_guard lock(mutex_);
    return open_.size();
}

// Counts open and create attempts, failed ones included, because the count rises before the
// failure check.
std::size_t DesktopRegistry::open_calls() const {
    std::lock_guard lock(mutex_);
    return open_calls_;
}

// Reads without a handle. A missing key, a missing value or a number stored under the name gives
// none.
std::optional<std::u16string> DesktopRegistry::text(std::u16string_view path, std::u16string_view value) const {
    std::lock_guard lock(mutex_);
    const Node* node = find(path);
    if (node == nullptr) return std::nullopt;
    auto it = node->values.find(std::u16string(value));
    if (it == node->values.end() || !std::holds_alternative<std::u16string>(it->second)) return std::nullopt;
    return std::get<std::u16string>(it->second);
}

// The flag is ignored, and key is written only on success.
long DesktopRegistry::open_user_key(std::u16string_view path, bool, RegistryKey& key) {
    std::lock_guard lock(mutex_);
    ++open_calls_;
    if (failure_ != 0) return failure_;
    Node* node = find(path);
    if (node == nullptr) return REGISTRY_NOT_FOUND;
    key = next_handle_++;
    open_[key] = node;
    return REGISTRY_OK;
}

long DesktopRegistry::create_user_key(std::u16string_view path, RegistryKey& key) {
    std::lock_guard lock(mutex_);
    ++open_calls_;
    if (failure_ != 0) return failure_;
    key = next_handle_++;
    open_[key] = find_or_create(path);
    return REGISTRY_OK;
}

// The name and its null must fit both the span and length. On success, length comes back without
// the null; on more data it is left as it was. For "Run", 4 units are needed and 3 are returned.
// Past the last child the call reports no more items, which ends an enumeration.
long DesktopRegistry::enum_subkey(RegistryKey key, std::uint32_t index, std::span<char16_t> name,
                                  std::uint32_t& length) {
    std::lock_guard lock(mutex_);
    auto it = open_.find(key);
    if (it == open_.end()) return REGISTRY_ACCESS_DENIED;
    const auto& children = it->second->children;
    if (index >= children.size()) return REGISTRY_NO_MORE_ITEMS;
    const std::u16string& child = children[index].first;
    // The name and its terminating null must fit.
    if (child.size() + 1 > name.size() || child.size() + 1 > length) return REGISTRY_MORE_DATA;
    std::copy(child.begin(), child.end(), name.begin());
    name[child.size()] = u'\0';
    length = static_cast<std::uint32_t>(child.size());
    return REGISTRY_OK;
}

// subkey names a single child and is not split at backslashes. Sizes are in bytes and include the
// null: "abc" needs 8, so a size of 6 gives more data and sets size to 8 for a retry. The room is
// the smaller of size and the buffer's bytes.
long DesktopRegistry::get_text_value(RegistryKey key, std::u16string_view subkey, std::u16string_view value,
                                     std::span<char16_t> buffer, std::uint32_t& size) {
    std::lock_guard lock(mutex_);
    auto it = open_.find(key);
    if (it == open_.end()) return REGISTRY_ACCESS_DENIED;
    const Node* node = it->second;
    if (!subkey.empty()) {
        node = node->child(subkey);
        if (node == nullptr) return REGISTRY_NOT_FOUND;
    }
    auto found = node->values.find(std::u16string(value));
    if (found == node->values.end()) return REGISTRY_NOT_FOUND;
    if (!std::holds_alternative<std::u16string>(found->second)) return REGISTRY_WRONG_TYPE;
    const auto& text = std::get<std::u16string>(found->second);
    const auto needed = static_cast<std::uint32_t>((text.size() + 1) * sizeof(char16_t));
    const auto room = std::min<std::size_t>(size, buffer.size() * sizeof(char16_t));
    size = needed;
    if (needed > room) return REGISTRY_MORE_DATA;
    std::copy(text.begin(), text.end(), buffer.begin());
    buffer[text.size()] = u'\0';
    return REGISTRY_OK;
}

long DesktopRegistry::set_text_value(RegistryKey key, std::u16string_view value, std::u16string_view text) {
    std::lock_guard lock(mutex_);
    if (failure_ != 0) return failure_;
    auto it = open_.find(key);
    if (it == open_.end()) return REGISTRY_ACCESS_DENIED;
    it->second->values[std::u16string(value)] = std::u16string(text);
    return REGISTRY_OK;
}

long DesktopRegistry::delete_value(RegistryKey key, std::u16string_view value) {
    std::lock_guard lock(mutex_);
    if (failure_ != 0) return failure_;
    auto it = open_.find(key);
    if (it == open_.end()) return REGISTRY_ACCESS_DENIED;
    return it->second->values.erase(std::u16string(value)) > 0 ? REGISTRY_OK : REGISTRY_NOT_FOUND;
}

// Closing an unknown or already closed handle does nothing.
void DesktopRegistry::close_key(RegistryKey key) {
    std::lock_guard lock(mutex_);
    open_.erase(key);
}

}  // namespace quillon
