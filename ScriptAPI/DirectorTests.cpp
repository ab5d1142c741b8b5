// Script playables over the engine's playable nodes: life, equality, connection checks, weights,
// the port queries and the list fills; the director player's stop; the callbacks a script's
// playable class defines, as a director player's graph and the time and state passes call them.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Host/ScriptRuntime/ClassLib/List.h"
#include "Host/ScriptRuntime/Core/GCHandle.h"
#include "Host/ScriptRuntime/Core/Heap.h"
#include "Host/ScriptRuntime/Core/RaisedForTests.h"
#include "Runtime/Animator/Director/DirectorManager.h"
#include "Runtime/Animator/Director/DirectorPlayer.h"
#include "Runtime/Core/ComponentRules/ComponentRules.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Scripting/Bindings/BindingTargets.h"
#include "Runtime/Scripting/Bindings/NativeHandles.h"
#include "ScriptAPI/EngineTestFixture.h"

// Script playable classes as a script would write them, each telling what reached it.
namespace DirectorCallbackTestTypes {

using KolviEngine::Experimental::Director::FrameData;
using KolviEngine::Experimental::Director::Playable;
using KolviEngine::Experimental::Director::PlayState;

// Shared by the recording classes below, in the order the calls arrive. Tests compare the whole
// vector at once, so an extra, missing or reordered call fails them.
std::vector<std::string> g_Calls;
// One entry for each ProcessFrame of a RecordingPlayable, null included. The pointers are bare
// addresses for comparing identity. A counted reference here would keep the player data alive and
// break the check that Stop lets it go.
std::vector<sr::Object*> g_ProcessedPlayerData;

std::string FrameText(const FrameData& frame)
{
    return std::to_string(frame.get_frameId()) + " " + std::to_string(frame.get_time()) + " " +
           std::to_string(frame.get_previousTime()) + " " + std::to_string(frame.get_timeScale());
}

// All four callbacks.
class RecordingPlayable : public Playable
{
    KV_CLASS(RecordingPlayable, Playable)
public:
    void PrepareFrame(FrameData frame) { g_Calls.push_back(name + " prepare " + FrameText(frame)); }
    void ProcessFrame(FrameData frame, sr::Object* playerData)
    {
        g_Calls.push_back(name + " process " + FrameText(frame) + (playerData ? " data" : " none"));
        g_ProcessedPlayerData.push_back(playerData);
    }
    void OnSetTime(float time) { g_Calls.push_back(name + " time " + std::to_string(time)); }
    // The state is logged as its number; the expectations below show Paused as 0.
    void OnSetPlayState(PlayState state) { g_Calls.push_back(name + " state " + std::to_string(int32_t(state))); }

    // Tells apart several instances in one log. It is set only after construction, by the
    // fixture's New, so a call arriving earlier would be logged without a name.
    std::string name;
};
KV_REFLECT(RecordingPlayable, "Tests", "RecordingPlayable", "DirectorCallbackTests.dll")
{
    KV_M(PrepareFrame);
    KV_M(ProcessFrame);
    KV_M(OnSetTime);
    KV_M(OnSetPlayState);
}

// Inherits its parent's callbacks.
class DerivedRecordingPlayable : public RecordingPlayable
{
    KV_CLASS(DerivedRecordingPlayable, RecordingPlayable)
};
// The list is empty because the class adds no methods. The callback lookup therefore has to go on
// to the parent class to find all four.
KV_REFLECT(DerivedRecordingPlayable, "Tests", "DerivedRecordingPlayable", "DirectorCallbackTests.dll") {}

// "OnSetPlayState" without "OnSetTime".
class StateOnlyPlayable : public Playable
{
    KV_CLASS(StateOnlyPlayable, Playable)
public:
    // Logged without an instance name, so the expected entry for Paused is "state only 0".
    void OnSetPlayState(PlayState state) { g_Calls.push_back("state only " + std::to_string(int32_t(state))); }
};
KV_REFLECT(StateOnlyPlayable, "Tests", "StateOnlyPlayable", "DirectorCallbackTests.dll")
{
    KV_M(OnSetPlayState);
}

// Methods of the callbacks' names whose parameters are not the ones the director passes.
class WrongFormPlayable : public Playable
{
    KV_CLASS(WrongFormPlayable, Playable)
public:
    void PrepareFrame(int32_t frame) { g_Calls.push_back("wrong prepare " + std::to_string(frame)); }
    void OnSetTime(double time) { g_Calls.push_back("wrong time " + std::to_string(time)); }
    void OnSetPlayState() { g_Calls.push_back("wrong state"); }
};
// All three methods are listed by name, so a lookup that compared names alone would bind them. Any
// "wrong ..." entry in the log would show that the parameters were not compared: int32_t for
// FrameData, double for float, and none for PlayState.
KV_REFLECT(WrongFormPlayable, "Tests", "WrongFormPlayable", "DirectorCallbackTests.dll")
{
    KV_M(PrepareFrame);
    KV_M(OnSetTime);
    KV_M(OnSetPlayState);
}

// Raises in its frame callbacks.
class ThrowingPlayable : public Playable
{
    KV_CLASS(ThrowingPlayable, Playable)
public:
    // This text differs from the one ProcessFrame raises, which lets the test count the errors of
    // the two passes separately in the captured log.
    void PrepareFrame(FrameData) { sr::Throw<sr::InvalidOperationException>("prepare went wrong"); }
    void ProcessFrame(FrameData, sr::Object*) { sr::Throw<sr::InvalidOperationException>("process went wrong"); }
};
KV_REFLECT(ThrowingPlayable, "Tests", "ThrowingPlayable", "DirectorCallbackTests.dll")
{
    KV_M(PrepareFrame);
    KV_M(ProcessFrame);
}

// Releases its own node in the process pass, and drops the script's last reference to itself.
class SelfReleasingPlayable : public Playable
{
    KV_CLASS(SelfReleasingPlayable, Playable)
public:
    void ProcessFrame(FrameData, sr::Object*)
    {
        g_Calls.push_back("releasing process");
        // The node is released first, while this object is certainly still held. The next
        // statement may drop the script's last reference, so nothing after it touches a member.
        Dispose();
        if (holder)
            *std::exchange(holder, nullptr) = nullptr;
    }

