#pragma once
// For the audio module's tests: the object model with the audio classes (and the rigid body), the real engine sides of
// the audio calls, an audio manager of the test's own over its own capture devices, and audio
// updates of chosen lengths (the player's frames in place).
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "Host/SoundKit/CaptureDevice.h"
#include "Host/SoundKit/DspUnit.h"
#include "Host/SoundKit/SoundSystem.h"
#include "Host/SoundKit/WaveFile.h"
#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioManagerTestSupport.h"
#include "Runtime/Scripting/Behaviours/UserBehaviour.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Audio/Bindings/AudioBindings.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Physics/Rigidbody.h"
#include "ScriptAPI/Audio/Audio.h"
#include "ScriptAPI/EngineTestFixture.h"

namespace AudioTesting {

class AudioModuleTest : public ScriptApiTesting::EngineTest
{
protected:
    AudioModuleTest() : EngineTest(&RegisterClasses, {})
    {
        LinkAudioInternalCalls();
    }
    // With script behaviours of the test's own assemblies.
    explicit AudioModuleTest(std::vector<std::string> scriptAssemblies)
        : EngineTest(&RegisterClassesWithBehaviours, std::move(scriptAssemblies))
    {
        LinkAudioInternalCalls();
    }

    static void RegisterClasses(ClassRegistry& registry)
    {
        RegisterScriptingClasses(registry);
        RegisterAudioClasses(registry);
        // Listeners under a rigid body push in fixed steps.
        RegisterClassCallbacksOf<Rigidbody>(registry);
    }

    static void RegisterClassesWithBehaviours(ClassRegistry& registry)
    {
        RegisterClasses(registry);
        RegisterUserBehaviourClass(registry);
    }

    void Advance(double seconds) { m_Manager->Update(seconds); }
    void AddTone(const char* name, double frequency, int32_t rate = 16000)
    {
        m_Devices.Add(std::make_shared<soundkit::ToneSource>(name, frequency, rate));
    }
    // A script clip of one channel, kept by the test's pool.
    static KolviEngine::AudioClip* Clip(const char* name, int32_t samples, int32_t frequency, int32_t channels = 1,
                                        bool stream = false)
    {
        return sr::Autorelease(KolviEngine::AudioClip::Create(Text(name), samples, channels, frequency, stream));
    }
    // A source on a new game object, added as script code adds it.
    static KolviEngine::AudioSource* Source()
    {
        return sr::Autorelease(NewGameObject("Speaker")->AddComponent<KolviEngine::AudioSource>());
    }
    size_t Logged(const std::string& message) const { return m_Log.CountMessage(message); }

    // A filter's kit parameter as its unit holds it (-1, and a failure, without a unit).
    static float KitParameter(const AudioFilter& filter, int32_t index)
    {
        float value = -1;
        EXPECT_NE(filter.GetDSP(), nullptr);
        if (filter.GetDSP())
        {
            EXPECT_EQ(filter.GetDSP()->GetParameter(index, value), soundkit::kOk);
        }
        return value;
    }
    // Plays mono float samples at 44,100 Hz on the kit in the group.
    static void PlayFloats(soundkit::System& kit, const std::vector<float>& samples, soundkit::ChannelGroup* group)
    {
        const auto bytes = uint32_t(samples.size() * sizeof(float));
        auto sound = kit.CreateSound(soundkit::SoundInfo{1, 44100, soundkit::kFormatFloat, bytes, false});
        std::span<uint8_t> first, second;
        ASSERT_TRUE(sound->Lock(0, bytes, first, second));
        std::memcpy(first.data(), samples.data(), first.size());
        sound->Unlock();
        std::shared_ptr<soundkit::Channel> channel;
        ASSERT_EQ(kit.PlaySound(sound, false, group, channel), soundkit::kOk);
    }
    // The interleaved float frames the WAV writer wrote to the path (empty, and a failure, when unreadable).
    static std::vector<float> ReadWrittenFloats(const std::string& path)
    {
        std::ifstream file(path, std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        soundkit::WaveSound wave;
        if (soundkit::DecodeWave(bytes, wave) != "" || wave.format != soundkit::kFormatFloat)
        {
            ADD_FAILURE() << "not a float WAV the writer wrote: " << path;
            return {};
        }
        std::vector<float> samples(wave.samples.size() / sizeof(float));
        std::memcpy(samples.data(), wave.samples.data(), samples.size() * sizeof(float));
        return samples;
    }

    // Runs the scene on a manager of its own over the WAV writer and answers the left channel of
    // what it wrote; the fixture's manager is the table's again afterwards.
    std::vector<float> RecordLeft(const std::function<void(AudioManager&)>& scene)
    {
        const std::filesystem::path folder =
            std::filesystem::temp_directory_path() / ("kolvi-audio-mix-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        const std::string path = (folder / "mix.wav").string();
        {
            ScopedAudioManager manager(&m_Devices, [](AudioManager&) {}, {soundkit::kOutputWavWriter, path});
            scene(*manager);
            manager->GetKitSystem()->FlushOutput();
        }
        // The fixture's manager is the table's again.
        SetAudioManager(&*m_Manager);
        const std::vector<float> interleaved = ReadWrittenFloats(path);
        std::filesystem::remove_all(folder);
        std::vector<float> left(interleaved.size() / 2);
        for (size_t i = 0; i < left.size(); ++i)
            left[i] = interleaved[2 * i];
        return left;
    }

    soundkit::CaptureDevices m_Devices;
    ScopedAudioManager m_Manager{&m_Devices};
};

} // namespace AudioTesting
