#include "Runtime/GfxDevice/BatchVertexTransform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>


namespace
{
// An object-to-world matrix with rotation, non-uniform scale and translation.
Matrix4x4f SkewedMatrix()
{
    Matrix4x4f m;
    const float columns[16] = {0.8f, 0.6f, 0.1f, 0.0f, -0.6f, 0.8f, 0.3f, 0.0f,
                               0.2f, -0.1f, 1.5f, 0.0f, 4.0f,  -2.0f, 7.5f, 1.0f};
    std::memcpy(m.m_Data, columns, sizeof(columns));
    return m;
}

// count vertices of stride bytes, each float a distinct value.
std::vector<uint8_t> SourceVertices(uint32_t count, int32_t stride)
{
    std::vector<uint8_t> bytes(size_t(count) * size_t(stride));
    for (size_t i = 0; i < bytes.size() / 4; ++i)
    {
        const float value = float(int(i % 37) - 18) * 0.125f + float(i) * 0.001f;
        std::memcpy(&bytes[i * 4], &value, 4);
    }
    return bytes;
}

std::vector<float> FloatsOf(const std::vector<uint8_t>& bytes, size_t first, size_t count)
{
    std::vector<float> values(count);
    std::memcpy(values.data(), bytes.data() + first, count * 4);
    return values;
}

float Length(const float* v)
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}
} // namespace

TEST(TransformVertices, PositionNormalAndAColourWordGiveTwentyEightBytesAlikeThroughKernelAndLoop)
{
    constexpr uint32_t kCount = 5;
    const std::vector<uint8_t> source = SourceVertices(kCount, 28);
    const Matrix4x4f matrix = SkewedMatrix();
    // One guard vertex past the end shows nothing more is written.
    std::vector<uint8_t> viaKernel((kCount + 1) * 28, 0xAB), viaLoop((kCount + 1) * 28, 0xAB);
    TransformVertices(viaKernel.data(), matrix, kCount, source.data(), 12, -1, 28, source.data() + 24, {28, 4}, 0);
    TransformVerticesGeneric(viaLoop.data(), matrix, kCount, source.data(), 12, -1, 28, source.data() + 24, {28, 4},
                             0);
    EXPECT_EQ(viaKernel, viaLoop);
    EXPECT_EQ(std::vector<uint8_t>(viaKernel.end() - 28, viaKernel.end()), std::vector<uint8_t>(28, 0xAB));

    const std::vector<float> in = FloatsOf(source, 28, 7), out = FloatsOf(viaKernel, 28, 7);
    const Vector3f position = matrix.MultiplyPoint3(Vector3f(in[0], in[1], in[2]));
    EXPECT_NEAR(out[0], position.x, 1e-5f);
    EXPECT_NEAR(out[1], position.y, 1e-5f);
    EXPECT_NEAR(out[2], position.z, 1e-5f);
    const Vector3f normal = matrix.MultiplyVector3(Vector3f(in[3], in[4], in[5]));
    EXPECT_NEAR(out[3], normal.x, 1e-5f);
    EXPECT_NEAR(out[5], normal.z, 1e-5f);
    EXPECT_EQ(std::memcmp(&out[6], &in[6], 4), 0);
}

TEST(TransformVertices, PositionsAloneGetADefaultNormalWhiteAndAZeroTextureCoordinate)
{
    const float positions[6] = {1, 2, 3, -1, 0, 0.5f};
    const Matrix4x4f matrix = SkewedMatrix();
    std::vector<uint8_t> out(2 * 36);
    TransformVertices(out.data(), matrix, 2, positions, -1, -1, 12, nullptr, {}, kFillNormal | kFillColor | kFillTexCoord);
    for (size_t vertex = 0; vertex < 2; ++vertex)
    {
        const uint8_t* v = out.data() + vertex * 36;
        float normal[3];
        std::memcpy(normal, v + 12, 12);
        EXPECT_EQ(normal[0], matrix.Get(0, 2));
        EXPECT_EQ(normal[1], matrix.Get(1, 2));
        EXPECT_EQ(normal[2], matrix.Get(2, 2));
        uint32_t words[3];
        std::memcpy(words, v + 24, 12);
        EXPECT_EQ(words[0], 0xFFFFFFFFu);
        EXPECT_EQ(words[1], 0u);
        EXPECT_EQ(words[2], 0u);
    }
    float second[3];
    std::memcpy(second, out.data() + 36, 12);
    const Vector3f expected = matrix.MultiplyPoint3(Vector3f(-1, 0, 0.5f));
    EXPECT_NEAR(second[0], expected.x, 1e-5f);
    EXPECT_NEAR(second[2], expected.z, 1e-5f);
}

