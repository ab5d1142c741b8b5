// The flipbook on a UI image at 60 frames a second: held, it never changes its picture though its
// time runs on; running, it steps through pictures 0, 1, 2 every half second and wraps; a spin's
// end stops it on the round's picture, and a picture outside its list is one line.
#include "Game/Core/Common/EffectTestFixture.h"
#include "Game/Games/AnimalWheel/SpriteFlipbookView.h"
#include "Game/Platform/TestSupport/LogRecorder.h"
#include "UI/Graphics/Image.h"

namespace AnimalWheel
{
namespace
{
class SpriteFlipbookViewTest : public GameCore::EffectTest
{
protected:
    SpriteFlipbookViewTest()
    {
        KolviEngine::GameObject* object = NewRectObject("flipbook");
        flipbook = Add<Scene::SpriteFlipbook>(object);
        flipbook->image = Add<KolviEngine::UI::Image>(object);
        for (int32_t i = 0; i < 3; ++i)
            flipbook->sprites->Add(KolviEngine::UI::Testing::NewSprite(8 << i, 8, 100));
    }
    // The shown picture's index, -1 for none of the list.
    int32_t Shown() const
    {
        const sr::Ref<KolviEngine::Sprite> sprite = flipbook->image->get_sprite();
        for (int32_t i = 0; i < flipbook->sprites->Count(); ++i)
            if ((*flipbook->sprites)[i].Get() == sprite.Get())
                return i;
        return -1;
    }

    GamePlatform::LogRecorder log;
    sr::Ref<Scene::SpriteFlipbook> flipbook;
};

TEST_F(SpriteFlipbookViewTest, HeldItKeepsItsPictureWhileItsTimeRunsOn)
{
    RunFrames(120);
    EXPECT_EQ(Shown(), -1);
    EXPECT_NEAR(flipbook->elapsed, 2.0f, 0.05f);
    EXPECT_EQ(Scene::SpriteFlipbook::Instance(), flipbook.Get()) << "installed as the phases' flipbook";
}

TEST_F(SpriteFlipbookViewTest, RunningItStepsEveryHalfSecondThroughThreePicturesAndStopsOnTheRoundsPicture)
{
    flipbook->Run();
    std::vector<int32_t> shown;
    for (int frame = 0; frame < 4 * 31 + 2; ++frame)
    {
        RunFrames(1);
        if (shown.empty() || shown.back() != Shown())
            shown.push_back(Shown());
    }
    EXPECT_EQ(shown, (std::vector<int32_t>{-1, 0, 1, 2, 0}));

    flipbook->StopAt(1);
    EXPECT_EQ(Shown(), 1);
    RunFrames(90);
    EXPECT_EQ(Shown(), 1) << "stopped";

    flipbook->StopAt(6);
    EXPECT_EQ(Shown(), 1);
    EXPECT_EQ(log.CountContaining("Flipbook picture 6 outside"), 1u);
}
} // namespace
} // namespace AnimalWheel
