/*
 * Paints the on-screen display's pill into a caller's pixel buffer with GDI+, and works out each
 * frame of its entering, leaving and flipping motions from the page's values. osd_frame turns
 * elapsed milliseconds into opacity, reveal, scale and label values along CSS-style cubic-bezier
 * curves, and osd_motion_length_ms gives the time at which each motion ends. OsdPainter::paint
 * lays out the shadow, the pill clipped to its reveal, the turned badge and the two-line label at
 * the given scale. OsdPainter starts GDI+ when constructed and shuts it down when destroyed, so
 * paint only draws while its own start succeeded; otherwise it only clears the buffer.
 */
#include "platform/win32/osd_paint.h"

#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "platform/win32/osd_page_tokens.h"

namespace quillon {

namespace {

namespace gp = Gdiplus;
// The look as the display's page declares it.
namespace page = osd_page;

// Packs a colour into 0xAARRGGBB, rounding alpha from 0..1 to a byte: a = 0.5 gives 127.5 + 0.5,
// truncated to 128. r, g and b go in as they are.
constexpr std::uint32_t argb(CssColour c) {
    return (static_cast<std::uint32_t>(c.a * 255 + 0.5) << 24) | (static_cast<std::uint32_t>(c.r) << 16) |
           (static_cast<std::uint32_t>(c.g) << 8) | static_cast<std::uint32_t>(c.b);
}

// The page's default theme is the dark one.
constexpr OsdTokens DARK_TOKENS{
    argb(page::pill_bg), argb(page::pill_border), argb(page::pill_ring), argb(page::name),
    argb(page::hint),    argb(page::pill_shadow), argb(page::accent),    argb(page::accent_glow),
    argb(page::muted),   argb(page::muted_glow),
};

// The fields are given by position, so their order follows OsdTokens' declaration, the same as in
// DARK_TOKENS.
constexpr OsdTokens LIGHT_TOKENS{
    argb(page::light::pill_bg),    argb(page::light::pill_border), argb(page::light::pill_ring),
    argb(page::light::name),       argb(page::light::hint),        argb(page::light::pill_shadow),
    argb(page::light::accent),     argb(page::light::accent_glow), argb(page::light::muted),
    argb(page::light::muted_glow),
};

// The pill's layout in logical pixels.
constexpr double BADGE = page::badge;
constexpr double BADGE_RADIUS = page::badge_radius;
constexpr double PAD_LEFT = page::pad_left;
constexpr double PAD_RIGHT = page::pad_right;
constexpr double PAD_Y = page::pad_y;
constexpr double GAP = page::gap;
constexpr double NAME_PX = page::name_size;
constexpr double HINT_PX = page::hint_size;
constexpr double LETTER_PX = page::letter_size;
// A multiplier on font size, as in CSS: the label is (NAME_PX + HINT_PX) * LINE_HEIGHT tall, and
// the hint starts NAME_PX * LINE_HEIGHT below the name.
constexpr double LINE_HEIGHT = page::line_height;

// A CSS cubic-bezier timing curve at time t.
double cubic_bezier(double x1, double y1, double x2, double y2, double t) {
    // The curve's ends are fixed at (0,0) and (1,1), so times outside 0..1 clamp.
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    // One coordinate of the Bezier at parameter s, from the two control values a and b, used for x
    // with x1 and x2 and for y with y1 and y2.
    auto at = [](double a, double b, double s) {
        return 3 * a * s * (1 - s) * (1 - s) + 3 * b * s * s * (1 - s) + s * s * s;
    };
    // Bisects for the s where x(s) equals t; this assumes x rises with s, which holds for control
    // x values in 0..1. Forty halvings narrow s to about 2^-40.
    double low = 0, high = 1, s = t;
    for (int i = 0; i < 40; ++i) {
        s = (low + high) / 2;
        if (at(x1, x2, s) < t)
            low = s;
        else
            high = s;
    }
    // y at the found s: for ease at t = 0.5, s comes out near 0.70 and y near 0.80.
    return at(y1, y2, s);
}

double along(CssCurve curve, double t) { return cubic_bezier(curve.x1, curve.y1, curve.x2, curve.y2, t); }
double expo(double t) { return along(page::expo, t); }
double ease_in(double t) { return along(page::in, t); }
// CSS's own `ease`.
double ease(double t) { return cubic_bezier(.25, .1, .25, 1, t); }

// The share of a transition done: elapsed 150 with delay 100 and length 200 gives 0.25; 0 before
// the delay and 1 from delay + length on.
double progress(double elapsed, double delay, double length) {
    return std::clamp((elapsed - delay) / length, 0.0, 1.0);
}

gp::Color colour(std::uint32_t argb, double opacity = 1.0) {
    // opacity scales the colour's own alpha: alpha 200 at opacity 0.5 becomes 100.
    const auto alpha = static_cast<BYTE>(std::lround(((argb >> 24) & 0xFF) * std::clamp(opacity, 0.0, 1.0)));
    return gp::Color(alpha, (argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
}

void add_rounded_rect(gp::GraphicsPath& path, gp::RectF box, double radius) {
    // The radius is capped at half the shorter side, so a radius of half the height gives fully
    // round ends.
    const auto r = static_cast<gp::REAL>(std::min<double>(radius, std::min(box.Width, box.Height) / 2));
    const gp::REAL d = r * 2;
    if (d <= 0) {
        path.AddRectangle(box);
        return;
    }
    // The corner arcs run clockwise from the top-left, starting at 180 degrees; GDI+ joins the
    // arcs with the straight edges.
    path.AddArc(box.X, box.Y, d, d, 180, 90);
    path.AddArc(box.X + box.Width - d, box.Y, d, d, 270, 90);
    path.AddArc(box.X + box.Width - d, box.Y + box.Height - d, d, d, 0, 90);
    path.AddArc(box.X, box.Y + box.Height - d, d, d, 90, 90);
    path.CloseFigure();
}

void fill_rounded_rect(gp::Graphics& graphics, gp::RectF box, double radius, gp::Color fill) {
    gp::GraphicsPath path;
    add_rounded_rect(path, box, radius);
    gp::SolidBrush brush(fill);
    graphics.FillPath(&brush, &path);
}

// A soft glow or shadow: widening, fainter copies of the box.
void fill_soft_shadow(gp::Graphics& graphics, gp::RectF box, double radius, std::uint32_t argb, double spread,
                      double opacity) {
    constexpr int LAYERS = 5;
    // Drawn outermost first, each layer at opacity / 6, so alpha builds up toward the box where
    // the layers overlap. A spread of 4 grows the layers by 4, 3.2, 2.4, 1.6 and 0.8; the box
    // itself is not filled.
    for (int i = LAYERS; i >= 1; --i) {
        const auto grow = static_cast<gp::REAL>(spread * i / LAYERS);
        gp::RectF layer(box.X - grow, box.Y - grow, box.Width + 2 * grow, box.Height + 2 * grow);
        fill_rounded_rect(graphics, layer, radius + grow, colour(argb, opacity / (LAYERS + 1)));
    }
}

// The first of the families that the system has, or the generic sans-serif.
std::unique_ptr<gp::FontFamily> ui_font_family() {
    // The lookup is repeated on every paint; the first family present wins.
    for (const wchar_t* name : {L"Segoe UI Variable Text", L"Segoe UI", L"Tahoma", L"DejaVu Sans"}) {
        auto family = std::make_unique<gp::FontFamily>(name);
        if (family->IsAvailable()) return family;
    }
    // The caller does not own the object GenericSansSerif returns, so a clone goes into the
    // unique_ptr.
    return std::unique_ptr<gp::FontFamily>(gp::FontFamily::GenericSansSerif()->Clone());
}

gp::RectF measure(gp::Graphics& graphics, const wchar_t* text, const gp::Font& font) {
    gp::RectF box;
    // The typographic format leaves out GDI+'s default padding, so widths match the label, which
    // is drawn with the same format.
    gp::StringFormat format(gp::StringFormat::GenericTypographic());
    graphics.MeasureString(text, -1, &font, gp::PointF(0, 0), &format, &box);
    return box;
}

}  // namespace

const OsdTokens& osd_tokens(bool dark) { return dark ? DARK_TOKENS : LIGHT_TOKENS; }

OsdFrame osd_frame(OsdMotion motion, double elapsed, bool reduced_motion) {
    OsdFrame frame;
    // Reduced motion fades only the opacity over page::reduced_fade; the label fades with it, and
    // the pill stays full size, open and unshifted.
    if (reduced_motion) {
        const double fade = progress(elapsed, 0, page::reduced_fade);
        frame.opacity = motion == OsdMotion::entering ? fade : 1 - fade;
        frame.label_opacity = frame.opacity;
        frame.reveal = 1;
        frame.scale = 1;
        frame.label_shift = 0;
        return frame;
    }
    // What the scale gains from folded to full: entering runs from folded_scale to 1, leaving from
    // 1 back to it.
    constexpr double folding = 1 - page::folded_scale;
    if (motion == OsdMotion::entering) {
        // reveal waits for its delay, so the pill first grows and fades in as the badge's circle
        // before opening to the right.
        frame.reveal = expo(progress(elapsed, page::reveal_in_delay, page::reveal_in));
        frame.scale = page::folded_scale + folding * expo(progress(elapsed, 0, page::scale_in));
        frame.opacity = progress(elapsed, 0, page::fade_in);
        frame.label_opacity = ease(progress(elapsed, page::label_fade_in_delay, page::label_fade_in));
        frame.label_shift =
            page::label_shift * (1 - expo(progress(elapsed, page::label_move_in_delay, page::label_move_in)));
    } else {
        // On leaving, reveal and the label start at once, while scale and opacity wait for their
        // delays.
        frame.reveal = 1 - ease_in(progress(elapsed, 0, page::reveal_out));
        frame.scale = 1 - folding * ease_in(progress(elapsed, page::scale_out_delay, page::scale_out));
        frame.opacity = 1 - progress(elapsed, page::fade_out_delay, page::fade_out);
        frame.label_opacity = 1 - progress(elapsed, 0, page::label_fade_out);
        frame.label_shift = page::label_shift * ease(progress(elapsed, 0, page::label_move_out));
    }
    return frame;
}

// 0 when the flip starts, reaching 1 at OSD_FLIP_MS and staying there.
double osd_badge_turn(double elapsed_ms) { return expo(progress(elapsed_ms, 0, OSD_FLIP_MS)); }

// The end of the last of the motion's transitions.
double osd_motion_length_ms(OsdMotion motion, bool reduced_motion) {
    if (reduced_motion) return page::reduced_fade;
    if (motion == OsdMotion::entering) {
        // Each transition's delay plus its length; draw compares elapsed against the largest to
        // end entering and to stop frames.
        return std::max({page::reveal_in_delay + page::reveal_in, page::scale_in, page::fade_in,
                         page::label_fade_in_delay + page::label_fade_in,
                         page::label_move_in_delay + page::label_move_in});
    }
    return std::max({page::reveal_out, page::scale_out_delay + page::scale_out, page::fade_out_delay + page::fade_out,
                     page::label_fade_out, page::label_move_out});
}

OsdPainter::OsdPainter() {
    gp::GdiplusStartupInput input;
    // On failure started_ stays false and the destructor skips the shutdown.
    started_ = gp::GdiplusStartup(&token_, &input, nullptr) == gp::Ok;
}

OsdPainter::~OsdPainter() {
    if (started_) gp::GdiplusShutdown(token_);
}

void OsdPainter::paint(std::uint32_t* pixels, int width, int height, double scale, const OsdContent& content,
                       const OsdFrame& frame) {
    // The buffer must hold width * height pixels; it is cleared to fully transparent first, so an
    // early return leaves an empty window.
    std::memset(pixels, 0, static_cast<std::size_t>(width) * height * 4);
    if (!started_ || frame.opacity <= 0) return;
    // GDI+ draws straight into the caller's buffer with a stride of width * 4; PARGB keeps the
    // premultiplied form that the layered window needs.
    gp::Bitmap bitmap(width, height, width * 4, PixelFormat32bppPARGB, reinterpret_cast<BYTE*>(pixels));
    gp::Graphics graphics(&bitmap);
    graphics.SetSmoothingMode(gp::SmoothingModeAntiAlias);
    graphics.SetPixelOffsetMode(gp::PixelOffsetModeHalf);
    graphics.SetTextRenderingHint(gp::TextRenderingHintAntiAliasGridFit);

    const OsdTokens& tokens = osd_tokens(content.dark);
    const wchar_t* letter = content.vietnamese ? L"V" : L"E";
    const wchar_t* name = content.vietnamese ? L"Ti\u1EBFng Vi\u1EC7t" : L"English";
    const wchar_t* hint = content.vietnamese ? L"\u0110ang b\u1EADt" : L"\u0110\u00E3 t\u1EAFt";
    const std::uint32_t badge_colour = content.vietnamese ? tokens.accent : tokens.muted;
    const std::uint32_t glow_colour = content.vietnamese ? tokens.accent_glow : tokens.muted_glow;

    const auto px = [scale](double logical) { return static_cast<gp::REAL>(logical * scale); };
    const std::unique_ptr<gp::FontFamily> family = ui_font_family();
    gp::Font name_font(family.get(), px(NAME_PX), gp::FontStyleBold, gp::UnitPixel);
    gp::Font hint_font(family.get(), px(HINT_PX), gp::FontStyleRegular, gp::UnitPixel);
    gp::Font letter_font(family.get(), px(LETTER_PX), gp::FontStyleBold, gp::UnitPixel);

    // The wider of the two lines, measured in device pixels and turned back into logical ones.
    const double label_width =
        std::max(measure(graphics, name, name_font).Width, measure(graphics, hint, hint_font).Width) / scale;
    const double label_height = (NAME_PX + HINT_PX) * LINE_HEIGHT;
    // Capped one logical pixel inside the window on each side.
    const double pill_w = std::min(PAD_LEFT + BADGE + GAP + label_width + PAD_RIGHT, width / scale - 2);
    const double pill_h = PAD_Y * 2 + std::max(BADGE, label_height);
    const double pill_x = (width / scale - pill_w) / 2;
    const double pill_y = (height / scale - pill_h) / 2;
    const gp::RectF pill(px(pill_x), px(pill_y), px(pill_w), px(pill_h));

    // The pill scales about its centre.
    const gp::REAL centre_x = pill.X + pill.Width / 2, centre_y = pill.Y + pill.Height / 2;
    // Scaling about the centre means moving the origin there, scaling and moving back; everything
    // drawn later inherits this.
    graphics.TranslateTransform(centre_x, centre_y);
    graphics.ScaleTransform(static_cast<gp::REAL>(frame.scale), static_cast<gp::REAL>(frame.scale));
    graphics.TranslateTransform(-centre_x, -centre_y);

    // Drawn before the clip, so the shadow, set 3 px lower, has the full pill's width at every
    // reveal.
    fill_soft_shadow(graphics, gp::RectF(pill.X, pill.Y + px(3), pill.Width, pill.Height), pill_h * scale / 2,
                     tokens.pill_shadow, px(4), 1.0);

    // Folded, only the circle around the badge shows; it opens to the right.
    const double badge_circle = PAD_LEFT * 2 + BADGE;
    gp::GraphicsPath reveal;
    // The clip's width goes from badge_circle at reveal 0 to pill_w at 1: with a circle of 48 and
    // a pill of 200, reveal 0.5 gives 124 logical px.
    add_rounded_rect(reveal,
                     gp::RectF(pill.X, pill.Y, px(badge_circle + (pill_w - badge_circle) * frame.reveal), pill.Height),
                     pill_h * scale / 2);
    graphics.SetClip(&reveal);

    fill_rounded_rect(graphics, pill, pill_h * scale / 2, colour(tokens.pill_background));
    {
        gp::GraphicsPath outline;
        // Inset by half a pixel so the 1-px pen lies on the pixel grid inside the pill.
        add_rounded_rect(outline, gp::RectF(pill.X + 0.5f, pill.Y + 0.5f, pill.Width - 1, pill.Height - 1),
                         pill_h * scale / 2);
        gp::Pen border(colour(tokens.pill_border), px(1));
        graphics.DrawPath(&border, &outline);
        gp::Pen ring(colour(tokens.inner_top_ring), px(1));
        const gp::REAL ring_y = pill.Y + px(1.5);
        // The ring runs between the centres of the round ends, where the top edge is straight.
        graphics.DrawLine(&ring, pill.X + pill.Height / 2, ring_y, pill.X + pill.Width - pill.Height / 2, ring_y);
    }

    // The badge, turned about its vertical axis while it flips.
    const gp::RectF badge(px(pill_x + PAD_LEFT), px(pill_y + (pill_h - BADGE) / 2), px(BADGE), px(BADGE));
    // The badge grows from page::flip_scale to full size as the turn completes.
    const double flip_scale = page::flip_scale + (1 - page::flip_scale) * frame.badge_turn;
    // The width factor is cos((1 - turn) * pi/2), 0 at the start and 1 at the end: turn 0.5 gives
    // about 0.707 times flip_scale.
    const gp::REAL turn = static_cast<gp::REAL>(std::cos((1 - frame.badge_turn) * 1.5707963) * flip_scale);
    const gp::REAL badge_cx = badge.X + badge.Width / 2, badge_cy = badge.Y + badge.Height / 2;
    // Save and Restore keep the badge's turn off the label, while the pill's scale and clip stay
    // in force.
    const gp::GraphicsState unturned = graphics.Save();
    graphics.TranslateTransform(badge_cx, badge_cy);
    // The 0.01 floor keeps the transform from collapsing to zero width at the start of a flip.
    graphics.ScaleTransform(std::max(turn, 0.01f), static_cast<gp::REAL>(flip_scale));
    graphics.TranslateTransform(-badge_cx, -badge_cy);
    fill_soft_shadow(graphics, gp::RectF(badge.X, badge.Y + px(2), badge.Width, badge.Height), BADGE_RADIUS * scale,
                     glow_colour, px(5), 1.0);
    fill_rounded_rect(graphics, badge, BADGE_RADIUS * scale, colour(badge_colour));
    {
        gp::StringFormat centred;
        centred.SetAlignment(gp::StringAlignmentCenter);
        centred.SetLineAlignment(gp::StringAlignmentCenter);
        gp::SolidBrush white(gp::Color(255, 255, 255, 255));
        graphics.DrawString(letter, -1, &letter_font, badge, &centred, &white);
    }
    graphics.Restore(unturned);

    // The label: the name over the hint.
    const double label_x = pill_x + PAD_LEFT + BADGE + GAP + frame.label_shift;
    const double label_y = pill_y + (pill_h - label_height) / 2;
    gp::StringFormat typographic(gp::StringFormat::GenericTypographic());
    // The label's brushes take label_opacity on top of the colours' own alpha; the whole window's
    // opacity is applied later, by the layered blend.
    gp::SolidBrush name_brush(colour(tokens.name_text, frame.label_opacity));
    gp::SolidBrush hint_brush(colour(tokens.hint_text, frame.label_opacity));
    // label_shift moves the label only along x, and the name and the hint move together.
    graphics.DrawString(name, -1, &name_font, gp::PointF(px(label_x), px(label_y)), &typographic, &name_brush);
    graphics.DrawString(hint, -1, &hint_font, gp::PointF(px(label_x), px(label_y + NAME_PX * LINE_HEIGHT)),
                        &typographic, &hint_brush);
}

}  // namespace quillon
