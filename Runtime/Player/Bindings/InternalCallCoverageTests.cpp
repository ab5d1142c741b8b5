// Every row of the internal-call table, called once through its script-side slot with neutral
// arguments on a started player: a row with an engine side may raise what its arguments deserve
// (a null reference, mostly), but never MissingMethodException, and nothing crashes. The rows that
// still raise it are listed below by class; each family that gets its engine side shrinks the list.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Host/ScriptRuntime/Core/GCHandle.h"
#include "Host/ScriptRuntime/Core/RaisedForTests.h"
#include "Runtime/Player/Bindings/NeutralInternalCalls.h"
#include "Runtime/Player/Initialization/PlayerScriptTestFixture.h"
#include "ScriptAPI/Animator.h"
#include "ScriptAPI/InternalCalls.h"
#include "ScriptAPI/SocialPlatforms/GameCenter.h"

namespace
{
namespace Calls = KolviEngine::InternalCalls;

struct WalkedRow
{
    const char* classPath;
    const char* method;
    const char* kind;
    void (*call)();
};

const WalkedRow kWalkedRows[] = {
#define KV_ICALL(Kind_, ClassId_, ClassPath_, Method_, Params_, Ret_, CppParams_)                                 \
    {ClassPath_, #Method_, #Kind_, [] { (void)CallWithNeutralArguments(Calls::ClassId_##_##Method_); }},
#include "ScriptAPI/InternalCalls.def"
#undef KV_ICALL
};

// The rows without an engine side yet, by class, as the walk must find them: every bridge family
// and every module has its engine side now, so none.
const std::map<std::string, int> kOpenRows = {};

// Rows that end the process when called on the main thread; another thread's call only returns.
const std::set<std::string> kEndsTheProcessOnTheMainThread = {
    "UnhandledExceptionHandler::NativeUnhandledExceptionHandler",
};

// The class of what the row raised ("" for nothing) and its message.
std::string CallRow(const WalkedRow& row, const std::string& name, std::string& message)
{
    if (!kEndsTheProcessOnTheMainThread.contains(name))
        return sr::RaisedClassName(row.call, &message);
    std::string raised;
    std::thread([&] { raised = sr::RaisedClassName(row.call, &message); }).join();
    return raised;
}

class InternalCallCoverageTest : public PlayerScriptTest
{
};

TEST_F(InternalCallCoverageTest, EveryRowIsCalledOnceAndOnlyTheOpenRowsRaiseMissingMethod)
{
    StartPlayer(MinimalPlayerData());
    ASSERT_TRUE(IsRuntimeInitialized());

    std::map<std::string, int> open;
    std::vector<std::string> missingWithEngineSide;
    size_t withEngineSide = 0;
    for (const WalkedRow& row : kWalkedRows)
    {
        const std::string name = std::string(row.classPath) + "::" + row.method;
        SCOPED_TRACE(name);
        std::string message;
        const std::string raised = CallRow(row, name, message);
        const bool later = std::string(row.kind).starts_with("LATER");
        withEngineSide += !later;
        if (raised != "System.MissingMethodException")
        {
            EXPECT_FALSE(later) << "a row with no engine side answered: " << raised;
            EXPECT_NE(message, "not implemented") << "its module's engine side is not linked in";
            continue;
        }
        ++open[row.classPath];
        if (!later)
            missingWithEngineSide.push_back(name);
    }
    EXPECT_EQ(std::size(kWalkedRows), 875u);
    EXPECT_EQ(withEngineSide, 875u);
    EXPECT_EQ(missingWithEngineSide, std::vector<std::string>{});
    EXPECT_EQ(open, kOpenRows);
}

// The walk's Game Center calls leave script objects in the class's statics. They must go while
// the player shuts down: released after its memory is gone, they could not give it back.
TEST_F(InternalCallCoverageTest, TheGameCenterClassReleasesWhatItHoldsWhenThePlayerShutsDown)
{
    namespace GameCenter = KolviEngine::SocialPlatforms::GameCenter;
    StartPlayer(MinimalPlayerData());
    ASSERT_TRUE(IsRuntimeInitialized());
    Calls::SocialPlatforms_GameCenter_GameCenterPlatform_Internal_Authenticate(); // answers "not signed in" at once
    sr::GCHandle localUser = sr::kInvalidGCHandle;
    {
        sr::PoolScope pool;
        localUser = sr::NewGCHandle(GameCenter::GameCenterPlatform::get_localUser().Get(), sr::GCHandleKind::Weak);
    }
    ASSERT_TRUE(sr::GetGCHandleTarget(localUser)) << "the class holds its local user while the player runs";
    AppCleanup();
    EXPECT_FALSE(sr::GetGCHandleTarget(localUser));
    sr::FreeGCHandle(localUser);
}
} // namespace
