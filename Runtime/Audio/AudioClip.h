#pragma once
// SampleClip (class 271) and AudioClip (class 83): the asset that holds a sound. Least form: the
// format facts and load settings a clip carries, and clips whose sound is made at run time (by a
// script's AudioClip.Create, or adopted from the microphone's recording), with their length and
// format queries, their channels for playback and the reading and writing of their samples.
// Clips loaded from the player's files get their sound with the audio subsystem's loading.
#include <cstdint>
#include <memory>

#include "Runtime/Core/Objects/NamedObject.h"

namespace soundkit {
class Channel;
class Sound;
} // namespace soundkit
class ClassRegistry;

enum AudioClipLoadType : int32_t
{
    kDecompressOnLoad = 0,
    kCompressedInMemory = 1,
    kStreaming = 2,
};

class SampleClip : public NamedObject
{
    KV_DECLARE_OBJECT_CLASS(SampleClip, NamedObject)
public:
    SampleClip(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    int32_t GetCompressionFormat() const { return m_CompressionFormat; }
    int32_t GetLoadType() const { return m_LoadType; }

protected:
    ~SampleClip() override = default;

    int32_t m_Frequency = 0;
    int32_t m_Channels = 0;
    int32_t m_BitsPerSample = 0;
    bool m_IsTrackerFormat = false;
    float m_Length = 0;
    int32_t m_LoadType = kDecompressOnLoad;
    int32_t m_SubsoundIndex = 0;
    bool m_PreloadAudioData = true;
    bool m_LoadInBackground = false;
    bool m_Legacy3D = false;
    int32_t m_CompressionFormat = 0;
    std::shared_ptr<soundkit::Sound> m_Sound;
};

// What a clip whose samples come from elsewhere than the player's files carries.
struct LegacyClipData
{
    int32_t format = 0; // the kit sample format
    bool isUserClip = false;
    int32_t userLengthSamples = 0;
    bool userStream = true;
};

class AudioClip : public SampleClip
{
    KV_DECLARE_OBJECT_CLASS(AudioClip, SampleClip)
public:
    AudioClip(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    // A script's clip of float samples (length in frames); a streamed one is played through its
    // script callbacks and can not be read or written. False while audio is disabled.
    bool CreateUserSound(const char* name, int32_t lengthFrames, int32_t channels, int32_t frequency, bool stream);
    // Adopts a sound the audio manager made (the microphone's recording). False while audio is
    // disabled.
    bool SetSoundFromKit(std::shared_ptr<soundkit::Sound> sound);
    void ReleaseSound();

    // Without a legacy block the stored facts answer; with one, the sound does.
    uint32_t GetSampleCount() const;
    float GetLengthSeconds() const;
    int32_t GetChannelCount() const;
    uint32_t GetFrequency() const;

    // Interleaved floats; counts and offsets are in frames (Runtime/Audio/sound/SoundHandleAPI.h).
    bool GetData(float* samples, uint32_t frames, uint32_t offset) const;
    bool SetData(const float* samples, uint32_t frames, uint32_t offset);

    // A channel of the clip's sound, paused as asked; null without a sound or audio.
    std::shared_ptr<soundkit::Channel> CreateChannel(bool paused) const;

    void Cleanup() override;

protected:
    ~AudioClip() override;

private:
    void InitLegacy();

    std::unique_ptr<LegacyClipData> m_Legacy;
};

void RegisterAudioClipClasses(ClassRegistry& registry);
