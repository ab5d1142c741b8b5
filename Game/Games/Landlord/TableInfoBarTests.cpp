// The table's info bar in the running engine, fed the hall's core events on the bus: the
// figures' lines, the rewards and their strip, the tips and message boxes, and the table-ready
// call in the hall's special rooms.
#include <gtest/gtest.h>

#include <limits>

#include "Game/Core/Bundles/BundleNames.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Data/UserList.h"
#include "Game/Core/Events/CoreEvents.h"
#include "Game/Games/Landlord/TableInfoBar.h"
#include "Game/Games/Landlord/Testing/LandlordSceneTest.h"
#include "Game/Games/Landlord/Testing/SentRequests.h"
#include "Game/Hall/Protocol/HallEvents.h"
#include "Game/Hall/Services/HallServices.h"
#include "Game/Platform/Runtime/SettingsStore.h"
#include "Game/Platform/TestSupport/PreferencesDouble.h"
#include "UI/Controls/Button.h"

namespace Landlord
{
namespace
{
// The own seat: user 300 at table 4, chair 2. Notices aimed elsewhere are built from these by
// adding 1, such as user 301 or table 5.
constexpr int32_t kBarTable = 4;
constexpr int32_t kBarChair = 2;
constexpr int32_t kBarUser = 300;

// Runs one bar against one user record. The tests deliver hall events and then read the bar's
// texts, the amounts on `me`, the recorded message boxes and the tip panel's counters.
class TableInfoBarTest : public Testing::LandlordSceneTest
{
protected:
    TableInfoBarTest()
    {
        // Starting from a copy of the current environment changes the message box alone and leaves
        // its other hooks as they were.
        GameCore::ContentEnvironment environment = GameCore::ContentEnvironment::Current();
        // The hook records the text and opens nothing. It also checks the form of each box: an
        // action for confirm and none for cancel.
        environment.showMessage = [this](const std::string& text, std::function<void()> ok, std::function<void()> cancel) {
            messages.push_back(text);
            EXPECT_TRUE(ok) << "the confirm action";
            EXPECT_FALSE(cancel) << "no cancel action";
        };
        // Install hands back the environment it replaces, which is kept for the destructor.
        m_Previous = GameCore::ContentEnvironment::Install(std::move(environment));
        me = sr::New<GameCore::UserData>();
        me->set_UserId(kBarUser);
        me->set_TableId(uint8_t(kBarTable));
        me->set_ChairId(uint8_t(kBarChair));
        me->set_Balance(1000);
        me->set_SecondBalance(50);
        me->set_Number12(7);
        me->set_Number9(3);
        // The same record goes to the current user and to the user list, so whichever way the bar
        // finds the player, a change shows on `me`.
        GameCore::CurrentUser::get_Instance()->set_UserData(me);
        GameCore::UserList::get_Instance()->AddOrUpdate(me);
    }
    ~TableInfoBarTest() override
    {
        // The installed hook captures this fixture and writes to `messages`, so it has to be gone
        // before the members are destroyed. Members go after this body has run.
        GameCore::ContentEnvironment::Install(std::move(m_Previous));
        GameCore::UserList::get_Instance()->Clear();
        // The session is shared between tests, so it must not keep this test's connection.
        GameHall::GameSession::get_Instance()->set_Connection(nullptr);
    }
    // The table entered in a room whose word is `ruleFlags`, and the bar woken and started.
    void Enter(int32_t ruleFlags)
    {
        // The order matters: the room is put on the connection and the connection on the session
        // before the controller enters, and the children exist before the bar is added, since it
        // finds them by path.
        GameCore::RoomRecord record{};
        record.chairCount = 3;
        record.tableCount = 10;
        record.ruleFlags = ruleFlags;
        connection->Room = GameCore::RoomInfo::FromRecord(record);
        GameHall::GameSession::get_Instance()->set_Connection(connection);
        GameController::Instance()->Enter();
        object = NewObject("InfoBar");
        // The children carry the names in the bar's constants. A `Button` below the tip holder,
        // for example, answers to the path `TipButton/Button`.
        for (const char* line : {TableInfoBar::kFirstLine, TableInfoBar::kSecondLine})
            NewGraphic<KolviEngine::UI::Text>(line, object);
        KolviEngine::GameObject* tip = Child(object, TableInfoBar::kTipButtonHolder);
        Child(tip, "Button")->AddComponent<KolviEngine::UI::Button>();
        KolviEngine::GameObject* strip = Child(object, TableInfoBar::kRewardStrip);
        NewGraphic<KolviEngine::UI::Text>("Count", strip);
        NewGraphic<KolviEngine::UI::Text>("Amount", strip);
        Child(strip, "Button")->AddComponent<KolviEngine::UI::Button>();
        // Hidden from the start, so that an active strip later can only come from a reward.
        strip->SetActive(false);
        bar = Add<TableInfoBar>(object);
        RunFrames(1);
    }
    // A text that was not bound gives "(none)", which fails the comparison instead of reading
    // through null.
    static std::string TextOf(KolviEngine::UI::Text* text) { return text ? GameCore::Utf8(text->get_text().Get()) : "(none)"; }
    // The notice's three values are the user, the amount and the currency: 0 for gold, 1 for the
    // second one. An amount of -1 asks for the stored reward.
    void Reward(int64_t amount, bool flag, int64_t userId = kBarUser)
    {
        const sr::Ref<GameHall::TableNoticeEEvent> event = sr::New<GameHall::TableNoticeEEvent>();
        event->Values = {userId, amount, flag ? 1 : 0};
        Deliver(event);
    }
    // The four values are the figure of the first line, the user, then the two numbers of the
    // second line.
    void Figures(int64_t value, int64_t userId, int64_t a, int64_t b)
    {
        const sr::Ref<GameHall::TableNoticeBEvent> event = sr::New<GameHall::TableNoticeBEvent>();
        event->Values = {value, userId, a, b};
        Deliver(event);
    }
    void TableNotice(int32_t table, int32_t chair, bool flag)
    {
        const sr::Ref<GameCore::TableNoticeEvent> event = sr::New<GameCore::TableNoticeEvent>();
        event->First = table;
        event->Second = chair;
        event->Flag = flag;
        Deliver(event);
    }

