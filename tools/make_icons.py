#!/usr/bin/env python3
"""Draws Pelkin's icon 128 and hand cursor 130 and writes them as image files.

Icon: 32x32 (transparent) and 16x16 (on dark cyan), 16 colours of the standard
16-colour palette, written as one .ico with both images and as two PNGs for the
desktop's icon theme. The same design as a scalable SVG, and rendered from it
(rsvg-convert, Debian package librsvg2-bin) as the theme's larger PNGs.
Cursor: 32x32 monochrome image and mask as two XBM files.
Run from the repository root: python3 tools/make_icons.py
"""
import struct
import subprocess
import zlib
from pathlib import Path

OUT = Path(__file__).resolve().parent.parent / "ui" / "resources" / "images"

# The standard 16-colour palette.
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, TEAL, SILVER, GREY, RED, BLUE, WHITE = 0, 6, 7, 8, 9, 12, 15
CLEAR = None  # transparent pixel

# The design, in units of the 32x32 image.
STRIP_X, STRIP_W, SQUARE, MARGIN = 8, 4, 4, 2  # the strip of squares, MARGIN from top and bottom
LINE_Y, LINE_H = 14, 2                         # the red line, from the strip to the right edge
LENS_X, LENS_Y, RADIUS, RIM = 12, 12, 9, 2     # the lens: centre, outer radius, width of the rim
MAGNIFY = 1.6                                  # how much the lens enlarges
HANDLE_START = 0.68                            # where the handle starts, in lens radii along the diagonal
HANDLE_END = 31                                # where it ends on the diagonal
HANDLE_HALF, WHITE_EDGE, GREY_EDGE = 2.6, -1.2, 0.9  # its half width and the edges of its bands

# Sizes of the theme's larger PNGs, rendered from the SVG.
THEME_SIZES = (48, 64, 128, 256)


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
    strip_x, strip_w, square = STRIP_X * s, max(2, STRIP_W * s), max(2, SQUARE * s)
    line_y, line_h = LINE_Y * s, max(1, LINE_H * s)
    draw_scene(c, strip_x, strip_w, square, line_y, line_h, origin_y=MARGIN * s)

    lens_cx, lens_cy, radius, rim = LENS_X * s, LENS_Y * s, RADIUS * s, max(1.0, RIM * s)
    inside = lambda x, y: (x + 0.5 - lens_cx) ** 2 + (y + 0.5 - lens_cy) ** 2 < (radius - rim) ** 2
    # Clear the lens, then show the scene enlarged through it.
    for y in range(size):
        for x in range(size):
            if inside(x, y):
                c.set(x, y, background)
    draw_scene(c, strip_x, strip_w, square, line_y, line_h, origin_y=MARGIN * s, scale=MAGNIFY,
               centre=(lens_cx, lens_cy), clip=inside)
    for y in range(size):
        for x in range(size):
            d = ((x + 0.5 - lens_cx) ** 2 + (y + 0.5 - lens_cy) ** 2) ** 0.5
            if radius - rim <= d < radius:
                c.set(x, y, BLACK)

    # The handle: a thick diagonal to the bottom right, dark edge, silver body, white highlight.
    start = lens_cx + radius * HANDLE_START
    for y in range(size):
        for x in range(size):
            u = ((x + 0.5) + (y + 0.5)) / 2 - start  # along the diagonal
            v = ((x + 0.5) - (y + 0.5)) / 2 ** 0.5   # across it
            if 0 <= u <= (HANDLE_END * s - start) and abs(v) < HANDLE_HALF * s:
                if v < WHITE_EDGE * s:
                    colour = WHITE
                elif v < GREY_EDGE * s:
                    colour = SILVER
                else:
                    colour = GREY
                c.set(x, y, colour)
    return c


def hex_colour(index):
    return "#%02x%02x%02x" % PALETTE[index]


