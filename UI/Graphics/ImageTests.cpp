// Images and raw images on real canvases over real sprites and textures: the geometry of every
// drawing mode read from the vertex helper, the pixels per unit and layout answers, the alpha hit
// test, the stored-value repair after loading, the raw image's uv rectangle, and the guard that
// keeps a tiling that would never end from building without bound.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Runtime/Scripting/Serialize/ScriptFieldTransfer.h"
#include "Runtime/Serialize/Json/JsonTestSupport.h"
#include "UI/Graphics/Image.h"
#include "UI/Graphics/RawImage.h"
#include "UI/Graphics/VertexHelper.h"
#include "UI/Testing/GraphicTestFixture.h"

namespace KolviEngine::UI {

// The ImageTest constructor hands this to GraphicTest, so RawImageTest, which derives from
// ImageTest, runs under the same assembly name.
constexpr const char* kImageTestAssembly = "ImageTests.dll";

namespace {

using Testing::NewSprite;
using Testing::NewTexture;

// One vertex as the tests compare it: position x, y and texture coordinate u, v.
struct Corner
{
    // Positions are relative to the pivot of the rectangle, so a centred pivot gives negative
    // ones. u and v are fractions of the whole texture, not of the sprite.
    float x, y, u, v;
};

// Each test gets its own canvas, puts a graphic on it with NewImage, changes properties and
// compares what Build returns. Only vertices are compared, so the triangle indices of a mesh are
// outside what these tests prove.
class ImageTest : public Testing::GraphicTest
{
protected:
    // Googletest constructs a fixture object for each test, so the canvas made here never carries
    // state from one test into the next.
    ImageTest() : GraphicTest(kImageTestAssembly) { m_Canvas = NewCanvas("canvas"); }

