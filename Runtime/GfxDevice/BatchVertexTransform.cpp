/*
 * Moves batch vertices into world space by one of two routes that must give the same output.
 * TransformVertices checks whether the layout suits a fixed kernel and picks one from a table by
 * the number of copied words; otherwise it hands the unchanged arguments to
 * TransformVerticesGeneric. That function turns the presence of normal and tangent into template
 * arguments of GenericLoop, which writes each vertex front to back. The order of the writes in the
 * loop is the vertex layout, so it has to stay in step with the kernels.
 */
#include "Runtime/GfxDevice/BatchVertexTransform.h"

#include <cstring>

#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/VertexTransformKernels.h"

namespace
{
// Any of these flags adds a channel the source does not have, which rules the kernels out.
constexpr uint32_t kFillChannels = kFillNormal | kFillColor | kFillTexCoord | kFillTangent;
// Each table has one entry per number of copied words, starting at zero, so the last entry copies
// one word less than the table's length.
constexpr int32_t kKernelMaxCopiedBytes = 4 * (kTransformVertexStreamVariants - 1);
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;

// Matrix products sum the columns in order, as the kernels do, so both give the same bytes.
Matrix3x3f DirectionsOf(const Matrix4x4f& matrix, bool inverseTranspose)
{
    Matrix3x3f directions;
    directions.FromMatrix4x4(matrix);
    if (inverseTranspose)
        directions.InvertTranspose();
    return directions;
}

// Copying the bytes avoids any demand on alignment, since an offset or stride may place a vector
// anywhere.
Vector3f ReadVector3(const uint8_t* source)
{
    Vector3f v;
    std::memcpy(&v, source, sizeof(v));
    return v;
}

void WriteVector3(uint8_t* destination, const Vector3f& v)
{
    std::memcpy(destination, &v, sizeof(v));
}

// Normal and tangent are settled at compile time, so the loop does not test for them at every
// vertex; the fill flags are still tested there.
template <bool kNormal, bool kTangent>
void GenericLoop(uint8_t* out, const Matrix4x4f& matrix, uint32_t vertexCount, const uint8_t* source,
                 int32_t normalOffset, int32_t tangentOffset, int32_t sourceStride, const uint8_t* copied,
                 CopiedChannelLayout copiedLayout, uint32_t fillFlags)
{
    const Matrix3x3f directions = DirectionsOf(matrix, (fillFlags & kFillInverseTransposeNormals) != 0);
    // The default normal follows the inverse transpose if that was asked for, while the default
    // tangent below is read from the matrix itself.
    const Vector3f normalFill = directions.GetColumn(2);
    const float tangentFill[4] = {matrix.Get(0, 0), matrix.Get(1, 0), matrix.Get(2, 0), 1.0f};
    // A null pointer gives zero bytes whatever the layout says, so the copied pointer is never
    // read or advanced.
    const size_t copiedBytes = copied ? size_t(copiedLayout.bytes) : 0;
    for (uint32_t i = 0; i < vertexCount; ++i)
    {
        // With all four fills and nothing copied, a vertex takes 12 + 12 + 4 + 8 + 16 = 52 bytes.
        WriteVector3(out, matrix.MultiplyPoint3(ReadVector3(source)));
        out += 12;
        if constexpr (kNormal)
        {
            WriteVector3(out, directions.MultiplyVector3(ReadVector3(source + normalOffset)));
            out += 12;
        }
        else if (fillFlags & kFillNormal)
        {
            WriteVector3(out, normalFill);
            out += 12;
        }
        if (fillFlags & kFillColor)
        {
            std::memcpy(out, &kOpaqueWhite, 4);
            out += 4;
        }
        if (fillFlags & kFillTexCoord)
        {
            std::memset(out, 0, 8);
            out += 8;
        }
        if (copiedBytes)
        {
            std::memcpy(out, copied, copiedBytes);
            out += copiedBytes;
            // The copied bytes step by their own stride, separate from the source's, so they may
            // come from another buffer.
            copied += copiedLayout.stride;
        }
        if constexpr (kTangent)
        {
            WriteVector3(out, directions.MultiplyVector3(ReadVector3(source + tangentOffset)));
            // The fourth component is carried over untouched; only the first three are a
            // direction.
            std::memcpy(out + 12, source + tangentOffset + 12, 4);
            out += 16;
        }
        else if (fillFlags & kFillTangent)
        {
            std::memcpy(out, tangentFill, sizeof(tangentFill));
            out += 16;
        }
        source += sourceStride;
    }
}
} // namespace

