// Drawing through the OpenGL ES device: GLSL programs with the built-in matrices, vertex and
// index buffers, DrawBuffers with its statistics and its GL calls, read back from the target.
#include <gtest/gtest.h>

#include <array>

#include "Runtime/GfxDevice/GLES/BufferPoolGLES.h"
#include "Runtime/GfxDevice/GLES/BuffersGLES.h"
#include "Runtime/GfxDevice/GLES/GLCallCounterGLES.h"
#include "Runtime/GfxDevice/GLES/GLDefinesGLES.h"
#include "Runtime/GfxDevice/GLES/GLESDrawTestSupport.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
using namespace glesdrawtest;

using glestest::kMvpColourShader;

// The unit square as a triangle strip, wound clockwise (the device's front faces).
const std::vector<float> kUnitSquare = {0, 0, 0, 0, 1, 0, 1, 0, 0, 1, 1, 0};

// World matrix that maps the unit square onto x0..x1 of the whole height at depth z.
Matrix4x4f QuadMatrix(float x0, float x1, float z)
{
    // Starts from identity, so only the x and y scales and the translation differ from it. For x0
    // 0 and x1 -1 the x scale is -1, which sends the square's x of 0..1 to 0..-1: the same area
    // mirrored, with its winding reversed. The square has z 0 throughout, so z reaches the output
    // from the translation alone.
    Matrix4x4f matrix = Matrix4x4f::identity;
    matrix.Get(0, 0) = x1 - x0;
    matrix.Get(1, 1) = 2.0f;
    matrix.SetPosition(Vector3f(x0, -1.0f, z));
    return matrix;
}

// Draws with identity projection and view matrices, so a world matrix places vertices straight in
// clip space, where -1..1 spans the target. A test either calls StartQuads once and then DrawQuad
// for each quad, or builds a program and vertex buffer of its own and calls Draw.
class GfxDeviceGLESDrawTests : public DeviceDrawTest
{
protected:
    void SetUp() override
    {
        // The base class goes first because the lines below already use m_Device.
        DeviceDrawTest::SetUp();
        m_Device->SetProjectionMatrix(Matrix4x4f::identity);
        m_Device->SetViewMatrix(Matrix4x4f::identity);
        m_Declaration = m_Device->GetVertexDeclaration(PositionLayout());
    }

    // One draw of the vertex buffer as the topology.
    void Draw(const TestProgram& program, GfxBuffer* vertices, int32_t topology, uint32_t vertexCount)
    {
        // One stream of three tightly packed floats per vertex, a stride of 12 bytes. The null
        // index buffer in the call below makes the draw take vertexCount vertices in order.
        const VertexStream stream{vertices, 3 * sizeof(float)};
        DrawBuffersRange range;
        range.topology = topology;
        range.vertexCount = vertexCount;
        m_Device->DrawBuffers(nullptr, &stream, 1, &range, 1, m_Declaration, *program.output.channels);
    }

    // The colour program drawing the unit square at the world matrix in the colour.
    void DrawQuad(TestProgram& program, const Matrix4x4f& world, Vector4Values colour)
    {
        // The colour travels in a property sheet set on the device after the program was applied,
        // so successive quads change colour without another Apply. StartQuads must have run
        // before: it applies the program and creates m_Square, which is dereferenced here.
        PropertySheet sheet;
        sheet.SetVector("_Color", colour);
        m_Device->SetShaderPropertiesCopied(sheet);
        m_Device->SetWorldMatrix(world);
        Draw(program, m_Square->buffer, kPrimitiveTriangleStrip, 4);
    }

    // The colour program applied for quads of the unit square, culling as asked.
    std::unique_ptr<TestProgram> StartQuads(int32_t cullMode)
    {
        // This red is only the initial value; DrawQuad replaces it before each of its draws.
        auto program = BuildColourProgram({1.0f, 0.0f, 0.0f, 1.0f});
        m_Square = std::make_unique<TestVertexBuffer>(*m_Device, kUnitSquare);
        program->Apply(*m_Device);
        m_Device->SetRasterState(m_Device->CreateRasterState(GfxRasterState{cullMode, 0, 0.0f}));
        return program;
    }
    void TearDown() override
    {
        // The square was created from the device, so it is released before the base class tears
        // its own fixture down.
        m_Square.reset();
        DeviceDrawTest::TearDown();
    }

    std::unique_ptr<TestProgram> BuildColourProgram(Vector4Values colour)
    {
        PropertySheet sheet;
        sheet.SetVector("_Color", colour);
        auto program = Build(kMvpColourShader, sheet);
        // EXPECT rather than ASSERT, because GoogleTest's fatal assertions return without a value
        // and so compile only in functions returning void.
        EXPECT_TRUE(program->program && program->program->IsSupported());
        return program;
    }

    // Obtained from the device in SetUp and shared by equal layouts, so the tests do not delete
    // it.
    VertexDeclaration* m_Declaration = nullptr;
    // Null until StartQuads fills it; tests that bring their own vertices leave it null.
    std::unique_ptr<TestVertexBuffer> m_Square;
};

