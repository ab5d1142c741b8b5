// The OpenGL ES device driven through the client device, unthreaded and from the render thread,
// renders what it renders when called directly.
#include "Runtime/GfxDevice/GLES/GfxDeviceClientGLESScene.h"

namespace
{
using clientscene::GfxDeviceClientSceneTest;
using clientscene::Frames;
using clientscene::kBackBufferSize;

TEST_F(GfxDeviceClientSceneTest, ThreadedAndUnthreadedClientsReadBackTheDirectDevicesFrames)
{
    const Frames direct = DrawThrough(kGfxClientDirect);
    ASSERT_FALSE(direct.backBuffer.empty());
    // The scene shows what it should, so equal frames mean equal rendering: the yellow quad on
    // the left, the cyan one in the middle, the red clear and the green list around them.
    auto pixel = [&](int32_t x, int32_t y) {
        const uint8_t* at = &direct.backBuffer[size_t((y * kBackBufferSize + x) * 4)];
        return glestest::Pixel{at[0], at[1], at[2], at[3]};
    };
    glestest::ExpectPixelNear(pixel(4, 30), {255, 255, 0, 255});
    glestest::ExpectPixelNear(pixel(32, 30), {0, 255, 255, 255});
    glestest::ExpectPixelNear(pixel(60, 30), {255, 0, 0, 255});
    glestest::ExpectPixelNear(pixel(20, 8), {255, 0, 0, 255});
    glestest::ExpectPixelNear(pixel(20, 50), {255, 0, 0, 255});
    glestest::ExpectPixelNear(pixel(44, 44), {0, 255, 0, 255});
    EXPECT_EQ(direct.renderTexture[2], 255);
    for (const uint32_t flags : {0u, uint32_t(kGfxClientThreaded)})
    {
        const Frames frames = DrawThrough(flags);
        EXPECT_EQ(frames.backBuffer, direct.backBuffer) << "flags " << flags;
        EXPECT_EQ(frames.renderTexture, direct.renderTexture) << "flags " << flags;
    }
}
}  // namespace