void TransformVerticesGeneric(void* destination, const Matrix4x4f& matrix, uint32_t vertexCount, const void* source,
                              int32_t normalOffset, int32_t tangentOffset, int32_t sourceStride,
                              const void* copiedChannels, CopiedChannelLayout copiedLayout, uint32_t fillFlags)
{
    auto* out = static_cast<uint8_t*>(destination);
    const auto* in = static_cast<const uint8_t*>(source);
    const auto* copied = static_cast<const uint8_t*>(copiedChannels);
    // Offset 0 counts as present; only negative values mean the channel is missing.
    const bool normal = normalOffset >= 0, tangent = tangentOffset >= 0;
    if (normal && tangent)
        GenericLoop<true, true>(out, matrix, vertexCount, in, normalOffset, tangentOffset, sourceStride, copied,
                                copiedLayout, fillFlags);
    else if (normal)
        GenericLoop<true, false>(out, matrix, vertexCount, in, normalOffset, tangentOffset, sourceStride, copied,
                                 copiedLayout, fillFlags);
    else if (tangent)
        GenericLoop<false, true>(out, matrix, vertexCount, in, normalOffset, tangentOffset, sourceStride, copied,
                                 copiedLayout, fillFlags);
    else
        GenericLoop<false, false>(out, matrix, vertexCount, in, normalOffset, tangentOffset, sourceStride, copied,
                                  copiedLayout, fillFlags);
}

void TransformVertices(void* destination, const Matrix4x4f& matrix, uint32_t vertexCount, const void* source,
                       int32_t normalOffset, int32_t tangentOffset, int32_t sourceStride, const void* copiedChannels,
                       CopiedChannelLayout copiedLayout, uint32_t fillFlags)
{
    const bool normal = normalOffset >= 0, tangent = tangentOffset >= 0;
    const int32_t copiedBytes = copiedChannels ? copiedLayout.bytes : 0;
    // The kernels read the normal right after the position and the copied bytes at the source's
    // own stride.
    const bool kernelCovers = !(fillFlags & (kFillChannels | kFillInverseTransposeNormals)) &&
                              copiedBytes <= kKernelMaxCopiedBytes && copiedBytes % 4 == 0 &&
                              sourceStride > 0 && (!copiedBytes || copiedLayout.stride == sourceStride) &&
                              (!tangent || normal) &&
                              (!normal || normalOffset == 12);
    // A kernel gets one stride and no normal offset, so a normal at 16 or copied bytes with
    // another stride take the generic loop. So does a tangent without a normal, for which there is
    // no table.
    if (!kernelCovers)
        return TransformVerticesGeneric(destination, matrix, vertexCount, source, normalOffset, tangentOffset,
                                        sourceStride, copiedChannels, copiedLayout, fillFlags);
    const auto* start = static_cast<const uint8_t*>(source);
    // Kernels run up to an end pointer: 3 vertices at a stride of 32 end at byte 96.
    const uint8_t* end = start + size_t(vertexCount) * size_t(sourceStride);
    // 12 copied bytes, for example a colour and one coordinate pair, select entry 3.
    const int32_t variant = copiedBytes / 4;
    // A tangent implies a normal by now, because the check above turned away the other case.
    if (tangent)
        kTransformVertexStreamPNT[variant](start, end, copiedChannels, &matrix, destination, sourceStride,
                                           start + tangentOffset);
    else if (normal)
        kTransformVertexStreamPN[variant](start, end, copiedChannels, &matrix, destination, sourceStride);
    else
        kTransformVertexStreamP[variant](start, end, copiedChannels, &matrix, destination, sourceStride);
}