TEST_F(GfxDeviceGLESDrawTests, AProgramDrawsItsColourThroughTheCombinedMatrixAndCountsOneDraw)
{
    auto program = BuildColourProgram({0.0f, 1.0f, 0.0f, 1.0f});
    // One triangle over the lower left half: the unit triangle scaled by 2 and moved to -1.
    TestVertexBuffer triangle(*m_Device, {0, 0, 0, 0, 1, 0, 1, 0, 0});
    // Maps the corners (0,0), (0,1) and (1,0) to (-1,-1), (-1,1) and (1,-1), so the hypotenuse
    // runs from the top left to the bottom right of the target.
    Matrix4x4f world = Matrix4x4f::identity;
    world.Get(0, 0) = world.Get(1, 1) = 2.0f;
    world.SetPosition(Vector3f(-1.0f, -1.0f, 0.0f));
    m_Device->SetWorldMatrix(world);

    // Zeroes the statistics before the pass so that the counts below belong to this one draw.
    m_Device->ResetFrameStats();
    program->Apply(*m_Device);
    Draw(*program, triangle.buffer, kPrimitiveTriangles, 3);

    // Pixel (2,2) lies below the diagonal and takes the green; (13,13) lies above it and keeps the
    // background.
    EXPECT_EQ(ReadPixel(2, 2), (Pixel{0, 255, 0, 255}));
    ExpectPixelNear(ReadPixel(13, 13), Pixel{64, 128, 191, 255});
    const GfxDeviceStats& stats = m_Device->GetFrameStats();
    EXPECT_EQ(stats.apiDrawCalls, 1);
    EXPECT_EQ(stats.primitives, 1);
    EXPECT_EQ(stats.batches, 1);
    EXPECT_EQ(stats.vertices, 3);

    // The same pass again: the program, its colour, the attributes and the target are all in
    // place, so only the combined matrix (the projection is always re-applied) and the draw reach GL.
    GLCallCounterGLES counter(m_Device->GetGLWrapper());
    program->Apply(*m_Device);
    Draw(*program, triangle.buffer, kPrimitiveTriangles, 3);
    EXPECT_EQ(counter.Count(kGLFunction_glUniformMatrix4fv), 1u);
    EXPECT_EQ(counter.Count(kGLFunction_glDrawArrays), 1u);
    // The total equals the two calls counted above, which proves that no other GL call was made.
    EXPECT_EQ(counter.Total(), 2u);
    // The statistics were not reset between the passes, so the second draw adds to the first.
    EXPECT_EQ(m_Device->GetFrameStats().apiDrawCalls, 2);
    Destroy(program);
}

TEST_F(GfxDeviceGLESDrawTests, DepthLessEqualWithAlphaBlendingCombinesTwoQuads)
{
    auto program = StartQuads(kCullOff);
    m_Device->SetDepthState(m_Device->CreateDepthState(GfxDepthState{1, kFuncLessEqual}));
    // Lays down the opaque red at z 0, which is window depth 0.5, for the next two quads to be
    // tested against.
    DrawQuad(*program, QuadMatrix(-1.0f, 1.0f, 0.0f), {1.0f, 0.0f, 0.0f, 1.0f});

    GfxBlendState alphaBlend;
    // Alpha uses the same factors as colour, which is why the blended pixel's alpha below falls
    // under 255.
    alphaBlend.srcBlend = alphaBlend.srcBlendAlpha = kBlendSrcAlpha;
    alphaBlend.dstBlend = alphaBlend.dstBlendAlpha = kBlendOneMinusSrcAlpha;
    m_Device->SetBlendState(m_Device->CreateBlendState(alphaBlend));
    // At equal depth: passes LEQUAL and blends half green over the left half.
    DrawQuad(*program, QuadMatrix(-1.0f, 0.0f, 0.0f), {0.0f, 1.0f, 0.0f, 0.5f});
    // Farther: fails everywhere.
    DrawQuad(*program, QuadMatrix(-1.0f, 1.0f, 0.5f), {0.0f, 0.0f, 1.0f, 1.0f});

    // Red is 1 * 0.5 = 0.5 and green 1 * 0.5 = 0.5, both about 128. Alpha is 0.5 * 0.5 + 1 * 0.5 =
    // 0.75, about 191. Blue stays 0 because the third quad, at window depth 0.75, fails against
    // the stored 0.5; being opaque, it would otherwise have replaced everything.
    ExpectPixelNear(ReadPixel(4, 8), Pixel{128, 128, 0, 191});
    ExpectPixelNear(ReadPixel(12, 8), Pixel{255, 0, 0, 255});
    Destroy(program);
}

