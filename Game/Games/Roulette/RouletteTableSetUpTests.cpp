// The table's start-up in the engine: the chip manager with its rack, the pool column, the six
// seats with their stands and the bet areas' colliders over their quads; a missing part is a
// line, and server values outside the table are one line each.
#include <gtest/gtest.h>

#include "Game/Games/Roulette/ChipManager.h"
#include "Game/Games/Roulette/GameController.h"
#include "Game/Games/Roulette/RouletteEvents.h"
#include "Game/Games/Roulette/RouletteTable.h"
#include "Game/Games/Roulette/TableSeat.h"
#include "Game/Games/Roulette/Testing/TableSceneFixture.h"
#include "ScriptAPI/Collisions.h"

namespace Roulette
{
namespace
{
// The tests build a scene, take parts out of it where needed, and only then start the table, since
// the start-up is what binds seats, chips and colliders. A log recorder set up before the start
// counts the lines, so a test checks both what was bound and how often the table complained. The
// last test goes on to the running table and hands it bet reports directly, without a server.
class RouletteTableSetUpTest : public Testing::TableSceneTest
{
};

TEST_F(RouletteTableSetUpTest, TheStartUpBindsChipsSeatsAndBetAreas)
{
    GamePlatform::LogRecorder log;
    const sr::Ref<RouletteTable> table = Start(MakeScene());
    // A complete scene starts without a single line, which makes the exact counts in the tests
    // below meaningful.
    EXPECT_EQ(log.Lines().size(), 0u);
    ASSERT_TRUE(table->chipManager);
    EXPECT_EQ(ChipManager::get_Instance(), table->chipManager.Get());
    ASSERT_TRUE(table->poolColumn);
    EXPECT_EQ(table->poolColumn->get_transform()->get_parent().Get(), table->chipManager->payStackHome.Get());

    ASSERT_EQ(table->seats.size(), 6u);
    for (int32_t i = 0; i < 6; ++i)
    {
        TableSeat* seat = table->SeatAt(i);
        ASSERT_TRUE(seat) << i;
        EXPECT_EQ(seat->viewIndex, i);
        EXPECT_TRUE(seat->view) << i;
        EXPECT_TRUE(seat->isEmpty);
    }
    ASSERT_EQ(table->betAreas.size(), 50u);
    for (int32_t i = 0; i < 50; ++i)
    {
        const sr::Ref<KolviEngine::BoxCollider> box = table->BetArea(i)->get_gameObject()->GetComponent<KolviEngine::BoxCollider>();
        ASSERT_TRUE(box) << i;
        // Over the quad's extent of 1 by 0.5: a tap just inside hits, one just outside misses.
        const KolviEngine::Vector3 at = table->BetArea(i)->get_position();
        KolviEngine::RaycastHit hit;
        EXPECT_TRUE(box->Raycast(KolviEngine::Ray(at + KolviEngine::Vector3(0.45f, 0.2f, -1), KolviEngine::Vector3(0, 0, 1)), hit, 5)) << i;
        EXPECT_FALSE(box->Raycast(KolviEngine::Ray(at + KolviEngine::Vector3(0.55f, 0, -1), KolviEngine::Vector3(0, 0, 1)), hit, 5)) << i;
        EXPECT_FALSE(box->Raycast(KolviEngine::Ray(at + KolviEngine::Vector3(0, 0.3f, -1), KolviEngine::Vector3(0, 0, 1)), hit, 5)) << i;
    }
    // The rack's 20 chips a column are checked only after a frame has run, not straight after the
    // start.
    RunFrames(1);
    for (int32_t id = 1; id <= 5; ++id)
        EXPECT_EQ(table->chipManager->RackColumn(id)->Count(), 20) << id;
}

TEST_F(RouletteTableSetUpTest, MissingSeatsAndQuadsAreLinesAndTheRestStillWorks)
{
    KolviEngine::GameObject* root = MakeScene(false);
    // The mesh goes before the start, because the collider's size is taken from the quad while the
    // table starts.
    root->get_transform()->Find(sr::String::FromUtf8("BetAreas/Area7").Get())->get_gameObject()->GetComponent<KolviEngine::MeshFilter>()->set_mesh(nullptr);
    GamePlatform::LogRecorder log;
    const sr::Ref<RouletteTable> table = Start(root);
    EXPECT_EQ(log.CountContaining("no child Seats"), 1u);
    EXPECT_EQ(log.CountContaining("bet area 7 has no quad"), 1u);
    // Two lines in all: the missing holder is reported once, not again for each of its six seats.
    EXPECT_EQ(log.Lines().size(), 2u);
    // The list keeps its six places with null entries, so a position in it still equals the view
    // index.
    EXPECT_EQ(table->seats.size(), 6u);
    EXPECT_EQ(table->seats[0], nullptr);
    EXPECT_FALSE(table->BetArea(7)->get_gameObject()->GetComponent<KolviEngine::BoxCollider>());
    EXPECT_TRUE(table->BetArea(8)->get_gameObject()->GetComponent<KolviEngine::BoxCollider>());
    EXPECT_TRUE(table->chipManager);
}

TEST_F(RouletteTableSetUpTest, AMissingChipHolderIsALineAndMade)
{
    KolviEngine::GameObject* root = NewObject("Bare");
    GamePlatform::LogRecorder log;
    const sr::Ref<RouletteTable> table = Start(root);
    EXPECT_EQ(log.CountContaining("no child Chips"), 1u);
    ASSERT_TRUE(table->chipManager);
    // Two different columns also show that the lookups did not both come back null.
    EXPECT_NE(table->chipManager->RackColumn(1), table->chipManager->RackColumn(2));
    EXPECT_TRUE(table->poolColumn);
}

TEST_F(RouletteTableSetUpTest, ABetPlacedKeepsItsSeatsGoldAndABadOneIsOneLine)
{
    const sr::Ref<RouletteTable> table = Start(MakeScene());
    TableSeat* seat = table->SeatAt(2);
    seat->isEmpty = false;
    // The chair differs from the view index 2, so the report can reach this seat only through a
    // lookup by chair.
    seat->chair = 4;
    BetPlaced placed;
    // The order is chair, amount, area. The report's gold of 900 is what remains after the bet of
    // 100, and the seat takes it over as it is.
    placed.bet = {4, 100, 17};
    placed.seatGold = 900;
    placed.seatBetTotal = 100;
    table->OnBetPlaced(sr::New<BetPlacedEvent>(placed));
    EXPECT_EQ(seat->gold, 900);
    EXPECT_EQ(seat->betTotal, 100);
    EXPECT_GT(seat->view->GetColumn()->Count(), 0) << "the stand shows the new gold";

    const struct
    {
        int32_t chair;
        int32_t area;
    } bad[] = {{9, 60}, {4, 50}, {4, -1}, {6, 3}, {-1, 3}};
    for (const auto& c : bad)
    {
        BetPlaced wrong = placed;
        wrong.bet = {c.chair, 100, c.area};
        // A gold of 1 would show up in the seat if a refused report were applied in part; this
        // matters most for chair 4, which is occupied.
        wrong.seatGold = 1;
        GamePlatform::LogRecorder log;
        table->OnBetPlaced(sr::New<BetPlacedEvent>(wrong));
        EXPECT_EQ(log.Lines().size(), 1u) << c.chair << " " << c.area;
        EXPECT_EQ(seat->gold, 900);
    }
    GamePlatform::LogRecorder log;
    EXPECT_FALSE(table->SeatAt(6));
    EXPECT_FALSE(table->SeatOfChair(9));
    // One line from each of the two lookups above. The count is taken before chair 1 is asked for,
    // so it says nothing about that one.
    EXPECT_EQ(log.Lines().size(), 2u);
    EXPECT_EQ(table->SeatOfChair(4), seat);
    EXPECT_FALSE(table->SeatOfChair(1)) << "nobody sits there";
}
} // namespace
} // namespace Roulette