    // Address of the test's own reference, set just before the phase that should release it. It is
    // emptied before the reference is cleared, so a later call cannot write through it again.
    // While null, the callback only disposes of the node.
    static inline sr::Ref<SelfReleasingPlayable>* holder = nullptr;
};
KV_REFLECT(SelfReleasingPlayable, "Tests", "SelfReleasingPlayable", "DirectorCallbackTests.dll")
{
    KV_M(ProcessFrame);
}

} // namespace DirectorCallbackTestTypes

namespace {

using KolviEngine::Experimental::Director::Playable;
using KolviEngine::Experimental::Director::PlayState;
namespace Calls = KolviEngine::InternalCalls;

// Shared by all instances and not cleared by the fixture, so a test sets it to zero before it
// counts.
int g_StopCalls = 0;

// A director player that counts the stops that reach it.
class StopCountingPlayer : public DirectorPlayer
{
    KV_DECLARE_OBJECT_CLASS_WITH_ID(StopCountingPlayer, DirectorPlayer, 44, false)
public:
    StopCountingPlayer(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}
    // Does not call the base class, so it only counts and releases no graph. Tests that need a
    // graph really stopped use ScriptGraphPlayer.
    void Stop() override { ++g_StopCalls; }

protected:
    ~StopCountingPlayer() override = default;
};

// A director player the tests play graphs with.
class ScriptGraphPlayer : public DirectorPlayer
{
    KV_DECLARE_OBJECT_CLASS_WITH_ID(ScriptGraphPlayer, DirectorPlayer, 46, false)
public:
    ScriptGraphPlayer(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

protected:
    ~ScriptGraphPlayer() override = default;
};

// Adds the animator classes and the two test players to the object model, and asks for no script
// assembly beyond the engine's own, which the base fixture puts first in its list.
class DirectorScriptTest : public ScriptApiTesting::EngineTest
{
protected:
    DirectorScriptTest() : EngineTest(&RegisterClasses, {}) {}
    // Handed to the base fixture as a plain function before this object is constructed, so it must
    // be static. CreateGameObject names components by class, for example "ScriptGraphPlayer", so a
    // player class has to be registered here before a test can ask for it.
    static void RegisterClasses(ClassRegistry& registry)
    {
        RegisterScriptingClasses(registry);
        RegisterAnimatorClasses(registry);
        RegisterClassCallbacksOf<StopCountingPlayer>(registry);
        RegisterClassCallbacksOf<ScriptGraphPlayer>(registry);
    }
    static sr::Ref<Playable> NewPlayable() { return sr::New<Playable>(); }
    // A parent with the given children as inputs, in order (null appends an empty input).
    static sr::Ref<Playable> ParentOf(std::initializer_list<Playable*> children)
    {
        sr::Ref<Playable> parent = NewPlayable();
        // The internal call is used because Playable::Connect raises on a null source, while this
        // one accepts it and adds an empty input. With -1 for both ports each child takes the next
        // input, so {x, null, y} fills ports 0, 1 and 2. A failure is reported without returning,
        // since the helper has to return a value.
        for (Playable* child : children)
            EXPECT_TRUE(Calls::Experimental_Director_Playable_ConnectInternal(child, parent.Get(), -1, -1));
        return parent;
    }
};

TEST_F(DirectorScriptTest, ReleasingTwiceDoesNothingTheSecondTimeAndLaterCallsRaiseGetRef)
{
    sr::Ref<Playable> playable = NewPlayable();
    ASSERT_NE(playable->m_Ptr, sr::IntPtr{});
    playable->Dispose();
    EXPECT_EQ(playable->m_Ptr, sr::IntPtr{});
    // RaisedClassName runs the call and answers the class name of what it raised, or an empty
    // string when nothing was raised. The second Dispose finds the handle already zero and does
    // nothing.
    EXPECT_EQ(sr::RaisedClassName([&] { playable->Dispose(); }), "");
    std::string message;
    EXPECT_EQ(sr::RaisedClassName([&] { playable->get_inputCount(); }, &message), "System.NullReferenceException");
    EXPECT_EQ(message, "GetRef");
    // A null script object given straight to the engine side raises the same class as a released
    // one.
    EXPECT_EQ(sr::RaisedClassName([&] { Calls::Experimental_Director_Playable_GetUniqueIDInternal(nullptr); }),
              "System.NullReferenceException");
}

TEST_F(DirectorScriptTest, EachPlayableTakesTheNextIdentifierAsItsHash)
{
    sr::Ref<Playable> first = NewPlayable();
    // Passing false makes the script object without an engine node. It still takes an identifier,
    // so the numbers follow the script objects and not the nodes. The check for +1 relies on no
    // other playable being made in between.
    sr::Ref<Playable> second = sr::New<Playable>(false);
    EXPECT_EQ(second->m_UniqueId, first->m_UniqueId + 1);
    EXPECT_EQ(second->GetHashCode(), second->m_UniqueId);
    EXPECT_EQ(second->m_Ptr, sr::IntPtr{}) << "no node unless asked";
}

// Equality goes by the engine node and not by the script object. A playable whose handle is zero
// therefore equals null, and two objects with one handle equal each other.
TEST_F(DirectorScriptTest, AReleasedPlayableEqualsNullAndTwoWrappersOfOneNodeAreEqual)
{
    sr::Ref<Playable> live = NewPlayable();
    sr::Ref<Playable> released = NewPlayable();
    released->Dispose();
    EXPECT_TRUE(released == nullptr);
    EXPECT_FALSE(released);
    EXPECT_TRUE(live);
    EXPECT_FALSE(live == released);
    EXPECT_TRUE(released->Equals(nullptr));
    sr::Ref<sr::String> text = sr::Ref<sr::String>(sr::String::FromUtf8("not a playable"));
    EXPECT_TRUE(released->Equals(text.Get())) << "anything that is not a playable counts as null";
    EXPECT_FALSE(live->Equals(text.Get()));

    sr::Ref<Playable> twin = sr::New<Playable>(false);
    // The twin borrows the node without owning it. The handle must be zeroed again before the twin
    // goes, or two wrappers would release one node.
    twin->m_Ptr = live->m_Ptr;
    EXPECT_TRUE(twin == live);
    EXPECT_TRUE(live->Equals(twin.Get()));
    twin->m_Ptr = sr::IntPtr{}; // the node is live's to release
}

TEST_F(DirectorScriptTest, ConnectChecksTheSourceAndTargetAndTheirPorts)
{
    sr::Ref<Playable> child = NewPlayable();
    sr::Ref<Playable> parent = NewPlayable();
    // Without ports given, the connection takes the next input of the target and an output of the
    // source. Here both are port 0, and the link can be read from either end.
    EXPECT_TRUE(Playable::Connect(child.Get(), parent.Get()));
    EXPECT_EQ(parent->get_inputCount(), 1);
    EXPECT_TRUE(parent->GetInput(0) == child);
    EXPECT_TRUE(child->GetOutput(0) == parent);

    sr::Ref<Playable> released = NewPlayable();
    released->Dispose();
    // Live but never connected, so it has no inputs. That makes source port 0 out of range for it,
    // since the source port is compared with the source's input count and not with its outputs.
    sr::Ref<Playable> other = NewPlayable();
    struct Case
    {
        const char* what;
        std::function<void()> call;
        const char* raised;
    };
    // Every case runs against the same parent, which has one input, so port 1 is the first one out
    // of range. For Connect, -1 means the next port; for Disconnect it is simply an invalid index.
    const Case cases[] = {
        {"a released source", [&] { Playable::Connect(released.Get(), parent.Get()); }, "System.NullReferenceException"},
        {"a null source", [&] { Playable::Connect(nullptr, parent.Get()); }, "System.NullReferenceException"},
        {"a null target", [&] { Playable::Connect(other.Get(), nullptr); }, "System.NullReferenceException"},
        {"a target port at the input count", [&] { Playable::Connect(other.Get(), parent.Get(), -1, 1); },
         "System.IndexOutOfRangeException"},
        {"a target port below -1", [&] { Playable::Connect(other.Get(), parent.Get(), -1, -2); },
         "System.IndexOutOfRangeException"},
        {"a source port checked against the source's inputs", [&] { Playable::Connect(other.Get(), parent.Get(), 0, -1); },
         "System.IndexOutOfRangeException"},
        {"disconnecting a port past the inputs", [&] { Playable::Disconnect(parent.Get(), 1); },
         "System.IndexOutOfRangeException"},
        {"disconnecting -1", [&] { Playable::Disconnect(parent.Get(), -1); }, "System.IndexOutOfRangeException"},
        {"disconnecting a released target", [&] { Playable::Disconnect(released.Get(), 0); },
         "System.NullReferenceException"},
        {"a weight past the inputs", [&] { parent->GetInputWeight(1); }, "System.IndexOutOfRangeException"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sr::RaisedClassName(c.call), c.raised) << c.what;
    // None of the refused calls may have added an input before raising.
    EXPECT_EQ(parent->get_inputCount(), 1);

    // Disconnecting clears both ends: the parent's input and the child's output read as null
    // afterwards.
    Playable::Disconnect(parent.Get(), 0);
    EXPECT_TRUE(parent->GetInput(0) == nullptr);
    EXPECT_TRUE(child->GetOutput(0) == nullptr);
}

TEST_F(DirectorScriptTest, WeightsOutsideTheInputsOrBelowZeroChangeNothing)
{
    sr::Ref<Playable> child = NewPlayable();
    sr::Ref<Playable> parent = ParentOf({child.Get()});
    // The internal call answers -1 for a port past the inputs, where the script method
    // GetInputWeight raises IndexOutOfRangeException for the same port.
    EXPECT_EQ(Calls::Experimental_Director_Playable_GetInputWeightInternal(parent.Get(), 1), -1.0f);
    // The setter answers true even when it ignores the value, so the result says nothing about
    // whether the weight changed. Neither -0.5 on port 0 nor 0.5 on the absent port 3 moves the
    // weight from the 1.0 a new connection has.
    EXPECT_TRUE(Calls::Experimental_Director_Playable_SetInputWeightInternal(parent.Get(), 0, -0.5f));
    EXPECT_TRUE(Calls::Experimental_Director_Playable_SetInputWeightInternal(parent.Get(), 3, 0.5f));
    EXPECT_EQ(parent->GetInputWeight(0), 1.0f);
    parent->SetInputWeight(0, 0.25f);
    EXPECT_EQ(parent->GetInputWeight(0), 0.25f);
}

TEST_F(DirectorScriptTest, PortQueriesAnswerTheConnectedScriptObjectsInPortOrder)
{
    sr::Ref<Playable> first = NewPlayable();
    sr::Ref<Playable> second = NewPlayable();
    // The middle input stays empty on purpose. The array keeps that gap as null, so an index in
    // the result is the port number.
    sr::Ref<Playable> parent = ParentOf({first.Get(), nullptr, second.Get()});
    sr::Ref<sr::Array<sr::Ref<Playable>>> inputs = parent->GetInputs();
    ASSERT_EQ(inputs->Count(), 3);
    EXPECT_EQ((*inputs)[0].Get(), first.Get());
    EXPECT_EQ((*inputs)[1].Get(), nullptr);
    EXPECT_EQ((*inputs)[2].Get(), second.Get());
    // A port on either side of the range answers null here instead of raising, unlike the weight
    // and disconnect calls.
    EXPECT_TRUE(parent->GetInput(3) == nullptr);
    EXPECT_TRUE(parent->GetInput(-1) == nullptr);
    sr::Ref<sr::Array<sr::Ref<Playable>>> outputs = first->GetOutputs();
    ASSERT_EQ(outputs->Count(), 1);
    EXPECT_EQ((*outputs)[0].Get(), parent.Get());
    EXPECT_EQ(first->get_outputCount(), 1);

    // Removes the ports themselves, so the count drops from 3 to 0, and clears the link at the
    // children's end as well.
    parent->ClearInputs();
    EXPECT_EQ(parent->get_inputCount(), 0);
    EXPECT_TRUE(first->GetOutput(0) == nullptr);
}

TEST_F(DirectorScriptTest, FillingAListKeepsItsLongerArrayAndWhatLiesBeyondTheCount)
{
    sr::Ref<Playable> a = NewPlayable();
    sr::Ref<Playable> b = NewPlayable();
    sr::Ref<Playable> c = NewPlayable();
    sr::Ref<Playable> parent = ParentOf({a.Get(), b.Get(), c.Get()});
    sr::Ref<Playable> marker = NewPlayable();
    auto list = sr::New<sr::List<sr::Ref<Playable>>>();
    // Ten markers give the list more room than the three results need. The fill can then reuse the
    // array, and any marker it overwrites past the third shows up.
    for (int i = 0; i < 10; ++i)
        list->Add(marker);
    const int32_t capacity = list->Capacity();
    // Called directly, without the clearing the script method does first. It writes elements 0 to
    // 2 and sets the count to 3, while elements 3 to 9 keep the markers.
    Calls::Experimental_Director_Playable_GetInputsInternal(parent.Get(), list.Get());
    ASSERT_EQ(list->Count(), 3);
    EXPECT_EQ(list->Capacity(), capacity);
    EXPECT_EQ((*list)[0].Get(), a.Get());
    EXPECT_EQ((*list)[2].Get(), c.Get());
    // Reads through begin() to look past the count, into the part of the array the fill left
    // alone.
    for (int32_t i = 3; i < 10; ++i)
        EXPECT_EQ(list->begin()[i].Get(), marker.Get()) << i;

    parent->GetInputs(list.Get()); // the script form clears first
    EXPECT_EQ(list->Count(), 3);
    // The opposite case: a new list with nothing in it has to make room for its one result.
    auto empty = sr::New<sr::List<sr::Ref<Playable>>>();
    a->GetOutputs(empty.Get());
    ASSERT_EQ(empty->Count(), 1);
    EXPECT_EQ((*empty)[0].Get(), parent.Get());

    std::string message;
    // Both arguments are null, so the class of the exception tells which one is checked first.
    EXPECT_EQ(sr::RaisedClassName([&] { Calls::Experimental_Director_Playable_GetInputsInternal(nullptr, nullptr); },
                                  &message),
              "System.ArgumentException")
        << "the list is checked before the playable";
    EXPECT_EQ(message, "The results list cannot be null");
}

TEST_F(DirectorScriptTest, StateAndTimeGoThroughTheNode)
{
    sr::Ref<Playable> child = NewPlayable();
    sr::Ref<Playable> parent = ParentOf({child.Get()});
    EXPECT_EQ(parent->get_state(), PlayState::Playing);
    // Set on the parent alone; the child reads Paused because the state is passed on to the
    // connected inputs.
    parent->set_state(PlayState::Paused);
    EXPECT_EQ(child->get_state(), PlayState::Paused);
    parent->set_time(3.0);
    EXPECT_EQ(parent->get_time(), 0.0) << "a node without script callbacks keeps no time";
}

TEST_F(DirectorScriptTest, StopReachesTheDirectorPlayer)
{
    Kolvi::GameObject& gameObject = CreateGameObject("Player", {"Transform", "StopCountingPlayer"});
    // ToScriptObject answers the script object paired with the engine component. The script class
    // and the engine class are both called DirectorPlayer, so the full name is needed to pick the
    // script one. Its Stop goes through the internal call to the engine's virtual Stop, which the
    // counting override receives.
    auto* player = static_cast<KolviEngine::Experimental::Director::DirectorPlayer*>(
        ToScriptObject(gameObject.QueryComponent<StopCountingPlayer>()));
    g_StopCalls = 0;
    player->Stop();
    EXPECT_EQ(g_StopCalls, 1);
    EXPECT_EQ(sr::RaisedClassName([] { Calls::Experimental_Director_DirectorPlayer_Stop(nullptr); }),
              "System.NullReferenceException");
}

// The graphs and script playables a callback test leaves are gone before the next test.
class DirectorCallbackTest : public DirectorScriptTest
{
protected:
    // The two records are globals and outlive a test, so entries from an earlier one would
    // otherwise appear in the first comparison.
    DirectorCallbackTest()
    {
        DirectorCallbackTestTypes::g_Calls.clear();
        DirectorCallbackTestTypes::g_ProcessedPlayerData.clear();
    }
    ~DirectorCallbackTest() override
    {
        // The order matters. Stop makes the graph let go, the phase then frees it, and only after
        // that does ClearScriptState destroy the remaining script nodes. A test that destroys its
        // player must set m_Player to null first, or this would call a destroyed object.
        if (m_Player)
            m_Player->Stop();
        GetDirectorManager().RunPhase(kDirectorPhaseUpdate);
        GetDirectorManager().ClearScriptState();
    }
    // The name is assigned only when the class has such a member, decided at compile time. Classes
    // without one are made the same way and ignore the argument.
    template <class T>
    static sr::Ref<T> New(const char* name = "")
    {
        sr::Ref<T> playable = sr::New<T>();
        if constexpr (requires { playable->name; })
            playable->name = name;
        return playable;
    }
    // Goes from the script object to its engine node, the global ::Playable. It dereferences the
    // handle, so the playable must not have been released.
    static ::Playable& NodeOf(Playable* playable) { return *BlockOfHandle<::Playable>(playable); }
    // Remembers only the latest player, and the destructor stops only that one. A test that needs
    // a player again should reuse m_Player.
    ScriptGraphPlayer& NewPlayer()
    {
        Kolvi::GameObject& gameObject = CreateGameObject("Player", {"Transform", "ScriptGraphPlayer"});
        m_Player = gameObject.QueryComponent<ScriptGraphPlayer>();
        return *m_Player;
    }
    // Hands over the log and leaves it empty, so each comparison covers only the calls since the
    // previous one. Tests also call it just to discard calls they do not check.
    static std::vector<std::string> TakeCalls() { return std::exchange(DirectorCallbackTestTypes::g_Calls, {}); }

    // Not owned: the player belongs to its game object. Null until NewPlayer is called.
    ScriptGraphPlayer* m_Player = nullptr;
};

using namespace DirectorCallbackTestTypes;

TEST_F(DirectorCallbackTest, TheGraphsNodesAreCalledParentsFirstPreparedThenProcessedWithTheFrame)
{
    // root <- a <- c, root <- b
    sr::Ref<RecordingPlayable> root = New<RecordingPlayable>("root");
    sr::Ref<RecordingPlayable> a = New<RecordingPlayable>("a");
    sr::Ref<RecordingPlayable> b = New<RecordingPlayable>("b");
    sr::Ref<RecordingPlayable> c = New<RecordingPlayable>("c");
    // The order of connecting sets the ports: a becomes input 0 of root and b input 1. The walk
    // goes through a whole branch before the next input, which gives root, a, c, b.
    ASSERT_TRUE(Playable::Connect(c.Get(), a.Get()));
    ASSERT_TRUE(Playable::Connect(a.Get(), root.Get()));
    ASSERT_TRUE(Playable::Connect(b.Get(), root.Get()));
    EXPECT_FALSE(NodeOf(root.Get()).CanRunOnWorkerThread()) << "callbacks run on the main thread";

    ScriptGraphPlayer& player = NewPlayer();
    player.Play(&NodeOf(root.Get()));
    // Nothing has advanced the graph yet, so the frame passed while binding has id 0 and zero for
    // every time.
    const std::string bound = " prepare 0 0.000000 0.000000 0.000000";
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"root" + bound, "a" + bound, "c" + bound, "b" + bound}))
        << "binding prepares every node once";
    ASSERT_NE(player.GetGraph(), nullptr);
    EXPECT_FALSE(player.GetGraph()->m_FrameData.m_CanRunOnWorker);

