/*
 * Tests the clip's time range, event walk, user messages, humanoid test, muscle clip queries and
 * rotation curve compression. The fixture sets up an object environment with the animator classes
 * and a recorder component, which joins a clip's user list and writes down the names of the
 * messages it gets. Tests build clips in memory by filling their public fields directly, then
 * compare the answers with values worked out by hand. The event walk is a free function over a
 * list, so its test does without the fixture.
 */
#include "Runtime/Animation/Clip/AnimationClip.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Content/AnimationWriter.h"
#include "Runtime/Animation/Events/AnimationEventTestSupport.h"
#include "Runtime/Animator/Evaluation/HumanoidCurveTable.h"
#include "Runtime/Core/GameObjects/Component.h"
#include "Runtime/Core/GameObjects/MessageIdentifiers.h"
#include "Runtime/Core/GameObjects/Messages.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Animator/Director/DirectorPlayer.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
// Records the motion messages it receives through its user list.
class MotionUserRecorder : public Kolvi::Component
{
    KV_DECLARE_OBJECT_CLASS_WITH_ID(MotionUserRecorder, Kolvi::Component, 39, false)
public:
    // The list is given its owning component, so that a message sent to the clip's users reaches
    // this recorder's handlers.
    MotionUserRecorder(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode), users(this) {}

    static void InitializeClass()
    {
        // Both messages share one handler, so the record shows the order in which they arrive.
        RegisterMessageHandler(kClassID, kOnDidModifyMotion, &Record, kMessageParameterNone);
        RegisterMessageHandler(kClassID, kOnDidDeleteMotion, &Record, kMessageParameterNone);
    }

    // Static because the handler gets no recorder of its own type; all recorders add to this one
    // list, so it has to be cleared between uses.
    static inline std::vector<std::string> s_Received;
    DependentList users;

protected:
    ~MotionUserRecorder() override = default;

private:
    static void Record(Object&, int32_t messageID, MessageData&)
    {
        // Stored as text, so the tests can compare with the message names themselves.
        s_Received.push_back(GetMessageTable()->GetMessageName(messageID));
    }
};

void RegisterTestClasses(ClassRegistry& registry)
{
    RegisterAnimatorClasses(registry);
    RegisterClassCallbacksOf<MotionUserRecorder>(registry, &MotionUserRecorder::InitializeClass);
}

struct AnimationClipTest : ::testing::Test
{
    // The static list outlives a test, so what an earlier one left is removed.
    AnimationClipTest() { MotionUserRecorder::s_Received.clear(); }
    // This body runs before the environment member is destroyed, so the objects go while the
    // environment they were made in still stands.
    ~AnimationClipTest() override { DestroyAllLiveObjects(); }

    AnimationClip& NewClip()
    {
        AnimationClip* clip = CreateObject<AnimationClip>(kMemAnimation);
        // The load step marks the range as not computed. Without it GetRange would answer (0, 0)
        // whatever the test puts into the clip.
        clip->AwakeFromLoad(kDefaultAwakeFromLoad);
        return *clip;
    }
    MotionUserRecorder& NewUser(AnimationClip& clip)
    {
        MotionUserRecorder* user = CreateObject<MotionUserRecorder>(kMemBaseObject);
        clip.AddUser(user->users);
        // Cleared last, so a test sees only what is sent after the user has joined.
        MotionUserRecorder::s_Received.clear();
        return *user;
    }

    ObjectModelEnvironment environment{&RegisterTestClasses};
};

// Each key holds the identity rotation, as only the times matter to these tests. An empty list of
// times gives a curve with a path and no keys.
QuaternionCurve RotationCurve(const char* path, std::vector<float> times)
{
    QuaternionCurve curve;
    curve.path = path;
    std::vector<KeyframeTpl<Quaternionf>> keys;
    for (float time : times)
        keys.emplace_back(time, Quaternionf(0, 0, 0, 1));
    curve.curve.Assign(keys.data(), keys.data() + keys.size());
    return curve;
}

using animationevents::testing::EventAt;
} // namespace

TEST_F(AnimationClipTest, TheRangeSpansCurvesReferenceSamplesAndEvents)
{
    // Made without NewClip on purpose: no load has happened, so the initial pair is returned.
    AnimationClip* fresh = CreateObject<AnimationClip>(kMemAnimation);
    EXPECT_EQ(fresh->GetRange(), (std::pair<float, float>(0.0f, 0.0f)));

    AnimationClip& references = NewClip();
    // At 30 samples a second the single key at 2 ends the range at 2 + 1/30.
    references.m_SampleRate = 30;
    references.m_PPtrCurves.emplace_back();
    references.m_PPtrCurves.back().curve.push_back(PPtrKeyframe{2.0f, PPtr<Object>()});
    EXPECT_EQ(references.GetRange(), (std::pair<float, float>(2.0f, 2.0f + 1.0f / 30.0f)));

    AnimationClip& events = NewClip();
    events.m_Events = {EventAt(0.5f), EventAt(1.5f)};
    EXPECT_EQ(events.GetRange(), (std::pair<float, float>(0.5f, 1.5f)));

    AnimationClip& nothing = NewClip();
    // A curve without keys adds nothing, so the clip falls back to (0, 1) like an empty one.
    nothing.m_RotationCurves.push_back(RotationCurve("", {}));
    EXPECT_EQ(nothing.GetRange(), (std::pair<float, float>(0.0f, 1.0f)));

    AnimationClip& curves = NewClip();
    // The curve spans 0.25 to 3 and the event lies at -1, so the start comes from the event and
    // the end from the curve.
    curves.m_RotationCurves.push_back(RotationCurve("A", {0.25f, 3.0f}));
    curves.m_Events = {EventAt(-1.0f)};
    EXPECT_EQ(curves.GetRange(), (std::pair<float, float>(-1.0f, 3.0f)));
    // Kept until the next load.
    curves.m_Events.clear();
    EXPECT_EQ(curves.GetRange().first, -1.0f);
    // The load drops the cached range; with the event gone, the curve's first key at 0.25 is the
    // start again.
    curves.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(curves.GetRange().first, 0.25f);
}

