// GUI textures drawn through a camera's GUI layer on the OpenGL ES device (Mesa's software
// rasteriser) into a 320 x 240 target: coverage and snapped edges read back as pixels, the
// texture scale of padded storage, the vertices handed to the dynamic buffer, and DrawGUITexture.
#include "Runtime/Camera/GUIElement.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Camera/FullScreenDrawGLESTestSupport.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Textures/Texture2D.h"
#include "Testing/RecordingGfxDevice/RecordingDynamicVBO.h"

namespace guielementtest
{
using namespace fullscreentest;
using glestest::ExpectPixelNear;

// Sides that divide evenly by four keep the centred half-size elements on whole pixels: 160 - 80 =
// 80 and 160 + 80 = 240 across, 120 - 60 = 60 and 120 + 60 = 180 up. The vertex checks can
// therefore compare positions exactly.
constexpr int32_t kWidth = 320;
constexpr int32_t kHeight = 240;
// The alpha of 1 matters: a pixel no element touched must read back as kBlack, whose alpha is 255.
const float kBlackColor[4] = {0.0f, 0.0f, 0.0f, 1.0f};
const Pixel kBlack = {0, 0, 0, 255};
const Pixel kWhite = {255, 255, 255, 255};

// The fixture creates its components by class name, so the GUI classes must be registered along
// with those of the base fixture.
void RegisterGUIDrawingClasses(ClassRegistry& registry)
{
    RegisterFullScreenDrawClasses(registry);
    RegisterGUIElementClasses(registry);
}

// Laid over the raw bytes of a recorded chunk, so order and size must match what the drawing code
// writes: 12 bytes of position, 4 of colour and 8 of texture coordinates, a stride of 24.
struct GUIVertexRecord
{
    float x, y, z;
    ColorRGBA32 color;
    float u, v;
};

// Gives each test a camera with a GUI layer that draws into an off-screen target. Tests call the
// layer's render directly, without a render of the camera, so the target holds nothing but the
// clear colour and the GUI elements.
class GUIElementGLESTest : public FullScreenDrawGLESTest
{
protected:
    GUIElementGLESTest() : FullScreenDrawGLESTest(&RegisterGUIDrawingClasses) {}
    void SetUp() override
    {
        FullScreenDrawGLESTest::SetUp();
        // A fatal assertion in the base set-up leaves only that function, so without this check
        // the code below would go on with a set-up that had failed.
        if (HasFatalFailure())
            return;
        // The capabilities are process-wide and a test may overwrite them, so they are copied
        // before the test body runs and written back in TearDown.
        m_SavedCaps = GetGraphicsCaps();
        m_Target = &NewRenderTexture(kWidth, kHeight, RenderTexture::kDepthFormatNone);
        Kolvi::GameObject& eye = CreateGameObject("Eye", {"Transform", "Camera", "GUILayer"});
        m_LayerCamera = eye.QueryComponent<Camera>();
        // The target supplies the pixel viewport, so element fractions are taken of 320 x 240.
        m_LayerCamera->SetTargetTexture(PPtr<RenderTexture>(m_Target->GetInstanceID()));
        m_Layer = eye.QueryComponent<GUILayer>();
        m_White = &SolidTexture(4, 4, ColorRGBA32(255, 255, 255, 255));
    }
    void TearDown() override
    {
        GetGraphicsCaps() = m_SavedCaps;
        FullScreenDrawGLESTest::TearDown();
    }

