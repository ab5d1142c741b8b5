// The OpenGL ES device's own dynamic vertex buffer, made through the factory the mesh module
// installs, drawing coloured chunks on Mesa's software rasteriser.
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/GfxDevice/GLES/GLESDrawTestSupport.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Meshes/DynamicVBO/GenericDynamicVBO.h"
#include "Runtime/Meshes/VertexData.h"

namespace
{
using glesdrawtest::Pixel;

// The position is used as it is, so vertices are given in clip space, and the colour passes
// through unchanged, so a pixel read back can be compared with the vertex colour.
constexpr const char* kChunkColourShader = R"(
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesColor;
varying vec4 colour;
void main() { gl_Position = _glesVertex; colour = _glesColor; }
#endif
#ifdef FRAGMENT
varying vec4 colour;
void main() { gl_FragColor = colour; }
#endif
)";

struct ColouredVertex
{
    float x, y, z;
    uint8_t rgba[4];
};
// The size is the stride given to GetChunk and the declaration reads the colour at byte 12, so
// padding would upset the layout.
static_assert(sizeof(ColouredVertex) == 16);

class GenericDynamicVBOGLESTest : public glesdrawtest::DeviceDrawTest
{
protected:
    void SetUp() override
    {
        // Installed before the device is set up, so that it finds the factory whenever it makes
        // its dynamic buffer.
        InstallGenericDynamicVBOFactory();
        DeviceDrawTest::SetUp();
    }
    void TearDown() override
    {
        DeviceDrawTest::TearDown();
        // The factory is global state; cleared here, it does not carry over into tests outside
        // this fixture.
        SetDynamicVBOFactory(nullptr);
    }

    VertexDeclaration* ColouredDeclaration()
    {
        VertexChannelsLayout layout = glesdrawtest::PositionLayout();
        layout.channels[kVertexChannelColor] = {0, 12, kChannelFormatColor, 4};
        return m_Device->GetVertexDeclaration(layout);
    }
    // A rectangle of clip space in one colour as the four corners of a quad.
    static void WriteRectangle(ColouredVertex* vertices, float x0, float x1, float y0, float y1, Pixel colour)
    {
        // The corners run round the edge, so they serve as one quad and, with indices 0 1 2 and 0
        // 2 3, as two triangles covering the same rectangle.
        const float corners[4][2] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
        for (int32_t i = 0; i < 4; ++i)
        {
            vertices[i] = {corners[i][0], corners[i][1], 0.0f, {}};
            std::memcpy(vertices[i].rgba, colour.data(), 4);
        }
    }
};
} // namespace

