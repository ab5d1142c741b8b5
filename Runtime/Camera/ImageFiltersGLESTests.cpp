// Blits and image filters on the OpenGL ES device: the filters' ping-pong through the group's
// textures with the image carried through them, the screen grab of a blit without source, and the
// invalid pass of a blit.
#include "Runtime/Camera/ImageFilters.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "Content/ShaderWriter.h"
#include "Runtime/Camera/FullScreenDrawGLESTestSupport.h"
#include "Runtime/Camera/RenderLoops/LambertShaderTestSupport.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderTestSupport.h"

namespace imagefilterstest
{
using namespace fullscreentest;
using glestest::ExpectPixelNear;

// Where pixels are checked, sources start green and destinations blue, so a pixel read back tells
// whether the drawing reached it: green was carried over, blue was left untouched.
const float kGreenColor[4] = {0.0f, 1.0f, 0.0f, 1.0f};
const float kRedColor[4] = {1.0f, 0.0f, 0.0f, 1.0f};
const float kBlueColor[4] = {0.0f, 0.0f, 1.0f, 1.0f};

// What each filter read and wrote, in the order they ran.
std::vector<std::pair<RenderTexture*, RenderTexture*>> g_FilterRuns;

// Copies its source into its destination, so the image travels through the whole group.
void CopyingFilter(Kolvi::Component*, RenderTexture* source, RenderTexture* destination)
{
    g_FilterRuns.emplace_back(source, destination);
    Graphics::Blit(source, destination);
}

// InvertingFilter dereferences this without a check, so a test has to set it before DoRender. It
// is a global because a filter's callback is a plain function pointer that can't carry state.
Material* g_InvertMaterial = nullptr;

// Draws its source inverted into its destination.
void InvertingFilter(Kolvi::Component*, RenderTexture* source, RenderTexture* destination)
{
    g_FilterRuns.emplace_back(source, destination);
    Graphics::BlitWithMaterial(source, destination, *g_InvertMaterial, -1, true);
}

// Adds a record of filter runs that starts empty for each test, and a maker of filters whose
// component stays null. The tests count on such filters running in the order they were added.
class ImageFiltersGLESTest : public FullScreenDrawGLESTest
{
protected:
    void SetUp() override
    {
        FullScreenDrawGLESTest::SetUp();
        g_FilterRuns.clear();
    }
    static ImageFilter Filter(bool afterOpaque)
    {
        ImageFilter filter;
        filter.callback = &CopyingFilter;
        filter.afterOpaque = afterOpaque;
        return filter;
    }
};

TEST_F(ImageFiltersGLESTest, FinalFiltersPingPongBetweenTheSourceAndOneScratchTexture)
{
    // One filter has to go straight from source to target without the scratch texture; three is
    // the smallest count that also writes back into the source: source to scratch, scratch to
    // source, source to target.
    for (const size_t count : {size_t(1), size_t(3)})
    {
        SCOPED_TRACE(count);
        g_FilterRuns.clear();
        ImageFilters filters;
        for (size_t index = 0; index < count; ++index)
            filters.AddImageFilter(Filter(false));
        RenderTexture& target = NewRenderTexture(kSize, kSize);
        Fill(target, kBlueColor);
        filters.Prepare(false, false, 1);
        RenderTexture* source = filters.GetFirstTemporary();
        ASSERT_NE(source, nullptr);
        ASSERT_NE(filters.GetSecondTemporary(), nullptr);
        EXPECT_STREQ(source->GetName(), "ImageEffects Temp");
        EXPECT_EQ(source->GetWidth(), kSize) << "the camera's size";
        Fill(*source, kGreenColor);

        // After the target the arguments say: no intermediate, the final group and not the
        // after-opaque one, no keeping, no HDR.
        filters.DoRender(&target, false, false, false, false);

        ASSERT_EQ(g_FilterRuns.size(), count);
        EXPECT_EQ(g_FilterRuns.front().first, source);
        EXPECT_EQ(g_FilterRuns.back().second, &target);
        if (count == 3)
        {
            RenderTexture* scratch = g_FilterRuns[0].second;
            // A filter can't read the texture it is drawing into, so the scratch has to differ
            // from the source, and the target has to wait for the last filter.
            EXPECT_NE(scratch, source);
            EXPECT_NE(scratch, &target);
            EXPECT_EQ(g_FilterRuns[1], std::make_pair(scratch, source)) << "back into the group's source";
            EXPECT_EQ(g_FilterRuns[2].first, source);
        }
        EXPECT_EQ(filters.GetLastTarget(), &target);
        EXPECT_EQ(filters.GetFirstTemporary(), nullptr) << "the final group gives both temporaries back";
        EXPECT_EQ(filters.GetSecondTemporary(), nullptr);
        // Counts the textures the pool still has lent out, so a temporary that was forgotten but
        // not given back shows here although both getters return null.
        EXPECT_EQ(GetTemporaryRenderTexturePool()->GetLentCount(), 0u);
        ExpectPixelNear(At(target, kSize / 2, kSize / 2), kGreen);
    }
    EXPECT_TRUE(m_Log.GetMessages().empty());
}

TEST_F(ImageFiltersGLESTest, EachInvertingFilterReadsWhatTheOneBeforeItWrote)
{
    CompiledShader compiled;
    ASSERT_EQ(CompileShaderText(InvertShaderText(), compiled), "");
    g_InvertMaterial = Material::CreateMaterial(
        ReadBackStoredShader(compiled.text, compiled.compressedPrograms, compiled.programsSize), 0);
    // Inverted green: each colour channel becomes 255 minus itself, so (0, 255, 0) gives (255, 0,
    // 255).
    const Pixel kMagenta = {255, 0, 255, 255};
    // An odd number of inversions turns the green source magenta, an even number gives it back.
    for (const auto& [count, expected] : {std::pair{size_t(1), kMagenta}, {size_t(2), kGreen}, {size_t(3), kMagenta}})
    {
        SCOPED_TRACE(count);
        g_FilterRuns.clear();
        ImageFilters filters;
        for (size_t index = 0; index < count; ++index)
        {
            ImageFilter filter = Filter(false);
            filter.callback = &InvertingFilter;
            filters.AddImageFilter(filter);
        }
        RenderTexture& target = NewRenderTexture(kSize, kSize);
        Fill(target, kBlueColor);
        filters.Prepare(false, false, 1);
        ASSERT_NE(filters.GetFirstTemporary(), nullptr);
        Fill(*filters.GetFirstTemporary(), kGreenColor);

        filters.DoRender(&target, false, false, false, false);

        ASSERT_EQ(g_FilterRuns.size(), count);
        for (size_t index = 1; index < count; ++index)
            EXPECT_EQ(g_FilterRuns[index].first, g_FilterRuns[index - 1].second) << "filter " << index;
        ExpectPixelNear(At(target, kSize / 2, kSize / 2), expected);
    }
    g_InvertMaterial = nullptr;
    EXPECT_TRUE(m_Log.GetMessages().empty());
}

// The filters of the run in progress, for a filter that removes another.
ImageFilters* g_RunningFilters = nullptr;

// Inverts, then removes the plain inverting filter (as a script disabling another filter's
// component from its own OnRenderImage does).
void InvertAndRemoveTheInvertingFilter(Kolvi::Component* component, RenderTexture* source, RenderTexture* destination)
{
    // The draw comes before the removal, so this step's image is already in the destination when
    // the list changes under the running DoRender.
    InvertingFilter(component, source, destination);
    // Removal matches component and callback. The null component equals the one Filter leaves, so
    // the callback singles out the plain inverting filter, and the running filter, which has
    // another callback, stays.
    ImageFilter removed;
    removed.callback = &InvertingFilter;
    g_RunningFilters->RemoveImageFilter(removed);
}

TEST_F(ImageFiltersGLESTest, AFilterRemovedByAnEarlierOneInTheSameRunIsNotCalledAndTheImageGoesOn)
{
    CompiledShader compiled;
    ASSERT_EQ(CompileShaderText(InvertShaderText(), compiled), "");
    g_InvertMaterial = Material::CreateMaterial(
        ReadBackStoredShader(compiled.text, compiled.compressedPrograms, compiled.programsSize), 0);
    const Pixel kMagenta = {255, 0, 255, 255};
    ImageFilters filters;
    g_RunningFilters = &filters;
    for (const ImageFilterCallback callback : {&InvertAndRemoveTheInvertingFilter, &InvertingFilter, &CopyingFilter})
    {
        ImageFilter filter = Filter(false);
        filter.callback = callback;
        filters.AddImageFilter(filter);
    }
    RenderTexture& target = NewRenderTexture(kSize, kSize);
    Fill(target, kBlueColor);
    filters.Prepare(false, false, 1);
    ASSERT_NE(filters.GetFirstTemporary(), nullptr);
    Fill(*filters.GetFirstTemporary(), kGreenColor);

    filters.DoRender(&target, false, false, false, false);

    // The first filter records itself through InvertingFilter, so the entries are that one and the
    // copying one. Had the removed filter run, there would be three, and a second inversion would
    // have turned the image green again.
    ASSERT_EQ(g_FilterRuns.size(), 2u) << "the removed filter is not called";
    EXPECT_EQ(g_FilterRuns[1].second, &target) << "the last filter still writes the target";
    // One inversion, carried on through the removed step.
    ExpectPixelNear(At(target, kSize / 2, kSize / 2), kMagenta);
    EXPECT_EQ(GetTemporaryRenderTexturePool()->GetLentCount(), 0u);
    // Points at a local object, so it must not outlast this function.
    g_RunningFilters = nullptr;
    g_InvertMaterial = nullptr;
    EXPECT_TRUE(m_Log.GetMessages().empty());
}

TEST_F(ImageFiltersGLESTest, AfterAFilterToLowDynamicRangeAnHDRGroupGoesOnWithLowDynamicRangeTextures)
{
    ImageFilters filters;
    ImageFilter toLDR = Filter(false);
    toLDR.transformsToLDR = true;
    filters.AddImageFilter(toLDR);
    filters.AddImageFilter(Filter(false));
    filters.AddImageFilter(Filter(false));
    RenderTexture& target = NewRenderTexture(kSize, kSize);
    filters.Prepare(false, true, 1);
    ASSERT_NE(filters.GetFirstTemporary(), nullptr);
    const int32_t hdrFormat = Device().GetDefaultHDRRTFormat();
    const int32_t ldrFormat = Device().GetDefaultRTFormat();
    // If both formats were the same, the comparisons below would hold whatever the filters did, so
    // the test stops here.
    ASSERT_NE(hdrFormat, ldrFormat);
    EXPECT_EQ(filters.GetFirstTemporary()->GetColorFormat(), hdrFormat);

    filters.DoRender(&target, false, false, false, true);

    ASSERT_EQ(g_FilterRuns.size(), 3u);
    // Run 0 goes from the HDR source to a first LDR texture, run 1 from there to a second LDR
    // texture, run 2 into the target. Plain ping-pong would have sent run 1 back into the HDR
    // source.
    EXPECT_EQ(g_FilterRuns[0].first->GetColorFormat(), hdrFormat);
    EXPECT_EQ(g_FilterRuns[0].second->GetColorFormat(), ldrFormat);
    // The HDR source went back to the pool after the conversion: the next scratch is a new LDR one.
    EXPECT_EQ(g_FilterRuns[1].first, g_FilterRuns[0].second);
    EXPECT_EQ(g_FilterRuns[1].second->GetColorFormat(), ldrFormat);
    EXPECT_EQ(g_FilterRuns[2].second, &target);
    EXPECT_EQ(GetTemporaryRenderTexturePool()->GetLentCount(), 0u);
}

TEST_F(ImageFiltersGLESTest, WithoutRenderTexturesFiltersAreSkippedWithOneErrorForTheProgramsRun)
{
    ImageFilters filters;
    filters.AddImageFilter(Filter(true));
    GetGraphicsCaps().hasRenderToTexture = false;
    filters.Prepare(false, false, 1);
    // The second call meets the same lack of render textures but must add no message.
    filters.Prepare(false, false, 1);
    GetGraphicsCaps().hasRenderToTexture = true;
    EXPECT_EQ(filters.GetFirstTemporary(), nullptr);
    EXPECT_EQ(
        m_Log.CountMessage("can't use image filters (npot-RT are not supported or RT are disabled completely)"), 1u);
    EXPECT_EQ(m_Log.GetMessages().size(), 1u);
}

TEST_F(ImageFiltersGLESTest, ABlitWithoutSourceGrabsTheCamerasViewportCutToTheDestinationsSize)
{
    // The camera renders into a 512 square texture through the viewport (10, 10, 300, 200).
    RenderTexture& screen = NewRenderTexture(512, 512);
    m_Camera->SetTargetTexture(&screen);
    // Dividing by 512 is exact in floating point, so scaling by the texture's size gives back
    // whole pixels and the rectangles can be compared for equality.
    m_Camera->SetNormalizedViewportRect(Rectf(10.0f / 512.0f, 10.0f / 512.0f, 300.0f / 512.0f, 200.0f / 512.0f));
    ASSERT_EQ(m_Camera->GetScreenViewportRect(), Rectf(10.0f, 10.0f, 300.0f, 200.0f));
    Fill(screen, kRedColor);
    Device().SetViewport(GfxRect{10, 10, 300, 200});
    ClearRenderTarget(kGfxClearColor, kGreenColor, 1.0f, 0);
    RenderTexture& destination = NewRenderTexture(256, 256);
    Fill(destination, kBlueColor);
    // The viewport is grabbed only while the camera's own texture is the active one; with another
    // texture active, the whole of that one would be taken. So the screen is activated last, after
    // the destination was filled.
    RenderTexture::SetActive(&screen);

    Graphics::Blit(nullptr, &destination);

    // (10, 10, 256, 200): the width is cut to the texture's, not to what lies right of x.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{255, 0}, std::pair{250, 100}, std::pair{0, 199},
                               std::pair{255, 199}})
    {
        // Cutting to what lies right of x = 10 would give 256 - 10 = 246 columns and leave x = 250
        // and x = 255 blue.
        SCOPED_TRACE(testing::Message() << x << ", " << y);
        ExpectPixelNear(At(destination, x, y), kGreen);
    }
    // The viewport is 200 high, less than the destination's 256, so rows 0 to 199 are written and
    // rows 200 to 255 keep their blue.
    ExpectPixelNear(At(destination, 0, 200), kBlue);
    ExpectPixelNear(At(destination, 255, 255), kBlue);
    EXPECT_TRUE(m_Log.GetMessages().empty());
}

