// The tray picture: the two embedded pictures (a V on blue for Vietnamese, an
// E on dark slate for English), their reduction to tray size, and the update
// of the tray icon "main" to the effective mode.
//
// Updates are stamped: each update takes a stamp from a counter when it is
// decided, and a picture is applied only when its stamp is newer than the
// last one applied, so UI tasks that run out of order cannot leave the tray
// showing a mode that is no longer current.
//
// No lock is held while the framework sets a picture: a framework that sets
// it through the UI thread would otherwise wait for a UI thread that waits
// for the lock (a caller may hold the commands' AppState while it announces).
// An update that arrives while another thread is setting a picture leaves
// its mode to that thread, which sets pictures until the newest has been set.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>

#include "platform/desktop_app.h"
#include "app/app_handle.h"
#include "keyboard/mode_effects.h"

namespace quillon {

inline constexpr std::string_view TRAY_ICON_ID = "main";

// Pictures larger than this on either side are reduced to fit it.
inline constexpr std::uint32_t TRAY_PICTURE_SIZE = 64;

struct TrayPictures {
    Picture vietnamese;
    Picture english;
};

// TRAY_ICONS and the stamps of one program context.
struct TrayIcons {
    std::once_flag loaded;
    std::optional<TrayPictures> pictures;  // none when either picture failed to decode

    // Guards the fields below; held only to read or change them, never during
    // a framework call. Taken after HOOK_STATE; no lock is taken while held.
    std::mutex apply_mutex;
    TrayStamp newest = 0;  // the newest stamp asked for
    bool newest_vietnamese = true;
    DesktopApp* newest_app = nullptr;
    bool applying = false;  // a thread is setting pictures
};

// The PNG files embedded in the program (native/windows/tray_*.png).
std::span<const std::uint8_t> vietnamese_tray_png();
std::span<const std::uint8_t> english_tray_png();

// Decodes a PNG to RGBA and reduces it with an alpha-weighted box filter to
// at most 64 pixels a side; none when the bytes are not a readable PNG.
std::optional<Picture> decode_tray_icon(std::span<const std::uint8_t> png);

// The box-filter reduction alone; pictures of at most 64 x 64 come back as they are.
Picture reduce_tray_picture(const Picture& picture);

// Fills TRAY_ICONS once; the result for the life of the context.
const std::optional<TrayPictures>& load_tray_icons();

// Sets the picture of the tray icon "main" for the mode, unless a newer
// stamp has been asked for already. While another thread is setting a
// picture, that thread sets this one after its own.
void update_tray_icon_stamped(AppHandle handle, bool vietnamese, TrayStamp stamp);

// update_tray_icon_stamped with a stamp taken now.
void update_tray_icon(AppHandle handle, bool vietnamese);

// For the application set-up: the first tray picture.
void refresh_tray_icon(AppHandle handle, bool vietnamese);

}  // namespace quillon
