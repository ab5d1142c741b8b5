// Canvases drawn on the OpenGL ES device (Mesa's software rasteriser) with the content writer's
// "UI/Default" through the canvas hooks of a frame, read back from a 256 x 256 target cleared
// black: overlays directly, camera and world-space canvases by a camera into that target. Pixels
// are y up from the lower-left corner.
#include <gtest/gtest.h>

#include "Runtime/Camera/FullScreenDrawGLESTestSupport.h"
#include "Runtime/Canvas/CanvasBatching.h"
#include "Runtime/Canvas/CanvasGroup.h"
#include "Runtime/Canvas/CanvasManager.h"
#include "Runtime/Canvas/CanvasTestSupport.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Texture2D.h"
#include "ScriptAPI/UI/UIShaderProperties.h"

namespace
{
using namespace canvastest;
using glestest::ExpectPixelNear;
using glestest::Pixel;

constexpr int32_t kScreen = 256;
const Pixel kBlack = {0, 0, 0, 255};
const Pixel kRed = {255, 0, 0, 255};
const Pixel kGreen = {0, 255, 0, 255};
const ColorRGBAf kRedColour(1.0f, 0.0f, 0.0f, 1.0f);
const ColorRGBAf kGreenColour(0.0f, 1.0f, 0.0f, 1.0f);

class CanvasDrawingGLESTest : public fullscreentest::FullScreenDrawGLESTest
{
protected:
    CanvasDrawingGLESTest() : FullScreenDrawGLESTest(&RegisterClasses) {}

    void SetUp() override
    {
        FullScreenDrawGLESTest::SetUp();
        if (HasFatalFailure())
            return;
        m_Target = &NewRenderTexture(kScreen, kScreen);
        GetCameraManager().SetDisplaySize(Vector2f(float(kScreen), float(kScreen)));
        m_Material = Canvas::GetDefaultCanvasMaterial();
        ASSERT_NE(m_Material, nullptr);
        ASSERT_STREQ(m_Material->GetName(), "Default UI Material");
    }
    void TearDown() override
    {
        GetCameraManager().SetDisplayInfo(1, DisplayInfo{});
        FullScreenDrawGLESTest::TearDown();
    }
    static void RegisterClasses(ClassRegistry& registry)
    {
        fullscreentest::RegisterFullScreenDrawClasses(registry);
        RegisterCanvasClasses(registry);
    }

    // One frame: the canvases batched, the target cleared black and the display's overlays drawn.
    void DrawFrame(int32_t display = 0)
    {
        BatchFrame();
        const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        Fill(*m_Target, black);
        GetCanvasManager()->RenderOverlayCanvases(display);
    }
    Pixel At(int32_t x, int32_t y) { return FullScreenDrawGLESTest::At(*m_Target, x, y); }
    CanvasRenderer& Quad(Canvas& canvas, const Rectf& rect, const ColorRGBAf& colour, Texture* texture = nullptr)
    {
        return NewQuad(TransformOfCanvas(canvas), rect, colour, m_Material, texture ? texture : GetWhiteTexture());
    }

    // A nested canvas with a green quad, then a red quad of the parent over the same pixels; the
    // nested canvas gets sorting order 1.
    void DrawNestedGreenUnderALaterRedQuad(bool overrideSorting)
    {
        Canvas& parent = NewCanvas(Canvas::kRenderModeOverlay);
        Canvas& nested = NewCanvas(Canvas::kRenderModeOverlay, &TransformOfCanvas(parent));
        ASSERT_EQ(nested.GetParentCanvas(), &parent);
        auto& nestedRect = static_cast<UI::RectTransform&>(TransformOfCanvas(nested));
        nestedRect.SetAnchorMin(Vector2f(0.0f, 0.0f));
        nestedRect.SetAnchorMax(Vector2f(1.0f, 1.0f));
        nestedRect.SetSizeDelta(Vector2f(0.0f, 0.0f));
        nestedRect.SetAnchoredPosition(Vector2f(0.0f, 0.0f));
        Quad(nested, Rectf(10, 10, 100, 100), kGreenColour);
        Quad(parent, Rectf(10, 10, 100, 100), kRedColour);
        nested.SetOverrideSorting(overrideSorting);
        nested.SetSortingOrder(1);
        DrawFrame();
    }