TEST(AnimationClipEvents, AStepFiresTheEventsItPassesInWalkOrder)
{
    struct Case
    {
        const char* what;
        std::vector<float> times;
        bool backwards;
        float from, to;
        std::vector<float> fired;
    };
    // In the first row 0.2 is the start and stays out, 0.5 is the target and fires, and 0.7 ends
    // the walk. In the wrapped rows the target itself stays out: going forward from 0.9 to 0.1
    // fires 0.95 and then 0.05, but not 0.1. In the last row the walk down fires 0.4 and the upper
    // 0.2, then stops before the other 0.2.
    const Case cases[] = {
        {"forward", {0.2f, 0.5f, 0.7f}, false, 0.2f, 0.5f, {0.5f}},
        {"forward wrapped", {0.05f, 0.1f, 0.5f, 0.95f}, false, 0.9f, 0.1f, {0.95f, 0.05f}},
        {"backward", {0.1f, 0.2f, 0.5f}, true, 0.5f, 0.2f, {0.2f}},
        {"backward wrapped", {0.05f, 0.1f, 0.5f, 0.95f}, true, 0.1f, 0.9f, {0.05f, 0.95f}},
        {"no step", {0.5f}, false, 0.5f, 0.5f, {}},
        // Backwards the walk ends at the first event at or below the target.
        {"backward ends at the target", {0.2f, 0.2f, 0.4f}, true, 0.5f, 0.2f, {0.4f, 0.2f}},
    };
    for (const Case& c : cases)
    {
        std::vector<AnimationEvent> events;
        for (float time : c.times)
            events.push_back(EventAt(time));
        // Collecting the times in visiting order makes the comparison check the order as well as
        // the choice of events.
        std::vector<float> fired;
        ForEachPassedEvent(events, c.backwards, c.from, c.to,
                           [&](int32_t index) { fired.push_back(events[size_t(index)].time); });
        EXPECT_EQ(fired, c.fired) << c.what;
    }
}

TEST_F(AnimationClipTest, UsersHearOfLoadsRenamesAndTheEnd)
{
    AnimationClip& clip = NewClip();
    // Named before the user joins, so the first rename below really sets the same name again.
    clip.SetName("Walk");
    MotionUserRecorder& user = NewUser(clip);

    clip.SetName("Walk");
    EXPECT_TRUE(MotionUserRecorder::s_Received.empty());
    clip.SetName("Run");
    EXPECT_EQ(MotionUserRecorder::s_Received, std::vector<std::string>{"OnDidModifyMotion"});
    clip.AwakeFromLoad(kDefaultAwakeFromLoad);
    // The count covers the rename before it: one message for that and one for the load.
    EXPECT_EQ(MotionUserRecorder::s_Received.size(), 2u);

    // Called directly instead of destroying the clip, so its user list can still be examined
    // afterwards.
    clip.Cleanup();
    EXPECT_EQ(MotionUserRecorder::s_Received.back(), "OnDidDeleteMotion");
    // The links are gone on both sides.
    EXPECT_EQ(user.users.GetEntryCount(), 0);
    EXPECT_EQ(clip.GetUserList().GetEntryCount(), 0);
}

TEST_F(AnimationClipTest, OnlyMoreThanRootCurvesOrAnimatorBindingsOfAMuscleClipMakeAHumanMotion)
{
    const pelvaro::animation::HumanoidCurveTable& table = pelvaro::animation::GetHumanoidCurveTable();
    AnimationClip& clip = NewClip();
    FloatCurve root;
    root.classID = kClassID_Animator;
    // Slot 13 is the last one that does not count as humanoid; slot 14, used below, is the first
    // that does.
    root.attribute = table.names[13];
    clip.m_FloatCurves.push_back(root);
    EXPECT_FALSE(clip.IsHumanMotion());

    FloatCurve muscle = root;
    muscle.attribute = table.names[14];
    // The right attribute on the wrong class: the name alone must not decide.
    muscle.classID = kClassID_Transform;
    clip.m_FloatCurves.push_back(muscle);
    EXPECT_FALSE(clip.IsHumanMotion()) << "only animator curves count";
    clip.m_FloatCurves.back().classID = kClassID_Animator;
    EXPECT_TRUE(clip.IsHumanMotion());

    AnimationClip& bound = NewClip();
    GenericBinding binding;
    binding.classID = kClassID_Animator;
    bound.m_ClipBindingConstant.genericBindings.push_back(binding);
    EXPECT_FALSE(bound.IsHumanMotion()) << "without a muscle clip";
    bound.m_MuscleClip = animationwriter::CreateClipMuscleConstant({}, bound.m_Allocator);
    // Any size other than 0 makes the constant count.
    bound.m_MuscleClipSize = 1;
    EXPECT_TRUE(bound.IsHumanMotion());
}

