#!/usr/bin/env python3
"""Draws the application icon (128 x 128, 8-bit RGBA) and writes it as a PNG.

Standard library only, so the picture can be redrawn on any machine:
    python3 icons/make_icon.py icons/brenvoly-remote.png
"""
import math
import struct
import sys
import zlib

SIZE = 128


def rounded_rect_alpha(x, y, left, top, right, bottom, radius):
    """Coverage (0..1) of a pixel centre by a rounded rectangle, with a one-pixel soft edge."""
    cx = min(max(x, left + radius), right - radius)
    cy = min(max(y, top + radius), bottom - radius)
    distance = math.hypot(x - cx, y - cy) - radius
    return min(max(0.5 - distance, 0.0), 1.0)


def blend(under, over, alpha):
    return tuple(u + (o - u) * alpha for u, o in zip(under, over))


def pixel(x, y):
    px, py = x + 0.5, y + 0.5
    # Tile: a deep blue to teal gradient on a rounded square.
    tile = rounded_rect_alpha(px, py, 4, 4, 124, 124, 26)
    if tile == 0:
        return (0, 0, 0, 0)
    t = (px + py) / (2 * SIZE)
    colour = blend((22, 64, 160), (18, 160, 170), t)
    # Screen: a white frame with a dark glass, and a stand below it.
    frame = rounded_rect_alpha(px, py, 24, 30, 104, 84, 7)
    glass = rounded_rect_alpha(px, py, 30, 36, 98, 78, 3)
    stand = rounded_rect_alpha(px, py, 56, 84, 72, 96, 1)
    foot = rounded_rect_alpha(px, py, 44, 94, 84, 101, 3)
    colour = blend(colour, (255, 255, 255), max(frame, stand, foot))
    colour = blend(colour, (16, 36, 84), glass)
    # A cursor arrow on the glass: the remote pointer.
    ax, ay = px - 58, py - 44
    in_arrow = ax >= 0 and ay >= 0 and ax <= ay * 0.62 and ay <= 26 - ax * 0.7
    if in_arrow:
        colour = blend(colour, (120, 232, 210), glass)
    return tuple(int(round(c)) for c in colour) + (int(round(255 * tile)),)


def png(width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(channel for p in row for channel in p) for row in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def main():
    rows = [[pixel(x, y) for x in range(SIZE)] for y in range(SIZE)]
    with open(sys.argv[1], "wb") as out:
        out.write(png(SIZE, SIZE, rows))


if __name__ == "__main__":
    main()
