// The table's voices: the announcement of each number, the landing patterns by chip count, the
// clip groups' draws (the last clip never) and their switches, and a missing clip.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Games/Roulette/TableVoice.h"
#include "Game/Games/Roulette/Testing/StepDraws.h"
#include "Game/Platform/Sound/SoundTestFixture.h"
#include "Game/Platform/TestSupport/LogRecorder.h"

namespace Roulette
{
namespace
{
using namespace VoiceNames;

TEST(TableVoiceNamesTest, TheAnnouncementOfANumber)
{
    // Numbers 0 and 37 sit at the two ends of the wheel and take a single clip; 38 and -1 are the
    // first values past those ends, where the list must be empty. The middle rows fix the order:
    // number, colour, parity.
    const std::pair<int32_t, std::vector<std::string>> cases[] = {
        {0, {kZeroClip}},
        {37, {kDoubleZeroClip}},
        {17, {NumberClip(17), kBlack, kOdd}},
        {18, {NumberClip(18), kRed, kEven}},
        {38, {}},
        {-1, {}},
    };
    for (const auto& [number, names] : cases)
        EXPECT_EQ(Announcement(number), names) << number;
    // The table builds its expected names with NumberClip itself, so it would still pass if every
    // number had the same clip. This check rules that out for 17 and 18.
    EXPECT_NE(NumberClip(17), NumberClip(18));
}

TEST(TableVoiceNamesTest, TheLandingPatternFollowsTheChipCount)
{
    // Installing also sets the shared draw counter back to 0, so the draws here do not depend on
    // which tests ran before.
    Testing::InstallStepDraws();
    // The rows hold the edges of the bands: 7 gives p4 and 8 gives p5, 10 still gives p5 and 11
    // gives p6. A count below one, here -3, falls in the first band, and 400 stays in the last.
    const struct
    {
        int32_t count;
        const char* pattern;
        int32_t variants;
    } cases[] = {{-3, "p1", 2}, {1, "p1", 2}, {2, "p2", 5}, {5, "p3", 5}, {7, "p4", 5}, {8, "p5", 4}, {10, "p5", 4}, {11, "p6", 5}, {400, "p6", 5}};
    for (const auto& c : cases)
    {
        // The set drops repeats, so its size after 100 names is the number of different variants:
        // four for 8 chips, five for 11.
        std::set<std::string> seen;
        for (int i = 0; i < 100; ++i)
        {
            const std::string name = ChipsLanding(c.count);
            // The underscores on both sides make the pattern match as a whole part of the name, so
            // p1 could not be found inside something like p10.
            EXPECT_NE(name.find(std::string("_") + c.pattern + "_"), std::string::npos) << c.count << " " << name;
            seen.insert(name);
        }
        EXPECT_EQ(seen.size(), size_t(c.variants)) << c.count;
    }
}

TEST(TableVoiceNamesTest, VariantsRunFromOne)
{
    Testing::InstallStepDraws();
    std::set<int32_t> variants;
    for (int i = 0; i < 100; ++i)
        variants.insert(Variant(6));
    // Comparing the whole set checks both ends at once: a draw of 0 or 7 would add a member, and a
    // range that stopped early would lose the 6.
    EXPECT_EQ(variants, (std::set<int32_t>{1, 2, 3, 4, 5, 6}));
}

// The stepping draws reach only some series and variant pairs, so the drawn names are a part of
// the list; the list holds each family's every name: two pairs, one single, series of 5, 4, 4, 5.
TEST(TableVoiceNamesTest, EveryBallClipDrawnIsAmongTheBundlesNames)
{
    Testing::InstallStepDraws();
    const std::vector<std::string> all = AllBallClips();
    const std::set<std::string> listed(all.begin(), all.end());
    // A repeated name would vanish in the set and make it smaller than the list.
    EXPECT_EQ(listed.size(), all.size()) << "no name twice";
    std::set<std::string> drawn;
    for (const int32_t kind : {1, 2, 3, 5, 6, 7, 10})
        for (int i = 0; i < 400; ++i)
            drawn.insert(BallClip(kind));
    // std::includes needs both ranges sorted, which std::set gives.
    EXPECT_TRUE(std::includes(listed.begin(), listed.end(), drawn.begin(), drawn.end()));
    // Seven kinds are drawn, so one fixed name per kind would give seven at most; more than seven
    // means some kind varied.
    EXPECT_EQ(drawn.size() > 7, true) << "variants are drawn";
    // That is 5 + 2 * 18 = 41 names. A clip added to a family has to be counted here too.
    EXPECT_EQ(all.size(), 2u + 2u + 1u + 2u * (5u + 4u + 4u + 5u));
    EXPECT_TRUE(listed.contains("rl_ball_roll_1_4"));
    // Kind 4 lies between valid kinds, so this catches a lookup that checks nothing but the lowest
    // and highest kind.
    EXPECT_EQ(BallClip(4), "");
}

// Runs the clip groups and the voices on the sound engine's fixture, with clips made in memory
// instead of loaded from a bundle.
class TableVoiceTest : public GamePlatform::SoundEngineTest
{
protected:
    // The base is built before this body runs, so the stepped draw is registered after anything
    // the base sets up.
    TableVoiceTest() : SoundEngineTest({GamePlatform::kPlatformAssembly, GameCore::kGameAssembly}) { Testing::InstallStepDraws(); }
    sr::Ref<KolviEngine::AudioClip> Clip(const char* name)
    {
        return sr::Ref<KolviEngine::AudioClip>(sr::Autorelease(KolviEngine::AudioClip::Create(Text(name), 200, 1, 1000, false)));
    }
    sr::Ref<RandomClipGroup> Group(const char* name, int32_t clips)
    {
        const sr::Ref<RandomClipGroup> group = sr::New<RandomClipGroup>();
        group->name = sr::String::FromUtf8(name);
        // Clips are named clip0, clip1 and so on in every group, so names do not tell two groups
        // apart; the tests compare clip pointers instead. A count of 0 leaves the list empty, not
        // null.
        for (int32_t i = 0; i < clips; ++i)
            group->clips->Add(Clip(("clip" + std::to_string(i)).c_str()));
        return group;
    }
    GamePlatform::LogRecorder log;
};

TEST_F(TableVoiceTest, AGroupOfThreeNeverDrawsItsThird)
{
    const sr::Ref<RandomClipGroup> three = Group("three", 3);
    // With three clips the draw is below 2, so the stepped draws swap between the first and second
    // clip and 30 picks reach both.
    std::set<KolviEngine::AudioClip*> drawn;
    for (int i = 0; i < 30; ++i)
        drawn.insert(three->PickRandom().Get());
    EXPECT_EQ(drawn, (std::set<KolviEngine::AudioClip*>{(*three->clips)[0].Get(), (*three->clips)[1].Get()}));
    const sr::Ref<RandomClipGroup> one = Group("one", 1);
    // With one clip the draw's upper bound is 0. The stepped draw answers an empty range with its
    // lower end, and the single clip must still come back.
    EXPECT_EQ(one->PickRandom().Get(), (*one->clips)[0].Get());
    const sr::Ref<RandomClipGroup> none = Group("none", 0);
    EXPECT_EQ(none->PickRandom(), nullptr);
    // An empty group has to log its name and return without using the null clip.
    none->PlayAsMusic();
    EXPECT_EQ(log.CountContaining("clip group none has no clip"), 1u);
}

TEST_F(TableVoiceTest, AMissingClipIsOneErrorAndPlaysNothing)
{
    // The result is dropped on purpose: taking the calls here leaves the later check with those
    // made by PlayVoice alone.
    TakenCalls();
    TableVoice::PlayVoice("rl_no_such_clip");
    EXPECT_EQ(log.CountAt(GamePlatform::LogLevel::Error), 1u);
    EXPECT_EQ(log.CountContaining("no clip rl_no_such_clip"), 1u);
    EXPECT_TRUE(TakenCalls().empty());
    log.Clear();
    // 60 is off the wheel, so Announcement gives no names to play, yet the call must still leave
    // one error line.
    TableVoice::AnnounceNumber(60);
    EXPECT_EQ(log.CountAt(GamePlatform::LogLevel::Error), 1u);
}

TEST_F(TableVoiceTest, TheGroupPlayerPlaysOnlyWhenOnAndReady)
{
    const sr::Ref<ClipGroupPlayer> player = sr::Autorelease(NewGameObject("groups")->AddComponent<ClipGroupPlayer>());
    player->groups->Add(Group("win", 2));
    // A group name that does not exist works as a probe: its error line appears once a call gets
    // past both switches, so no line means the call stopped early.
    player->PlayEffect("other");
    EXPECT_EQ(log.CountContaining("no effect group other"), 0u) << "off and not ready: nothing";
    player->Enable();
    player->PlayEffect("other");
    EXPECT_EQ(log.CountContaining("no effect group other"), 0u) << "not ready: nothing";
    player->SetReady();
    player->PlayEffect("other");
    EXPECT_EQ(log.CountContaining("no effect group other"), 1u);
    player->PlayEffect("win");
    // The shorter text matches a line for any group. The count stays at the one left by "other",
    // so "win" was found.
    EXPECT_EQ(log.CountContaining("no effect group"), 1u);
    player->Clear();
    EXPECT_FALSE(player->ready);
    EXPECT_EQ(player->groups, nullptr);
    // The group list is null by now, so the call has to stop at the ready switch before it reads
    // the list.
    player->PlayEffect("win");
    EXPECT_EQ(log.CountContaining("no effect group"), 1u);
}
} // namespace
} // namespace Roulette
