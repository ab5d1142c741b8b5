#pragma once
// Test support: the platform library's behaviours in the running engine over recording engine
// sides of the audio calls (ScriptAPI/Audio/AudioTestSupport.h), or over the audio module's engine
// side when asked, with frames of 50 ms that advance the frame clock and the sources' clock alike
// (with the audio module: one audio update after each frame, as the player loop runs it).
#include <gtest/gtest.h>

#include <memory>

#include "Game/Platform/Threads/HostBehaviours.h"
#include "Runtime/Audio/AudioManagerTestSupport.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Audio/Bindings/AudioBindings.h"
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
    enum class Audio
    {
        StandIns,
        Engine,
    };

    explicit SoundEngineTest(std::vector<std::string> assemblies = {kPlatformAssembly}, Audio audio = Audio::StandIns)
        : EngineTest(audio == Audio::Engine ? &RegisterEngineAudioClasses : &RegisterClasses, std::move(assemblies)),
          m_EngineAudio(audio == Audio::Engine ? std::make_unique<EngineAudio>() : nullptr)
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
    static void RegisterEngineAudioClasses(ClassRegistry& registry)
    {
        RegisterScriptingClasses(registry);
        RegisterUserBehaviourClass(registry);
        RegisterAudioClasses(registry);
    }
    void RunFrames(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            AudioTesting::g_Seconds += kFrameSeconds;
            m_Frames.RunFrame(kFrameSeconds);
            if (m_EngineAudio)
                m_EngineAudio->manager->Update(kFrameSeconds);
        }
    }
    // The audio calls made since the last look.
    static std::vector<std::string> TakenCalls()
    {
        std::vector<std::string> taken = std::move(AudioTesting::g_Calls);
        AudioTesting::g_Calls.clear();
        return taken;
    }

    // The audio module's manager over the process's capture devices, in place for the test.
    struct EngineAudio
    {
        EngineAudio() { LinkAudioInternalCalls(); }
        AudioTesting::UseEngineAudio use;
        AudioTesting::ScopedAudioManager manager;
    };

    FrameDriver m_Frames;
    std::unique_ptr<EngineAudio> m_EngineAudio;
};

} // namespace GamePlatform
