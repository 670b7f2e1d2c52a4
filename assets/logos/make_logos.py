#!/usr/bin/env python3
"""Draws the union logo as 96x96 PNG files: white and rainbow for the side menu, green for forms."""
import math
import struct
import zlib

SIZE = 96


def png(path, pixels):
    raw = b"".join(b"\x00" + bytes(v for px in row for v in px) for row in pixels)

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)))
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


if __name__ == "__main__":
    png("velun_weiss.png", draw(False))
    png("velun_pride.png", draw(True))
    png("velun_logo.png", draw(False, colour=True))
