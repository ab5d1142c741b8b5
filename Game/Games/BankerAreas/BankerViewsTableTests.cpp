// The banker table's buttons against the scripted game server through the real room client: the
// area touch sending the selected chip (135 bytes of 130) only with gold enough, the repeat bets of
// pairs 0 and 2 (121), the banker apply
// at exactly the least gold and the banker's cancel (131), a withdrawal of exactly the bank's
// balance with the password's digest (107/9) and a deposit above the gold in hand (107/11).
#include <string>
#include <vector>

#include "Game/Games/BankerAreas/BankerSeat.h"
#include "Game/Games/BankerAreas/BetViews.h"
#include "Game/Games/BankerAreas/GameController.h"
#include "Game/Games/BankerAreas/OwnInfo.h"
#include "Game/Games/BankerAreas/TablePanels.h"
#include "Game/Games/BankerAreas/Testing/BankerSceneTest.h"
#include "Game/Games/Testing/GameTableFixture.h"
#include "Game/Hall/Services/HallServices.h"
#include "Game/Platform/Runtime/SettingsStore.h"
#include "Game/Platform/Threads/MainThreadDispatcher.h"

namespace BankerAreas
{
namespace
{
using namespace GameTables::Testing;

// TestBody is pure virtual in a gtest fixture, so the empty override is what lets the hall fixture
// be held as a plain member.
struct BankerHallScope final : HallFixture
{
    void TestBody() override {}
};

class BankerViewsTableTest : public Testing::BankerSceneTest
{
protected:
    BankerViewsTableTest()
    {
        KolviEngine::GameObject* highlightsObject = NewObject("Highlights");
        for (size_t kind = 0; kind < kChipCount; ++kind)
            Child(highlightsObject, ("Highlight" + std::to_string(kind)).c_str());
        // Start looks its children up by name at once, so the highlights must exist before it is
        // called.
        Add<ChipHighlight>(highlightsObject)->Start();
        KolviEngine::GameObject* buttonObject = NewObject("Area2");
        Child(buttonObject, "Marker");
        button = Add<AreaBetButton>(buttonObject);
        // No Button is added to this object, so Start only finds the marker and the test calls
        // OnTouch itself. The area may be set afterwards because it is read only when a bet is
        // made.
        button->Start();
        button->area = 2;
        own = NewTextView<OwnInfoPanel>("OwnInfo", {"Name", "Score", "Gold"});
        messages = NewTextView<MessageView>("Messages", {MessageView::kTextChild});

        KolviEngine::GameObject* bankObject = NewObject("Bank");
        KolviEngine::GameObject* root = Child(bankObject, "Root");
        NewGraphic<KolviEngine::UI::Text>("InHand", root);
        NewGraphic<KolviEngine::UI::Text>("InBank", root);
        Add<KolviEngine::UI::InputField>(Child(root, "Amount"));
        Add<KolviEngine::UI::InputField>(Child(root, "Password"));
        Add<KolviEngine::UI::Toggle>(Child(root, "Mode"));
        bank = Add<BankPanel>(bankObject);
        bank->Start();

        KolviEngine::GameObject* repeatObject = NewObject("Repeat");
        KolviEngine::GameObject* repeatRoot = Child(repeatObject, "Root");
        // Two toggles are made per pair, so entry 4 of the panel's pairs belongs to pair 4 / 2 =
        // 2.
        for (size_t area = 0; area < kAreaCount; ++area)
            for (const char* side : {"A", "B"})
                Add<KolviEngine::UI::Toggle>(Child(repeatRoot, ("Pair" + std::to_string(area) + side).c_str()));
        repeat = Add<RepeatBetsPanel>(repeatObject);
        repeat->Start();
    }
    // The body runs before the members are destroyed, so the controller exits while the hall and
    // the session still exist.
    ~BankerViewsTableTest() override { GameController::get_Instance()->Exit(); }
    void RunTableFrames(int count)
    {
        // The clients are pumped before the main-thread queue and the engine frame, so work they
        // queue can run in the same turn.
        for (int i = 0; i < count; ++i)
        {
            GameHall::PumpHallClients();
            GamePlatform::MainThreadDispatcher::Shared().Pump();
            RunFrames(1);
        }
    }
    std::string Message() const { return TextOf(messages->messageText.Get()); }
    void ClearMessage() { messages->messageText->set_text(Text("")); }