    Texture2D& SolidTexture(int32_t width, int32_t height, ColorRGBA32 color, uint32_t flags = 0)
    {
        Texture2D& texture = *CreateObject<Texture2D>(kMemBaseObject);
        texture.Reset();
        EXPECT_TRUE(texture.InitTexture(width, height, kTexFormatRGBA32, flags));
        texture.SetFilterMode(0);
        // One colour in each texel makes the sampled result independent of the texture
        // coordinates, so a pixel read back tells only whether it was covered and by which
        // element.
        const std::vector<ColorRGBA32> texels(size_t(width) * size_t(height), color);
        texture.SetPixels32(0, texels.data(), int32_t(texels.size()));
        texture.Apply(false, false);
        return texture;
    }
    // An opaque element of the texture, centred at (x, y) of the viewport, w by h of it.
    GUITexture& NewElement(Texture2D& texture, float x, float y, float w, float h, float z = 0.0f)
    {
        // Creating the component queues its registration, and the next RenderLayer applies the
        // queue before drawing. A test therefore needs no step of its own between making an
        // element and rendering it.
        Kolvi::GameObject& owner = CreateGameObject("Element", {"Transform", "GUITexture"});
        owner.QueryTransform()->SetLocalPosition(Vector3f(x, y, z));
        owner.QueryTransform()->SetLocalScale(Vector3f(w, h, 1.0f));
        GUITexture& element = *owner.QueryComponent<GUITexture>();
        element.SetTexture(&texture);
        // Replaces the default tint of 0.5 in each channel, so that a white texture is expected to
        // read back as full white.
        element.SetColor(ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
        return element;
    }
    void RenderLayer()
    {
        // Cleared on each call, so a test that renders twice cannot mistake pixels of the first
        // pass for output of the second.
        Fill(*m_Target, kBlackColor);
        m_Layer->RenderGUILayer();
    }
    Pixel TargetAt(int32_t x, int32_t y) { return At(*m_Target, x, y); }
    // Later draws go into chunks the test can read.
    RecordingDynamicVBO& RecordDynamicBuffer()
    {
        SetDynamicVBOFactory([](GfxDevice&, uint32_t, uint32_t, uint32_t) -> std::unique_ptr<DynamicVBO> {
            return std::make_unique<RecordingDynamicVBO>();
        });
        // The order matters: the factory is set first, then the current buffer is dropped, so that
        // the next GetDynamicVBO has to make a new one through the factory. The cast below relies
        // on that.
        Device().ReleaseDynamicVBO();
        return *static_cast<RecordingDynamicVBO*>(Device().GetDynamicVBO());
    }
    static const GUIVertexRecord* VerticesOf(const RecordedDynamicVBOChunk& chunk)
    {
        return reinterpret_cast<const GUIVertexRecord*>(chunk.vertices.data());
    }
    static Vector4f MainTextureScaleOffset(const ShaderPropertySheet& sheet)
    {
        const int32_t offset = sheet.FindProperty(PropertyNameToId("_MainTex"));
        // No real scale is negative, so a sheet without the property fails the comparisons in the
        // calling test instead of passing by chance.
        if (offset < 0)
            return Vector4f(-1.0f, -1.0f, -1.0f, -1.0f);
        // The texture entry holds only the position of its scale and offset vector in the sheet: x
        // and y are the scale, z and w the offset.
        const ShaderVector4& st = sheet.GetVector(sheet.GetTexture(offset).stOffset);
        return Vector4f(st.x, st.y, st.z, st.w);
    }

    GraphicsCaps m_SavedCaps;
    RenderTexture* m_Target = nullptr;
    Camera* m_LayerCamera = nullptr;
    GUILayer* m_Layer = nullptr;
    Texture2D* m_White = nullptr;
};

TEST_F(GUIElementGLESTest, FullScaleAtTheCentreCoversTheViewportAndAnInsetMovesEachEdgeByItsPixels)
{
    GUITexture& element = NewElement(*m_White, 0.5f, 0.5f, 1.0f, 1.0f);
    RenderLayer();
    // The four corner pixels catch a rectangle that falls one pixel short on any side, which the
    // centre alone would not show.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{kWidth - 1, 0}, std::pair{0, kHeight - 1},
                               std::pair{kWidth - 1, kHeight - 1}, std::pair{kWidth / 2, kHeight / 2}})
        ExpectPixelNear(TargetAt(x, y), kWhite);

