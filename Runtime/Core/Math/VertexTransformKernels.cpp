/*
 * Transforms, skins and multiplies arrays of vertices and 4x4 matrices through a small four-float
 * type, backed by SSE registers or by a plain array. Matrices are loaded as columns, each vertex
 * field is computed as a weighted sum of those columns, and the result is written with three-float
 * stores. The templates hold the loops, with the vertex layout and bone count fixed at compile
 * time; the public functions and tables at the end are thin instantiations of them. Nothing is
 * kept between calls.
 */
#include "Runtime/Core/Math/VertexTransformKernels.h"

#include <cstring>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace
{
// Four floats in one vector register where the machine has them. Every operation is one
// single-precision multiply or add per lane, so results equal the scalar sums in the same order.
#if defined(__SSE2__)
struct Float4
{
    __m128 v;
};
inline Float4 Load4(const float* p)
{
    // The unaligned load accepts any address, but it reads 16 bytes. That suits matrix columns; a
    // 12-byte position or normal is read float by float instead, so that nothing past the field is
    // touched.
    return {_mm_loadu_ps(p)};
}
inline Float4 Splat(float value)
{
    return {_mm_set1_ps(value)};
}
inline Float4 operator*(Float4 a, Float4 b)
{
    return {_mm_mul_ps(a.v, b.v)};
}
inline Float4 operator+(Float4 a, Float4 b)
{
    return {_mm_add_ps(a.v, b.v)};
}
inline void Store4(float* p, Float4 a)
{
    _mm_storeu_ps(p, a.v);
}
// Lane i of a in every lane.
template <int i>
inline Float4 Lane(Float4 a)
{
    // The shuffle mask must be a compile-time constant, which is why the lane number is a template
    // argument and not a parameter.
    return {_mm_shuffle_ps(a.v, a.v, _MM_SHUFFLE(i, i, i, i))};
}
// Exactly three floats: nothing past the field is written.
inline void Store3(float* p, Float4 a)
{
    // The first store writes lanes 0 and 1 (8 bytes); movehl then brings lane 2 down to lane 0,
    // where the single-float store can write it at offset 8.
    _mm_storel_pi(reinterpret_cast<__m64*>(p), a.v);
    _mm_store_ss(p + 2, _mm_movehl_ps(a.v, a.v));
}
#else
// The fallback offers the same set of operations as the SSE branch, so the code below compiles
// unchanged against either. An operation added to one branch is needed in the other as well.
struct Float4
{
    float f[4];
};
inline Float4 Load4(const float* p)
{
    return {{p[0], p[1], p[2], p[3]}};
}
inline Float4 Splat(float value)
{
    return {{value, value, value, value}};
}
inline Float4 operator*(Float4 a, Float4 b)
{
    return {{a.f[0] * b.f[0], a.f[1] * b.f[1], a.f[2] * b.f[2], a.f[3] * b.f[3]}};
}
inline Float4 operator+(Float4 a, Float4 b)
{
    return {{a.f[0] + b.f[0], a.f[1] + b.f[1], a.f[2] + b.f[2], a.f[3] + b.f[3]}};
}
inline void Store4(float* p, Float4 a)
{
    std::memcpy(p, a.f, 16);
}
template <int i>
inline Float4 Lane(Float4 a)
{
    return Splat(a.f[i]);
}
inline void Store3(float* p, Float4 a)
{
    std::memcpy(p, a.f, 12);
}
#endif

// A matrix held as its four columns.
struct Columns
{
    Float4 c[4];
};

inline Columns LoadColumns(const Matrix4x4f& m)
{
    // The 16 floats lie column after column, so column n starts at float 4n; StoreColumns relies
    // on the same layout.
    return {{Load4(m.m_Data), Load4(m.m_Data + 4), Load4(m.m_Data + 8), Load4(m.m_Data + 12)}};
}

// M (x, y, z, 1).
inline Float4 TransformPoint(const Columns& m, const float* p)
{
    // The additions run left to right, ending with the translation; regrouping them could change
    // the last bits of the result. The fourth lane is computed too, but the callers store three
    // floats, and there is no division by w.
    return m.c[0] * Splat(p[0]) + m.c[1] * Splat(p[1]) + m.c[2] * Splat(p[2]) + m.c[3];
}

// The 3 x 3 part of M applied to (x, y, z).
inline Float4 TransformDirection(const Columns& m, const float* v)
{
    // The translation column is left out, so moving an object does not change its normals or
    // tangents. Any scale in the matrix does carry over to their length.
    return m.c[0] * Splat(v[0]) + m.c[1] * Splat(v[1]) + m.c[2] * Splat(v[2]);
}

// a applied to every column of b.
inline Columns MultiplyColumns(const Columns& a, const Columns& b)
{
    // Column j of the product is a applied to column j of b: each lane of that column weights one
    // column of a. The result is built apart from both operands, so no input is overwritten
    // midway.
    Columns result;
    for (int column = 0; column < 4; ++column)
    {
        const Float4 bc = b.c[column];
        result.c[column] = a.c[0] * Lane<0>(bc) + a.c[1] * Lane<1>(bc) + a.c[2] * Lane<2>(bc) + a.c[3] * Lane<3>(bc);
    }
    return result;
}

inline void StoreColumns(Matrix4x4f& m, const Columns& columns)
{
    for (int column = 0; column < 4; ++column)
        Store4(m.m_Data + 4 * column, columns.c[column]);
}

const float* FloatsAt(const uint8_t* bytes)
{
    return reinterpret_cast<const float*>(bytes);
}

float* FloatsAt(uint8_t* bytes)
{
    return reinterpret_cast<float*>(bytes);
}

// The batch transform of one channel group and one count of extra bytes.
template <bool kNormal, bool kTangent, int kExtraBytes>
void TransformVertexStream(const void* sourceStart, const void* sourceEnd, const void* extra, const Matrix4x4f* matrix,
                           void* destination, int32_t stride, const void* tangents)
{
    // The columns are loaded once, before the first write, and serve the whole batch.
    const Columns m = LoadColumns(*matrix);
    const auto* source = static_cast<const uint8_t*>(sourceStart);
    const auto* end = static_cast<const uint8_t*>(sourceEnd);
    const auto* extraBytes = static_cast<const uint8_t*>(extra);
    const auto* tangent = static_cast<const uint8_t*>(tangents);
    auto* out = static_cast<uint8_t*>(destination);
    // The stride must be positive or the loop never reaches the end. A started record counts as a
    // whole one: a range of 40 bytes with a stride of 32 processes two vertices.
    for (; source < end; source += stride)
    {
        Store3(FloatsAt(out), TransformPoint(m, FloatsAt(source)));
        out += 12;
        if constexpr (kNormal)
        {
            // The normal is expected directly after the 12-byte position, whatever else the source
            // vertex holds.
            Store3(FloatsAt(out), TransformDirection(m, FloatsAt(source + 12)));
            out += 12;
        }
        if constexpr (kExtraBytes > 0)
        {
            // The read pointer moves by the source stride but the output by the packed size, so a
            // PNT vertex with 8 extra bytes takes 12 + 12 + 8 + 16 = 48 bytes. With zero extra
            // bytes this block is compiled out and the extra pointer is never read.
            std::memcpy(out, extraBytes, kExtraBytes);
            extraBytes += stride;
            out += kExtraBytes;
        }
        if constexpr (kTangent)
        {
            Store3(FloatsAt(out), TransformDirection(m, FloatsAt(tangent)));
            // Store3 filled the first 12 bytes of the tangent; w is copied untransformed to
            // complete the 16.
            std::memcpy(out + 12, tangent + 12, 4);
            tangent += stride;
            out += 16;
        }
    }
}

template <bool kNormal, bool kTangent>
void TransformSprites(const void* sourceStart, const void* sourceEnd, const Matrix4x4f* matrix, void* destination,
                      uint32_t color)
{
    // 12 bytes of position followed by 8 bytes of UV.
    constexpr int32_t kSourceStride = 20;
    const Columns m = LoadColumns(*matrix);
    // Every vertex of a batch gets the same normal and tangent, so they are taken from the matrix
    // once. They are not normalised: a matrix that scales z by 2 gives a normal of length 2.
    const float normal[3] = {-matrix->m_Data[8], -matrix->m_Data[9], -matrix->m_Data[10]};
    const float tangent[4] = {matrix->m_Data[0], matrix->m_Data[1], matrix->m_Data[2], -1.0f};
    const auto* source = static_cast<const uint8_t*>(sourceStart);
    const auto* end = static_cast<const uint8_t*>(sourceEnd);
    auto* out = static_cast<uint8_t*>(destination);
    for (; source < end; source += kSourceStride)
    {
        Store3(FloatsAt(out), TransformPoint(m, FloatsAt(source)));
        out += 12;
        if constexpr (kNormal)
        {
            std::memcpy(out, normal, 12);
            out += 12;
        }
        // The colour goes out as its four bytes in memory order, with no conversion. It lands at
        // offset 12 of the record, or at 24 when a normal comes first, and the UV follows it
        // directly.
        std::memcpy(out, &color, 4);
        std::memcpy(out + 4, source + 12, 8);
        out += 12;
        if constexpr (kTangent)
        {
            std::memcpy(out, tangent, 16);
            out += 16;
        }
    }
}

// The blend matrix of one vertex: the weighted sum of its bones' matrices.
template <int kBones>
Columns BlendBones(const Matrix4x4f* matrices, const uint8_t* influence)
{
    // A single bone has no weight in its record: the four bytes are the index, and the matrix is
    // used as it is.
    if constexpr (kBones == 1)
    {
        uint32_t index;
        std::memcpy(&index, influence, 4);
        return LoadColumns(matrices[index]);
    }
    else
    {
        float weights[kBones];
        uint32_t indices[kBones];
        // All weights come first, then all indices, as in BoneInfluence2 and BoneInfluence4; the
        // indices start at byte 8 for two bones and at byte 16 for four.
        std::memcpy(weights, influence, sizeof(weights));
        std::memcpy(indices, influence + sizeof(weights), sizeof(indices));
        Columns blend;
        for (int column = 0; column < 4; ++column)
        {
            // Weights are not normalised here. Weights 0.75 and 0.25 on translations of 4 and 8
            // give 5, while weights that sum to 0.5 over identity matrices halve the position. A
            // bone of weight 0 still has its matrix read, so its index must be valid too.
            Float4 sum = Load4(matrices[indices[0]].m_Data + 4 * column) * Splat(weights[0]);
            for (int bone = 1; bone < kBones; ++bone)
                sum = sum + Load4(matrices[indices[bone]].m_Data + 4 * column) * Splat(weights[bone]);
            blend.c[column] = sum;
        }
        return blend;
    }
}

template <int kBones, bool kNormal, bool kTangent>
void SkinVertices(const Matrix4x4f* matrices, const void* sourceStart, const void* sourceEnd, const void* influences,
          void* destination)
{
    // Gives 12, 24 or 40 bytes, for source and destination alike. The tangent is addressed at the
    // fixed offset 24, so kTangent requires kNormal; the instantiations below keep to that.
    constexpr int32_t kStride = 12 + (kNormal ? 12 : 0) + (kTangent ? 16 : 0);
    // 4 bytes for a lone index, otherwise a 4-byte weight and a 4-byte index per bone: 16 for two
    // bones and 32 for four.
    constexpr int32_t kInfluenceSize = kBones == 1 ? 4 : kBones * 8;
    const auto* source = static_cast<const uint8_t*>(sourceStart);
    const auto* end = static_cast<const uint8_t*>(sourceEnd);
    const auto* influence = static_cast<const uint8_t*>(influences);
    auto* out = static_cast<uint8_t*>(destination);
    // The three pointers advance together, so the influence array needs one record for each vertex
    // in the range, in the same order.
    for (; source < end; source += kStride, influence += kInfluenceSize, out += kStride)
    {
        // Blended once per vertex and shared by its position, normal and tangent.
        const Columns blend = BlendBones<kBones>(matrices, influence);
        Store3(FloatsAt(out), TransformPoint(blend, FloatsAt(source)));
        if constexpr (kNormal)
            Store3(FloatsAt(out + 12), TransformDirection(blend, FloatsAt(source + 12)));
        if constexpr (kTangent)
        {
            Store3(FloatsAt(out + 24), TransformDirection(blend, FloatsAt(source + 24)));
            std::memcpy(out + 36, source + 36, 4);
        }
    }
}
} // namespace

