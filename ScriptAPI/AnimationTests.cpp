// The script side of the animator and the legacy animation component, over recording engine
// sides (the animation engine is not there yet): what each member passes to its internal call,
// the name checks of the animator's descriptions, the state enumerator and the event record.
#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "Host/ScriptRuntime/Core/RaisedForTests.h"
#include "ScriptAPI/Animation.h"
#include "ScriptAPI/EngineTestFixture.h"

namespace {

using KolviEngine::Animation;
using KolviEngine::AnimationEvent;
using KolviEngine::AnimationState;
using KolviEngine::Animator;
using KolviEngine::AnimatorStateInfo;
using KolviEngine::AnimatorTransitionInfo;
using KolviEngine::PlayMode;

// The enumerator test expects exactly the indices 0, 1 and 2, so its lists must change together
// with this number.
constexpr int32_t kStateCount = 3;

// What the recording engine sides were called with, as "Name:argument,argument".
std::vector<std::string> g_Calls;

// A stand-in hash: the engine's own comes with the animation module.
int32_t HashOf(sr::String* name)
{
    // The value is cut to 32 bits and depends on the standard library, so the tests compute their
    // expected hashes through this function and never write them as fixed numbers. A null name
    // gives 0.
    return name ? int32_t(std::hash<std::string>{}(name->ToUtf8())) : 0;
}

int32_t RecordStringToHash(sr::String* name)
{
    // A null name is recorded as the word null, because reading its text would go through a null
    // pointer.
    g_Calls.push_back("StringToHash:" + (name ? name->ToUtf8() : std::string("null")));
    return HashOf(name);
}

// The time by its bit pattern, so negative infinity is told apart exactly.
std::string PlayCall(int32_t hash, int32_t layer, float normalizedTime)
{
    // Hash 77 with layer -1 and time negative infinity gives "Play:77,-1,4286578688", the last
    // number being 0xFF800000 in decimal.
    return "Play:" + std::to_string(hash) + "," + std::to_string(layer) + "," +
           std::to_string(std::bit_cast<uint32_t>(normalizedTime));
}

void RecordPlay(Animator*, int32_t hash, int32_t layer, float normalizedTime)
{
    // The expected lists are built by the same PlayCall, so the recorded and the expected format
    // cannot drift apart.
    g_Calls.push_back(PlayCall(hash, layer, normalizedTime));
}

bool RecordPlayNamed(Animation*, sr::String* name, PlayMode mode)
{
    g_Calls.push_back("Play:" + name->ToUtf8() + "," + std::to_string(int32_t(mode)));
    // This recorder answers true and the default one false, so a test can see that each Play
    // overload returns the answer of its own engine call.
    return true;
}

bool RecordPlayDefault(Animation*, PlayMode mode)
{
    g_Calls.push_back("PlayDefaultAnimation:" + std::to_string(int32_t(mode)));
    return false;
}

int32_t StateCount(Animation*)
{
    return kStateCount;
}

// A state whose native pointer is the index it was asked for.
AnimationState* StateAt(Animation*, int32_t index)
{
    g_Calls.push_back("GetStateAtIndex:" + std::to_string(index));
    sr::Ref<AnimationState> state = sr::New<AnimationState>();
    // Storing the index in the pointer lets the enumerator test read back which state it was given
    // without any real engine state.
    state->m_Ptr = sr::IntPtr(intptr_t(index));
    // The local reference ends with this function, so Autorelease is what allows a bare pointer to
    // be returned.
    return sr::Autorelease(state);
}

// Puts the recorders in place of the engine's calls. GoogleTest builds a new fixture for each
// test, so the registration and the clearing below run before every test body.
class AnimationScriptTest : public ScriptApiTesting::EngineTest
{
protected:
    AnimationScriptTest()
    {
        sr::RegisterInternalCall("KolviEngine.Animator::StringToHash", &RecordStringToHash);
        sr::RegisterInternalCall("KolviEngine.Animator::Play", &RecordPlay);
        sr::RegisterInternalCall("KolviEngine.Animation::Play", &RecordPlayNamed);
        sr::RegisterInternalCall("KolviEngine.Animation::PlayDefaultAnimation", &RecordPlayDefault);
        sr::RegisterInternalCall("KolviEngine.Animation::GetStateCount", &StateCount);
        sr::RegisterInternalCall("KolviEngine.Animation::GetStateAtIndex", &StateAt);
        // The list is a global and outlives the fixture; without this, calls from an earlier test
        // would show up in the next comparison.
        g_Calls.clear();
    }

