// The own player's panel in the running engine: filled from the scene and round-end records of
// the player seated on the own chair, the gold lowered by own bets only, and nothing changed
// while nobody sits on the own chair.
#include <gtest/gtest.h>

#include "Game/Core/Common/EffectTestFixture.h"
#include "Game/Core/Data/UserData.h"
#include "Game/Core/Data/UserList.h"
#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Games/Baccarat/BaccaratEvents.h"
#include "Game/Games/Baccarat/BaccaratSelfInfoPanel.h"
#include "Game/Games/Baccarat/GameController.h"
#include "Game/Games/Testing/RoomWithoutLink.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"

namespace Baccarat
{
namespace
{
// The chair the own player takes; the bet of another player uses the next one, 4.
constexpr uint8_t kSeatedChair = 3;

class BaccaratSelfInfoPanelTest : public GameCore::EffectTest
{
protected:
    // The order matters: the panel's Awake looks its texts up by name and registers its listeners,
    // so the dispatcher and the four children must exist before the component is added.
    BaccaratSelfInfoPanelTest()
    {
        GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::Install(bus.Get());
        KolviEngine::GameObject* panelObject = NewObject("Self");
        for (const char* name : {"Name", "Gold", "Second", "Fourth"})
            texts.push_back(NewGraphic<KolviEngine::UI::Text>(name, panelObject).Get());
        panel = Add<BaccaratSelfInfoPanel>(panelObject);
    }
    // The user, the user list, the controller, the session and the dispatcher are all reached
    // through singletons that outlive the test, so each is reset here. The dispatcher is
    // uninstalled while the bus member still holds it.
    ~BaccaratSelfInfoPanelTest() override
    {
        GameCore::CurrentUser::get_Instance()->set_UserData(nullptr);
        GameCore::UserList::get_Instance()->Clear();
        GameController::get_Instance()->Exit();
        GameHall::GameSession::get_Instance()->set_Connection(nullptr);
        GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::Install(nullptr);
    }
    // The own player on the own chair of the controller's table.
    void SeatOwnPlayer()
    {
        // Sets up the current user that the following lines name, list and bring to the
        // controller's table. The panel finds its player only when the user's chair leads to a
        // player on that table.
        GameTables::Testing::SeatInRoomWithoutLink(77, kSeatedChair);
        const sr::Ref<GameCore::IUserInfo> me = GameCore::CurrentUser::get_Instance()->get_UserData();
        me->set_NickName(sr::String::FromUtf8("Guest"));
        GameCore::UserList::get_Instance()->Add(me);
        GameController::get_Instance()->Enter();
    }
    // Posts and dispatches one event at once, so a test can check the panel on its next line.
    void Deliver(sr::Ref<GameCore::GameEvent> event)
    {
        bus->Post(event);
        bus->DispatchOne();
    }
    // One scene type is enough for these tests, since the panel's four scene handlers all pass
    // their header to the same function.
    static sr::Ref<GameCore::GameEvent> Scene(int64_t gold, int64_t second)
    {
        BaccaratScene20 scene{};
        scene.Header.OwnGold = gold;
        scene.Header.OwnAmountB = second;
        return sr::New<BaccaratScene20Event>(scene);
    }
    static sr::Ref<GameCore::GameEvent> Bet(uint8_t chair, int64_t amount)
    {
        BaccaratBetPlaced bet{};
        bet.Chair = chair;
        bet.Amount = amount;
        return sr::New<BaccaratBetPlacedEvent>(bet);
    }
    // Values[4] and Values[5] are different, so a swap of the second amount and the gold would
    // show.
    static sr::Ref<GameCore::GameEvent> RoundEnd(float result)
    {
        BaccaratRoundEnd end{};
        end.OwnResult = result;
        end.Values[4] = 12;
        end.Values[5] = 60000;
        return sr::New<BaccaratRoundEndEvent>(end);
    }
    // The lines in the order name, gold, second, fourth; index 1 is the gold and index 3 the
    // fourth line. A text never set counts as empty.
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines;
        for (KolviEngine::UI::Text* text : texts)
            lines.push_back(text->get_text() ? text->get_text()->ToUtf8() : std::string());
        return lines;
    }

    sr::Ref<GameCore::EventDispatcher> bus = sr::New<GameCore::EventDispatcher>();
    std::vector<KolviEngine::UI::Text*> texts;
    sr::Ref<BaccaratSelfInfoPanel> panel;
};

TEST_F(BaccaratSelfInfoPanelTest, OwnBetsLowerTheGoldAndOtherChairsBetsChangeNothing)
{
    SeatOwnPlayer();
    Deliver(Scene(50000, 7));
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Guest", "50000", "7", BaccaratSelfInfoPanel::kSceneWording}));
    EXPECT_EQ(panel->GetName(), "Guest");
    Deliver(Bet(kSeatedChair, 1000));
    EXPECT_EQ(Lines()[1], "49000");
    Deliver(Bet(kSeatedChair, 10000));
    EXPECT_EQ(Lines()[1], "39000");
    // The bet of chair 4 must leave both the kept number and its text at 39000, so both are
    // checked.
    Deliver(Bet(kSeatedChair + 1, 5000));
    EXPECT_EQ(panel->get_Gold(), 39000);
    EXPECT_EQ(Lines()[1], "39000");
}

TEST_F(BaccaratSelfInfoPanelTest, ARoundEndShowsTheResultAsAWholePercentageAndTheNextSceneTheWordingAgain)
{
    SeatOwnPlayer();
    const struct
    {
        float result;
        const char* shown;
    } cases[] = {{0.975f, "97"}, {-0.5f, "-50"}, {0.0f, "0"}, {-0.019f, "-1"}};
    for (const auto& entry : cases)
    {
        Deliver(RoundEnd(entry.result));
        EXPECT_EQ(Lines()[3], std::string(entry.shown) + BaccaratSelfInfoPanel::kResultSuffix) << entry.result;
    }
    EXPECT_EQ(Lines()[1], "60000");
    EXPECT_EQ(Lines()[2], "12");
    EXPECT_EQ(panel->get_Gold(), 60000);
    // The scene has to remove the percentage that the last round end left in the fourth line.
    Deliver(Scene(1, 2));
    EXPECT_EQ(Lines()[3], BaccaratSelfInfoPanel::kSceneWording);
}

// SeatOwnPlayer is not called, so the lookup of the own player fails for both events.
TEST_F(BaccaratSelfInfoPanelTest, WithNobodyOnTheOwnChairThePanelKeepsItsContentWithOneLineAnEvent)
{
    // Filled directly, because no event can fill the panel without an own player. "10" is also
    // read back as the kept gold.
    panel->Fill("Before", "10", "1", "x");
    Deliver(Scene(50000, 7));
    Deliver(Bet(kSeatedChair, 1000));
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Before", "10", "1", "x"}));
    EXPECT_EQ(panel->get_Gold(), 10);
    // Two events, two lines: the bet is reported as well, since the player is looked up before its
    // chair is compared.
    EXPECT_EQ(ErrorCount(BaccaratSelfInfoPanel::kNoOwnPlayerText), 2u);
}
} // namespace
} // namespace Baccarat