void MatrixTranspose4(const Matrix4x4f* source, Matrix4x4f* destination)
{
    // The copy is what allows an in-place transpose: without it, writing element (0, 1) would
    // destroy the value still needed for (1, 0).
    const Matrix4x4f copy = *source;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            destination->Get(row, column) = copy.Get(column, row);
}

void MatrixMultiply4(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* destination)
{
    // Both operands are loaded and the product is complete before the first store, so writing over
    // a or b does no harm.
    StoreColumns(*destination, MultiplyColumns(LoadColumns(*a), LoadColumns(*b)));
}

void MatrixMultiplyPairs4(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* destination, int32_t count)
{
    // A count of zero or less writes nothing.
    for (int32_t i = 0; i < count; ++i)
        StoreColumns(destination[i], MultiplyColumns(LoadColumns(a[i]), LoadColumns(b[i])));
}

void MatrixMultiplyChain4(const Matrix4x4f* m, const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* destination,
                          int32_t count)
{
    // m is loaded once, ahead of the loop, and reused for each product.
    const Columns first = LoadColumns(*m);
    // The grouping is fixed as (m x a[i]) x b[i], since the other grouping can round differently.
    // a[i] is loaded before destination[i] is stored, and later elements do not read it again, so
    // the array a can be overwritten.
    for (int32_t i = 0; i < count; ++i)
        StoreColumns(destination[i], MultiplyColumns(MultiplyColumns(first, LoadColumns(a[i])), LoadColumns(b[i])));
}

