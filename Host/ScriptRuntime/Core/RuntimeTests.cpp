// Start-up order: internal calls first, then classes, the domain and the main thread.
#include <gtest/gtest.h>

#include "Host/ScriptRuntime/Core/Heap.h"
#include "Host/ScriptRuntime/Core/ICall.h"
#include "Host/ScriptRuntime/Core/Metadata.h"
#include "Host/ScriptRuntime/Core/Reflect.h"
#include "Host/ScriptRuntime/Core/Runtime.h"

namespace {

using namespace sr;

bool g_RuntimeWasUpFirst = true;

int32_t Answer()
{
    return 42;
}

TEST(Runtime, InitializationRegistersCallsFirstAndAttachesTheMainThread)
{
    RuntimeSettings settings;
    settings.registerInternalCalls = [] {
        g_RuntimeWasUpFirst = GetCurrentScriptThread() != nullptr || IsScriptingRuntimeInitialized();
        RegisterInternalCall("KolviEngine.Runtime::Answer", &Answer);
    };
    settings.arguments = {"player"};
    settings.assemblyFolder = settings.configFolder = "Data/Managed";
    Domain* domain = InitializeScriptingRuntime(settings);
    EXPECT_FALSE(g_RuntimeWasUpFirst);
    EXPECT_EQ(domain, GetScriptingDomain());
    EXPECT_TRUE(IsMainScriptThread(GetCurrentScriptThread()));
    EXPECT_NE(ResolveInternalCall("KolviEngine.Runtime::Answer()"), nullptr);
    EXPECT_NE(FindClass(GetCoreImage(), "System", "Object"), nullptr);
    EXPECT_EQ(GetRuntimeSettings().assemblyFolder, "Data/Managed");
    CleanupScriptingRuntime();
    EXPECT_EQ(GetCurrentScriptThread(), nullptr);
    EXPECT_FALSE(IsScriptingRuntimeInitialized());
}

// The clean-up gives back the blocks the main thread cached for small boxes: the engine's memory
// may be shut down before the thread ends, and a block freed then would be lost.
TEST(Runtime, CleanupGivesBackTheBlocksCachedForSmallBoxes)
{
    ASSERT_NE(InitializeScriptingRuntime(RuntimeSettings{}), nullptr);
    {
        const Ref<Box<bool>> flag = BoxValue(true);
        const Ref<Box<int32_t>> number = BoxValue(int32_t(7));
    }
    EXPECT_GE(CachedBlockCount(), 2u) << "a dropped box's block is kept for reuse";
    CleanupScriptingRuntime();
    EXPECT_EQ(CachedBlockCount(), 0u);
}

TEST(Runtime, AnInternalCallWithoutAFunctionFailsTheStart)
{
    RuntimeSettings settings;
    settings.registerInternalCalls = [] {
        RegisterInternalCall("KolviEngine.Runtime::Answer", &Answer);
        RegisterInternalCall("KolviEngine.Runtime::Missing", static_cast<int32_t (*)()>(nullptr));
    };
    EXPECT_EQ(InitializeScriptingRuntime(settings), nullptr);
    EXPECT_EQ(GetScriptingRuntimeStartFailure(), "The script runtime could not start: internal calls registered "
                                                 "without a name or a function: KolviEngine.Runtime::Missing");
    EXPECT_FALSE(IsScriptingRuntimeInitialized());
    EXPECT_EQ(GetCurrentScriptThread(), nullptr);
    EXPECT_EQ(ResolveInternalCall("KolviEngine.Runtime::Missing()"), nullptr);

    // A later start with sound registrations succeeds and clears the text.
    settings.registerInternalCalls = [] { RegisterInternalCall("KolviEngine.Runtime::Answer", &Answer); };
    EXPECT_NE(InitializeScriptingRuntime(settings), nullptr);
    EXPECT_EQ(GetScriptingRuntimeStartFailure(), "");
    CleanupScriptingRuntime();
}

} // namespace
