// The bank dialog in the running engine against the scripted hall: opening on fresh balances,
// deposits and withdrawals, the bank password, transfers to a player looked up by id or
// nickname, the exchange tab and its results, the transfer tab's switch and the listeners'
// life across openings.
#include "Game/Hall/UI/Lobby/BankPanel.h"

#include "Game/Hall/Protocol/RemoteSettings.h"
#include "Game/Hall/Services/HallView.h"
#include "Game/Hall/UI/Lobby/BankPanelSupport.h"
#include "Game/Hall/UI/Lobby/BankPanelTestFixture.h"
#include "Game/Platform/Runtime/SettingsStore.h"

namespace GameHall::UI
{
namespace
{
using namespace GameHall::Testing;
using KolviEngine::GameObject;
using KolviEngine::UI::Button;
using KolviEngine::UI::InputField;
using TextGraphic = KolviEngine::UI::Text;
using KolviEngine::UI::Toggle;

// The text is read as UTF-8, so Chinese literals work. In a call such as set_text(Str("55").Get())
// the temporary reference lives until the whole expression ends, which keeps the raw pointer valid
// through the call.
sr::Ref<sr::String> Str(const char* text)
{
    return sr::String::FromUtf8(text);
}

// The body of a 121/23 move. The same 50-wide field carries two kinds of secret: a deposit (kind
// 2) puts the token from the opening reply there, a withdrawal (kind 1) the digest of the typed
// password.
std::string MoveHex(int32_t kind, const std::string& secret, int64_t amount)
{
    return HexI32(kind) + HexI32(BankUiTest::kUserId) + HexI32(0) + HexText(secret, 50) + HexI64(amount);
}

// The opening reply: the bank's balance, the gold in hand and the token.
std::string InfoReply(int64_t bank, int64_t gold, const std::string& token)
{
    return Send({Message(121, 21, 0, {I32(0), I64(bank), I64(gold), Text(50, token), I32(0)})});
}

// The base fixture supplies the canvas, the scripted hall, the event recorder and the log. The
// dialog is built with no behaviour on it, so a test can prepare the hall and the settings first,
// then call MakePanel and Open in that order.
class BankPanelTest : public BankUiTest
{
protected:
    BankPanelTest()
    {
        BuildBankDialog(dialog);
        // The array is indexed by BankPanel::Tab, so the names in kBankTabs must keep the enum's
        // order.
        for (int tab = 0; tab < 4; ++tab)
            tabs[tab] = Get<Button>(dialog, Names::kBankTabs[tab]);
    }
    // The flag is static and outlives the dialog. A test that ends with the dialog open would
    // otherwise hand a raised flag to the next one.
    ~BankPanelTest() override { GameHall::HallView::PopupOpen = false; }

    // The popup host's part: the prefab's copy gets its behaviour, which hides it.
    void MakePanel()
    {
        panel = dialog->AddComponent<BankPanel>();
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_FALSE(dialog->get_activeSelf());
    }
    void Open()
    {
        dialog->SetActive(true);
        RunFrames(1);
    }
    // Only tests that confirm something or read a result's box need this. Without it a box the
    // dialog asks for becomes a log line, which the listener test counts.
    void BuildBox()
    {
        GameObject* layer = NewRectObject("MessageLayer", canvas);
        BuildMessageLayer(layer);
        box = layer->GetComponent<MessageBox>();
    }
    bool PageShown(BankPanel::Tab tab) { return Node(dialog, Names::kBankPages[tab])->get_activeSelf(); }
    // Exactly the tab's page shows and only its button is off.
    void ExpectTab(BankPanel::Tab shown)
    {
        for (int tab = 0; tab < 4; ++tab)
        {
            EXPECT_EQ(PageShown(static_cast<BankPanel::Tab>(tab)), tab == shown) << tab;
            EXPECT_EQ(tabs[tab]->get_interactable(), tab != shown) << tab;
        }
    }
    InputField* Input(const char* path) { return Get<InputField>(dialog, path).Get(); }
    std::string TextAt(const char* path) { return TextOf(Get<TextGraphic>(dialog, path).Get()); }
    void Press(const char* path) { Click(Get<Button>(dialog, path).Get()); }
    // The recipient's text is shown and hidden by scale and not by its active state: 0 is hidden,
    // 1 is fully shown.
    float RecipientScale() { return Node(dialog, Names::kRecipientText)->get_transform()->get_localScale().x; }

