/*
 * Expands 16-bit strips into triangle lists of either index width through one shared template. A
 * counting pass sizes the output and a second pass fills it.
 */
#include "Runtime/Core/Services/TriangleStrips.h"


namespace
{
bool IsDegenerate(uint16_t a, uint16_t b, uint16_t c)
{
    return a == b || b == c || a == c;
}

template <class Index>
bool AppendStripTriangles(const uint16_t* strip, size_t length, dynamic_array<Index>& triangles)
{
    // Both passes must use the same degenerate test, or the uninitialized space would not be
    // filled exactly.
    const size_t count = CountTrianglesInStrip(strip, length);
    size_t out = triangles.size();
    if (!triangles.resize_uninitialized(out + 3 * count))
        return false;
    // Written as k + 2 < length because length - 2 would wrap for shorter strips.
    for (size_t k = 0; k + 2 < length; ++k)
    {
        const uint16_t a = strip[k], b = strip[k + 1], c = strip[k + 2];
        if (IsDegenerate(a, b, c))
            continue;
        // Parity follows the position in the strip, so skipped degenerate positions count too. In
        // 0 1 2 3, position 1 is odd and gives (2, 1, 3).
        const bool odd = (k & 1) != 0;
        triangles[out++] = odd ? b : a;
        triangles[out++] = odd ? a : b;
        triangles[out++] = c;
    }
    return true;
}
} // namespace

size_t CountTrianglesInStrip(const uint16_t* strip, size_t length)
{
    size_t count = 0;
    for (size_t k = 0; k + 2 < length; ++k)
        count += IsDegenerate(strip[k], strip[k + 1], strip[k + 2]) ? 0 : 1;
    return count;
}

bool StripToTriangles16(const uint16_t* strip, size_t length, dynamic_array<uint16_t>& triangles)
{
    return AppendStripTriangles(strip, length, triangles);
}

bool StripToTriangles32(const uint16_t* strip, size_t length, dynamic_array<uint32_t>& triangles)
{
    return AppendStripTriangles(strip, length, triangles);
}
