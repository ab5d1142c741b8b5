// The canvas scaler on real canvases: the scale factor and reference pixels per unit of each mode
// as the canvas reads them, the setters' bounds, nested canvases and disabling.
#include <gtest/gtest.h>

#include "UI/Graphics/CanvasScaler.h"
#include "UI/Testing/GraphicTestFixture.h"

namespace KolviEngine::UI {

// Checks mostly the values that end up on the Canvas component, since those are what a scaler
// exists to produce; the setter bounds are read back from the scaler. A test prepares the fake
// screen and the canvas, adds a scaler, stores properties through its setters and then calls
// Update by hand, which stands for one frame. The expected numbers build on the scaler's defaults:
// an 800 x 600 reference, factor 1, 100 reference pixels per unit and 96 for both DPI values. A
// change to one of those defaults therefore breaks expectations here too.
constexpr const char* kCanvasScalerTestAssembly = "CanvasScalerTests.dll";

class CanvasScalerTest : public Testing::GraphicTest
{
protected:
    CanvasScalerTest() : Testing::GraphicTest(kCanvasScalerTestAssembly)
    {
        // m_Canvas already exists at this point, because member initializers run before the
        // constructor body. Overlay mode matters: a world-space canvas would take the dynamic
        // pixels per unit and ignore the scale mode.
        EngineOf<::Canvas>(CanvasOf(m_Canvas).Get()).SetRenderMode(::Canvas::kRenderModeOverlay);
    }
    sr::Ref<Canvas> CanvasOf(GameObject* object) { return object->GetComponent<Canvas>(); }
    // A scaler with screen-size scaling over an 800 x 600 reference on a screen of the given size.
    sr::Ref<CanvasScaler> ScreenSizeScaler(int32_t width, int32_t height, ScreenMatchMode mode, float match)
    {
        // The screen size has to be in place before the Update below, which reads it.
        Testing::FakeInput().screenWidth = width;
        Testing::FakeInput().screenHeight = height;
        const sr::Ref<CanvasScaler> scaler = m_Canvas->AddComponent<CanvasScaler>();
        scaler->set_uiScaleMode(ScaleMode::ScaleWithScreenSize);
        scaler->set_screenMatchMode(mode);
        scaler->set_matchWidthOrHeight(match);
        // The setters only store their values; this call brings them to the canvas.
        scaler->Update();
        return scaler;
    }
    GameObject* m_Canvas = NewCanvas("canvas");
};

struct ScreenSizeCase
{
    int32_t width, height;
    ScreenMatchMode mode;
    float match;
    float scale;
};

TEST_F(CanvasScalerTest, ScreenSizeScalingFollowsTheMatchMode)
{
    // At 1600 x 1200 both ratios are 2 (1600/800 and 1200/600), so the match has no effect. At
    // 1600 x 600 they are 2 and 1, which tells the modes apart: Expand takes the smaller, Shrink
    // the larger, and a match of 0.5 gives 2^((1 + 0) / 2) = 1.4142135.
    const ScreenSizeCase cases[] = {
        {1600, 1200, ScreenMatchMode::MatchWidthOrHeight, 0.0f, 2.0f},
        {1600, 1200, ScreenMatchMode::MatchWidthOrHeight, 0.7f, 2.0f},
        {1600, 1200, ScreenMatchMode::MatchWidthOrHeight, 1.0f, 2.0f},
        {1600, 600, ScreenMatchMode::MatchWidthOrHeight, 0.0f, 2.0f},
        {1600, 600, ScreenMatchMode::MatchWidthOrHeight, 1.0f, 1.0f},
        // The blend is on logarithms: halfway is the geometric mean.
        {1600, 600, ScreenMatchMode::MatchWidthOrHeight, 0.5f, 1.4142135f},
        // Matches beyond 1 are 1.
        {1600, 600, ScreenMatchMode::MatchWidthOrHeight, 2.0f, 1.0f},
        {1600, 600, ScreenMatchMode::Expand, 0.0f, 1.0f},
        {1600, 600, ScreenMatchMode::Shrink, 0.0f, 2.0f},
    };
    for (const ScreenSizeCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " mode " << int(c.mode) << " match "
                                        << c.match);
        const sr::Ref<CanvasScaler> scaler = ScreenSizeScaler(c.width, c.height, c.mode, c.match);
        EXPECT_FLOAT_EQ(CanvasOf(m_Canvas)->get_scaleFactor(), c.scale);
        EXPECT_FLOAT_EQ(CanvasOf(m_Canvas)->get_referencePixelsPerUnit(), 100.0f);
        // Destroyed at once, so the next case does not put a second scaler on the same canvas and
        // starts again from factor 1.
        Object::DestroyImmediate(scaler.Get());
        EXPECT_FLOAT_EQ(CanvasOf(m_Canvas)->get_scaleFactor(), 1.0f);
    }
}

