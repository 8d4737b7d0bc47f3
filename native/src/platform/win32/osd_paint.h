// The on-screen display's pill: its colours in both themes, its motion and
// its drawing into premultiplied 32-bit pixels with GDI+, all as the
// display's page (src/osd.html) declares them.
#pragma once

#include <windows.h>

#include <cstdint>

#include "platform/win32/osd_page_tokens.h"

namespace quillon {

// 0xAARRGGBB, straight alpha.
struct OsdTokens {
    std::uint32_t pill_background;
    std::uint32_t pill_border;
    std::uint32_t inner_top_ring;
    std::uint32_t name_text;
    std::uint32_t hint_text;
    std::uint32_t pill_shadow;
    std::uint32_t accent;
    std::uint32_t accent_glow;
    std::uint32_t muted;
    std::uint32_t muted_glow;
};

const OsdTokens& osd_tokens(bool dark);

// One moment of the pill's motion.
struct OsdFrame {
    double opacity = 0;  // of the whole pill
    double reveal = 0;   // 0: clipped to the badge's circle, 1: whole
    double scale = osd_page::folded_scale;
    double label_opacity = 0;
    double label_shift = osd_page::label_shift;  // logical pixels to the right
    double badge_turn = 1;                       // 0: a quarter turn away, 1: at rest
};

enum class OsdMotion { entering, leaving };

// The frame `elapsed_ms` into the entrance or the exit; with reduced motion
// the pill only fades.
OsdFrame osd_frame(OsdMotion motion, double elapsed_ms, bool reduced_motion);
// How far the badge flip has come (1 at rest).
double osd_badge_turn(double elapsed_ms);
// When the entrance or the exit has come to rest.
double osd_motion_length_ms(OsdMotion motion, bool reduced_motion);
inline constexpr double OSD_FLIP_MS = osd_page::flip;

struct OsdContent {
    bool vietnamese = true;
    bool dark = true;
};

// Owns GDI+ for the UI thread's drawing.
class OsdPainter {
public:
    OsdPainter();
    ~OsdPainter();
    OsdPainter(const OsdPainter&) = delete;
    OsdPainter& operator=(const OsdPainter&) = delete;

    bool ready() const { return started_; }
    // Draws the frame into `pixels` (width x height, rows from the top,
    // premultiplied BGRA, cleared first) at `scale` physical pixels a
    // logical one.
    void paint(std::uint32_t* pixels, int width, int height, double scale, const OsdContent& content,
               const OsdFrame& frame);

private:
    bool started_ = false;
    ULONG_PTR token_ = 0;
};

}  // namespace quillon
