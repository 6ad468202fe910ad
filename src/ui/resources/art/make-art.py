#!/usr/bin/env python3
"""Rebuilds the program's bitmaps in src/ui/resources/ from their sources.

Sources:
  ../leafcraft.svg        the application icon, drawn for 24 px and up
  ICON_16 below           the application icon at 16 px, drawn pixel by pixel
  SAVE, CLEAR, EXIT below the 16 px button glyphs, drawn pixel by pixel
  FOLDER below            the 16 px glyph of the working directory's browse button
  save.svg, clear.svg,    the 32 px glyphs for high-dpi screens
  exit.svg, folder.svg

Products (in src/ui/resources/):
  leafcraft-N.png         N = 16, 24, 32, 48, 64, 72, 96, 128, the window's
                          sizes, and 22 and 256, which only the desktop's
                          icon theme carries
  leafcraft.ico           16, 24, 32 and 48 px in 256 colours and in 32-bit
                          colour, 64, 72, 96 and 128 px in 32-bit colour
  save.png, clear.png, exit.png, folder.png and their @2x versions

Needs Python 3 and ImageMagick's `convert` (its own SVG renderer is enough).
Run it from anywhere: python3 src/ui/resources/art/make-art.py
"""

import os
import struct
import subprocess
import sys
import zlib

ART = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.dirname(ART)

ICON_SIZES = (16, 24, 32, 48, 64, 72, 96, 128)  # the window's, and the .ico's
THEME_ONLY_SIZES = (22, 256)  # panels ask for 22, docks and software centres for 256
ICO_PALETTE_SIZES = (16, 24, 32, 48)  # these are stored in 256 colours as well

# --- pixel art -------------------------------------------------------------
# One character a pixel; "." is transparent.

ICON_16 = [
    "..KKKKKKK.......",
    ".KBBBBBBBK......",
    ".KBSSSSSBK......",
    ".KBHHHHSBK....DD",
    ".KBSSSSSBKDDDDLD",
    ".KBTTTTSDDGGGLD.",
    ".KBSSSSDGGGGLGD.",
    ".KBTTSDGGGGLGGD.",
    ".KBSSSDGGGLGGGD.",
    ".KBBBDGGGLGGGD..",
    ".KBYBDGGLGGGGD..",
    ".KBBBDGLGGGGD...",
    ".KBYDGLGGGDD....",
    ".KBBDLGDDD......",
    ".KBYDDDYBK......",
    "..KKKKKKK.......",
]
ICON_COLOURS = {
    "K": "#1f2b30",  # outline of the phone
    "B": "#455a64",  # its case
    "S": "#e6f4d7",  # its screen
    "H": "#2e7d32",  # the heading on the screen
    "T": "#607d8b",  # the lines of text
    "Y": "#b0bec5",  # the keys
    "D": "#1b5e20",  # outline of the leaf
    "G": "#43a047",  # the leaf
    "L": "#c5e1a5",  # its midrib
}

SAVE = [
    ".ppppppp........",
    ".pwwwwwpp.......",
    ".pwllllpfp......",
    ".pwwwwwpppp.....",
    ".pwllllllwp.....",
    ".pwwwwwwwwp.....",
    ".pwllllnnnnnnnnn",
    ".pwwwwwnbbmmmmbn",
    ".pwllllnbbmmnmbn",
    ".pwwwwwnbbmmnmbn",
    ".pwllllnbbbbbbbn",
    ".pwwwwwnbWWWWWbn",
    ".pppppnnbWllWWbn",
    "......nbbWWWWWbn",
    "......nbbWWWWWbn",
    "......nnnnnnnnnn",
]
SAVE_COLOURS = {
    "p": "#6b7580",  # outline of the page
    "w": "#ffffff",  # the page
    "l": "#a9b8c8",  # lines of text
    "f": "#d8dde3",  # the folded corner
    "n": "#1d3a66",  # outline of the diskette, slot of its shutter
    "b": "#3f7fd0",  # the diskette
    "m": "#c3ccd4",  # its shutter
    "W": "#f6f6f6",  # its label
}

