#!/usr/bin/env python3
"""Draws the program's logo.

Writes src/logo.png (512 x 512 RGBA) and native/windows/quillon.ico (16, 20,
24, 32, 40, 48, 64, 128 and 256 pixels, 32 bits per pixel, in that order):
a rounded blue square holding a white Q whose tail sweeps out to the lower
right, with an acute tone mark above it. Every size is drawn from the
geometry at that size, never scaled down from a bigger picture; below 32
pixels the tone mark is left out, the Q grows and its ring sits on whole
pixels so that it stays sharp.

Uses only the standard library; the output is the same on every run.
Regenerate:  python3 native/tools/make_logo.py
Check that the committed files match this drawing (exit status 1 if not):
             python3 native/tools/make_logo.py --check
"""

import math
import struct
import sys
import zlib
from pathlib import Path

LOGO_SIZE = 512
ICON_SIZES = [16, 20, 24, 32, 40, 48, 64, 128, 256]
PNG_ICON_SIZE = 256  # the one icon image stored as PNG, as Windows does it
SMALLEST_WITH_TONE_MARK = 32

BADGE = (0x3B, 0x69, 0xE6)  # the pages' accent blue
INK = (0xFF, 0xFF, 0xFF)

# The drawing on a unit square; lengths are shares of the picture's side.
BADGE_MARGIN = 0.035  # left clear around the badge from 48 pixels up
BADGE_CORNER = 0.225
FULL_DRAWING = {
    "ring centre": (0.450, 0.570),
    "ring radius": 0.190,  # to the middle of the stroke
    "stroke": 0.064,  # half the stroke width
    # The tail leaves the ring's lower right and sweeps out flat to the
    # right, narrowing as it goes.
    "tail": ((0.530, 0.742), (0.805, 0.845)),
    "tail half widths": (0.064, 0.044),
    "tone mark": ((0.500, 0.260), (0.585, 0.155)),  # lower end first
    "tone mark half widths": (0.028, 0.048),  # thin at the bottom, full at the top
}
# Below 32 pixels the tone mark would be a smudge: the Q alone fills the
# badge, with a tail as wide as the ring's stroke.
SMALL_DRAWING = {
    "ring centre": (0.450, 0.450),
    "ring radius": 0.245,
    "stroke": 0.070,
    "tail": ((0.550, 0.680), (0.850, 0.800)),
    "tail half widths": (0.070, 0.070),
}
SUPERSAMPLING = 4  # samples per pixel along each axis
# A pixel whose centre is this far from every edge lies wholly on one side
# (just over half the pixel's diagonal), so it needs no sampling.
CLEAR_OF_EDGE = 0.75


def rounded_square_distance(x, y, low, high, corner):
    """Signed distance to a rounded square from low to high on both axes."""
    centre = (low + high) / 2
    half = (high - low) / 2
    qx = abs(x - centre) - (half - corner)
    qy = abs(y - centre) - (half - corner)
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    inside = min(max(qx, qy), 0.0)
    return outside + inside - corner


def segment_distance(x, y, a, b, radius_a, radius_b):
    """Signed distance to a stroke from a to b with round ends whose width
    changes evenly from one end to the other."""
    ax, ay = a
    bx, by = b
    dx, dy = bx - ax, by - ay
    t = ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)
    t = min(1.0, max(0.0, t))
    radius = radius_a + (radius_b - radius_a) * t
    return math.hypot(x - (ax + t * dx), y - (ay + t * dy)) - radius


def geometry(size):
    """The shapes in pixels for a picture of this size: the badge's margin and
    corner radius, the ring as (centre, radius, half width) and the strokes
    as (a, b, half width at a, half width at b)."""
    small = size < SMALLEST_WITH_TONE_MARK
    drawing = SMALL_DRAWING if small else FULL_DRAWING
    margin = round(BADGE_MARGIN * size) if size >= 48 else 0
    corner = max(BADGE_CORNER * size, 2.5)
    cx, cy = (c * size for c in drawing["ring centre"])
    stroke = drawing["stroke"] * size
    radius = drawing["ring radius"] * size
    if small:
        # A whole number of pixels across the stroke, around a centre on a
        # pixel corner, puts the ring's straightest parts on the pixel grid.
        stroke = max(round(2 * stroke), 2) / 2
        radius = round(radius + stroke) - stroke
        cx, cy = round(cx), round(cy)
    ring = ((cx, cy), radius, stroke)

    def scaled_stroke(ends, half_widths):
        (ax, ay), (bx, by) = ends
        return ((ax * size, ay * size), (bx * size, by * size),
                half_widths[0] * size, half_widths[1] * size)

    segments = [scaled_stroke(drawing["tail"], drawing["tail half widths"])]
    if small:
        segments = [(a, b, stroke, stroke) for a, b, _, _ in segments]
    else:
        segments.append(scaled_stroke(drawing["tone mark"], drawing["tone mark half widths"]))
    return margin, corner, [ring], segments


