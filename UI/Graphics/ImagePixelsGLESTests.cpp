// The images' geometry drawn by Mesa's software rasteriser: each image builds its mesh through the
// vertex helper, and a plain textured, vertex-coloured program draws those triangles with the
// same texels (nearest filtering, repeat wrap, alpha blending over black) into a frame read back
// and compared with a reviewed golden, then checked by hand where the modes promise something.
// Frame pixels are y up from the lower-left corner.
#include <array>
#include <string>
#include <vector>

#include "UI/Controls/DefaultControls.h"
#include "UI/Graphics/Image.h"
#include "UI/Graphics/Mask.h"
#include "UI/Graphics/RawImage.h"
#include "UI/Testing/GraphicTestFixture.h"
#include "UI/Testing/MeshPixels.h"

namespace KolviEngine::UI {

constexpr const char* kImagePixelsTestAssembly = "ImagePixelsTests.dll";

namespace {

using glestest::Pixel;
using Testing::NewSprite;

constexpr int32_t kFrameWidth = 320;
constexpr int32_t kFrameHeight = 320;
constexpr int32_t kSpriteSize = 64;
constexpr int32_t kBorder = 8;
const Pixel kRed = {255, 0, 0, 255}, kGreen = {0, 255, 0, 255}, kBlue = {0, 0, 255, 255},
            kYellow = {255, 255, 0, 255}, kWhite = {255, 255, 255, 255}, kBlack = {0, 0, 0, 255};

// The test sprite: an 8-pixel border in four coloured quadrants (red lower left, green lower
// right, blue upper left, yellow upper right) around a white centre.
Pixel SpriteTexel(int32_t x, int32_t y)
{
    const bool inBorder = x < kBorder || y < kBorder || x >= kSpriteSize - kBorder || y >= kSpriteSize - kBorder;
    if (!inBorder)
        return kWhite;
    const bool right = x >= kSpriteSize / 2, top = y >= kSpriteSize / 2;
    return top ? (right ? kYellow : kBlue) : (right ? kGreen : kRed);
}

// 2 x 2 texels for the raw image: red, green along the bottom, blue, yellow along the top.
Pixel RawTexel(int32_t x, int32_t y)
{
    return y == 0 ? (x == 0 ? kRed : kGreen) : (x == 0 ? kBlue : kYellow);
}

// The images drawn on a frame of the test's size.
class ImagePixelsGLESTest : public Testing::GraphicTest
{
protected:
    ImagePixelsGLESTest() : GraphicTest(kImagePixelsTestAssembly) { m_Canvas = NewCanvas("canvas"); }
    template <class TexelOf>
    sr::Ref<Texture2D> NewTexture(int32_t width, int32_t height, TexelOf texel)
    {
        return m_Pixels.NewTexture(width, height, texel);
    }
    template <class G>
    sr::Ref<G> NewGraphicOf(float width, float height)
    {
        sr::Ref<G> graphic = NewGraphic<G>("image", m_Canvas);
        Place(graphic->get_gameObject().Get(), 0, 0, width, height);
        return graphic;
    }
    // The graphic's triangles, moved to (x, y) of the frame, drawn with the last texture made.
    void Draw(Graphic& graphic, float x, float y)
    {
        const sr::Ref<VertexHelper> helper = sr::New<VertexHelper>();
        graphic.OnPopulateMesh(helper.Get());
        m_Pixels.DrawVertices(*helper, x, y);
        helper->Dispose();
    }
    static Pixel At(int32_t x, int32_t y) { return glestest::ReadPixel(x, y); }