def svg_text():
    """The icon's design as a scalable SVG, for the theme's larger sizes: the same shapes,
    colours and proportions as draw_icon, drawn smooth instead of on a pixel grid. The strip
    and the handle get a thin grey outline so that their white parts still show on a white
    background."""
    squares = []
    y = MARGIN
    n = 0
    while y < 32 - MARGIN:
        colour = BLUE if n % 2 == 0 else WHITE
        squares.append(f'<rect x="{STRIP_X}" y="{y}" width="{STRIP_W}" height="{SQUARE}" fill="{hex_colour(colour)}"/>')
        y += SQUARE
        n += 1
    strip_h = 32 - 2 * MARGIN
    outline = (f'<rect x="{STRIP_X}" y="{MARGIN}" width="{STRIP_W}" height="{strip_h}" fill="none" '
               f'stroke="{hex_colour(GREY)}" stroke-width="0.25"/>')
    line = (f'<rect x="{STRIP_X + STRIP_W}" y="{LINE_Y}" width="{32 - STRIP_X - STRIP_W}" height="{LINE_H}" '
            f'fill="{hex_colour(RED)}"/>')
    inner = RADIUS - RIM
    # The handle along the diagonal x = y: in a frame turned by 45 degrees it is a plain bar,
    # its white band on the lower-left side, its grey band on the upper-right side.
    root2 = 2 ** 0.5
    start = (LENS_X + RADIUS * HANDLE_START) * root2
    length = HANDLE_END * root2 - start
    bands = [(-HANDLE_HALF, -GREY_EDGE, GREY), (-GREY_EDGE, -WHITE_EDGE, SILVER), (-WHITE_EDGE, HANDLE_HALF, WHITE)]
    handle = "".join(f'<rect x="{start:.3f}" y="{top:g}" width="{length:.3f}" height="{bottom - top:g}" '
                     f'fill="{hex_colour(colour)}"/>' for top, bottom, colour in bands)
    handle += (f'<rect x="{start:.3f}" y="{-HANDLE_HALF:g}" width="{length:.3f}" height="{2 * HANDLE_HALF:g}" '
               f'fill="none" stroke="{hex_colour(GREY)}" stroke-width="0.25"/>')
    lens_x, lens_y = LENS_X, LENS_Y
    return f"""<?xml version="1.0" encoding="UTF-8"?>
<!-- Pelkin's icon, drawn by tools/make_icons.py: a magnifying glass over a strip of
     blue and white squares and a red line, both enlarged inside the lens. -->
<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="256" height="256" viewBox="0 0 32 32">
  <defs>
    <g id="scene">
      {"".join(squares)}
      {outline}
      {line}
    </g>
    <clipPath id="lens"><circle cx="{lens_x}" cy="{lens_y}" r="{inner}"/></clipPath>
    <mask id="outside-lens" maskUnits="userSpaceOnUse" x="0" y="0" width="32" height="32">
      <rect width="32" height="32" fill="#ffffff"/>
      <circle cx="{lens_x}" cy="{lens_y}" r="{inner}" fill="#000000"/>
    </mask>
  </defs>
  <use xlink:href="#scene" mask="url(#outside-lens)"/>
  <g clip-path="url(#lens)">
    <use xlink:href="#scene" transform="translate({lens_x} {lens_y}) scale({MAGNIFY}) translate({-lens_x} {-lens_y})"/>
  </g>
  <circle cx="{lens_x}" cy="{lens_y}" r="{RADIUS - RIM / 2}" fill="none" stroke="{hex_colour(BLACK)}" stroke-width="{RIM}"/>
  <g transform="rotate(45)">{handle}</g>
</svg>
"""


def render_svg(svg, size, png):
    """Renders the SVG file at size x size pixels into png, with rsvg-convert."""
    subprocess.run(["rsvg-convert", "--width", str(size), "--height", str(size), "--output", str(png), str(svg)],
                   check=True)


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
    svg = OUT / "pelkin.svg"
    svg.write_text(svg_text())
    for size in THEME_SIZES:
        render_svg(svg, size, OUT / f"pelkin-{size}.png")
    image, mask = cursor_bits()
    (OUT / "hand.xbm").write_text(xbm_text("hand", image))
    (OUT / "hand-mask.xbm").write_text(xbm_text("hand_mask", mask))


if __name__ == "__main__":
    main()
