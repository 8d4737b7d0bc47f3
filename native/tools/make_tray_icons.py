#!/usr/bin/env python3
"""Draws the two tray pictures.

Writes native/windows/tray_vi.png (a white V on blue) and
native/windows/tray_en.png (a white E on dark slate): 1024 x 1024 RGBA, a
square with rounded, transparent corners holding a letter drawn with round
stroke ends. The build embeds these files in the program as they are.

Uses only the standard library; the output is the same on every run.
Run from anywhere: python3 native/tools/make_tray_icons.py
"""

import math
import struct
import zlib
from pathlib import Path

SIZE = 1024
CORNER_RADIUS = 200
STROKE_RADIUS = 52  # half the stroke width of the letters
WHITE = (255, 255, 255)

# Each letter is a list of strokes, each a segment with round caps.
LETTER_V = [((300, 292), (512, 732)), ((724, 292), (512, 732))]
LETTER_E = [
    ((352, 292), (352, 732)),
    ((352, 292), (676, 292)),
    ((352, 512), (628, 512)),
    ((352, 732), (676, 732)),
]

PICTURES = [
    ("tray_vi.png", (0x4A, 0x8B, 0xE0), LETTER_V),
    ("tray_en.png", (0x2A, 0x2D, 0x38), LETTER_E),
]


def coverage(distance_outside):
    """Share of a pixel covered by a shape whose edge is this far away
    (negative inside): a one-pixel ramp keeps the edges smooth."""
    return min(1.0, max(0.0, 0.5 - distance_outside))


def rounded_square_distance(x, y):
    """Signed distance from the pixel centre to the rounded square's edge."""
    half = SIZE / 2
    qx = abs(x - half) - (half - CORNER_RADIUS)
    qy = abs(y - half) - (half - CORNER_RADIUS)
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    inside = min(max(qx, qy), 0.0)
    return outside + inside - CORNER_RADIUS


def segment_distance(x, y, a, b):
    ax, ay = a
    bx, by = b
    dx, dy = bx - ax, by - ay
    t = ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)
    t = min(1.0, max(0.0, t))
    return math.hypot(x - (ax + t * dx), y - (ay + t * dy))


def letter_distance(x, y, strokes):
    return min(segment_distance(x, y, a, b) for a, b in strokes) - STROKE_RADIUS


def draw(background, strokes):
    rows = []
    for row in range(SIZE):
        y = row + 0.5
        line = bytearray([0])  # filter type: none
        for column in range(SIZE):
            x = column + 0.5
            square = coverage(rounded_square_distance(x, y))
            if square == 0.0:
                line += b"\0\0\0\0"
                continue
            ink = coverage(letter_distance(x, y, strokes))
            colour = [round(bg * (1.0 - ink) + fg * ink) for bg, fg in zip(background, WHITE)]
            line += bytes(colour + [round(square * 255)])
        rows.append(bytes(line))
    return b"".join(rows)


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png_bytes(raw_rows):
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)  # 8-bit RGBA, not interlaced
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(raw_rows, 9)) + chunk(b"IEND", b""))


def main():
    native = Path(__file__).resolve().parent.parent
    for file_name, background, strokes in PICTURES:
        (native / "windows" / file_name).write_bytes(png_bytes(draw(background, strokes)))


if __name__ == "__main__":
    main()