    // At the origin looking along +z into the target, orthographic of size 128 (one unit a pixel
    // at the target's height), clearing black.
    Camera& NewCanvasCamera()
    {
        Kolvi::GameObject& holder = CreateGameObject("Camera", {"Transform", "Camera"});
        Camera& camera = *holder.QueryComponent<Camera>();
        camera.SetOrthographic(true);
        camera.SetOrthographicSize(128.0f);
        camera.SetClearFlags(kSolidColorClear);
        camera.SetBackgroundColor(ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
        camera.SetTargetTexture(PPtr<RenderTexture>(m_Target));
        return camera;
    }
    // A canvas of the mode with one quad, its 256 x 256 rectangle filling the camera's view at
    // distance 100.
    Canvas& NewCanvasInFrontOf(Camera& camera, int32_t mode, const ColorRGBAf& colour)
    {
        Canvas& canvas = NewCanvas(mode);
        if (mode == Canvas::kRenderModeCamera)
        {
            canvas.SetCamera(&camera);
            canvas.SetPlaneDistance(100.0f);
            Quad(canvas, Rectf(10, 10, 100, 100), colour);
            return canvas;
        }
        auto& rect = static_cast<UI::RectTransform&>(TransformOfCanvas(canvas));
        rect.SetSizeDelta(Vector2f(float(kScreen), float(kScreen)));
        Quad(canvas, Rectf(10, 10, 100, 100), colour);
        // Moved with its content.
        rect.SetPosition(Vector3f(0.0f, 0.0f, 100.0f));
        return canvas;
    }
    // One frame of the canvas hooks and the cameras with a target texture.
    void RenderCameraFrame()
    {
        BatchFrame();
        CanvasManager& manager = *GetCanvasManager();
        manager.SubmitWorldSpaceCanvases();
        manager.SubmitCameraCanvases();
        GetCameraManager().RenderOffscreenCameras();
    }

    // The stencil settings of one "UI/Default" variant, as the widgets' masks make them.
    struct StencilVariant
    {
        int32_t id;
        StencilOperation operation;
        CompareFunction compare;
        int32_t readMask, writeMask;
        bool writesColour;
    };
    // A variant of the default material; one that writes the stencil also clips alpha, as a mask's does.
    Material& NewStencilVariant(const StencilVariant& variant)
    {
        using namespace KolviEngine::UIShaderProperties;
        Material& material = *Material::CreateMaterialCopy(*m_Material, 61);
        material.SetFloat(PropertyNameToId(kStencilRef), float(variant.id));
        material.SetFloat(PropertyNameToId(kStencilOp), float(variant.operation));
        material.SetFloat(PropertyNameToId(kStencilComp), float(variant.compare));
        material.SetFloat(PropertyNameToId(kStencilReadMask), float(variant.readMask));
        material.SetFloat(PropertyNameToId(kStencilWriteMask), float(variant.writeMask));
        material.SetFloat(PropertyNameToId(kColorMask), variant.writesColour ? 15.0f : 0.0f);
        const bool alphaClip = variant.operation != kStencilKeep && variant.writeMask > 0;
        material.SetFloat(PropertyNameToId(kAlphaClip), alphaClip ? 1.0f : 0.0f);
        if (alphaClip)
            material.EnableKeyword(kAlphaClipKeyword);
        return material;
    }
    // A mask: its graphic's quad drawn with the variant, then its pop with the other, after its children.
    CanvasRenderer& MaskQuad(Transform& parent, const Rectf& rect, const StencilVariant& push, const StencilVariant& pop,
                             Texture* texture = nullptr)
    {
        CanvasRenderer& mask = NewQuad(parent, rect, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), &NewStencilVariant(push),
                                       texture ? texture : GetWhiteTexture());
        mask.SetHasPopInstruction(true);
        mask.SetPopMaterialCount(1);
        mask.SetPopMaterial(&NewStencilVariant(pop), 0);
        return mask;
    }
    static Transform& TransformOf(CanvasRenderer& renderer) { return *renderer.GetGameObject().QueryTransform(); }

