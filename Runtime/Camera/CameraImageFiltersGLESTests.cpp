// A camera's image filters through its render on the OpenGL ES device (Mesa's software
// rasteriser): where the set-up sends the camera's drawing, what the filters read and where the
// objects after them draw, read back.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderLoops/ForwardRenderLoopGLESTestSupport.h"
#include "Runtime/Camera/RenderLoops/LambertShaderTestSupport.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Textures/TemporaryRenderTexturePool.h"

namespace camerafilterstest
{
using forwardtest::kTarget;
using glestest::ExpectPixelNear;
using glestest::Pixel;

const Pixel kRed = {255, 0, 0, 255};
const Pixel kGreen = {0, 255, 0, 255};
const Pixel kBlue = {0, 0, 255, 255};
const Pixel kYellow = {255, 255, 0, 255};
const float kGreenColor[4] = {0.0f, 1.0f, 0.0f, 1.0f};
const float kYellowColor[4] = {1.0f, 1.0f, 0.0f, 1.0f};

// What a filter was handed, with its source's centre and corner as it found them.
struct FilterRun
{
    RenderTexture* source = nullptr;
    RenderTexture* destination = nullptr;
    Pixel sourceCentre = {};
    Pixel sourceCorner = {};
};
std::vector<FilterRun> g_Runs;

Pixel ReadPixel(RenderTexture* texture, int32_t x, int32_t y)
{
    RenderTexture::SetActive(texture);
    Pixel pixel = {};
    EXPECT_TRUE(GetGfxDevice().CaptureScreenshot(x, y, 1, 1, pixel.data()));
    return pixel;
}

// Remembers what it was given and fills its destination with green.
void GreenFilter(Kolvi::Component*, RenderTexture* source, RenderTexture* destination)
{
    FilterRun run;
    run.source = source;
    run.destination = destination;
    if (source)
    {
        run.sourceCentre = ReadPixel(source, kTarget / 2, kTarget / 2);
        run.sourceCorner = ReadPixel(source, 0, 0);
    }
    g_Runs.push_back(run);
    RenderTexture::SetActive(destination);
    GetGfxDevice().SetViewport(GfxRect{0, 0, kTarget, kTarget});
    ClearRenderTarget(kGfxClearColor, kGreenColor, 1.0f, 0);
}

// Copies its source into its destination.
void CopyFilter(Kolvi::Component*, RenderTexture* source, RenderTexture* destination)
{
    g_Runs.push_back(FilterRun{source, destination, {}, {}});
    Graphics::Blit(source, destination);
}

class CameraImageFiltersGLESTest : public forwardtest::ForwardRenderLoopGLESTest
{
protected:
    void SetUp() override
    {
        ForwardRenderLoopGLESTest::SetUp();
        if (HasFatalFailure())
            return;
        CreateTemporaryRenderTexturePool(GetPooledRenderTextures());
        g_Runs.clear();
        m_Lambert = CompileShader(LambertShaderText());
        NewLight(kLightDirectional, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), Vector3f::zero);
    }
    void TearDown() override
    {
        if (TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool())
        {
            pool->DestroyAll();
            DestroyTemporaryRenderTexturePool();
        }
        ForwardRenderLoopGLESTest::TearDown();
    }
    void AddFilter(ImageFilterCallback callback, bool afterOpaque)
    {
        ImageFilter filter;
        filter.callback = callback;
        filter.afterOpaque = afterOpaque;
        GetImageFilters(m_Camera->GetRenderLoop()).AddImageFilter(filter);
    }
    // A red cube in the centre.
    void AddRedCube() { NewRenderer(NewCube(), NewMaterial(m_Lambert, ColorRGBAf(1, 0, 0, 1)), Vector3f::zero); }

    Shader* m_Lambert = nullptr;
};

TEST_F(CameraImageFiltersGLESTest, AfterOpaqueFiltersReadTheCamerasImageFromATemporaryAndLaterObjectsDrawOverTheirOutput)
{
    AddRedCube();
    // Queue 3000 draws after the opaque filters, to the right of the red cube.
    NewRenderer(NewCube(), NewMaterial(m_Lambert, ColorRGBAf(0, 0, 1, 1), 3000), Vector3f(1.5f, 0.0f, 0.0f));
    AddFilter(&GreenFilter, true);
    m_Camera->StandaloneRender(CameraManager::kManagerRenderFlags);

    ASSERT_EQ(g_Runs.size(), 1u);
    const FilterRun& run = g_Runs[0];
    ASSERT_NE(run.source, nullptr);
    EXPECT_NE(run.source, m_Target) << "the camera draws into a temporary while it has filters";
    EXPECT_STREQ(run.source->GetName(), "ImageEffects Temp");
    ExpectPixelNear(run.sourceCentre, kRed);
    ExpectPixelNear(run.sourceCorner, Pixel{64, 128, 191, 255});
    EXPECT_EQ(run.destination, m_Target) << "without final filters the opaque group writes the target";
    ExpectPixelNear(At(0, 0), kGreen);
    // The red cube only reached the filter.
    ExpectPixelNear(At(kTarget / 2, kTarget / 2), kGreen);
    // The blue cube, drawn after the filter, over its output.
    ExpectPixelNear(At(48, kTarget / 2), kBlue);
    EXPECT_EQ(m_Camera->GetCurrentTargetTexture(), m_Target);
    EXPECT_EQ(GetTemporaryRenderTexturePool()->GetLentCount(), 0u) << "the temporaries go back after the render";
}

