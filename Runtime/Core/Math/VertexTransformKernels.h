#pragma once
// The batch kernels of vertex arithmetic: 4x4 matrix products and transposes, the batch transform
// that bakes small meshes into one vertex buffer, the sprite vertex builder and the CPU skinning
// of vertices with one, two or four bones. Plain functions over raw arrays: no allocation, no
// state, no error reporting. Matrices are column-major Matrix4x4f (columns 0-2 the axes, column 3
// the translation). Ranges are a start and an end pointer; a kernel steps from the start by the
// stride while it is below the end, so an empty range writes nothing. Buffers are correctly
// sized and do not overlap unless a kernel says otherwise; every bone index must select a matrix
// of the array. Each output component is the products of whole columns summed in column order,
// in single precision.
#include <cstdint>

#include "Runtime/Core/Math/Matrix4x4.h"

// destination = transpose(source); the destination may be the source.
void MatrixTranspose4(const Matrix4x4f* source, Matrix4x4f* destination);
// destination = a x b; the destination may be a or b.
void MatrixMultiply4(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* destination);
// destination[i] = a[i] x b[i].
void MatrixMultiplyPairs4(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* destination, int32_t count);
// destination[i] = (m x a[i]) x b[i]; the destination may be the array a.
void MatrixMultiplyChain4(const Matrix4x4f* m, const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* destination,
                          int32_t count);

// Batch transform of the source vertices (position, and the normal right after it) with the
// caller's extra bytes (the same stride) copied after them into packed destination vertices:
// P: position, extra; PN: position, normal, extra; PNT: position, normal, extra, tangent (read
// from its own pointer, the same stride; w copied). Normals and tangents are not renormalised.
using TransformVertexStreamFunction = void (*)(const void* sourceStart, const void* sourceEnd, const void* extra,
                                               const Matrix4x4f* matrix, void* destination, int32_t stride);
using TransformVertexStreamTangentFunction = void (*)(const void* sourceStart, const void* sourceEnd, const void* extra,
                                                      const Matrix4x4f* matrix, void* destination, int32_t stride,
                                                      const void* tangents);

#define KV_DECLARE_TRANSFORM_VERTEX_STREAM(extraBytes)                                                                     \
    void TransformVertexStreamP##extraBytes(const void* sourceStart, const void* sourceEnd, const void* extra,            \
                                            const Matrix4x4f* matrix, void* destination, int32_t stride);                 \
    void TransformVertexStreamPN##extraBytes(const void* sourceStart, const void* sourceEnd, const void* extra,           \
                                             const Matrix4x4f* matrix, void* destination, int32_t stride);                \
    void TransformVertexStreamPNT##extraBytes(const void* sourceStart, const void* sourceEnd, const void* extra,          \
                                              const Matrix4x4f* matrix, void* destination, int32_t stride,                \
                                              const void* tangents);
KV_DECLARE_TRANSFORM_VERTEX_STREAM(0)
KV_DECLARE_TRANSFORM_VERTEX_STREAM(4)
KV_DECLARE_TRANSFORM_VERTEX_STREAM(8)
KV_DECLARE_TRANSFORM_VERTEX_STREAM(12)
KV_DECLARE_TRANSFORM_VERTEX_STREAM(16)
KV_DECLARE_TRANSFORM_VERTEX_STREAM(20)
#undef KV_DECLARE_TRANSFORM_VERTEX_STREAM

// The members of each group by extra bytes / 4 (0 to 20 bytes).
constexpr int32_t kTransformVertexStreamVariants = 6;
extern const TransformVertexStreamFunction kTransformVertexStreamP[kTransformVertexStreamVariants];
extern const TransformVertexStreamFunction kTransformVertexStreamPN[kTransformVertexStreamVariants];
extern const TransformVertexStreamTangentFunction kTransformVertexStreamPNT[kTransformVertexStreamVariants];

// Sprite vertices from packed 20-byte records (position, UV): position transformed, the colour
// given, the UV copied; N adds the normal -c2, NT also the tangent (c0.xyz, -1).
// Destination records: position, colour, UV (24 bytes); position, normal, colour, UV (36);
// position, normal, colour, UV, tangent (52).
void TransformSpriteVertices(const void* sourceStart, const void* sourceEnd, const Matrix4x4f* matrix, void* destination,
                             uint32_t color);
void TransformSpriteVerticesN(const void* sourceStart, const void* sourceEnd, const Matrix4x4f* matrix, void* destination,
                              uint32_t color);
void TransformSpriteVerticesNT(const void* sourceStart, const void* sourceEnd, const Matrix4x4f* matrix,
                               void* destination, uint32_t color);

// Bone influence records, one per vertex.
struct BoneInfluence2
{
    float weight[2];
    uint32_t index[2];
};
struct BoneInfluence4
{
    float weight[4];
    uint32_t index[4];
};

// Skinning of packed vertices (P: position, 12 bytes; PN: and normal, 24; PNT: and tangent, 40)
// by the weighted sum of their bones' matrices (all 16 entries blended, weights as given); the
// influences are uint32_t indices for one bone, BoneInfluence2 or BoneInfluence4 records.
using SkinFunction = void (*)(const Matrix4x4f* matrices, const void* sourceStart, const void* sourceEnd,
                              const void* influences, void* destination);
void Skin1BoneP(const Matrix4x4f*, const void*, const void*, const void*, void*);
void Skin1BonePN(const Matrix4x4f*, const void*, const void*, const void*, void*);
void Skin1BonePNT(const Matrix4x4f*, const void*, const void*, const void*, void*);
void Skin2BonesP(const Matrix4x4f*, const void*, const void*, const void*, void*);
void Skin2BonesPN(const Matrix4x4f*, const void*, const void*, const void*, void*);
void Skin2BonesPNT(const Matrix4x4f*, const void*, const void*, const void*, void*);
void Skin4BonesP(const Matrix4x4f*, const void*, const void*, const void*, void*);
void Skin4BonesPN(const Matrix4x4f*, const void*, const void*, const void*, void*);
void Skin4BonesPNT(const Matrix4x4f*, const void*, const void*, const void*, void*);