// Defines the P, PN and PNT functions for one count of extra bytes, which is pasted onto the end
// of their names. P and PN pass a null tangent pointer; the code that would read it is compiled
// out for them.
#define KV_DEFINE_TRANSFORM_VERTEX_STREAM(extraBytes)                                                                       \
    void TransformVertexStreamP##extraBytes(const void* sourceStart, const void* sourceEnd, const void* extra,             \
                                            const Matrix4x4f* matrix, void* destination, int32_t stride)                   \
    {                                                                                                                      \
        TransformVertexStream<false, false, extraBytes>(sourceStart, sourceEnd, extra, matrix, destination, stride,        \
                                                        nullptr);                                                          \
    }                                                                                                                      \
    void TransformVertexStreamPN##extraBytes(const void* sourceStart, const void* sourceEnd, const void* extra,            \
                                             const Matrix4x4f* matrix, void* destination, int32_t stride)                  \
    {                                                                                                                      \
        TransformVertexStream<true, false, extraBytes>(sourceStart, sourceEnd, extra, matrix, destination, stride,         \
                                                       nullptr);                                                           \
    }                                                                                                                      \
    void TransformVertexStreamPNT##extraBytes(const void* sourceStart, const void* sourceEnd, const void* extra,           \
                                              const Matrix4x4f* matrix, void* destination, int32_t stride,                 \
                                              const void* tangents)                                                        \
    {                                                                                                                      \
        TransformVertexStream<true, true, extraBytes>(sourceStart, sourceEnd, extra, matrix, destination, stride,          \
                                                      tangents);                                                           \
    }
