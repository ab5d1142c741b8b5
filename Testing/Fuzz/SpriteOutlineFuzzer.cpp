// Sprite outlines traced from arbitrary alpha: the first byte gives the width, the second the
// height (1 to 64 each), the third the tracing options (holes, extrude 0 to 3, the simplification
// mode), the fourth the alpha tolerance and the fifth the detail (255: automatic); the rest are the
// pixels' alpha, row by row (missing ones clear). The shapes are traced, every path read back,
// the mesh tessellated and the bounds taken: every index names a vertex and three make a triangle.
#include <cstdlib>
#include <vector>

#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Meshes/Sprites/SpriteMeshGenerator.h"
#include "Testing/Fuzz/FuzzEnvironment.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    EnsureFuzzEnvironment();
    if (size < 5)
        return 0;
    const int32_t width = 1 + data[0] % 64, height = 1 + data[1] % 64;
    const bool detectHoles = (data[2] & 1) != 0;
    const int32_t extrude = (data[2] >> 1) & 3;
    const int32_t mode = (data[2] >> 3) & 1;
    const uint32_t tolerance = data[3];
    const float detail = data[4] == 255 ? -1.0f : float(data[4]) / 254.0f;
    std::vector<ColorRGBA32> pixels(size_t(width) * size_t(height), ColorRGBA32(255, 255, 255, 0));
    for (size_t i = 0; i < pixels.size() && 5 + i < size; ++i)
        pixels[i].a = data[5 + i];

    SpriteMeshGenerator generator;
    generator.MakeShapes(pixels.data(), width, height, tolerance, detectHoles, extrude, mode, detail, 0.0f);
    for (int32_t i = 0; i < int32_t(generator.paths.size()); ++i)
        (void)generator.GetPath(i);
    dynamic_array<Vector2f> vertices;
    dynamic_array<uint16_t> indices;
    if (generator.Decompose(vertices, indices, (data[2] & 0x80) != 0))
    {
        if (indices.size() % 3 != 0)
            std::abort();
        for (uint16_t index : indices)
            if (index >= vertices.size())
                std::abort();
    }
    Rectf bounds;
    (void)generator.GetBounds(bounds);
    return 0;
}