    // The variants of a hidden mask at depth 0 and 1, their pops, and a graphic below one or two masks.
    static constexpr StencilVariant kOuterMask = {1, kStencilReplace, kFuncAlways, 255, 255, false};
    static constexpr StencilVariant kOuterPop = {1, kStencilZero, kFuncAlways, 255, 255, false};
    static constexpr StencilVariant kInnerMask = {3, kStencilReplace, kFuncEqual, 1, 3, false};
    static constexpr StencilVariant kInnerPop = {1, kStencilReplace, kFuncEqual, 1, 3, false};
    static constexpr StencilVariant kBelowOne = {1, kStencilKeep, kFuncEqual, 1, 0, true};
    static constexpr StencilVariant kBelowTwo = {3, kStencilKeep, kFuncEqual, 3, 0, true};
    static constexpr StencilVariant kUnmasked = {0, kStencilKeep, kFuncAlways, 255, 255, true};
    // Tests that the stencil is back to 0 everywhere.
    static constexpr StencilVariant kWhereStencilIsZero = {0, kStencilKeep, kFuncEqual, 255, 0, true};

    static constexpr uint32_t kSolidColorClear = 2;
    RenderTexture* m_Target = nullptr;
    Material* m_Material = nullptr;
};

TEST_F(CanvasDrawingGLESTest, AnOverlayQuadCoversItsPixelsOnly)
{
    Canvas& canvas = NewCanvas(Canvas::kRenderModeOverlay);
    Quad(canvas, Rectf(10, 10, 100, 100), kRedColour);
    DrawFrame();
    ExpectPixelNear(At(60, 60), kRed);
    ExpectPixelNear(At(109, 109), kRed);
    ExpectPixelNear(At(5, 5), kBlack);
    ExpectPixelNear(At(120, 60), kBlack);
    EXPECT_EQ(Device().GetViewport(), (GfxRect{0, 0, kScreen, kScreen}));
}

// A quad moved over another it still overlaps is redrawn from the kept geometry (only its own
// vertices rewritten) and lands where it went, still on top, uncovering what it left.
TEST_F(CanvasDrawingGLESTest, AQuadMovedOverOneItStillOverlapsIsDrawnWhereItWentAndStaysOnTop)
{
    Canvas& canvas = NewCanvas(Canvas::kRenderModeOverlay);
    Quad(canvas, Rectf(10, 10, 100, 100), kRedColour);
    CanvasRenderer& green = Quad(canvas, Rectf(60, 60, 100, 100), kGreenColour);
    DrawFrame();
    // A colour set again: the canvas keeps its geometry for what follows.
    green.SetColor(kGreenColour);
    DrawFrame();
    Transform& moved = TransformOf(green);
    moved.SetLocalPosition(moved.GetLocalPosition() + Vector3f(20.0f, 0.0f, 0.0f));
    DrawFrame();
    EXPECT_EQ(canvas.GetBatchData().kept.redrawnItems.size(), 1u);
    ExpectPixelNear(At(70, 100), kRed);
    ExpectPixelNear(At(100, 100), kGreen);
    ExpectPixelNear(At(170, 100), kGreen);
    ExpectPixelNear(At(100, 40), kRed);
    ExpectPixelNear(At(190, 100), kBlack);
    ExpectPixelNear(At(5, 5), kBlack);
}

TEST_F(CanvasDrawingGLESTest, TheGreyableUIShaderDrawsItsColourUntilItsGreyTurnsItToItsLuminance)
{
    using namespace KolviEngine::UIShaderProperties;
    Shader* shader = GetScriptMapper()->FindShader(kGreyShaderName);
    ASSERT_NE(shader, nullptr);
    Material* greyable = Material::CreateMaterial(shader, 0);
    Canvas& canvas = NewCanvas(Canvas::kRenderModeOverlay);
    NewQuad(TransformOfCanvas(canvas), Rectf(10, 10, 100, 100), kRedColour, greyable, GetWhiteTexture());
    DrawFrame();
    ExpectPixelNear(At(60, 60), kRed);
    // Red's luminance is 0.299.
    greyable->SetFloat(PropertyNameToId(kGrey), 1.0f);
    DrawFrame();
    ExpectPixelNear(At(60, 60), Pixel{76, 76, 76, 255}, 2);
    greyable->SetFloat(PropertyNameToId(kGrey), 0.5f);
    DrawFrame();
    ExpectPixelNear(At(60, 60), Pixel{166, 38, 38, 255}, 2);
}

TEST_F(CanvasDrawingGLESTest, AGroupOfHalfAlphaBlendsItsElementOverTheBackground)
{
    Canvas& canvas = NewCanvas(Canvas::kRenderModeOverlay);
    CanvasRenderer& renderer = Quad(canvas, Rectf(10, 10, 100, 100), kGreenColour);
    std::string error;
    auto* group = static_cast<CanvasGroup*>(ProduceAndAttachComponent(renderer.GetGameObject(), CanvasGroup::kClassID, error));
    ASSERT_NE(group, nullptr) << error;
    group->SetAlpha(0.5f);
    DrawFrame();
    // Blending also halves what the target keeps of its own alpha.
    ExpectPixelNear(At(60, 60), Pixel{0, 128, 0, 191});
}

TEST_F(CanvasDrawingGLESTest, AClipRectangleInCanvasSpaceKeepsOnlyWhatLiesInside)
{
    Canvas& canvas = NewCanvas(Canvas::kRenderModeOverlay);
    CanvasRenderer& renderer = Quad(canvas, Rectf(0, 0, kScreen, kScreen), ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f));
    // The canvas's origin is its centre: pixels 30 to 70.
    const float clip[4] = {-98.0f, -98.0f, 40.0f, 40.0f};
    renderer.EnableRectClipping(clip);
    DrawFrame();
    ExpectPixelNear(At(50, 50), Pixel{0, 0, 255, 255});
    ExpectPixelNear(At(20, 20), kBlack);
    ExpectPixelNear(At(80, 50), kBlack);
}

