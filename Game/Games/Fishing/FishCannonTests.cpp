// The cannon's bullet kinds: by a shot's bullet count, by the seat's mode and through a boost.
#include <gtest/gtest.h>

#include "Game/Games/Fishing/FishCannon.h"

namespace Fishing
{
namespace
{
TEST(FishCannonTest, AShotsBulletCountNamesItsKindAndAnythingElseIsKindZero)
{
    // The ends matter most: -1 and 9 fall outside the named counts and give 0, while 0 itself
    // still gives 1.
    const std::pair<int32_t, int32_t> kinds[] = {{-1, 0}, {0, 1}, {1, 1}, {2, 3}, {3, 3}, {4, 5}, {5, 5}, {6, 7}, {7, 7}, {9, 0}};
    for (const auto& [count, kind] : kinds)
        EXPECT_EQ(FishCannon::KindForCount(count), kind) << count;
}

TEST(FishCannonTest, TheTopLevelModeTurnsOneIntoThreeAndFiveIntoSevenAndBack)
{
    // The last row uses an unknown mode: kind 3 stays, yet the mode must still read 2 afterwards.
    const struct
    {
        int32_t from;
        int32_t mode;
        int32_t to;
    } steps[] = {{1, 1, 3}, {5, 1, 7}, {3, 0, 1}, {7, 0, 5}, {3, 2, 3}};
    for (const auto& step : steps)
    {
        // Each step gets a fresh cannon, because SetMode works from the kind left by the call
        // before.
        const sr::Ref<FishCannon> cannon = sr::New<FishCannon>();
        cannon->kind = step.from;
        cannon->SetMode(step.mode);
        EXPECT_EQ(cannon->kind, step.to) << step.from << " in mode " << step.mode;
        EXPECT_EQ(cannon->mode, step.mode);
    }
}

TEST(FishCannonTest, ABoostOfThreeIsSevenAndItsEndThreeAgainAndAnEndWithoutABoostChangesNothing)
{
    // The cannon has no seat, so the boost runs without a marker to show or hide.
    const sr::Ref<FishCannon> cannon = sr::New<FishCannon>();
    cannon->kind = 3;
    cannon->BoostOff();
    EXPECT_EQ(cannon->kind, 3);
    cannon->BoostOn();
    EXPECT_TRUE(cannon->boosted);
    EXPECT_EQ(cannon->kind, 7);
    cannon->BoostOff();
    EXPECT_EQ(cannon->kind, 3);
    EXPECT_FALSE(cannon->boosted);

    // The pairs cover the remaining inputs below 7 except 5, and 8 for the default case.
    const std::pair<int32_t, int32_t> boosts[] = {{0, 1}, {1, 5}, {2, 3}, {4, 5}, {6, 7}, {8, 0}};
    for (const auto& [from, to] : boosts)
    {
        const sr::Ref<FishCannon> boostedCannon = sr::New<FishCannon>();
        boostedCannon->kind = from;
        boostedCannon->BoostOn();
        EXPECT_EQ(boostedCannon->kind, to) << from;
    }
    // Ending a boost of another kind takes the kind its value would name as a count.
    const sr::Ref<FishCannon> odd = sr::New<FishCannon>();
    // Set by hand, since BoostOn never leaves kind 2. BoostOff then goes through KindForCount,
    // where a count of 2 gives 3.
    odd->kind = 2;
    odd->boosted = true;
    odd->BoostOff();
    EXPECT_EQ(odd->kind, 3);
}
} // namespace
} // namespace Fishing
