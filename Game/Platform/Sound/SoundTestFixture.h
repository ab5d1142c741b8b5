#pragma once
// Test support: the platform library's behaviours in the running engine over recording engine
// sides of the audio calls (ScriptAPI/Audio/AudioTestSupport.h), with frames of 50 ms that advance
// the frame clock and the sources' clock alike.
#include <gtest/gtest.h>

#include "Game/Platform/Threads/HostBehaviours.h"
#include "Runtime/Core/Behaviours/DelayedCallManager.h"
#include "Runtime/Scripting/Behaviours/UserBehaviour.h"
#include "ScriptAPI/Audio/AudioTestSupport.h"
#include "ScriptAPI/EngineTestFixture.h"
#include "Testing/FrameDriver.h"

namespace GamePlatform {

class SoundEngineTest : public ScriptApiTesting::EngineTest
{
protected:
    static constexpr double kFrameSeconds = 0.05;

    explicit SoundEngineTest(std::vector<std::string> assemblies = {kPlatformAssembly})
        : EngineTest(&RegisterClasses, std::move(assemblies))
    {
        AudioTesting::InstallRecordingAudio();
        AudioTesting::g_Seconds = 0;
        AudioTesting::g_Calls.clear();
    }
    ~SoundEngineTest() override { GetDelayedCallManager().ClearQueue(); }

    static void RegisterClasses(ClassRegistry& registry)
    {
        RegisterScriptingClasses(registry);
        RegisterUserBehaviourClass(registry);
        AudioTesting::RegisterAudioStandIns(registry);
    }
    void RunFrames(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            AudioTesting::g_Seconds += kFrameSeconds;
            m_Frames.RunFrame(kFrameSeconds);
        }
    }
    // The audio calls made since the last look.
    static std::vector<std::string> TakenCalls()
    {
        std::vector<std::string> taken = std::move(AudioTesting::g_Calls);
        AudioTesting::g_Calls.clear();
        return taken;
    }

    FrameDriver m_Frames;
};

} // namespace GamePlatform