def glyph_distance(x, y, rings, segments):
    nearest = math.inf
    for (cx, cy), radius, half_width in rings:
        nearest = min(nearest, abs(math.hypot(x - cx, y - cy) - radius) - half_width)
    for a, b, radius_a, radius_b in segments:
        nearest = min(nearest, segment_distance(x, y, a, b, radius_a, radius_b))
    return nearest


def draw(size):
    """The picture as rows of straight (not premultiplied) RGBA pixels."""
    margin, corner, rings, segments = geometry(size)
    offsets = [(i + 0.5) / SUPERSAMPLING for i in range(SUPERSAMPLING)]
    samples = SUPERSAMPLING * SUPERSAMPLING
    rows = []
    for row in range(size):
        line = bytearray()
        for column in range(size):
            x, y = column + 0.5, row + 0.5
            badge_edge = rounded_square_distance(x, y, margin, size - margin, corner)
            glyph_edge = glyph_distance(x, y, rings, segments)
            if badge_edge > CLEAR_OF_EDGE:
                line += b"\0\0\0\0"
                continue
            if badge_edge < -CLEAR_OF_EDGE and abs(glyph_edge) > CLEAR_OF_EDGE:
                line += bytes((INK if glyph_edge < 0 else BADGE) + (255,))
                continue
            badge = ink = 0
            for oy in offsets:
                y = row + oy
                for ox in offsets:
                    x = column + ox
                    if rounded_square_distance(x, y, margin, size - margin, corner) <= 0:
                        badge += 1
                        if glyph_distance(x, y, rings, segments) <= 0:
                            ink += 1
            if badge == 0:
                line += b"\0\0\0\0"
                continue
            share = ink / badge
            colour = [round(b * (1.0 - share) + f * share) for b, f in zip(BADGE, INK)]
            line += bytes(colour + [round(badge * 255 / samples)])
        rows.append(bytes(line))
    return rows


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png_bytes(size, rows):
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA, not interlaced
    raw = b"".join(b"\0" + line for line in rows)  # filter type: none
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def bmp_icon_bytes(size, rows):
    """An icon image in the bitmap form: the header gives twice the height for
    the colour rows and the mask rows together, both stored bottom row first."""
    colour = bytearray()
    mask = bytearray()
    mask_row_bytes = (size + 31) // 32 * 4
    for line in reversed(rows):
        bits = bytearray(mask_row_bytes)
        for column in range(size):
            r, g, b, a = line[column * 4:column * 4 + 4]
            colour += bytes((b, g, r, a))
            if a == 0:
                bits[column // 8] |= 0x80 >> (column % 8)
        mask += bits
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0,
                         len(colour) + len(mask), 0, 0, 0, 0)
    return header + bytes(colour) + bytes(mask)


def ico_bytes():
    images = []
    for size in ICON_SIZES:
        rows = draw(size)
        images.append(png_bytes(size, rows) if size == PNG_ICON_SIZE else bmp_icon_bytes(size, rows))
    directory = struct.pack("<HHH", 0, 1, len(ICON_SIZES))
    offset = len(directory) + 16 * len(ICON_SIZES)
    for size, image in zip(ICON_SIZES, images):
        side = size if size < 256 else 0  # 0 stands for 256
        directory += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    return directory + b"".join(images)


def outputs():
    root = Path(__file__).resolve().parent.parent.parent
    return [
        (root / "src" / "logo.png", lambda: png_bytes(LOGO_SIZE, draw(LOGO_SIZE))),
        (root / "native" / "windows" / "quillon.ico", ico_bytes),
    ]


def main():
    check = sys.argv[1:] == ["--check"]
    stale = []
    for path, make in outputs():
        data = make()
        if check:
            if not path.exists() or path.read_bytes() != data:
                stale.append(str(path))
        else:
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_bytes(data)
    for path in stale:
        print(f"out of date: {path}", file=sys.stderr)
    return 1 if stale else 0


if __name__ == "__main__":
    sys.exit(main())