// Passes count from 0, so a material with two has passes 0 and 1, and 2 is the first number past
// the end.
TEST_F(ImageFiltersGLESTest, APassEqualToThePassCountIsInvalidAndDrawsNothing)
{
    Material& material = NewTwoPassMaterial();
    RenderTexture& source = NewRenderTexture(kSize, kSize);
    Fill(source, kGreenColor);
    RenderTexture& destination = NewRenderTexture(kSize, kSize);
    Fill(destination, kBlueColor);
    // A shifted projection can be told from the identity, so the comparison after the blit shows
    // whether the matrix was left as it was.
    Matrix4x4f projection;
    projection.SetTranslate(Vector3f(0.5f, 0.0f, 0.0f));
    Device().SetProjectionMatrix(projection);
    Device().ResetFrameStats();

    Graphics::BlitWithMaterial(&source, &destination, material, 2, true);

    EXPECT_EQ(m_Log.CountMessage("Invalid pass number (2) for Graphics.Blit. Material=TwoPasses, npasses=2"), 1u);
    EXPECT_EQ(Device().GetFrameStats().apiDrawCalls, 0);
    EXPECT_EQ(Device().GetProjectionMatrix(), projection);
    ExpectPixelNear(At(destination, 1, 1), kBlue);

    Graphics::BlitWithMaterial(&source, &destination, material, 1, true);
    EXPECT_EQ(Device().GetFrameStats().apiDrawCalls, 1) << "the last pass alone";
    ExpectPixelNear(At(destination, 1, 1), kGreen);
    // The source is bound as _MainTex for the draw only; left bound, the material would go on
    // pointing at the caller's texture.
    EXPECT_EQ(material.GetTexture(PropertyNameToId("_MainTex")), nullptr) << "the source is unbound again";
}
} // namespace imagefilterstest
