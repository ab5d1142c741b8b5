// The standalone gold exchange in the running engine: the balances it follows, the amount clamped
// to the source currency, the direction swap with its icons, the sends over the scripted hall and
// the result's balances; reopened after its close it listens again.
#include "Game/Hall/UI/Lobby/GoldExchangePanel.h"

#include "Game/Hall/UI/Lobby/BankPanelTestFixture.h"
#include "UI/Testing/TestSprites.h"

namespace GameHall::UI
{
namespace
{
using namespace GameHall::Testing;
using KolviEngine::GameObject;
using KolviEngine::UI::Button;
using KolviEngine::UI::Image;
using KolviEngine::UI::InputField;
using TextGraphic = KolviEngine::UI::Text;

// Builds the dialog from bare widgets at the paths the panel searches. The widgets must exist
// before the component is added, because Start looks them up once.
class GoldExchangePanelTest : public BankUiTest
{
protected:
    GoldExchangePanelTest()
    {
        // This is the gold side; the points side is the base fixture's kPoints, which the clamp
        // cases expect to be 70.
        Me()->set_Balance(500);
        for (const char* path : {Names::kExchangeSendButton, Names::kExchangeSwapButton, Names::kExchangeCloseButton})
            Widget<Button>(dialog, path);
        Widget<TextGraphic>(dialog, Names::kExchangePanelGoldText);
        Widget<TextGraphic>(dialog, Names::kExchangePanelPointsText);
        Widget<Image>(dialog, Names::kExchangeFromIcon)->set_sprite(goldIcon.Get());
        Widget<Image>(dialog, Names::kExchangeToIcon)->set_sprite(pointsIcon.Get());
        Widget<InputField>(dialog, Names::kExchangePanelAmountInput);
        panel = dialog->AddComponent<GoldExchangePanel>();
        // One frame lets Start bind the widgets and Refresh fill the labels before a test begins.
        RunFrames(1);
    }
    InputField* Amount() { return Get<InputField>(dialog, Names::kExchangePanelAmountInput).Get(); }
    KolviEngine::Sprite* IconAt(const char* path) { return Get<Image>(dialog, path)->get_sprite().Get(); }
    void Press(const char* path) { Click(Get<Button>(dialog, path).Get()); }
    static void DeliverResult(int64_t points, int64_t gold)
    {
        const sr::Ref<PushSevenEvent> result = sr::New<PushSevenEvent>();
        // Splits a 64-bit balance into two signed 32-bit halves. 7000000000 gives high 1 and low
        // -1589934592, so the reader must join the low half without spreading its sign.
        const auto low = [](int64_t value) { return static_cast<int64_t>(static_cast<int32_t>(value)); };
        const auto high = [](int64_t value) { return static_cast<int64_t>(static_cast<int32_t>(value >> 32)); };
        // Points come before gold, each with its low half first, after one leading value.
        result->Values = {0, low(points), high(points), low(gold), high(gold)};
        // Posting only queues the event; the tests call events.Deliver() to hand it to the
        // listeners.
        GameCore::EventDispatcher::PostEvent(result);
    }