    DirectorGraph& graph = *player.GetGraph();
    // Moves the graph by 0.25 at scale 0.5: the id goes from 0 to 1, the time from 0 to 0.25, and
    // the previous time stays 0.
    graph.Advance(0.25f, 0.5f);
    sr::Ref<Playable> playerData = sr::New<Playable>(false);
    // Written straight into the frame, past Play, so no handle keeps the object. The local
    // reference has to outlive the phase, and the pointer is cleared again below before that
    // reference goes.
    graph.m_FrameData.m_PlayerData = reinterpret_cast<ScriptingObjectPtr>(playerData.Get());
    GetDirectorManager().RunPhase(kDirectorPhaseUpdate);
    const std::string frame = " 1 0.250000 0.000000 0.500000";
    // All four nodes are prepared before the first one is processed, so the phase makes two full
    // walks and not one walk doing both.
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{
                               "root prepare" + frame, "a prepare" + frame, "c prepare" + frame, "b prepare" + frame,
                               "root process" + frame + " data", "a process" + frame + " data",
                               "c process" + frame + " data", "b process" + frame + " data"}));
    graph.m_FrameData.m_PlayerData = nullptr;

    // Time and state reach the inputs at once, without a phase, in the same order as the frame
    // passes.
    root->set_time(2.5);
    root->set_state(PlayState::Paused);
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"root time 2.500000", "a time 2.500000", "c time 2.500000",
                                                     "b time 2.500000", "root state 0", "a state 0", "c state 0",
                                                     "b state 0"}));
}