TEST_F(CanvasDrawingGLESTest, AnAlphaOnlyTextureTakesItsColourFromTheVertices)
{
    Texture2D& texture = *CreateObject<Texture2D>(kMemBaseObject);
    texture.Reset();
    ASSERT_TRUE(texture.InitTexture(2, 2, kTexFormatAlpha8, 0));
    const ColorRGBA32 opaque[4] = {{255, 255, 255, 255}, {255, 255, 255, 255}, {255, 255, 255, 255}, {255, 255, 255, 255}};
    texture.SetPixels32(0, opaque, 4);
    texture.Apply(false, false);
    Canvas& canvas = NewCanvas(Canvas::kRenderModeOverlay);
    Quad(canvas, Rectf(10, 10, 100, 100), ColorRGBAf(1.0f, 1.0f, 0.0f, 1.0f), &texture);
    DrawFrame();
    ExpectPixelNear(At(60, 60), Pixel{255, 255, 0, 255});
}

TEST_F(CanvasDrawingGLESTest, ANestedCanvasIsDrawnAtItsPlaceAmongItsParentsElements)
{
    DrawNestedGreenUnderALaterRedQuad(false);
    ExpectPixelNear(At(60, 60), kRed);
}

TEST_F(CanvasDrawingGLESTest, ANestedCanvasWithOverrideSortingCoversALaterElementOfItsParent)
{
    DrawNestedGreenUnderALaterRedQuad(true);
    ExpectPixelNear(At(60, 60), kGreen);
}