    GameObject* dialog = NewRectObject("GoldExchangePanel", canvas);
    // The icons are separate sprites, so comparing pointers shows which one an image holds.
    sr::Ref<KolviEngine::Sprite> goldIcon = KolviEngine::UI::Testing::NewSprite(8, 8, 100);
    sr::Ref<KolviEngine::Sprite> pointsIcon = KolviEngine::UI::Testing::NewSprite(16, 16, 100);
    sr::Ref<GoldExchangePanel> panel;
};

TEST_F(GoldExchangePanelTest, TheAmountIsClampedToTheSourceAndNeverNegative)
{
    EXPECT_EQ(TextOf(Get<TextGraphic>(dialog, Names::kExchangePanelGoldText).Get()), "500");
    EXPECT_EQ(TextOf(Get<TextGraphic>(dialog, Names::kExchangePanelPointsText).Get()), std::to_string(kPoints));
    // The first four rows trade gold with a limit of 500, the last two trade points with a limit
    // of 70.
    const struct
    {
        const char16_t* typed;
        bool pointsToGold;
        const char* shown;
    } cases[] = {
        {u"800", false, "500"}, {u"-5", false, "0"}, {u"120", false, "120"}, {u"abc", false, "0"},
        {u"800", true, "70"},   {u"69", true, "69"},
    };
    for (const auto& c : cases)
    {
        // The swap is pressed only when the row's direction differs, which happens once, at the
        // fifth row.
        if (panel->pointsToGold != c.pointsToGold)
            Press(Names::kExchangeSwapButton);
        Type(Amount(), c.typed);
        EXPECT_EQ(TextOf(Amount()), c.shown) << sr::Utf16ToUtf8(c.typed) << " " << c.pointsToGold;
        EXPECT_EQ(std::to_string(panel->amount), c.shown);
    }
}

TEST_F(GoldExchangePanelTest, SwappingTwiceRestoresTheDirectionAndTheIcons)
{
    EXPECT_FALSE(panel->pointsToGold);
    Press(Names::kExchangeSwapButton);
    EXPECT_TRUE(panel->pointsToGold);
    EXPECT_EQ(IconAt(Names::kExchangeFromIcon), pointsIcon.Get());
    EXPECT_EQ(IconAt(Names::kExchangeToIcon), goldIcon.Get());
    Press(Names::kExchangeSwapButton);
    EXPECT_FALSE(panel->pointsToGold);
    EXPECT_EQ(IconAt(Names::kExchangeFromIcon), goldIcon.Get());
    EXPECT_EQ(IconAt(Names::kExchangeToIcon), pointsIcon.Get());
}

TEST_F(GoldExchangePanelTest, SendsEachDirectionOverTheScriptedHallAndNothingForZero)
{
    // The script expects the user id in 32 bits and the amount in 64. The 500 is what remains of
    // the typed 900 after clamping to the gold balance.
    const auto peer = ConnectHall({Expect(136, 6, HexI32(kUserId) + HexI64(500)), Expect(136, 7, HexI32(kUserId) + HexI64(70))});
    // Clamped to "0", so the press that follows must send nothing.
    Type(Amount(), u"-3");
    Press(Names::kExchangeSendButton);
    Type(Amount(), u"900");
    Press(Names::kExchangeSendButton);
    Press(Names::kExchangeSwapButton);
    Type(Amount(), u"70");
    Press(Names::kExchangeSendButton);
    // A request sent for the zero amount would show up here as an extra entry.
    EXPECT_EQ(Finish(*peer), (std::vector<std::string>{"136/6", "136/7"}));
}

TEST_F(GoldExchangePanelTest, AResultShowsItsBalancesAndResetsTheAmountAlsoAfterReopening)
{
    Type(Amount(), u"300");
    DeliverResult(7'000'000'000, 12);
    events.Deliver();
    // No frame runs between the delivery and these checks, since Refresh would put the user's own
    // 500 back over the 12.
    EXPECT_EQ(TextOf(Get<TextGraphic>(dialog, Names::kExchangePanelGoldText).Get()), "12");
    EXPECT_EQ(TextOf(Get<TextGraphic>(dialog, Names::kExchangePanelPointsText).Get()), "7000000000");
    EXPECT_EQ(TextOf(Amount()), "0");

    Press(Names::kExchangeCloseButton);
    EXPECT_FALSE(dialog->get_activeSelf());
    // The clamp hangs on the input itself and not on the event listener. The 200 gives the closed
    // dialog a text that a handled result would visibly reset.
    Type(Amount(), u"200");
    DeliverResult(1, 2);
    events.Deliver();
    EXPECT_EQ(TextOf(Amount()), "200") << "a closed dialog does not listen";

    dialog->SetActive(true);
    // The same result as before now resets the text, which shows that enabling registered the
    // listener again.
    DeliverResult(1, 2);
    events.Deliver();
    EXPECT_EQ(TextOf(Amount()), "0");
    RunFrames(1);
    EXPECT_EQ(TextOf(Get<TextGraphic>(dialog, Names::kExchangePanelGoldText).Get()), "500") << "each frame shows the user's own";
}
} // namespace
} // namespace GameHall::UI
