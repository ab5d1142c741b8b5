// The fireworks in the engine at 60 frames a second: a spark a frame out of the effect pool under
// the fireworks for 5 s of frame time, then the behaviour off; playing again starts from 0.
#include <cmath>

#include "Game/Games/AnimalWheel/Testing/WheelSceneSupport.h"
#include "Game/Games/AnimalWheel/WinFireworksView.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"
#include "Game/Platform/Sound/PoolHost.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"

namespace AnimalWheel
{
namespace
{
class WinFireworksViewTest : public Testing::WheelSceneTest
{
protected:
    WinFireworksViewTest()
    {
        sr::RegisterInternalCall("KolviEngine.Object::Internal_CloneSingle", &ICALL_Object_Internal_CloneSingle);
        pool = GamePlatform::BehaviourSingleton<GamePlatform::PoolHost>::get_Instance()->get_Pool();
        spark = NewObject("Spark");
        object = NewObject("WinFireworks");
        object->get_transform()->set_position(KolviEngine::Vector3(0, 10, 0));
        fireworks = Add<Scene::WinFireworks>(object);
        fireworks->sparkPrefab = spark;
    }
    ~WinFireworksViewTest() override { GamePlatform::BehaviourSingleton<GamePlatform::PoolHost>::Install(nullptr); }
    size_t Sparks() { return pool->SpawnedFrom(spark->get_transform().Get()).value_or(GamePlatform::SpawnPool::Copies{}).size(); }
    // Frames while the fireworks are on; the count run.
    int FramesWhilePlaying(int limit)
    {
        int frames = 0;
        for (; frames < limit && fireworks->get_enabled(); ++frames)
            RunFrames(1);
        return frames;
    }

    sr::Ref<GamePlatform::SpawnPool> pool;
    KolviEngine::GameObject* spark = nullptr;
    KolviEngine::GameObject* object = nullptr;
    sr::Ref<Scene::WinFireworks> fireworks;
};

TEST_F(WinFireworksViewTest, PlayingSpraysASparkAFrameForFiveSecondsOfFrameTimeThenTurnsOff)
{
    EXPECT_EQ(WinFireworks::Instance(), fireworks.Get());
    EXPECT_FALSE(fireworks->get_enabled()) << "off until played";
    RunFrames(10);
    EXPECT_EQ(Sparks(), 0u);

    fireworks->Play();
    const int frames = FramesWhilePlaying(1000);
    // 5 s of 1/60 s frames, and the frame that finds the time up.
    EXPECT_NEAR(frames, 301, 1);
    EXPECT_NEAR(double(Sparks()), 300, 1);
    EXPECT_FALSE(fireworks->get_enabled());
    const GamePlatform::SpawnPool::Copies sparks = *pool->SpawnedFrom(spark->get_transform().Get());
    for (const sr::Ref<KolviEngine::Transform>& copy : sparks)
    {
        EXPECT_EQ(copy->get_parent().Get(), object->get_transform().Get());
        const KolviEngine::Vector3 at = copy->get_position();
        EXPECT_EQ(at.y, 15.0f) << "3 up, times 5";
        EXPECT_LE(std::hypot(at.x, at.z), 27.0f * 5.0f + 1e-3f);
    }
    RunFrames(30);
    EXPECT_NEAR(double(Sparks()), 300, 1) << "no spark once off";

    // Again from 0.
    fireworks->Play();
    EXPECT_EQ(fireworks->elapsed, 0.0f);
    EXPECT_NEAR(FramesWhilePlaying(1000), 301, 1);
}

TEST_F(WinFireworksViewTest, WithoutItsSparkItPlaysItsTimeAndSpawnsNothing)
{
    fireworks->sparkPrefab = nullptr;
    fireworks->Play();
    EXPECT_NEAR(FramesWhilePlaying(1000), 301, 1);
    EXPECT_EQ(Sparks(), 0u);
}
} // namespace
} // namespace AnimalWheel