TEST_F(GfxDeviceGLESDrawTests, ClearFillsTheActiveTargetsTheFlagsName)
{
    auto program = StartQuads(kCullOff);
    m_Device->SetDepthState(m_Device->CreateDepthState(GfxDepthState{1, kFuncLessEqual}));
    const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    // Depth 0.6 lets the quad at depth 0.5 (z 0) through and stops the one at 0.75 (z 0.5).
    m_Device->Clear(kGfxClearColor | kGfxClearDepth, red, 0.6f, 0);
    EXPECT_EQ(ReadPixel(8, 8), (Pixel{255, 0, 0, 255}));
    // The left quad is the far one and is rejected, so the left half stays red; the near one on
    // the right passes and stores its depth of 0.5, which the second half of the test relies on.
    DrawQuad(*program, QuadMatrix(-1.0f, 0.0f, 0.5f), {0.0f, 0.0f, 1.0f, 1.0f});
    DrawQuad(*program, QuadMatrix(0.0f, 1.0f, 0.0f), {0.0f, 0.0f, 1.0f, 1.0f});
    EXPECT_EQ(ReadPixel(4, 8), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(ReadPixel(12, 8), (Pixel{0, 0, 255, 255}));

    // Colour only: the depth the quad wrote stays and stops an equal-depth quad behind LESS.
    m_Device->Clear(kGfxClearColor, green, 1.0f, 0);
    // LESS makes the two outcomes differ. Against the kept depth 0.5 an equal quad fails and the
    // green stays; had the clear also written its 1.0 to depth, 0.5 would pass and the pixel would
    // turn blue.
    m_Device->SetDepthState(m_Device->CreateDepthState(GfxDepthState{1, kFuncLess}));
    DrawQuad(*program, QuadMatrix(0.0f, 1.0f, 0.0f), {0.0f, 0.0f, 1.0f, 1.0f});
    EXPECT_EQ(ReadPixel(12, 8), (Pixel{0, 255, 0, 255}));
    Destroy(program);
}

TEST_F(GfxDeviceGLESDrawTests, AForcedCullModeCullsTheFrontFacingQuadAndMinusOneRestoresIt)
{
    // Culling back faces is the raster state that the forced mode overrides and that has to come
    // back afterwards.
    auto program = StartQuads(kCullBack);
    // Mirrored in x the square winds counter-clockwise: a back face, culled.
    Matrix4x4f mirrored = QuadMatrix(0.0f, -1.0f, 0.0f);
    DrawQuad(*program, mirrored, {0.0f, 1.0f, 0.0f, 1.0f});
    DrawQuad(*program, QuadMatrix(0.0f, 1.0f, 0.0f), {0.0f, 1.0f, 0.0f, 1.0f});
    // The mirrored quad covers the left half, so the untouched background there shows that it was
    // culled.
    ExpectPixelNear(ReadPixel(4, 8), Pixel{64, 128, 191, 255});
    EXPECT_EQ(ReadPixel(12, 8), (Pixel{0, 255, 0, 255}));

    // Now the clockwise quad is the culled one. It is drawn in red over the green of the step
    // before, so a quad that slipped through would show.
    m_Device->SetForceCullMode(kCullFront);
    DrawQuad(*program, QuadMatrix(0.0f, 1.0f, 0.0f), {1.0f, 0.0f, 0.0f, 1.0f});
    EXPECT_EQ(ReadPixel(12, 8), (Pixel{0, 255, 0, 255}));

    // No raster state is set again here: lifting the override alone must bring back the culling of
    // back faces from StartQuads, under which the red quad appears.
    m_Device->SetForceCullMode(-1);
    DrawQuad(*program, QuadMatrix(0.0f, 1.0f, 0.0f), {1.0f, 0.0f, 0.0f, 1.0f});
    EXPECT_EQ(ReadPixel(12, 8), (Pixel{255, 0, 0, 255}));
    Destroy(program);
}

TEST_F(GfxDeviceGLESDrawTests, WithoutADeclarationNothingIsDrawnOrCounted)
{
    auto program = BuildColourProgram({1.0f, 1.0f, 1.0f, 1.0f});
    TestVertexBuffer square(*m_Device, kUnitSquare);
    program->Apply(*m_Device);
    m_Device->ResetFrameStats();
    // Created after Apply, so the GL calls for applying the program are not in the total.
    GLCallCounterGLES counter(m_Device->GetGLWrapper());
    const VertexStream stream{square.buffer, 3 * sizeof(float)};
    DrawBuffersRange range;
    range.topology = kPrimitiveTriangleStrip;
    range.vertexCount = 4;
    // The stream, range and channels are complete, and the null declaration is the only thing that
    // differs from an ordinary draw. It must stop the call before any GL work or counting.
    m_Device->DrawBuffers(nullptr, &stream, 1, &range, 1, nullptr, *program->output.channels);
    EXPECT_EQ(counter.Total(), 0u);
    EXPECT_EQ(m_Device->GetFrameStats().apiDrawCalls, 0);
    ExpectPixelNear(ReadPixel(8, 8), Pixel{64, 128, 191, 255});
    Destroy(program);
}

TEST_F(GfxDeviceGLESDrawTests, RangesOfAnIndexedCallEachDrawAndCountOneBatch)
{
    // The three ranges share one vertex and one index buffer but differ in topology and start, so
    // each needs a draw of its own within the single DrawBuffers call.
    auto program = BuildColourProgram({1.0f, 1.0f, 0.0f, 1.0f});
    // Two squares side by side: vertices 0-3 the left, 4-7 the right.
    TestVertexBuffer squares(*m_Device, {-1, -1, 0, -1, 1, 0, 0, -1, 0, 0, 1, 0, 0, -1, 0, 0, 1, 0, 1, -1, 0, 1, 1, 0});
    IndexBuffer* indices = m_Device->CreateIndexBuffer();
    // Entries 0-3 are the left strip and 4-6 the right square's lower triangle. Entries 7-9 belong
    // to no range, so the last range has to honour its offset to reach 6, 7, 5 at entry 10.
    const uint16_t indexData[] = {0, 1, 2, 3, 4, 5, 6, 4, 5, 6, 6, 7, 5};
    m_Device->UpdateBuffer(indices, kGfxBufferStatic, 1, sizeof(indexData), indexData);
    program->Apply(*m_Device);
    // Culling is off because the triangle 6, 7, 5 runs (1,-1), (1,1), (0,1), which is
    // counter-clockwise and would be a back face.
    m_Device->SetRasterState(m_Device->CreateRasterState(GfxRasterState{kCullOff, 0, 0.0f}));
    m_Device->ResetFrameStats();

    DrawBuffersRange ranges[3];
    ranges[0].topology = kPrimitiveTriangleStrip;  // the left square
    ranges[0].indexCount = 4;
    ranges[0].vertexCount = 4;
    ranges[1].topology = kPrimitiveTriangles;  // the right square's first half
    // The start is given in bytes, not indices: 4 two-byte indices make 8, and the last range
    // starts at 20. The indices themselves count from the start of the vertex buffer, so the right
    // square uses 4-7 directly.
    ranges[1].firstIndexByte = 4 * sizeof(uint16_t);
    ranges[1].indexCount = 3;
    ranges[1].vertexCount = 4;
    ranges[2].topology = kPrimitiveTriangles;  // and its second
    ranges[2].firstIndexByte = 10 * sizeof(uint16_t);
    ranges[2].indexCount = 3;
    ranges[2].vertexCount = 4;
    const VertexStream stream{squares.buffer, 3 * sizeof(float)};
    m_Device->DrawBuffers(indices, &stream, 1, ranges, 3, m_Declaration, *program->output.channels);

    EXPECT_EQ(ReadPixel(4, 8), (Pixel{255, 255, 0, 255}));
    // The right square's diagonal runs from its top left to its bottom right, so (12,4) lies in
    // the first triangle and (12,12) in the second; each pixel proves one range.
    EXPECT_EQ(ReadPixel(12, 4), (Pixel{255, 255, 0, 255}));
    EXPECT_EQ(ReadPixel(12, 12), (Pixel{255, 255, 0, 255}));
    const GfxDeviceStats& stats = m_Device->GetFrameStats();
    EXPECT_EQ(stats.apiDrawCalls, 3);
    EXPECT_EQ(stats.batches, 1);
    // A strip of four indices gives 4 - 2 = 2 triangles, and each three-index list gives one.
    EXPECT_EQ(stats.primitives, 2 + 1 + 1);
    // The sum of the ranges' vertexCount, 3 * 4; the index counts would give 4 + 3 + 3 = 10.
    EXPECT_EQ(stats.vertices, 12);
    m_Device->DeleteBuffer(indices);
    Destroy(program);
}

TEST_F(GfxDeviceGLESDrawTests, BufferUsagesMapOntoTheirGLBufferUsages)
{
    // One row pairs a buffer kind and a requested usage with the usage its data buffer must
    // report.
    struct Case
    {
        GfxBufferKind kind;
        int32_t usage;
        int32_t dataUsage;
    };
    // Usage 7 ends up as the dynamic usage for both kinds, which pins down the fallback. Usage 3
    // on a vertex buffer becomes a copy usage instead of a vertex one.
    const Case cases[] = {
        {kGfxBufferIndex, 0, kBufferUsageStaticIndex},  {kGfxBufferIndex, 1, kBufferUsageDynamicIndex},
        {kGfxBufferIndex, 2, kBufferUsageStreamIndex},  {kGfxBufferIndex, 7, kBufferUsageDynamicIndex},
        {kGfxBufferVertex, 0, kBufferUsageStaticVertex}, {kGfxBufferVertex, 2, kBufferUsageStreamVertex},
        {kGfxBufferVertex, 3, kBufferUsageStaticCopy},  {kGfxBufferVertex, 7, kBufferUsageDynamicVertex},
    };
    const uint8_t bytes[16] = {};
    for (const Case& test : cases)
    {
        // The cast gives both branches of the conditional a common type, since index and vertex
        // buffer pointers do not convert to each other.
        GfxBuffer* buffer = test.kind == kGfxBufferIndex ? static_cast<GfxBuffer*>(m_Device->CreateIndexBuffer())
                                                         : m_Device->CreateVertexBuffer();
        // The data buffer is looked up only after this update, which passes the usage on along
        // with the 16 bytes.
        m_Device->UpdateBuffer(buffer, GfxBufferUsage(test.usage), 1, sizeof(bytes), bytes);
        const DataBufferGLES* data = GetDataBufferGLES(buffer);
        // Fatal, because the next line dereferences the pointer.
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->GetUsage(), test.dataUsage) << "kind " << test.kind << " usage " << test.usage;
        EXPECT_EQ(buffer->size, sizeof(bytes));
        m_Device->DeleteBuffer(buffer);
    }
}