    // An image on the canvas over (0, 0, width, height) of it, pivot at the lower-left corner.
    sr::Ref<Image> NewImage(float width, float height, Sprite* sprite, ImageType type = ImageType::Simple)
    {
        // The object name matters: the unreadable texture test looks for 'image' in the logged
        // error.
        sr::Ref<Image> image = NewGraphic<Image>("image", m_Canvas);
        Place(image->get_gameObject().Get(), 0, 0, width, height);
        image->set_sprite(sprite);
        image->set_type(type);
        return image;
    }
    // Calls OnPopulateMesh directly on a fresh helper, so no frame has to run and dirty marks play
    // no part: the result follows from the property values at the moment of the call. Tests that
    // care about the renderer's own geometry use Frame instead.
    static std::vector<Corner> Build(Graphic& graphic)
    {
        const sr::Ref<VertexHelper> helper = sr::New<VertexHelper>();
        graphic.OnPopulateMesh(helper.Get());
        std::vector<Corner> corners;
        for (int32_t i = 0; i < helper->GetVertexCount(); ++i)
        {
            UIVertex vertex;
            helper->ReadVertex(vertex, i);
            corners.push_back({vertex.position.x, vertex.position.y, vertex.uv0.x, vertex.uv0.y});
        }
        // The corners are plain copies by now, so nothing returned depends on the disposed helper.
        helper->Dispose();
        return corners;
    }
    // The four corners of a quad from (x0, y0) to (x1, y1) in quad order.
    static std::vector<Corner> QuadCorners(float x0, float y0, float x1, float y1, float u0, float v0, float u1,
                                           float v1)
    {
        // The order is lower left, upper left, upper right, lower right. Tests that index a quad
        // directly count on it: in quad q the upper right corner is corners[q * 4 + 2].
        return {{x0, y0, u0, v0}, {x0, y1, u0, v1}, {x1, y1, u1, v1}, {x1, y0, u1, v0}};
    }
    // Compares only the window that starts at first, which counts vertices and not quads: 16 is
    // the fifth quad. Surplus vertices go unnoticed, so a test that cares about the count has to
    // assert the size itself.
    static void ExpectCorners(const std::vector<Corner>& actual, const std::vector<Corner>& expected, size_t first = 0)
    {
        // A fatal assertion leaves only this helper, not the calling test, which goes on with its
        // next line. It does keep the loop below from reading past the end.
        ASSERT_GE(actual.size(), first + expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
        {
            const Corner& a = actual[first + i];
            const Corner& e = expected[i];
            EXPECT_FLOAT_EQ(a.x, e.x) << "vertex " << first + i;
            EXPECT_FLOAT_EQ(a.y, e.y) << "vertex " << first + i;
            EXPECT_FLOAT_EQ(a.u, e.u) << "vertex " << first + i;
            EXPECT_FLOAT_EQ(a.v, e.v) << "vertex " << first + i;
        }
    }
    Canvas& CanvasComponent() { return *m_Canvas->GetComponent<Canvas>(); }

    GameObject* m_Canvas = nullptr;
};

// Bordered 64 x 64 sprite: 8 pixels each side, 100 pixels per unit.
sr::Ref<Sprite> BorderedSprite(Vector4 border = Vector4(8, 8, 8, 8), int32_t size = 64)
{
    // At 100 pixels per unit on a canvas with reference 100, one sprite pixel is one unit. With
    // the defaults a border of 8 in 64 pixels puts the inner texture coordinates at 8 / 64 = 0.125
    // and 0.875. With size 16 the two borders meet and the inner area is empty.
    return NewSprite(size, size, 100, border);
}

// Origins mean different things for different methods, so a real change of method must drop the
// old origin, while assigning the current method again must not.
TEST_F(ImageTest, FillSettersClampTheAmountAndANewMethodPutsTheOriginBack)
{
    // No sprite is needed, since the setters are checked through their getters and nothing is
    // drawn.
    const sr::Ref<Image> image = NewImage(10, 10, nullptr);
    image->set_fillAmount(1.5f);
    EXPECT_EQ(image->get_fillAmount(), 1.0f);
    image->set_fillAmount(-1.0f);
    EXPECT_EQ(image->get_fillAmount(), 0.0f);

    image->set_fillOrigin(3);
    // This relies on a new image starting out with Radial360. With another default the call would
    // be a real change and would set the origin to 0.
    image->set_fillMethod(FillMethod::Radial360);
    EXPECT_EQ(image->get_fillOrigin(), 3) << "the same method keeps the origin";
    image->set_fillMethod(FillMethod::Horizontal);
    EXPECT_EQ(image->get_fillOrigin(), 0);
}

// Each callback appends its own letter, so one string shows which kinds of rebuild a setter asked
// for, how often and in what order. An empty string means that the setter marked nothing.
TEST_F(ImageTest, DrawingSettersMarkOnlyTheGeometryAndOnlyForADifferentValue)
{
    const sr::Ref<Image> image = NewImage(10, 10, BorderedSprite().Get());
    std::string marks;
    const sr::Ref<DirtyCallback> layout = DirtyCallback::FromLambda([&marks] { marks += 'L'; });
    const sr::Ref<DirtyCallback> geometry = DirtyCallback::FromLambda([&marks] { marks += 'G'; });
    const sr::Ref<DirtyCallback> material = DirtyCallback::FromLambda([&marks] { marks += 'M'; });
    image->RegisterDirtyLayoutCallback(layout.Get());
    image->RegisterDirtyVerticesCallback(geometry.Get());
    image->RegisterDirtyMaterialCallback(material.Get());
    struct Case
    {
        const char* what;
        void (*change)(Image&);
        const char* expected;
    };
    // The rows run in order on one image and build on each other: "same type" is only a repeat
    // because the row before it set Sliced, and the second fill amount only because 0.5 is already
    // stored. Moving a row can change what it should expect.
    const Case cases[] = {
        {"type", [](Image& i) { i.set_type(ImageType::Sliced); }, "G"},
        {"same type", [](Image& i) { i.set_type(ImageType::Sliced); }, ""},
        {"preserve aspect", [](Image& i) { i.set_preserveAspect(true); }, "G"},
        {"fill centre", [](Image& i) { i.set_fillCenter(false); }, "G"},
        {"fill method", [](Image& i) { i.set_fillMethod(FillMethod::Vertical); }, "G"},
        {"fill amount", [](Image& i) { i.set_fillAmount(0.5f); }, "G"},
        {"same fill amount after clamping", [](Image& i) { i.set_fillAmount(0.5f); }, ""},
        {"clockwise", [](Image& i) { i.set_fillClockwise(false); }, "G"},
        {"origin", [](Image& i) { i.set_fillOrigin(1); }, "G"},
        {"alpha threshold", [](Image& i) { i.set_alphaHitTestMinimumThreshold(0.5f); }, ""},
    };
    for (const Case& c : cases)
    {
        // Without this the marks of earlier rows would pile up in the string and each row would be
        // compared with the whole history.
        marks.clear();
        c.change(*image);
        EXPECT_EQ(marks, c.expected) << c.what;
    }
    // The threshold affects hit tests and not the drawing, so it marks nothing, but the value must
    // still have been stored.
    EXPECT_EQ(image->get_alphaHitTestMinimumThreshold(), 0.5f);
}

// Sliced is asked for on purpose: without a sprite there are no borders to slice, and the type
// must have no influence on the plain quad.
TEST_F(ImageTest, WithoutASpriteTheImageIsTheDefaultQuadOverWhite)
{
    const sr::Ref<Image> image = NewImage(40, 20, nullptr, ImageType::Sliced);
    ExpectCorners(Build(*image), QuadCorners(0, 0, 40, 20, 0, 0, 1, 1));
    // The cast brings both pointers to the same type, so this compares the identity of the texture
    // objects.
    EXPECT_EQ(image->GetMainTexture().Get(), static_cast<Texture*>(InternalCalls::Texture2D_get_whiteTexture().Get()));
}

// Origin 0 fills from the left or the bottom, origin 1 from the right or the top. The cut has to
// move the texture coordinates with the positions, or the sprite would be squeezed rather than
// cut.
TEST_F(ImageTest, HorizontalAndVerticalFillsCutThePositionsAndTheTextureCoordinatesByTheAmount)
{
    // The sprite is the middle half of its texture: u runs 0.25 to 0.75.
    const sr::Ref<Texture2D> texture = NewTexture(64, 64);
    // The sprite covers pixels 16 to 48 of 64. With a quarter filled from the left, x ends at 25
    // and u at 0.25 + 0.5 * 0.25 = 0.375, a quarter of the sprite's own range and not of the
    // texture's.
    const sr::Ref<Image> image = NewImage(100, 100, NewSprite(texture.Get(), Rect(16, 0, 32, 64), 100).Get(),
                                          ImageType::Filled);
    image->set_fillAmount(0.25f);
    struct Case
    {
        FillMethod method;
        int32_t origin;
        std::vector<Corner> expected;
    };
    const Case cases[] = {
        {FillMethod::Horizontal, 0, QuadCorners(0, 0, 25, 100, 0.25f, 0, 0.25f + 0.5f * 0.25f, 1)},
        {FillMethod::Horizontal, 1, QuadCorners(75, 0, 100, 100, 0.75f - 0.5f * 0.25f, 0, 0.75f, 1)},
        {FillMethod::Vertical, 0, QuadCorners(0, 0, 100, 25, 0.25f, 0, 0.75f, 0.25f)},
        {FillMethod::Vertical, 1, QuadCorners(0, 75, 100, 100, 0.25f, 0.75f, 0.75f, 1)},
    };
    for (const Case& c : cases)
    {
        // Packs both values into one number for the failure text: the last digit is the origin,
        // the digits before it the method.
        SCOPED_TRACE(int(c.method) * 10 + c.origin);
        image->set_fillMethod(c.method);
        // Must follow the method, because a change of method puts the origin back to 0 and would
        // undo it.
        image->set_fillOrigin(c.origin);
        const std::vector<Corner> corners = Build(*image);
        // ExpectCorners would let extra quads pass, so the count is checked first.
        ASSERT_EQ(corners.size(), 4u);
        ExpectCorners(corners, c.expected);
    }
}

// Covers the three outcomes for a radial piece: fully inside the fill and drawn whole, partly
// inside and cut, or outside and left out of the mesh.
TEST_F(ImageTest, RadialFillsDrawWholeQuartersCutOnesOrNothing)
{
    const sr::Ref<Image> image = NewImage(100, 100, NewSprite(64, 64, 100).Get(), ImageType::Filled);
    image->set_fillMethod(FillMethod::Radial360);
    // Radial360 works in four quadrants, so 0.25 * 4 = 1 fills exactly one of them. With origin 0
    // and clockwise filling it is the lower left, 0 to 50 each way, with the matching quarter of
    // the texture.
    image->set_fillAmount(0.25f);
    std::vector<Corner> corners = Build(*image);
    ASSERT_EQ(corners.size(), 4u) << "one quarter whole, the others skipped";
    ExpectCorners(corners, QuadCorners(0, 0, 50, 50, 0, 0, 0.5f, 0.5f));

    image->set_fillMethod(FillMethod::Radial90);
    // Radial90 treats the whole rectangle as its one quarter, so a full amount leaves the quad
    // uncut.
    image->set_fillAmount(1.0f);
    corners = Build(*image);
    ASSERT_EQ(corners.size(), 4u);
    ExpectCorners(corners, QuadCorners(0, 0, 100, 100, 0, 0, 1, 1));

    for (FillMethod method : {FillMethod::Horizontal, FillMethod::Radial90, FillMethod::Radial180, FillMethod::Radial360})
    {
        image->set_fillMethod(method);
        // Just under the limit of 0.001 the result must be no vertices at all rather than a
        // sliver. The method is set anew in each round, so one leftover image serves all of them.
        image->set_fillAmount(0.0009f);
        EXPECT_TRUE(Build(*image).empty()) << "below 0.001 nothing, method " << int(method);
    }

    // Half of Radial90 clockwise around the lower-left corner: the far corner moves onto the
    // diagonal, leaving the half above it.
    image->set_fillMethod(FillMethod::Radial90);
    // In a square, half of 90 degrees is the 45 degree diagonal. The lower right corner (100, 0)
    // slides up to (100, 100) and meets the upper right one, so the quad collapses into the
    // triangle above the diagonal while still having four vertices.
    image->set_fillAmount(0.5f);
    corners = Build(*image);
    ASSERT_EQ(corners.size(), 4u);
    ExpectCorners(std::vector<Corner>(corners.begin(), corners.begin() + 3),
                  {{0, 0, 0, 0}, {0, 100, 0, 1}, {100, 100, 1, 1}});
    // The moved corner is a computed one and gets a tolerance. The three untouched corners above
    // are compared as floats within a few units in the last place.
    EXPECT_NEAR(corners[3].x, 100, 1e-3);
    EXPECT_NEAR(corners[3].y, 100, 1e-3);
    EXPECT_NEAR(corners[3].v, 1, 1e-5);
}

// Nine quads of four vertices make 36. The border pieces keep their 8 units whatever the size of
// the rectangle, and only the middle stretches: 200 - 2 * 8 = 184 wide and 100 - 2 * 8 = 84 high.
TEST_F(ImageTest, ASlicedImageKeepsItsBordersAndLeavesOutTheCentreWhenAsked)
{
    const sr::Ref<Image> image = NewImage(200, 100, BorderedSprite().Get(), ImageType::Sliced);
    std::vector<Corner> corners = Build(*image);
    ASSERT_EQ(corners.size(), 36u);
    ExpectCorners(corners, QuadCorners(0, 0, 8, 8, 0, 0, 0.125f, 0.125f));
    // Column by column, bottom to top: the fifth quad is the centre.
    ExpectCorners(corners, QuadCorners(8, 8, 192, 92, 0.125f, 0.125f, 0.875f, 0.875f), 16);
    // Vertex 32 starts the ninth and last quad, the top right corner piece.
    ExpectCorners(corners, QuadCorners(192, 92, 200, 100, 0.875f, 0.875f, 1, 1), 32);

    // Leaving out the centre drops one quad, 36 - 4 = 32 vertices.
    image->set_fillCenter(false);
    corners = Build(*image);
    ASSERT_EQ(corners.size(), 32u);
    // The centre is the only piece whose lower left corner is at (8, 8), so looking at the first
    // vertex of each quad is enough to show that the right one is gone.
    for (size_t i = 0; i < corners.size(); i += 4)
        EXPECT_FALSE(corners[i].x == 8 && corners[i].y == 8) << "quad " << i / 4;
}

// Horizontal and vertical borders are scaled separately. Across, 4 + 12 = 16 has to fit into 8, so
// the factor is 8 / 16 = 0.5 and the borders become 2 and 6. Up and down, 8 + 8 fits into 100 and
// stays as it is.
TEST_F(ImageTest, SlicedBordersWiderThanTheRectangleShrinkByOneFactorAndNoBorderDrawsSimple)
{
    // Left 4 and right 12 in a rectangle 8 wide: both halved.
    const sr::Ref<Image> image = NewImage(8, 100, BorderedSprite(Vector4(4, 8, 12, 8)).Get(), ImageType::Sliced);
    const std::vector<Corner> corners = Build(*image);
    // The centre column has no width left, yet its quads are still emitted, so the count and the
    // quad indices below stay those of an ordinary sliced image.
    ASSERT_EQ(corners.size(), 36u);
    EXPECT_FLOAT_EQ(corners[2].x, 2.0f) << "left column";
    // Quads run column by column, three to a column, so quad 3 opens the centre column and quad 6
    // the right one.
    EXPECT_FLOAT_EQ(corners[3 * 4 + 0].x, 2.0f) << "centre column starts";
    EXPECT_FLOAT_EQ(corners[3 * 4 + 2].x, 2.0f) << "and ends";
    EXPECT_FLOAT_EQ(corners[6 * 4 + 2].x, 8.0f) << "right column";
    EXPECT_FLOAT_EQ(corners[1].y, 8.0f) << "the vertical borders fit and stay";

    // The type is still Sliced here. A sprite without borders must fall back to the single simple
    // quad.
    image->set_sprite(NewSprite(64, 64, 100).Get());
    ExpectCorners(Build(*image), QuadCorners(0, 0, 8, 100, 0, 0, 1, 1));
    // ExpectCorners looks only at the first four vertices, so a second build checks that there are
    // no more.
    EXPECT_EQ(Build(*image).size(), 4u);
}

// 40 / 16 = 2.5 gives three columns and 24 / 16 = 1.5 gives two rows, so six quads or 24 vertices.
// A tile over the edge is cut and not squeezed.
TEST_F(ImageTest, TilesRepeatTheInnerAreaAndCutTheLastRowAndColumn)
{
    // 16 pixel tiles over 40 x 24: columns 0-16, 16-32, 32-40, rows 0-16, 16-24.
    const sr::Ref<Image> image = NewImage(40, 24, NewSprite(16, 16, 100).Get(), ImageType::Tiled);
    std::vector<Corner> corners = Build(*image);
    ASSERT_EQ(corners.size(), 24u);
    ExpectCorners(corners, QuadCorners(0, 0, 16, 16, 0, 0, 1, 1));
    // The last quad is the top right tile, with 8 of 16 units left each way, so its texture
    // coordinates also stop at 0.5.
    ExpectCorners(corners, QuadCorners(32, 16, 40, 24, 0, 0, 0.5f, 0.5f), 20);

    // Borders covering the whole sprite: the centre is one tile over the area inside them.
    image->set_sprite(BorderedSprite(Vector4(8, 8, 8, 8), 16).Get());
    // The inner area of this sprite is 16 - 8 - 8 = 0 pixels wide, so a tile size taken from it
    // could never advance. The centre must become one quad from 8 to 92, with its texture
    // coordinates all at 8 / 16 = 0.5.
    Place(image->get_gameObject().Get(), 0, 0, 100, 100);
    corners = Build(*image);
    ASSERT_EQ(corners.size(), 36u) << "centre, two edges each way and four corners";
    ExpectCorners(corners, QuadCorners(8, 8, 92, 92, 0.5f, 0.5f, 0.5f, 0.5f));
}

// The sprite is twice as wide as high, so in a 100 x 100 rectangle the width stays 100 and the
// height drops to 50.
TEST_F(ImageTest, PreserveAspectFitsTheSpriteInsideTheRectangleAroundThePivot)
{
    const sr::Ref<Image> image = NewImage(100, 100, NewSprite(256, 128, 100).Get());
    Vector2 pivot(0.5f, 0.5f);
    // NewImage leaves the pivot at the lower left corner. Moving it to the centre makes the local
    // positions run from -50 to 50, and the lower height from -25 to 25.
    InternalCalls::RectTransform_INTERNAL_set_pivot(RectOf(image->get_gameObject().Get()), &pivot);
    image->set_preserveAspect(true);
    ExpectCorners(Build(*image), QuadCorners(-50, -25, 50, 25, 0, 0, 1, 1));
    // No fill amount is set, so this also relies on a new image being completely filled. The
    // aspect has to be kept on the filled path as well as on the simple one.
    image->set_type(ImageType::Filled);
    ExpectCorners(Build(*image), QuadCorners(-50, -25, 50, 25, 0, 0, 1, 1));
}

// The ratio is 200 / 100 = 2 with the canvas at 100 and 200 / 50 = 4 with it at 50. All sizes
// below are sprite pixels divided by that ratio.
TEST_F(ImageTest, PixelsPerUnitIsTheSpritesOverTheCanvasReferenceAndSizesFollowIt)
{
    const sr::Ref<Image> image = NewImage(10, 10, NewSprite(64, 32, 200, Vector4(8, 4, 8, 4)).Get());
    EXPECT_EQ(image->get_pixelsPerUnit(), 2.0f);
    CanvasComponent().set_referencePixelsPerUnit(50);
    EXPECT_EQ(image->get_pixelsPerUnit(), 4.0f);
    // Put back before the size checks, which count on a ratio of 2.
    CanvasComponent().set_referencePixelsPerUnit(100);

    // 64 / 2 = 32 and 32 / 2 = 16, written to the size of the rectangle transform.
    image->SetNativeSize();
    Vector2 size;
    InternalCalls::RectTransform_INTERNAL_get_sizeDelta(RectOf(image->get_gameObject().Get()), &size);
    EXPECT_EQ(std::make_pair(size.x, size.y), std::make_pair(32.0f, 16.0f)) << "half the sprite's pixels";

    struct Case
    {
        ImageType type;
        float width, height;
    };
    // Sliced and tiled ask for the borders only.
    const Case cases[] = {{ImageType::Simple, 32, 16}, {ImageType::Sliced, 8, 4}, {ImageType::Tiled, 8, 4},
                          {ImageType::Filled, 32, 16}};
    // For the sliced and tiled rows the borders give (8 + 8) / 2 = 8 across and (4 + 4) / 2 = 4
    // up. The flexible and minimum sizes and the priority must not depend on the type.
    for (const Case& c : cases)
    {
        image->set_type(c.type);
        EXPECT_EQ(image->get_preferredWidth(), c.width) << int(c.type);
        EXPECT_EQ(image->get_preferredHeight(), c.height) << int(c.type);
        EXPECT_EQ(image->get_flexibleWidth(), -1.0f);
        EXPECT_EQ(image->get_flexibleHeight(), -1.0f);
        EXPECT_EQ(image->get_minWidth(), 0.0f);
        EXPECT_EQ(image->get_layoutPriority(), 0);
    }
    // Without a sprite there is nothing to measure, so the preferred sizes are 0 and the ratio
    // falls back to 1.
    image->set_sprite(nullptr);
    EXPECT_EQ(image->get_preferredWidth(), 0.0f);
    EXPECT_EQ(image->get_preferredHeight(), 0.0f);
    EXPECT_EQ(image->get_pixelsPerUnit(), 1.0f);
}

// Left half transparent, right half opaque.
sr::Ref<Texture2D> HalfTransparentTexture()
{
    // Texel columns 0 to 31 have alpha 0 and 32 to 63 alpha 1, so a test point has to be turned
    // into a texel to know its answer.
    return NewTexture(64, 64, [](int32_t x, int32_t) { return Color(1, 1, 1, x < 32 ? 0.0f : 1.0f); });
}

// The point is mapped from the rectangle to the sprite's texels, and the hit is refused if the
// alpha there is below the threshold.
TEST_F(ImageTest, TheAlphaHitTestRefusesTransparentPixelsBelowTheThreshold)
{
    const sr::Ref<Texture2D> texture = HalfTransparentTexture();
    const sr::Ref<Image> image = NewImage(128, 64, NewSprite(texture.Get(), Rect(0, 0, 64, 64), 100).Get());
    // The pivot is the lower left corner, so this position is that corner and accepts can take
    // offsets from it.
    const Vector3 corner = TransformOf(image->get_gameObject().Get())->get_position();
    const auto accepts = [&](float x, float y) {
        return image->AcceptsRaycastAt(Vector2(corner.x + x, corner.y + y), nullptr);
    };
    EXPECT_TRUE(accepts(10, 32)) << "the test is off at threshold 1";
    image->set_alphaHitTestMinimumThreshold(0.5f);
    EXPECT_FALSE(accepts(10, 32));
    EXPECT_FALSE(accepts(60, 10)) << "stretched: x 60 of 128 is texel 30";
    // 70 / 128 * 64 = 35 is in the opaque half. The point at 127 lands at 63.5, still in the last
    // texel column.
    EXPECT_TRUE(accepts(70, 32));
    EXPECT_TRUE(accepts(127, 63));

    // An override sprite over no sprite has nothing to map the point through: accepted.
    image->set_sprite(nullptr);
    // It shows the same half transparent texture, so a lookup at x 10 would refuse. Being accepted
    // shows that the alpha was not consulted.
    image->set_overrideSprite(NewSprite(texture.Get(), Rect(0, 0, 64, 64), 100).Get());
    EXPECT_TRUE(accepts(10, 32));
    image->set_overrideSprite(nullptr);
    EXPECT_TRUE(accepts(10, 32)) << "no sprite at all";
    // The accepted hits above must come from the ordinary early answers, not from the error path,
    // which would have logged.
    EXPECT_TRUE(m_Log.GetMessages().empty());
}

// The error path has to let the hit through, so that a texture set up wrongly does not make its
// image impossible to click.
TEST_F(ImageTest, AnUnreadableTextureLogsOneErrorNamingTheImageAndAcceptsTheHit)
{
    const sr::Ref<Texture2D> texture = HalfTransparentTexture();
    // The last argument gives up the readable copy of the pixels, which is the state the test
    // needs. It comes after the texture was filled.
    InternalCalls::Texture2D_Apply(texture.Get(), false, true);
    const sr::Ref<Image> image = NewImage(64, 64, NewSprite(texture.Get(), Rect(0, 0, 64, 64), 100).Get());
    image->set_alphaHitTestMinimumThreshold(0.5f);
    // Only messages from the hit test itself should be counted below, not those from the setup.
    m_Log.Clear();
    const Vector3 corner = TransformOf(image->get_gameObject().Get())->get_position();
    // Texel (10, 10) is transparent and would be refused if it could be read, so an accepted hit
    // proves the fallback.
    EXPECT_TRUE(image->AcceptsRaycastAt(Vector2(corner.x + 10, corner.y + 10), nullptr));
    const std::vector<CapturedLogMessage> messages = m_Log.GetMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].type, ::kLogTypeError);
    EXPECT_NE(messages[0].message.find("'image'"), std::string::npos) << messages[0].message;
    EXPECT_NE(messages[0].message.find("not readable"), std::string::npos) << messages[0].message;
}

// A load writes the fields without the setters, so neither the clamping nor the origin reset of
// the setters applies. The Vertical row shows it: the method changes and origin 1 survives.
TEST_F(ImageTest, LoadingRepairsAnOriginOutsideItsMethodAndAnAmountOutsideZeroToOne)
{
    const sr::Ref<Image> image = NewImage(10, 10, nullptr);
    struct Case
    {
        FillMethod method;
        int32_t origin;
        float amount;
        int32_t expectedOrigin;
        float expectedAmount;
    };
    // Horizontal and vertical fills have origins 0 and 1, the radial ones 0 to 3. An origin
    // outside its range becomes 0 rather than the nearest valid one, while an amount is clamped: 2
    // becomes 1 and -3 becomes 0.
    const Case cases[] = {
        {FillMethod::Horizontal, 5, 2.0f, 0, 1.0f}, {FillMethod::Vertical, 1, -3.0f, 1, 0.0f},
        {FillMethod::Radial90, 3, 0.5f, 3, 0.5f},   {FillMethod::Radial360, 4, 0.5f, 0, 0.5f},
        {FillMethod::Radial180, -1, 0.5f, 0, 0.5f},
    };
    for (const Case& c : cases)
    {
        // The stored fields, read as a load reads them (the other fields are absent and kept).
        JsonValue stored = JsonObject();
        AddJsonMember(stored, "m_FillMethod", JsonValue(int32_t(c.method)));
        AddJsonMember(stored, "m_FillOrigin", JsonValue(c.origin));
        AddJsonMember(stored, "m_FillAmount", JsonValue(c.amount));
        JsonReadTransfer reader(stored, "Image");
        // Each row stores all three fields, so the image can be reused without values from the row
        // before leaking in.
        ReadScriptObjectFromJson(*image, reader, nullptr);
        EXPECT_EQ(image->get_fillMethod(), c.method);
        EXPECT_EQ(image->get_fillOrigin(), c.expectedOrigin) << int(c.method) << " " << c.origin;
        EXPECT_EQ(image->get_fillAmount(), c.expectedAmount) << c.amount;
    }
}

// A missing guard would show as a Frame call that does not return, rather than as a failed
// expectation.
TEST_F(ImageTest, TilesTooSmallToCountEndWithTheMeshErrorAndTheRendererKeepsItsGeometry)
{
    const sr::Ref<Image> image = NewImage(100, 100, NewSprite(8, 8, 100).Get(), ImageType::Tiled);
    Frame();
    const ::CanvasRenderer& renderer = EngineOf<::CanvasRenderer>(image->GetCanvasRenderer().Get());
    // A good mesh is drawn first, so that there is something for the renderer to keep. 100 / 8 =
    // 12.5 gives 13 tiles each way and 676 vertices.
    const int32_t drawn = renderer.GetVertexContribution();
    ASSERT_EQ(drawn, 13 * 13 * 4) << "8-unit tiles over 100";

    struct Case
    {
        const char* what;
        float pixelsPerUnit;
    };
    // One pixel at 10,000 pixels per unit is a 0.01 unit tile: 10^8 tiles. A negative pixels per
    // unit would step backwards for ever.
    const Case cases[] = {{"0.01 unit tiles", 10000}, {"negative pixels per unit", -100}};
    // The order of the rows matters: the first compares with the count from the 8 unit tiles, and
    // the second replaces that geometry.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new sprite is a change, so the next Frame builds the mesh again.
        image->set_sprite(NewSprite(1, 1, c.pixelsPerUnit).Get());
        m_Log.Clear();
        Frame(); // returns: the build stopped
        const std::vector<CapturedLogMessage> messages = m_Log.GetMessages();
        if (c.pixelsPerUnit > 0)
        {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_NE(messages[0].message.find("at most 64999 vertices"), std::string::npos) << messages[0].message;
            EXPECT_EQ(renderer.GetVertexContribution(), drawn) << "the renderer keeps what it drew";
        }
        else
            EXPECT_LT(renderer.GetVertexContribution(), 100) << "one tile over the area";
    }
}

