"""Rasterises a flat-coloured mesh with PIL as the reference for the mesh draw tests.

Usage: rasterise_mesh.py description.json output.rgba

The description holds the target size, the clear colour, clip-space positions (x, y), one RGBA
colour per vertex and sub-meshes of triangles (0), triangle strips (1) or quads (2). Every
primitive is filled with the colour of its first vertex. The output is size x size RGBA bytes,
top row first.
"""
import json
import sys

from PIL import Image, ImageDraw

TRIANGLES, STRIP, QUADS = 0, 1, 2


def primitives(topology, indices):
    if topology == TRIANGLES:
        return [indices[i:i + 3] for i in range(0, len(indices) - 2, 3)]
    if topology == QUADS:
        return [indices[i:i + 4] for i in range(0, len(indices) - 3, 4)]
    if topology == STRIP:
        # A strip triangle with a repeated vertex has no area.
        return [indices[i:i + 3] for i in range(len(indices) - 2) if len(set(indices[i:i + 3])) == 3]
    raise ValueError("unknown topology %d" % topology)


def main():
    with open(sys.argv[1], encoding="utf-8") as description_file:
        description = json.load(description_file)
    size = int(description["size"])
    image = Image.new("RGBA", (size, size), tuple(description["background"]))
    draw = ImageDraw.Draw(image)
    positions = description["positions"]
    colours = description["colors"]

    def pixel(index):
        # PIL places integer coordinates at pixel centres, clip space puts them half a pixel in.
        x, y = positions[index]
        return ((x + 1.0) * 0.5 * size - 0.5, (1.0 - y) * 0.5 * size - 0.5)

    for sub_mesh in description["subMeshes"]:
        for primitive in primitives(sub_mesh["topology"], sub_mesh["indices"]):
            draw.polygon([pixel(i) for i in primitive], fill=tuple(colours[primitive[0]]))
    with open(sys.argv[2], "wb") as output:
        output.write(image.tobytes())


if __name__ == "__main__":
    main()
