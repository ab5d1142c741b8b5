// The wheel's loader scene at 60 frames a second over a scene load the test holds: it enters the
// table's controller before it asks for the wheel scene with its activation held, keeps it held
// while the scene message is missing though the load is done, lets it in on the frame after the
// message, and cycles its dots texts first, third, second; the wheel scene's round start removes
// it. The round flow then starts the restore of the scene it missed on its first frame.
#include "Game/Core/Common/EffectTestFixture.h"
#include "Game/Games/AnimalWheel/RoundFlowView.h"
#include "Game/Games/AnimalWheel/Testing/WheelTestSupport.h"
#include "Game/Games/AnimalWheel/WheelSceneLoader.h"
#include "Game/Platform/TestSupport/HeldSceneLoad.h"
#include "Game/Platform/TestSupport/LogRecorder.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "UI/Graphics/Text.h"

namespace AnimalWheel
{
namespace
{
class WheelSceneLoaderTest : public GameCore::EffectTest
{
protected:
    WheelSceneLoaderTest()
    {
        Testing::ReleaseWheelStores();
        // Destroying the loader's object is a real destroy, not the fixture's stand-in.
        sr::RegisterInternalCall("KolviEngine.Object::Destroy", &ICALL_Object_Destroy);
        KolviEngine::GameObject* object = NewRectObject("loader");
        dots = Add<KolviEngine::UI::Text>(NewRectObject("Dots", object));
        loader = Add<Scene::WheelSceneLoader>(object);
        loader->dotsText = dots;
    }
    ~WheelSceneLoaderTest() override
    {
        GameController::get_Instance()->Exit();
        Testing::ReleaseWheelStores();
    }
    std::string Dots() const
    {
        const sr::Ref<sr::String> text = dots->get_text();
        return text ? text->ToUtf8() : std::string();
    }
    // Frames for the seconds, each new dots text noted.
    void RunNoting(float seconds)
    {
        for (int frame = 0; frame < int(seconds * 60); ++frame)
        {
            RunFrames(1);
            if (Dots() != (shown.empty() ? std::string() : shown.back()))
                shown.push_back(Dots());
        }
    }

    HeldSceneLoad load;
    GamePlatform::LogRecorder log;
    sr::Ref<KolviEngine::UI::Text> dots;
    sr::Ref<Scene::WheelSceneLoader> loader;
    std::vector<std::string> shown;
};

TEST_F(WheelSceneLoaderTest, TheWheelSceneWaitsForTheSceneMessageThoughLoadedAndTheDotsGoFirstThirdSecond)
{
    RunFrames(1);
    EXPECT_EQ(log.CountContaining("No room connection to attach the game to"), 1u) << "the controller entered first";
    EXPECT_EQ(HeldSceneLoad::scenes, std::vector<std::string>{Scene::WheelSceneLoader::kWheelScene});
    EXPECT_EQ(Scene::WheelSceneLoader::Instance(), loader.Get());
    HeldSceneLoad::progress = 1.0f;
    RunNoting(2.0f);
    EXPECT_FALSE(HeldSceneLoad::allowed) << "loaded, but no scene message yet";
    EXPECT_TRUE(loader->get_enabled());
    // A second of 1/60 s frames adds up to 1 within float error: a frame or two more.
    RunNoting(1.1f);
    const auto& texts = Scene::WheelSceneLoader::kDotsTexts;
    EXPECT_EQ(shown, (std::vector<std::string>{texts[0], texts[2], texts[1]}));
    EXPECT_FALSE(HeldSceneLoad::allowed);

    WheelRoundStatus::Instance().sceneReceived = true;
    RunFrames(1);
    EXPECT_TRUE(HeldSceneLoad::allowed);
    EXPECT_FALSE(loader->get_enabled()) << "done once the scene may come in";
}

TEST_F(WheelSceneLoaderTest, TheLoadAt09WithTheMessageLetsTheSceneInAndTheRoundStartRemovesTheLoader)
{
    RunFrames(1);
    HeldSceneLoad::progress = 0.89f;
    WheelRoundStatus::Instance().sceneReceived = true;
    RunFrames(1);
    EXPECT_FALSE(HeldSceneLoad::allowed) << "below 0.9";
    HeldSceneLoad::progress = 0.9f;
    RunFrames(1);
    EXPECT_TRUE(HeldSceneLoad::allowed);

    const sr::Ref<Scene::RoundFlow> round = Add<Scene::RoundFlow>(NewObject("round"));
    RunFrames(2);
    EXPECT_EQ(Scene::WheelSceneLoader::Instance(), nullptr) << "the round start removed the loader";
    round->OnDestroy();
}
} // namespace
} // namespace AnimalWheel
