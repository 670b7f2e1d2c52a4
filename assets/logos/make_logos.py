#!/usr/bin/env python3
"""Draws the union logo: white and rainbow 96x96 PNG files for the side menu, and for forms a wide
green one (the emblem and the word VELUN), so that it stands low in a form's head. The program's
icon is the green emblem alone, square, as SVG and as PNG in the sizes desktops look up."""
import math
import struct
import zlib

SIZE = 96


def png(path, pixels):
    height, width = len(pixels), len(pixels[0])
    raw = b"".join(b"\x00" + bytes(v for px in row for v in px) for row in pixels)

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def dist_to_segment(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


RAINBOW = [(228, 3, 3), (255, 140, 0), (255, 237, 0), (0, 128, 38), (0, 77, 255), (117, 7, 135)]


GREEN = (1, 129, 51)


def draw(pride, colour=False):
    c = SIZE / 2
    rows = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            px, py = x + 0.5, y + 0.5
            r = math.hypot(px - c, py - c)
            # The letter V of two strokes, inside a ring.
            v = min(dist_to_segment(px, py, 28, 28, 48, 70), dist_to_segment(px, py, 68, 28, 48, 70))
            in_v = v < 6.5
            in_ring = 40 < r < 46
            in_disc = r < 46
            if colour:
                row.append((255, 255, 255, 255) if in_v else GREEN + (255,) if in_disc else (0, 0, 0, 0))
            elif pride:
                if in_v:
                    row.append((255, 255, 255, 255))
                elif in_disc:
                    band = min(5, int((py - (c - 46)) / (92 / 6)))
                    row.append(RAINBOW[max(0, band)] + (255,))
                else:
                    row.append((0, 0, 0, 0))
            else:
                row.append((255, 255, 255, 255) if (in_v or in_ring) else (0, 0, 0, 0))
        rows.append(row)
    return rows


# The letters of VELUN as strokes on a 40 x 60 cell, x advancing by 56.
LETTERS = {
    "V": [(0, 0, 20, 60), (40, 0, 20, 60)],
    "E": [(0, 0, 0, 60), (0, 0, 36, 0), (0, 30, 30, 30), (0, 60, 36, 60)],
    "L": [(0, 0, 0, 60), (0, 60, 36, 60)],
    "U": [(0, 0, 0, 40), (40, 0, 40, 40)]
    + [(20 - 20 * math.cos(math.pi * k / 8), 40 + 20 * math.sin(math.pi * k / 8),
        20 - 20 * math.cos(math.pi * (k + 1) / 8), 40 + 20 * math.sin(math.pi * (k + 1) / 8)) for k in range(8)],
    "N": [(0, 60, 0, 0), (0, 0, 40, 60), (40, 60, 40, 0)],
}


def draw_wide():
    emblem = draw(False, colour=True)
    width, height = 4 * SIZE, SIZE
    strokes = []
    for i, letter in enumerate("VELUN"):
        ox, oy = SIZE + 22 + 56 * i, 18
        strokes += [(ax + ox, ay + oy, bx + ox, by + oy) for ax, ay, bx, by in LETTERS[letter]]
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            if x < SIZE:
                row.append(emblem[y][x])
                continue
            px, py = x + 0.5, y + 0.5
            ink = any(dist_to_segment(px, py, *s) < 5.5 for s in strokes)
            row.append(GREEN + (255,) if ink else (0, 0, 0, 0))
        rows.append(row)
    return rows


ICON_SIZES = (48, 64, 128, 256)


def draw_icon(size, samples=4):
    """The green emblem of draw(colour=True) at any size, each pixel the mean of samples x samples
    points, so that small sizes keep smooth edges."""
    scale = SIZE / size
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(samples):
                for sx in range(samples):
                    px = (x + (sx + 0.5) / samples) * scale
                    py = (y + (sy + 0.5) / samples) * scale
                    r = math.hypot(px - SIZE / 2, py - SIZE / 2)
                    v = min(dist_to_segment(px, py, 28, 28, 48, 70), dist_to_segment(px, py, 68, 28, 48, 70))
                    colour = (255, 255, 255) if v < 6.5 else GREEN if r < 46 else None
                    if colour:
                        acc[0] += colour[0]
                        acc[1] += colour[1]
                        acc[2] += colour[2]
                        acc[3] += 1
            n = acc[3]
            row.append((round(acc[0] / n), round(acc[1] / n), round(acc[2] / n), round(255 * n / samples ** 2))
                       if n else (0, 0, 0, 0))
        rows.append(row)
    return rows


def icon_svg(path):
    with open(path, "w") as f:
        f.write(f"""<svg xmlns="http://www.w3.org/2000/svg" width="{SIZE}" height="{SIZE}" viewBox="0 0 {SIZE} {SIZE}">
  <circle cx="48" cy="48" r="46" fill="#018133"/>
  <polyline points="28,28 48,70 68,28" fill="none" stroke="#ffffff" stroke-width="13" stroke-linecap="round" stroke-linejoin="round"/>
</svg>
""")


if __name__ == "__main__":
    png("velun_weiss.png", draw(False))
    png("velun_pride.png", draw(True))
    png("velun_logo.png", draw_wide())
    for n in ICON_SIZES:
        png(f"../icons/velun-manager-{n}.png", draw_icon(n))
    icon_svg("../icons/velun-manager.svg")
