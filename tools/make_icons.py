#!/usr/bin/env python3
"""Draws Pelkin's icon 128 and hand cursor 130 and writes them as image files.

Icon: 32x32 (transparent) and 16x16 (on dark cyan), 16 colours of the standard
16-colour palette, written as one .ico with both images and as two PNGs for the
desktop's icon theme. Cursor: 32x32 monochrome image and mask as two XBM files.
Run from the repository root: python3 tools/make_icons.py
"""
import struct
import zlib
from pathlib import Path

OUT = Path(__file__).resolve().parent.parent / "app" / "images"

# The standard 16-colour palette.
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, TEAL, SILVER, GREY, RED, BLUE, WHITE = 0, 6, 7, 8, 9, 12, 15
CLEAR = None  # transparent pixel


class Canvas:
    def __init__(self, size, background):
        self.size = size
        self.px = [[background] * size for _ in range(size)]

    def set(self, x, y, colour):
        if 0 <= x < self.size and 0 <= y < self.size:
            self.px[y][x] = colour

    def get(self, x, y):
        return self.px[y][x]


def draw_scene(c, strip_x, strip_w, square, line_y, line_h, origin_y, scale=1.0, centre=(0, 0), clip=None):
    """The strip of blue and white squares and the red line, optionally enlarged about a centre."""
    cx, cy = centre
    for y in range(c.size):
        for x in range(c.size):
            if clip and not clip(x, y):
                continue
            # Map the pixel back into the unenlarged picture.
            sx = cx + (x + 0.5 - cx) / scale
            sy = cy + (y + 0.5 - cy) / scale
            if strip_x <= sx < strip_x + strip_w and origin_y <= sy < c.size - origin_y:
                c.set(x, y, BLUE if int((sy - origin_y) // square) % 2 == 0 else WHITE)
            elif line_y <= sy < line_y + line_h and sx >= strip_x + strip_w:
                c.set(x, y, RED)


def draw_icon(size, background):
    c = Canvas(size, background)
    s = size / 32.0
    strip_x, strip_w, square = 8 * s, max(2, 4 * s), max(2, 4 * s)
    line_y, line_h = 14 * s, max(1, 2 * s)
    draw_scene(c, strip_x, strip_w, square, line_y, line_h, origin_y=2 * s)

    lens_cx, lens_cy, radius, rim = 12 * s, 12 * s, 9 * s, max(1.0, 2 * s)
    inside = lambda x, y: (x + 0.5 - lens_cx) ** 2 + (y + 0.5 - lens_cy) ** 2 < (radius - rim) ** 2
    # Clear the lens, then show the scene enlarged through it.
    for y in range(size):
        for x in range(size):
            if inside(x, y):
                c.set(x, y, background)
    draw_scene(c, strip_x, strip_w, square, line_y, line_h, origin_y=2 * s, scale=1.6,
               centre=(lens_cx, lens_cy), clip=inside)
    for y in range(size):
        for x in range(size):
            d = ((x + 0.5 - lens_cx) ** 2 + (y + 0.5 - lens_cy) ** 2) ** 0.5
            if radius - rim <= d < radius:
                c.set(x, y, BLACK)

    # The handle: a thick diagonal to the bottom right, dark edge, silver body, white highlight.
    start = lens_cx + radius * 0.68
    for y in range(size):
        for x in range(size):
            u = ((x + 0.5) + (y + 0.5)) / 2 - start  # along the diagonal
            v = ((x + 0.5) - (y + 0.5)) / 2 ** 0.5   # across it
            if 0 <= u <= (31 * s - start) and abs(v) < 2.6 * s:
                if v < -1.2 * s:
                    colour = WHITE
                elif v < 0.9 * s:
                    colour = SILVER
                else:
                    colour = GREY
                c.set(x, y, colour)
    return c


def png_bytes(c):
    """4-bit indexed PNG of the colours the picture uses, with one transparent slot if needed."""
    used = sorted({p for row in c.px for p in row if p is not CLEAR})
    transparent = any(p is CLEAR for row in c.px for p in row)
    slots = ([CLEAR] if transparent else []) + used
    index = {p: i for i, p in enumerate(slots)}

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    raw = b""
    for row in c.px:
        idx = [index[p] for p in row]
        raw += b"\0" + bytes((idx[i] << 4) | idx[i + 1] for i in range(0, len(idx), 2))
    palette = b"".join(bytes((0, 0, 0) if p is CLEAR else PALETTE[p]) for p in slots)
    out = b"\x89PNG\r\n\x1a\n"
    out += chunk(b"IHDR", struct.pack(">IIBBBBB", c.size, c.size, 4, 3, 0, 0, 0))
    out += chunk(b"PLTE", palette)
    if transparent:
        out += chunk(b"tRNS", b"\0")
    out += chunk(b"IDAT", zlib.compress(raw, 9))
    out += chunk(b"IEND", b"")
    return out


def ico_image(c):
    """One 4-bit BMP image of an .ico: header, palette, bottom-up XOR bits, AND mask."""
    n = c.size
    header = struct.pack("<IiiHHIIiiII", 40, n, 2 * n, 1, 4, 0, 0, 0, 0, 16, 0)
    palette = b"".join(bytes((b, g, r, 0)) for (r, g, b) in PALETTE)
    xor = b""
    mask = b""
    for row in reversed(c.px):
        idx = [BLACK if p is CLEAR else p for p in row]
        line = bytes((idx[i] << 4) | idx[i + 1] for i in range(0, n, 2))
        xor += line + b"\0" * (-len(line) % 4)
        bits = 0
        mline = b""
        for i, p in enumerate(row):
            bits = (bits << 1) | (1 if p is CLEAR else 0)
            if i % 8 == 7:
                mline += bytes((bits,))
                bits = 0
        mask += mline + b"\0" * (-len(mline) % 4)
    return header + palette + xor + mask


def ico_bytes(images):
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    blobs = [ico_image(c) for c in images]
    for c, blob in zip(images, blobs):
        out += struct.pack("<BBBBHHII", c.size % 256, c.size % 256, 16, 0, 1, 4, len(blob), offset)
        offset += len(blob)
    return out + b"".join(blobs)


# The hand: '#' black, '.' white, ' ' transparent; top-left 16 x 18 of the 32 x 32 image.
HAND = [
    "    ##          ",
    "   #..#         ",
    "   #..#         ",
    "   #..#         ",
    "   #..#         ",
    "   #..###       ",
    "   #..#..###    ",
    "   #..#..#..##  ",
    " ###..#..#..#.# ",
    "#..#..........#.#"[:16],
    "#..#...........#",
    "#..............#",
    " #.............#",
    "  #...........# ",
    "   #..........# ",
    "   #.........#  ",
    "    ##########  ",
    "    ##########  ",
]


def xbm_text(name, bits):
    """bits: 32 rows of 32 booleans."""
    data = []
    for row in bits:
        for byte in range(4):
            value = 0
            for bit in range(8):
                if row[byte * 8 + bit]:
                    value |= 1 << bit  # XBM stores the leftmost pixel in the lowest bit
            data.append(value)
    lines = [f"#define {name}_width 32", f"#define {name}_height 32",
             f"#define {name}_x_hot 0", f"#define {name}_y_hot 0",
             f"static unsigned char {name}_bits[] = {{"]
    for i in range(0, len(data), 12):
        lines.append("   " + ", ".join(f"0x{v:02x}" for v in data[i:i + 12]) + ",")
    lines[-1] = lines[-1].rstrip(",") + " };"
    return "\n".join(lines) + "\n"


def cursor_bits():
    rows = [row.ljust(32) for row in HAND] + [" " * 32] * (32 - len(HAND))
    image = [[ch == "#" for ch in row] for row in rows]  # 1 = black
    mask = [[ch != " " for ch in row] for row in rows]   # 1 = shown
    return image, mask


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    big = draw_icon(32, CLEAR)
    small = draw_icon(16, TEAL)
    (OUT / "pelkin.ico").write_bytes(ico_bytes([big, small]))
    (OUT / "pelkin-32.png").write_bytes(png_bytes(big))
    (OUT / "pelkin-16.png").write_bytes(png_bytes(small))
    image, mask = cursor_bits()
    (OUT / "hand.xbm").write_text(xbm_text("hand", image))
    (OUT / "hand-mask.xbm").write_text(xbm_text("hand_mask", mask))


if __name__ == "__main__":
    main()
