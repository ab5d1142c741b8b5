// The player panel in the engine: its rows for the own stakes (built, counted and cleared at the
// frame's end), the role icon's caption and the banker buttons.
#include "Game/Games/Bet15/Bet15PlayerPanelView.h"

#include <string>
#include <vector>

#include "Game/Core/Common/EffectTestFixture.h"
#include "Game/Games/Bet15/Bet15State.h"
#include "Game/Platform/TestSupport/LogRecorder.h"

namespace Bet15
{
namespace
{
using PlayerPanelUnderTest = Scene::Bet15PlayerPanel;

// Builds a panel with a row template, a role icon and an empty row parent, then compares what its
// labels and rows show with the values a test puts into Bet15State.
class Bet15PlayerPanelTest : public GameCore::EffectTest
{
protected:
    Bet15PlayerPanelTest()
    {
        // Rows are copies of their template and are destroyed at the frame's end: the real clone
        // and destroy replace the fixture's counting ones.
        sr::RegisterInternalCall("KolviEngine.Object::Internal_CloneSingle", &ICALL_Object_Internal_CloneSingle);
        sr::RegisterInternalCall("KolviEngine.Object::Destroy", &ICALL_Object_Destroy);
        KolviEngine::GameObject* object = NewObject("PlayerPanel");
        KolviEngine::GameObject* row = NewObject(PlayerPanelUnderTest::kRowTemplatePath, object);
        for (const char* path : {PlayerPanelUnderTest::kRowNamePath, PlayerPanelUnderTest::kRowNumberPath, PlayerPanelUnderTest::kRowStakePath})
            NewObject(path, row)->AddComponent<KolviEngine::UI::Text>();
        // The template is inactive and sits beside "Rows", not in it, so clearing the rows never
        // destroys it and Rows() never lists it.
        row->SetActive(false);
        KolviEngine::GameObject* role = NewObject(PlayerPanelUnderTest::kRolePath, object);
        role->AddComponent<KolviEngine::UI::Image>();
        caption = NewObject(PlayerPanelUnderTest::kRoleCaptionPath, role)->AddComponent<KolviEngine::UI::Text>();
        rows = NewObject("Rows", object);
        // The template and the role must stand before this line, because Awake looks them up by
        // path. Awake does not look up the row parent, the labels and the buttons, so they are
        // assigned by hand below.
        panel = object->AddComponent<PlayerPanelUnderTest>();
        panel->rowParent = rows->get_transform();
        panel->areaCountText = NewObject("Count", object)->AddComponent<KolviEngine::UI::Text>();
        panel->betSumText = NewObject("Sum", object)->AddComponent<KolviEngine::UI::Text>();
        panel->applyButton = NewObject("Apply", object)->AddComponent<KolviEngine::UI::Button>();
        panel->leaveButton = NewObject("Leave", object)->AddComponent<KolviEngine::UI::Button>();
    }
    // Stakes, names and scores live in the shared state; releasing it lets the next test start
    // without them.
    ~Bet15PlayerPanelTest() override { Bet15State::ReleaseInstance(); }

    static std::string TextOf(KolviEngine::UI::Text* text) { return GameCore::Utf8(text->get_text().Get()); }
    static std::string ChildText(KolviEngine::Transform* row, const char* path)
    {
        // The row must have a child at this path with a text on it, since neither lookup is
        // checked.
        return TextOf(row->Find(sr::Autorelease(sr::String::FromUtf8(path)))->GetComponent<KolviEngine::UI::Text>().Get());
    }
    // Each row as "<object name>: <name text> <number text> <stake text>".
    std::vector<std::string> Rows() const
    {
        std::vector<std::string> shown;
        const sr::Ref<KolviEngine::Transform> parent = rows->get_transform();
        for (int32_t i = 0; i < parent->get_childCount(); ++i)
        {
            const sr::Ref<KolviEngine::Transform> row = parent->GetChild(i);
            shown.push_back(GameCore::Utf8(row->get_name().Get()) + ": " + ChildText(row.Get(), PlayerPanelUnderTest::kRowNamePath) + " " +
                            ChildText(row.Get(), PlayerPanelUnderTest::kRowNumberPath) + " " + ChildText(row.Get(), PlayerPanelUnderTest::kRowStakePath) +
                            (row->get_gameObject()->get_activeSelf() ? "" : " hidden"));
        }
        return shown;
    }
    // Expected names are read from the state, so the tests do not depend on what the areas are
    // called.
    static std::string Name(size_t area) { return sr::Utf16ToUtf8(Bet15State::get_Instance().areaNames[area]); }