// Derives from ImageTest for its canvas, Build and the corner helpers, and adds only a way to make
// a raw image.
class RawImageTest : public ImageTest
{
protected:
    sr::Ref<RawImage> NewRawImage(float width, float height, Texture* texture)
    {
        sr::Ref<RawImage> image = NewGraphic<RawImage>("raw", m_Canvas);
        Place(image->get_gameObject().Get(), 0, 0, width, height);
        image->set_texture(texture);
        return image;
    }
};

// The uv rectangle replaces the texture coordinates and leaves the positions alone, so values
// above 1 are passed on unclamped.
TEST_F(RawImageTest, TheUvRectangleMapsOntoTheQuadAndSetsTheNativeSize)
{
    const sr::Ref<Texture2D> texture = NewTexture(256, 128);
    const sr::Ref<RawImage> image = NewRawImage(40, 20, texture.Get());
    EXPECT_EQ(image->GetMainTexture().Get(), static_cast<Texture*>(texture.Get()));
    ExpectCorners(Build(*image), QuadCorners(0, 0, 40, 20, 0, 0, 1, 1));
    image->set_uvRect(Rect(0, 0, 2, 2));
    ExpectCorners(Build(*image), QuadCorners(0, 0, 40, 20, 0, 0, 2, 2));

    image->set_uvRect(Rect(0, 0, 0.5f, 0.5f));
    // The native size is the part of the texture that is shown: 256 * 0.5 = 128 by 128 * 0.5 = 64.
    image->SetNativeSize();
    Vector2 size;
    InternalCalls::RectTransform_INTERNAL_get_sizeDelta(RectOf(image->get_gameObject().Get()), &size);
    EXPECT_EQ(std::make_pair(size.x, size.y), std::make_pair(128.0f, 64.0f));
}

