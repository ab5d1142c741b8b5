/*
 * Checks the vertex, sprite, skinning and matrix kernels against the scalar functions in namespace
 * reference, and a few results against numbers worked out by hand. The stream, sprite and skinning
 * tests hand one lambda for the kernel and one for the reference to a common helper, which
 * requires equal bytes. Inputs are built from fixed seeds, so a failure repeats with the same
 * data. Layouts are spelled out here in bytes; a change to a kernel's layout has to be made in the
 * reference and in these sizes too.
 */
#include "Runtime/Core/Math/VertexTransformKernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "Runtime/Core/Math/VertexTransformReference.h"

namespace
{

constexpr uint8_t kGuardByte = 0xCD;
constexpr size_t kGuardBytes = 64;

// Deterministic values in [-4, 4).
std::vector<float> SomeFloats(size_t count, uint32_t seed)
{
    std::vector<float> values(count);
    for (float& value : values)
    {
        seed = seed * 1664525u + 1013904223u;
        // Dropping the low 8 bits leaves a 24-bit integer, which a float holds exactly. The
        // quotient therefore stays below 1 and the result below 4: the largest integer, 16777215,
        // gives 4 - 2^-21.
        value = float(seed >> 8) / float(1u << 24) * 8.0f - 4.0f;
    }
    return values;
}

Matrix4x4f SomeMatrix(uint32_t seed)
{
    Matrix4x4f m;
    const std::vector<float> values = SomeFloats(16, seed);
    // All 16 entries are filled, the last row included, so the matrix is not affine. The reference
    // reads rows 0 to 2 alone for points and directions, and a kernel that let the last row in
    // would differ.
    std::memcpy(m.m_Data, values.data(), 64);
    return m;
}

// Runs a kernel and its reference into destinations of `bytes` with guard bytes after each;
// both must agree bit for bit and leave the guard alone.
void ExpectSameAsReference(size_t bytes, const std::function<void(void*)>& kernel,
                           const std::function<void(void*)>& referenceKernel, const char* name)
{
    std::vector<uint8_t> actual(bytes + kGuardBytes, kGuardByte);
    std::vector<uint8_t> expected(bytes + kGuardBytes, kGuardByte);
    kernel(actual.data());
    referenceKernel(expected.data());
    // memcmp compares bits, which is stricter than comparing floats: 0.0 and -0.0 count as
    // different, and a single rounding step fails.
    EXPECT_EQ(0, std::memcmp(actual.data(), expected.data(), bytes)) << name;
    for (size_t i = bytes; i < actual.size(); ++i)
        ASSERT_EQ(kGuardByte, actual[i]) << name << ": written past the destination at byte " << i - bytes;
}

TEST(VertexTransformKernels, BatchTransformEqualsTheReference)
{
    struct Group
    {
        const char* name;
        bool normal, tangent;
    };
    for (const Group group : {Group{"P", false, false}, Group{"PN", true, false}, Group{"PNT", true, true}})
    {
        for (int variant = 0; variant < kTransformVertexStreamVariants; ++variant)
        {
            // The variant number is the count of 4-byte words copied from the extra stream:
            // variant 5 copies 20 bytes.
            const int extraBytes = variant * 4;
            for (int32_t count : {1, 2, 9})
            {
                // The source's stride leaves room for channels the kernel does not read.
                const int32_t stride = 24 + 16 + 20 + 4;
                // One stride of 64 bytes is 16 floats, so 9 vertices take 144 floats. The extra
                // and tangent streams are walked with the same stride and get the same size.
                const std::vector<float> source = SomeFloats(size_t(count * stride / 4), 3u + uint32_t(count));
                const std::vector<float> extra = SomeFloats(size_t(count * stride / 4), 5u);
                const std::vector<float> tangents = SomeFloats(size_t(count * stride / 4), 7u);
                const Matrix4x4f m = SomeMatrix(11u);
                const auto* start = reinterpret_cast<const uint8_t*>(source.data());
                const auto* end = start + count * stride;
                // Output vertices are packed without the source's gaps. PNT with variant 5 gives
                // 12 + 12 + 20 + 16 = 60 bytes, 540 for 9 vertices.
                const size_t vertexBytes = size_t(12 + (group.normal ? 12 : 0) + extraBytes + (group.tangent ? 16 : 0));
                ExpectSameAsReference(
                    vertexBytes * size_t(count),
                    [&](void* out) {
                        if (group.tangent)
                            kTransformVertexStreamPNT[variant](start, end, extra.data(), &m, out, stride, tangents.data());
                        else
                            (group.normal ? kTransformVertexStreamPN : kTransformVertexStreamP)[variant](
                                start, end, extra.data(), &m, out, stride);
                    },
                    [&](void* out) {
                        reference::TransformVertexStream(group.normal, group.tangent, extraBytes, start, end, extra.data(), m,
                                                         out, stride, tangents.data());
                    },
                    group.name);
            }
        }
    }
}

TEST(VertexTransformKernels, SpritesEqualTheReference)
{
    using SpriteFunction = void (*)(const void*, const void*, const Matrix4x4f*, void*, uint32_t);
    struct Member
    {
        SpriteFunction kernel;
        bool normal, tangent;
        // Position 12, color 4 and two copied floats 8 make 24 bytes; the normal adds 12 and the
        // tangent 16.
        size_t vertexBytes;
    };
    for (const Member member : {Member{&TransformSpriteVertices, false, false, 24}, Member{&TransformSpriteVerticesN, true, false, 36},
                                Member{&TransformSpriteVerticesNT, true, true, 52}})
    {
        for (int32_t count : {1, 4})
        {
            const std::vector<float> source = SomeFloats(size_t(count * 5), 13u);
            const Matrix4x4f m = SomeMatrix(17u);
            const float* end = source.data() + count * 5;
            ExpectSameAsReference(
                member.vertexBytes * size_t(count), [&](void* out) { member.kernel(source.data(), end, &m, out, 0xFF8040C0u); },
                [&](void* out) { reference::TransformSprites(member.normal, member.tangent, source.data(), end, m, out, 0xFF8040C0u); },
                "sprite");
        }
    }
}

TEST(VertexTransformKernels, SkinningEqualsTheReference)
{
    struct Member
    {
        SkinFunction kernel;
        int bones;
        bool normal, tangent;
    };
    const Member members[] = {
        {&Skin1BoneP, 1, false, false},  {&Skin1BonePN, 1, true, false},  {&Skin1BonePNT, 1, true, true},
        {&Skin2BonesP, 2, false, false}, {&Skin2BonesPN, 2, true, false}, {&Skin2BonesPNT, 2, true, true},
        {&Skin4BonesP, 4, false, false}, {&Skin4BonesPN, 4, true, false}, {&Skin4BonesPNT, 4, true, true},
    };
    constexpr uint32_t kBoneCount = 5;
    std::vector<Matrix4x4f> matrices;
    for (uint32_t bone = 0; bone < kBoneCount; ++bone)
        matrices.push_back(SomeMatrix(19u + bone));
    for (const Member& member : members)
    {
        for (int32_t count : {1, 6})
        {
            const int vertexBytes = 12 + (member.normal ? 12 : 0) + (member.tangent ? 16 : 0);
            const std::vector<float> source = SomeFloats(size_t(count * vertexBytes / 4), 23u);
            // One bone needs just a 4-byte index and no weight. Otherwise a record holds all
            // weights followed by all indices, 8 bytes per bone: 16 for two bones, 32 for four.
            const int influenceSize = member.bones == 1 ? 4 : member.bones * 8;
            std::vector<uint8_t> influences(size_t(count * influenceSize));
            // The weights are arbitrary values in [-4, 4) and need not add up to 1. The reference
            // uses them as they come, so a kernel that normalized them would fail.
            const std::vector<float> weights = SomeFloats(size_t(count * 4), 29u);
            for (int32_t vertex = 0; vertex < count; ++vertex)
            {
                uint8_t* record = influences.data() + vertex * influenceSize;
                for (int bone = 0; bone < member.bones; ++bone)
                {
                    // The steps 0, 2, 4 and 6 differ modulo 5, so a four-bone vertex blends four
                    // different matrices: vertex 3 takes 3, 0, 2 and 4.
                    const uint32_t index = uint32_t(vertex + bone * 2) % kBoneCount;
                    if (member.bones == 1)
                    {
                        std::memcpy(record, &index, 4);
                        continue;
                    }
                    std::memcpy(record + bone * 4, &weights[size_t(vertex * 4 + bone)], 4);
                    std::memcpy(record + member.bones * 4 + bone * 4, &index, 4);
                }
            }
            const auto* start = reinterpret_cast<const uint8_t*>(source.data());
            const auto* end = start + count * vertexBytes;
            ExpectSameAsReference(
                size_t(count * vertexBytes), [&](void* out) { member.kernel(matrices.data(), start, end, influences.data(), out); },
                [&](void* out) {
                    reference::Skin(member.bones, member.normal, member.tangent, matrices.data(), start, end,
                                    influences.data(), out);
                },
                "skin");
        }
    }
}

TEST(VertexTransformKernels, MatrixProductsMayWriteOverTheirInputs)
{
    const Matrix4x4f a = SomeMatrix(31u);
    const Matrix4x4f b = SomeMatrix(37u);
    const Matrix4x4f product = reference::Multiply(a, b);
    Matrix4x4f separate;
    MatrixMultiply4(&a, &b, &separate);
    EXPECT_EQ(0, std::memcmp(&separate, &product, 64));
    // The destination is the left input here and the right one below. A kernel that stores part of
    // the product before it has read all it needs from that input can give a wrong result.
    Matrix4x4f overA = a;
    MatrixMultiply4(&overA, &b, &overA);
    EXPECT_EQ(0, std::memcmp(&overA, &product, 64));
    Matrix4x4f overB = b;
    MatrixMultiply4(&a, &overB, &overB);
    EXPECT_EQ(0, std::memcmp(&overB, &product, 64));

    Matrix4x4f transposed = a;
    MatrixTranspose4(&transposed, &transposed);
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_EQ(a.Get(column, row), transposed.Get(row, column));

    std::vector<Matrix4x4f> as, bs;
    for (uint32_t i = 0; i < 5; ++i)
    {
        as.push_back(SomeMatrix(41u + i));
        bs.push_back(SomeMatrix(53u + i));
    }
    std::vector<Matrix4x4f> expected(5), chained(5), pairs(5), expectedPairs(5);
    reference::MatrixMultiplyChain4(&a, as.data(), bs.data(), expected.data(), 5);
    MatrixMultiplyChain4(&a, as.data(), bs.data(), chained.data(), 5);
    EXPECT_EQ(0, std::memcmp(chained.data(), expected.data(), 5 * 64));
    std::vector<Matrix4x4f> inPlace = as;
    // The destination is the array of left factors itself, so each product has to be complete
    // before its input is overwritten.
    MatrixMultiplyChain4(&a, inPlace.data(), bs.data(), inPlace.data(), 5);
    EXPECT_EQ(0, std::memcmp(inPlace.data(), expected.data(), 5 * 64));
    reference::MatrixMultiplyPairs4(as.data(), bs.data(), expectedPairs.data(), 5);
    MatrixMultiplyPairs4(as.data(), bs.data(), pairs.data(), 5);
    EXPECT_EQ(0, std::memcmp(pairs.data(), expectedPairs.data(), 5 * 64));
}

TEST(VertexTransformKernels, EmptyRangesWriteNothing)
{
    // 64 bytes hold one full output of each call below (60, 52, 40 and 64 bytes), so a call that
    // handled one element by mistake would change the buffer.
    std::vector<uint8_t> out(kGuardBytes, kGuardByte);
    const float source[10] = {};
    const Matrix4x4f m = SomeMatrix(59u);
    kTransformVertexStreamPNT[5](source, source, source, &m, out.data(), 40, source);
    TransformSpriteVerticesNT(source, source, &m, out.data(), 1u);
    Skin4BonesPNT(&m, source, source, source, out.data());
    MatrixMultiplyChain4(&m, &m, &m, reinterpret_cast<Matrix4x4f*>(out.data()), 0);
    for (uint8_t byte : out)
        ASSERT_EQ(kGuardByte, byte);
}

TEST(VertexTransformKernels, TwoBonesBlendTranslationsAndKeepTheTangentSign)
{
    Matrix4x4f bones[2];
    bones[0].SetIdentity();
    bones[0].SetPosition(Vector3f(4, 0, 0));
    bones[1].SetIdentity();
    bones[1].SetPosition(Vector3f(0, 8, 0));
    const BoneInfluence2 influence{{0.25f, 0.75f}, {0, 1}};
    const float vertex[10] = {0, 0, 0, 0, 1, 0, 1, 0, 0, -1};
    float out[10];
    Skin2BonesPNT(bones, vertex, vertex + 10, &influence, out);
    // 0.25 * 4 = 1 and 0.75 * 8 = 6: with the vertex at the origin, the output position is the
    // blended translation alone.
    EXPECT_EQ(1.0f, out[0]);
    EXPECT_EQ(6.0f, out[1]);
    EXPECT_EQ(0.0f, out[2]);
    // The tangent's fourth float is copied, neither transformed nor weighted.
    EXPECT_EQ(-1.0f, out[9]);

    // A scale of 2 doubles the normal's length in the batch transform too.
    Matrix4x4f scale;
    scale.SetIdentity();
    scale.m_Data[0] = scale.m_Data[5] = scale.m_Data[10] = 2.0f;
    const float streamVertex[6] = {1, 2, 3, 0, 0.6f, 0.8f};
    const float tangent[4] = {1, 0, 0, -1};
    float transformed[10];
    // Variant 0 copies no extra bytes, which is why null is passed for that stream. The normal (0,
    // 0.6, 0.8) becomes (0, 1.2, 1.6), and the output is 10 floats: position, normal, tangent.
    TransformVertexStreamPNT0(streamVertex, streamVertex + 6, nullptr, &scale, transformed, 24, tangent);
    EXPECT_FLOAT_EQ(2.0f, std::sqrt(transformed[3] * transformed[3] + transformed[4] * transformed[4] +
                                    transformed[5] * transformed[5]));
    EXPECT_EQ(-1.0f, transformed[9]);
}

TEST(VertexTransformKernels, IdentitySpriteFacesMinusZ)
{
    Matrix4x4f identity;
    identity.SetIdentity();
    const float source[5] = {1, 2, 3, 0.5f, 0.25f};
    uint8_t out[52];
    TransformSpriteVerticesNT(source, source + 5, &identity, out, 0x11223344u);
    float values[13];
    // The 52 bytes are read as 13 floats: position 0 to 2, normal 3 to 5, color 6, two copied
    // floats 7 and 8, tangent 9 to 12.
    std::memcpy(values, out, 52);
    uint32_t color;
    std::memcpy(&color, out + 24, 4);
    EXPECT_EQ(0x11223344u, color);
    const float expected[13] = {1, 2, 3, -0.0f, -0.0f, -1, 0, 0.5f, 0.25f, 1, 0, 0, -1};
    // Index 6 is left out because it holds the color's bits, which are compared as an integer
    // above.
    for (int i : {0, 1, 2, 5, 7, 8, 9, 10, 11, 12})
        EXPECT_EQ(expected[i], values[i]) << i;
    // -0.0f equals 0.0f in this comparison, so the negated zero of the matrix passes.
    EXPECT_EQ(0.0f, values[3]);
}

} // namespace