    // The inset's position is added to the rectangle's corner and its size to the rectangle's
    // size, so pulling the right edge in by 10 takes a width of -20: 0 + 10 = 10 on the left, 10 +
    // (320 - 20) = 310 on the right. Vertically the edges are 10 and 230.
    element.SetPixelInset(Rectf(10.0f, 10.0f, -20.0f, -20.0f));
    RenderLayer();
    // Each pair straddles one edge. Pixel n spans n to n + 1, so edges at 10 and 310 make 10 the
    // first covered column and 309 the last.
    const struct
    {
        int32_t x, y;
        bool inside;
    } probes[] = {{9, 120, false},  {10, 120, true},  {309, 120, true},  {310, 120, false},
                  {160, 9, false},  {160, 10, true},  {160, 229, true},  {160, 230, false}};
    for (const auto& probe : probes)
    {
        SCOPED_TRACE(testing::Message() << probe.x << ", " << probe.y);
        ExpectPixelNear(TargetAt(probe.x, probe.y), probe.inside ? kWhite : kBlack);
    }
}

TEST_F(GUIElementGLESTest, AnEdgeHalfWayAcrossAPixelSnapsToTheNextOne)
{
    GUITexture& element = NewElement(*m_White, 0.5f, 0.5f, 1.0f, 1.0f);
    // Left edge at 2.5, right edge at 102.5.
    element.SetPixelInset(Rectf(2.5f, 0.0f, -220.0f, 0.0f));
    RenderLayer();
    // Both edges round up, 2.5 to 3 and 102.5 to 103, so the width of 100 is kept and columns 3 to
    // 102 are covered.
    ExpectPixelNear(TargetAt(2, 120), kBlack);
    ExpectPixelNear(TargetAt(3, 120), kWhite);
    ExpectPixelNear(TargetAt(102, 120), kWhite);
    ExpectPixelNear(TargetAt(103, 120), kBlack);
}

TEST_F(GUIElementGLESTest, TheHigherDepthIsDrawnOnTop)
{
    Texture2D& red = SolidTexture(4, 4, ColorRGBA32(255, 0, 0, 255));
    Texture2D& blue = SolidTexture(4, 4, ColorRGBA32(0, 0, 255, 255));
    // The two elements overlap at the centre, where drawing in order of creation would leave red
    // on top. The probe at (5, 5) lies outside red's 80 to 240 by 60 to 180 and shows that blue
    // covers the rest.
    NewElement(blue, 0.5f, 0.5f, 1.0f, 1.0f, 2.0f);
    NewElement(red, 0.5f, 0.5f, 0.5f, 0.5f, 1.0f);
    RenderLayer();
    // Made later but nearer the back.
    ExpectPixelNear(TargetAt(kWidth / 2, kHeight / 2), kBlue);
    ExpectPixelNear(TargetAt(5, 5), kBlue);
}

TEST_F(GUIElementGLESTest, AnElementOnALayerTheCameraDoesNotRenderIsNotDrawn)
{
    GUITexture& element = NewElement(*m_White, 0.5f, 0.5f, 1.0f, 1.0f);
    element.GetGameObject().SetLayer(2);
    RenderLayer();
    // Layer 2 is drawn, only never hit.
    ExpectPixelNear(TargetAt(kWidth / 2, kHeight / 2), kWhite);
    // Clears just the bit of layer 2. The render before it proved that the element can be drawn,
    // so black afterwards can only come from the mask.
    m_LayerCamera->SetCullingMask(~(1u << 2));
    RenderLayer();
    ExpectPixelNear(TargetAt(kWidth / 2, kHeight / 2), kBlack);
}

TEST_F(GUIElementGLESTest, TheLayerPutsTheSRGBWriteStateBackAfterDrawing)
{
    NewElement(*m_White, 0.5f, 0.5f, 1.0f, 1.0f);
    RecordingDynamicVBO& recorded = RecordDynamicBuffer();
    // Both states are needed: a layer that simply left sRGB writing off would pass with false, and
    // one that always switched it on would pass with true.
    for (const bool saved : {true, false})
    {
        SCOPED_TRACE(saved);
        Device().SetSRGBWrite(saved);
        // Counting chunks around the render keeps the state check from passing merely because
        // nothing was drawn.
        const size_t before = recorded.GetChunks().size();
        RenderLayer();
        EXPECT_EQ(Device().GetSRGBWrite(), saved);
        ASSERT_EQ(recorded.GetChunks().size(), before + 1);
        EXPECT_EQ(recorded.GetChunks().back().drawCount, 1u) << "the element was drawn in between";
    }
}