    Testing::MeshPixels m_Pixels{kFrameWidth, kFrameHeight};
    GameObject* m_Canvas = nullptr;
};

TEST_F(ImagePixelsGLESTest, TheDrawingModesOfOneSpriteMatchTheirGolden)
{
    const sr::Ref<Texture2D> texture = NewTexture(kSpriteSize, kSpriteSize, &SpriteTexel);
    const Vector4 border(kBorder, kBorder, kBorder, kBorder);
    const sr::Ref<Sprite> sprite = NewSprite(texture.Get(), Rect(0, 0, kSpriteSize, kSpriteSize), 100, border);
    struct Case
    {
        ImageType type;
        FillMethod method;
        float amount;
        float x, y, width, height;
    };
    const Case cases[] = {
        {ImageType::Sliced, FillMethod::Radial360, 1, 4, 4, 200, 100},
        {ImageType::Simple, FillMethod::Radial360, 1, 236, 20, 64, 64},
        {ImageType::Tiled, FillMethod::Radial360, 1, 4, 112, 100, 100},
        {ImageType::Filled, FillMethod::Horizontal, 0.25f, 110, 112, 100, 100},
        {ImageType::Filled, FillMethod::Radial360, 0.6f, 216, 112, 100, 100},
        {ImageType::Filled, FillMethod::Radial180, 0.3f, 4, 216, 100, 100},
        {ImageType::Sliced, FillMethod::Radial360, 1, 110, 216, 40, 30},
    };
    for (const Case& c : cases)
    {
        const sr::Ref<Image> image = NewGraphicOf<Image>(c.width, c.height);
        image->set_sprite(sprite.Get());
        image->set_type(c.type);
        image->set_fillMethod(c.method);
        image->set_fillAmount(c.amount);
        Draw(*image, c.x, c.y);
    }
    m_Pixels.ExpectFrameMatchesGolden("ImageDrawingModes");

    // Sliced at 200 x 100 and at 40 x 30: each corner keeps its 8 pixels, the centre is white.
    struct Slice
    {
        int32_t x, y, width, height;
    };
    for (const Slice& s : {Slice{4, 4, 200, 100}, Slice{110, 216, 40, 30}})
    {
        SCOPED_TRACE(s.width);
        const int32_t right = s.x + s.width - 1, top = s.y + s.height - 1;
        glestest::ExpectPixelNear(At(s.x, s.y), kRed);
        glestest::ExpectPixelNear(At(s.x + kBorder - 1, s.y + kBorder - 1), kRed);
        glestest::ExpectPixelNear(At(s.x + kBorder, s.y + kBorder), kWhite);
        glestest::ExpectPixelNear(At(right, top), kYellow);
        glestest::ExpectPixelNear(At(right - kBorder + 1, top - kBorder + 1), kYellow);
        glestest::ExpectPixelNear(At(right - kBorder, top - kBorder), kWhite);
        glestest::ExpectPixelNear(At(right, s.y), kGreen);
        glestest::ExpectPixelNear(At(s.x, top), kBlue);
        glestest::ExpectPixelNear(At(right + 1, s.y + s.height / 2), kBlack);
    }

    // The radial cuts are rays from the centre (Radial360) or from the bottom edge's middle
    // (Radial180, origin 0): points a few degrees either side of each cut's angle, 40 pixels out.
    const auto drawn = [](int32_t x, int32_t y) { return At(x, y) != kBlack; };
    struct Side
    {
        const char* what;
        int32_t x, y;
        bool drawn;
    };
    const Side sides[] = {
        // Radial360 0.6 from the bottom, clockwise: the left half and 36 degrees right of the top.
        {"360: left of the centre, below", 216 + 45, 112 + 20, true},
        {"360: left of the centre, above", 216 + 45, 112 + 80, true},
        {"360: 30 degrees right of the top", 216 + 70, 112 + 84, true},
        {"360: 42 degrees right of the top", 216 + 77, 112 + 80, false},
        {"360: right of the centre, below", 216 + 55, 112 + 20, false},
        // Radial180 0.3 from the left, clockwise about (50, 0): 54 degrees of the half turn in the
        // 50 x 100 half's own 0..1 coordinates, so about 70 degrees up from the left in pixels.
        {"180: just left of the pivot", 4 + 45, 216 + 2, true},
        {"180: just right of the pivot", 4 + 55, 216 + 2, false},
        {"180: 45 degrees up from the left", 4 + 22, 216 + 28, true},
        {"180: 60 degrees up from the left", 4 + 30, 216 + 34, true},
        {"180: 80 degrees up from the left", 4 + 43, 216 + 39, false},
    };
    for (const Side& side : sides)
        EXPECT_EQ(drawn(side.x, side.y), side.drawn) << side.what;
}

TEST_F(ImagePixelsGLESTest, AUvRectangleOfTwoByTwoShowsARepeatingTextureTwiceEachWay)
{
    const sr::Ref<Texture2D> texture = NewTexture(2, 2, &RawTexel);
    const sr::Ref<RawImage> image = NewGraphicOf<RawImage>(100, 100);
    image->set_texture(texture.Get());
    image->set_uvRect(Rect(0, 0, 2, 2));
    Draw(*image, 10, 10);
    // Texels of 25 pixels: red, green, red, green along the bottom; blue, yellow above.
    const Pixel bottom[] = {kRed, kGreen, kRed, kGreen};
    const Pixel second[] = {kBlue, kYellow, kBlue, kYellow};
    for (int32_t column = 0; column < 4; ++column)
    {
        SCOPED_TRACE(column);
        glestest::ExpectPixelNear(At(10 + 12 + 25 * column, 10 + 12), bottom[column]);
        glestest::ExpectPixelNear(At(10 + 12 + 25 * column, 10 + 37), second[column]);
        glestest::ExpectPixelNear(At(10 + 12 + 25 * column, 10 + 62), bottom[column]);
        glestest::ExpectPixelNear(At(10 + 12 + 25 * column, 10 + 87), second[column]);
    }
    glestest::ExpectPixelNear(At(5, 50), kBlack);
    glestest::ExpectPixelNear(At(111, 50), kBlack);
}

// Every builder's control under one canvas, their images drawn in hierarchy order: the sprite
// ones with the test sprite, the others with white; hidden masks' graphics and texts (no font
// here) draw nothing.
TEST_F(ImagePixelsGLESTest, TheGalleryOfEveryBuilderMatchesItsGolden)
{
    const sr::Ref<Texture2D> texture = NewTexture(kSpriteSize, kSpriteSize, &SpriteTexel);
    const GLuint spriteTexels = m_Pixels.LastTexture();
    NewTexture(1, 1, [](int32_t, int32_t) { return kWhite; });
    const GLuint whiteTexels = m_Pixels.LastTexture();
    const Vector4 border(kBorder, kBorder, kBorder, kBorder);
    const sr::Ref<Sprite> sprite = NewSprite(texture.Get(), Rect(0, 0, kSpriteSize, kSpriteSize), 100, border);
    DefaultControls::Resources resources;
    resources.standard = resources.background = resources.inputField = resources.knob = resources.checkmark =
        resources.dropdown = resources.mask = sprite;

    Place(m_Canvas, 0, 0, kFrameWidth, kFrameHeight);
    struct Placed
    {
        sr::Ref<GameObject> (*builder)(const DefaultControls::Resources&);
        float x, y;
    };
    const Placed gallery[] = {
        {&DefaultControls::CreatePanel, 0, 0},        {&DefaultControls::CreateButton, 8, 282},
        {&DefaultControls::CreateToggle, 176, 287},   {&DefaultControls::CreateSlider, 8, 250},
        {&DefaultControls::CreateScrollbar, 176, 250}, {&DefaultControls::CreateInputField, 8, 210},
        {&DefaultControls::CreateDropdown, 176, 210}, {&DefaultControls::CreateImage, 8, 100},
        {&DefaultControls::CreateText, 8, 60},        {&DefaultControls::CreateRawImage, 8, 0},
        {&DefaultControls::CreateScrollView, 116, 4},
    };
    for (const Placed& p : gallery)
    {
        const sr::Ref<GameObject> root = p.builder(resources);
        DefaultControls::SetParentAndAlign(root.Get(), m_Canvas);
        if (p.builder != &DefaultControls::CreatePanel)
        {
            const Vector2 size = RectOf(root.Get())->get_sizeDelta();
            Place(root.Get(), p.x, p.y, size.x, size.y);
        }
    }
    const sr::Ref<ArrayOf<Image>> images = m_Canvas->GetComponentsInChildren<Image>();
    for (const sr::Ref<Image>& image : *images)
    {
        const sr::Ref<Mask> mask = image->GetComponent<Mask>();
        if (!image->get_enabled() || (mask && !mask->get_showMaskGraphic()))
            continue;
        glBindTexture(GL_TEXTURE_2D, image->get_sprite() ? spriteTexels : whiteTexels);
        const Vector3 place = image->get_transform()->get_position();
        Draw(*image, place.x, place.y);
    }
    m_Pixels.ExpectFrameMatchesGolden("DefaultControlsGallery");

    // The button's frame: its lower-left corner red, its centre white; the panel's faint white over
    // black beside the controls.
    glestest::ExpectPixelNear(At(8, 282), kRed);
    glestest::ExpectPixelNear(At(88, 297), kWhite);
    const Pixel panel = At(112, 150);
    EXPECT_NEAR(panel[0], 100, 2) << "white at 0.392 over black";
}

} // namespace
} // namespace KolviEngine::UI