CLEAR = [
    "................",
    "................",
    "................",
    "................",
    "...KKKKKKKKKKKK.",
    "..KhhhkiiiiiiiK.",
    ".KhhhkiiiiiiicK.",
    "KPPPkBBBBBBBccK.",
    "KPPPkBBBBBBBccK.",
    "KPPPkBBBBBBBccK.",
    "KPPPkBBBBBBBcK..",
    "KPPPkBBBBBBBK...",
    "KKKKKKKKKKKK....",
    "................",
    ".gggg.ggg.gg....",
    "................",
]
CLEAR_COLOURS = {
    "K": "#3b2a33",  # outline of the eraser
    "h": "#f9b4c2",  # top of the rubber tip
    "P": "#e8647a",  # front of the rubber tip
    "k": "#8c2c3c",  # where the tip meets the sleeve
    "i": "#9cc1f0",  # top of the sleeve
    "B": "#3b78c8",  # front of the sleeve
    "c": "#27548f",  # end of the sleeve
    "g": "#9aa0a6",  # what it has rubbed out
}

EXIT = [
    "DD..............",
    "DlDD............",
    "DlddDDFFFFFFFFFF",
    "DldddDFooooooooF",
    "DldddDFooooooooF",
    "DldddDFooooooooF",
    "DldddDFooooooooF",
    "DydddDFooooooooF",
    "DydddDFooooooooF",
    "DldddDFooooooooF",
    "DldddDFooooooooF",
    "DldddDFooooooooF",
    "DldddDFooooooooF",
    "DlddDDFFFFFFFFFF",
    "DlDD............",
    "DD..............",
]
EXIT_COLOURS = {
    "D": "#3e2410",  # outline of the door
    "l": "#c08458",  # its lit edge
    "d": "#a0643c",  # the door
    "y": "#f0c040",  # its handle
    "F": "#6b4a2e",  # the door frame
    "o": "#fff3a8",  # daylight beyond
}

FOLDER = [
    "................",
    "................",
    ".KKKKK..........",
    "KbbbbbK.........",
    "KbbbbbbKKKKKKK..",
    "KbbbbbbbbbbbbK..",
    "KbbKKKKKKKKKKKKK",
    "KbKyyyyyyyyyyyyK",
    "KbKyyyyyyyyyyyK.",
    "KKyyyyyyyyyyyyK.",
    "KKyyyyyyyyyyyK..",
    "KyyyyyyyyyyyyK..",
    "KyyyyyyyyyyyK...",
    "KKKKKKKKKKKKK...",
    "................",
    "................",
]
FOLDER_COLOURS = {
    "K": "#7a5a12",  # outline of the folder
    "b": "#d9a92e",  # its back, with the tab
    "y": "#f6d46a",  # its front, opened towards the viewer
}


# --- PNG, raw pixels -------------------------------------------------------

def rgb(colour):
    colour = colour.lstrip("#")
    return tuple(int(colour[i:i + 2], 16) for i in (0, 2, 4))


def grid_pixels(grid, colours):
    assert len(grid) == 16 and all(len(row) == 16 for row in grid)
    return [[(0, 0, 0, 0) if ch == "." else rgb(colours[ch]) + (255,) for ch in row]
            for row in grid]


def write_png(path, pixels):
    """Writes rows of (r, g, b, a) as an 8-bit RGBA PNG with no other chunks."""
    height, width = len(pixels), len(pixels[0])
    raw = b"".join(b"\x00" + bytes(v for px in row for v in px) for row in pixels)

    def chunk(kind, data):
        crc = zlib.crc32(kind + data) & 0xFFFFFFFF
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", crc)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
                + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def convert(*args):
    subprocess.run(["convert", *args], check=True)


def read_rgba(path, size):
    data = subprocess.run(["convert", path, "-depth", "8", "RGBA:-"],
                          check=True, capture_output=True).stdout
    assert len(data) == size * size * 4, path
    return [[tuple(data[(y * size + x) * 4:(y * size + x) * 4 + 4]) for x in range(size)]
            for y in range(size)]