TEST_F(DirectorCallbackTest, ProcessFrameReceivesThePlayerDataGivenToPlayAndStopLetsItGo)
{
    struct Case
    {
        const char* name;
        bool withData;
    };
    for (const Case& c : {Case{"with data", true}, Case{"without data", false}})
    {
        SCOPED_TRACE(c.name);
        g_ProcessedPlayerData.clear();
        sr::Ref<RecordingPlayable> root = New<RecordingPlayable>("root");
        sr::Ref<RecordingPlayable> child = New<RecordingPlayable>("child");
        ASSERT_TRUE(Playable::Connect(child.Get(), root.Get()));
        sr::Ref<Playable> data = c.withData ? sr::New<Playable>(false) : sr::Ref<Playable>();
        // Kept as an address for the comparisons after the counted reference is dropped. It is not
        // dereferenced.
        sr::Object* const expected = data.Get();
        // Names the data without keeping it, so it shows when the graph's hold ends.
        const sr::GCHandle watch = c.withData ? sr::NewGCHandle(expected, sr::GCHandleKind::Weak) : 0;
        // Counted after the weak handle is made, so that one is part of the baseline and only the
        // graph's own handle shows as one more.
        const size_t handlesBefore = sr::LiveGCHandleCount();

        // The second round plays on the first round's player, which also shows that a stopped
        // player can play again.
        ScriptGraphPlayer& player = m_Player ? *m_Player : NewPlayer();
        player.Play(&NodeOf(root.Get()), reinterpret_cast<ScriptingObjectPtr>(expected));
        ASSERT_NE(player.GetGraph(), nullptr);
        EXPECT_EQ(player.GetGraph()->m_PlayerDataHandle != 0, c.withData);
        EXPECT_EQ(sr::LiveGCHandleCount(), handlesBefore + (c.withData ? 1 : 0));
        data = nullptr; // from here only the graph keeps it
        if (c.withData)
        {
            // If nothing held the data, this would finalise it and the weak handle would then read
            // null.
            sr::RunPendingFinalizers();
            EXPECT_EQ(sr::GetGCHandleTarget(watch).Get(), expected) << "the graph keeps the data alive";
        }

        player.GetGraph()->Advance(0.1f, 1.0f);
        GetDirectorManager().RunPhase(kDirectorPhaseUpdate);
        // Two entries because root and child are both processed, and both receive the same object.
        EXPECT_EQ(g_ProcessedPlayerData, (std::vector<sr::Object*>{expected, expected}));

        // Taken before Stop so the fields can still be read afterwards. The graph lasts until the
        // next phase, so this reference must not be used beyond that.
        DirectorGraph& graph = *player.GetGraph();
        player.Stop();
        EXPECT_EQ(graph.m_PlayerDataHandle, 0u);
        EXPECT_EQ(graph.m_FrameData.m_PlayerData, nullptr);
        EXPECT_EQ(sr::LiveGCHandleCount(), handlesBefore);
        GetDirectorManager().RunPhase(kDirectorPhaseUpdate); // frees the graph
        if (c.withData)
        {
            sr::RunPendingFinalizers(); // a playable is finalised before it is gone
            EXPECT_EQ(sr::GetGCHandleTarget(watch).Get(), nullptr) << "nothing holds the data after Stop";
            sr::FreeGCHandle(watch);
        }
        TakeCalls();
    }
}

