#pragma once
// The built-in effect filters beside the low-pass one, each over its kit unit: high-pass (165,
// unit type 5), chorus (166, type 12), echo (168, type 6) and distortion (170, type 8). Each stores
// its fields after Behaviour's, clamps them in CheckConsistency (NaN to the lower bound) and sends
// them, in the order of the kit's parameter indices, when it is enabled or woken (Update), never per
// frame; and the reverb filter (164, type 17). Main thread.
#include <cstdint>

#include "Runtime/Audio/AudioFilter.h"

class AudioHighPassFilter : public AudioFilter
{
    KV_DECLARE_OBJECT_CLASS(AudioHighPassFilter, AudioFilter)
    KV_DECLARE_OBJECT_TRANSFER
public:
    AudioHighPassFilter(MemoryLabel label, ObjectCreationMode mode);
    void Reset() override;
    void CheckConsistency() override;
    void Update() override;

    float m_CutoffFrequency = 5000.0f;
    float m_HighpassResonanceQ = 1.0f;

protected:
    ~AudioHighPassFilter() override = default;
};

class AudioChorusFilter : public AudioFilter
{
    KV_DECLARE_OBJECT_CLASS(AudioChorusFilter, AudioFilter)
    KV_DECLARE_OBJECT_TRANSFER
public:
    AudioChorusFilter(MemoryLabel label, ObjectCreationMode mode);
    void Reset() override;
    void CheckConsistency() override;
    void Update() override;

    float m_DryMix = 0.5f;
    float m_WetMix1 = 0.5f;
    float m_WetMix2 = 0.5f;
    float m_WetMix3 = 0.5f;
    float m_Delay = 40.0f; // milliseconds
    float m_Rate = 0.8f;   // hertz
    float m_Depth = 0.03f;

protected:
    ~AudioChorusFilter() override = default;
};

// Stored wet before dry, unlike the kit's parameter order (delay 0, decay 1, dry 3, wet 4).
class AudioEchoFilter : public AudioFilter
{
    KV_DECLARE_OBJECT_CLASS(AudioEchoFilter, AudioFilter)
    KV_DECLARE_OBJECT_TRANSFER
public:
    AudioEchoFilter(MemoryLabel label, ObjectCreationMode mode);
    void Reset() override;
    void CheckConsistency() override;
    void Update() override;

    uint32_t m_Delay = 500; // milliseconds
    float m_DecayRatio = 0.5f;
    float m_WetMix = 1.0f;
    float m_DryMix = 1.0f;

protected:
    ~AudioEchoFilter() override = default;
};

class AudioDistortionFilter : public AudioFilter
{
    KV_DECLARE_OBJECT_CLASS(AudioDistortionFilter, AudioFilter)
    KV_DECLARE_OBJECT_TRANSFER
public:
    AudioDistortionFilter(MemoryLabel label, ObjectCreationMode mode);
    void Reset() override;
    void CheckConsistency() override;
    void Update() override;

    float m_DistortionLevel = 0.5f;

protected:
    ~AudioDistortionFilter() override = default;
};

// The SFX reverb (unit type 17): fourteen kit parameters. A preset of 26 or less overwrites the
// room, decay, reflection and reverb fields from the room presets (AudioReverbZone.h) before they
// are sent; the dry level, the room rolloff and the reflections delay stay the user's.
class AudioReverbFilter : public AudioFilter
{
    KV_DECLARE_OBJECT_CLASS(AudioReverbFilter, AudioFilter)
    KV_DECLARE_OBJECT_TRANSFER
public:
    static constexpr int32_t kUserPreset = 27;

    AudioReverbFilter(MemoryLabel label, ObjectCreationMode mode);
    void Reset() override;
    void CheckConsistency() override;
    // The preset, then parameters 0 to 13 in order.
    void Update() override;
    void ApplyPreset();

    float m_DryLevel = 0;
    float m_Room = 0;
    float m_RoomHF = 0;
    // Stored only: it drives nothing.
    float m_RoomRolloff = 10;
    float m_DecayTime = 1;
    float m_DecayHFRatio = 0.5f;
    float m_ReflectionsLevel = -10000;
    float m_ReverbLevel = 0;
    float m_ReverbDelay = 0.04f;
    float m_Diffusion = 100;
    float m_Density = 100;
    float m_HFReference = 5000;
    float m_RoomLF = 0;
    float m_LFReference = 250;
    float m_ReflectionsDelay = 0;
    int32_t m_ReverbPreset = kUserPreset;

protected:
    ~AudioReverbFilter() override = default;
};
