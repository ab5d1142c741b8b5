// The script methods audio calls back, looked up in the loaded script assemblies: one the scripts
// lack is logged with its assembly, namespace and class and left empty, and the record is looked
// up again when the script classes are rebuilt.
#include "Runtime/Audio/AudioScriptMethods.h"

#include <gtest/gtest.h>

#include "Host/ScriptRuntime/Core/Reflect.h"
#include "Runtime/Audio/AudioTestFixture.h"
#include "Runtime/Scripting/AssemblyManager.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"

namespace AudioScriptMethodsTesting {

constexpr const char* kBareClipAssembly = "AudioBareClipTest.dll";

// A clip class of the engine's name without the clip's callbacks.
class BareAudioClip final : public sr::Object
{
    KV_CLASS(BareAudioClip, sr::Object)
};
KV_REFLECT(BareAudioClip, "KolviEngine", "AudioClip", kBareClipAssembly) {}

namespace {

class AudioScriptMethodsTest : public AudioTesting::AudioModuleTest
{
};

TEST_F(AudioScriptMethodsTest, AMethodTheScriptsLackIsLoggedAndLeftEmptyUntilTheClassesAreRebuilt)
{
    ASSERT_NE(GetAudioScriptMethods().pcmReaderCallback, nullptr) << "the engine's clip has it";
    GetAssemblyManager().LoadAssemblies({kBareClipAssembly});
    // Other caches of the script classes log their own lookups as the classes are rebuilt.
    m_Log.Clear();
    const AudioScriptMethods& bare = GetAudioScriptMethods();
    EXPECT_EQ(bare.pcmReaderCallback, nullptr);
    EXPECT_EQ(bare.pcmSetPositionCallback, nullptr);
    EXPECT_EQ(bare.invokeOnAudioConfigurationChanged, nullptr);
    for (const char* missing : {"InvokePCMReaderCallback_Internal in [KolviEngine.dll]KolviEngine.AudioClip",
                                "InvokePCMSetPositionCallback_Internal in [KolviEngine.dll]KolviEngine.AudioClip",
                                "InvokeOnAudioConfigurationChanged in [KolviEngine.dll]KolviEngine.AudioSettings"})
        EXPECT_EQ(m_Log.CountMessage(std::string("Unable to find method ") + missing), 1u) << missing;
    GetAudioScriptMethods();
    EXPECT_EQ(m_Log.CountMessage(
                  "Unable to find method InvokePCMReaderCallback_Internal in [KolviEngine.dll]KolviEngine.AudioClip"),
              1u)
        << "looked up once until the classes change";

    GetAssemblyManager().LoadAssemblies({kEngineScriptAssembly});
    const AudioScriptMethods& engine = GetAudioScriptMethods();
    EXPECT_NE(engine.pcmReaderCallback, nullptr) << "looked up again with the engine's classes";
    EXPECT_NE(engine.pcmSetPositionCallback, nullptr);
    EXPECT_NE(engine.invokeOnAudioConfigurationChanged, nullptr);
}

} // namespace
} // namespace AudioScriptMethodsTesting