TEST_F(DirectorCallbackTest, PlayingAgainFreesTheFirstGraphsPlayerDataAndPassesTheSecond)
{
    sr::Ref<RecordingPlayable> root = New<RecordingPlayable>("root");
    sr::Ref<Playable> first = sr::New<Playable>(false);
    sr::Ref<Playable> second = sr::New<Playable>(false);
    const size_t handlesBefore = sr::LiveGCHandleCount();

    ScriptGraphPlayer& player = NewPlayer();
    player.Play(&NodeOf(root.Get()), reinterpret_cast<ScriptingObjectPtr>(first.Get()));
    // Playing again stops the first graph and frees its handle straight away, so one handle is
    // live and not two.
    player.Play(&NodeOf(root.Get()), reinterpret_cast<ScriptingObjectPtr>(second.Get()));
    EXPECT_EQ(sr::LiveGCHandleCount(), handlesBefore + 1) << "the stopped graph let its data go";
    player.GetGraph()->Advance(0.1f, 1.0f);
    GetDirectorManager().RunPhase(kDirectorPhaseUpdate);
    // A single entry although both graphs had the same root: the first graph no longer runs in the
    // phase.
    EXPECT_EQ(g_ProcessedPlayerData, (std::vector<sr::Object*>{second.Get()}));

    // Destroying the player releases its graph as Stop does.
    DestroyObjectChecked(&player.GetGameObject());
    // The player went with its game object, so the fixture's destructor must not stop it.
    m_Player = nullptr;
    EXPECT_EQ(sr::LiveGCHandleCount(), handlesBefore);
    TakeCalls();
}

