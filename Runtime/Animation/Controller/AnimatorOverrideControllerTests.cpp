/*
 * Checks how an override controller stands in for the controller below it: which clips it plays,
 * what it passes through unchanged, and when its bindings are dropped. The fixture builds clips, a
 * woken base controller and override controllers by writing their fields directly, and each test
 * then asks the override for results. Clips are compared by instance ID, so a list can also show a
 * place that holds no clip. Overrides come out of the fixture unwoken, and the test that follows
 * changes through to their users wakes them itself. The last test covers the stored form through
 * the plain, byte-swapped and checked reads.
 */
#include "Runtime/Animation/Controller/AnimatorOverrideController.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Animation/Controller/AnimatorControllerTestSupport.h"
#include "Runtime/Animation/Clip/AnimationClip.h"
#include "Runtime/Animation/Controller/AnimatorController.h"
#include "Runtime/Animator/Director/DirectorPlayer.h"
#include "Runtime/Serialize/ObjectModel/ObjectModelTestSupport.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
using namespace pelvaro::animation;

struct OverrideControllerTest : ::testing::Test
{
    // The body of a destructor runs before the members are destroyed, so the objects go while the
    // environment they were made in still exists.
    ~OverrideControllerTest() override { DestroyAllLiveObjects(); }

    AnimationClip& NewClip() { return fixtures::CreateAnimatorFloatClip(); }
    // Woken, with one name.
    AnimatorController& NewController(const std::vector<AnimationClip*>& clips)
    {
        // A clip may appear several times in the list; each entry is one place where the
        // controller plays it.
        std::vector<PPtr<AnimationClip>> references(clips.begin(), clips.end());
        AnimatorController& controller = fixtures::CreateControllerPlaying(references);
        // The name goes in before the wake-up, so the controller is complete when it wakes. Tests
        // look it up again as StringFromID(5).
        controller.m_TOS.Insert(5, "Idle");
        controller.AwakeFromLoad(kDefaultAwakeFromLoad);
        return controller;
    }
    // The original is given as a clip and the replacement as a bare ID, so a test can write a pair
    // that replaces with nothing (0) or with a number it has no clip for (9). The pairs are stored
    // in the given order, duplicates included.
    AnimatorOverrideController& NewOverride(RuntimeAnimatorController* controller,
                                            std::vector<std::pair<AnimationClip*, int32_t>> pairs = {})
    {
        AnimatorOverrideController& overrides = *CreateObject<AnimatorOverrideController>(kMemAnimation);
        overrides.m_Controller = PPtr<RuntimeAnimatorController>(controller);
        for (const auto& [original, replacement] : pairs)
            overrides.m_Clips.push_back({PPtr<AnimationClip>(original), PPtr<AnimationClip>(replacement)});
        return overrides;
    }
    // Reads only the ID held in each reference, and an empty reference gives 0.
    static std::vector<int32_t> IDs(const dynamic_array<PPtr<AnimationClip>>& clips)
    {
        std::vector<int32_t> ids;
        for (const PPtr<AnimationClip>& clip : clips)
            ids.push_back(clip.GetInstanceID());
        return ids;
    }

    ObjectModelEnvironment environment{&RegisterAnimatorClasses};
};
} // namespace

// The controller plays walk, run, walk, walk. Walk has two pairs, and only the first counts:
// places 0, 2 and 3 become sneak, place 1 stays run as it has no pair, and crawl appears nowhere.
TEST_F(OverrideControllerTest, TheFirstPairOfAClipReplacesItEverywhereItIsPlayed)
{
    AnimationClip& walk = NewClip();
    AnimationClip& run = NewClip();
    AnimationClip& sneak = NewClip();
    AnimationClip& crawl = NewClip();
    AnimatorController& base = NewController({&walk, &run, &walk, &walk});
    AnimatorOverrideController& overrides =
        NewOverride(&base, {{&walk, sneak.GetInstanceID()}, {&walk, crawl.GetInstanceID()}});
    const int32_t expected[] = {sneak.GetInstanceID(), run.GetInstanceID(), sneak.GetInstanceID(),
                                sneak.GetInstanceID()};
    EXPECT_EQ(IDs(overrides.GetAnimationClips()), std::vector<int32_t>(std::begin(expected), std::end(expected)));
    EXPECT_EQ(IDs(overrides.CopyAnimationClips()), std::vector<int32_t>(std::begin(expected), std::end(expected)));

    // The bindings play the override's constant in every place.
    const AnimationSetBindings* bindings = overrides.GetAnimationSetBindings();
    ASSERT_NE(bindings, nullptr);
    // Place 3 is the last one that plays walk, so a replacement that stopped after the first match
    // would still show walk's constant here.
    EXPECT_EQ(bindings->animationSet->m_Clips[3].m_Clip, sneak.GetMuscleClip());
    // Apart from the clips, the answers are those of the base: the same constant, names and
    // behaviours.
    EXPECT_EQ(overrides.GetControllerConstant(), base.GetControllerConstant());
    EXPECT_EQ(overrides.StringFromID(5), "Idle");
    EXPECT_EQ(overrides.GetBehaviours(), base.GetBehaviours());
    // Sneak is played in three places and gets three entries, although it is a single clip in a
    // single pair.
    EXPECT_EQ(sneak.GetUserList().GetEntryCount(), 3);
}