    GameObject* dialog = NewRectObject("BankPanel", canvas);
    sr::Ref<Button> tabs[4];
    sr::Ref<BankPanel> panel;
    sr::Ref<MessageBox> box;
};

// The script is matched in order, so the steps below must follow it. The withdrawal is expected
// but gets no reply, which is why one BankMoveEvent is all that arrives and the balances last
// change with the deposit.
TEST_F(BankPanelTest, OverviewDepositWithdrawAndPasswordOverTheScriptedHall)
{
    const std::string withdrawDigest = GamePlatform::Md5HexGbk(u"pw-9");
    const auto peer = ConnectHall({
        Expect(121, 21, ""), InfoReply(300, 800, "tok-1"),
        Expect(121, 23, MoveHex(2, "tok-1", 800)),
        Send({Message(121, 23, 0, {I32(2), I32(kUserId), I32(0), Zeros(50), I64(800)})}),
        Expect(121, 23, MoveHex(1, withdrawDigest, 25)),
        Expect(121, 28, HexI32(kUserId) + HexText(GamePlatform::Md5HexGbk(u"old"), 50) + HexText(GamePlatform::Md5HexGbk(u"new"), 50)),
        Send({Message(121, 28, 1)}),
    });
    BuildBox();
    MakePanel();
    EXPECT_EQ(Node(dialog, Names::kBankRoot)->get_transform()->get_localScale().x, 0.0f);
    // Stale text is planted before the opening, so the empty inputs checked afterwards prove that
    // opening clears them.
    Input(Names::kDepositAmountInput)->set_text(Str("55").Get());
    Input(Names::kWithdrawPasswordInput)->set_text(Str("left over").Get());

    Open();
    EXPECT_TRUE(GameHall::HallView::PopupOpen);
    ExpectTab(BankPanel::OverviewTab);
    EXPECT_EQ(TextOf(Input(Names::kDepositAmountInput)), "");
    EXPECT_EQ(TextOf(Input(Names::kWithdrawPasswordInput)), "");
    // The balances come over the connection, so the test pumps until the gold changes. The bank's
    // figure is in the same reply and needs no wait of its own.
    ASSERT_TRUE(PumpUntil([&] { return TextAt(Names::kOverviewGoldText) == "800"; }));
    EXPECT_EQ(TextAt(Names::kOverviewBankText), "300");
    RunSeconds(1.05f);
    EXPECT_FLOAT_EQ(Node(dialog, Names::kBankRoot)->get_transform()->get_localScale().x, 1.0f);

    Press(Names::kBankTabs[BankPanel::AccessTab]);
    ExpectTab(BankPanel::AccessTab);
    EXPECT_TRUE(Get<Toggle>(dialog, Names::kAccessToggles[1])->get_isOn());
    EXPECT_TRUE(Node(dialog, Names::kWithdrawBox)->get_activeSelf());
    EXPECT_EQ(TextAt(Names::kAccessGoldText), "800");
    EXPECT_EQ(TextAt(Names::kAccessBankText), "300");

    // More than in hand is refused here; as much as in hand goes out with the bank's token.
    Type(Input(Names::kDepositAmountInput), u"801");
    Press(Names::kDepositButton);
    EXPECT_EQ(LastTip(), Utf8(BankPanel::kNotEnoughGoldTip));
    EXPECT_EQ(TipPanel::Current().seconds, 3.0f);
    // The lobby's badge shows the gold in hand: the move's result refreshes it.
    const sr::Ref<KolviEngine::UI::Text> badgeGold = AddUserBadge();
    EXPECT_EQ(badgeGold->get_text()->ToUtf8(), "800");
    Type(Input(Names::kDepositAmountInput), u"800");
    Press(Names::kDepositButton);
    // The reply names the amount moved but no new balances, and the opening query is not repeated.
    // The dialog's figures must therefore follow from the move itself: gold 800 - 800 = 0, bank
    // 300 + 800 = 1100.
    ASSERT_TRUE(PumpUntil([&] { return events.Count<BankMoveEvent>() == 1; }));
    EXPECT_EQ(badgeGold->get_text()->ToUtf8(), "0");
    ASSERT_TRUE(box->IsShown());
    EXPECT_TRUE(box->cancelButton->get_gameObject()->get_activeSelf());
    Click(box->okButton.Get());
    ExpectTab(BankPanel::OverviewTab);
    EXPECT_EQ(TextAt(Names::kOverviewGoldText), "0");
    EXPECT_EQ(TextAt(Names::kOverviewBankText), "1100");

    // A letter in the amount: emptied, the invalid tip, then the button's amount-missing tip.
    Press(Names::kBankTabs[BankPanel::AccessTab]);
    Type(Input(Names::kWithdrawAmountInput), u"12a");
    EXPECT_EQ(TextOf(Input(Names::kWithdrawAmountInput)), "");
    EXPECT_EQ(LastTip(), Utf8(BankPanel::kInvalidNumberTip));
    // The parsed amount is kept apart from the input's text. It has to fall to 0 with the refused
    // text, or the button would send the number typed before.
    EXPECT_EQ(panel->withdrawAmount, 0);
    Press(Names::kWithdrawButton);
    EXPECT_EQ(LastTip(), Utf8(BankPanel::kWithdrawMissingTip));
    // With a valid amount the next complaint is about the password, which shows that the amount is
    // checked first.
    Type(Input(Names::kWithdrawAmountInput), u"25");
    Press(Names::kWithdrawButton);
    EXPECT_EQ(LastTip(), Utf8(BankPanel::kPasswordMissingTip));
    Type(Input(Names::kWithdrawPasswordInput), u"pw-9");
    // Nothing waits for this request here; the list from Finish at the end confirms that it went
    // out.
    Press(Names::kWithdrawButton);

    // The password's three refusals each empty both inputs.
    InputField* oldInput = Input(Names::kOldPasswordInput);
    InputField* newInput = Input(Names::kNewPasswordInput);
    // The rows go through the checks in turn: no old password, no new one, then both the same. The
    // inputs are typed again in each round because the refusal before emptied them.
    const struct
    {
        const char16_t* old;
        const char16_t* fresh;
        const char16_t* tip;
    } refusals[] = {{u"", u"new", BankPanel::kOldPasswordMissingTip},
                    {u"old", u"", BankPanel::kNewPasswordMissingTip},
                    {u"old", u"old", BankPanel::kSamePasswordTip}};
    for (const auto& refusal : refusals)
    {
        Type(oldInput, refusal.old);
        Type(newInput, refusal.fresh);
        Press(Names::kPasswordButton);
        EXPECT_EQ(LastTip(), Utf8(refusal.tip));
        EXPECT_EQ(TextOf(oldInput), "");
        EXPECT_EQ(TextOf(newInput), "");
    }
    Type(oldInput, u"old");
    Type(newInput, u"new");
    Press(Names::kPasswordButton);
    EXPECT_EQ(TextOf(oldInput), "old") << "the inputs stay until the result";
    ASSERT_TRUE(PumpUntil([&] { return events.Count<BankPasswordEvent>() == 1; }));
    // The tip is compared with the event's own message, so the test does not depend on the wording
    // for result 1.
    EXPECT_EQ(LastTip(), sr::Utf16ToUtf8(events.TextsOf(events.Last<BankPasswordEvent>().Get()).message));
    EXPECT_EQ(TipPanel::Current().seconds, 3.0f);
    EXPECT_EQ(TextOf(oldInput), "");
    EXPECT_EQ(TextOf(newInput), "");

    // Four requests in all: the refused presses, from 801 gold to the three password pairs, left
    // nothing on the wire.
    EXPECT_EQ(Finish(*peer), (std::vector<std::string>{"121/21", "121/23", "121/23", "121/28"}));
    // The typed passwords never reach a log line.
    for (const GamePlatform::LogRecorder::Line& line : log.Lines())
    {
        EXPECT_EQ(line.text.find("pw-9"), std::string::npos) << line.text;
        // The digest is searched for as well, because the withdrawal sends it in the password's
        // place.
        EXPECT_EQ(line.text.find(withdrawDigest), std::string::npos) << line.text;
    }
}

// Three full rounds come before anything is counted. If an opening added listeners without the
// closing taking them off, the single event posted in the fourth opening would log four lines
// instead of one.
TEST_F(BankPanelTest, OpeningAndClosingLeavesOneSetOfListenersAndTheBankHandlersUntilDestroyed)
{
    MakePanel();
    for (int round = 0; round < 3; ++round)
    {
        Open();
        panel->Close();
        EXPECT_TRUE(dialog->get_activeSelf()) << "the close tween runs first";
        // Just past the end of the close tween, after which the object is inactive and the popup
        // flag is down.
        RunSeconds(0.55f);
        EXPECT_FALSE(dialog->get_activeSelf());
        EXPECT_FALSE(GameHall::HallView::PopupOpen);
    }
    Open();
    // No live box: each box the dialog asks for is one log line.
    const sr::Ref<BankTransferEvent> result = sr::New<BankTransferEvent>(true, Str("已转出"));
    GameCore::EventDispatcher::PostEvent(result);
    events.Deliver();
    EXPECT_EQ(LinesContaining("No message box for: 已转出"), 1u);
    // The object is switched off directly, without Close, so the listeners must come off with the
    // deactivation itself. The log keeps its earlier line, hence the expected count stays 1.
    dialog->SetActive(false);
    GameCore::EventDispatcher::PostEvent(sr::New<BankTransferEvent>(true, Str("已转出")));
    events.Deliver();
    EXPECT_EQ(LinesContaining("No message box for: 已转出"), 1u) << "a closed dialog does not listen";

    // The count is taken first and compared as a difference, since the log may already hold such
    // lines. DestroyImmediate finishes within the call, so the new line can be checked at once.
    const size_t unregistered = LinesContaining("unregistered (121, 21)");
    KolviEngine::Object::DestroyImmediate(dialog);
    EXPECT_EQ(LinesContaining("unregistered (121, 21)"), unregistered + 1) << "destroying takes the bank's handlers off";
}

TEST_F(BankPanelTest, WithTheTransferFeatureOffTheTransferTabIsGone)
{
    // The settings' first use reads the product name, an engine side these tests do not link.
    sr::RegisterInternalCall("KolviEngine.Application::get_productName",
                             +[]() -> sr::String* { return sr::Autorelease(sr::String::FromUtf8("Kolvi")); });
    // The switch must be off before the panel is made and opened, as that is when it takes effect
    // on the tab.
    RemoteSettings::get_Instance().ParseSwitches(u"{\"items\":[{\"id\":\"10\",\"on\":false}]}");
    MakePanel();
    Open();
    // The settings are one shared instance, so the switch is turned back on at once for the tests
    // that follow. The hidden tab below also shows that an open dialog does not react to the
    // change.
    RemoteSettings::get_Instance().ParseSwitches(u"{\"items\":[{\"id\":\"10\",\"on\":true}]}");
    EXPECT_FALSE(tabs[BankPanel::TransferTab]->get_gameObject()->get_activeSelf());
    // The overview comes last because it is the tab already shown after opening, with its button
    // off; by then another tab has made it clickable again.
    for (const BankPanel::Tab tab : {BankPanel::AccessTab, BankPanel::ExchangeTab, BankPanel::OverviewTab})
    {
        Click(tabs[tab].Get());
        ExpectTab(tab);
    }
}

// A look-up by id sends the number with an empty name and mode 0000; one by nickname sends id 0,
// the name and mode 0100. An empty name in the reply means that nobody was found. The reply for
// Friend carries number 0, so the recipient's id 5151 can only come from what was typed.
TEST_F(BankPanelTest, TransferFindsTheRecipientByIdOrNicknameAndSendsOneConfirmedTransfer)
{
    const std::string digest = GamePlatform::Md5HexGbk(u"pw");
    const auto lookupReply = [](const std::string& name, int32_t number, int form) {
        return Send({Message(115, 10, 0, {I32(number), Testing::Text(61, name), U8(form), U8(0)})});
    };
    const auto peer = ConnectHall({
        Expect(121, 21, ""), InfoReply(300, 800, "tok-1"),
        Expect(115, 10, HexI32(777) + HexText("", 61) + "0000"), lookupReply("", 0, 0),
        Expect(115, 10, HexI32(0) + HexText("Ghost", 61) + "0100"), lookupReply("", 0, 1),
        Expect(115, 10, HexI32(5151) + HexText("", 61) + "0000"), lookupReply("Friend", 0, 0),
        Expect(121, 24, HexI32(kUserId) + HexI32(5151) + HexI64(40) + HexI64(0) + HexI32(0) + HexText(digest, 50) +
                            HexText("Nick", 50) + HexText("Friend", 50) + "01" + HexI32(0)),
        Send({Message(121, 24, 2, {I32(kUserId), I32(5151), I64(40), I64(0), I32(0), Zeros(50), Testing::Text(50, "Nick"),
                                   Testing::Text(50, "Friend"), U8(1), I32(0)})}),
        Expect(115, 10, HexI32(kUserId) + HexText("", 61) + "0000"), lookupReply("Nick", 0, 0),
    });
    BuildBox();
    MakePanel();
    Open();
    ASSERT_TRUE(PumpUntil([&] { return TextAt(Names::kOverviewBankText) == "300"; }));
    Press(Names::kBankTabs[BankPanel::TransferTab]);
    ExpectTab(BankPanel::TransferTab);
    EXPECT_TRUE(panel->byId);
    EXPECT_TRUE(Get<Toggle>(dialog, Names::kByIdToggle)->get_isOn());
    EXPECT_EQ(RecipientScale(), 0.0f);
    InputField* recipient = Input(Names::kRecipientInput);

    // Not a 32-bit id: the tip, and no look-up.
    for (const char16_t* typed : {u"12x", u"4294967296", u"-5"})
    {
        Type(recipient, typed);
        EXPECT_EQ(LastTip(), Utf8(BankPanel::kInvalidIdTip)) << sr::Utf16ToUtf8(typed);
        EXPECT_EQ(TextOf(recipient), "");
    }
    Type(recipient, u"777");
    ASSERT_TRUE(PumpUntil([&] { return events.Count<LookupResultEvent>() == 1; }));
    EXPECT_EQ(LastTip(), "未找到ID为777的用户");
    EXPECT_EQ(TextOf(recipient), "");

    Get<Toggle>(dialog, Names::kByNicknameToggle)->set_isOn(true);
    EXPECT_FALSE(panel->byId);
    EXPECT_EQ(TextAt(Names::kRecipientLabel), Utf8(BankPanel::kByNicknameCaption));
    Type(recipient, u"Ghost");
    // The recorder's count runs through the whole test, so each wait names the running total of
    // look-ups and not 1.
    ASSERT_TRUE(PumpUntil([&] { return events.Count<LookupResultEvent>() == 2; }));
    EXPECT_EQ(LastTip(), "未找到昵称为Ghost的用户");
    EXPECT_EQ(TextOf(recipient), "");

    Get<Toggle>(dialog, Names::kByIdToggle)->set_isOn(true);
    EXPECT_EQ(TextAt(Names::kRecipientLabel), Utf8(BankPanel::kByIdCaption));
    Type(recipient, u"5151");
    ASSERT_TRUE(PumpUntil([&] { return events.Count<LookupResultEvent>() == 3; }));
    EXPECT_EQ(TextAt(Names::kRecipientText), "收款人：Friend");
    // The first stop falls inside the growing tween, where the scale lies strictly between 0 and
    // 1; the second, at 0.55 s in all, lies past its end.
    RunSeconds(0.25f);
    EXPECT_GT(RecipientScale(), 0.0f);
    EXPECT_LT(RecipientScale(), 1.0f);
    RunSeconds(0.3f);
    EXPECT_FLOAT_EQ(RecipientScale(), 1.0f);

    // Changing the mode empties the input and hides the text, but keeps who was found.
    Get<Toggle>(dialog, Names::kByNicknameToggle)->set_isOn(true);
    Get<Toggle>(dialog, Names::kByIdToggle)->set_isOn(true);
    EXPECT_EQ(RecipientScale(), 0.0f);
    EXPECT_EQ(panel->recipientName, u"Friend");
    EXPECT_EQ(panel->recipientId, 5151);

    // The input is empty now, yet the tip is about the amount and not the recipient: the button
    // goes by the recipient kept from the look-up.
    Press(Names::kTransferButton);
    EXPECT_EQ(LastTip(), Utf8(BankPanel::kTransferMissingTip));
    Type(Input(Names::kTransferAmountInput), u"40");
    Press(Names::kTransferButton);
    EXPECT_EQ(LastTip(), Utf8(BankPanel::kPasswordMissingTip));
    Type(Input(Names::kTransferPasswordInput), u"pw");
    Press(Names::kTransferButton);
    ASSERT_TRUE(box->IsShown());
    EXPECT_EQ(TextOf(box->message.Get()), "确认向Friend（ID 5151）转出40金币？\n") << "the box ends its text with a line";
    // Only this click sends the transfer. The same box object then shows the result, so its text
    // has to be read again after the event.
    Click(box->okButton.Get());
    ASSERT_TRUE(PumpUntil([&] { return events.Count<BankTransferEvent>() == 1; }));
    EXPECT_TRUE(box->IsShown()) << "the result's box";
    EXPECT_EQ(TextOf(box->message.Get()), sr::Utf16ToUtf8(events.TextsOf(events.Last<BankTransferEvent>().Get()).message) + "\n");
    // The opening reply gave the bank 300, and 300 - 40 = 260.
    EXPECT_EQ(TextAt(Names::kOverviewBankText), "260") << "the balances follow the result";
    Click(box->okButton.Get());

    // To the own id: the bank sends nothing.
    Type(recipient, u"4242");
    ASSERT_TRUE(PumpUntil([&] { return events.Count<LookupResultEvent>() == 4; }));
    Press(Names::kTransferButton);
    Click(box->okButton.Get());
    EXPECT_EQ(LinesContaining("no transfer by id to the user's own id"), 1u);

    EXPECT_EQ(Finish(*peer), (std::vector<std::string>{"121/21", "115/10", "115/10", "115/10", "121/24", "115/10"}));
}

// The replies cross over: a 136/6 request is answered by 136/7 and a 136/7 request by 136/6. The
// orders differ too, with points before gold in 136/7 (1234, then 5000000000) and gold before
// points in 136/6 (77, then 88). Amounts above 4294967295 check that 64 bits survive in both
// directions.
TEST_F(BankPanelTest, TheExchangeTabSendsItsDirectionAndShowsTheResults)
{
    const auto peer = ConnectHall({
        Expect(121, 21, ""), InfoReply(300, 800, "tok-1"),
        Expect(136, 6, HexI32(kUserId) + HexI64(100)),
        Send({Message(136, 7, 0, {I32(9), I64(1234), I64(5'000'000'000)})}),
        Expect(136, 7, HexI32(kUserId) + HexI64(6'000'000'000)),
        Send({Message(136, 6, 0, {I32(1), I64(77), I32(88)})}),
        Send({Message(136, 6, 0, {I32(3), I64(0), I32(0)})}),
    });
    MakePanel();
    Open();
    ASSERT_TRUE(PumpUntil([&] { return TextAt(Names::kOverviewGoldText) == "800"; }));
    Press(Names::kBankTabs[BankPanel::ExchangeTab]);
    ExpectTab(BankPanel::ExchangeTab);
    EXPECT_EQ(TextAt(Names::kExchangeGoldText), "800");
    EXPECT_EQ(TextAt(Names::kExchangePointsText), std::to_string(kPoints));
    EXPECT_EQ(TextAt(Names::kResultGoldText), "800");
    EXPECT_FALSE(Node(dialog, Names::kResultBox)->get_activeSelf());

    // Not a positive amount: emptied with the invalid tip, nothing sent.
    for (const char16_t* typed : {u"0", u"-4", u"1e3"})
    {
        // The text is set without ending an edit, because this tab reads its amount when the
        // button is pressed.
        Input(Names::kExchangeAmountInput)->set_text(sr::String::New(typed).Get());
        Press(Names::kExchangeButton);
        EXPECT_EQ(LastTip(), Utf8(BankPanel::kInvalidNumberTip));
        EXPECT_EQ(TextOf(Input(Names::kExchangeAmountInput)), "");
    }
    Input(Names::kExchangeAmountInput)->set_text(Str("100").Get());
    Press(Names::kExchangeButton);
    ASSERT_TRUE(PumpUntil([&] { return Node(dialog, Names::kResultBox)->get_activeSelf(); }));
    EXPECT_EQ(TextAt(Names::kResultGoldText), "5000000000");
    EXPECT_EQ(TextAt(Names::kResultPointsText), "1234");
    EXPECT_FALSE(tabs[BankPanel::ExchangeTab]->get_interactable());
    Press(Names::kResultCloseButton);
    EXPECT_FALSE(Node(dialog, Names::kResultBox)->get_activeSelf());
    // Closing the result frees the tab's button although its page is still shown, so ExpectTab
    // would fail at this point.
    EXPECT_TRUE(tabs[BankPanel::ExchangeTab]->get_interactable());
    EXPECT_TRUE(PageShown(BankPanel::ExchangeTab));

    // The direction is set on the field directly; true turns the request from 136/6 into 136/7.
    panel->pointsToGold = true;
    Input(Names::kExchangeAmountInput)->set_text(Str("6000000000").Get());
    Press(Names::kExchangeButton);
    // Two results answer this one request, a success and then code 3. Waiting for both makes the
    // checks below prove that the refusal's zeros did not overwrite 77 and 88 or close the box.
    ASSERT_TRUE(PumpUntil([&] { return events.Count<PushSixEvent>() == 2; }));
    EXPECT_EQ(TextAt(Names::kResultGoldText), "77");
    EXPECT_EQ(TextAt(Names::kResultPointsText), "88");
    EXPECT_TRUE(Node(dialog, Names::kResultBox)->get_activeSelf());
    EXPECT_EQ(LastTip(), Utf8(BankPanel::kExchangeShortTip));
    EXPECT_EQ(TipPanel::Current().seconds, 2.0f);
    EXPECT_EQ(Finish(*peer), (std::vector<std::string>{"121/21", "136/6", "136/7"}));
}

TEST_F(BankPanelTest, ExchangeRefusalsShowTheirTipAndChangeNothing)
{
    MakePanel();
    Open();
    Press(Names::kBankTabs[BankPanel::ExchangeTab]);
    const struct
    {
        int64_t code;
        const char16_t* tip;
    } refusals[] = {{3, BankPanel::kExchangeShortTip}, {2, BankPanel::kExchangeRefusedTip}, {0, BankPanel::kExchangeRefusedTip}};
    // Code 3 has a tip of its own, while 2 and 0 share the general one. The numbers behind the
    // code are mostly non-zero, so a refusal mistaken for a result would have something to show.
    for (const auto& refusal : refusals)
    {
        const sr::Ref<PushSixEvent> result = sr::New<PushSixEvent>();
        result->Values = {refusal.code, 5, 0, 6};
        GameCore::EventDispatcher::PostEvent(result);
        events.Deliver();
        EXPECT_EQ(LastTip(), Utf8(refusal.tip)) << refusal.code;
        EXPECT_EQ(TipPanel::Current().seconds, 2.0f);
        EXPECT_FALSE(Node(dialog, Names::kResultBox)->get_activeSelf());
        EXPECT_TRUE(tabs[BankPanel::ExchangeTab]->get_interactable() == false);
    }
    // A short record is dropped.
    const sr::Ref<PushSevenEvent> shortRecord = sr::New<PushSevenEvent>();
    // Two values cannot hold the leading value, the points and the gold, so nothing may be read
    // from this record and the result box must stay hidden.
    shortRecord->Values = {1, 2};
    GameCore::EventDispatcher::PostEvent(shortRecord);
    events.Deliver();
    EXPECT_FALSE(Node(dialog, Names::kResultBox)->get_activeSelf());
}

// Both parsers are tried at the last value that fits and at the next one: 9223372036854775807
// passes and ...808 is refused, likewise 2147483647 and 2147483648. Signs, spaces and digits
// outside ASCII are refused too. Zero is where they differ: it is a valid id but not an amount.
TEST(BankAmounts, OnlyWholePositiveDecimalsAreAmountsAndIdsFitThirtyTwoBits)
{
    EXPECT_EQ(ParsePositiveAmount(u"9223372036854775807"), std::optional<int64_t>(INT64_MAX));
    for (const char16_t* refused : {u"", u"0", u"-1", u"12a", u" 12", u"+5", u"9223372036854775808", u"１２"})
        EXPECT_EQ(ParsePositiveAmount(refused), std::nullopt) << sr::Utf16ToUtf8(refused);
    EXPECT_EQ(ParseUserId(u"2147483647"), std::optional<int32_t>(INT32_MAX));
    EXPECT_EQ(ParseUserId(u"0"), std::optional<int32_t>(0));
    for (const char16_t* refused : {u"", u"-5", u"2147483648", u"12x", u"١٢"})
        EXPECT_EQ(ParseUserId(refused), std::nullopt) << sr::Utf16ToUtf8(refused);
}
} // namespace
} // namespace GameHall::UI
