#pragma once
// The vertex transform of dynamic batching: interleaved source vertices into packed world-space
// vertices of position, normal, copied channels (colour and texture coordinates) and tangent, with
// defaults for channels the batch has and the mesh lacks. The fixed vector kernels of the core take
// the layouts they cover; every other call takes the generic loop, which writes the same bytes.
#include <cstdint>

#include "Runtime/Core/Math/Matrix4x4.h"

// The bytes copied unchanged: the step from one vertex's copied bytes to the next and their count
// (a multiple of 4).
struct CopiedChannelLayout
{
    int32_t stride = 0;
    int32_t bytes = 0;
};

enum VertexFillFlags : uint32_t
{
    kFillNormal = 0x1,
    kFillColor = 0x2,
    kFillTexCoord = 0x4,
    kFillTangent = 0x8,
    kFillInverseTransposeNormals = 0x10,
};

// Output per vertex: position (matrix x (p, 1)); normal (N x n, or the third column of N with
// kFillNormal and no source normal); 0xFFFFFFFF with kFillColor; two zero words with
// kFillTexCoord; the copied bytes; tangent ((N x t.xyz, t.w), or the matrix's first column with
// w 1 with kFillTangent and no source tangent). N is the matrix's upper 3x3, inverted and
// transposed with kFillInverseTransposeNormals. A negative offset means the source lacks that
// channel; null copied channels copy nothing. Nothing is renormalised.
void TransformVertices(void* destination, const Matrix4x4f& matrix, uint32_t vertexCount, const void* source,
                       int32_t normalOffset, int32_t tangentOffset, int32_t sourceStride, const void* copiedChannels,
                       CopiedChannelLayout copiedLayout, uint32_t fillFlags);

// The generic loop alone, which TransformVertices takes for what the kernels do not cover; for the
// tests and benchmarks that hold the two side by side.
void TransformVerticesGeneric(void* destination, const Matrix4x4f& matrix, uint32_t vertexCount, const void* source,
                              int32_t normalOffset, int32_t tangentOffset, int32_t sourceStride,
                              const void* copiedChannels, CopiedChannelLayout copiedLayout, uint32_t fillFlags);