TEST_F(CameraImageFiltersGLESTest, ADepthOnlyClearCopiesTheTargetIntoTheTemporarySoTheOldImageStays)
{
    RenderTexture::SetActive(m_Target);
    Device().SetViewport(GfxRect{0, 0, kTarget, kTarget});
    ClearRenderTarget(kGfxClearAll, kYellowColor, 1.0f, 0);
    m_Camera->SetClearFlags(3);
    AddRedCube();
    AddFilter(&CopyFilter, true);
    m_Camera->StandaloneRender(CameraManager::kManagerRenderFlags);

    ASSERT_EQ(g_Runs.size(), 1u);
    EXPECT_NE(g_Runs[0].source, m_Target);
    // The old image came through the temporary.
    ExpectPixelNear(At(0, 0), kYellow);
    ExpectPixelNear(At(kTarget / 2, kTarget / 2), kRed);
}

Material* g_InvertMaterial = nullptr;

// Draws its source inverted into its destination.
void InvertingFilter(Kolvi::Component*, RenderTexture* source, RenderTexture* destination)
{
    g_Runs.push_back(FilterRun{source, destination, {}, {}});
    Graphics::BlitWithMaterial(source, destination, *g_InvertMaterial, -1, true);
}

TEST_F(CameraImageFiltersGLESTest, AFilterAddedToTheCameraInvertsItsImageUntilItIsRemoved)
{
    AddRedCube();
    g_InvertMaterial = Material::CreateMaterial(CompileShader(InvertShaderText()), 0);
    ImageFilter filter;
    filter.component = m_Camera;
    filter.callback = &InvertingFilter;
    m_Camera->AddImageFilter(filter);
    m_Camera->StandaloneRender(CameraManager::kManagerRenderFlags);
    ASSERT_EQ(g_Runs.size(), 1u);
    ExpectPixelNear(At(kTarget / 2, kTarget / 2), Pixel{0, 255, 255, 255});
    ExpectPixelNear(At(0, 0), Pixel{191, 127, 64, 255});

    // Another callback of the same component stays; the removed one runs no more.
    ImageFilter other = filter;
    other.callback = &CopyFilter;
    m_Camera->AddImageFilter(other);
    m_Camera->RemoveImageFilter(filter);
    g_Runs.clear();
    m_Camera->StandaloneRender(CameraManager::kManagerRenderFlags);
    ASSERT_EQ(g_Runs.size(), 1u);
    ExpectPixelNear(At(kTarget / 2, kTarget / 2), kRed);
    m_Camera->RemoveImageFilter(other);
    EXPECT_FALSE(GetImageFilters(m_Camera->GetRenderLoop()).HasFinalFilters());
    g_InvertMaterial = nullptr;
}

// The same with a back buffer of the target's size, as the shell hands one over.
class CameraImageFiltersBackBufferGLESTest : public CameraImageFiltersGLESTest
{
protected:
    void SetUp() override
    {
        CameraImageFiltersGLESTest::SetUp();
        if (HasFatalFailure())
            return;
        m_BackBuffer = std::make_unique<fullscreentest::ShellBackBuffer>(Device(), kTarget, kTarget);
        ASSERT_TRUE(m_BackBuffer->IsInstalled());
    }
    void TearDown() override
    {
        m_BackBuffer.reset();
        CameraImageFiltersGLESTest::TearDown();
    }

    std::unique_ptr<fullscreentest::ShellBackBuffer> m_BackBuffer;
};

TEST_F(CameraImageFiltersBackBufferGLESTest, ACameraDrawingToTheBackBufferGrabsItsImageForTheFinalFilters)
{
    // Depth-only clears keep what the back buffer shows, so the camera draws there directly.
    RenderTexture::SetActive(nullptr);
    Device().SetViewport(GfxRect{0, 0, kTarget, kTarget});
    ClearRenderTarget(kGfxClearAll, kYellowColor, 1.0f, 0);
    m_Camera->SetTargetTexture(PPtr<RenderTexture>());
    m_Camera->SetClearFlags(3);
    AddRedCube();
    AddFilter(&GreenFilter, false);
    m_Camera->StandaloneRender(CameraManager::kManagerRenderFlags);

    ASSERT_EQ(g_Runs.size(), 1u);
    const FilterRun& run = g_Runs[0];
    ASSERT_NE(run.source, nullptr);
    EXPECT_STREQ(run.source->GetName(), "ImageEffects Temp");
    // The grab copied the red cube over the kept yellow.
    {
        SCOPED_TRACE("the grabbed centre");
        ExpectPixelNear(run.sourceCentre, kRed);
    }
    {
        SCOPED_TRACE("the grabbed corner");
        ExpectPixelNear(run.sourceCorner, kYellow);
    }
    EXPECT_EQ(run.destination, nullptr) << "the filter writes the back buffer";
    ExpectPixelNear(ReadPixel(nullptr, kTarget / 2, kTarget / 2), kGreen);
    EXPECT_EQ(GetTemporaryRenderTexturePool()->GetLentCount(), 0u);
}
} // namespace camerafilterstest