    BankerHallScope hall;
    TableSession session;
    sr::Ref<AreaBetButton> button;
    sr::Ref<OwnInfoPanel> own;
    sr::Ref<MessageView> messages;
    sr::Ref<BankPanel> bank;
    sr::Ref<RepeatBetsPanel> repeat;
};

TEST_F(BankerViewsTableTest, TheButtonsSendTheirBytesOnlyWhenTheyPassTheirChecks)
{
    const std::string chair = std::to_string(kOwnChair);
    const std::string user = std::to_string(TableSession::kUserId);
    const int32_t bankMain = GameCore::GameBase::kBankMainId;
    // The steps stand in sending order. A refused try has no step here, so a record sent by
    // mistake would not match.
    const std::string script = Steps({
        ExpectRecord(130, "PlaceBetRecord", JsonObject({{"chair", chair}, {"area", "2"}, {"chipIndex", "3"}})),
        ExpectRecord(121, "RepeatBetsRecord", JsonObject({{"chair", chair}, {"areaBets", "[1,0,1,0]"}})),
        ExpectRecord(131, "BankerRequestRecord", JsonObject({{"apply", "1"}})),
        ExpectRecord(131, "BankerRequestRecord", JsonObject({{"apply", "0"}})),
        ExpectRecord(9, "BankWithdrawRecord", JsonObject({{"amount", "500"}, {"userId", user}}), "", bankMain),
        ExpectRecord(11, "BankDepositRecord", JsonObject({{"amount", "900"}, {"userId", user}}), "", bankMain),
    });
    // Drops the first and last characters of the step list, as "[a,b]" with its 5 characters
    // becomes the 3 of "a,b".
    PeerProcess peer(TableSession::TableScript(script.substr(1, script.size() - 2), kOwnChair, KOLVI_BANKER_AREAS_RECORDS));
    ASSERT_TRUE(session.SeatAndEnter(peer, *GameController::get_Instance(), 8, kOwnChair));
    // Lets the messages of the entry arrive before the table data is set by hand. The test pumps
    // nothing more until its last request is made, so those values stand.
    RunTableFrames(30);

    TableData& data = TableData::get_Instance();
    data.chipValues = std::array<int64_t, kChipCount>{100, 1000, 10000, 100000, 1000000, 10000000};
    data.phase = 21;
    // Chip 3 is worth 100000, so 99999 is refused and exactly 100000 is enough.
    ChipSelector::Select(3);
    data.myGold = 99999;
    button->OnTouch();
    EXPECT_EQ(Message(), sr::Utf16ToUtf8(AreaBetButton::kNotEnoughGold)) << "one short of the chip";
    data.myGold = 100000;
    button->OnTouch();

    repeat->pairs[0]->set_isOn(true);
    repeat->pairs[4]->set_isOn(true);
    TableButtons::ConfirmRepeatBets();

    data.phase = 0;
    data.bankerMinGold = 2000;
    own->SetGold(1999);
    // The refused touch left its text on view. Without this the check for a non-empty message
    // could pass on that old text.
    ClearMessage();
    BankerApplyLogic::Apply();
    EXPECT_NE(Message(), "") << "one short of the least gold";
    own->SetGold(2000);
    BankerApplyLogic::Apply();
    // No frames run between the apply and the cancel, so the test names the banker itself.
    data.bankerChair = kOwnChair;
    BankerApplyLogic::Cancel();
    EXPECT_EQ(Message(), sr::Utf16ToUtf8(data.textBankerLeaves));

    data.goldInBank = 500;
    data.goldInHand = 100;
    // The mode off withdraws and the mode on deposits. Here 501 is one more than the bank holds.
    bank->modeToggle->set_isOn(false);
    bank->amountInput->set_text(Text("501"));
    bank->passwordInput->set_text(Text("bank-pass"));
    bank->Confirm();
    EXPECT_EQ(Message(), sr::Utf16ToUtf8(BankPanel::kShortInBank));
    // The password is not typed again: the refused try must leave it in its field, since the
    // expected withdrawal carries its digest.
    bank->amountInput->set_text(Text("500"));
    bank->Confirm();
    bank->modeToggle->set_isOn(true);
    // Even with the withdrawn 500 the hand would hold only 100 + 500 = 600, so the request shows
    // that the panel itself does not stop such a deposit.
    bank->amountInput->set_text(Text("900"));
    bank->Confirm();
    RunTableFrames(40);

    const std::vector<PeerProcess::Header>& headers = peer.Finish();
    EXPECT_TRUE(peer.Mismatches().empty()) << ::testing::PrintToString(peer.Mismatches());
    // The whole list is compared, so an extra, missing or reordered request fails as well.
    EXPECT_EQ(GameRequests(headers),
              (std::vector<std::pair<int32_t, std::string>>{{130, HexOfRecord(MakeBetRequest(uint8_t(kOwnChair), 2, 3))},
                                                            {121, HexOfRecord(MakeRepeatBetsRequest(uint8_t(kOwnChair), {1, 0, 1, 0}))},
                                                            {131, HexOfRecord(MakeBankerRequest(true))},
                                                            {131, HexOfRecord(MakeBankerRequest(false))}}));
    std::vector<std::pair<int32_t, std::string>> bankRequests;
    // Field 1 of a header is compared with the main id, and field 2 is the request's own id.
    for (const PeerProcess::Header& header : headers)
        if (header.fields[1] == bankMain)
            bankRequests.emplace_back(header.fields[2], header.payloadHex);
    const std::string digest = GamePlatform::Md5HexGbk(u"bank-pass");
    ASSERT_EQ(bankRequests.size(), 2u);
    EXPECT_EQ(bankRequests[0], (std::pair<int32_t, std::string>{9, HexOfRecord(MakeWithdrawRequest(500, TableSession::kUserId, u"bank-pass"))}));
    // Two hex digits make a byte: 24 digits are the 12 bytes of amount and user id, and the next
    // 64 are the digest's 32 characters.
    EXPECT_EQ(bankRequests[0].second.substr(24, 64), HexOfBytes(std::vector<uint8_t>(digest.begin(), digest.end())));
    // The rest from digit 88 is 36 zeros, or 18 bytes, and 32 + 18 = 50. With no length given, the
    // record must also end there, at 62 bytes.
    EXPECT_EQ(bankRequests[0].second.substr(88), std::string(36, '0')) << "zero-filled to 50";
    EXPECT_EQ(bankRequests[1], (std::pair<int32_t, std::string>{11, HexOfRecord(BankDepositRecord{900, TableSession::kUserId})}));
}
} // namespace
} // namespace BankerAreas
