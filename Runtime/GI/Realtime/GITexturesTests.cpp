/*
 * Checks the GI textures' settings and zeroed pixels, and the ownership rules of the kit's texture
 * handle. The fixture sets up a recording graphics device and a counting kit allocator around each
 * test, so leaks show up as live cubemaps or as allocator blocks.
 */
#include "Runtime/GI/Realtime/GITextures.h"

#include <gtest/gtest.h>

#include "Host/GIKit/GeoAllocator.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/GI/Realtime/KolviGPUTexture.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"
#include "Testing/RecordingGfxDevice/RecordingGfxDevice.h"

namespace
{
class GITexturesTest : public testing::Test
{
protected:
    // The caps are copied before the body runs, so the saved copy holds the values from before the
    // new device and the changed size limit.
    GITexturesTest() : m_SavedCaps(GetGraphicsCaps())
    {
        SetGfxDevice(new RecordingGfxDevice(kGfxRendererOpenGLES3x));
        GetGraphicsCaps().maxTextureSize = 4096;
        gikit::SetGlobalAllocator(&m_Allocator);
    }
    // Objects are destroyed while the device still exists, and the caps are put back last. Members
    // die after this body, so the object environment is still up for DestroyAllLiveObjects.
    ~GITexturesTest() override
    {
        gikit::SetGlobalAllocator(nullptr);
        DestroyAllLiveObjects();
        DestroyGfxDevice();
        GetGraphicsCaps() = m_SavedCaps;
    }
    static size_t LiveCubemaps()
    {
        dynamic_array<Object*> found;
        FindObjectsOfClass(Cubemap::kClassID, found, false);
        return found.size();
    }

    GraphicsCaps m_SavedCaps;
    ObjectModelEnvironment m_Environment{&RegisterTextureClasses};
    gikit::AnsiAllocator m_Allocator;
};

TEST_F(GITexturesTest, SystemTexturesTakeTheSettingsOfTheirKind)
{
    // Each row reads kind, usage mode, colour space, filter. Kinds 2 and 3 share the linear
    // settings but differ in filter, 0 against 1, so the two choices are tested apart.
    const struct
    {
        int32_t kind;
        int32_t usageMode;
        int32_t colorSpace;
        int32_t filterMode;
    } cases[] = {
        {0, 0, 1, 0}, {1, 0, 1, 0}, {2, 2, 0, 0}, {3, 2, 0, 1}, {4, 0, 1, 1}, {7, 0, 1, 0}, {5, 0, 1, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.kind);
        Texture2D* texture = CreateGISystemTexture(256, 256, c.kind, "Kolvi GI SystemTex RGBM");
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->GetHideFlags(), 61u);
        EXPECT_EQ(texture->GetTextureFormat(), kTexFormatRGBA32);
        EXPECT_FALSE(texture->HasMipMap());
        EXPECT_EQ(texture->GetImageCount(), 1);
        EXPECT_STREQ(texture->GetName(), "Kolvi GI SystemTex RGBM");
        EXPECT_EQ(texture->GetUsageMode(), c.usageMode);
        EXPECT_EQ(texture->GetStoredColorSpace(), c.colorSpace);
        EXPECT_EQ(texture->GetFilterMode(), c.filterMode);
        const SharedTextureData* data = texture->GetTextureData();
        ASSERT_NE(data, nullptr);
        // 256 * 256 pixels at 4 bytes each give 262144 bytes, with no mip levels added.
        ASSERT_EQ(data->GetImageSize(), 262144);
        const uint8_t* pixels = data->GetData().data();
        size_t nonZero = 0;
        for (size_t i = 0; i < 262144; ++i)
            nonZero += pixels[i] != 0;
        EXPECT_EQ(nonZero, 0u);
    }
}

TEST_F(GITexturesTest, ACubemapIsTrilinearLinearWithSixZeroFaces)
{
    Cubemap* cubemap = CreateGICubemapTexture(32, true);
    ASSERT_NE(cubemap, nullptr);
    EXPECT_STREQ(cubemap->GetName(), "Kolvi GI cubemap");
    EXPECT_EQ(cubemap->GetHideFlags(), 61u);
    EXPECT_EQ(cubemap->GetDataWidth(), 32);
    EXPECT_EQ(cubemap->GetImageCount(), 6);
    EXPECT_TRUE(cubemap->HasMipMap());
    EXPECT_EQ(cubemap->GetFilterMode(), 2);
    EXPECT_EQ(cubemap->GetUsageMode(), 2);
    EXPECT_EQ(cubemap->GetStoredColorSpace(), 0);
    const SharedTextureData* data = cubemap->GetTextureData();
    ASSERT_NE(data, nullptr);
    size_t nonZero = 0;
    // GetImageSize counts one face, so the scan multiplies by 6 to reach the end of the last one.
    for (size_t i = 0; i < size_t(data->GetImageSize()) * 6; ++i)
        nonZero += data->GetData()[i] != 0;
    EXPECT_EQ(nonZero, 0u);
}

TEST_F(GITexturesTest, TheDynamicCubemapRequestLeavesNoCubemapBehind)
{
    KolviGPUTextureAllocator allocator;
    LogCapture log;
    // Null is the answer for a good size too, so only the log tells success from refusal: no
    // message for 16, one for 12.
    EXPECT_EQ(allocator.AllocateDynamicCubemap(16), nullptr);
    EXPECT_EQ(LiveCubemaps(), 0u);
    EXPECT_EQ(log.CountMessage("Error allocating texture for dynamic cubemap."), 0u);
    EXPECT_EQ(allocator.AllocateDynamicCubemap(12), nullptr); // not a power of two: refused
    EXPECT_EQ(LiveCubemaps(), 0u);
    EXPECT_EQ(log.CountMessage("Error allocating texture for dynamic cubemap."), 1u);
}

TEST_F(GITexturesTest, ATextureOwnsItsUpdaterAndReleasesItOnce)
{
    uint8_t pixels[64] = {};
    // Distinct values for type 6, pitch 32, fixed value 5 and index 1 make a swapped argument
    // visible in the getters.
    KolviGPUTextureUpdater* updater = KolviGPUTextureUpdater::Create(6, 32, pixels + 8, 2, 2, 1, 5, 1);
    ASSERT_NE(updater, nullptr);
    EXPECT_EQ(updater->GetOutputPointer(), pixels + 8);
    EXPECT_EQ(updater->GetRowPitch(), 32);
    EXPECT_TRUE(updater->HasOutputType(6));
    // The match is exact: neighbours, zero and the negated type all fail.
    for (int32_t other : {0, 5, 7, -6})
        EXPECT_FALSE(updater->HasOutputType(other)) << other;
    EXPECT_EQ(updater->GetFixedValue(), 5);
    EXPECT_EQ(updater->GetOutputIndex(), 1);

    EXPECT_EQ(KolviGPUTexture::Create(nullptr), nullptr);
    KolviGPUTexture* texture = KolviGPUTexture::Create(updater);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetUpdater(), updater);
    // One block is the updater and one the texture; the refused null request above added none.
    EXPECT_EQ(m_Allocator.GetBlockCount(), 2);
    // Release frees both blocks, so neither texture nor updater may be used from here on.
    texture->Release();
    EXPECT_EQ(m_Allocator.GetBlockCount(), 0);
}
} // namespace