// The string is not cleared between the first steps, so each expectation there holds the whole
// history up to that point.
TEST_F(RawImageTest, OnlyARealChangeMarksAndNoTextureDrawsNothingThoughWhiteIsReported)
{
    const sr::Ref<Texture2D> texture = NewTexture(8, 8);
    const sr::Ref<RawImage> image = NewRawImage(10, 10, texture.Get());
    std::string marks;
    const sr::Ref<DirtyCallback> geometry = DirtyCallback::FromLambda([&marks] { marks += 'G'; });
    const sr::Ref<DirtyCallback> material = DirtyCallback::FromLambda([&marks] { marks += 'M'; });
    image->RegisterDirtyVerticesCallback(geometry.Get());
    image->RegisterDirtyMaterialCallback(material.Get());
    image->set_texture(texture.Get());
    EXPECT_EQ(marks, "") << "the same texture";
    image->set_uvRect(Rect(0, 0, 1, 1));
    EXPECT_EQ(marks, "") << "the same uv rectangle";
    image->set_uvRect(Rect(0, 0, 1, 0.5f));
    EXPECT_EQ(marks, "G");
    image->set_texture(nullptr);
    // The first G is from the uv rectangle. Dropping the texture adds one G and then one M, since
    // both mesh and material depend on it.
    EXPECT_EQ(marks, "GGM");
    const sr::Ref<Texture2D> destroyed = NewTexture(8, 8);
    image->set_texture(destroyed.Get());
    Object::DestroyImmediate(destroyed.Get());
    // Setting the second texture was a real change with marks of its own, which must not count
    // against the next step.
    marks.clear();
    image->set_texture(nullptr);
    EXPECT_EQ(marks, "") << "a destroyed texture equals none";

    image->SetMaterial(NewStencilMaterial().Get()); // a material without a main texture
    EXPECT_EQ(image->GetMainTexture().Get(), static_cast<Texture*>(InternalCalls::Texture2D_get_whiteTexture().Get()));
    EXPECT_TRUE(Build(*image).empty());
    Frame();
    EXPECT_EQ(EngineOf<::CanvasRenderer>(image->GetCanvasRenderer().Get()).GetVertexContribution(), 0);
}