TEST_F(CanvasScalerTest, PhysicalSizeOnAScreenWithoutDensityUsesTheFallback)
{
    // A density of 0 means the screen does not know it, so the fallback of 96 is used.
    Testing::FakeInput().screenDpi = 0;
    const sr::Ref<CanvasScaler> scaler = m_Canvas->AddComponent<CanvasScaler>();
    scaler->set_uiScaleMode(ScaleMode::ConstantPhysicalSize);
    // The numbers below hold for points only, so the default unit is pinned first.
    ASSERT_EQ(scaler->get_physicalUnit(), PhysicalUnit::Points);
    scaler->Update();
    // There are 72 points to an inch: 96 / 72 = 1.3333334 for the factor, and 100 * 72 / 96 = 75
    // for the reference pixels.
    EXPECT_FLOAT_EQ(CanvasOf(m_Canvas)->get_scaleFactor(), 1.3333334f);
    EXPECT_FLOAT_EQ(CanvasOf(m_Canvas)->get_referencePixelsPerUnit(), 75.0f);

    // A screen that knows its density: 144 dpi in inches.
    Testing::FakeInput().screenDpi = 144;
    scaler->set_physicalUnit(PhysicalUnit::Inches);
    scaler->Update();
    EXPECT_FLOAT_EQ(CanvasOf(m_Canvas)->get_scaleFactor(), 144.0f);
    // One inch per inch leaves the factor at 144. The reference pixels divide by the default
    // sprite DPI, not by the screen's density, so 144 does not appear here.
    EXPECT_FLOAT_EQ(CanvasOf(m_Canvas)->get_referencePixelsPerUnit(), 100.0f / 96.0f);
}

TEST_F(CanvasScalerTest, ConstantPixelSizeAppliesItsStoredFactorAndTheSetterBoundsIt)
{
    const sr::Ref<CanvasScaler> scaler = m_Canvas->AddComponent<CanvasScaler>();
    scaler->set_scaleFactor(3);
    scaler->set_referencePixelsPerUnit(50);
    // Nothing is applied before the next frame.
    EXPECT_FLOAT_EQ(CanvasOf(m_Canvas)->get_scaleFactor(), 1.0f);
    scaler->Update();
    EXPECT_FLOAT_EQ(CanvasOf(m_Canvas)->get_scaleFactor(), 3.0f);
    EXPECT_FLOAT_EQ(CanvasOf(m_Canvas)->get_referencePixelsPerUnit(), 50.0f);

    // Zero and negative values both end at kMinScaleFactor; the sign is not kept, unlike for the
    // reference resolution.
    scaler->set_scaleFactor(0);
    EXPECT_FLOAT_EQ(scaler->get_scaleFactor(), 0.01f);
    scaler->set_scaleFactor(-5);
    EXPECT_FLOAT_EQ(scaler->get_scaleFactor(), 0.01f);
}

