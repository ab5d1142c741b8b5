// The result strip on the game clock at 60 frames a second: 7200 units left over 15 s at constant
// speed, the pause of 4 s, the jump back to x = 0 keeping the y and z it has then, and the scene's
// piece reset at its end.
#include "Game/Games/Bet15/Bet15ScrollStrip.h"

#include "Game/Core/Common/EffectTestFixture.h"
#include "Game/Games/Bet15/Bet15Views.h"
#include "Game/Platform/TestSupport/LogRecorder.h"

namespace Bet15
{
namespace
{
struct CountingScene final : Bet15::Bet15Scene
{
    CountingScene() { set_Instance(this); }
    ~CountingScene() override { set_Instance(nullptr); }
    void ResetResultPieces() override { ++resets; }
    int resets = 0;
};

class Bet15ScrollStripTest : public GameCore::EffectTest
{
protected:
    Bet15ScrollStripTest()
    {
        KolviEngine::GameObject* parent = NewObject("Table");
        parent->get_transform()->set_position(KolviEngine::Vector3{100, 0, 0});
        strip = NewObject("Strip", parent)->AddComponent<Scene::Bet15ScrollStrip>();
        strip->get_transform()->set_localPosition(KolviEngine::Vector3{0, 20, 5});
    }
    KolviEngine::Vector3 Local() const { return strip->get_transform()->get_localPosition(); }

    GamePlatform::LogRecorder log;
    CountingScene scene;
    sr::Ref<Scene::Bet15ScrollStrip> strip;
};

TEST_F(Bet15ScrollStripTest, ScrollsLeftForFifteenSecondsPausesFourAndJumpsBackKeepingItsHeight)
{
    strip->StartScroll();
    EXPECT_FLOAT_EQ(strip->target.x, -7200.0f);
    EXPECT_FLOAT_EQ(strip->target.y, 20.0f);
    EXPECT_FLOAT_EQ(strip->target.z, 5.0f);

    RunFrames(450);
    EXPECT_NEAR(Local().x, -3600.0f, 1.0f) << "constant speed: half way at half time";
    RunFrames(449);
    EXPECT_GT(Local().x, -7200.0f);
    EXPECT_EQ(log.CountContaining("the strip's end plays nothing"), 0u);
    RunFrames(2);
    EXPECT_NEAR(Local().x, -7200.0f, 1e-2f);
    EXPECT_NEAR(Local().y, 20.0f, 1e-4f);
    EXPECT_EQ(log.CountContaining("the strip's end plays nothing"), 1u) << "the end's sound is asked for as the move ends";

    strip->get_transform()->set_localPosition(KolviEngine::Vector3{-7200, 55, 6}); // moved meanwhile
    RunFrames(238);
    EXPECT_NEAR(Local().x, -7200.0f, 1e-2f) << "still pausing";
    EXPECT_EQ(scene.resets, 0);
    RunFrames(4);
    EXPECT_FLOAT_EQ(Local().x, 0.0f);
    EXPECT_FLOAT_EQ(Local().y, 55.0f);
    EXPECT_FLOAT_EQ(Local().z, 6.0f);
    EXPECT_EQ(scene.resets, 1);
}

TEST_F(Bet15ScrollStripTest, EachScrollStartsFromWhereTheStripStands)
{
    strip->get_transform()->set_localPosition(KolviEngine::Vector3{-300, 20, 5});
    strip->StartScroll();
    EXPECT_FLOAT_EQ(strip->target.x, -7500.0f);
}
} // namespace
} // namespace Bet15
