#!/usr/bin/env python3
"""Draws the plain pictures of the login windows (shapes in the windows'
colours) as PNG files beside this script. Run it again after a change:
    python3 make_images.py
Only the standard library is used."""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def png(path, width, height, pixel):
    """pixel(x, y) -> (r, g, b, a) for the pixel centre; 4x4 supersampled."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            acc = [0, 0, 0, 0]
            for sy in range(4):
                for sx in range(4):
                    r, g, b, a = pixel(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4)
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            a = acc[3] / 16
            if acc[3]:
                rows += bytes([round(acc[0] / acc[3]), round(acc[1] / acc[3]), round(acc[2] / acc[3]), round(a)])
            else:
                rows += bytes([0, 0, 0, 0])

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n"
    data += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(bytes(rows), 9))
    data += chunk(b"IEND", b"")
    with open(os.path.join(HERE, path), "wb") as f:
        f.write(data)


CLEAR = (0, 0, 0, 0)


def hexcolour(text, alpha=255):
    return (int(text[1:3], 16), int(text[3:5], 16), int(text[5:7], 16), alpha)


def in_round_rect(x, y, x0, y0, x1, y1, r):
    cx = min(max(x, x0 + r), x1 - r)
    cy = min(max(y, y0 + r), y1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r and x0 <= x <= x1 and y0 <= y <= y1


def near_segment(x, y, ax, ay, bx, by, w):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
    return (x - ax - t * dx) ** 2 + (y - ay - t * dy) ** 2 <= w * w


def cross(size, colour, width, margin):
    def pixel(x, y):
        a, b = margin, size - margin
        if near_segment(x, y, a, a, b, b, width) or near_segment(x, y, a, b, b, a, width):
            return colour
        return CLEAR
    return pixel


def background(band):
    w, h = 350, 520

    def pixel(x, y):
        if not in_round_rect(x, y, 0, 0, w, h, 8):
            return CLEAR
        # A coloured band with a round badge on it above the input fields.
        if y < 190:
            t = x / w
            top = (int(band[0][0] * (1 - t) + band[1][0] * t), int(band[0][1] * (1 - t) + band[1][1] * t),
                   int(band[0][2] * (1 - t) + band[1][2] * t), 255)
            if (x - w / 2) ** 2 + (y - 95) ** 2 <= 42 ** 2:
                return (255, 255, 255, 255)
            return top
        return (255, 255, 255, 255)
    return w, h, pixel


def circle(size, colour, ring=None):
    c = size / 2

    def pixel(x, y):
        d = math.hypot(x - c, y - c)
        if ring is not None:
            return colour if c - ring <= d <= c - 0.5 else CLEAR
        return colour if d <= c - 0.5 else CLEAR
    return pixel


def circle_with_cross(size, back, fore):
    c = size / 2

    def pixel(x, y):
        if math.hypot(x - c, y - c) > c - 0.5:
            return CLEAR
        if near_segment(x, y, 5, 5, size - 5, size - 5, 0.9) or near_segment(x, y, 5, size - 5, size - 5, 5, 0.9):
            return fore
        return back
    return pixel


def warning(size):
    c = size / 2
    red = hexcolour("#FF6258")

    def pixel(x, y):
        if math.hypot(x - c, y - c) > c - 0.5:
            return CLEAR
        if near_segment(x, y, c, 3.5, c, 9.5, 0.9) or math.hypot(x - c, y - 12) <= 1.0:
            return (255, 255, 255, 255)
        return red
    return pixel


def profile(size):
    grey = hexcolour("#999999")

    def pixel(x, y):
        if math.hypot(x - 8, y - 5) <= 3.2:
            return grey
        if y >= 9.5 and (x - 8) ** 2 / 36 + (y - 15) ** 2 / 25 <= 1 and y <= 15:
            return grey
        return CLEAR
    return pixel


def lock(size):
    grey = hexcolour("#999999")

    def pixel(x, y):
        if in_round_rect(x, y, 3, 7, 13, 15, 1.5):
            return grey
        d = math.hypot(x - 8, y - 7)
        if y <= 7 and 2.5 <= d <= 4:
            return grey
        return CLEAR
    return pixel


def eye(size, open_):
    grey = hexcolour("#999999")

    def pixel(x, y):
        e = (x - 8) ** 2 / 49 + (y - 8) ** 2 / 16
        if not open_ and near_segment(x, y, 2, 14, 14, 2, 0.8):
            return grey
        if 0.7 <= e <= 1.0 or (open_ and math.hypot(x - 8, y - 8) <= 2.2):
            return grey
        return CLEAR
    return pixel


def main():
    w, h, px = background(((96, 227, 177), (91, 130, 247)))
    png("background.png", w, h, px)
    w, h, px = background(((91, 130, 247), (150, 110, 240)))
    png("background_nordia.png", w, h, px)
    png("close.png", 16, 16, cross(16, hexcolour("#999999"), 0.9, 3))
    png("close_hover.png", 16, 16, cross(16, hexcolour("#666666"), 0.9, 3))
    png("close_pressed.png", 16, 16, cross(16, hexcolour("#333333"), 0.9, 3))
    png("delete.png", 16, 16, circle_with_cross(16, hexcolour("#CCCCCC"), (255, 255, 255, 255)))
    png("login/close.png", 24, 24, cross(24, hexcolour("#999999"), 1.0, 7))
    png("login/close_hover.png", 24, 24, cross(24, (255, 255, 255, 255), 1.0, 7))
    png("login/logo.png", 80, 80, circle(80, hexcolour("#15D494")))
    png("login/warning.png", 16, 16, warning(16))
    png("login/profile.png", 16, 16, profile(16))
    png("login/password.png", 16, 16, lock(16))
    png("login/clear.png", 16, 16, circle_with_cross(16, hexcolour("#CCCCCC"), (255, 255, 255, 255)))
    png("login/eyes_on.png", 16, 16, eye(16, True))
    png("login/eyes_off.png", 16, 16, eye(16, False))
    # A single-frame picture is a valid animated PNG that does not move.
    png("login/loading.apng", 16, 16, circle(16, (255, 255, 255, 255), ring=2))


if __name__ == "__main__":
    main()