TEST_F(GenericDynamicVBOGLESTest, ColouredChunksDrawInPlaceThroughTheDevicesOwnBuffer)
{
    auto* vbo = dynamic_cast<GenericDynamicVBO*>(m_Device->GetDynamicVBO());
    ASSERT_NE(vbo, nullptr);
    glesdrawtest::PropertySheet sheet;
    auto program = Build(kChunkColourShader, sheet);
    ASSERT_TRUE(program->program && program->program->IsSupported());
    // With no culling and a depth test that passes everything, neither the winding of the corners
    // nor their equal depth can hide a rectangle.
    m_Device->SetRasterState(m_Device->CreateRasterState(GfxRasterState{kCullOff, 0, 0.0f}));
    m_Device->SetDepthState(m_Device->CreateDepthState(GfxDepthState{0, kFuncAlways}));
    m_Device->Clear(kGfxClearColor | kGfxClearDepth, std::array<float, 4>{0, 0, 0, 1}.data(), 1.0f, 0);
    program->Apply(*m_Device);
    VertexDeclaration* declaration = ColouredDeclaration();
    const Pixel red = {255, 0, 0, 255}, green = {0, 255, 0, 255}, blue = {0, 0, 255, 255};

    // Left half: a red quad and, above it, a blue one, in one chunk without indices.
    DynamicVBOChunkHandle quads;
    ASSERT_TRUE(m_Device->GetDynamicVBO()->GetChunk(sizeof(ColouredVertex), 8, 0, kPrimitiveQuads, quads));
    auto* vertices = reinterpret_cast<ColouredVertex*>(quads.vertices);
    WriteRectangle(vertices, -1.0f, 0.0f, -1.0f, 0.0f, red);
    WriteRectangle(vertices + 4, -1.0f, 0.0f, 0.0f, 1.0f, blue);
    // Release moves the write offset past 8 * 16 = 128 bytes, so the next chunk starts at vertex 8
    // of the same buffer.
    vbo->ReleaseChunk(quads, 8, 0);
    // Right half: a green rectangle as two indexed triangles, in a chunk after the first.
    DynamicVBOChunkHandle triangles;
    ASSERT_TRUE(vbo->GetChunk(sizeof(ColouredVertex), 4, 6, kPrimitiveTriangles, triangles));
    WriteRectangle(reinterpret_cast<ColouredVertex*>(triangles.vertices), 0.0f, 1.0f, -1.0f, 1.0f, green);
    // Indices count from the chunk's own first vertex. If the draw did not add base vertex 8, they
    // would pick the red quad's corners.
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    std::memcpy(triangles.indices, indices, sizeof(indices));
    vbo->ReleaseChunk(triangles, 4, 6);

    // Drawn after both chunks are released, so each draw depends on the offsets in its record, not
    // on the current write offset.
    vbo->DrawChunk(quads, *program->output.channels, ChannelBit(kShaderChannelVertex) | ChannelBit(kShaderChannelColor),
                   declaration);
    vbo->DrawChunk(triangles, *program->output.channels,
                   ChannelBit(kShaderChannelVertex) | ChannelBit(kShaderChannelColor), declaration);
    // Rows count from the bottom in OpenGL, so y 4 lies in the lower, red quad and y 12 in the
    // upper, blue one.
    glesdrawtest::ExpectPixelNear(glesdrawtest::ReadPixel(4, 4), red);
    glesdrawtest::ExpectPixelNear(glesdrawtest::ReadPixel(4, 12), blue);
    glesdrawtest::ExpectPixelNear(glesdrawtest::ReadPixel(12, 4), green);
    glesdrawtest::ExpectPixelNear(glesdrawtest::ReadPixel(12, 12), green);
    // Both chunks share the frame's one vertex buffer and one index buffer.
    EXPECT_EQ(vbo->GetVertexBufferCount(), 1u);
    EXPECT_EQ(vbo->GetIndexBufferCount(), 1u);

    // The next frame writes the same buffers from their start and draws only what it wrote.
    m_Device->EndDynamicVBOFrame(uint64_t(AdvanceDynamicVBOFrame()));
    m_Device->Clear(kGfxClearColor | kGfxClearDepth, std::array<float, 4>{0, 0, 0, 1}.data(), 1.0f, 0);
    DynamicVBOChunkHandle next;
    ASSERT_TRUE(vbo->GetChunk(sizeof(ColouredVertex), 4, 0, kPrimitiveQuads, next));
    WriteRectangle(reinterpret_cast<ColouredVertex*>(next.vertices), 0.0f, 1.0f, 0.0f, 1.0f, red);
    vbo->ReleaseChunk(next, 4, 0);
    vbo->DrawChunk(next, *program->output.channels,
                   ChannelBit(kShaderChannelVertex) | ChannelBit(kShaderChannelColor), declaration);
    glesdrawtest::ExpectPixelNear(glesdrawtest::ReadPixel(12, 12), red);
    // Red covered this pixel in the last frame; black shows that nothing of that frame is drawn
    // again.
    glesdrawtest::ExpectPixelNear(glesdrawtest::ReadPixel(4, 4), {0, 0, 0, 255});
    // Still one: the rewind reused the buffer instead of adding another.
    EXPECT_EQ(vbo->GetVertexBufferCount(), 1u);
    Destroy(program);
}

TEST_F(GenericDynamicVBOGLESTest, ADrawRangeDrawsOnlyItsPartOfTheChunk)
{
    DynamicVBO* vbo = m_Device->GetDynamicVBO();
    ASSERT_NE(vbo, nullptr);
    glesdrawtest::PropertySheet sheet;
    auto program = Build(kChunkColourShader, sheet);
    ASSERT_TRUE(program->program && program->program->IsSupported());
    m_Device->SetRasterState(m_Device->CreateRasterState(GfxRasterState{kCullOff, 0, 0.0f}));
    m_Device->SetDepthState(m_Device->CreateDepthState(GfxDepthState{0, kFuncAlways}));
    m_Device->Clear(kGfxClearColor | kGfxClearDepth, std::array<float, 4>{0, 0, 0, 1}.data(), 1.0f, 0);
    program->Apply(*m_Device);
    const Pixel red = {255, 0, 0, 255}, green = {0, 255, 0, 255};
    // A chunk after another, so the range's offsets add to the chunk's own.
    DynamicVBOChunkHandle before;
    ASSERT_TRUE(vbo->GetChunk(sizeof(ColouredVertex), 4, 6, kPrimitiveTriangles, before));
    // Released unwritten and not drawn: its purpose is to move the offsets on by 4 * 16 = 64
    // vertex bytes and 6 * 2 = 12 index bytes.
    vbo->ReleaseChunk(before, 4, 6);
    // Two rectangles, red on the left and green on the right, each with its own six indices.
    DynamicVBOChunkHandle chunk;
    ASSERT_TRUE(vbo->GetChunk(sizeof(ColouredVertex), 8, 12, kPrimitiveTriangles, chunk));
    auto* vertices = reinterpret_cast<ColouredVertex*>(chunk.vertices);
    WriteRectangle(vertices, -1.0f, 0.0f, -1.0f, 1.0f, red);
    WriteRectangle(vertices + 4, 0.0f, 1.0f, -1.0f, 1.0f, green);
    // Both halves use indices 0 to 3, so green depends on the range's vertex offset reaching the
    // base vertex; without it the same indices would draw the red rectangle.
    const uint16_t indices[12] = {0, 1, 2, 0, 2, 3, 0, 1, 2, 0, 2, 3};
    std::memcpy(chunk.indices, indices, sizeof(indices));
    vbo->ReleaseChunk(chunk, 8, 12);
    // The green one only: its vertices start at byte 64 of the chunk, its indices at byte 12.
    const DynamicVBODrawRange range{sizeof(ColouredVertex), 4 * sizeof(ColouredVertex), 4, 12, 6};
    // For the vertices, 64 bytes for the chunk and 64 for the range over stride 16 make base
    // vertex 8. For the indices, 12 + 12 make byte 24.
    vbo->DrawChunk(chunk, *program->output.channels, ChannelBit(kShaderChannelVertex) | ChannelBit(kShaderChannelColor),
                   ColouredDeclaration(), &range, 1);
    glesdrawtest::ExpectPixelNear(glesdrawtest::ReadPixel(12, 8), green);
    glesdrawtest::ExpectPixelNear(glesdrawtest::ReadPixel(4, 8), {0, 0, 0, 255});
    Destroy(program);
}

