#!/usr/bin/env python3
"""Draws the puzzle prototypes' sprites (assets/textures/prototypes/).

Plain shapes, 32 x 32 pixels, worked out per pixel. The PNGs are committed; run this after changing the
shapes: tools/sprites/make-prototype-sprites.py assets/textures/prototypes
"""
import struct
import sys
import zlib
from pathlib import Path

SIZE = 32
CLEAR = (0, 0, 0, 0)
BRICK = (150, 48, 40, 255)
MORTAR = (70, 24, 20, 255)
GLOW = (250, 226, 120, 255)
GLOW_EDGE = (200, 160, 60, 255)
PIPE = (150, 158, 170, 255)
PIPE_EDGE = (70, 76, 88, 255)


def block(x, y):
    """A brick: mortar at the border and along one seam."""
    if x in (0, SIZE - 1) or y in (0, SIZE - 1) or y == SIZE // 2:
        return MORTAR
    if (y < SIZE // 2 and x == SIZE // 2) or (y > SIZE // 2 and x in (SIZE // 4, 3 * SIZE // 4)):
        return MORTAR
    return BRICK


def lit(x, y):
    """A lit square with a darker rim."""
    if x < 3 or y < 3 or x >= SIZE - 3 or y >= SIZE - 3:
        return GLOW_EDGE
    return GLOW


def pipe(openings):
    """A pipe band from the centre to each open side (UP, RIGHT, DOWN, LEFT), drawn y down."""
    lo, hi = SIZE // 2 - 6, SIZE // 2 + 5

    def band(x, y):
        centre = lo <= x <= hi and lo <= y <= hi
        arms = (
            'U' in openings and lo <= x <= hi and y <= hi,
            'R' in openings and lo <= y <= hi and x >= lo,
            'D' in openings and lo <= x <= hi and y >= lo,
            'L' in openings and lo <= y <= hi and x <= hi,
        )
        return centre or any(arms)

    def pixel(x, y):
        if not band(x, y):
            return CLEAR
        for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
            nx, ny = x + dx, y + dy
            if 0 <= nx < SIZE and 0 <= ny < SIZE and not band(nx, ny):
                return PIPE_EDGE
        return PIPE

    return pixel


def draw(shade):
    return [b''.join(bytes(shade(x, y)) for x in range(SIZE)) for y in range(SIZE)]


def write_png(path, width, height, rows):
    raw = b''.join(b'\x00' + row for row in rows)
    def chunk(kind, data):
        body = kind + data
        return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body) & 0xffffffff)
    png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 6, 0, 0, 0))
    png += chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')
    Path(path).write_bytes(png)


def main():
    out = Path(sys.argv[1] if len(sys.argv) > 1 else 'assets/textures/prototypes')
    out.mkdir(parents=True, exist_ok=True)
    # The pipes as drawn unturned: straight open left and right, the corner open up and right.
    shapes = {
        'block': block,
        'lit': lit,
        'pipe-straight': pipe('RL'),
        'pipe-corner': pipe('UR'),
        'pipe-cross': pipe('URDL'),
    }
    for name, shade in shapes.items():
        write_png(out / f'{name}.png', SIZE, SIZE, draw(shade))


if __name__ == '__main__':
    main()