TEST_F(CanvasDrawingGLESTest, ACameraCanvasWithoutACameraIsDrawnAsAnOverlay)
{
    Canvas& canvas = NewCanvas(Canvas::kRenderModeCamera);
    EXPECT_EQ(canvas.GetRenderMode(), Canvas::kRenderModeOverlay);
    Quad(canvas, Rectf(10, 10, 100, 100), kRedColour);
    DrawFrame();
    ExpectPixelNear(At(60, 60), kRed);
}

TEST_F(CanvasDrawingGLESTest, AnOverlayOfDisplayOneIsDrawnInThatDisplaysPassOnly)
{
    DisplayInfo second;
    second.renderingSize = Vector2f(float(kScreen), float(kScreen));
    second.active = true;
    GetCameraManager().SetDisplayInfo(1, second);
    Canvas& canvas = NewCanvas(Canvas::kRenderModeOverlay);
    canvas.SetTargetDisplay(1);
    Quad(canvas, Rectf(10, 10, 100, 100), kRedColour);
    DrawFrame(0);
    ExpectPixelNear(At(60, 60), kBlack);
    DrawFrame(1);
    ExpectPixelNear(At(60, 60), kRed);
}
TEST_F(CanvasDrawingGLESTest, CameraAndWorldSpaceCanvasesAreDrawnByTheirCameraAtOnePixelAUnit)
{
    for (const int32_t mode : {int32_t(Canvas::kRenderModeCamera), int32_t(Canvas::kRenderModeWorldSpace)})
    {
        SCOPED_TRACE(mode);
        Camera& camera = NewCanvasCamera();
        Canvas& canvas = NewCanvasInFrontOf(camera, mode, kRedColour);
        ASSERT_EQ(canvas.GetRenderMode(), mode);
        RenderCameraFrame();
        ExpectPixelNear(At(60, 60), kRed);
        ExpectPixelNear(At(109, 109), kRed);
        ExpectPixelNear(At(5, 5), kBlack);
        ExpectPixelNear(At(120, 60), kBlack);
        DestroyGameObjectHierarchy(canvas.GetGameObject());
        DestroyGameObjectHierarchy(camera.GetGameObject());
    }
}

TEST_F(CanvasDrawingGLESTest, ACameraCanvasOfADisabledCameraIsDrawnByARenderOfThatCameraOnly)
{
    Camera& camera = NewCanvasCamera();
    NewCanvasInFrontOf(camera, Canvas::kRenderModeCamera, kGreenColour);
    camera.SetEnabled(false);
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    Fill(*m_Target, white);
    RenderCameraFrame();
    // A disabled camera renders nothing in the frame.
    ExpectPixelNear(At(60, 60), Pixel{255, 255, 255, 255});
    camera.StandaloneRender(CameraManager::kManagerRenderFlags);
    ExpectPixelNear(At(60, 60), kGreen);
    ExpectPixelNear(At(5, 5), kBlack);
}
TEST_F(CanvasDrawingGLESTest, AHiddenMaskShowsItsChildOnlyInsideItsRectangle)
{
    Canvas& canvas = NewCanvas(Canvas::kRenderModeOverlay);
    CanvasRenderer& mask = MaskQuad(TransformOfCanvas(canvas), Rectf(20, 20, 60, 60), kOuterMask, kOuterPop);
    NewQuad(TransformOf(mask), Rectf(0, 0, kScreen, kScreen), kRedColour, &NewStencilVariant(kBelowOne),
            GetWhiteTexture());
    DrawFrame();
    ExpectPixelNear(At(50, 50), kRed);
    ExpectPixelNear(At(21, 79), kRed);
    ExpectPixelNear(At(10, 10), kBlack);
    ExpectPixelNear(At(85, 50), kBlack);
}

