#!/usr/bin/env python3
"""Checks one procedural material cache file independently of the engine's reader.

usage: procedural_cache_file.py FILE WIDTH HEIGHT KIT_FORMAT ORDER LEVELS PIXELS

The file must start with the bytes 01 0D 00 F0, then hold the width, height, kit format, channel
order, level count and a zero byte, the compressed size C and the pixel size U, then C bytes of one
LZ4 block. U must be the byte count of an RGBA32 image of that size with LEVELS levels (0: the full
chain), and the block must decode to the bytes of the file PIXELS. Prints what differs and exits 1.
"""
import struct
import sys

import lz4.block


def chain_bytes(width, height, levels):
    if levels == 0:
        levels = max(width, height).bit_length()
    total = 0
    for level in range(levels):
        total += max(1, width >> level) * max(1, height >> level) * 4
    return total


def main():
    path, width, height, kit_format, order, levels, pixels_path = sys.argv[1:8]
    width, height, kit_format, order, levels = (int(v) for v in (width, height, kit_format, order, levels))
    with open(path, "rb") as f:
        data = f.read()
    with open(pixels_path, "rb") as f:
        expected = f.read()
    problems = []
    if data[0:4] != bytes([0x01, 0x0D, 0x00, 0xF0]):
        problems.append("signature %s" % data[0:4].hex())
    got = struct.unpack_from("<HHBBBBII", data, 4)
    want_u = chain_bytes(width, height, levels)
    compressed = got[6]
    want = (width, height, kit_format, order, levels, 0, compressed, want_u)
    if got != want:
        problems.append("header %s, expected %s" % (got, want))
    if len(data) != 20 + compressed:
        problems.append("length %d for C %d" % (len(data), compressed))
    pixels = lz4.block.decompress(data[20:20 + compressed], uncompressed_size=got[7])
    if pixels != expected:
        problems.append("pixels differ (%d bytes, expected %d)" % (len(pixels), len(expected)))
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
