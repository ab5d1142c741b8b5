// The temporary pool over real render textures on the OpenGL ES device: names, reuse with the
// sampling settings put back, sizes relative to the current camera, shutdown.
#include "Runtime/Camera/PooledRenderTextures.h"

#include <gtest/gtest.h>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Core/Objects/InstanceIDMap.h"
#include "Runtime/Serialize/ObjectModel/ObjectModelTestSupport.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Testing/TextureTestFixture.h"

namespace
{
// Passed to the base fixture by address. The camera classes are needed beside the texture ones
// because the relative-size test creates a Camera object.
void RegisterPoolTestClasses(ClassRegistry& registry)
{
    RegisterTextureClasses(registry);
    RegisterCameraClasses(registry);
}

class PooledRenderTexturesTest : public TextureDeviceTest
{
protected:
    PooledRenderTexturesTest() : TextureDeviceTest(&RegisterPoolTestClasses) {}

    void SetUp() override
    {
        TextureDeviceTest::SetUp();
        CreateTemporaryRenderTexturePool(GetPooledRenderTextures());
    }
    void TearDown() override
    {
        // The camera is unset first, so the manager keeps no pointer to a test's camera.
        // DestroyAll has to run while the pool pointer is still valid, and the base tears down
        // last.
        GetCameraManager().SetCurrentCamera(nullptr);
        GetTemporaryRenderTexturePool()->DestroyAll();
        DestroyTemporaryRenderTexturePool();
        TextureDeviceTest::TearDown();
    }
    TemporaryRenderTexturePool& Pool() { return *GetTemporaryRenderTexturePool(); }
    static RenderTexture* Find(int32_t instanceID)
    {
        // A dynamic_cast of null gives null, so an ID without a live object and an object of
        // another class both come back as null. The tests use that to see that a texture is gone.
        return dynamic_cast<RenderTexture*>(LookUpLiveObjectLocked(instanceID));
    }
};

TEST_F(PooledRenderTexturesTest, ATextureComesBackNamedCreatedAndHiddenThenIsReused)
{
    const int32_t id = Pool().GetTemporary(256, 256, 0, 0, 0, 1, 1);
    RenderTexture* texture = Find(id);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetName(), std::string("TempBuffer 1 256x256"));
    EXPECT_EQ(texture->GetHideFlags(), 61u);
    EXPECT_TRUE(texture->IsCreated()) << "the device surfaces are made at once";
    EXPECT_EQ(texture->GetWidth(), 256);
    // These three values differ from the ones checked after the second request, so the checks
    // prove that reuse puts the sampling settings back.
    texture->SetFilterMode(0);
    texture->SetWrapMode(0);
    texture->SetAnisoLevel(4);
    Pool().ReleaseTemporary(id);
    // The arguments equal those of the first request, which lets the released texture match. The
    // same ID means no second texture was made, so the old pointer may still be read below.
    EXPECT_EQ(Pool().GetTemporary(256, 256, 0, 0, 0, 1, 1), id);
    EXPECT_EQ(texture->GetFilterMode(), 1);
    EXPECT_EQ(texture->GetWrapMode(), 1);
    EXPECT_EQ(texture->GetAnisoLevel(), 0);
    EXPECT_TRUE(m_Log.GetMessages().empty());
}

TEST_F(PooledRenderTexturesTest, ADeferredRequestMakesNoSurfaces)
{
    RenderTexture* texture = Find(Pool().GetTemporary(64, 64, 2, 0, kTemporaryNoCreate, 1, 1));
    ASSERT_NE(texture, nullptr);
    EXPECT_FALSE(texture->IsCreated());
    EXPECT_EQ(texture->GetDepthFormat(), 2);
}

TEST_F(PooledRenderTexturesTest, RelativeSizesFollowTheCurrentCamera)
{
    // A negative size is a divisor of the camera's pixel size. Without a camera there is nothing
    // to divide, and the request returns ID 0.
    EXPECT_EQ(Pool().GetTemporary(-2, -1, 0, 0, 0, 1, 1), 0) << "no current camera";
    Camera* camera = CreateObject<Camera>(kMemBaseObject);
    camera->Reset();
    GetCameraManager().SetDisplaySize(Vector2f(640.0f, 480.0f));
    GetCameraManager().SetCurrentCamera(camera);
    RenderTexture* texture = Find(Pool().GetTemporary(-2, -1, 0, 0, 0, 1, 1));
    ASSERT_NE(texture, nullptr);
    // With a 640x480 display, -2 gives 640 / 2 = 320 and -1 gives 480 / 1 = 480.
    EXPECT_EQ(texture->GetWidth(), 320);
    EXPECT_EQ(texture->GetHeight(), 480);
}

TEST_F(PooledRenderTexturesTest, DestroyAllDestroysLentAndFreeTextures)
{
    // This one is never released, so DestroyAll meets one texture on loan and one free.
    const int32_t lent = Pool().GetTemporary(32, 32, 0, 0, 0, 1, 1);
    const int32_t free = Pool().GetTemporary(16, 16, 0, 0, 0, 1, 1);
    Pool().ReleaseTemporary(free);
    Pool().DestroyAll();
    EXPECT_EQ(Find(lent), nullptr);
    EXPECT_EQ(Find(free), nullptr);
    EXPECT_EQ(Pool().GetLentCount() + Pool().GetFreeCount(), 0u);
}
} // namespace
