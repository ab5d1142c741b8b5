#pragma once
// For tests: an audio manager of the test's own in the managers table for its scope, its settings
// at their defaults (or as the test sets them before the start), over the test's capture devices,
// started on the no-sound output unless the test names another.
#include <string>

#include "Host/SoundKit/CaptureDevice.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Core/Memory/MemoryLabels.h"

namespace AudioTesting {

// The output a test's manager starts on (the WAV writer writes to the path).
struct KitStart
{
    soundkit::OutputType output = soundkit::kOutputNoSound;
    std::string path;
};

class ScopedAudioManager
{
public:
    template <class Settings>
    ScopedAudioManager(soundkit::CaptureDevices* devices, Settings settings, KitStart start = {})
        : m_Manager(CreateObject<AudioManager>(kMemAudio))
    {
        m_Manager->Reset();
        settings(*m_Manager);
        m_Manager->SetCaptureDevices(devices);
        m_Manager->SetKitOutput(start.output, start.path);
        SetAudioManager(m_Manager);
        m_Manager->AwakeFromLoad(kDefaultAwakeFromLoad);
    }
    explicit ScopedAudioManager(soundkit::CaptureDevices* devices = nullptr)
        : ScopedAudioManager(devices, [](AudioManager&) {})
    {
    }
    ~ScopedAudioManager()
    {
        SetAudioManager(nullptr);
        Object::DestroySingle(m_Manager);
    }
    ScopedAudioManager(const ScopedAudioManager&) = delete;
    ScopedAudioManager& operator=(const ScopedAudioManager&) = delete;

    AudioManager* operator->() const { return m_Manager; }
    AudioManager& operator*() const { return *m_Manager; }

private:
    AudioManager* m_Manager;
};

} // namespace AudioTesting