TEST_F(GUIElementGLESTest, TheElementsVerticesAreTheNineSliceGridEvenWithoutBordersInTheResetTint)
{
    GUITexture& element = NewElement(*m_White, 0.5f, 0.5f, 0.5f, 0.5f);
    // Undoes the white tint of NewElement but keeps the texture, so the element still draws.
    element.Reset();
    RecordingDynamicVBO& recorded = RecordDynamicBuffer();
    RenderLayer();
    ASSERT_EQ(recorded.GetChunks().size(), 1u);
    const RecordedDynamicVBOChunk& chunk = recorded.GetChunks()[0];
    EXPECT_EQ(chunk.stride, 24u);
    ASSERT_EQ(chunk.verticesWritten, 16u);
    // Nine cells of two triangles with three indices each: 9 * 2 * 3 = 54.
    ASSERT_EQ(chunk.indicesWritten, 54u);
    EXPECT_EQ(chunk.drawChannelMask, 13u);
    // Vertices run in rows of four from the bottom, and the cell whose lower-left vertex is i uses
    // i, i + 4, i + 1 and i + 1, i + 4, i + 5. Cells start at 0, 1, 2, 4, 5, 6, 8, 9 and 10; 3 and
    // 7 are skipped because they end a row.
    const std::vector<uint16_t> nineSlice = {0, 4, 1, 1, 4, 5,     1, 5, 2,   2, 5, 6,   2, 6, 3,   3, 6, 7,
                                             4, 8, 5, 5, 8, 9,     5, 9, 6,   6, 9, 10,  6, 10, 7,  7, 10, 11,
                                             8, 12, 9, 9, 12, 13,  9, 13, 10, 10, 13, 14, 10, 14, 11, 11, 14, 15};
    EXPECT_EQ(std::vector<uint16_t>(chunk.indices.begin(), chunk.indices.begin() + 54), nineSlice);
    const GUIVertexRecord* vertices = VerticesOf(chunk);
    // Pixels 80..240 across, 60..180 up; zero borders repeat the outer columns and rows.
    const float xs[4] = {80, 80, 240, 240}, ys[4] = {60, 60, 180, 180};
    // The coordinates repeat together with the positions, so the eight outer cells have no area
    // and the middle cell alone shows the whole texture.
    const float us[4] = {0, 0, 1, 1}, vs[4] = {0, 0, 1, 1};
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
        {
            SCOPED_TRACE(testing::Message() << "row " << row << " column " << column);
            const GUIVertexRecord& vertex = vertices[4 * row + column];
            EXPECT_EQ(vertex.x, xs[column]);
            EXPECT_EQ(vertex.y, ys[row]);
            EXPECT_EQ(vertex.z, 0.0f);
            EXPECT_EQ(vertex.u, us[column]);
            EXPECT_EQ(vertex.v, vs[row]);
            // 0.5 * 255 = 127.5, which becomes 128.
            EXPECT_EQ(vertex.color, ColorRGBA32(128, 128, 128, 128));
        }
}

