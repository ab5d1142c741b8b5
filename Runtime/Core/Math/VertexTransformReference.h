/*
 * Computes in plain scalar code what the vertex kernels compute. Positions pass through Apply, as
 * do the normals and tangents of streams and skinned vertices, and the matrix arrays pass through
 * Multiply, so the order of the float additions is fixed in few places. Skinning first blends a
 * matrix and then applies it. The functions keep no state and write packed output. Nothing checks
 * sizes: the caller supplies a destination large enough and, for skinning, bone indices within the
 * matrix array.
 */
#pragma once
// The scalar reference of the vertex transform kernels, for their tests and benchmarks: one
// float at a time, each output component summed over the columns in the kernels' order, so the
// kernels must equal it bit for bit. Written for clarity, not speed.
#include <cstdint>
#include <cstring>

#include "Runtime/Core/Math/Matrix4x4.h"

namespace reference
{

// memcpy lets the bytes lie at any alignment; count is in floats, so 3 copies 12 bytes.
inline void ReadFloats(const uint8_t* bytes, float* values, int count)
{
    std::memcpy(values, bytes, size_t(count) * 4);
}

inline void WriteFloats(uint8_t* bytes, const float* values, int count)
{
    std::memcpy(bytes, values, size_t(count) * 4);
}

// M (x, y, z, w) for w 1 (a point) or 0 (a direction, the translation left out).
inline void Apply(const Matrix4x4f& m, const float* v, bool point, float* out)
{
    // Row 3 of the matrix is not read and nothing is divided by w. With a translation of (4, 0, 0)
    // on an identity, the point (0, 0, 0) gives (4, 0, 0) and the direction (0, 0, 0) stays as it
    // is.
    for (int row = 0; row < 3; ++row)
    {
        // Float addition is not associative: the sum runs x, y, z and then translation, and
        // another order can change the last bit and break the bitwise comparison.
        float sum = m.Get(row, 0) * v[0] + m.Get(row, 1) * v[1] + m.Get(row, 2) * v[2];
        out[row] = point ? sum + m.Get(row, 3) : sum;
    }
}

inline Matrix4x4f Multiply(const Matrix4x4f& a, const Matrix4x4f& b)
{
    // The product is built in a local, so the caller may store it over either argument.
    Matrix4x4f result;
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            result.Get(row, column) = a.Get(row, 0) * b.Get(0, column) + a.Get(row, 1) * b.Get(1, column) +
                                      a.Get(row, 2) * b.Get(2, column) + a.Get(row, 3) * b.Get(3, column);
    return result;
}

inline void MatrixMultiplyChain4(const Matrix4x4f* m, const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* destination,
                                 int32_t count)
{
    // Grouping matters for rounding: m times a[i] is formed first. destination may be the same
    // array as a or b, but m must lie outside it because each round reads m again.
    for (int32_t i = 0; i < count; ++i)
        destination[i] = Multiply(Multiply(*m, a[i]), b[i]);
}

inline void MatrixMultiplyPairs4(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* destination, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        destination[i] = Multiply(a[i], b[i]);
}

inline void TransformVertexStream(bool normal, bool tangent, int extraBytes, const void* sourceStart, const void* sourceEnd,
                                  const void* extra, const Matrix4x4f& m, void* destination, int32_t stride,
                                  const void* tangents)
{
    const auto* source = static_cast<const uint8_t*>(sourceStart);
    auto* out = static_cast<uint8_t*>(destination);
    // One offset walks the source, extra and tangent streams together, so all three share the
    // stride, while out advances by packed vertices. With stride 64 and 9 vertices it runs from 0
    // to 512 and stops at 576.
    for (int32_t offset = 0; source + offset < static_cast<const uint8_t*>(sourceEnd); offset += stride)
    {
        float in[4], result[3];
        ReadFloats(source + offset, in, 3);
        Apply(m, in, true, result);
        WriteFloats(out, result, 3);
        out += 12;
        if (normal)
        {
            ReadFloats(source + offset + 12, in, 3);
            Apply(m, in, false, result);
            WriteFloats(out, result, 3);
            out += 12;
        }
        std::memcpy(out, static_cast<const uint8_t*>(extra) + offset, size_t(extraBytes));
        out += extraBytes;
        if (tangent)
        {
            ReadFloats(static_cast<const uint8_t*>(tangents) + offset, in, 4);
            Apply(m, in, false, result);
            WriteFloats(out, result, 3);
            WriteFloats(out + 12, in + 3, 1);
            out += 16;
        }
    }
}

inline void TransformSprites(bool normal, bool tangent, const void* sourceStart, const void* sourceEnd,
                             const Matrix4x4f& m, void* destination, uint32_t color)
{
    const auto* source = static_cast<const uint8_t*>(sourceStart);
    auto* out = static_cast<uint8_t*>(destination);
    for (; source < static_cast<const uint8_t*>(sourceEnd); source += 20)
    {
        float position[3], result[3];
        ReadFloats(source, position, 3);
        Apply(m, position, true, result);
        WriteFloats(out, result, 3);
        out += 12;
        if (normal)
        {
            // The normal is the negated third column, neither normalized nor dependent on the
            // vertex: a uniform scale of 2 gives length 2.
            const float facing[3] = {-m.Get(0, 2), -m.Get(1, 2), -m.Get(2, 2)};
            WriteFloats(out, facing, 3);
            out += 12;
        }
        std::memcpy(out, &color, 4);
        std::memcpy(out + 4, source + 12, 8);
        out += 12;
        if (tangent)
        {
            const float axis[4] = {m.Get(0, 0), m.Get(1, 0), m.Get(2, 0), -1.0f};
            WriteFloats(out, axis, 4);
            out += 16;
        }
    }
}

// bones 1, 2 or 4; vertices of position (and normal, and tangent) packed.
inline void Skin(int bones, bool normal, bool tangent, const Matrix4x4f* matrices, const void* sourceStart,
                 const void* sourceEnd, const void* influences, void* destination)
{
    const int stride = 12 + (normal ? 12 : 0) + (tangent ? 16 : 0);
    const int influenceSize = bones == 1 ? 4 : bones * 8;
    const auto* source = static_cast<const uint8_t*>(sourceStart);
    const auto* influence = static_cast<const uint8_t*>(influences);
    auto* out = static_cast<uint8_t*>(destination);
    for (; source < static_cast<const uint8_t*>(sourceEnd); source += stride, influence += influenceSize, out += stride)
    {
        float weights[4] = {1, 0, 0, 0};
        uint32_t indices[4] = {};
        if (bones == 1)
        {
            std::memcpy(indices, influence, 4);
        }
        else
        {
            std::memcpy(weights, influence, size_t(bones) * 4);
            // Indices start behind all the weights: at byte 8 for two bones, at byte 16 for four.
            std::memcpy(indices, influence + bones * 4, size_t(bones) * 4);
        }
        Matrix4x4f blend;
        for (int entry = 0; entry < 16; ++entry)
        {
            // A single bone's entries are taken without a multiplication; further bones are added
            // in the order of the record, which fixes the rounding. Translations of 4 and 0
            // weighted 0.25 and 0.75 blend to 1.
            float sum = matrices[indices[0]].m_Data[entry];
            if (bones > 1)
            {
                sum = sum * weights[0];
                for (int bone = 1; bone < bones; ++bone)
                    sum = sum + matrices[indices[bone]].m_Data[entry] * weights[bone];
            }
            blend.m_Data[entry] = sum;
        }
        float in[4], result[3];
        ReadFloats(source, in, 3);
        Apply(blend, in, true, result);
        WriteFloats(out, result, 3);
        if (normal)
        {
            ReadFloats(source + 12, in, 3);
            Apply(blend, in, false, result);
            WriteFloats(out + 12, result, 3);
        }
        if (tangent)
        {
            // Bytes 24 and 36 count on a normal before the tangent, so a tangent is to be
            // requested only together with a normal.
            ReadFloats(source + 24, in, 4);
            Apply(blend, in, false, result);
            WriteFloats(out + 24, result, 3);
            WriteFloats(out + 36, in + 3, 1);
        }
    }
}

} // namespace reference