TEST_F(GfxDeviceGLESDrawTests, WritesMapDynamicBuffersAndRefuseStaticOnesWhereMappingExists)
{
    // Writing through a mapping is what this test is about, so it stops at once where the
    // capability is absent.
    ASSERT_TRUE(GetGraphicsCaps().gles.hasMapBufferRange);
    auto program = BuildColourProgram({0.0f, 0.0f, 1.0f, 1.0f});
    VertexBuffer* dynamicSquare = m_Device->CreateVertexBuffer();
    // Null data sets the size, 12 floats or 48 bytes, and leaves the contents to the write that
    // follows.
    m_Device->UpdateBuffer(dynamicSquare, kGfxBufferDynamic, 1, uint32_t(kUnitSquare.size() * sizeof(float)), nullptr);
    auto* written = static_cast<float*>(m_Device->BeginBufferWrite(dynamicSquare, 0, 0));
    ASSERT_NE(written, nullptr);
    // The right half only.
    const std::vector<float> right = {0, -1, 0, 0, 1, 0, 1, -1, 0, 1, 1, 0};
    std::copy(right.begin(), right.end(), written);
    // Ends the write with the number of bytes filled in, here the full 48, and must come before
    // the draw that reads the buffer.
    m_Device->EndBufferWrite(dynamicSquare, uint32_t(right.size() * sizeof(float)));
    program->Apply(*m_Device);
    Draw(*program, dynamicSquare, kPrimitiveTriangleStrip, 4);
    EXPECT_EQ(ReadPixel(12, 8), (Pixel{0, 0, 255, 255}));
    // The written vertices span x 0..1 only, so the left half must still show the background.
    ExpectPixelNear(ReadPixel(4, 8), Pixel{64, 128, 191, 255});

    TestVertexBuffer staticSquare(*m_Device, kUnitSquare);
    // A refused write returns null, so callers have to check the pointer before filling it.
    EXPECT_EQ(m_Device->BeginBufferWrite(staticSquare.buffer, 0, 0), nullptr);
    m_Device->DeleteBuffer(dynamicSquare);
    Destroy(program);
}