    GamePlatform::LogRecorder log;
    sr::Ref<PlayerPanelUnderTest> panel;
    sr::Ref<KolviEngine::UI::Text> caption;
    KolviEngine::GameObject* rows = nullptr;
};

TEST_F(Bet15PlayerPanelTest, WithNoStakeThereAreNoRowsAndTheCountAndSumAreZero)
{
    panel->RebuildRows();
    EXPECT_EQ(Rows(), std::vector<std::string>{});
    EXPECT_EQ(TextOf(panel->areaCountText.Get()), "0");
    EXPECT_EQ(TextOf(panel->betSumText.Get()), "0");
}

TEST_F(Bet15PlayerPanelTest, OneRowPerStakedAreaInIndexOrderAndClearingRemovesThemAtTheFramesEnd)
{
    Bet15State& state = Bet15State::get_Instance();
    // Area 14 is staked before area 2, so the expected order can only come from the walk by index.
    state.myBets[14] = 5000;
    state.myBets[2] = 1000;
    state.areaNumbers[2] = 13;
    state.areaNumbers[14] = 2;
    panel->RebuildRows();
    // The object name is the area index and the number after the area name comes from areaNumbers,
    // so area 2 reads "2", then its name, 13 and 1000.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"2: " + Name(2) + " 13 1000", "14: " + Name(14) + " 2 5000"}));
    EXPECT_EQ(TextOf(panel->areaCountText.Get()), "2");
    EXPECT_EQ(TextOf(panel->betSumText.Get()), "6000");

    state.myBets[2] = 0;
    panel->RebuildRows();
    // Before this frame ends the parent holds three rows: the old 2 and 14 waiting for destruction
    // and the new 14. Afterwards only the new one is left.
    RunFrames(1);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"14: " + Name(14) + " 2 5000"})) << "a rebuild leaves no row of the last one";

    panel->ClearRows();
    RunFrames(1);
    EXPECT_EQ(Rows(), std::vector<std::string>{});
    // The state still holds 5000 on area 14, so this "0" is written by ClearRows itself and is not
    // a fresh count.
    EXPECT_EQ(TextOf(panel->areaCountText.Get()), "0");
}

TEST_F(Bet15PlayerPanelTest, TheBankerButtonsAndTheRoleFollowTheBankerState)
{
    panel->ShowBankerIcon();
    EXPECT_EQ(TextOf(caption.Get()), sr::Utf16ToUtf8(PlayerPanelUnderTest::kBankerCaption));
    // ShowCancelState swaps the two buttons and leaves the role alone; the banker caption
    // therefore stands until ShowApplyState replaces it below.
    panel->ShowCancelState();
    EXPECT_TRUE(panel->leaveButton->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(panel->applyButton->get_gameObject()->get_activeSelf());
    panel->SetLeaveInteractable(false);
    EXPECT_FALSE(panel->leaveButton->get_interactable());

    panel->ShowApplyState();
    EXPECT_FALSE(panel->leaveButton->get_gameObject()->get_activeSelf());
    EXPECT_TRUE(panel->applyButton->get_gameObject()->get_activeSelf());
    EXPECT_EQ(TextOf(caption.Get()), sr::Utf16ToUtf8(PlayerPanelUnderTest::kPlayerCaption)) << "applying again is a plain player's";
}

TEST_F(Bet15PlayerPanelTest, RefreshPlayerShowsTheNameTheCoinsAndTheCounts)
{
    // The fixture leaves the name and score labels empty because only RefreshPlayer writes them.
    panel->nameText = NewObject("Name")->AddComponent<KolviEngine::UI::Text>();
    panel->scoreText = NewObject("Score")->AddComponent<KolviEngine::UI::Text>();
    Bet15State& state = Bet15State::get_Instance();
    state.myName = u"Lucky";
    // The score is larger than any 32-bit integer can hold, so narrowing it on the way to the
    // label would change the digits and fail the test.
    state.myScore = 123456789012;
    state.myBets[5] = 10000;
    panel->RefreshPlayer();
    EXPECT_EQ(TextOf(panel->nameText.Get()), "Lucky");
    EXPECT_EQ(TextOf(panel->scoreText.Get()), "123456789012");
    EXPECT_EQ(TextOf(panel->areaCountText.Get()), "1");
    EXPECT_EQ(TextOf(panel->betSumText.Get()), "10000");
}
} // namespace
} // namespace Bet15