TEST_F(GUIElementGLESTest, BordersKeepTheirPixelsAndTheirShareOfTheTexture)
{
    Texture2D& texture = SolidTexture(16, 8, ColorRGBA32(255, 255, 255, 255));
    GUITexture& element = NewElement(texture, 0.5f, 0.5f, 0.5f, 0.5f);
    // Four different widths on a texture with unequal sides, so that swapping two borders or the
    // two axes changes an expected value.
    element.SetBorders(4, 2, 1, 3);
    RecordingDynamicVBO& recorded = RecordDynamicBuffer();
    RenderLayer();
    ASSERT_EQ(recorded.GetChunks().size(), 1u);
    const GUIVertexRecord* vertices = VerticesOf(recorded.GetChunks()[0]);
    // Borders are screen pixels counted inwards from each edge: 80 + 4 = 84, 240 - 2 = 238, 60 + 3
    // = 63 from the bottom and 180 - 1 = 179 from the top.
    const float xs[4] = {80, 84, 238, 240}, ys[4] = {60, 63, 179, 180};
    // The same pixel counts divided by the texture's size give the coordinates: 4 / 16 = 0.25 and
    // 1 - 2 / 16 = 0.875 across, 3 / 8 = 0.375 and 1 - 1 / 8 = 0.875 up.
    const float us[4] = {0.0f, 4.0f / 16.0f, 1.0f - 2.0f / 16.0f, 1.0f};
    const float vs[4] = {0.0f, 3.0f / 8.0f, 1.0f - 1.0f / 8.0f, 1.0f};
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
        {
            SCOPED_TRACE(testing::Message() << "row " << row << " column " << column);
            const GUIVertexRecord& vertex = vertices[4 * row + column];
            EXPECT_EQ(vertex.x, xs[column]);
            EXPECT_EQ(vertex.y, ys[row]);
            EXPECT_FLOAT_EQ(vertex.u, us[column]);
            EXPECT_FLOAT_EQ(vertex.v, vs[row]);
        }
    // Wider than half the rectangle: the cells fold over, nothing clamps them.
    element.SetBorders(120, 100, 0, 0);
    RenderLayer();
    const GUIVertexRecord* folded = VerticesOf(recorded.GetChunks().back());
    // The inner columns cross: 80 + 120 = 200 for the left border and 240 - 100 = 140 for the
    // right one.
    EXPECT_EQ(folded[1].x, 200.0f);
    EXPECT_EQ(folded[2].x, 140.0f);
}

TEST_F(GUIElementGLESTest, APaddedPowerOfTwoCopyIsScaledBackToTheImage)
{
    // Must be changed before the texture is made, since the padded storage checked below is chosen
    // while the texture is set up: 100 x 60 goes into 128 x 64.
    GetGraphicsCaps().npotSupport = 0;
    Texture2D& padded = SolidTexture(100, 60, ColorRGBA32(255, 255, 255, 255));
    ASSERT_EQ(padded.GetGLWidth(), 128);
    ASSERT_EQ(padded.GetGLHeight(), 64);
    GUITexture& element = NewElement(padded, 0.5f, 0.5f, 1.0f, 1.0f);
    // No render has happened yet; setting the texture in NewElement is enough to build the sheet.
    ASSERT_NE(element.GetPropertySheet(), nullptr);
    const Vector4f st = MainTextureScaleOffset(*element.GetPropertySheet());
    // The image's share of the storage: 100 / 128 = 0.78125 and 60 / 64 = 0.9375.
    EXPECT_FLOAT_EQ(st.x, 0.78125f);
    EXPECT_FLOAT_EQ(st.y, 0.9375f);
    EXPECT_EQ(st.z, 0.0f);
    EXPECT_EQ(st.w, 0.0f);

    // Restored before the second texture is made. It has the same 100 x 60 image, so a different
    // scale can come only from how it is stored.
    GetGraphicsCaps() = m_SavedCaps;
    Texture2D& exact = SolidTexture(100, 60, ColorRGBA32(255, 255, 255, 255));
    element.SetTexture(&exact);
    const Vector4f unscaled = MainTextureScaleOffset(*element.GetPropertySheet());
    EXPECT_EQ(unscaled.x, 1.0f) << "sampled at its own size";
    EXPECT_EQ(unscaled.y, 1.0f);
}