// The two clip lists differ here. The list that is played falls back to walk when the replacement
// is 0, while the copied list keeps the 0, so a caller can tell an empty override from a filled
// one.
TEST_F(OverrideControllerTest, AnOverrideOfNoClipPlaysTheOriginalButCopiesNothing)
{
    AnimationClip& walk = NewClip();
    AnimatorOverrideController& overrides = NewOverride(&NewController({&walk}), {{&walk, 0}});
    EXPECT_EQ(IDs(overrides.GetAnimationClips()), std::vector<int32_t>{walk.GetInstanceID()});
    EXPECT_EQ(IDs(overrides.CopyAnimationClips()), std::vector<int32_t>{0});
    overrides.RebuildAnimationSetBindings();
    // The fallback to walk leaves no entry in the override's own dependency list, even after a
    // rebuild.
    EXPECT_EQ(overrides.GetDependencyList().GetEntryCount(), 0);
}

// The outer pairs are matched against what the inner override plays, not against the base. The
// inner one turns walk, run into sneak, run; the outer one then turns sneak into crawl. Its pair
// for walk finds nothing, since walk is already gone, so the result is crawl, run and not run,
// run.
TEST_F(OverrideControllerTest, AnOverrideOfAnOverrideOverridesTheInnerClipsAgain)
{
    AnimationClip& walk = NewClip();
    AnimationClip& run = NewClip();
    AnimationClip& sneak = NewClip();
    AnimationClip& crawl = NewClip();
    AnimatorController& base = NewController({&walk, &run});
    AnimatorOverrideController& inner = NewOverride(&base, {{&walk, sneak.GetInstanceID()}});
    AnimatorOverrideController& outer =
        NewOverride(&inner, {{&sneak, crawl.GetInstanceID()}, {&walk, run.GetInstanceID()}});
    EXPECT_EQ(IDs(outer.GetAnimationClips()), (std::vector<int32_t>{crawl.GetInstanceID(), run.GetInstanceID()}));
    EXPECT_EQ(outer.GetControllerConstant(), base.GetControllerConstant());
}

TEST_F(OverrideControllerTest, ACycleOrAChainDeeperThanEightIsNoController)
{
    AnimationClip& walk = NewClip();
    AnimatorOverrideController& a = NewOverride(nullptr, {});
    AnimatorOverrideController& b = NewOverride(&a);
    // The loop can only be closed afterwards, because b needs a to exist first.
    a.m_Controller = PPtr<RuntimeAnimatorController>(&b);
    for (AnimatorOverrideController* looped : {&a, &b})
    {
        // Each member of the loop has to answer as if it had no controller: null, an empty list or
        // an empty string. A lookup that followed the references without a limit would not return.
        EXPECT_EQ(looped->GetLiveController(), nullptr);
        EXPECT_EQ(looped->GetControllerConstant(), nullptr);
        EXPECT_TRUE(looped->GetAnimationClips().empty());
        EXPECT_EQ(looped->StringFromID(5), "");
        EXPECT_EQ(looped->GetAnimationSetBindings(), nullptr);
    }

    // Overrides in a row above one controller: eight reach it, nine do not.
    AnimatorController& base = NewController({&walk});
    RuntimeAnimatorController* below = &base;
    std::vector<AnimatorOverrideController*> chain;
    for (int i = 0; i < 9; ++i)
    {
        chain.push_back(&NewOverride(below));
        below = chain.back();
    }
    // chain[7] is the eighth override above the base and still finds its constant; chain[8] is the
    // ninth and gets null.
    EXPECT_EQ(chain[7]->GetControllerConstant(), base.GetControllerConstant());
    EXPECT_EQ(chain[8]->GetControllerConstant(), nullptr);
}