TEST_F(CanvasDrawingGLESTest, NestedMasksShowTheirChildInTheIntersectionAndTheirPopsClearTheStencil)
{
    Canvas& canvas = NewCanvas(Canvas::kRenderModeOverlay);
    CanvasRenderer& outer = MaskQuad(TransformOfCanvas(canvas), Rectf(20, 20, 60, 60), kOuterMask, kOuterPop);
    CanvasRenderer& inner = MaskQuad(TransformOf(outer), Rectf(40, 40, 60, 60), kInnerMask, kInnerPop);
    NewQuad(TransformOf(inner), Rectf(0, 0, kScreen, kScreen), kRedColour, &NewStencilVariant(kBelowTwo),
            GetWhiteTexture());
    // A sibling after both masks tests for stencil 0: it shows wherever both pops cleared their bits.
    NewQuad(TransformOfCanvas(canvas), Rectf(0, 0, kScreen, 10), kGreenColour, &NewStencilVariant(kUnmasked),
            GetWhiteTexture());
    NewQuad(TransformOfCanvas(canvas), Rectf(0, 120, kScreen, 136), kGreenColour, &NewStencilVariant(kUnmasked),
            GetWhiteTexture());
    DrawFrame();
    struct Expected
    {
        int32_t x, y;
        Pixel pixel;
    };
    const Expected expected[] = {{50, 50, kRed}, {79, 79, kRed}, {45, 60, kRed},
                                 {30, 30, kBlack}, {30, 60, kBlack}, {90, 90, kBlack}, {10, 10, kBlack},
                                 {5, 5, kGreen}, {200, 200, kGreen}};
    for (const Expected& e : expected)
    {
        SCOPED_TRACE(testing::Message() << "(" << e.x << ", " << e.y << ")");
        ExpectPixelNear(At(e.x, e.y), e.pixel);
    }
    // A graphic testing for stencil 0 after both pops draws over the masks' rectangles too.
    Canvas& later = NewCanvas(Canvas::kRenderModeOverlay);
    later.SetSortingOrder(1);
    NewQuad(TransformOfCanvas(later), Rectf(0, 0, kScreen, kScreen), kGreenColour,
            &NewStencilVariant(kWhereStencilIsZero), GetWhiteTexture());
    DrawFrame();
    for (const Expected& e : {Expected{50, 50, kGreen}, Expected{30, 30, kGreen}, Expected{90, 90, kGreen}})
    {
        SCOPED_TRACE(testing::Message() << "(" << e.x << ", " << e.y << ")");
        ExpectPixelNear(At(e.x, e.y), e.pixel);
    }
}

TEST_F(CanvasDrawingGLESTest, AMaskWritesItsStencilOnlyWhereItsGraphicIsNotTransparent)
{
    // The left half of the mask's texture is transparent: alpha clip keeps it out of the stencil.
    Texture2D& texture = *CreateObject<Texture2D>(kMemBaseObject);
    texture.Reset();
    ASSERT_TRUE(texture.InitTexture(2, 1, kTexFormatRGBA32, 0));
    const ColorRGBA32 halves[2] = {{255, 255, 255, 0}, {255, 255, 255, 255}};
    texture.SetPixels32(0, halves, 2);
    texture.SetFilterMode(0);  // point sampling: a sharp edge between the halves
    texture.Apply(false, false);
    Canvas& canvas = NewCanvas(Canvas::kRenderModeOverlay);
    CanvasRenderer& mask = MaskQuad(TransformOfCanvas(canvas), Rectf(0, 0, 100, 100), kOuterMask, kOuterPop, &texture);
    NewQuad(TransformOf(mask), Rectf(0, 0, kScreen, kScreen), kRedColour, &NewStencilVariant(kBelowOne),
            GetWhiteTexture());
    DrawFrame();
    ExpectPixelNear(At(75, 50), kRed);
    ExpectPixelNear(At(25, 50), kBlack);
}
}  // namespace
