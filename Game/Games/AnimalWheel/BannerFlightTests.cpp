// The banner's flight in the engine at 60 frames a second: the drop, the turn, the pause, the
// flight toward the camera rig with its two sounds, and back to its place hidden at the end.
#include "Game/Games/AnimalWheel/BannerFlight.h"
#include "Game/Games/AnimalWheel/CameraRigView.h"
#include "Game/Games/AnimalWheel/Testing/WheelSceneSupport.h"

namespace AnimalWheel
{
namespace
{
using KolviEngine::Vector3;

class BannerFlightTest : public Testing::WheelSceneTest
{
protected:
    BannerFlightTest()
    {
        KolviEngine::GameObject* object = NewObject("Banner");
        banner = Add<Scene::BannerFlight>(object);
        object->SetActive(false);
    }
    std::vector<std::string> Sounds() const { return views.CallsStartingWith("WheelResources.PlayEffect"); }
    Vector3 At() { return banner->get_transform()->get_position(); }

    Testing::RecordingWheelViews views;
    sr::Ref<Scene::BannerFlight> banner;
};

TEST_F(BannerFlightTest, TheBannerDropsTurnsWaitsAndFliesPastTheRigThenHidesAtItsPlace)
{
    KolviEngine::GameObject* pivot = NewObject("Pivot");
    const sr::Ref<Scene::WheelCameraRig> rig = Add<Scene::WheelCameraRig>(Child(pivot, "Rig"));
    rig->homePosition = Vector3(0, 0, 100);
    RunFrames(1);
    ASSERT_EQ(WheelCameraRig::Instance(), rig.Get());

    banner->Show();
    EXPECT_TRUE(banner->get_gameObject()->get_activeSelf());
    RunFrames(1);
    EXPECT_EQ(Sounds(), std::vector<std::string>{"WheelResources.PlayEffect banner_drop"});
    RunFrames(60);
    GameCore::ExpectNearVector(At(), Vector3(0, -75, 0), 1e-2f);
    RunFrames(120);
    GameCore::ExpectNearVector(banner->get_transform()->get_localEulerAngles(), Vector3(0, 180, 330), 1e-2f);
    RunFrames(58);
    EXPECT_EQ(Sounds().size(), 1u) << "the pause";
    RunFrames(4);
    EXPECT_EQ(Sounds().back(), "WheelResources.PlayEffect banner_fly");
    // Out-expo: almost there well before the end, toward the rig's point and a little past.
    RunFrames(150);
    EXPECT_GT(At().z, 100.0f);
    EXPECT_LE(At().z, 100.0f * Scene::BannerFlight::kReach + 1e-3f);
    RunFrames(40);
    EXPECT_FALSE(banner->get_gameObject()->get_activeSelf());
    EXPECT_EQ(banner->get_transform()->get_localPosition(), Vector3(0, 0, 0));
    EXPECT_EQ(banner->get_transform()->get_localEulerAngles(), Vector3(0, 0, 0));
}

TEST_F(BannerFlightTest, WithoutACameraRigTheBannerSaysSoAndFliesNowhere)
{
    banner->Show();
    EXPECT_EQ(log.CountContaining("The banner has no camera rig to fly to"), 1u);
    RunFrames(4 * 60 + 30);
    GameCore::ExpectNearVector(At(), Vector3(0, -75, 0), 1e-2f);
    RunFrames(3 * 60);
    EXPECT_FALSE(banner->get_gameObject()->get_activeSelf());
}
} // namespace
} // namespace AnimalWheel
