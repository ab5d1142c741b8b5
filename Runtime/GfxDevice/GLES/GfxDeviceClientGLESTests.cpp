// The OpenGL ES device driven through the client device, unthreaded and from the render thread,
// renders what it renders when called directly.
#include "Runtime/GfxDevice/GLES/GfxDeviceClientGLESScene.h"

#include <atomic>
#include <thread>

#include "Runtime/GfxDevice/GLES/GLCallCounterGLES.h"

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
    // the left, the cyan one in the middle, the red clear around them, the list's green clear
    // and the quad in the colour of each call's sheet inside the two scissors.
    auto pixel = [&](int32_t x, int32_t y) {
        const uint8_t* at = &direct.backBuffer[size_t((y * kBackBufferSize + x) * 4)];
        return glestest::Pixel{at[0], at[1], at[2], at[3]};
    };
    glestest::ExpectPixelNear(pixel(4, 30), {255, 255, 0, 255});
    glestest::ExpectPixelNear(pixel(32, 30), {0, 255, 255, 255});
    glestest::ExpectPixelNear(pixel(60, 30), {255, 0, 0, 255});
    glestest::ExpectPixelNear(pixel(20, 30), {255, 0, 0, 255});
    glestest::ExpectPixelNear(pixel(20, 50), {255, 0, 0, 255});
    glestest::ExpectPixelNear(pixel(20, 8), {255, 0, 255, 255});
    glestest::ExpectPixelNear(pixel(36, 44), {255, 255, 255, 255});
    glestest::ExpectPixelNear(pixel(44, 44), {0, 255, 0, 255});
    EXPECT_EQ(direct.renderTexture[2], 255);
    for (const uint32_t flags : {0u, uint32_t(kGfxClientThreaded)})
    {
        const Frames frames = DrawThrough(flags);
        EXPECT_EQ(frames.backBuffer, direct.backBuffer) << "flags " << flags;
        EXPECT_EQ(frames.renderTexture, direct.renderTexture) << "flags " << flags;
    }
}

// Which thread made each GL call, against the thread the device was registered to then.
struct GLCallThreads
{
    static inline std::atomic<uint64_t> onOwner{0};
    static inline std::atomic<uint64_t> offOwner{0};
    static inline std::atomic<uint64_t> onMainThread{0};
    static inline std::thread::id mainThread;
    static void Observe(GLFunctionIndexGLES)
    {
        (IsRealGfxDeviceThread() ? onOwner : offOwner).fetch_add(1);
        if (std::this_thread::get_id() == mainThread)
            onMainThread.fetch_add(1);
    }
};

TEST_F(GfxDeviceClientSceneTest, AThreadedClientsGLCallsAreMadeOnTheRenderThreadOutsideHandOvers)
{
    std::unique_ptr<GfxDevice> device(CreateClientGfxDevice(kGfxRendererOpenGLES3x, kGfxClientThreaded));
    ASSERT_NE(device, nullptr);
    auto& client = static_cast<GfxDeviceClient&>(*device);
    GLCallThreads::mainThread = std::this_thread::get_id();
    // The shim goes into the entry-point table while this thread owns the device.
    client.AcquireThreadOwnership();
    auto shim = std::make_unique<GLCallCounterGLES>(static_cast<GfxDeviceGLES&>(client.GetRealDevice()).GetGLWrapper());
    shim->SetObserver(&GLCallThreads::Observe);
    client.ReleaseThreadOwnership();
    clientscene::DrawScene(client, &client);
    client.AcquireThreadOwnership();
    const uint64_t total = shim->Total();
    shim.reset();
    client.ReleaseThreadOwnership();
    EXPECT_EQ(GLCallThreads::offOwner.load(), 0u);
    EXPECT_EQ(GLCallThreads::onOwner.load(), total);
    // The frames went out from the render thread; the programs, made while this thread held
    // the device, from this one.
    EXPECT_GT(total - GLCallThreads::onMainThread.load(), 0u);
    EXPECT_GT(GLCallThreads::onMainThread.load(), 0u);
}
}  // namespace