TEST_F(DirectorCallbackTest, EachClassIsResolvedOnceAndADerivedClassFindsItsParentsCallbacks)
{
    sr::Ref<RecordingPlayable> first = New<RecordingPlayable>("first");
    sr::Ref<RecordingPlayable> second = New<RecordingPlayable>("second");
    sr::Ref<DerivedRecordingPlayable> derived = New<DerivedRecordingPlayable>("derived");
    const int16_t index = NodeOf(first.Get()).GetScriptCallbacksIndex();
    // Entries start at 1. Index 0 answers no callbacks, as the lookups at the end of this test
    // show.
    ASSERT_GE(index, 1);
    EXPECT_EQ(NodeOf(second.Get()).GetScriptCallbacksIndex(), index) << "one table entry for the class";
    const int16_t derivedIndex = NodeOf(derived.Get()).GetScriptCallbacksIndex();
    ASSERT_GE(derivedIndex, 1);
    const PlayableScriptCallbacks* callbacks = GetDirectorManager().GetScriptCallbacks(derivedIndex);
    ASSERT_NE(callbacks, nullptr);
    EXPECT_NE(callbacks->prepareFrame, nullptr);
    EXPECT_NE(callbacks->processFrame, nullptr);
    EXPECT_NE(callbacks->onSetTime, nullptr);
    EXPECT_NE(callbacks->onSetPlayState, nullptr);
    derived->set_time(1.0);
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"derived time 1.000000"}));

    EXPECT_EQ(GetDirectorManager().GetScriptCallbacks(0), nullptr);
    EXPECT_EQ(GetDirectorManager().GetScriptCallbacks(-1), nullptr);
    // 100 past the last class resolved here lies beyond the table, and the lookup answers null for
    // it just as it does for 0 and negative numbers.
    EXPECT_EQ(GetDirectorManager().GetScriptCallbacks(int16_t(derivedIndex + 100)), nullptr);
}

