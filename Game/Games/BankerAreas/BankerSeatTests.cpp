// The banker seat and the bank panel in the running engine: the queue looked at only in its first
// 180 entries, the list's rows and sliding panel, the banker panel blank without rounds, the apply
// refused below the least gold, and the bank panel's refusals and quick amounts.
#include <gtest/gtest.h>

#include "Game/Games/BankerAreas/BankerSeat.h"
#include "Game/Games/BankerAreas/OwnInfo.h"
#include "Game/Games/BankerAreas/Testing/BankerSceneTest.h"

namespace BankerAreas
{
namespace
{
// Fixture with the own info panel, message view, banker panel, queue list and sliding panel built
// by hand in the scene. Each view gets its children before its Start is called, because Start
// binds them by name and would find nothing otherwise.
class BankerSeatTest : public Testing::BankerSceneTest
{
protected:
    BankerSeatTest()
    {
        // New models for each test, so a banker name or queue stored by one test cannot reach the
        // next.
        BankerInfoModel::StoreInstance(std::make_unique<BankerInfoModel>());
        BankerQueueModel::StoreInstance(std::make_unique<BankerQueueModel>());
        // -1 stands for an entry without a player. Tests then write single chairs into this empty
        // queue, such as entry 10 or 179.
        TableData::get_Instance().bankerQueue.fill(-1);
        own = NewTextView<OwnInfoPanel>("OwnInfo", {"Name", "Score", "Gold"});
        messages = NewTextView<MessageView>("Messages", {MessageView::kTextChild});
        info = NewTextView<BankerInfoView>("BankerInfo", {"Name", "Score", "Gold", "Rounds"});

        KolviEngine::GameObject* listObject = NewObject("QueueList");
        Child(listObject, "Content");
        KolviEngine::GameObject* row = Child(listObject, "Row");
        NewGraphic<KolviEngine::UI::Text>("Name", row);
        NewGraphic<KolviEngine::UI::Text>("Gold", row);
        // The list clones this row, and the template itself has to stay inactive so that it is not
        // seen as a player.
        row->SetActive(false);
        list = Add<BankerQueueList>(listObject);
        list->Start();

        KolviEngine::GameObject* panelObject = NewObject("QueuePanel");
        Child(panelObject, "Content");
        queuePanel = Add<BankerQueuePanel>(panelObject);
        queuePanel->Start();
    }
    std::string Message() const { return TextOf(messages->messageText.Get()); }
    // Reads the children of the content in order, each as name, space, gold, for example "third
    // 3000". Every child counts, so a replaced row that is still attached shows up here as an
    // extra one.
    std::vector<std::string> Rows() const
    {
        std::vector<std::string> rows;
        for (int32_t child = 0; child < list->content->get_childCount(); ++child)
        {
            const sr::Ref<KolviEngine::Transform> row = list->content->GetChild(child);
            rows.push_back(TextOf(row->Find(Text("Name"))->GetComponent<KolviEngine::UI::Text>().Get()) + " " +
                           TextOf(row->Find(Text("Gold"))->GetComponent<KolviEngine::UI::Text>().Get()));
        }
        return rows;
    }

