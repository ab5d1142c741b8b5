#pragma once
// For the audio module's tests: the object model with the audio classes (and the rigid body), the real engine sides of
// the audio calls, an audio manager of the test's own over its own capture devices, and audio
// updates of chosen lengths (the player's frames in place).
#include <memory>
#include <string>

#include "Host/SoundKit/CaptureDevice.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioManagerTestSupport.h"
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

    static void RegisterClasses(ClassRegistry& registry)
    {
        RegisterScriptingClasses(registry);
        RegisterAudioClasses(registry);
        // Listeners under a rigid body push in fixed steps.
        RegisterClassCallbacksOf<Rigidbody>(registry);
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

    soundkit::CaptureDevices m_Devices;
    ScopedAudioManager m_Manager{&m_Devices};
};

} // namespace AudioTesting
