#pragma once
// What a mixer becomes when it plays: one kit channel group per group of its constant with the
// group's effect units and fader, a muted group for silenced traffic, side-chain buffers between
// sends and their targets, and the value arrays the per-frame update interpolates and applies
// (only changed values reach the kit). Built, updated and torn down on the main thread; the
// units run on the kit's mixer thread and share FaderState and EffectRuntime with it.
#include <cstdint>

#include "Runtime/Audio/mixer/AudioMixerConstant.h"
#include "Runtime/Audio/mixer/AudioMixerUnits.h"

namespace soundkit {
class ChannelGroup;
class System;
} // namespace soundkit

struct AudioMixerRuntime
{
    // The constant must have passed ValidateAudioMixerConstant.
    static AudioMixerRuntime* Create(const AudioMixerConstant& constant, soundkit::System& system,
        pelvaro::memory::Allocator& allocator, int32_t startSnapshot, bool suspensionEnabled);
    static void Destroy(AudioMixerRuntime* runtime, const AudioMixerConstant& constant, soundkit::System& system,
        pelvaro::memory::Allocator& allocator);
    static soundkit::ChannelGroup* GetGroupChannelGroup(const AudioMixerConstant& constant, const AudioMixerRuntime& runtime,
        const GUID& guid);
    static void AttachOutput(AudioMixerRuntime& runtime, soundkit::ChannelGroup* target);
    static void SetGroupSilenced(const AudioMixerConstant& constant, AudioMixerRuntime& runtime, uint32_t group, bool silenced);
    static void InitFaderMeter(FaderState& state, float sampleRate);

    // One frame: the transition advanced by step seconds, overrides laid over it, the changed values
    // pushed to the kit, then the suspension test against the threshold (a power ratio).
    static void Update(const AudioMixerConstant& constant, AudioMixerRuntime& runtime, soundkit::System& system, float step,
        float suspendThreshold);
    static void BeginTransition(AudioMixerRuntime& runtime, int32_t snapshot, float seconds);
    static void UpdateEffectBypass(const AudioMixerConstant& constant, AudioMixerRuntime& runtime);
    static void SetSuspended(AudioMixerRuntime& runtime, soundkit::System& system, bool suspend);
    static bool IsAnythingPlaying(soundkit::System& system, soundkit::ChannelGroup* group);
    static void SetExposedValue(AudioMixerRuntime& runtime, uint32_t exposed, float value);
    static void ClearExposedValue(AudioMixerRuntime& runtime, uint32_t exposed);
    static void ClearExposedValues(const AudioMixerConstant& constant, AudioMixerRuntime& runtime);
    // The value of a transition type from a to b at progress p (0 for an unknown type).
    static float EvaluateTransition(uint32_t type, float a, float b, float progress);

    soundkit::ChannelGroup** groupChannelGroups = nullptr;
    soundkit::Unit** faderUnits = nullptr;
    FaderState* embeddedFaderStates = nullptr;
    FaderState* faderStates = nullptr;
    EffectRuntime* effects = nullptr;
    uint32_t valueCount = 0;
    float* startValues = nullptr;
    float* currentValues = nullptr;
    float* appliedValues = nullptr;
    uint8_t* changed = nullptr;
    float* exposedValues = nullptr;
    float transitionProgress = 1;
    float transitionTime = 0;
    int32_t currentSnapshot = 0;
    uint8_t* silenced = nullptr;
    soundkit::ChannelGroup* muteGroup = nullptr;
    float* sideChainBuffers = nullptr;
    const AudioMixerConstant* constant = nullptr;
};
