/*
 * Drives the state machine with states that write each call into their owner's list, so a test
 * compares one list to check both which operations ran and in what order. The fixture holds owner,
 * machine and states, and every test gets a new one.
 */
#include "Game/Platform/Runtime/StateMachine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Host/ScriptRuntime/Core/RaisedForTests.h"

namespace GamePlatform {
namespace {

struct RoundOwner
{
    std::vector<std::string> calls;
};

// Records every call with its name into the owner.
class RecordingState : public State<RoundOwner>
{
public:
    explicit RecordingState(std::string name) : m_Name(std::move(name)) {}
    void Enter(RoundOwner& owner) override { owner.calls.push_back(m_Name + ".Enter"); }
    void Execute(RoundOwner& owner) override { owner.calls.push_back(m_Name + ".Execute"); }
    void Exit(RoundOwner& owner) override { owner.calls.push_back(m_Name + ".Exit"); }

private:
    std::string m_Name;
};

using Calls = std::vector<std::string>;

class StateMachineTest : public ::testing::Test
{
protected:
    RoundOwner m_Owner;
    // The machine keeps a reference to the owner and plain pointers to the states, so the fixture
    // must hold them while it is used.
    StateMachine<RoundOwner> m_Machine{m_Owner};
    RecordingState m_Betting{"Betting"};
    RecordingState m_Spinning{"Spinning"};
    RecordingState m_Global{"Global"};
};

TEST_F(StateMachineTest, AChangeExitsTheOldStateEntersTheNewOneAndRemembersTheOld)
{
    m_Machine.SetCurrentState(&m_Betting);
    EXPECT_TRUE(m_Owner.calls.empty()) << "set-up calls no state operation";
    m_Machine.ChangeState(&m_Spinning);
    EXPECT_EQ(m_Owner.calls, (Calls{"Betting.Exit", "Spinning.Enter"}));
    EXPECT_EQ(m_Machine.GetCurrentState(), &m_Spinning);
    EXPECT_EQ(m_Machine.GetPreviousState(), &m_Betting);

    m_Owner.calls.clear();
    // Reverting is a normal change, so Spinning becomes the previous state and a second revert
    // would go back to it.
    m_Machine.RevertToPreviousState();
    EXPECT_EQ(m_Owner.calls, (Calls{"Spinning.Exit", "Betting.Enter"}));
    EXPECT_EQ(m_Machine.GetCurrentState(), &m_Betting);
    EXPECT_EQ(m_Machine.GetPreviousState(), &m_Spinning);
}

TEST_F(StateMachineTest, AChangeToTheCurrentStateExitsAndEntersIt)
{
    // No state is current yet, so this change calls no Exit.
    m_Machine.ChangeState(&m_Betting);
    m_Machine.ChangeState(&m_Betting);
    EXPECT_EQ(m_Owner.calls, (Calls{"Betting.Enter", "Betting.Exit", "Betting.Enter"}));
    EXPECT_EQ(m_Machine.GetPreviousState(), &m_Betting);
}

TEST_F(StateMachineTest, RevertingRightAfterConstructionFails)
{
    EXPECT_EQ(sr::RaisedClassName([this] { m_Machine.RevertToPreviousState(); }), "System.NullReferenceException");
    EXPECT_EQ(m_Machine.GetCurrentState(), nullptr);
    // Nothing was current to exit, and the null state raises before any Enter.
    EXPECT_TRUE(m_Owner.calls.empty());
}

TEST_F(StateMachineTest, UpdateRunsTheGlobalStateFirstThenTheCurrentOne)
{
    m_Machine.SetGlobalState(&m_Global);
    m_Machine.Update();
    EXPECT_EQ(m_Owner.calls, (Calls{"Global.Execute"}));
    m_Machine.SetCurrentState(&m_Spinning);
    m_Machine.Update();
    // The list was not cleared: its first entry is from the Update without a current state.
    EXPECT_EQ(m_Owner.calls, (Calls{"Global.Execute", "Global.Execute", "Spinning.Execute"}));
}

TEST(TimedStateTest, KeepsItsDuration)
{
    EXPECT_EQ(TimedState<RoundOwner>(2.5f).GetDuration(), 2.5f);
}

} // namespace
} // namespace GamePlatform