    // Counts the captured messages of error type, each match adding 1. The count runs from the
    // last m_Log.Clear(), so a test clears the log before the calls it wants to measure.
    size_t Errors() const
    {
        size_t errors = 0;
        for (const CapturedLogMessage& message : m_Log.GetMessages())
            errors += message.type == kLogTypeError;
        return errors;
    }
};

TEST_F(AnimationScriptTest, AnimatorPlayPassesTheHashAndTheLayerAndTimeLeftOut)
{
    sr::Ref<Animator> animator = sr::New<Animator>();
    // Taken from HashOf directly and not through the animator, so working out the expected value
    // records no call.
    const int32_t idle = HashOf(Text("Idle"));
    constexpr float kNoTime = -std::numeric_limits<float>::infinity();
    struct PlayCase
    {
        const char* name;
        std::function<void()> play;
        std::vector<std::string> calls;
    };
    const PlayCase cases[] = {
        {"a name alone: layer -1 and time negative infinity",
         [&] { animator->Play(Text("Idle")); },
         {"StringToHash:Idle", PlayCall(idle, -1, kNoTime)}},
        {"a name and a layer", [&] { animator->Play(Text("Idle"), 2); }, {"StringToHash:Idle", PlayCall(idle, 2, kNoTime)}},
        {"a name, a layer and a time",
         [&] { animator->Play(Text("Idle"), 1, 0.25f); },
         {"StringToHash:Idle", PlayCall(idle, 1, 0.25f)}},
        {"a hash alone is passed as it is", [&] { animator->Play(77); }, {PlayCall(77, -1, kNoTime)}},
    };
    for (const PlayCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        // The cases share one list, so it is emptied before each. The comparison is of whole
        // vectors and so also checks the order: the name is hashed first, then played.
        g_Calls.clear();
        test.play();
        EXPECT_EQ(g_Calls, test.calls);
    }
    // Pins the bit pattern that stands for a time left out: sign bit and all exponent bits set,
    // fraction zero.
    EXPECT_EQ(std::bit_cast<uint32_t>(kNoTime), 0xFF800000u);
}

TEST_F(AnimationScriptTest, StateAndTransitionNamesMatchTheirHashes)
{
    AnimatorStateInfo state;
    // The four fields get hashes of four different texts, so each match below shows that its own
    // field is compared.
    state.m_Name = HashOf(Text("Run"));
    state.m_Path = HashOf(Text("Base.Run"));
    state.m_FullPath = HashOf(Text("Base Layer.Run"));
    state.m_Tag = HashOf(Text("moving"));
    EXPECT_TRUE(state.IsName(Text("Base Layer.Run")));
    EXPECT_TRUE(state.IsName(Text("Run")));
    EXPECT_TRUE(state.IsName(Text("Base.Run")));
    EXPECT_FALSE(state.IsName(Text("Walk")));
    EXPECT_TRUE(state.IsTag(Text("moving")));
    // "Run" is the state's short name, so this shows that the tag check does not look at the
    // names.
    EXPECT_FALSE(state.IsTag(Text("Run")));

    AnimatorTransitionInfo transition;
    transition.m_Name = HashOf(Text("Run -> Jump"));
    transition.m_FullPath = HashOf(Text("Base Layer.Run -> Base Layer.Jump"));
    transition.m_UserName = HashOf(Text("leap"));
    EXPECT_TRUE(transition.IsName(Text("Run -> Jump")));
    EXPECT_TRUE(transition.IsName(Text("Base Layer.Run -> Base Layer.Jump")));
    EXPECT_FALSE(transition.IsName(Text("leap"))) << "a user name is not a name";
    EXPECT_TRUE(transition.IsUserName(Text("leap")));
    EXPECT_FALSE(transition.IsUserName(Text("Run -> Jump")));

    struct TypeCase
    {
        int32_t type;
        bool entry;
        bool exit;
    };
    // 6 is binary 110 and sets both the entry and the exit bit; 2 sets entry alone and 4 exit
    // alone. 1 sets only bit 0, which neither getter reads.
    for (const TypeCase& test : {TypeCase{6, true, true}, TypeCase{1, false, false}, TypeCase{2, true, false},
                                 TypeCase{4, false, true}})
    {
        transition.m_TransitionType = test.type;
        EXPECT_EQ(transition.get_entry(), test.entry) << test.type;
        EXPECT_EQ(transition.get_exit(), test.exit) << test.type;
    }
}

TEST_F(AnimationScriptTest, AnimationPlayCallsPassTheStopSameLayerModeUnlessGivenOne)
{
    sr::Ref<Animation> animation = sr::New<Animation>();
    EXPECT_TRUE(animation->Play(Text("wave")));
    EXPECT_FALSE(animation->Play());
    EXPECT_TRUE(animation->Play(Text("bow"), PlayMode(4)));
    // One comparison covers all three calls: the two without a mode arrive as 0, the given 4
    // arrives unchanged, and the play without a name takes the default call.
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"Play:wave,0", "PlayDefaultAnimation:0", "Play:bow,4"}));
}