TEST_F(GfxDeviceGLESDrawTests, AnInputSlotWithoutTexCoordChannelWarnsAndIsNotBound)
{
    auto program = BuildColourProgram({1.0f, 1.0f, 1.0f, 1.0f});
    TestVertexBuffer square(*m_Device, kUnitSquare);
    VertexChannelsLayout layout = PositionLayout();
    layout.channels[kVertexChannelTexCoord0] = {0, 0, 0, 2};
    // A copy, so the extra binding added below does not alter the program's own channel
    // assignments.
    ChannelAssignments channels = *program->output.channels;
    channels.Bind(kVertexChannelTexCoord0, 3);
    program->Apply(*m_Device);
    const VertexStream stream{square.buffer, 3 * sizeof(float)};
    DrawBuffersRange range;
    range.topology = kPrimitiveTriangleStrip;
    range.vertexCount = 4;
    m_Device->DrawBuffers(nullptr, &stream, 1, &range, 1, m_Device->GetVertexDeclaration(layout), channels);
    // Looks through the captured lines for one that equals the warning exactly, its line break
    // included; other output in the log does not matter.
    bool warned = false;
    for (const CapturedConsoleLine& line : m_Log.GetConsoleLines())
        warned = warned || line.text == "Warning: unspecified texcoord bound\n";
    EXPECT_TRUE(warned);
    // The position still drew the square.
    EXPECT_EQ(ReadPixel(12, 8), (Pixel{255, 255, 255, 255}));
    Destroy(program);
}

TEST_F(GfxDeviceGLESDrawTests, EqualLayoutsShareOneDeclaration)
{
    VertexChannelsLayout other = PositionLayout();
    other.channels[kVertexChannelColor] = {0, 12, 2, 4};
    // PositionLayout() builds a new layout on each call, so pointer equality here means that
    // declarations are looked up by content. Comparing pointers is then enough to tell whether two
    // layouts are the same.
    EXPECT_EQ(m_Device->GetVertexDeclaration(PositionLayout()), m_Declaration);
    EXPECT_NE(m_Device->GetVertexDeclaration(other), m_Declaration);
    EXPECT_EQ(m_Device->GetVertexDeclaration(other), m_Device->GetVertexDeclaration(other));
}

TEST_F(GfxDeviceGLESDrawTests, ANewViewDrawsWithAnIdentityWorld)
{
    // The object-to-world translation becomes the colour.
    constexpr const char* kWorldShader = R"(
#ifdef VERTEX
attribute vec4 _glesVertex;
uniform mat4 _Object2World;
varying vec4 colour;
void main() { gl_Position = _glesVertex; colour = vec4(_Object2World[3].xyz + 0.25, 1.0); }
#endif
#ifdef FRAGMENT
varying vec4 colour;
void main() { gl_FragColor = colour; }
#endif
)";
    PropertySheet sheet;
    auto program = Build(kWorldShader, sheet);
    ASSERT_TRUE(program->program->IsSupported());
    // The shader passes positions through untransformed, so these are clip-space corners covering
    // the whole target, and the world matrix shows up in the colour alone.
    TestVertexBuffer square(*m_Device, {-1, -1, 0, -1, 1, 0, 1, -1, 0, 1, 1, 0});
    program->Apply(*m_Device);
    // Set after Apply and still effective at the draw. The shader adds 0.25 to the translation
    // (0.25, 0, 0), giving (0.5, 0.25, 0.25), or about 128, 64, 64.
    m_Device->SetWorldMatrix(Matrix4x4f().SetTranslate(Vector3f(0.25f, 0.0f, 0.0f)));
    Draw(*program, square.buffer, kPrimitiveTriangleStrip, 4);
    ExpectPixelNear(ReadPixel(8, 8), Pixel{128, 64, 64, 255});

    // The view was identity already, yet setting it again must reset the world matrix. With no
    // translation left each channel is 0.25, about 64; a world that survived would keep red at
    // 128. Code that sets both matrices therefore has to set the view first.
    m_Device->SetViewMatrix(Matrix4x4f::identity);
    Draw(*program, square.buffer, kPrimitiveTriangleStrip, 4);
    ExpectPixelNear(ReadPixel(8, 8), Pixel{64, 64, 64, 255});
    Destroy(program);
}
}  // namespace

namespace
{
using namespace glesdrawtest;

// Adds nothing to the base fixture, so unlike the draw fixture above it leaves the test to set the
// matrices and fetch the declaration.
class GfxDeviceGLESBufferFramesTests : public DeviceDrawTest
{
};

TEST_F(GfxDeviceGLESBufferFramesTests, ABufferRewrittenEveryFrameReusesTheGLBuffersTheGPUIsDoneWith)
{
    PropertySheet sheet;
    sheet.SetVector("_Color", {1.0f, 1.0f, 1.0f, 1.0f});
    auto program = Build(kMvpColourShader, sheet);
    m_Device->SetProjectionMatrix(Matrix4x4f::identity);
    m_Device->SetViewMatrix(Matrix4x4f::identity);
    VertexBuffer* buffer = m_Device->CreateVertexBuffer();
    const VertexStream stream{buffer, 3 * sizeof(float)};
    DrawBuffersRange range;
    range.topology = kPrimitiveTriangleStrip;
    range.vertexCount = 4;
    // Far more frames than the bound checked at the end, so a pool that took a new GL buffer for
    // every rewrite would exceed it clearly.
    constexpr int kFrames = 20;
    for (int frame = 0; frame < kFrames; ++frame)
    {
        // Replaces the whole contents, 48 bytes, under the dynamic usage; that usage is also the
        // one whose free buffers are counted below.
        m_Device->UpdateBuffer(buffer, kGfxBufferDynamic, 1, uint32_t(kUnitSquare.size() * sizeof(float)),
                               kUnitSquare.data());
        program->Apply(*m_Device);
        m_Device->DrawBuffers(nullptr, &stream, 1, &range, 1, m_Device->GetVertexDeclaration(PositionLayout()),
                              *program->output.channels);
        // Closes the frame that used the buffer, finishes rendering and opens the next, so the
        // following rewrite happens inside a new frame. Without these frame boundaries the pool
        // could not tell which buffers are done.
        m_Device->EndFrame();
        m_Device->FinishRendering();
        m_Device->BeginFrame();
    }
    const BufferPoolGLES& pool = BufferPoolGLES::Get();
    // A buffer in use when rewritten waits in flight until its frame is done, then is reused:
    // a few buffers serve every frame.
    EXPECT_LE(pool.GetInFlightCount() + pool.GetFreeCount(kBufferUsageDynamicVertex), 3u);
    m_Device->DeleteBuffer(buffer);
    Destroy(program);
}
}  // namespace