    sr::Ref<OwnInfoPanel> own;
    sr::Ref<MessageView> messages;
    sr::Ref<BankerInfoView> info;
    sr::Ref<BankerQueueList> list;
    sr::Ref<BankerQueuePanel> queuePanel;
};

// Runs the queue through an entry past the limit, then a mixed queue, then the banker's chair with
// no queue at all.
TEST_F(BankerSeatTest, OnlyTheFirst180EntriesCountAndTheRowsFollowTheQueue)
{
    SeatPlayers(5000, {{2, "second"}, {3, "third"}});
    // Differs from the 5000 of the seated own player, so the own row tells which of the two
    // numbers was used.
    own->SetGold(4500);
    std::array<int16_t, kQueueLength> queue;
    queue.fill(-1);
    // Index 200 lies beyond the 180 entries looked at, so the own chair here neither counts as
    // queued nor makes a row.
    queue[200] = kOwnChair;
    TableData::get_Instance().bankerQueue = queue;
    BankerQueueModel::get_Instance().SetQueue(queue);
    EXPECT_FALSE(BankerApplyLogic::IsQueuedOrBanker());
    EXPECT_TRUE(Rows().empty());

    queue[0] = 3;
    queue[1] = 7; // nobody sits there
    queue[2] = kOwnChair;
    queue[3] = 2;
    TableData::get_Instance().bankerQueue = queue;
    // Only the flag is cleared, which starts no slide. Reaching the open position below therefore
    // depends on the refresh calling for it.
    queuePanel->open = false;
    BankerQueueModel::get_Instance().SetQueue(queue);
    EXPECT_TRUE(BankerApplyLogic::IsQueuedOrBanker());
    EXPECT_EQ(Rows(), (std::vector<std::string>{"third 3000", "player01 4500", "second 2000"})) << "the own gold as shown";
    // 30 frames have to cover the 0.4 second slide, which takes about 13.3 ms or more for each
    // frame.
    RunFrames(30);
    EXPECT_NEAR(queuePanel->get_transform()->get_localPosition().y, BankerQueuePanel::kOpenY, 0.01f);
    // No frame runs between this refresh and the count, so the three old rows must leave the
    // content at once; otherwise six would be counted.
    BankerQueueModel::get_Instance().SetQueue(queue);
    EXPECT_EQ(Rows().size(), 3u) << "a refresh replaces the rows";

    queue.fill(-1);
    TableData::get_Instance().bankerQueue = queue;
    // With the queue emptied again, the banker's chair alone has to give true.
    TableData::get_Instance().bankerChair = kOwnChair;
    EXPECT_TRUE(BankerApplyLogic::IsQueuedOrBanker()) << "the banker";
}

TEST_F(BankerSeatTest, ApplyingBelowTheLeastGoldShowsTheRefusal)
{
    SeatPlayers(5000);
    TableData::get_Instance().bankerMinGold = 3000;
    // One below the least gold of 3000. The seated player has 5000, so the refusal must come from
    // the gold shown in the own panel.
    own->SetGold(2999);
    BankerApplyLogic::Apply();
    EXPECT_EQ(Message(), "金币不足3000，不能申请上庄");
    messages->messageText->set_text(Text(""));
    // With 1 gold the refusal would appear if the gold were checked first, so the message left
    // empty proves that the queue check comes before it.
    TableData::get_Instance().bankerQueue[10] = kOwnChair;
    own->SetGold(1);
    BankerApplyLogic::Apply();
    EXPECT_EQ(Message(), "") << "already queued: nothing";
}

TEST_F(BankerSeatTest, TheButtonsShowApplyUntilQueued)
{
    SeatPlayers(5000);
    KolviEngine::GameObject* object = NewObject("BankerButtons");
    KolviEngine::GameObject* apply = Child(object, "Apply");
    KolviEngine::GameObject* cancel = Child(object, "Cancel");
    Add<BankerApplyButtons>(object)->Start();
    BankerApplyLogic::RefreshButtons();
    EXPECT_TRUE(apply->get_activeSelf());
    EXPECT_FALSE(cancel->get_activeSelf());
    // Index 179 is the last entry looked at, the counterpart of index 200 in the queue test.
    TableData::get_Instance().bankerQueue[179] = kOwnChair;
    BankerApplyLogic::RefreshButtons();
    EXPECT_FALSE(apply->get_activeSelf());
    EXPECT_TRUE(cancel->get_activeSelf());
}

TEST_F(BankerSeatTest, TheBankerPanelIsBlankWithoutRoundsOrWithoutASeatedBanker)
{
    SeatPlayers(5000, {{2, "bank"}});
    BankerInfoModel& model = BankerInfoModel::get_Instance();
    // The chair is taken and the score is set, so the zero rounds alone blank the panel.
    model.Set(2, 700, 0, 0);
    EXPECT_EQ(TextOf(info->nameText.Get()), "");
    EXPECT_EQ(TextOf(info->roundsText.Get()), "");
    model.Set(2, 700, 3, 0);
    EXPECT_EQ(TextOf(info->nameText.Get()), "bank");
    EXPECT_EQ(TextOf(info->goldText.Get()), "2000") << "the seated player's gold";
    EXPECT_EQ(TextOf(info->roundsText.Get()), "3");
    // An override other than 0 wins over the 2000 of the seated player.
    model.Set(2, 700, 3, 123456);
    EXPECT_EQ(TextOf(info->goldText.Get()), "123456");
    // Nobody sits at chair 6. Rounds and override are both 1, so the blank panel comes from the
    // empty chair and not from missing rounds.
    model.Set(6, 1, 1, 1);
    EXPECT_EQ(TextOf(info->nameText.Get()), "");
    EXPECT_EQ(model.bankerName, u"bank") << "an empty chair keeps the model";
}

TEST_F(BankerSeatTest, TwoShowsWithinTheSlideBothEndOpenAndAHideClosesIt)
{
    queuePanel->Hide();
    EXPECT_FALSE(queuePanel->contentObject->get_activeSelf());
    // Lets the closing slide finish, so that its tween is gone before the active ones are counted
    // below.
    RunFrames(30);
    EXPECT_FALSE(queuePanel->open);
    EXPECT_NEAR(queuePanel->get_transform()->get_localPosition().y, BankerQueuePanel::kClosedY, 0.01f);
    queuePanel->Show();
    RunFrames(6);
    // Comes in the middle of the first slide. The second call adds its own tween instead of
    // replacing the running one, hence the count of 2; both end at the same height.
    queuePanel->Show();
    EXPECT_EQ(Tweening::TweenManager::ActiveCount(), 2);
    RunFrames(30);
    EXPECT_NEAR(queuePanel->get_transform()->get_localPosition().y, BankerQueuePanel::kOpenY, 0.01f);
    EXPECT_TRUE(queuePanel->open);
    EXPECT_TRUE(queuePanel->contentObject->get_activeSelf());
}

// Adds the bank panel to the seat fixture, whose message view receives the refusals.
class BankPanelTest : public BankerSeatTest
{
protected:
    BankPanelTest()
    {
        KolviEngine::GameObject* object = NewObject("Bank");
        KolviEngine::GameObject* root = Child(object, "Root");
        NewGraphic<KolviEngine::UI::Text>("InHand", root);
        NewGraphic<KolviEngine::UI::Text>("InBank", root);
        Add<KolviEngine::UI::InputField>(Child(root, "Amount"));
        Add<KolviEngine::UI::InputField>(Child(root, "Password"));
        Add<KolviEngine::UI::Toggle>(Child(root, "Mode"));
        for (const char* name : {"WithdrawLabel", "DepositLabel", "WithdrawLabel2"})
            Child(root, name);
        bank = Add<BankPanel>(object);
        bank->Start();
        TableData& data = TableData::get_Instance();
        // Hand and bank hold different amounts, so a mixed-up side shows in the results.
        data.goldInHand = 800;
        data.goldInBank = 500;
    }
    void SetAmount(const char* text) { bank->amountInput->set_text(Text(text)); }
    std::string Amount() const { return bank->amountInput->get_text()->ToUtf8(); }
    std::string Balances() const { return TextOf(bank->inHandText.Get()) + "/" + TextOf(bank->inBankText.Get()); }