// The base is neither filled nor woken, so it has no constant. The rebuild then clears the pairs
// as well, so they are not there for a later rebuild to use.
TEST_F(OverrideControllerTest, AControllerWithoutAConstantEmptiesThePairsOnRebuild)
{
    AnimationClip& walk = NewClip();
    AnimatorController& empty = *CreateObject<AnimatorController>(kMemAnimation);
    AnimatorOverrideController& overrides = NewOverride(&empty, {{&walk, walk.GetInstanceID()}});
    overrides.RebuildAnimationSetBindings();
    EXPECT_TRUE(overrides.m_Clips.empty());
    EXPECT_EQ(overrides.GetAnimationSetBindings(), nullptr);
}

TEST_F(OverrideControllerTest, ChangesOfTheControllerOrAClipDropTheBindingsAndReachTheUsers)
{
    AnimationClip& walk = NewClip();
    AnimationClip& sneak = NewClip();
    AnimatorController& base = NewController({&walk});
    AnimatorOverrideController& overrides = NewOverride(&base, {{&walk, sneak.GetInstanceID()}});
    // Both overrides are woken from the bottom up before anything changes, and both are asked for
    // bindings so that there is something to drop.
    overrides.AwakeFromLoad(kDefaultAwakeFromLoad);
    ASSERT_EQ(overrides.GetAnimationSetBindings()->animationSet->m_Clips[0].m_Clip, sneak.GetMuscleClip());
    // An override of the override stands for its users.
    AnimatorOverrideController& user = NewOverride(&overrides);
    user.AwakeFromLoad(kDefaultAwakeFromLoad);
    ASSERT_NE(user.GetAnimationSetBindings(), nullptr);

    Object::DestroySingle(&sneak);
    // The outer override is asked first, so the news of the destroyed clip must have reached it
    // without the inner one being queried in between. With sneak gone, the pair falls back to
    // walk.
    EXPECT_EQ(user.GetAnimationSetBindings()->animationSet->m_Clips[0].m_Clip, walk.GetMuscleClip());
    EXPECT_EQ(overrides.GetAnimationSetBindings()->animationSet->m_Clips[0].m_Clip, walk.GetMuscleClip());

    // Losing the controller itself leaves nothing to fall back to, so both levels end up without
    // bindings.
    Object::DestroySingle(&base);
    EXPECT_EQ(overrides.GetAnimationSetBindings(), nullptr);
    EXPECT_EQ(user.GetAnimationSetBindings(), nullptr);
}

TEST_F(OverrideControllerTest, TheStoredFormIsTheNameTheControllerAndThePairs)
{
    AnimationClip& walk = NewClip();
    // The pairs cover two odd cases: a replacement of nothing, and a missing original with the ID
    // 9.
    AnimatorOverrideController& stored = NewOverride(&NewController({&walk}), {{&walk, 0}, {nullptr, 9}});
    stored.SetName("Sneaking");
    const TypeTree tree = TreeOf(stored);
    const char* fields[] = {"m_Name", "m_Controller", "m_Clips"};
    size_t index = 0;
    for (TypeTreeCursor field = tree.Root().FirstChild(); !field.IsNull(); field = field.NextSibling(), ++index)
    {
        // Stops before fields[3] would be read if the stored form ever gains a field; the check
        // after the loop catches a missing one.
        ASSERT_LT(index, 3u);
        EXPECT_TRUE(SerializeStringsEqual(field.Name(), fields[index])) << index;
    }
    EXPECT_EQ(index, 3u);
    EXPECT_TRUE(SerializeStringsEqual(tree.Root().FindChildByPath("m_Controller").Type(),
                                      "PPtr<RuntimeAnimatorController>"));

    const std::vector<uint8_t> bytes = WriteObjectBytes(stored);
    // The same object is read three ways: the plain bytes, the bytes in the other byte order, and
    // the plain bytes guided by the type tree. Each read fills a new override, so nothing can be
    // left over from the one before.
    for (int kind = 0; kind < 3; ++kind)
    {
        AnimatorOverrideController& read = NewOverride(nullptr);
        if (kind == 0)
            ReadObjectBytes<ReadTransfer>(read, bytes);
        else if (kind == 1)
            ReadObjectBytes<SwappedReadTransfer>(read, OtherByteOrder(tree, bytes));
        else
            ReadObjectBytes<CheckedReadTransfer>(read, bytes, 0, nullptr, &tree);
        EXPECT_STREQ(read.GetName(), "Sneaking") << kind;
        EXPECT_EQ(read.m_Controller, stored.m_Controller) << kind;
        ASSERT_EQ(read.m_Clips.size(), 2u) << kind;
        EXPECT_EQ(read.m_Clips[0].m_OriginalClip.GetInstanceID(), walk.GetInstanceID()) << kind;
        // The ID must survive as a number, whether or not a clip stands behind it.
        EXPECT_EQ(read.m_Clips[1].m_OverrideClip.GetInstanceID(), 9) << kind;
    }
}
