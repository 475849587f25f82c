#!/usr/bin/env python3
"""Draws the pictures of the bundled show into show/effects/images (run it again after changing it).

Pure Python: a tiny PNG writer, no image library needed.
"""
import math
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "show", "effects", "images")


def write_png(name, width, height, pixel):
    """pixel(x, y) -> (r, g, b, a), each 0..255."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)  # no filter
        for x in range(width):
            rows.extend(max(0, min(255, int(c))) for c in pixel(x, y))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(png)


def gradient(x, y):
    u, v = x / 255.0, y / 255.0
    return (40 + 200 * u, 30 + 120 * v, 160 - 100 * u * v, 255)


def checker(x, y):
    dark = ((x // 32) + (y // 32)) % 2
    return (20, 90, 110, 255) if dark else (230, 200, 90, 255)


def rings(x, y):
    r = math.hypot(x - 127.5, y - 127.5)
    if r > 120:
        return (0, 0, 0, 0)  # transparent outside the disc
    band = 0.5 + 0.5 * math.cos(r / 6.0)
    return (255 * band, 80 + 100 * band, 255 - 200 * band, 255)


def stripes(x, y):
    on = ((x + y) // 24) % 2
    return (250, 250, 250, 220) if on else (200, 40, 60, 220)


def dots(x, y):
    cx, cy = (x % 64) - 31.5, (y % 64) - 31.5
    inside = math.hypot(cx, cy) < 20
    return (60, 220, 120, 255) if inside else (10, 20, 40, 255)


def logo(x, y):
    # A white "V" on transparency, 128 x 64.
    half = abs(x - 63.5)
    edge = 64 - y  # the arms meet at the bottom
    inside = abs(half - edge * 0.9) < 9
    return (255, 255, 255, 255) if inside else (0, 0, 0, 0)


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    write_png("gradient.png", 256, 256, gradient)
    write_png("checker.png", 256, 256, checker)
    write_png("rings.png", 256, 256, rings)
    write_png("stripes.png", 256, 256, stripes)
    write_png("dots.png", 256, 256, dots)
    write_png("logo.png", 128, 64, logo)
