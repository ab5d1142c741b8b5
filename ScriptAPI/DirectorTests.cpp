// Script playables over the engine's playable nodes: life, equality, connection checks, weights,
// the port queries and the list fills; the director player's stop.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Host/ScriptRuntime/ClassLib/List.h"
#include "Host/ScriptRuntime/Core/RaisedForTests.h"
#include "Runtime/Animator/Director/DirectorPlayer.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Scripting/Bindings/BindingTargets.h"
#include "ScriptAPI/EngineTestFixture.h"

namespace {

using KolviEngine::Experimental::Director::Playable;
using KolviEngine::Experimental::Director::PlayState;
namespace Calls = KolviEngine::InternalCalls;

int g_StopCalls = 0;

// A director player that counts the stops that reach it.
class StopCountingPlayer : public DirectorPlayer
{
    KV_DECLARE_OBJECT_CLASS_WITH_ID(StopCountingPlayer, DirectorPlayer, 44, false)
public:
    StopCountingPlayer(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}
    void Stop() override { ++g_StopCalls; }

protected:
    ~StopCountingPlayer() override = default;
};

class DirectorScriptTest : public ScriptApiTesting::EngineTest
{
protected:
    DirectorScriptTest() : EngineTest(&RegisterClasses, {}) {}
    static void RegisterClasses(ClassRegistry& registry)
    {
        RegisterScriptingClasses(registry);
        RegisterAnimatorClasses(registry);
        RegisterClassCallbacksOf<StopCountingPlayer>(registry);
    }
    static sr::Ref<Playable> NewPlayable() { return sr::New<Playable>(); }
    // A parent with the given children as inputs, in order (null appends an empty input).
    static sr::Ref<Playable> ParentOf(std::initializer_list<Playable*> children)
    {
        sr::Ref<Playable> parent = NewPlayable();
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
    EXPECT_EQ(sr::RaisedClassName([&] { playable->Dispose(); }), "");
    std::string message;
    EXPECT_EQ(sr::RaisedClassName([&] { playable->get_inputCount(); }, &message), "System.NullReferenceException");
    EXPECT_EQ(message, "GetRef");
    EXPECT_EQ(sr::RaisedClassName([&] { Calls::Experimental_Director_Playable_GetUniqueIDInternal(nullptr); }),
              "System.NullReferenceException");
}

TEST_F(DirectorScriptTest, EachPlayableTakesTheNextIdentifierAsItsHash)
{
    sr::Ref<Playable> first = NewPlayable();
    sr::Ref<Playable> second = sr::New<Playable>(false);
    EXPECT_EQ(second->m_UniqueId, first->m_UniqueId + 1);
    EXPECT_EQ(second->GetHashCode(), second->m_UniqueId);
    EXPECT_EQ(second->m_Ptr, sr::IntPtr{}) << "no node unless asked";
}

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
    twin->m_Ptr = live->m_Ptr;
    EXPECT_TRUE(twin == live);
    EXPECT_TRUE(live->Equals(twin.Get()));
    twin->m_Ptr = sr::IntPtr{}; // the node is live's to release
}

TEST_F(DirectorScriptTest, ConnectChecksTheSourceAndTargetAndTheirPorts)
{
    sr::Ref<Playable> child = NewPlayable();
    sr::Ref<Playable> parent = NewPlayable();
    EXPECT_TRUE(Playable::Connect(child.Get(), parent.Get()));
    EXPECT_EQ(parent->get_inputCount(), 1);
    EXPECT_TRUE(parent->GetInput(0) == child);
    EXPECT_TRUE(child->GetOutput(0) == parent);

    sr::Ref<Playable> released = NewPlayable();
    released->Dispose();
    sr::Ref<Playable> other = NewPlayable();
    struct Case
    {
        const char* what;
        std::function<void()> call;
        const char* raised;
    };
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
    EXPECT_EQ(parent->get_inputCount(), 1);

    Playable::Disconnect(parent.Get(), 0);
    EXPECT_TRUE(parent->GetInput(0) == nullptr);
    EXPECT_TRUE(child->GetOutput(0) == nullptr);
}

TEST_F(DirectorScriptTest, WeightsOutsideTheInputsOrBelowZeroChangeNothing)
{
    sr::Ref<Playable> child = NewPlayable();
    sr::Ref<Playable> parent = ParentOf({child.Get()});
    EXPECT_EQ(Calls::Experimental_Director_Playable_GetInputWeightInternal(parent.Get(), 1), -1.0f);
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
    sr::Ref<Playable> parent = ParentOf({first.Get(), nullptr, second.Get()});
    sr::Ref<sr::Array<sr::Ref<Playable>>> inputs = parent->GetInputs();
    ASSERT_EQ(inputs->Count(), 3);
    EXPECT_EQ((*inputs)[0].Get(), first.Get());
    EXPECT_EQ((*inputs)[1].Get(), nullptr);
    EXPECT_EQ((*inputs)[2].Get(), second.Get());
    EXPECT_TRUE(parent->GetInput(3) == nullptr);
    EXPECT_TRUE(parent->GetInput(-1) == nullptr);
    sr::Ref<sr::Array<sr::Ref<Playable>>> outputs = first->GetOutputs();
    ASSERT_EQ(outputs->Count(), 1);
    EXPECT_EQ((*outputs)[0].Get(), parent.Get());
    EXPECT_EQ(first->get_outputCount(), 1);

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
    for (int i = 0; i < 10; ++i)
        list->Add(marker);
    const int32_t capacity = list->Capacity();
    Calls::Experimental_Director_Playable_GetInputsInternal(parent.Get(), list.Get());
    ASSERT_EQ(list->Count(), 3);
    EXPECT_EQ(list->Capacity(), capacity);
    EXPECT_EQ((*list)[0].Get(), a.Get());
    EXPECT_EQ((*list)[2].Get(), c.Get());
    for (int32_t i = 3; i < 10; ++i)
        EXPECT_EQ(list->begin()[i].Get(), marker.Get()) << i;

    parent->GetInputs(list.Get()); // the script form clears first
    EXPECT_EQ(list->Count(), 3);
    auto empty = sr::New<sr::List<sr::Ref<Playable>>>();
    a->GetOutputs(empty.Get());
    ASSERT_EQ(empty->Count(), 1);
    EXPECT_EQ((*empty)[0].Get(), parent.Get());

    std::string message;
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
    parent->set_state(PlayState::Paused);
    EXPECT_EQ(child->get_state(), PlayState::Paused);
    parent->set_time(3.0);
    EXPECT_EQ(parent->get_time(), 0.0) << "a node without script callbacks keeps no time";
}

TEST_F(DirectorScriptTest, StopReachesTheDirectorPlayer)
{
    Kolvi::GameObject& gameObject = CreateGameObject("Player", {"Transform", "StopCountingPlayer"});
    auto* player = static_cast<KolviEngine::Experimental::Director::DirectorPlayer*>(
        ToScriptObject(gameObject.QueryComponent<StopCountingPlayer>()));
    g_StopCalls = 0;
    player->Stop();
    EXPECT_EQ(g_StopCalls, 1);
    EXPECT_EQ(sr::RaisedClassName([] { Calls::Experimental_Director_DirectorPlayer_Stop(nullptr); }),
              "System.NullReferenceException");
}

} // namespace
