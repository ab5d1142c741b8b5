// The scene drawn by a threaded client, whose render thread makes every GL call, under the
// thread sanitizer: the frames read back as the direct device's.
#include "Runtime/GfxDevice/GLES/GfxDeviceClientGLESScene.h"

namespace
{
using clientscene::GfxDeviceClientSceneTest;
using clientscene::Frames;

TEST_F(GfxDeviceClientSceneTest, AThreadedClientsRenderThreadDrawsTheDirectDevicesFrames)
{
    const Frames direct = DrawThrough(kGfxClientDirect);
    const Frames threaded = DrawThrough(kGfxClientThreaded);
    ASSERT_FALSE(direct.backBuffer.empty());
    EXPECT_EQ(threaded.backBuffer, direct.backBuffer);
    EXPECT_EQ(threaded.renderTexture, direct.renderTexture);
}
}  // namespace