// The front face winds clockwise while the global and the per-object flags agree and
// counter-clockwise while they differ: culling back faces keeps the quad that faces the camera.
TEST_F(GfxDeviceGLESDrawTests, InvertedCullingAndMirroredWindingEachFlipTheFrontFace)
{
    auto program = StartQuads(kCullBack);
    // The background below in 8-bit steps: 0.25, 0.5 and 0.75 times 255 are 63.75, 127.5 and
    // 191.25. Rounding can differ by a step, hence the comparisons with a tolerance.
    const Pixel clear{64, 128, 191, 255};
    const float background[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    struct Case
    {
        bool invertCulling;
        bool negativeScale;
        bool clockwiseDrawn;  // else the mirrored (counter-clockwise) quad is
    };
    // The four combinations behave as an exclusive or: equal flags keep the clockwise quad and
    // different flags the mirrored one. The order matters too, because the last row leaves both
    // flags set for the GL call counts after the loop.
    for (const Case& c : {Case{false, false, true}, Case{true, false, false}, Case{false, true, false},
                          Case{true, true, true}})
    {
        SCOPED_TRACE(testing::Message() << "invert " << c.invertCulling << " negative " << c.negativeScale);
        // Wipes the previous combination's quads, which would otherwise pass for output of this
        // one.
        m_Device->Clear(kGfxClearColor, background, 1.0f, 0);
        m_Device->SetInvertCulling(c.invertCulling);
        m_Device->SetNegativeScaleWinding(c.negativeScale);
        // Left half mirrored in x (counter-clockwise), right half as it is (clockwise).
        DrawQuad(*program, QuadMatrix(0.0f, -1.0f, 0.0f), {0.0f, 1.0f, 0.0f, 1.0f});
        DrawQuad(*program, QuadMatrix(0.0f, 1.0f, 0.0f), {1.0f, 0.0f, 0.0f, 1.0f});
        // Exactly one half may be painted. Checking both halves catches a quad that was wrongly
        // kept as well as one that was wrongly culled.
        ExpectPixelNear(ReadPixel(4, 8), c.clockwiseDrawn ? clear : Pixel{0, 255, 0, 255});
        ExpectPixelNear(ReadPixel(12, 8), c.clockwiseDrawn ? Pixel{255, 0, 0, 255} : clear);
    }
    // Setting a flag to the value it has reaches no GL call.
    GLCallCounterGLES counter(m_Device->GetGLWrapper());
    m_Device->SetInvertCulling(true);
    m_Device->SetNegativeScaleWinding(true);
    EXPECT_EQ(counter.Count(kGLFunction_glFrontFace), 0u);
    // Now the flags differ, so the front face really changes and GL hears of it once.
    m_Device->SetNegativeScaleWinding(false);
    EXPECT_EQ(counter.Count(kGLFunction_glFrontFace), 1u);
    Destroy(program);
}

TEST_F(GfxDeviceGLESDrawTests, AFullScreenDrawLandsOnlyInsideTheViewportAndTheScissorRectangle)
{
    auto program = StartQuads(kCullOff);
    // The viewport squeezes clip space into the left 8 columns, while the scissor keeps the lower
    // 8 rows. Only their overlap, x 0..8 and y 0..8, may be painted, and the four pixels read
    // below sample one quadrant each.
    m_Device->SetViewport({0, 0, 8, 16});
    m_Device->SetScissorRect({0, 0, 16, 8});
    EXPECT_EQ(m_Device->GetViewport(), (GfxRect{0, 0, 8, 16}));
    EXPECT_TRUE(m_Device->IsScissorEnabled());
    DrawQuad(*program, QuadMatrix(-1.0f, 1.0f, 0.0f), {1.0f, 0.0f, 0.0f, 1.0f});
    const Pixel clear{64, 128, 191, 255};
    EXPECT_EQ(ReadPixel(4, 4), (Pixel{255, 0, 0, 255}));
    ExpectPixelNear(ReadPixel(12, 4), clear);
    ExpectPixelNear(ReadPixel(4, 12), clear);
    ExpectPixelNear(ReadPixel(12, 12), clear);

    // Without the scissor the viewport alone bounds the draw.
    m_Device->DisableScissor();
    EXPECT_FALSE(m_Device->IsScissorEnabled());
    DrawQuad(*program, QuadMatrix(-1.0f, 1.0f, 0.0f), {0.0f, 1.0f, 0.0f, 1.0f});
    // This pixel was outside the scissor before and is painted now, while (12,12) remains beyond
    // the viewport.
    EXPECT_EQ(ReadPixel(4, 12), (Pixel{0, 255, 0, 255}));
    ExpectPixelNear(ReadPixel(12, 12), clear);
    Destroy(program);
}

// Giving the thread up and taking it again keeps the context's GL state, which the device's
// caches still describe: an opaque state set afterwards switches blending off in GL.
TEST_F(GfxDeviceGLESDrawTests, AfterReleasingAndAcquiringTheThreadAnOpaqueDrawDoesNotBlend)
{
    auto program = StartQuads(kCullOff);
    GfxBlendState alphaBlend;
    alphaBlend.srcBlend = alphaBlend.srcBlendAlpha = kBlendSrcAlpha;
    alphaBlend.dstBlend = alphaBlend.dstBlendAlpha = kBlendOneMinusSrcAlpha;
    m_Device->SetBlendState(m_Device->CreateBlendState(alphaBlend));
    // Drawing with the blend state makes sure that blending is really on in GL before the thread
    // is given up.
    DrawQuad(*program, QuadMatrix(-1.0f, 0.0f, 0.0f), {0.0f, 1.0f, 0.0f, 0.5f});

    GLCallCounterGLES counter(m_Device->GetGLWrapper());
    m_Device->ReleaseThreadOwnership();
    EXPECT_EQ(counter.Total(), 1u);  // the flush
    // Fatal, because every device call after it needs the context back on this thread.
    ASSERT_TRUE(m_Device->AcquireThreadOwnership());
    // A default blend state is the opaque one. If the device wrongly took blending to be off after
    // the handover, it would skip the GL call and the draw below would still blend.
    m_Device->SetBlendState(m_Device->CreateBlendState(GfxBlendState{}));
    DrawQuad(*program, QuadMatrix(0.0f, 1.0f, 0.0f), {1.0f, 0.0f, 0.0f, 0.5f});
    // Unblended, the source is stored as it is, alpha 0.5 included, about 128. Blended over the
    // background it would be about 159, 64, 96 with alpha 191.
    ExpectPixelNear(ReadPixel(12, 8), Pixel{255, 0, 0, 128});
    Destroy(program);
}

TEST_F(GfxDeviceGLESDrawTests, TheInvertedProjectionIsIgnored)
{
    Matrix4x4f projection = Matrix4x4f::identity;
    // Element 5 scales y and element 13 moves it, the two a vertical flip would negate. Values
    // other than 0 and 1 make such a change visible.
    projection[5] = 2.0f;
    projection[13] = 0.5f;
    m_Device->SetProjectionMatrix(projection);
    // Taken by value on purpose: a reference, such as the one used for the later values, would
    // follow the device and compare equal to itself.
    const BuiltinValuesBlock before = m_Device->GetBuiltinValues();
    m_Device->SetInvertProjectionMatrix(true);
    const BuiltinValuesBlock& after = m_Device->GetBuiltinValues();
    EXPECT_EQ(after.matrices[kBuiltinMatrixProjection][5], 2.0f);
    EXPECT_EQ(after.matrices[kBuiltinMatrixProjection][13], 0.5f);
    EXPECT_EQ(after.vectors[kBuiltinVectorProjectionParams].x, before.vectors[kBuiltinVectorProjectionParams].x);
    EXPECT_EQ(m_Device->GetDeviceProjectionMatrix()[5], 2.0f);
}

namespace
{
// The platform hooks below are lambdas without captures, so the test passes their answers in and
// collects the reloads through these variables.
bool g_ContextUsable = true;
bool g_ContextRecreated = false;
std::vector<int32_t> g_ReloadedResources;
}  // namespace

// The platform reports the context: unusable skips the frame; re-created rebuilds the device's
// objects and has the layers above reload theirs (no shaders on this platform).
TEST_F(GfxDeviceGLESDrawTests, ARecreatedContextReloadsTheGraphicsResourcesBeforeTheStateIsForgotten)
{
    GfxDevicePlatform& platform = GetGfxDevicePlatform();
    platform.handleInvalidContext = [](bool* recreated) {
        *recreated = g_ContextRecreated;
        return g_ContextUsable;
    };
    platform.reloadGraphicsResources = [](int32_t flags) { g_ReloadedResources.push_back(flags); };
    // One row gives the context report, what HandleInvalidState must return, the flags of each
    // reload call and how many times the shader message is logged.
    struct Case
    {
        bool usable;
        bool recreated;
        bool handled;
        std::vector<int32_t> reloads;
        size_t shaderMessages;
    };
    // The second row shows that an unusable context wins: although it is reported as re-created,
    // nothing is reloaded and the call returns false. In the third the two texture kinds arrive in
    // one reload call with combined flags, not in two.
    for (const Case& c : {Case{true, false, true, {}, 0}, Case{false, true, false, {}, 0},
                          Case{true, true, true, {kReloadTextures | kReloadRenderTextures}, 1}})
    {
        SCOPED_TRACE(testing::Message() << "usable " << c.usable << " recreated " << c.recreated);
        g_ContextUsable = c.usable;
        g_ContextRecreated = c.recreated;
        g_ReloadedResources.clear();
        // The log keeps growing over the rows, so each one compares the increase and not the
        // total.
        const size_t messages = m_Log.CountMessage("Cannot reload shaders on this platform");
        EXPECT_EQ(m_Device->HandleInvalidState(), c.handled);
        EXPECT_EQ(g_ReloadedResources, c.reloads);
        EXPECT_EQ(m_Log.CountMessage("Cannot reload shaders on this platform") - messages, c.shaderMessages);
    }
    // The context's data is current again, so the shell's surfaces can be registered anew.
    EXPECT_NE(m_Device->GetCurrentFramebufferManager(), nullptr);
}

namespace
{
// Stand-ins for the sparse-texture entry points llvmpipe lacks: 16 x 16 pages, two sparse
// levels, and the page commitments recorded (level, x, y, width, height, commit).
std::vector<std::array<int32_t, 6>> g_SparseCommits;
// The device's function table as it was before the stubs went in. The stubs forward to it whatever
// they do not answer themselves, and the test puts it back at the end.
GLFunctionsGLES g_RealSparseFunctions;

void StubGetInternalformativ(GLenum target, GLenum format, GLenum name, GLsizei count, GLint* values)
{
    if (name == GL_VIRTUAL_PAGE_SIZE_X_ARB || name == GL_VIRTUAL_PAGE_SIZE_Y_ARB)
        *values = 16;
    else
        g_RealSparseFunctions.glGetInternalformativ(target, format, name, count, values);
}
void StubGetTexParameteriv(GLenum target, GLenum name, GLint* values)
{
    // Two sparse levels on a texture made with three leaves level 2 as one that exists but has no
    // tiles.
    if (name == GL_NUM_SPARSE_LEVELS_ARB)
        *values = 2;
    else
        g_RealSparseFunctions.glGetTexParameteriv(target, name, values);
}
void StubTexParameteri(GLenum target, GLenum name, GLint value)
{
    // Swallows the sparse switch, which the real driver does not know, and passes every other
    // parameter on.
    if (name != GL_TEXTURE_SPARSE_ARB)
        g_RealSparseFunctions.glTexParameteri(target, name, value);
}
void StubTexPageCommitment(GLenum, GLint level, GLint x, GLint y, GLint, GLsizei width, GLsizei height, GLsizei,
                           GLboolean commit)
{
    // Records the region and the flag without calling GL. The z offset and the depth are dropped
    // because the tiles are two-dimensional.
    g_SparseCommits.push_back({level, x, y, width, height, commit ? 1 : 0});
}
}  // namespace

TEST_F(GfxDeviceGLESDrawTests, SparseTexturesRecordTheirTilesAndCommitAndUploadEachTileOfASparseLevel)
{
    GLWrapperGLES& api = m_Device->GetGLWrapper();
    // Must come before the replacements below: a copy taken afterwards would hold the stubs, which
    // would then forward to themselves without end.
    g_RealSparseFunctions = api.gl;
    api.gl.glGetInternalformativ = &StubGetInternalformativ;
    api.gl.glGetTexParameteriv = &StubGetTexParameteriv;
    api.gl.glTexParameteri = &StubTexParameteri;
    api.gl.glTexPageCommitment = &StubTexPageCommitment;
    GraphicsCaps& caps = GetGraphicsCaps();
    // The capabilities are global, so the old value is kept and restored at the end; later tests
    // would otherwise see sparse textures as available.
    const bool hadSparseTextures = caps.hasSparseTextures;
    caps.hasSparseTextures = true;
    g_SparseCommits.clear();

    constexpr int32_t kRGBA32 = 4;
    const TextureID texture = m_Device->CreateTextureID();
    // With 16 x 16 pages level 0 has 4 x 2 tiles and level 1 has 2 x 1.
    const SparseTextureTileSize tile = m_Device->CreateSparseTexture(texture, 64, 32, kRGBA32, 3);
    EXPECT_EQ(tile.width, 16);
    EXPECT_EQ(tile.height, 16);
    // Rows of 16 pixels with 8 bytes of padding each.
    constexpr int32_t kRowBytes = 16 * 4 + 8;
    // A full tile with padding on every row, 72 * 16 = 1152 bytes.
    const std::vector<uint8_t> data(size_t(kRowBytes) * 16, 0x7F);
    struct Case
    {
        int32_t tileX, tileY, level;
        bool withData;
        size_t size;
        // The page commitments expected from the stub; an empty list means that the upload was
        // refused.
        std::vector<std::array<int32_t, 6>> commits;
        uint64_t uploads;
    };
    // A tile index becomes a pixel offset by multiplying by 16, so tile (1,1) starts at (16,16).
    // Passing no data releases the page and uploads nothing. Level 2 is past the sparse levels,
    // column 4 past the last column 3, and -1 before the first. The smallest size accepted is 72 *
    // 15 + 64 = 1144 bytes, so 1143 is refused before anything is committed.
    const Case cases[] = {
        {1, 1, 0, true, data.size(), {{0, 16, 16, 16, 16, 1}}, 1},
        // Level 1 is 32 x 16: the second tile is its right half.
        {1, 0, 1, true, data.size(), {{1, 16, 0, 16, 16, 1}}, 1},
        {0, 0, 0, false, 0, {{0, 0, 0, 16, 16, 0}}, 0},
        {0, 0, 2, true, data.size(), {}, 0},
        {4, 0, 0, true, data.size(), {}, 0},
        {-1, 0, 0, true, data.size(), {}, 0},
        // The last row needs no padding, but every pixel of it.
        {0, 0, 0, true, size_t(kRowBytes) * 15 + 16 * 4, {{0, 0, 0, 16, 16, 1}}, 1},
        {0, 0, 0, true, size_t(kRowBytes) * 15 + 16 * 4 - 1, {}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "tile " << c.tileX << "," << c.tileY << " level " << c.level);
        // Both the recorded commitments and the call counter start afresh for each row, so neither
        // carries over.
        g_SparseCommits.clear();
        GLCallCounterGLES counter(api);
        m_Device->UploadSparseTextureTile(texture, c.tileX, c.tileY, c.level, c.withData ? data.data() : nullptr,
                                          c.size, kRowBytes);
        EXPECT_EQ(g_SparseCommits, c.commits);
        EXPECT_EQ(counter.Count(kGLFunction_glTexSubImage2D), c.uploads);
    }

    // A size that is not a whole number of tiles cannot be made: one-pixel tiles, no record.
    const TextureID uneven = m_Device->CreateTextureID();
    // 40 is two and a half pages wide, which rules the texture out although its height of 32 fits.
    const SparseTextureTileSize unevenTile = m_Device->CreateSparseTexture(uneven, 40, 32, kRGBA32, 1);
    EXPECT_EQ(unevenTile.width, 1);
    EXPECT_EQ(unevenTile.height, 1);
    // Deleting forgets the record, and without the capability nothing is recorded either.
    m_Device->DeleteTexture(texture);
    caps.hasSparseTextures = false;
    const TextureID plain = m_Device->CreateTextureID();
    EXPECT_EQ(m_Device->CreateSparseTexture(plain, 64, 32, kRGBA32, 1).width, 1);
    g_SparseCommits.clear();
    // None of the three ids has a tile record: the first was deleted and the other two never got
    // one. The uploads must return without committing a page.
    for (TextureID id : {texture, uneven, plain})
        m_Device->UploadSparseTextureTile(id, 0, 0, 0, data.data(), data.size(), kRowBytes);
    EXPECT_TRUE(g_SparseCommits.empty());

    caps.hasSparseTextures = hadSparseTextures;
    // Puts the whole table back, which undoes the four replacements at once. The checks above are
    // all non-fatal, so this line is reached even when one of them fails.
    api.gl = g_RealSparseFunctions;
}
