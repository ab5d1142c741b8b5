/*
 * Builds the clip texture on a recording graphics device and checks its properties and every one
 * of its texels. The fixture supplies the registered texture classes and the device that creation
 * depends on.
 */
#include <gtest/gtest.h>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/IMGUI/GUIClipTexture.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Runtime/Textures/Texture2D.h"
#include "Testing/ObjectModelEnvironment.h"
#include "Testing/RecordingGfxDevice/RecordingGfxDevice.h"

namespace
{
class GUIClipTextureTest : public ::testing::Test
{
protected:
    // The member m_Environment is constructed before this body runs, so the texture classes are
    // registered before the device is set.
    GUIClipTextureTest() { SetGfxDevice(new RecordingGfxDevice(kGfxRendererOpenGLES3x)); }
    ~GUIClipTextureTest() override
    {
        // Objects go first, while the device still exists; the environment member is destroyed
        // after this body.
        DestroyAllLiveObjects();
        DestroyGfxDevice();
    }
    ObjectModelEnvironment m_Environment{&RegisterTextureClasses};
};

TEST_F(GUIClipTextureTest, BorderTexelsAreTransparentInsideOpaque)
{
    Texture2D* texture = GetGUIClipTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(GetGUIClipTexture(), texture) << "made once";
    EXPECT_STREQ(texture->GetName(), "KolviGUIClip");
    EXPECT_EQ(texture->GetDataWidth(), 16);
    EXPECT_EQ(texture->GetDataHeight(), 16);
    EXPECT_EQ(texture->GetTextureFormat(), kTexFormatAlpha8);
    EXPECT_EQ(texture->GetFilterMode(), 0);
    EXPECT_EQ(texture->GetWrapMode(), 1);
    EXPECT_EQ(texture->GetHideFlags(), kBuiltinTextureHideFlags);
    const ImageReference image = texture->GetTextureData()->GetImageReference(0, 0);
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x)
        {
            const bool border = x == 0 || y == 0 || x == 15 || y == 15;
            // Rows are addressed through rowBytes instead of the width, so the check also holds
            // when rows are padded. Alpha8 takes one byte per texel.
            EXPECT_EQ(image.data[size_t(y) * size_t(image.rowBytes) + size_t(x)], border ? 0 : 255) << x << ", " << y;
        }
}
} // namespace