TEST_F(GUIElementGLESTest, WithoutATextureOrAChunkNothingIsDrawn)
{
    GUITexture& element = NewElement(*m_White, 0.5f, 0.5f, 1.0f, 1.0f);
    RecordingDynamicVBO& recorded = RecordDynamicBuffer();
    recorded.refuseChunks = true;
    RenderLayer();
    // Holds whether or not the recorder keeps an entry for a refused request; what counts is that
    // no entry was drawn.
    for (const RecordedDynamicVBOChunk& chunk : recorded.GetChunks())
        EXPECT_EQ(chunk.drawCount, 0u);

    recorded.refuseChunks = false;
    // The element stays registered and the buffer grants chunks again, so an unchanged count shows
    // that the texture is tested before a chunk is requested.
    const size_t before = recorded.GetChunks().size();
    element.SetTexture(nullptr);
    RenderLayer();
    EXPECT_EQ(recorded.GetChunks().size(), before) << "no texture: no chunk asked for";
}

TEST_F(GUIElementGLESTest, DrawGUITextureDrawsAQuadOrANineSliceGridAndRefusesANullTexture)
{
    RecordingDynamicVBO& recorded = RecordDynamicBuffer();
    const ColorRGBA32 tint(10, 20, 30, 40);
    Fill(*m_Target, kBlackColor);
    // The direct call below runs outside a layer render, so the test has to set up the pixel
    // coordinates itself.
    LoadPixelMatrix(Rectf(0.0f, 0.0f, float(kWidth), float(kHeight)), Device(), true, false);
    DrawGUITexture(Rectf(10.0f, 20.0f, 30.0f, 40.0f), m_White, tint, nullptr);
    ASSERT_EQ(recorded.GetChunks().size(), 1u);
    const RecordedDynamicVBOChunk& quad = recorded.GetChunks()[0];
    ASSERT_EQ(quad.verticesWritten, 4u);
    ASSERT_EQ(quad.indicesWritten, 6u);
    // Vertices 0 and 1 are the bottom corners and 2 and 3 the top ones, each pair from left to
    // right; the two triangles share the edge from 1 to 2.
    EXPECT_EQ(std::vector<uint16_t>(quad.indices.begin(), quad.indices.begin() + 6),
              (std::vector<uint16_t>{0, 2, 1, 1, 2, 3}));
    EXPECT_EQ(quad.drawCount, 1u);
    // The rectangle starts at (10, 20) and measures 30 x 40, so its right edge is at 40 and its
    // bottom edge at 60.
    const GUIVertexRecord* corners = VerticesOf(quad);
    // y grows downwards: the first vertex is the lower-left of the texture at the bottom edge.
    const GUIVertexRecord expected[4] = {{10, 60, 0, tint, 0, 0}, {40, 60, 0, tint, 1, 0},
                                         {10, 20, 0, tint, 0, 1}, {40, 20, 0, tint, 1, 1}};
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(corners[i].x, expected[i].x);
        EXPECT_EQ(corners[i].y, expected[i].y);
        EXPECT_EQ(corners[i].u, expected[i].u);
        EXPECT_EQ(corners[i].v, expected[i].v);
        EXPECT_EQ(corners[i].color, tint);
    }

    // Borders of one pixel are enough to switch from the quad to the full grid of 16 vertices and
    // 54 indices.
    DrawGUITexture(Rectf(10.0f, 20.0f, 30.0f, 40.0f), m_White, 1, 1, 1, 1, tint, nullptr);
    ASSERT_EQ(recorded.GetChunks().size(), 2u);
    EXPECT_EQ(recorded.GetChunks()[1].verticesWritten, 16u);
    EXPECT_EQ(recorded.GetChunks()[1].indicesWritten, 54u);

    // Emptied first, so the count below covers this one call.
    m_Log.Clear();
    DrawGUITexture(Rectf(10.0f, 20.0f, 30.0f, 40.0f), nullptr, tint, nullptr);
    EXPECT_EQ(m_Log.CountMessage("DrawGUITexture: texture is null"), 1u);
    // The null texture is turned away before any chunk is requested, so the count stays at the two
    // earlier draws.
    EXPECT_EQ(recorded.GetChunks().size(), 2u);
}
} // namespace guielementtest