TEST_F(DirectorCallbackTest, AClassWithoutSomeCallbacksStopsOnlyThePassesItLacks)
{
    struct Case
    {
        const char* what;
        // Expects a table index of at least 1 and, with it, a node kept off the worker threads.
        bool hasCallbacks;
        // False only for a class that has some callbacks but not OnSetTime: the time pass stops at
        // such a node. A class with no callbacks at all lets the time through to its inputs.
        bool timeReachesInputs;
    };
    sr::Ref<StateOnlyPlayable> stateOnly = New<StateOnlyPlayable>();
    sr::Ref<Playable> plain = New<Playable>();
    sr::Ref<WrongFormPlayable> wrongForm = New<WrongFormPlayable>();
    // Holds bare pointers; the three references above keep the playables alive for the whole loop.
    const std::pair<Playable*, Case> cases[] = {
        {stateOnly.Get(), {"OnSetPlayState but no OnSetTime", true, false}},
        {plain.Get(), {"the base class: no callbacks", false, true}},
        {wrongForm.Get(), {"methods of the names with other parameters", false, true}},
    };
    for (const auto& [parent, c] : cases)
    {
        SCOPED_TRACE(c.what);
        sr::Ref<RecordingPlayable> first = New<RecordingPlayable>("first");
        sr::Ref<RecordingPlayable> second = New<RecordingPlayable>("second");
        ASSERT_TRUE(Playable::Connect(first.Get(), parent));
        ASSERT_TRUE(Playable::Connect(second.Get(), parent));
        EXPECT_EQ(NodeOf(parent).GetScriptCallbacksIndex() >= 1, c.hasCallbacks);
        EXPECT_EQ(NodeOf(parent).CanRunOnWorkerThread(), !c.hasCallbacks);
        TakeCalls();
        parent->set_time(3.0);
        const std::vector<std::string> timeCalls =
            c.timeReachesInputs ? std::vector<std::string>{"first time 3.000000", "second time 3.000000"}
                                : std::vector<std::string>{};
        EXPECT_EQ(TakeCalls(), timeCalls);
        parent->set_state(PlayState::Paused);
        std::vector<std::string> expected{"first state 0", "second state 0"};
        // Goes to the front because a parent is called before its inputs.
        if (c.hasCallbacks)
            expected.insert(expected.begin(), "state only 0");
        EXPECT_EQ(TakeCalls(), expected) << "the state reaches every input";
        EXPECT_EQ(parent->get_state(), PlayState::Paused);
        // The inputs go first, so that setting the state back reaches the parent alone. The call
        // this may log is then discarded.
        parent->ClearInputs();
        parent->set_state(PlayState::Playing);
        TakeCalls();
    }
}

TEST_F(DirectorCallbackTest, ACallbackThatRaisesIsLoggedAndThePassGoesOn)
{
    sr::Ref<ThrowingPlayable> root = New<ThrowingPlayable>();
    sr::Ref<RecordingPlayable> child = New<RecordingPlayable>("child");
    ASSERT_TRUE(Playable::Connect(child.Get(), root.Get()));
    ScriptGraphPlayer& player = NewPlayer();
    player.Play(&NodeOf(root.Get()));
    GetDirectorManager().RunPhase(kDirectorPhaseUpdate);
    const std::string frame = " 0 0.000000 0.000000 0.000000";
    // The child is prepared twice, at binding and in the phase, and processed once, although root
    // raised before it each time. The graph was not advanced, so the frame is all zeros.
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"child prepare" + frame, "child prepare" + frame,
                                                     "child process" + frame + " none"}));
    size_t prepareErrors = 0, processErrors = 0;
    for (const CapturedLogMessage& message : m_Log.GetMessages())
    {
        // The comparison adds 1 for each message holding the text and 0 for the rest.
        prepareErrors += message.message.find("prepare went wrong") != std::string::npos;
        processErrors += message.message.find("process went wrong") != std::string::npos;
    }
    EXPECT_EQ(prepareErrors, 2u) << "at binding and in the phase";
    EXPECT_EQ(processErrors, 1u);
}

