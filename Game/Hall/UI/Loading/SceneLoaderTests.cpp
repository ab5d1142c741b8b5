// The loading screen's bar and texts on a real canvas: the percentage line, the step line, the
// bar's moves per mode (frames of a fixed length), and the desktop window size.
#include "Game/Hall/UI/HallUiTestFixture.h"
#include "Game/Hall/UI/Loading/SceneLoader.h"
#include "UI/Controls/Slider.h"

namespace GameHall::UI
{
namespace
{
using KolviEngine::GameObject;

class SceneLoaderTest : public HallUiTest
{
protected:
    SceneLoaderTest()
    {
        bar = Part<KolviEngine::UI::Slider>(Names::kLoadingBar, screen, 800, 20);
        message = TextPart(Names::kLoadingMessage, screen);
        steps = TextPart(Names::kLoadingStep, screen);
        loader = screen->AddComponent<SceneLoader>();
    }
    std::string Message() { return message->get_text()->ToUtf8(); }
    std::string Steps() { return steps->get_text()->ToUtf8(); }

    GameObject* screen = NewRectObject("Loading", canvas);
    sr::Ref<KolviEngine::UI::Slider> bar;
    sr::Ref<KolviEngine::UI::Text> message, steps;
    sr::Ref<SceneLoader> loader;
};

TEST_F(SceneLoaderTest, TheProgressLineShowsTheBarAsAWholePercentageRoundedUp)
{
    loader->SetProgress(0.421f);
    EXPECT_FLOAT_EQ(bar->get_value(), 0.421f);
    EXPECT_NE(Message().find("43%"), std::string::npos) << Message();
    EXPECT_EQ(Steps(), "");
    // Zero leaves the bar where it is.
    loader->SetProgress(0);
    EXPECT_FLOAT_EQ(bar->get_value(), 0.421f);
    EXPECT_NE(Message().find("43%"), std::string::npos) << Message();
}

TEST_F(SceneLoaderTest, TheMessageLineAndTheStepLine)
{
    loader->SetSteppedMode(5, 3);
    loader->SetMessage(Text("preparing"));
    EXPECT_EQ(Message(), "preparing");
    EXPECT_EQ(Steps(), "3/5");
}

TEST_F(SceneLoaderTest, TheStepsPullTheBarTowardsTheNextStep)
{
    loader->SetSteppedMode(5, 0);
    bar->set_value(0.05f);
    loader->ProgressTick();
    // Towards (0 + 1) / 5 by three times the gap per second.
    EXPECT_NEAR(bar->get_value(), 0.05f + 0.15f * 3 * kFrameSeconds, 1e-6f);
    // Past the step's share it still creeps on, by its own value per second.
    bar->set_value(0.5f);
    loader->ProgressTick();
    EXPECT_NEAR(bar->get_value(), 0.5f + 0.5f * kFrameSeconds, 1e-6f);
    // No steps: the bar stays.
    loader->SetSteppedMode(0, 0);
    loader->ProgressTick();
    EXPECT_NEAR(bar->get_value(), 0.5f + 0.5f * kFrameSeconds, 1e-6f);
}

TEST_F(SceneLoaderTest, ADownloadWithoutProgressShowsTenFramesWorth)
{
    loader->SetDownloadMode("hall/shared");
    bar->set_value(0.7f);
    loader->ProgressTick();
    EXPECT_NEAR(bar->get_value(), 10 * kFrameSeconds, 1e-6f);
}

TEST_F(SceneLoaderTest, DownloadModeWithoutABundleLogsAnErrorAndKeepsTheBar)
{
    loader->SetDownloadMode("");
    bar->set_value(0.3f);
    loader->ProgressTick();
    EXPECT_FLOAT_EQ(bar->get_value(), 0.3f);
}

TEST(SceneLoaderWindow, TheDesktopWindowKeepsAMarginAndTheShape)
{
    using Size = SceneLoader::WindowSize;
    EXPECT_EQ(SceneLoader::DesktopWindowSize(1920, 1080), (Size{1387, 867}));
    EXPECT_EQ(SceneLoader::DesktopWindowSize(800, 600), (Size{800, 500}));
    EXPECT_EQ(SceneLoader::DesktopWindowSize(1000, 1000), (Size{1000, 889}));
}
} // namespace
} // namespace GameHall::UI