// These counts have to match the declarations in the header and the entries of the three tables
// below.
KV_DEFINE_TRANSFORM_VERTEX_STREAM(0)
KV_DEFINE_TRANSFORM_VERTEX_STREAM(4)
KV_DEFINE_TRANSFORM_VERTEX_STREAM(8)
KV_DEFINE_TRANSFORM_VERTEX_STREAM(12)
KV_DEFINE_TRANSFORM_VERTEX_STREAM(16)
KV_DEFINE_TRANSFORM_VERTEX_STREAM(20)
#undef KV_DEFINE_TRANSFORM_VERTEX_STREAM

const TransformVertexStreamFunction kTransformVertexStreamP[kTransformVertexStreamVariants] = {
    &TransformVertexStreamP0,  &TransformVertexStreamP4,  &TransformVertexStreamP8,
    &TransformVertexStreamP12, &TransformVertexStreamP16, &TransformVertexStreamP20};
// The position in the table is what selects the size, so the order matters: 12 extra bytes is
// entry 3.
const TransformVertexStreamFunction kTransformVertexStreamPN[kTransformVertexStreamVariants] = {
    &TransformVertexStreamPN0,  &TransformVertexStreamPN4,  &TransformVertexStreamPN8,
    &TransformVertexStreamPN12, &TransformVertexStreamPN16, &TransformVertexStreamPN20};