TEST_F(GenericDynamicVBOGLESTest, WithoutMappingPartsOfBuffersEachChunkTakesABufferOfItsOwn)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    // The guard below sets the flag to true without looking at its former value, so the test must
    // not go on if it was false.
    ASSERT_TRUE(caps.gles.hasMapBufferRange);
    caps.gles.hasMapBufferRange = false;
    // Put back however the test ends, for the tests after it.
    const std::unique_ptr<GraphicsCaps, void (*)(GraphicsCaps*)> restore(
        &caps, [](GraphicsCaps* changed) { changed->gles.hasMapBufferRange = true; });
    // The buffer's mode is fixed when it is made, so the old one has to go before GetDynamicVBO
    // can take the changed capability into account.
    m_Device->ReleaseDynamicVBO();
    auto* vbo = dynamic_cast<GenericDynamicVBO*>(m_Device->GetDynamicVBO());
    glesdrawtest::PropertySheet sheet;
    auto program = Build(kChunkColourShader, sheet);
    m_Device->SetRasterState(m_Device->CreateRasterState(GfxRasterState{kCullOff, 0, 0.0f}));
    m_Device->SetDepthState(m_Device->CreateDepthState(GfxDepthState{0, kFuncAlways}));
    m_Device->Clear(kGfxClearColor | kGfxClearDepth, std::array<float, 4>{0, 0, 0, 1}.data(), 1.0f, 0);
    program->Apply(*m_Device);
    const Pixel colours[2] = {{255, 0, 0, 255}, {0, 0, 255, 255}};
    for (int32_t i = 0; i < 2; ++i)
    {
        DynamicVBOChunkHandle chunk;
        ASSERT_TRUE(vbo && vbo->GetChunk(sizeof(ColouredVertex), 4, 0, kPrimitiveQuads, chunk));
        WriteRectangle(reinterpret_cast<ColouredVertex*>(chunk.vertices), i ? 0.0f : -1.0f, i ? 1.0f : 0.0f, -1.0f,
                       1.0f, colours[i]);
        vbo->ReleaseChunk(chunk, 4, 0);
        vbo->DrawChunk(chunk, *program->output.channels,
                       ChannelBit(kShaderChannelVertex) | ChannelBit(kShaderChannelColor), ColouredDeclaration());
    }
    glesdrawtest::ExpectPixelNear(glesdrawtest::ReadPixel(4, 8), colours[0]);
    glesdrawtest::ExpectPixelNear(glesdrawtest::ReadPixel(12, 8), colours[1]);
    EXPECT_EQ(vbo->GetVertexBufferCount(), 2u);
    // The chunks hold no indices, yet each takes an index buffer: index space is acquired for a
    // chunk even when it asks for no indices.
    EXPECT_EQ(vbo->GetIndexBufferCount(), 2u);
    Destroy(program);
}

TEST_F(GenericDynamicVBOGLESTest, WithoutTheFactoryTheDeviceHasNoDynamicBuffer)
{
    SetDynamicVBOFactory(nullptr);
    // A buffer made earlier could still be returned, so it is released to make GetDynamicVBO
    // depend on the factory again.
    m_Device->ReleaseDynamicVBO();
    EXPECT_EQ(m_Device->GetDynamicVBO(), nullptr);
}