TEST_F(AnimationClipTest, MuscleClipQueriesAnswerFromTheConstantOrNothing)
{
    AnimationClip& clip = NewClip();
    EXPECT_EQ(clip.GetMuscleClip(), nullptr);
    EXPECT_EQ(clip.GetAverageDuration(), 0.0f);
    EXPECT_EQ(clip.GetApparentSpeed(), 0.0f);
    EXPECT_FALSE(clip.IsLooping());

    clip.m_MuscleClip = animationwriter::CreateClipMuscleConstant({}, clip.m_Allocator);
    ASSERT_NE(clip.m_MuscleClip, nullptr);
    EXPECT_EQ(clip.GetMuscleClip(), nullptr) << "a constant of size 0 is none";
    // Only being other than 0 matters here; the queries never use the size itself.
    clip.m_MuscleClipSize = 64;
    clip.m_MuscleClip->m_StartTime = 0.5f;
    clip.m_MuscleClip->m_StopTime = 2.0f;
    // The first three components have length 5, and half the angular speed set below is 1.
    clip.m_MuscleClip->m_AverageSpeed = {3, 0, 4, 0};
    clip.m_MuscleClip->m_AverageAngularSpeed = 2;
    clip.m_MuscleClip->m_LoopTime = true;
    EXPECT_EQ(clip.GetAverageDuration(), 1.5f);
    EXPECT_EQ(clip.GetAverageSpeed().z, 4.0f);
    // 5 * (1 + 1^2).
    EXPECT_EQ(clip.GetApparentSpeed(), 10.0f);
    EXPECT_TRUE(clip.IsLooping());
    EXPECT_EQ(clip.GetAnimationClips(), std::vector<PPtr<AnimationClip>>{PPtr<AnimationClip>(&clip)});

    clip.ReleaseMuscleClip();
    EXPECT_EQ(clip.m_MuscleClip, nullptr);
    // No block left shows that the constant's memory was given back, not just its pointer cleared.
    EXPECT_EQ(clip.m_Allocator.GetBlockCount(), 0u);
}

TEST_F(AnimationClipTest, NegativeKeyTimesAreReportedOnceACompression)
{
    LogCapture log;
    AnimationClip& clip = NewClip();
    clip.SetName("Sway");
    // Both curves begin before 0, so a warning for each curve would be counted twice below.
    clip.m_RotationCurves = {RotationCurve("A", {-0.5f, 0.5f}), RotationCurve("B", {-0.25f, 1.0f})};
    std::vector<CompressedAnimationCurve> compressed;
    clip.CompressRotationCurves(compressed);
    EXPECT_EQ(compressed.size(), 2u);
    EXPECT_EQ(log.CountMessage("Animation Clip Sway contains negative time keys. This may cause your animation to look "
                               "wrong, as negative time keys are not supported in compressed animation clips!"),
              1u);

    // The times come back shifted to begin at 0.
    clip.DecompressRotationCurves(compressed);
    ASSERT_EQ(clip.m_RotationCurves.size(), 2u);
    EXPECT_EQ(clip.m_RotationCurves[0].path, "A");
    EXPECT_EQ(clip.m_RotationCurves[0].curve.GetKey(0).time, 0.0f);
    // The whole curve moves by 0.5, from -0.5 and 0.5 to 0 and 1, so the spacing of its keys is
    // kept.
    EXPECT_EQ(clip.m_RotationCurves[0].curve.GetKey(1).time, 1.0f);
}

TEST_F(AnimationClipTest, ADamagedCompressedRecordGivesACurveWithoutKeys)
{
    LogCapture log;
    AnimationClip& clip = NewClip();
    clip.m_RotationCurves = {RotationCurve("A", {0.0f, 1.0f})};
    std::vector<CompressedAnimationCurve> compressed;
    clip.CompressRotationCurves(compressed);
    // Five slope floats a key cannot come from the compressor.
    compressed[0].m_Slopes.m_NumItems = 10;
    // The record still has two keys but now claims 10 slope values, so it is refused.
    clip.DecompressRotationCurves(compressed);
    ASSERT_EQ(clip.m_RotationCurves.size(), 1u);
    EXPECT_EQ(clip.m_RotationCurves[0].curve.GetKeyCount(), 0);
    EXPECT_EQ(clip.m_RotationCurves[0].path, "A");
    // The one message is the error for the damaged record; compressing a curve that begins at 0
    // logs nothing.
    EXPECT_EQ(log.GetMessages().size(), 1u);
}