def render_svg(svg, size, png):
    """Renders at four times the size and averages each 4 x 4 block."""
    # The SVG renderer counts 96 units an inch: density 3 * size gives 4 * size
    # pixels for a 128-unit drawing, and for a 32-unit drawing at size 32.
    units = 128 if os.path.basename(svg) == "leafcraft.svg" else 32
    density = 96 * 4 * size / units
    convert("-background", "none", "-density", f"{density:g}", svg,
            "-filter", "Box", "-resize", f"{size}x{size}!",
            "-depth", "8", "-strip", f"PNG32:{png}")


# --- ICO -------------------------------------------------------------------

def and_mask(pixels):
    """1 where the pixel is transparent; rows bottom-up, each padded to 32 bits."""
    size = len(pixels)
    stride = (size + 31) // 32 * 4
    out = bytearray()
    for row in reversed(pixels):
        bits = bytearray(stride)
        for x, px in enumerate(row):
            if px[3] < 128:
                bits[x // 8] |= 0x80 >> (x % 8)
        out += bits
    return bytes(out)


def bitmap_header(size, bit_count, colours_used):
    return struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, bit_count, 0, 0, 0, 0,
                       colours_used, 0)


def ico_image_32(pixels):
    size = len(pixels)
    body = bytearray()
    for row in reversed(pixels):
        for r, g, b, a in row:
            body += bytes((b, g, r, a))
    return bitmap_header(size, 32, 0) + bytes(body) + and_mask(pixels)


def ico_image_8(png, pixels):
    """The same picture in at most 256 colours with a one-bit mask."""
    size = len(pixels)
    quantised = subprocess.run(
        ["convert", png, "-alpha", "off", "+dither", "-colors", "255", "-depth", "8", "RGB:-"],
        check=True, capture_output=True).stdout
    palette, indices = [], []
    for i in range(size * size):
        colour = tuple(quantised[i * 3:i * 3 + 3])
        if pixels[i // size][i % size][3] < 128:
            colour = (0, 0, 0)
        if colour not in palette:
            palette.append(colour)
        indices.append(palette.index(colour))
    assert len(palette) <= 256, png
    palette += [(0, 0, 0)] * (256 - len(palette))
    stride = (size + 3) // 4 * 4
    body = bytearray()
    for y in reversed(range(size)):
        row = bytearray(indices[y * size:(y + 1) * size])
        body += row + bytes(stride - size)
    table = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    return bitmap_header(size, 8, 256) + table + bytes(body) + and_mask(pixels)


def write_ico(path, images):
    """images: (size, bit count, DIB bytes)."""
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = len(header) + 16 * len(images)
    entries, blobs = b"", b""
    for size, bits, dib in images:
        entries += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, bits, len(dib),
                               offset)
        offset += len(dib)
        blobs += dib
    with open(path, "wb") as f:
        f.write(header + entries + blobs)


# --- all of it -------------------------------------------------------------

def main():
    def out(name):
        return os.path.join(OUT, name)

    write_png(out("leafcraft-16.png"), grid_pixels(ICON_16, ICON_COLOURS))
    for size in ICON_SIZES[1:] + THEME_ONLY_SIZES:
        render_svg(out("leafcraft.svg"), size, out(f"leafcraft-{size}.png"))

    for name, grid, colours in (("save", SAVE, SAVE_COLOURS), ("clear", CLEAR, CLEAR_COLOURS),
                                ("exit", EXIT, EXIT_COLOURS),
                                ("folder", FOLDER, FOLDER_COLOURS)):
        write_png(out(f"{name}.png"), grid_pixels(grid, colours))
        render_svg(os.path.join(ART, f"{name}.svg"), 32, out(f"{name}@2x.png"))

    images = []
    for size in ICON_SIZES:
        png = out(f"leafcraft-{size}.png")
        pixels = read_rgba(png, size)
        if size in ICO_PALETTE_SIZES:
            images.append((size, 8, ico_image_8(png, pixels)))
        images.append((size, 32, ico_image_32(pixels)))
    write_ico(out("leafcraft.ico"), images)
    return 0


if __name__ == "__main__":
    sys.exit(main())