// The numbers are exact in binary, so they can be compared for equality after the trip through the
// stored text values.
TEST_F(RawImageTest, TheUvRectangleIsSavedAndLoadedThroughTheFieldTransfer)
{
    const sr::Ref<Texture2D> texture = NewTexture(8, 8);
    const sr::Ref<RawImage> written = NewRawImage(10, 10, texture.Get());
    written->set_uvRect(Rect(0.25f, -0.5f, 2, 0.75f));
    JsonValue stored = JsonObject();
    {
        // The writer lives only in this block, so it is gone before the stored values are read.
        JsonWriteTransfer writer(stored);
        WriteScriptObjectToJson(*written, writer, nullptr);
    }
    ASSERT_TRUE(stored.HasMember("m_UvRect"));
    const JsonValue& uv = stored["m_UvRect"];
    EXPECT_EQ(uv["x"].GetFloat(), 0.25f);
    EXPECT_EQ(uv["y"].GetFloat(), -0.5f);
    EXPECT_EQ(uv["width"].GetFloat(), 2.0f);
    EXPECT_EQ(uv["height"].GetFloat(), 0.75f);

    // Starts without a texture, so the one found below can only have come from the load.
    const sr::Ref<RawImage> loaded = NewRawImage(10, 10, nullptr);
    JsonReadTransfer reader(stored, "RawImage");
    ReadScriptObjectFromJson(*loaded, reader, nullptr);
    EXPECT_EQ(loaded->get_texture().Get(), static_cast<Texture*>(texture.Get()));
    const Rect rect = loaded->get_uvRect();
    EXPECT_EQ(std::make_pair(rect.x, rect.y), std::make_pair(0.25f, -0.5f));
    EXPECT_EQ(std::make_pair(rect.width, rect.height), std::make_pair(2.0f, 0.75f));
    // The rectangle is stored as position and size, and the far corner is their sum: 0.25 + 2 =
    // 2.25 and -0.5 + 0.75 = 0.25.
    ExpectCorners(Build(*loaded), QuadCorners(0, 0, 10, 10, 0.25f, -0.5f, 2.25f, 0.25f));
}

} // namespace
} // namespace KolviEngine::UI
