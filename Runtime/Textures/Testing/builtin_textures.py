"""Writes the expected bytes of the engine's built-in textures, one file per texture.

An independent generator in single precision (numpy float32) from the textures' definitions; the
built-in texture tests compare the engine's pixels with these files.

    builtin_textures.py OUTPUT_FOLDER
"""
import os
import sys

import numpy as np

f32 = np.float32


def quantize(values, scale):
    """The floor of v x scale + 0.5 in single precision."""
    return np.floor(np.asarray(values, dtype=f32) * f32(scale) + f32(0.5))


def constant(width, height, rgba):
    return np.tile(np.array(rgba, dtype=np.uint8), (height, width, 1))


def rounded(function, *arguments):
    """A single-precision function's correctly rounded result: double precision, then rounded."""
    with np.errstate(under="ignore"):
        return function(*(np.asarray(a, dtype=np.float64) for a in arguments)).astype(f32)


def xorshift_words(count):
    x, y, z, w = 0, 1, 0x6C078966, 0x714ACB3F
    words = []
    for _ in range(count):
        t = (x ^ (x << 11)) & 0xFFFFFFFF
        x, y, z = y, z, w
        w = w ^ (w >> 19) ^ t ^ (t >> 8)
        words.append(w)
    return np.array(words, dtype=np.uint32)


def random_rotation():
    angle = (xorshift_words(256) & 0x7FFFFF).astype(f32) * f32(1.192093e-7) * f32(6.2831855)
    c = rounded(np.cos, angle)
    s = rounded(np.sin, angle)
    half = f32(0.5)

    def q(v):
        return np.trunc(np.clip(v, f32(0), f32(1)) * f32(255) + half)

    channels = [q(half * c + half), q(half - half * s), q(half * s + half), q(half * c + half)]
    return np.stack(channels, axis=-1).astype(np.uint8).reshape(16, 16, 4)


def grayscale_ramp():
    ramp = np.arange(256, dtype=np.uint8)
    return np.tile(ramp[np.newaxis, :, np.newaxis], (2, 1, 4))


def halo():
    size = 64
    half = size // 2
    coordinates = (np.arange(size, dtype=f32) - f32(half) + f32(0.5)) / f32(half)
    dx = coordinates[np.newaxis, :]
    dy = coordinates[:, np.newaxis]
    d = dx * dx + dy * dy
    return np.where(d > f32(1), f32(0), quantize(f32(1) - d, 255)).astype(np.uint8)


def attenuation(scale, dtype):
    v = np.arange(1024, dtype=f32) / f32(1024)
    fade_start = f32(0.64000005)
    a = f32(1) / (f32(25) * v + f32(1))
    faded = a * ((v - fade_start) / f32(-0.35999995) + f32(1))
    a = np.where(v < fade_start, a, faded)
    a = np.where(v > f32(1), f32(0), a)
    return quantize(a, scale).astype(dtype)


def specular(scale, dtype):
    x = np.arange(256, dtype=f32)[np.newaxis, :]
    y = np.arange(64, dtype=f32)[:, np.newaxis]
    b = rounded(np.power, x / f32(255), f32(0.25))
    r = y / f32(63.5)
    p = rounded(np.log2, (f32(1) - r) * f32(0.968) + f32(0.03))
    n = np.square(f32(10) / p) * f32(0.25)
    v = (n + f32(2)) / f32(6.2831855) * rounded(np.power, b, n) / f32(445.72195)
    v = np.clip(v, f32(0), f32(1))
    srgb = np.where(v <= f32(0.0031308), f32(12.92) * v,
                    np.where(v < f32(1), f32(1.055) * rounded(np.power, v, f32(0.4166667)) - f32(0.055), f32(1)))
    last = srgb[:, 255:256]
    srgb[:, 255:256] = np.where(r <= f32(0.05), last * (r / f32(0.05)), last)
    return quantize(srgb, scale).astype(dtype)


def dither_patterns():
    table = np.array([0, 9, 3, 9, 9, 4, 9, 7, 2, 9, 1, 9, 9, 6, 9, 5])
    patterns = []
    for k in range(16):
        on = table < k if k < 8 else table >= 15 - k
        patterns.append(np.where(on, 255, 0).astype(np.uint8).reshape(4, 4))
    return np.concatenate(patterns, axis=0)


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    textures = {
        "KolviNormalMap": constant(4, 4, (127, 127, 255, 127)),
        "KolviWhite": constant(4, 4, (255, 255, 255, 255)),
        "KolviBlack": constant(4, 4, (0, 0, 0, 0)),
        "KolviRandomRotation": random_rotation(),
        "KolviRed": constant(4, 4, (255, 0, 0, 0)),
        "KolviGrey": constant(4, 4, (127, 127, 127, 127)),
        "KolviGrayscaleRamp": grayscale_ramp(),
        "KolviHalo": halo(),
        "KolviAttenuation.R16": attenuation(65535, "<u2"),
        "KolviAttenuation.Alpha8": attenuation(255, np.uint8),
        "KolviBlackCube": constant(1, 6, (0, 0, 0, 0)),
        "KolviDefault2D": constant(16, 16, (128, 128, 128, 128)),
        "KolviDefault3D": constant(1, 1, (128, 128, 128, 128)),
        "KolviDefaultCube": constant(1, 6, (128, 128, 128, 128)),
        "KolviDitherMask2D": dither_patterns(),
        "KolviDitherMask3D": dither_patterns(),
        "KolviNHxRoughness.R16": specular(65535, "<u2"),
        "KolviNHxRoughness.Alpha8": specular(255, np.uint8),
    }
    for name, pixels in textures.items():
        with open(os.path.join(folder, name + ".bin"), "wb") as output:
            output.write(np.ascontiguousarray(pixels).tobytes())


if __name__ == "__main__":
    main()
