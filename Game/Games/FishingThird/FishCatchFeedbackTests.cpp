// The catch display's numbers: coin sprays by catch multiple, score digits, label tiers against
// the last fire multiple, odds labels by object name, and the gold tip's throttle under
// automatic fire.
#include <gtest/gtest.h>

#include "Game/Games/FishingThird/FishCatchFeedback.h"
#include "Game/Platform/TestSupport/LogRecorder.h"

namespace FishingThird
{
namespace
{
TEST(ThirdFishCatchFeedbackTest, TheSprayGrowsWithTheCatchMultipleAndTwelveGivesTheFullSpray)
{
    // The rows sit on both sides of the thresholds: 110 on 10 is 11 and keeps 8 coins, 120 is 12
    // and takes 10, while 29 truncates to 2 and stays at the smallest spray. A multiple of 0 and a
    // negative score also end there.
    const struct
    {
        int64_t score;
        int32_t multiple;
        int32_t count;
        float step;
        float radius;
    } cases[] = {{100, 10, 8, 45, 0.8f},  {1000, 10, 10, 36, 1.0f}, {500, 0, 2, 180, 0.2f}, {120, 10, 10, 36, 1.0f},
                 {110, 10, 8, 45, 0.8f},  {130, 10, 10, 36, 1.0f},  {90, 10, 8, 45, 0.8f},  {80, 10, 6, 60, 0.6f},
                 {60, 10, 6, 60, 0.6f},   {50, 10, 4, 90, 0.4f},    {30, 10, 4, 90, 0.4f},  {29, 10, 2, 180, 0.2f},
                 {0, 10, 2, 180, 0.2f},   {-500, 10, 2, 180, 0.2f}};
    for (const auto& c : cases)
    {
        const CoinSprayLayout layout = FishCatchFeedback::SprayLayout(c.score, c.multiple);
        EXPECT_EQ(layout.Count, c.count) << c.score << " on " << c.multiple;
        EXPECT_FLOAT_EQ(layout.Step, c.step) << c.score << " on " << c.multiple;
        EXPECT_FLOAT_EQ(layout.Radius, c.radius) << c.score << " on " << c.multiple;
    }
}

TEST(ThirdFishCatchFeedbackTest, AScoreIsShownDigitByDigitInOrder)
{
    EXPECT_EQ(FishCatchFeedback::Digits(1205), (std::vector<int32_t>{1, 2, 0, 5}));
    EXPECT_EQ(FishCatchFeedback::Digits(0), (std::vector<int32_t>{0}));
    // The largest int64_t has 19 digits, so no narrowing to 32 bits may happen on the way.
    EXPECT_EQ(FishCatchFeedback::Digits(9223372036854775807).size(), 19u);
    // Made only after the valid values, so the single line counted belongs to -7.
    GamePlatform::LogRecorder log(GamePlatform::LogLevel::Error);
    EXPECT_EQ(FishCatchFeedback::Digits(-7), (std::vector<int32_t>{0}));
    EXPECT_EQ(log.Lines().size(), 1u);
}

TEST(ThirdFishCatchFeedbackTest, TheLabelTierFollowsTheCatchMultipleOfTheLastShot)
{
    // Each tier's last and first multiples are here: 200 over 10 is 20 and still tier 0, 210 is 21
    // and tier 1. With -1 the sign flips, so -30 counts as 30 and gets tier 1, while 30 counts as
    // -30 and gets none.
    const struct
    {
        int64_t score;
        int32_t multiple;
        int32_t tier;
    } cases[] = {{150, 10, 0}, {100, 10, -1}, {610, 10, 3}, {110, 10, 0}, {200, 10, 0}, {210, 10, 1}, {400, 10, 1},
                 {410, 10, 2}, {600, 10, 2}, {5000, 0, -1}, {-30, -1, 1}, {30, -1, -1}, {-61, -1, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(FishCatchFeedback::ScoreTier(c.score, c.multiple), c.tier) << c.score << " over " << c.multiple;
    EXPECT_EQ(FishCatchFeedback::LabelKind(0), 1);
    EXPECT_EQ(FishCatchFeedback::LabelKind(3), 4);
}

TEST(ThirdFishCatchFeedbackTest, AnOddsLabelTakesItsKindFromItsNameOrShowsNothingWithOneLine)
{
    EXPECT_EQ(FishCatchFeedback::OddsLabelKind("Odds,3"), 3);
    EXPECT_EQ(FishCatchFeedback::OddsLabelKind("Odds, 31"), 31);
    EXPECT_EQ(FishCatchFeedback::OddsText(40), std::string(FishCatchFeedback::kOddsPrefix) + "40");
    // Each name fails at another check: no comma, nothing after it, a kind past 31, a negative
    // kind, and a number with text behind it.
    for (const char* name : {"Odds", "Odds,", "Odds,32", "Odds,-1", "Odds,3x"})
    {
        // A new recorder for each name keeps the count of one line per name.
        GamePlatform::LogRecorder log(GamePlatform::LogLevel::Error);
        EXPECT_FALSE(FishCatchFeedback::OddsLabelKind(name)) << name;
        EXPECT_EQ(log.Lines().size(), 1u) << name;
    }
}

TEST(ThirdFishCatchFeedbackTest, UnderAutomaticFireTheTipComesOnceARoundFromTwenty)
{
    // At 0.15 a round is ceil(26.67) = 27 calls. The counter starts at 20, so call 8 is the first
    // to reach 27, and the next tips follow 27 calls apart, on 35 and 62.
    const struct
    {
        float interval;
        std::vector<int32_t> shownOn;
    } cases[] = {{0.3f, {9, 23, 37}}, {0.15f, {8, 35, 62}}};
    for (const auto& c : cases)
    {
        // The counter carries over between calls, so each interval needs its own throttle to start
        // from 20.
        ShotTipThrottle throttle;
        std::vector<int32_t> shown;
        // Every call up to the last expected one is tried, so a tip too many in between fails the
        // comparison as well.
        for (int32_t call = 1; call <= c.shownOn.back(); ++call)
            if (throttle.ShouldShow(true, c.interval))
                shown.push_back(call);
        EXPECT_EQ(shown, c.shownOn) << c.interval;
    }
    // Without automatic fire the answer comes before the counter is touched, so it still stands at
    // its start value after five calls.
    ShotTipThrottle manual;
    for (int32_t call = 0; call < 5; ++call)
        EXPECT_TRUE(manual.ShouldShow(false, 0.3f));
    EXPECT_EQ(manual.Counter(), ShotTipThrottle::kStartCount) << "counted only under automatic fire";
}
} // namespace
} // namespace FishingThird
