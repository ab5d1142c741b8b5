"""Writes the decoder tests' pictures into a folder and, beside each, PIL's decode of it.

usage: image_fixtures.py FOLDER

PNG files are assembled here from zlib (no gAMA, cHRM or sRGB chunk unless named), so every bit
depth, colour type and interlacing the decoder meets is present; JPEG files and the player's avatar PNG come from PIL. For
each NAME.png / NAME.jpg the file NAME.rgba holds PIL's RGBA decode, rows top first. The gAMA
picture's NAME.rgba holds the colours corrected by libpng's formula for screen gamma 2.0.
"""
import io
import os
import struct
import sys
import zlib

from PIL import Image, ImageFile

WIDTH, HEIGHT = 13, 7


def chunk(kind, data):
    crc = zlib.crc32(kind + data) & 0xFFFFFFFF
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", crc)


def pack_row(samples, bits):
    """One scanline of samples of the bit depth, MSB first, filter type 0."""
    if bits == 16:
        return b"\0" + b"".join(struct.pack(">H", s) for s in samples)
    if bits == 8:
        return b"\0" + bytes(samples)
    out, acc, used = bytearray(), 0, 0
    for s in samples:
        acc = (acc << bits) | s
        used += bits
        if used == 8:
            out.append(acc)
            acc, used = 0, 0
    if used:
        out.append(acc << (8 - used))
    return b"\0" + bytes(out)


ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]


def png(rows, bits, colour_type, channels, extra=b"", interlaced=False):
    """rows: HEIGHT lists of WIDTH tuples of `channels` samples."""
    def flat(pixels):
        return [s for p in pixels for s in p]

    data = b""
    if interlaced:
        for x0, y0, dx, dy in ADAM7:
            for y in range(y0, HEIGHT, dy):
                pixels = rows[y][x0::dx]
                if pixels:
                    data += pack_row(flat(pixels), bits)
    else:
        data = b"".join(pack_row(flat(r), bits) for r in rows)
    header = struct.pack(">IIBBBBB", WIDTH, HEIGHT, bits, colour_type, 0, 0, 1 if interlaced else 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + extra + chunk(b"IDAT", zlib.compress(data, 9))
            + chunk(b"IEND", b""))


def sample(x, y, channel, maximum):
    return (x * 37 + y * 91 + channel * 53 + x * y * 7) % (maximum + 1)


def grid(channels, maximum):
    return [[tuple(sample(x, y, c, maximum) for c in range(channels)) for x in range(WIDTH)] for y in range(HEIGHT)]


def write(folder, name, encoded, reference=None):
    with open(os.path.join(folder, name), "wb") as f:
        f.write(encoded)
    if reference is None:
        reference = Image.open(io.BytesIO(encoded)).convert("RGBA").tobytes()
    with open(os.path.join(folder, name.rsplit(".", 1)[0] + ".rgba"), "wb") as f:
        f.write(reference)


def main(folder):
    ImageFile.LOAD_TRUNCATED_IMAGES = True
    for bits in (1, 2, 4, 8):
        write(folder, "grey%d.png" % bits, png(grid(1, (1 << bits) - 1), bits, 0, 1))
    write(folder, "greyalpha.png", png(grid(2, 255), 8, 4, 2))
    palette = bytes(sample(i, 3, c, 255) for i in range(16) for c in range(3))
    indexed = grid(1, 15)
    write(folder, "palette.png", png(indexed, 4, 3, 1, chunk(b"PLTE", palette)))
    write(folder, "palettetrns.png",
          png(indexed, 4, 3, 1, chunk(b"PLTE", palette) + chunk(b"tRNS", bytes(range(0, 160, 10)))))
    rgb = png(grid(3, 255), 8, 2, 3)
    write(folder, "rgb.png", rgb)
    write(folder, "rgba.png", png(grid(4, 255), 8, 6, 4))
    write(folder, "rgb16.png", png(grid(3, 65535), 16, 2, 3))
    write(folder, "rgba16.png", png(grid(4, 65535), 16, 6, 4))
    write(folder, "adam7.png", png(grid(4, 255), 8, 6, 4, interlaced=True))
    # The IDAT chunk's CRC flipped; PIL refuses it, so the reference is the intact file's.
    at = rgb.index(b"IEND") - 8
    broken = rgb[:at] + bytes(b ^ 0xFF for b in rgb[at:at + 4]) + rgb[at + 4:]
    write(folder, "brokencrc.png", broken, Image.open(io.BytesIO(rgb)).convert("RGBA").tobytes())
    # File gamma 1/2.2 for screen gamma 2.0: libpng's 8-bit table, floor(255 (v/255)^g + 0.5).
    exponent = 1.0 / (0.45455 * 2.0)
    corrected = bytes(int(255 * (v / 255.0) ** exponent + 0.5) for v in range(256))
    gamma_rows = grid(3, 255)
    reference = bytes(b for r in gamma_rows for p in r for b in (corrected[p[0]], corrected[p[1]], corrected[p[2]], 255))
    write(folder, "gamma.png", png(gamma_rows, 8, 2, 3, chunk(b"gAMA", struct.pack(">I", 45455))), reference)

    picture = Image.new("RGB", (64, 48))
    picture.putdata([((x * 4) % 256, (y * 5) % 256, ((x + y) * 3) % 256) for y in range(48) for x in range(64)])
    for name, options, image in (("baseline.jpg", {}, picture), ("progressive.jpg", {"progressive": True}, picture),
                                 ("grey.jpg", {}, picture.convert("L"))):
        out = io.BytesIO()
        image.save(out, "JPEG", quality=90, **options)
        write(folder, name, out.getvalue())
    out = io.BytesIO()
    picture.save(out, "JPEG", quality=90)
    whole = out.getvalue()
    write(folder, "cut.jpg", whole[:len(whole) * 2 // 3])

    # The player's avatar: 64 x 64, opaque, 8 x 8 blocks of one colour each, so a block's middle
    # shows its colour however the picture is stretched and filtered.
    avatar = Image.new("RGB", (64, 64))
    avatar.putdata([((x // 8) * 32 + 16, (y // 8) * 32 + 16, ((x // 8 + y // 8) % 2) * 200 + 20)
                    for y in range(64) for x in range(64)])
    out = io.BytesIO()
    avatar.save(out, "PNG")
    write(folder, "avatar.png", out.getvalue())


if __name__ == "__main__":
    main(sys.argv[1])
