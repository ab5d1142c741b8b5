// Bad input to the gem, slot and roulette controllers, one table: every checked size one byte
// short and long and header-only, unknown sub ids, a scene before any status, and the values the
// controllers carry or ignore. A bad payload is one line and posts nothing; nothing crashes.
#include <gtest/gtest.h>

#include <functional>

#include "Game/Games/GemBoard/GameController.h"
#include "Game/Games/GemBoard/GemEvents.h"
#include "Game/Games/Roulette/GameController.h"
#include "Game/Games/SlotMachine/GameController.h"
#include "Game/Games/SlotMachine/SlotData.h"
#include "Game/Games/Testing/GameTableFixture.h"

namespace GameTables::Testing
{
namespace
{
using Receive = std::function<void(std::span<const uint8_t>, int32_t)>;

struct Game
{
    const char* name;
    Receive receive;
    // Sub id and record size of every checked message.
    std::vector<std::pair<int32_t, size_t>> checked;
    std::vector<int32_t> unknown;
};

class TablePayloadTest : public GameBusTest<GemBoard::GemEventId>
{
protected:
    TablePayloadTest() : GameBusTest(0) {}
    ~TablePayloadTest() override
    {
        GemBoard::GameController::get_Instance()->Exit();
        SlotMachine::GameController::get_Instance()->Exit();
        SlotMachine::SlotData::ResetRound();
    }

    void Expect(const Receive& receive, std::span<const uint8_t> payload, int32_t subId, size_t lines, const std::string& what)
    {
        const size_t before = Errors();
        receive(payload, subId);
        EXPECT_EQ(Errors() - before, lines) << what;
        EXPECT_EQ(bus->QueuedCount(), 0) << what;
        while (bus->QueuedCount() > 0)
            bus->Update();
    }
};

TEST_F(TablePayloadTest, BadPayloadsAreOneLineAndPostNothing)
{
    const sr::Ref<Roulette::GameController> roulette = Roulette::GameController::get_Instance();
    const Game games[] = {
        {"gem", GemBoard::GameController::OnMessage,
         {{51, 325}, {52, 49}, {53, 156}, {54, 1}, {55, 168}, {56, 37}, {57, 325}, {58, 12}, {61, 5}, {62, 5}, {63, 1},
          {64, 25}, {65, 8}, {96, 75}, {97, 340}, {100, 16}},
         {0, 1, 2, 50, 60, 66, 80, 90, 95, 99, 101, 255}},
        {"slot", SlotMachine::GameController::OnMessage,
         {{51, 1}, {60, 17}, {61, 10}, {62, 68}, {63, 29}, {64, 40}, {65, 8}, {66, 12}, {90, 75}, {91, 340}},
         {0, 1, 2, 50, 52, 59, 67, 80, 89, 93, 200}},
        {"roulette", [&](std::span<const uint8_t> payload, int32_t subId) { roulette->OnMessage(payload, subId); },
         {{51, 2}, {53, 2}, {55, 426}, {56, 148}, {64, 2}, {70, 2}},
         {0, 1, 2, 50, 54, 57, 65, 71}},
    };
    for (const Game& game : games)
    {
        for (const auto& [subId, size] : game.checked)
            for (const size_t length : {size - 1, size + 1, size_t(0)})
                if (length != size)
                    Expect(game.receive, std::vector<uint8_t>(length, 0x5A), subId, 1,
                           std::string(game.name) + " " + std::to_string(subId) + " of " + std::to_string(length));
        for (const int32_t subId : game.unknown)
            Expect(game.receive, std::vector<uint8_t>(17, 1), subId, 0, std::string(game.name) + " unknown " + std::to_string(subId));
    }
}

TEST_F(TablePayloadTest, ScenesOfTheWrongSizeOrBeforeAStatusPostNothing)
{
    const sr::Ref<GemBoard::GameController> gem = GemBoard::GameController::get_Instance();
    const sr::Ref<SlotMachine::GameController> slot = SlotMachine::GameController::get_Instance();
    const sr::Ref<Roulette::GameController> roulette = Roulette::GameController::get_Instance();
    const auto scene = [](GameCore::GameBase& game) {
        return [&game](std::span<const uint8_t> payload, int32_t subId) {
            game.OnFrameMessage(GamePlatform::NetMessage(GamePlatform::MessageHeader{0, 180, subId, 0, 0}, payload));
        };
    };
    // Before any status: the room's order is broken, so the base drops the scene.
    for (GameCore::GameBase* game : std::initializer_list<GameCore::GameBase*>{gem.Get(), slot.Get()})
        Expect(scene(*game), std::vector<uint8_t>(24, 0), 2, 1, "a scene before the status");
    const std::pair<GameCore::GameBase*, size_t> tables[] = {{gem.Get(), 24}, {slot.Get(), 16}, {roulette.Get(), 1369}};
    for (const auto& [game, size] : tables)
    {
        scene(*game)(std::vector<uint8_t>{1}, 1);
        for (const size_t length : {size - 1, size + 1, size_t(0)})
            Expect(scene(*game), std::vector<uint8_t>(length, 0), 2, 1, "scene of " + std::to_string(length));
    }
    // The slot machine's scene counts only under status 1: silently ignored otherwise.
    scene(*slot)(std::vector<uint8_t>{0}, 1);
    Expect(scene(*slot), std::vector<uint8_t>(16, 0), 2, 0, "slot scene under status 0");
}

TEST_F(TablePayloadTest, ChairsAndAreasAreCarriedOrIgnoredAsTheServerSent)
{
    const sr::Ref<Roulette::GameController> roulette = Roulette::GameController::get_Instance();
    Roulette::BetPlacedRecord bet{};
    bet.chair = 9;
    bet.area = 60;
    const size_t before = Errors();
    roulette->OnMessage(GamePlatform::MessageSerializer::StructToBytes(bet), 55);
    EXPECT_EQ(bus->QueuedCount(), 1) << "a 55 with area 60 is carried: the views check";
    // Another seat's chair (one past the six seats is the server's fault: the controller's own tests).
    roulette->OnMessage(GamePlatform::MessageSerializer::StructToBytes(Roulette::DesignateNumberRecord{3, 5}), 64);
    roulette->OnMessage(GamePlatform::MessageSerializer::StructToBytes(Roulette::OwnSeatMarkRecord{9, 5}), 70);
    EXPECT_EQ(bus->QueuedCount(), 1) << "answers for chairs 3 and 9 are not the player's";
    EXPECT_EQ(Errors() - before, 0u);
}
} // namespace
} // namespace GameTables::Testing