    // One connection serves every Enter of a test; only its Room is replaced.
    sr::Ref<Testing::SentRequests> connection = sr::New<Testing::SentRequests>();
    sr::Ref<GameCore::UserData> me;
    KolviEngine::GameObject* object = nullptr;
    sr::Ref<TableInfoBar> bar;
    std::vector<std::string> messages;

private:
    GamePlatform::PreferencesDouble m_Preferences;
    GameCore::ContentEnvironment m_Previous;
};

// The first line takes its value from a notice about any user, while the second line changes only
// when the notice names the player.
TEST_F(TableInfoBarTest, TheSecondLineStartsWithTheRecordAndTheFiguresOfAnotherUserChangeOnlyTheFirstLine)
{
    Enter(0);
    // The 7 and 3 are Number12 and Number9 of the record, shown before any notice has come.
    EXPECT_EQ(TextOf(bar->SecondLine.Get()), "Won 7  Lost 3");
    Figures(12, kBarUser + 1, 90, 91);
    EXPECT_EQ(TextOf(bar->FirstLine.Get()), "Rank 12");
    EXPECT_EQ(TextOf(bar->SecondLine.Get()), "Won 7  Lost 3");
    Figures(13, kBarUser, 8, 4);
    EXPECT_EQ(TextOf(bar->FirstLine.Get()), "Rank 13");
    EXPECT_EQ(TextOf(bar->SecondLine.Get()), "Won 8  Lost 4");
    // Short of the four values: not the figures' form.
    const sr::Ref<GameHall::TableNoticeBEvent> shortForm = sr::New<GameHall::TableNoticeBEvent>();
    // With a single value the 99 must not reach the first line, which stays at 13.
    shortForm->Values = {99};
    Deliver(shortForm);
    EXPECT_EQ(TextOf(bar->FirstLine.Get()), "Rank 13");
}

TEST_F(TableInfoBarTest, ARewardGrowsTheGoldOrTheSecondCurrencyAndShowsTheStripWithItsWord)
{
    Enter(0);
    struct Case
    {
        int64_t amount;
        bool flag;
        int64_t gold, second;
        std::string shown;
    };
    // The rows build on each other because `me` is not reset: gold goes 1000, 1500, 1500, 1500 and
    // the second currency 50, 50, 70, 70. The last row shows that an amount of 0 still opens the
    // strip.
    const std::vector<Case> cases = {
        {500, false, 1500, 50, "+500 gold"},
        {20, true, 1500, 70, "+20 tickets"},
        {0, false, 1500, 70, "+0 gold"},
    };
    for (const Case& c : cases)
    {
        const int32_t hidden = GameHall::TipPanel::HiddenCount();
        Reward(c.amount, c.flag);
        EXPECT_EQ(me->get_Balance(), c.gold) << c.amount;
        EXPECT_EQ(me->get_SecondBalance(), c.second) << c.amount;
        EXPECT_EQ(TextOf(bar->RewardAmountText.Get()), c.shown);
        EXPECT_EQ(TextOf(bar->RewardCountText.Get()), "Won 7");
        EXPECT_TRUE(bar->RewardStrip->get_activeSelf());
        // A granted reward marks the second slot only; the first belongs to the pending notice.
        EXPECT_EQ(bar->RewardPending, (std::array<uint8_t, 2>{0, 1}));
        EXPECT_EQ(GameHall::TipPanel::HiddenCount(), hidden + 1);
    }
    EXPECT_TRUE(messages.empty());
    // The strip's button swaps it for the tip button.
    bar->RewardStrip->SetActive(true);
    // Both objects are put in the opposite of the expected state, so the click has to change each
    // of them.
    bar->TipButtonHolder->SetActive(false);
    object->get_transform()->Find(sr::String::FromUtf8("RewardStrip/Button").Get())->get_gameObject()->GetComponent<KolviEngine::UI::Button>()->get_onClick()->Invoke();
    EXPECT_FALSE(bar->RewardStrip->get_activeSelf());
    EXPECT_TRUE(bar->TipButtonHolder->get_activeSelf());
}

TEST_F(TableInfoBarTest, TheStoredRewardAddsTheSettingAndShowsTheMessageBoxAndBadAmountsChangeNothing)
{
    Enter(0);
    GamePlatform::SettingsStore& settings = GamePlatform::SettingsStore::GetInstance();
    // No stored setting: 0.
    Reward(-1, false);
    // With nothing stored the gold stays at 1000, yet the box is shown; it is the first of the two
    // counted below.
    EXPECT_EQ(me->get_Balance(), 1000);
    settings.SetInt(TableInfoBar::kStoredRewardKey, 250);
    Reward(-1, true);
    // For the stored reward the currency flag has no effect: it is true here, and still 1000 + 250
    // goes to the gold while the second currency stays at 50.
    EXPECT_EQ(me->get_Balance(), 1250);
    EXPECT_EQ(me->get_SecondBalance(), 50);
    EXPECT_EQ(messages, (std::vector<std::string>{TableInfoBar::kStoredRewardText, TableInfoBar::kStoredRewardText}));
    EXPECT_FALSE(bar->RewardStrip->get_activeSelf()) << "the stored reward shows no strip";
    // A stored value below zero takes nothing and shows no box.
    GamePlatform::LogRecorder log;
    settings.SetInt(TableInfoBar::kStoredRewardKey, -300);
    Reward(-1, false);
    EXPECT_EQ(me->get_Balance(), 1250);
    EXPECT_EQ(log.CountContaining("below zero"), 1u);
    EXPECT_EQ(messages.size(), 2u);
    settings.SetInt(TableInfoBar::kStoredRewardKey, 0);

    Reward(-2, false);
    Reward(std::numeric_limits<int64_t>::min(), true);
    // The recorder has been running since before the -300 case, so the three lines are for that
    // one, for -2 and for the smallest int64.
    EXPECT_EQ(log.CountContaining("ignored"), 3u);
    // Near the top the gold stops there.
    me->set_Balance(std::numeric_limits<int64_t>::max() - 5);
    Reward(500, false);
    // A plain sum would pass the int64 limit by 495 and overflow, so the gold is expected to stop
    // at the limit.
    EXPECT_EQ(me->get_Balance(), std::numeric_limits<int64_t>::max());
    // Another player's notice, and a notice short of its three values, are no reward here.
    me->set_Balance(1000);
    Reward(500, false, kBarUser + 1);
    Reward(-1, false, kBarUser + 1);
    const sr::Ref<GameHall::TableNoticeEEvent> shortForm = sr::New<GameHall::TableNoticeEEvent>();
    shortForm->Values = {500};
    Deliver(shortForm);
    EXPECT_EQ(me->get_Balance(), 1000);
    EXPECT_EQ(me->get_SecondBalance(), 50);
    // Still the two boxes from the start: a stored reward for user 301 shows none to this player.
    EXPECT_EQ(messages.size(), 2u);
}

TEST_F(TableInfoBarTest, TheRoomsNoticesRunTheTipsAndTheMessageBox)
{
    Enter(0);
    // The panel's counters are shared and keep running, so the test compares differences from here
    // on.
    const int32_t shown = GameHall::TipPanel::ShownCount(), hidden = GameHall::TipPanel::HiddenCount();
    Deliver(sr::New<GameCore::RoomNoticeAEvent>());
    EXPECT_EQ(bar->RewardPending[0], 1);
    EXPECT_EQ(GameHall::TipPanel::Current().text, TableInfoBar::kPendingTipText);
    Deliver(sr::New<GameCore::GameEndedEvent>());
    EXPECT_EQ(GameHall::TipPanel::Current().text, TableInfoBar::kTipText);
    EXPECT_TRUE(GameHall::TipPanel::Current().flag1);
    EXPECT_FALSE(GameHall::TipPanel::Current().flag2);
    EXPECT_TRUE(GameHall::TipPanel::Current().flag3);
    EXPECT_FLOAT_EQ(GameHall::TipPanel::Current().seconds, 3.0f);
    // One tip came from the pending reward and one from the end of the game.
    EXPECT_EQ(GameHall::TipPanel::ShownCount(), shown + 2);
    Deliver(sr::New<GameCore::GameStartedEvent>());
    EXPECT_EQ(GameHall::TipPanel::HiddenCount(), hidden + 1);
    Deliver(sr::New<GameCore::RoomNoticeBEvent>());
    EXPECT_EQ(GameHall::TipPanel::HiddenCount(), hidden + 2);
    // This notice does two things: it hides the tip and opens the box.
    EXPECT_EQ(messages, (std::vector<std::string>{TableInfoBar::kNoticeText}));
    object->get_transform()->Find(sr::String::FromUtf8("TipButton/Button").Get())->get_gameObject()->GetComponent<KolviEngine::UI::Button>()->get_onClick()->Invoke();
    EXPECT_EQ(GameHall::TipPanel::ShownCount(), shown + 3);
}

TEST_F(TableInfoBarTest, AStandUpShowsTipsOnlyForTheOwnTableInASpecialRoom)
{
    struct Case
    {
        int32_t ruleFlags;
        int32_t table;
        int32_t tips;
    };
    // Either bit, 0x800000 or 0x100000, makes the room special. At the own table that gives two
    // tips; another table, or a room word without the bits, gives none.
    const std::vector<Case> cases = {{0x800000, kBarTable, 2}, {0x100000, kBarTable, 2}, {0x100000, kBarTable + 1, 0}, {0, kBarTable, 0}};
    for (const Case& c : cases)
    {
        Enter(c.ruleFlags);
        const int32_t shown = GameHall::TipPanel::ShownCount();
        const sr::Ref<GameCore::UserStoodEvent> stood = sr::New<GameCore::UserStoodEvent>();
        stood->Set(kBarUser + 1, c.table, 0, 0);
        Deliver(stood);
        EXPECT_EQ(GameHall::TipPanel::ShownCount() - shown, c.tips) << c.ruleFlags << " " << c.table;
        // A bar left alive would hear the next row's event too and add its tips to the count, so
        // the bar and the table both end here.
        KolviEngine::Object::DestroyImmediate(object);
        GameController::Instance()->Exit();
    }
}

TEST_F(TableInfoBarTest, TheTablesReadyNoticeForTheOwnSeatCallsTheTableReadyOnceInASpecialRoom)
{
    Enter(0x800000);
    const sr::Ref<GameController> controller = GameController::Instance();
    ASSERT_EQ(controller->get_TableId(), kBarTable);
    ASSERT_EQ(controller->get_MyChair(), kBarChair);
    // Each of these three notices misses by one condition: the flag is off, the table is 5, or the
    // chair is 0. None may call the table ready.
    TableNotice(kBarTable, kBarChair, false);
    TableNotice(kBarTable + 1, kBarChair, true);
    TableNotice(kBarTable, 0, true);
    EXPECT_EQ(controller->get_TableReadyCount(), 0);
    TableNotice(kBarTable, kBarChair, true);
    EXPECT_EQ(controller->get_TableReadyCount(), 1);
    KolviEngine::Object::DestroyImmediate(object);
    controller->Exit();

    Enter(0);
    TableNotice(kBarTable, kBarChair, true);
    EXPECT_EQ(GameController::Instance()->get_TableReadyCount(), 0) << "not a special room";
    // Gone, the bar has taken its listeners off the bus: there is none left to remove.
    const sr::Ref<TableInfoBar> gone = bar;
    KolviEngine::Object::DestroyImmediate(object);
    EXPECT_FALSE(bus->RemoveListener(GameCore::EventKey(GameCore::EventId::RoomUserNotice).Get(),
                                     GameCore::EventCallback::Bind<&TableInfoBar::OnFigures>(gone.Get()).Get()));
    EXPECT_FALSE(bus->RemoveListener(GameCore::EventKey(GameCore::EventId::GameStarted).Get(),
                                     GameCore::EventCallback::Bind<&TableInfoBar::OnHideTip>(gone.Get()).Get()));
}
} // namespace
} // namespace Landlord