// This table has its own function type because its members take the tangent pointer as an
// additional last argument.
const TransformVertexStreamTangentFunction kTransformVertexStreamPNT[kTransformVertexStreamVariants] = {
    &TransformVertexStreamPNT0,  &TransformVertexStreamPNT4,  &TransformVertexStreamPNT8,
    &TransformVertexStreamPNT12, &TransformVertexStreamPNT16, &TransformVertexStreamPNT20};

void TransformSpriteVertices(const void* sourceStart, const void* sourceEnd, const Matrix4x4f* matrix, void* destination,
                             uint32_t color)
{
    TransformSprites<false, false>(sourceStart, sourceEnd, matrix, destination, color);
}

void TransformSpriteVerticesN(const void* sourceStart, const void* sourceEnd, const Matrix4x4f* matrix, void* destination,
                              uint32_t color)
{
    TransformSprites<true, false>(sourceStart, sourceEnd, matrix, destination, color);
}

void TransformSpriteVerticesNT(const void* sourceStart, const void* sourceEnd, const Matrix4x4f* matrix,
                               void* destination, uint32_t color)
{
    TransformSprites<true, true>(sourceStart, sourceEnd, matrix, destination, color);
}

// Binds a public name to one bone count and vertex layout. The generated functions share the
// SkinFunction signature, so a caller can pick one through a pointer.
#define KV_DEFINE_SKIN(name, bones, normal, tangent)                                                                       \
    void name(const Matrix4x4f* matrices, const void* sourceStart, const void* sourceEnd, const void* influences,         \
              void* destination)                                                                                           \
    {                                                                                                                      \
        SkinVertices<bones, normal, tangent>(matrices, sourceStart, sourceEnd, influences, destination);                          \
    }
KV_DEFINE_SKIN(Skin1BoneP, 1, false, false)
KV_DEFINE_SKIN(Skin1BonePN, 1, true, false)
KV_DEFINE_SKIN(Skin1BonePNT, 1, true, true)
KV_DEFINE_SKIN(Skin2BonesP, 2, false, false)
KV_DEFINE_SKIN(Skin2BonesPN, 2, true, false)
KV_DEFINE_SKIN(Skin2BonesPNT, 2, true, true)
KV_DEFINE_SKIN(Skin4BonesP, 4, false, false)
KV_DEFINE_SKIN(Skin4BonesPN, 4, true, false)
KV_DEFINE_SKIN(Skin4BonesPNT, 4, true, true)
#undef KV_DEFINE_SKIN
