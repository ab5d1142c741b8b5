// The result panel with the real sound bank: the reveal plays the last result kind's clip, shows
// the panel and writes the four figures; a kind outside the areas plays nothing, with one line,
// and the figures still show.
#include "Game/Games/Bet15/Bet15ResultPanelView.h"

#include "Game/Games/Bet15/Bet15State.h"
#include "Game/Games/Bet15/Testing/Bet15SoundSceneTest.h"
#include "Game/Platform/TestSupport/LogRecorder.h"

namespace Bet15
{
namespace
{
using ResultView = Scene::Bet15ResultPanel;

class Bet15ResultPanelTest : public Testing::Bet15SoundSceneTest
{
protected:
    Bet15ResultPanelTest()
    {
        KolviEngine::GameObject* object = NewObject("Result");
        body = NewObject(ResultView::kPanelPath, object);
        body->SetActive(false);
        for (const char* path : {ResultView::kB1Path, ResultView::kC1Path, ResultView::kC2Path, ResultView::kB2Path})
            NewObject(path, object)->AddComponent<KolviEngine::UI::Text>();
        panel = object->AddComponent<ResultView>();
        // The panel finds its figures at its start.
        RunFrames(1);
        Bet15State& state = Bet15State::get_Instance();
        state.resultB1 = 40;
        state.resultC1 = -1500;
        state.resultC2 = 9000000000;
        state.resultB2 = 41;
    }
    ~Bet15ResultPanelTest() override { Bet15State::ReleaseInstance(); }
    std::vector<std::string> Figures() const
    {
        std::vector<std::string> texts;
        for (const sr::Ref<KolviEngine::UI::Text>& text : {panel->textB1, panel->textC1, panel->textC2, panel->textB2})
            texts.push_back(GameCore::Utf8(text->get_text().Get()));
        return texts;
    }

    GamePlatform::LogRecorder log;
    KolviEngine::GameObject* body = nullptr;
    sr::Ref<ResultView> panel;
};

TEST_F(Bet15ResultPanelTest, TheRevealPlaysTheKindsClipAndShowsTheFourFigures)
{
    Bet15State::get_Instance().lastResultKind = 14;
    panel->ShowFigures();
    EXPECT_EQ(Effects(), std::vector<std::string>{std::string(Bank::kAreaPrefix) + "14"});
    EXPECT_TRUE(body->get_activeSelf());
    EXPECT_EQ(Figures(), (std::vector<std::string>{"40", "-1500", "9000000000", "41"}));
    panel->Hide();
    EXPECT_FALSE(body->get_activeSelf());
    EXPECT_EQ(Bet15::Bet15ResultPanel::get_Instance(), static_cast<Bet15::Bet15ResultPanel*>(panel.Get()));
}

TEST_F(Bet15ResultPanelTest, AKindOutsideTheAreasPlaysNothingAndTheFiguresStillShow)
{
    Bet15State::get_Instance().lastResultKind = 20;
    panel->ShowFigures();
    EXPECT_EQ(Effects(), std::vector<std::string>{});
    EXPECT_EQ(log.CountContaining("no clip for area 20"), 1u);
    EXPECT_TRUE(body->get_activeSelf());
    EXPECT_EQ(Figures()[0], "40");
}
} // namespace
} // namespace Bet15