TEST_F(DirectorCallbackTest, APlayableReleasedInItsOwnCallbackIsFreedAtTheNextPhase)
{
    sr::Ref<RecordingPlayable> root = New<RecordingPlayable>("root");
    sr::Ref<SelfReleasingPlayable> releasing = New<SelfReleasingPlayable>();
    sr::Ref<RecordingPlayable> child = New<RecordingPlayable>("child");
    ASSERT_TRUE(Playable::Connect(child.Get(), releasing.Get()));
    ASSERT_TRUE(Playable::Connect(releasing.Get(), root.Get()));
    ::Playable* releasingNode = &NodeOf(releasing.Get());
    DirectorManager& manager = GetDirectorManager();
    ScriptGraphPlayer& player = NewPlayer();
    player.Play(&NodeOf(root.Get()));
    // Drops the prepare calls made while binding, so the next comparison holds the phase alone.
    TakeCalls();

    // The phase lists the new script playables, then its process pass reaches the releasing one,
    // whose callback also drops the script's only reference; the call holds the object to its end.
    SelfReleasingPlayable::holder = &releasing;
    manager.RunPhase(kDirectorPhaseUpdate);
    EXPECT_TRUE(releasing == nullptr);
    const std::string frame = " 0 0.000000 0.000000 0.000000";
    // The releasing class has no PrepareFrame, so it logs nothing in the first walk, yet the walk
    // still reaches its child.
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"root prepare" + frame, "child prepare" + frame,
                                                     "root process" + frame + " none", "releasing process",
                                                     "child process" + frame + " none"}))
        << "the pass goes on into the released node's inputs";
    // A reference to the manager's own list, so the search after the next phase sees the updated
    // contents. The node's address is only compared, since by then the node is freed.
    const dynamic_array<::Playable*>& listed = manager.GetScriptPlayables();
    EXPECT_NE(std::find(listed.begin(), listed.end(), releasingNode), listed.end()) << "freed only at the next phase";

    manager.RunPhase(kDirectorPhaseUpdate);
    EXPECT_EQ(std::find(listed.begin(), listed.end(), releasingNode), listed.end());
    EXPECT_TRUE(root->GetInput(0) == nullptr) << "no node holds the freed one";
    EXPECT_TRUE(child->GetOutput(0) == nullptr);
    // The child is no longer called: its only path to root went through the freed node.
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"root prepare" + frame, "root process" + frame + " none"}));
}

TEST_F(DirectorCallbackTest, AGraphWhoseRootIsReleasedIsOnlyAdvancedFromTheNextPhaseOn)
{
    sr::Ref<RecordingPlayable> root = New<RecordingPlayable>("root");
    sr::Ref<RecordingPlayable> child = New<RecordingPlayable>("child");
    ASSERT_TRUE(Playable::Connect(child.Get(), root.Get()));
    ScriptGraphPlayer& player = NewPlayer();
    player.Play(&NodeOf(root.Get()));
    DirectorManager& manager = GetDirectorManager();
    // Taken while the graph is playing, to show later that losing its root does not take the graph
    // off the manager's list.
    const int32_t registered = manager.GetRegisteredGraphCount();
    root->Dispose();
    TakeCalls();
    manager.RunPhase(kDirectorPhaseUpdate); // frees the root
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{})) << "a released root is called no more";
    ASSERT_NE(player.GetGraph(), nullptr);
    // The slot stays and holds null, so a walk over the roots has to accept null entries.
    EXPECT_EQ(player.GetGraph()->m_Roots[0], nullptr) << "the graph holds no freed root";
    manager.RunPhase(kDirectorPhaseUpdate);
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{}));
    EXPECT_EQ(manager.GetRegisteredGraphCount(), registered);
    EXPECT_TRUE(child->GetOutput(0) == nullptr);
}

TEST_F(DirectorCallbackTest, APlayableMadeOutsideAPhaseIsListedAtTheNextAndClearingDestroysEveryOne)
{
    DirectorManager& manager = GetDirectorManager();
    // Starts from an empty list, so that the size of 1 below counts this test's playable alone.
    manager.ClearScriptState();
    sr::Ref<RecordingPlayable> playable = New<RecordingPlayable>("made");
    ::Playable* node = &NodeOf(playable.Get());
    EXPECT_TRUE(manager.GetScriptPlayables().empty());
    manager.RunPhase(kDirectorPhaseUpdate);
    ASSERT_EQ(manager.GetScriptPlayables().size(), 1u);
    EXPECT_EQ(manager.GetScriptPlayables()[0], node);

    // The node is destroyed while the script still holds its object. The object's handle must be
    // zeroed along with it, or a later Dispose would reach a freed node.
    manager.ClearScriptState();
    EXPECT_TRUE(manager.GetScriptPlayables().empty());
    EXPECT_TRUE(playable == nullptr) << "its script object reads as released";
    EXPECT_EQ(playable->m_Ptr, sr::IntPtr{});
    EXPECT_EQ(manager.GetScriptCallbacks(1), nullptr) << "the table is emptied";
}

} // namespace