TEST(TransformVertices, NormalsAreNotRenormalisedAndTheInverseTransposeShrinksThemUnderScale)
{
    Matrix4x4f scale;
    scale.SetScale(Vector3f(2, 2, 2));
    const float vertex[10] = {1, 1, 1, 0.6f, 0.0f, 0.8f, 1, 0, 0, -1};
    float out[10];
    TransformVertices(out, scale, 1, vertex, 12, 24, 40, nullptr, {}, 0);
    EXPECT_FLOAT_EQ(Length(out + 3), 2.0f);
    EXPECT_FLOAT_EQ(Length(out + 6), 2.0f);
    EXPECT_EQ(out[9], -1.0f);
    TransformVertices(out, scale, 1, vertex, 12, 24, 40, nullptr, {}, kFillInverseTransposeNormals);
    EXPECT_FLOAT_EQ(Length(out + 3), 0.5f);
    EXPECT_FLOAT_EQ(Length(out + 6), 0.5f);
}

TEST(TransformVertices, AMissingTangentIsTheMatrixFirstColumnWithWOne)
{
    const float vertex[6] = {0, 0, 0, 0, 1, 0};
    const Matrix4x4f matrix = SkewedMatrix();
    float out[10];
    TransformVertices(out, matrix, 1, vertex, 12, -1, 24, nullptr, {}, kFillTangent);
    EXPECT_EQ(out[6], matrix.Get(0, 0));
    EXPECT_EQ(out[7], matrix.Get(1, 0));
    EXPECT_EQ(out[8], matrix.Get(2, 0));
    EXPECT_EQ(out[9], 1.0f);
}

TEST(TransformVertices, EveryKernelLayoutAndTheLoopGiveTheSameBytes)
{
    constexpr uint32_t kCount = 9;
    const Matrix4x4f matrix = SkewedMatrix();
    struct Channels
    {
        const char* name;
        bool normal, tangent;
    };
    // Six copied words take the generic loop whatever the channels; they must copy as well.
    for (int32_t words = 0; words <= 6; ++words)
        for (const Channels& c : {Channels{"P", false, false}, Channels{"PN", true, false}, Channels{"PNT", true, true}})
        {
            const int32_t copiedOffset = c.normal ? 24 : 12;
            const int32_t stride = copiedOffset + 4 * words + (c.tangent ? 16 : 0);
            const std::vector<uint8_t> source = SourceVertices(kCount, stride);
            std::vector<uint8_t> viaKernel(source.size() + 16, 0xCD), viaLoop(source.size() + 16, 0xCD);
            const void* copied = words ? source.data() + copiedOffset : nullptr;
            const int32_t normalOffset = c.normal ? 12 : -1;
            const int32_t tangentOffset = c.tangent ? stride - 16 : -1;
            TransformVertices(viaKernel.data(), matrix, kCount, source.data(), normalOffset, tangentOffset, stride,
                              copied, {stride, 4 * words}, 0);
            TransformVerticesGeneric(viaLoop.data(), matrix, kCount, source.data(), normalOffset, tangentOffset,
                                     stride, copied, {stride, 4 * words}, 0);
            EXPECT_EQ(viaKernel, viaLoop) << c.name << " with " << words << " words";
            // The copied words of the last vertex arrive unchanged, and nothing lies past the end.
            const size_t last = size_t(kCount - 1) * size_t(stride);
            EXPECT_EQ(std::memcmp(viaKernel.data() + last + copiedOffset, source.data() + last + copiedOffset,
                                  size_t(4 * words)),
                      0)
                << c.name << " with " << words << " words";
            EXPECT_EQ(viaKernel.back(), 0xCD);
        }
}

TEST(TransformVertices, CopiedChannelsOfTheirOwnStrideAndANormalElsewhereTakeTheLoop)
{
    // Positions and normals apart (normal at 16), colours in an array of their own.
    const float vertices[2][8] = {{1, 0, 0, 0, 0, 1, 0, 0}, {0, 2, 0, 0, 1, 0, 0, 0}};
    const uint32_t colors[2] = {0x11223344u, 0x55667788u};
    Matrix4x4f translate;
    translate.SetTranslate(Vector3f(1, 2, 3));
    float out[2][7];
    TransformVertices(out, translate, 2, vertices, 16, -1, 32, colors, {4, 4}, 0);
    EXPECT_EQ(out[1][0], 1.0f);
    EXPECT_EQ(out[1][1], 4.0f);
    EXPECT_EQ(out[1][3], 1.0f);
    uint32_t second;
    std::memcpy(&second, &out[1][6], 4);
    EXPECT_EQ(second, colors[1]);
}