    sr::Ref<BankPanel> bank;
};

TEST_F(BankPanelTest, TheRefusalsComeBeforeAnythingIsSent)
{
    SeatPlayers(5000);
    struct Case
    {
        int32_t phase;
        bool deposit;
        const char* amount;
        const char* password;
        const char16_t* refusal;
    };
    // The rows follow the order of the checks: phase, amount, balance, password. Phases 21 to 23
    // refuse even a valid amount, while 0 and 20 let the check go on. Withdrawing 501 of 500
    // without a password reports the balance first; exactly 500 passes that check and reports the
    // password.
    const Case cases[] = {
        {21, true, "100", "", BankPanel::kNotInIdle},      {22, false, "100", "pw", BankPanel::kNotInIdle},
        {23, true, "100", "", BankPanel::kNotInIdle},      {0, true, "0", "", BankPanel::kBadAmount},
        {0, true, "", "", BankPanel::kBadAmount},          {0, true, "-5", "", BankPanel::kBadAmount},
        {20, false, "12ab", "pw", BankPanel::kBadAmount},   {0, false, "501", "", BankPanel::kShortInBank},
        {0, false, "500", "", BankPanel::kNoPassword},
    };
    for (const Case& item : cases)
    {
        messages->messageText->set_text(Text(""));
        TableData::get_Instance().phase = item.phase;
        // Setting the toggle is enough here, since the deposit mode is read from it directly.
        bank->modeToggle->set_isOn(item.deposit);
        SetAmount(item.amount);
        bank->passwordInput->set_text(Text(item.password));
        bank->Confirm();
        EXPECT_EQ(Message(), sr::Utf16ToUtf8(item.refusal)) << item.phase << " " << item.amount;
        EXPECT_EQ(Amount(), item.amount) << "the fields keep their contents";
    }
}

TEST_F(BankPanelTest, QuickAmountsFillAndPreviewTheBalances)
{
    bank->modeToggle->set_isOn(true);
    bank->OnModeChanged();
    EXPECT_FALSE(bank->passwordInput->get_gameObject()->get_activeSelf());
    EXPECT_TRUE(bank->depositLabel->get_activeSelf());
    // An increment of 0 takes everything: the field gets the 800 in hand, and the preview shows 0
    // left there. The bank side stays at 500.
    bank->AddAmount(0);
    EXPECT_EQ(Amount(), "800");
    EXPECT_EQ(Balances(), "0/500");
    SetAmount("");
    bank->AddAmount(300);
    // The field adds up to 600, but the preview is 800 - 300 = 500, because each step starts from
    // the stored balance.
    bank->AddAmount(300);
    EXPECT_EQ(Amount(), "600");
    EXPECT_EQ(Balances(), "500/500") << "the balance less the last step only";
    // 900 is more than the 800 in hand, so the step is refused and the field keeps its 600.
    bank->AddAmount(900);
    EXPECT_EQ(Message(), sr::Utf16ToUtf8(BankPanel::kShortInHand));
    EXPECT_EQ(Amount(), "600");

    bank->modeToggle->set_isOn(false);
    bank->OnModeChanged();
    EXPECT_TRUE(bank->withdrawLabel->get_activeSelf());
    EXPECT_FALSE(bank->depositLabel->get_activeSelf());
    // Empties the amount and puts both balances back, so the withdrawal steps start from 800/500.
    bank->Reset(800, 500);
    EXPECT_EQ(Amount(), "");
    // In withdraw mode the same 0 takes the whole bank: 500 in the field and 0 left in the bank.
    bank->AddAmount(0);
    EXPECT_EQ(Amount(), "500");
    EXPECT_EQ(Balances(), "800/0");
    bank->AddAmount(501);
    EXPECT_EQ(Message(), sr::Utf16ToUtf8(BankPanel::kShortInBank));

    bank->Close();
    EXPECT_FALSE(bank->root->get_activeSelf());
    bank->Open();
    EXPECT_TRUE(bank->root->get_activeSelf());
}
} // namespace
} // namespace BankerAreas
