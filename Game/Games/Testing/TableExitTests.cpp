// Every game entered and left through the hall: the room clean-up closes the attached game, which
// runs the game's own exit (its lines, its shared controller dropped), so the next table gets a
// fresh controller; the roulette keeps its one controller for the process.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Game/Games/AnimalWheel/GameController.h"
#include "Game/Games/Baccarat/GameController.h"
#include "Game/Games/BankerAreas/GameController.h"
#include "Game/Games/Bet15/GameController.h"
#include "Game/Games/Fishing/GameController.h"
#include "Game/Games/FishingThird/GameController.h"
#include "Game/Games/GemBoard/GameController.h"
#include "Game/Games/GemBoard/GemEvents.h"
#include "Game/Games/Landlord/GameController.h"
#include "Game/Games/Roulette/GameController.h"
#include "Game/Games/SlotMachine/GameController.h"
#include "Game/Hall/Protocol/RoomClient.h"
#include "Game/Hall/UI/AppRoot.h"
#include "Game/Games/Testing/GameTableFixture.h"

namespace GameTables::Testing
{
namespace
{
struct Table
{
    const char* name;
    std::function<sr::Ref<GameCore::GameBase>()> instance;
    // The game's own line when it leaves, or null.
    const char* exitLine;
    bool keepsItsController;
};

template<class Controller>
std::function<sr::Ref<GameCore::GameBase>()> InstanceOf()
{
    if constexpr (requires { Controller::get_Instance(); })
        return [] { return sr::Ref<GameCore::GameBase>(Controller::get_Instance().Get()); };
    else
        return [] { return sr::Ref<GameCore::GameBase>(Controller::Instance().Get()); };
}

// On a bus of its own: the room clean-up clears the bus it finds.
class TableExitTest : public GameBusTest<GemBoard::GemEventId>
{
protected:
    TableExitTest() : GameBusTest(0) {}
};

TEST_F(TableExitTest, TheHallsRoomCleanUpRunsEveryGamesOwnExit)
{
    const Table tables[] = {
        {"fishing", InstanceOf<Fishing::GameController>(), "Left the fishing table", false},
        {"fishing 2", InstanceOf<Fishing::SecondGameController>(), "Left the fishing table", false},
        {"fishing 3", InstanceOf<FishingThird::GameController>(), nullptr, false},
        {"baccarat", InstanceOf<Baccarat::GameController>(), nullptr, false},
        {"landlord", InstanceOf<Landlord::GameController>(), "Left the landlord table", false},
        {"gem", InstanceOf<GemBoard::GameController>(), nullptr, false},
        {"slot", InstanceOf<SlotMachine::GameController>(), nullptr, false},
        {"roulette", InstanceOf<Roulette::GameController>(), nullptr, true},
        {"bet15", InstanceOf<Bet15::GameController>(), nullptr, false},
        {"banker areas", InstanceOf<BankerAreas::GameController>(), nullptr, false},
        {"animal wheel", InstanceOf<AnimalWheel::GameController>(), nullptr, false},
    };
    const sr::Ref<GameHall::RoomClient> room = GameHall::RoomClient::get_Instance();
    GameHall::GameSession::get_Instance()->set_Connection(room);
    for (const Table& table : tables)
    {
        SCOPED_TRACE(table.name);
        const size_t leftBefore = log.CountContaining("Left the game");
        const size_t ownBefore = table.exitLine ? log.CountContaining(table.exitLine) : 0;
        const sr::Ref<GameCore::GameBase> entered = table.instance();
        ASSERT_TRUE(entered->Attach());
        ASSERT_EQ(room->GetGame(), entered.Get());

        GameHall::UI::AppRoot::CleanupRoom();
        EXPECT_EQ(room->GetGame(), nullptr);
        EXPECT_EQ(log.CountContaining("Left the game") - leftBefore, 1u) << "the base's exit ran once";
        if (table.exitLine)
        {
            EXPECT_EQ(log.CountContaining(table.exitLine) - ownBefore, 1u);
        }
        EXPECT_EQ(table.instance().Get() == entered.Get(), table.keepsItsController);
        EXPECT_EQ(entered->get_ChairCount(), 0);
    }
    GameHall::GameSession::get_Instance()->set_Connection(nullptr);
}
} // namespace
} // namespace GameTables::Testing