TEST_F(CanvasScalerTest, AWorldCanvasTakesTheDynamicPixelsPerUnitWhateverTheMode)
{
    EngineOf<::Canvas>(CanvasOf(m_Canvas).Get()).SetRenderMode(::Canvas::kRenderModeWorldSpace);
    const sr::Ref<CanvasScaler> scaler = ScreenSizeScaler(1600, 1200, ScreenMatchMode::MatchWidthOrHeight, 0);
    // In overlay mode this screen would give 2. The 1 is the default dynamic pixels per unit.
    EXPECT_FLOAT_EQ(CanvasOf(m_Canvas)->get_scaleFactor(), 1.0f);
    scaler->set_dynamicPixelsPerUnit(3);
    scaler->set_referencePixelsPerUnit(64);
    scaler->Update();
    EXPECT_FLOAT_EQ(CanvasOf(m_Canvas)->get_scaleFactor(), 3.0f);
    EXPECT_FLOAT_EQ(CanvasOf(m_Canvas)->get_referencePixelsPerUnit(), 64.0f);
}

TEST_F(CanvasScalerTest, AReferenceComponentNearZeroIsPushedOutKeepingItsSign)
{
    const sr::Ref<CanvasScaler> scaler = m_Canvas->AddComponent<CanvasScaler>();
    // Zero counts as positive. The last row sits exactly on the limit and must come back
    // unchanged.
    const struct
    {
        Vector2 given, stored;
    } cases[] = {
        {Vector2(0, 600), Vector2(0.00001f, 600)},
        {Vector2(-0.000001f, 600), Vector2(-0.00001f, 600)},
        {Vector2(568, 0.000005f), Vector2(568, 0.00001f)},
        {Vector2(0.00001f, -0.00001f), Vector2(0.00001f, -0.00001f)},
    };
    for (const auto& c : cases)
    {
        scaler->set_referenceResolution(c.given);
        // Compared exactly, since the limit itself is stored and no rounding is expected.
        EXPECT_EQ(scaler->get_referenceResolution().x, c.stored.x);
        EXPECT_EQ(scaler->get_referenceResolution().y, c.stored.y);
    }
}

TEST_F(CanvasScalerTest, AScalerOnANestedCanvasChangesNothing)
{
    GameObject* nested = NewCanvas("nested", m_Canvas);
    ASSERT_FALSE(CanvasOf(nested)->get_isRootCanvas());
    // This screen would give a factor of 2, and 40 differs from the default 100, so a nested
    // scaler that did act could be noticed on the root.
    Testing::FakeInput().screenWidth = 1600;
    Testing::FakeInput().screenHeight = 1200;
    const sr::Ref<CanvasScaler> scaler = nested->AddComponent<CanvasScaler>();
    scaler->set_uiScaleMode(ScaleMode::ScaleWithScreenSize);
    scaler->set_referencePixelsPerUnit(40);
    scaler->Update();
    EXPECT_FLOAT_EQ(CanvasOf(m_Canvas)->get_scaleFactor(), 1.0f);
    EXPECT_FLOAT_EQ(CanvasOf(m_Canvas)->get_referencePixelsPerUnit(), 100.0f);
}

TEST_F(CanvasScalerTest, DisablingPutsTheCanvasBackToScaleOneAndReferenceOneHundred)
{
    const sr::Ref<CanvasScaler> scaler = ScreenSizeScaler(1600, 1200, ScreenMatchMode::MatchWidthOrHeight, 0);
    scaler->set_referencePixelsPerUnit(32);
    scaler->Update();
    // Both values must differ from the reset values first, or the checks after disabling would
    // prove nothing.
    ASSERT_FLOAT_EQ(CanvasOf(m_Canvas)->get_scaleFactor(), 2.0f);
    ASSERT_FLOAT_EQ(CanvasOf(m_Canvas)->get_referencePixelsPerUnit(), 32.0f);
    scaler->set_enabled(false);
    EXPECT_FLOAT_EQ(CanvasOf(m_Canvas)->get_scaleFactor(), 1.0f);
    EXPECT_FLOAT_EQ(CanvasOf(m_Canvas)->get_referencePixelsPerUnit(), 100.0f);
    // Enabling applies the mode again at once.
    scaler->set_enabled(true);
    EXPECT_FLOAT_EQ(CanvasOf(m_Canvas)->get_scaleFactor(), 2.0f);
}

} // namespace KolviEngine::UI
