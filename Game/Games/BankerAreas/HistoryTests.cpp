// The area history in the running engine: the rows counted up to the first empty round, the ten
// newest on the right, scrolling between the oldest and the newest window, the win and loss
// pictures and the hidden cell, and an empty history reported as a tip that leaves the grid.
#include <gtest/gtest.h>

#include "Game/Games/BankerAreas/History.h"
#include "Game/Games/BankerAreas/Testing/HistoryGridScene.h"

namespace BankerAreas
{
namespace
{
class BankerHistoryTest : public Testing::HistoryGridScene
{
protected:
    BankerHistoryTest() { messages = NewTextView<MessageView>("Messages", {MessageView::kTextChild}); }
    // Area 0's row: 'W', 'L' or '.' (hidden) per column.
    std::string AreaZero() const
    {
        std::string row;
        for (int32_t column = 0; column < HistoryData::kColumns; ++column)
        {
            KolviEngine::UI::Image* cell = grid->cells[size_t(column)].Get();
            row += !cell->get_gameObject()->get_activeSelf() ? '.' : cell->get_sprite().Get() == win.Get() ? 'W' : 'L';
        }
        return row;
    }

    sr::Ref<MessageView> messages;
};

TEST_F(BankerHistoryTest, SeventyTwoRoundsShowTheNewestTenAndScrollBackToTheOldestTen)
{
    HistoryData& data = HistoryData::get_Instance();
    const std::array<int8_t, kHistoryLength> bytes = Rounds(72);
    data.SetRows(bytes.data());
    EXPECT_EQ(data.lastRow, 71);
    EXPECT_EQ(data.shownRow, 71);
    EXPECT_EQ(AreaZero(), "WLWLWLWLWL") << "rounds 62 to 71";
    for (int step = 0; step < 70; ++step)
        HistoryPaging::Older();
    EXPECT_EQ(data.shownRow, 9) << "the window stops at rounds 0 to 9";
    HistoryPaging::Newer();
    EXPECT_EQ(data.shownRow, 10);
    for (int step = 0; step < 80; ++step)
        HistoryPaging::Newer();
    EXPECT_EQ(data.shownRow, 71);
}

TEST_F(BankerHistoryTest, ThreeRoundsFillTheLastThreeColumnsAndLeaveTheOthers)
{
    HistoryData& data = HistoryData::get_Instance();
    const std::array<int8_t, kHistoryLength> full = Rounds(72);
    data.SetRows(full.data());
    std::array<int8_t, kHistoryLength> three = Rounds(3);
    three[2 * kAreaCount + 0] = 0; // round 2 holds no entry for area 0
    data.SetRows(three.data());
    EXPECT_EQ(data.lastRow, 2);
    EXPECT_EQ(AreaZero(), "WLWLWLWWL.") << "columns 0 to 6 keep the rounds drawn before";
}

TEST_F(BankerHistoryTest, AWindowShownAgainKeepsItsCellsAndACellShownWithoutItsPictureIsDrawnLater)
{
    HistoryData& data = HistoryData::get_Instance();
    const sr::Ref<TableResources> resources = TableView<TableResources>();
    resources->historySprites->Clear();
    const std::array<int8_t, kHistoryLength> bytes = Rounds(10);
    data.SetRows(bytes.data());
    EXPECT_TRUE(grid->cells[0]->get_gameObject()->get_activeSelf()) << "shown, though without its picture yet";
    resources->historySprites->Add(win);
    resources->historySprites->Add(loss);
    data.Show();
    EXPECT_EQ(AreaZero(), "WLWLWLWLWL") << "the pictures set once they are there";
    data.Show();
    EXPECT_EQ(AreaZero(), "WLWLWLWLWL");
    std::array<int8_t, kHistoryLength> changed = bytes;
    changed[9 * kAreaCount] = 1;
    data.SetRows(changed.data());
    EXPECT_EQ(AreaZero(), "WLWLWLWLWW") << "a changed round redraws its cell";
}

TEST_F(BankerHistoryTest, AnEmptyHistoryIsANoticeAndKeepsTheGrid)
{
    HistoryData& data = HistoryData::get_Instance();
    const std::array<int8_t, kHistoryLength> full = Rounds(10);
    data.SetRows(full.data());
    const std::string before = AreaZero();
    std::array<int8_t, kHistoryLength> empty{};
    empty[4] = 1; // a later round after an empty first round counts for nothing
    data.SetRows(empty.data());
    EXPECT_EQ(data.lastRow, -1);
    EXPECT_EQ(AreaZero(), before);
    EXPECT_EQ(ErrorCount((std::string(HistoryData::kNoRounds) + " -1").c_str()), 1u) << "the row reported as a tip";
}
} // namespace
} // namespace BankerAreas
