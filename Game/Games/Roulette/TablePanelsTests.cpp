// The table's small panels on a real canvas: the board of the last numbers, the result dial, the
// message box's size, the designated number's entry and the interface root's panels, made from
// the game bundle's prefabs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "Game/Core/Bundles/Testing/BundleEngineTestFixture.h"
#include "Game/Core/Bundles/BundleNames.h"
#include "Game/Core/Resources/ResourceLoader.h"
#include "Game/Games/Roulette/RouletteWheelOrder.h"
#include "Game/Games/Roulette/TablePanels.h"
#include "Game/Games/Roulette/TableUi.h"
#include "UI/Controls/Slider.h"
#include "Game/Games/Roulette/Testing/ChipPoolFixture.h"
#include "Game/Hall/Services/AppRoot.h"
#include "Game/Hall/Services/HallServices.h"
#include "Game/Hall/UI/HallUiTestFixture.h"
#include "Runtime/TextRendering/TextRenderingClasses.h"

namespace Roulette
{
namespace
{
// The board's 3D texts live in the chip pool's engine, which has text meshes.
class RouletteNumberBoardTest : public Testing::ChipPoolTest
{
protected:
    // Builds a board the way Awake expects it: a holder named by kTextsName with children named 0,
    // 1, 2 and so on. The NumberBoard component goes on last, because its Awake runs as it is
    // added and looks the texts up at that moment. Fewer than ten texts leaves the highest names
    // out, which is how a test gets a board with a gap.
    sr::Ref<NumberBoard> MakeBoard(int32_t texts = NumberBoard::kCapacity)
    {
        KolviEngine::GameObject* board = NewObject("Board");
        KolviEngine::GameObject* holder = Child(board, NumberBoard::kTextsName);
        for (int32_t i = 0; i < texts; ++i)
        {
            KolviEngine::GameObject* text = Child(holder, std::to_string(i).c_str());
            text->AddComponent<KolviEngine::MeshRenderer>();
            text->AddComponent<KolviEngine::TextMesh>();
        }
        return board->AddComponent<NumberBoard>();
    }
    // Consecutive numbers starting at `from`: Range(20, 12) is 20 to 31. The values need not be
    // pockets of the wheel, since the board tests care only about which ones are kept.
    static std::vector<int32_t> Range(int32_t from, int32_t count)
    {
        std::vector<int32_t> list;
        for (int32_t i = 0; i < count; ++i)
            list.push_back(from + i);
        return list;
    }
    // Counts the texts switched on, which is how the board shows how many numbers it holds. Each
    // entry is dereferenced, so use it only on a board made with all ten texts.
    static int32_t ActiveTexts(const NumberBoard& board)
    {
        int32_t active = 0;
        for (const sr::Ref<KolviEngine::TextMesh>& text : board.texts)
            active += text->get_gameObject()->get_activeSelf() ? 1 : 0;
        return active;
    }
    GamePlatform::LogRecorder log;
};

class RoulettePanelsTest : public GameHall::UI::HallUiTest
{
protected:
    // A member of the base fixture, so it is already recording when the constructors of the
    // derived fixtures add their panels. Lines written during a panel's start are therefore in it
    // too, and a test that counts lines exactly has to clear it first.
    GamePlatform::LogRecorder log;
};

TEST_F(RouletteNumberBoardTest, TheBoardKeepsTheLastTenNumbers)
{
    const sr::Ref<NumberBoard> board = MakeBoard();
    ASSERT_EQ(board->texts.size(), 10u);
    ASSERT_TRUE(board->texts[9]);
    // Ten numbers fill the board exactly, so the 37 added next is the first that pushes one out:
    // the 1 goes and 2 becomes the oldest.
    for (const int32_t n : Range(1, 10))
        board->Add(n);
    board->Add(37);
    EXPECT_EQ(board->numbers, (std::vector<int32_t>{2, 3, 4, 5, 6, 7, 8, 9, 10, 37}));
    // The newest number stands in the last text, and 37 is drawn as the double zero.
    EXPECT_EQ(std::u16string(board->texts[9]->get_text()->View()), u"00");
    // Twelve numbers, 20 to 31, are more than the board holds. The first two are dropped and none
    // of the earlier numbers remains, leaving 22 to 31.
    board->SetAll(Range(20, 12));
    EXPECT_EQ(board->numbers, Range(22, 10));
    board->SetAll({});
    EXPECT_EQ(board->numbers, Range(22, 10)) << "an empty list changes nothing";
    // A short list is appended and does not replace the board: two numbers come in, so only the
    // two oldest, 22 and 23, leave.
    board->SetAll({0, 1});
    EXPECT_EQ(board->numbers, (std::vector<int32_t>{24, 25, 26, 27, 28, 29, 30, 31, 0, 1}));
}

TEST_F(RouletteNumberBoardTest, TheBoardShowsOnlyTheNumbersItHolds)
{
    const sr::Ref<NumberBoard> board = MakeBoard();
    // With two numbers on the board the other eight texts must be switched off. The list fills the
    // texts from 0 upwards, so 17, the older one, is in text 0.
    board->SetAll({17, 0});
    EXPECT_EQ(ActiveTexts(*board), 2);
    EXPECT_EQ(board->texts[0]->get_text()->ToUtf8(), NumberBoard::NumberText(17));
    EXPECT_NE(NumberBoard::NumberText(17).find("Black"), std::string::npos);
    EXPECT_NE(NumberBoard::NumberText(17).find("Odd"), std::string::npos);
    EXPECT_NE(NumberBoard::NumberText(18), NumberBoard::NumberText(17));
    // Nine texts are named 0 to 8, so the lookup of child 9 fails. The board must still keep ten
    // numbers and get through a redraw with one text fewer.
    const sr::Ref<NumberBoard> missing = MakeBoard(9);
    EXPECT_EQ(ErrorCount("NumberBoard: no child 9"), 1u) << "the missing tenth text is a line";
    missing->SetAll(Range(1, 10));
    EXPECT_EQ(missing->numbers.size(), 10u);
}

class RouletteResultPanelTest : public RoulettePanelsTest
{
protected:
    // The dial, background and number text are made before the component, since ResultPanel looks
    // for its children by name when it is added. Keep that order when adding a part.
    RouletteResultPanelTest()
    {
        KolviEngine::GameObject* object = NewRectObject("Result", canvas);
        NewObject(ResultPanel::kDialName, object);
        Part<KolviEngine::UI::Image>(ResultPanel::kBackgroundName, object);
        TextPart(ResultPanel::kNumberName, object);
        panel = object->AddComponent<ResultPanel>();
    }
    // The engine reports Euler angles from 0 to 360, while the expected turns are negative.
    // Anything over 180 is folded back, so 350.053 reads as -9.947 and can be compared directly.
    float DialDegrees()
    {
        const float z = panel->dial->get_localEulerAngles().z;
        return z > 180 ? z - 360 : z;
    }
    sr::Ref<ResultPanel> panel;
};

TEST_F(RouletteResultPanelTest, TheDialTurnsTheSlotUpAndTheLastSlotWrapsToTheFirst)
{
    // Layout 1 is the one the panel uses as kLayout, so slots and numbers here line up with what
    // Next picks.
    const WheelLayout& layout = RouletteWheelOrder::GetLayout(1);
    panel->slot = 0;
    panel->number = layout[0];
    panel->Apply();
    // One of the 38 pockets takes 360 / 38 = 9.474 degrees, and slot n turns the dial by -(n +
    // 1.05) pockets. Slot 0 gives -1.05 * 9.474 = -9.947, and slot 1 further down gives -2.05 *
    // 9.474 = -19.42.
    EXPECT_NEAR(DialDegrees(), -9.947f, 1e-3);
    EXPECT_EQ(panel->numberText->get_text()->ToUtf8(), RouletteWheelOrder::NumberText(layout[0]));
    // Slots run from 0 to 37, so this is the last one and Next has to return to 0 without reading
    // past the layout. Next also takes the number from the new slot, so the two stay in step.
    panel->slot = 37;
    panel->Next();
    EXPECT_EQ(panel->slot, 0);
    EXPECT_EQ(panel->number, layout[0]);
    EXPECT_EQ(panel->stepTime, 9.0f);
    panel->Next();
    EXPECT_EQ(panel->number, layout[1]);
    EXPECT_NEAR(DialDegrees(), -2.05f * 360 / 38, 1e-3);
}

TEST_F(RouletteResultPanelTest, OnlyRedAndGreenShowABackground)
{
    const KolviEngine::GameObject* background = panel->background->get_gameObject().Get();
    const struct
    {
        // One number or two for each colour: 0 and 37 are green, 1 is red and 2 is black. Black
        // has no sprite of its own, so its background is switched off.
        int32_t number;
        bool shown;
    } cases[] = {{0, true}, {37, true}, {1, true}, {2, false}};
    for (const auto& c : cases)
    {
        panel->number = c.number;
        panel->Apply();
        EXPECT_EQ(const_cast<KolviEngine::GameObject*>(background)->get_activeSelf(), c.shown) << c.number;
    }
}

TEST_F(RouletteResultPanelTest, ANumberOffTheWheelIsALineAndTheDialStays)
{
    // A slot other than the default 0 makes it visible that the failed lookup leaves the dial's
    // position alone and does not reset it.
    panel->slot = 5;
    panel->Show(); // no table: no number to show
    EXPECT_EQ(log.CountContaining("No pocket shows the number"), 1u);
    EXPECT_EQ(panel->slot, 5);
}

class RouletteMessagePanelTest : public RoulettePanelsTest
{
protected:
    RouletteMessagePanelTest()
    {
        KolviEngine::GameObject* box = NewRectObject("Message", canvas);
        // The box starts at 10 by 10, far smaller than any size Show gives it, so the sizes
        // checked later can only come from Show.
        Place(box, 0, 0, 10, 10);
        box->AddComponent<KolviEngine::CanvasRenderer>();
        box->AddComponent<KolviEngine::UI::Image>();
        text = TextPart(MessagePanel::kTextName, box, 80);
        panel = box->AddComponent<MessagePanel>();
    }
    KolviEngine::Vector2 Size() { return RectOf(panel->get_gameObject().Get())->get_sizeDelta(); }
    sr::Ref<KolviEngine::UI::Text> text;
    sr::Ref<MessagePanel> panel;
};

TEST_F(RouletteMessagePanelTest, AShortMessageTakesTheGoldenRatioOfItsHeight)
{
    panel->Show("I", false, 0);
    // The box is 40 higher than its text and normally 100 wider. When that width is no more than
    // the height, the width becomes 1.618 times the height. A text 15 wide and 80 high gives a
    // height of 120 and a plain width of 115, so the box is 194.16 wide. The text must be at least
    // 60 high for this case to arise at all.
    const float h = text->get_preferredHeight() + 40;
    ASSERT_LE(text->get_preferredWidth() + 100, h) << "the case needs a narrow word";
    EXPECT_NEAR(Size().x, h * 1.618f, 1e-3);
    EXPECT_NEAR(Size().y, h, 1e-3);
    EXPECT_TRUE(panel->shown);
    EXPECT_FALSE(panel->autoHide);
}

TEST_F(RouletteMessagePanelTest, ALongMessageTakesItsWidthAndAHundredMore)
{
    // In the smaller font the sentence is far wider than it is high, so the width rule applies and
    // not the golden ratio.
    text->set_fontSize(24);
    panel->ShowFor5s("The table is waiting for the next round");
    ASSERT_GT(text->get_preferredWidth(), 0.0f);
    EXPECT_NEAR(Size().x, text->get_preferredWidth() + 100, 1e-3);
    EXPECT_TRUE(panel->autoHide);
    EXPECT_EQ(panel->autoHideSeconds, 5.0f);
}

TEST_F(RouletteMessagePanelTest, TheParentMustBeARectangle)
{
    // A plain object has a Transform but no RectTransform, so the cast of the parent fails when
    // the panel is added to the box below it.
    KolviEngine::GameObject* plain = NewObject("Plain");
    KolviEngine::GameObject* box = NewRectObject("Box", plain);
    const sr::Ref<MessagePanel> plainPanel = box->AddComponent<MessagePanel>();
    // The cast error ends its start: nothing is found.
    EXPECT_FALSE(plainPanel->parentRect);
    EXPECT_FALSE(plainPanel->image);
}

TEST_F(RoulettePanelsTest, TheDesignatedNumberOfAnEntry)
{
    const struct
    {
        const char* entry;
        std::optional<int32_t> number;
        // The log text expected for a refused entry; nullptr means the entry is accepted and the
        // panel must log nothing.
        const char* line;
    } cases[] = {
        {"00", 37, nullptr}, {"0", 0, nullptr}, {"36", 36, nullptr}, {"37", 37, nullptr},
        {"50", std::nullopt, "No pocket 50"}, {"38", std::nullopt, "No pocket 38"}, {"-1", std::nullopt, "No pocket -1"},
        {"ab", std::nullopt, "Not a number: ab"}, {"", std::nullopt, "Not a number"}, {"7x", std::nullopt, "Not a number: 7x"},
    };
    for (const auto& c : cases)
    {
        // Cleared for each entry, so that the count below belongs to this entry alone. For an
        // accepted entry the count looks for the panel's own name, which catches any line it
        // writes.
        log.Clear();
        EXPECT_EQ(DesignatePanel::DesignatedNumber(c.entry), c.number) << c.entry;
        EXPECT_EQ(log.CountContaining(c.line ? c.line : "DesignatePanel"), c.line ? 1u : 0u) << c.entry;
    }
}

TEST_F(RoulettePanelsTest, TheDesignatePanelSendsOnlyAPocketAndHidesItself)
{
    KolviEngine::GameObject* object = NewRectObject("Designate", canvas);
    const sr::Ref<KolviEngine::UI::Text> entry = TextPart(DesignatePanel::kEntryName, object);
    Part<KolviEngine::UI::Button>(DesignatePanel::kConfirmName, object);
    Part<KolviEngine::UI::Button>(DesignatePanel::kCancelName, object);
    // Added after the entry and both buttons exist, because Awake finds them by name and connects
    // the clicks that the test invokes below.
    const sr::Ref<DesignatePanel> panel = object->AddComponent<DesignatePanel>();
    EXPECT_FALSE(object->get_activeSelf()) << "it starts hidden";
    for (const char* typed : {"00", "50", "ab"})
    {
        // Confirming hides the panel whether or not the entry was a pocket, so it has to be shown
        // again for each entry; otherwise the check for hidden would prove nothing.
        panel->Show();
        entry->set_text(sr::String::FromUtf8(typed).Get());
        panel->confirmButton->get_onClick()->Invoke();
        EXPECT_FALSE(object->get_activeSelf()) << typed;
    }
    EXPECT_EQ(log.CountContaining("Designate 37"), 1u);
    // The blank after the word matters: it counts the sent numbers and leaves out lines that carry
    // the name DesignatePanel, which the refused entries do write.
    EXPECT_EQ(log.CountContaining("Designate "), 1u) << "nothing else is sent";
    panel->Show();
    panel->cancelButton->get_onClick()->Invoke();
    EXPECT_FALSE(object->get_activeSelf());
}
// The chip panel as its prefab has it: the chip row with the five chips and the marker, the three
// tools and the confirm button.
class RouletteChipPanelTest : public RoulettePanelsTest
{
protected:
    RouletteChipPanelTest()
    {
        KolviEngine::GameObject* object = NewRectObject("ChipPanel", canvas);
        // Later checks rely on this size. The height of 110 is the distance between the shown and
        // the hidden position, and half of it, 55, is the panel's top edge measured from its
        // centre.
        Place(object, 0, 0, 1440, 110);
        KolviEngine::GameObject* row = NewRectObject(ChipPanel::kChipRowName, object);
        for (size_t i = 0; i < ChipPanel::kChipNames.size(); ++i)
        {
            const sr::Ref<KolviEngine::UI::Image> chip = Part<KolviEngine::UI::Image>(ChipPanel::kChipNames[i], row, 64, 64);
            // The chips stand 100 apart, at 0 to 400, so each has its own x and the marker's
            // position tells which chip it is on.
            chip->get_transform()->set_localPosition(KolviEngine::Vector3(100.0f * float(i), 0, 0));
            TextPart(ChipButton::kAmountName, chip->get_gameObject().Get());
        }
        NewRectObject(ChipPanel::kMarkerName, row);
        for (const char* tool : ChipPanel::kToolNames)
            NewRectObject(tool, object);
        Part<KolviEngine::UI::Button>(ChipPanel::kConfirmName, object);
        const sr::Ref<KolviEngine::UI::Image> tip = Part<KolviEngine::UI::Image>(ChipPanel::kTipName, object, 260, 36);
        TextPart(ChipPanel::kTipTextName, tip->get_gameObject().Get());
        panel = object->AddComponent<ChipPanel>();
        // The first frame runs Start, which sets up the buttons and selects the first chip.
        // Without it the tests would see a panel that has only been through Awake.
        RunFrames(1);
    }
    sr::Ref<ChipPanel> panel;
};

TEST_F(RouletteChipPanelTest, AfterItsStartChip3IsSelectedThePanelShownAndConfirmHidden)
{
    ASSERT_EQ(panel->buttons.size(), 5u);
    EXPECT_EQ(panel->GetSelectedKind(), 3);
    for (int32_t id = 1; id <= 5; ++id)
    {
        const ChipButton* button = panel->Button(id);
        ASSERT_TRUE(button);
        EXPECT_EQ(button->selected, id == 3) << id;
        // The selected chip is drawn at full size and the other four at 0.88 of it.
        EXPECT_NEAR(button->image->get_transform()->get_localScale().x, id == 3 ? 1.0f : 0.88f, 1e-5f) << id;
    }
    // The marker and the chips share the chip row as parent, so their local positions can be
    // compared directly; chip 3 is at x 200.
    EXPECT_NEAR(panel->marker->get_localPosition().x, panel->Button(3)->get_transform()->get_localPosition().x, 1e-4f);
    EXPECT_FALSE(panel->confirmButton->get_gameObject()->get_activeSelf());
    // Docked to the canvas's bottom edge, hidden its height lower.
    EXPECT_NEAR(panel->hiddenY, panel->shownY - 110, 1e-3f);
    panel->Hide();
    // Slightly longer than the slide of 0.5 s, so the panel has come to rest before its position
    // is read.
    RunSeconds(0.6f);
    EXPECT_NEAR(panel->get_transform()->get_localPosition().y, panel->hiddenY, 1e-3f);
    panel->Show();
    RunSeconds(0.6f);
    EXPECT_NEAR(panel->get_transform()->get_localPosition().y, panel->shownY, 1e-3f);
    // Without a marked own seat the confirm button stays hidden.
    panel->ShowConfirm();
    EXPECT_FALSE(panel->confirmButton->get_gameObject()->get_activeSelf());
}

TEST_F(RouletteChipPanelTest, ClickingTheSelectedChipDoesNothingAndValuesUpTo100ArePlainDigits)
{
    // Removes what the panel's start has logged. The check for exactly one line in all depends on
    // it.
    log.Clear();
    panel->Button(3)->OnClick(panel->Button(3)->get_gameObject());
    EXPECT_EQ(panel->GetSelectedKind(), 3);
    EXPECT_EQ(log.CountContaining("[ChipButton] clicked Chip3"), 1u);
    EXPECT_EQ(log.Lines().size(), 1u) << "no voice, no request";
    // Up to 100 the digits are shown as they are. Above that, 1000 becomes 1 with the character
    // for thousand, and 100000 the characters for ten and ten thousand. 150 is over the limit but
    // has no thousands to shorten, so it stays in digits.
    const struct
    {
        int64_t value;
        std::u16string shown;
    } cases[] = {{50, u"50"}, {100, u"100"}, {1000, u"1\u5343"}, {100000, u"\u5341\u4e07"}, {150, u"150"}};
    ChipButton* button = panel->Button(1);
    for (const auto& c : cases)
    {
        button->SetAmount(c.value);
        EXPECT_EQ(std::u16string(button->amountText->get_text()->View()), c.shown) << c.value;
    }
    // The pulse sizes a chip between 0.4 and full; the selection's size comes back on a redraw.
    panel->SetButtonScale(3, 0.5f);
    // The scale runs from 0.4 at 0 to full size at 1, so 0.5 gives 0.4 + 0.6 * 0.5 = 0.7. Reselect
    // then selects the same kind again, which puts the selection's own size back.
    EXPECT_NEAR(panel->Button(3)->image->get_transform()->get_localScale().x, 0.7f, 1e-5f);
    panel->Reselect();
    EXPECT_NEAR(panel->Button(3)->image->get_transform()->get_localScale().x, 1.0f, 1e-5f);
}

TEST_F(RouletteChipPanelTest, AToolsTipShowsOverItAboveThePanelAndHidesItselfASecondLater)
{
    ASSERT_TRUE(panel->tipBox && panel->tipText);
    EXPECT_FALSE(panel->tipBox->get_gameObject()->get_activeSelf()) << "hidden from the start";
    // The tool buttons keep the order of kToolNames, and kToolTips uses the same index: 1 is
    // Cancel in both. Changing the order of one list means changing the other.
    const sr::Ref<KolviEngine::GameObject> cancel = panel->toolButtons[1];
    cancel->get_transform()->set_localPosition(KolviEngine::Vector3(-510, 0, 0));
    panel->ShowTip(cancel);
    EXPECT_TRUE(panel->tipBox->get_gameObject()->get_activeSelf());
    EXPECT_EQ(panel->tipText->get_text()->ToUtf8(), ChipPanel::kToolTips[1]);
    const sr::Ref<KolviEngine::RectTransform> box(sr::As<KolviEngine::RectTransform>(panel->tipBox->get_transform().Get()));
    // The box is fitted to each tip: the text's preferred width plus the margin of 100.
    EXPECT_NEAR(box->get_rect().width, panel->tipText->get_preferredWidth() + ChipPanel::kTipMargin, 1e-3f);
    EXPECT_NEAR(box->get_localPosition().x, -510, 1e-3f);
    EXPECT_GT(box->get_localPosition().y, 55 - 1e-3f) << "above the panel's top edge";
    // A second tip before the first has hidden itself starts the second again.
    RunSeconds(0.6f);
    // The second tip comes 0.6 s after the first. At 1.2 s the first tip's second is over, yet the
    // box must still be up, so the new tip has to cancel the old timer. Its own second ends at 1.6
    // s, and the last wait reaches 1.7 s.
    panel->ShowTip(panel->toolButtons[2]);
    RunSeconds(0.6f);
    EXPECT_TRUE(panel->tipBox->get_gameObject()->get_activeSelf());
    EXPECT_EQ(panel->tipText->get_text()->ToUtf8(), ChipPanel::kToolTips[2]);
    RunSeconds(0.5f);
    EXPECT_FALSE(panel->tipBox->get_gameObject()->get_activeSelf());
    // Anything but a tool: an empty tip.
    panel->ShowTip(panel->Button(2)->get_gameObject());
    EXPECT_TRUE(panel->tipBox->get_gameObject()->get_activeSelf());
    EXPECT_EQ(panel->tipText->get_text()->ToUtf8(), "");
    // Leaving a tool hides the tip at once, without waiting for the timer, and whichever object is
    // passed.
    panel->OnToolLeft(cancel);
    EXPECT_FALSE(panel->tipBox->get_gameObject()->get_activeSelf());
}

namespace
{
// CountRestart is a plain function and can hold no state of its own, so the count lives here; the
// test sets it to 0 before use.
int g_Restarts = 0;
void CountRestart() { ++g_Restarts; }
} // namespace

TEST_F(RoulettePanelsTest, TheLeaveButtonAsksAndOnlyTheConfirmLeavesTheTableUnlessTheProgramQuits)
{
    std::vector<std::string> questions;
    std::function<void()> confirm;
    // Starts as true so that the later check for false shows the message box was really called
    // without a cancel action.
    bool hasCancel = true;
    // A copy of the current environment with only the message box replaced, so the rest of it
    // keeps working as before. Install hands back the former one, which is kept for the end of the
    // test.
    GameCore::ContentEnvironment environment = GameCore::ContentEnvironment::Current();
    environment.showMessage = [&](const std::string& text, std::function<void()> ok, std::function<void()> cancel) {
        questions.push_back(text);
        confirm = std::move(ok);
        hasCancel = bool(cancel);
    };
    GameCore::ContentEnvironment previous = GameCore::ContentEnvironment::Install(std::move(environment));
    GameHall::HallInterface::InstallLive({&CountRestart, nullptr});
    g_Restarts = 0;

    KolviEngine::GameObject* object = NewRectObject("BetInfo", canvas);
    Place(object, 0, 0, 1440, 64);
    // The button must exist before the panel is added, since the panel connects its click by name.
    const sr::Ref<KolviEngine::UI::Button> leave = Part<KolviEngine::UI::Button>(BetInfoPanel::kLeaveName, object);
    object->AddComponent<BetInfoPanel>();
    leave->get_onClick()->Invoke();
    ASSERT_EQ(questions, std::vector<std::string>{BetInfoPanel::kLeaveQuestion});
    EXPECT_FALSE(hasCancel);
    EXPECT_EQ(g_Restarts, 0) << "asking leaves nothing";
    ASSERT_TRUE(confirm);
    confirm();
    EXPECT_EQ(g_Restarts, 1);
    // While the program quits nothing is asked.
    GameHall::AppRoot::SetQuitting(true);
    BetInfoPanel::RequestLeave();
    // The quitting flag is global, so it is taken back at once; later tests would otherwise run as
    // if the program were closing.
    GameHall::AppRoot::SetQuitting(false);
    EXPECT_EQ(questions.size(), 1u);

    GameHall::HallInterface::InstallLive({});
    // The installed message box holds references to this test's local variables, so it must be
    // replaced before they go out of scope.
    GameCore::ContentEnvironment::Install(std::move(previous));
}

TEST_F(RoulettePanelsTest, TheBetInformationCountsGoldUpAndShowsTheTimeLeftFromGreenToRed)
{
    constexpr float kFrame = 1.0f / 60.0f;
    // The gap of 1000 times the rate of 10 times 1/60 s is 166.67, cut to 166, which gives 1166.
    // With a frame of 0.2 s the factor would be 2, so the result stops at the target and does not
    // overshoot.
    EXPECT_EQ(BetInfoPanelBase::Approach(2000, 1000, kFrame), 1166);
    EXPECT_EQ(BetInfoPanelBase::Approach(1005, 1000, kFrame), 1005) << "a rise of 5 at once";
    EXPECT_EQ(BetInfoPanelBase::Approach(500, 1000, kFrame), 500) << "a fall at once";
    EXPECT_EQ(BetInfoPanelBase::Approach(2000, 1000, 0.2f), 2000) << "a frame of a tenth or more at once";

    KolviEngine::GameObject* object = NewRectObject("BetInfo", canvas);
    Place(object, 0, 0, 1440, 64);
    const sr::Ref<KolviEngine::UI::Slider> slider = Part<KolviEngine::UI::Slider>(BetInfoPanel::kCountdownName, object, 700, 30);
    // Named and nested to match kFillName, which is a path below the slider, so the panel finds
    // this image when it is added.
    KolviEngine::GameObject* area = NewRectObject("Fill Area", slider->get_gameObject().Get());
    const sr::Ref<KolviEngine::UI::Image> fill = Part<KolviEngine::UI::Image>("Fill", area);
    const sr::Ref<BetInfoPanel> panel = object->AddComponent<BetInfoPanel>();
    ASSERT_EQ(panel->fillImage.Get(), fill.Get());
    EXPECT_NEAR(panel->hiddenY, panel->shownY + 64, 1e-3f);
    // 92 of 100 are over, so a share of 0.08 is left. The colour is then full red with green at
    // twice the share, 0.16.
    panel->ShowCountdown(100, 92);
    EXPECT_NEAR(slider->get_value(), 0.08f, 1e-5f);
    const KolviEngine::Color red = fill->get_color();
    EXPECT_NEAR(red.r, 1.0f, 1e-5f);
    EXPECT_NEAR(red.g, 0.16f, 1e-5f);
    EXPECT_NEAR(red.b, 0.0f, 1e-5f);
    // A share of 0.03 puts the slider at 0 and leaves the colour alone, so green is still the 0.16
    // of the call before.
    panel->ShowCountdown(100, 97);
    EXPECT_EQ(slider->get_value(), 0.0f);
    EXPECT_NEAR(fill->get_color().g, 0.16f, 1e-5f) << "below 5 % the colour stays";
    panel->ShowCountdown(100, 0);
    EXPECT_NEAR(slider->get_value(), 1.0f, 1e-5f);
    EXPECT_NEAR(fill->get_color().r, 0.0f, 1e-5f) << "green when full";
    // The win's message once until the win is hidden again.
    panel->ShowWin(500);
    EXPECT_FALSE(panel->winMessagePending);
    panel->ShowWin(500);
    EXPECT_FALSE(panel->winMessagePending);
    panel->HideWin();
    EXPECT_TRUE(panel->winMessagePending);
}

// The interface root over a game bundle holding the message panel's prefab, and a canvas.
class RouletteTableUiTest : public GameCore::BundleEngineTest
{
protected:
    RouletteTableUiTest()
    {
        // The engine's own copy, in place of the counting stand-in the engine fixture installs.
        sr::RegisterInternalCall("KolviEngine.Object::Internal_CloneSingle", &ICALL_Object_Internal_CloneSingle);
        GameCore::ResourceLoader::get_Instance().SetGameId(kRouletteGame);
        const sr::Ref<KolviEngine::GameObject> table = KolviEngine::GameObject::Create(Text("Table").Get());
        const sr::Ref<KolviEngine::GameObject> canvasObject = KolviEngine::GameObject::Create(Text(TableUi::kCanvasName).Get());
        canvasObject->AddComponent<KolviEngine::RectTransform>();
        canvas = canvasObject->get_transform();
        // The canvas hangs under the table before TableUi is added, so it is in place however
        // early the root looks for it.
        canvas->SetParent(table->get_transform().Get(), false);
        ui = table->AddComponent<TableUi>();
        const std::string bundle = GameCore::ResourceLoader::get_Instance().GetGameBundleName(0);
        LoadManifest({{bundle, {}}});
        BundleDescription description;
        // Bundles list their asset paths in lower case.
        std::string path = std::string("assets/prefabs/") + TableUi::kMessagePrefab + ".prefab";
        // The character is taken as unsigned because std::tolower is undefined for negative
        // values, which a plain char can have.
        std::transform(path.begin(), path.end(), path.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        description.prefabs.push_back({path, TableUi::kMessagePrefab});
        StoreBundle(bundle, description);
        loader->LoadBundle(bundle);
        // Loading takes several frames. The result is only stored here, since a fatal assertion
        // cannot be used in a constructor; each test asserts it first.
        loaded = RunFramesUntil([&] { return loader->IsLoaded(bundle); });
    }
    ~RouletteTableUiTest() override
    {
        // The engine fixture tears its objects down without their destroy message: the root's
        // instance must not outlive the fixture.
        ui->OnDestroy();
        // The loader is one shared instance, so anything it cached from this bundle would
        // otherwise still be there for the next test.
        GameCore::ResourceLoader::get_Instance().ClearCaches();
    }
    static sr::Ref<sr::String> Text(const char* text) { return sr::String::FromUtf8(text); }
    static constexpr int32_t kRouletteGame = 108;

    sr::Ref<KolviEngine::Transform> canvas;
    sr::Ref<TableUi> ui;
    bool loaded = false;
    GamePlatform::LogRecorder log;
};

TEST_F(RouletteTableUiTest, APanelAskedTwiceIsMadeOnceUnderTheCanvas)
{
    ASSERT_TRUE(loaded);
    MessagePanel* first = ui->get_MessagePanel();
    ASSERT_NE(first, nullptr);
    // The second request returns the same pointer, and the single child below confirms that no
    // second copy was put on the canvas.
    EXPECT_EQ(ui->get_MessagePanel(), first);
    ASSERT_EQ(canvas->get_childCount(), 1);
    EXPECT_EQ(canvas->GetChild(0).Get(), first->get_transform().Get());
    EXPECT_EQ(first->parentRect.Get(), canvas.Get()) << "its start sees the canvas it sits under";
}

TEST_F(RouletteTableUiTest, AMissingPrefabIsALineEachTimeAndMakesNothing)
{
    ASSERT_TRUE(loaded);
    // The bundle holds only the message panel's prefab, so the top panel cannot be made. The
    // failure is not remembered: each request tries again and logs its own line, which is why the
    // count goes from 1 to 2.
    EXPECT_EQ(ui->get_TopPanel(), nullptr);
    EXPECT_EQ(log.CountContaining(std::string("No panel prefab ") + TableUi::kTopPrefab), 1u);
    EXPECT_EQ(ui->get_TopPanel(), nullptr);
    EXPECT_EQ(log.CountContaining(std::string("No panel prefab ") + TableUi::kTopPrefab), 2u);
    EXPECT_EQ(canvas->get_childCount(), 0);
}
} // namespace
} // namespace Roulette