TEST_F(AnimationScriptTest, TheStateEnumeratorVisitsEachIndexOnceAndStartsAgainAfterReset)
{
    sr::Ref<Animation> animation = sr::New<Animation>();
    sr::Ref<Animation::Enumerator> states = animation->GetEnumerator();
    std::vector<intptr_t> visited;
    // StateAt stores the index it was asked for in the state's pointer, so the visited list holds
    // the indices the enumerator passed.
    auto runOut = [&] {
        while (states->MoveNext())
            visited.push_back(intptr_t(states->get_Current()->m_Ptr));
    };
    runOut();
    EXPECT_EQ(visited, (std::vector<intptr_t>{0, 1, 2}));
    // The loop ended with the index at 3; this call raises it to 4, which is still not below the
    // count of 3.
    EXPECT_FALSE(states->MoveNext()) << "it stays at the end";
    states->Reset();
    visited.clear();
    runOut();
    EXPECT_EQ(visited, (std::vector<intptr_t>{0, 1, 2}));

    // The default constructor leaves the animation reference null, the case in which both members
    // must raise before they ask the engine.
    sr::Ref<Animation::Enumerator> orphan = sr::New<Animation::Enumerator>();
    EXPECT_EQ(sr::RaisedClassName([&] { orphan->MoveNext(); }), "System.NullReferenceException");
    EXPECT_EQ(sr::RaisedClassName([&] { orphan->get_Current(); }), "System.NullReferenceException");
}

TEST_F(AnimationScriptTest, ANewEventIsEmptyFiredByNoneAndItsSourceChecksOnlyLog)
{
    sr::Ref<AnimationEvent> event = sr::New<AnimationEvent>();
    // An assert and not an expect, because the next line reads through the pointer and must not
    // run when it is null.
    ASSERT_TRUE(event->get_functionName());
    EXPECT_EQ(event->get_functionName()->ToUtf8(), "");
    ASSERT_TRUE(event->get_stringParameter());
    EXPECT_EQ(event->get_stringParameter()->ToUtf8(), "");
    EXPECT_FALSE(event->get_isFiredByLegacy());
    EXPECT_FALSE(event->get_isFiredByAnimator());

    m_Log.Clear();
    EXPECT_EQ(event->get_animationState().Get(), nullptr);
    EXPECT_EQ(event->get_animatorStateInfo().m_FullPath, 0);
    EXPECT_EQ(event->get_animatorClipInfo().m_ClipInstanceID, 0);
    EXPECT_EQ(Errors(), 3u) << "each of the three getters logs, and answers all the same";

    event->m_Source = 2; // fired by an animator: only the legacy getter logs
    event->m_AnimatorClipInfo.m_Weight = 0.5f;
    // Cleared once for both counts below: the two animator getters must leave it at 0, and the
    // legacy getter then brings it to 1.
    m_Log.Clear();
    EXPECT_EQ(event->get_animatorClipInfo().m_Weight, 0.5f);
    event->get_animatorStateInfo();
    EXPECT_EQ(Errors(), 0u);
    event->get_animationState();
    EXPECT_EQ(Errors(), 1u);
}

TEST_F(AnimationScriptTest, AnEventsHashJoinsItsFunctionNameAndTime)
{
    sr::Ref<AnimationEvent> event = sr::New<AnimationEvent>();
    event->set_functionName(Text("Footstep"));
    event->set_time(1.5f);
    // Built with the same unsigned arithmetic as the method, so a product that overflows wraps
    // alike on both sides.
    const uint32_t expected = uint32_t(Text("Footstep")->GetHashCode()) * 33u + std::bit_cast<uint32_t>(1.5f);
    EXPECT_EQ(event->GetHashCode(), int32_t(expected));
    event->set_functionName(nullptr);
    EXPECT_EQ(sr::RaisedClassName([&] { event->GetHashCode(); }), "System.NullReferenceException");
}

} // namespace
