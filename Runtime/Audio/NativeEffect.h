#pragma once
// The native effect host: the engine's own signal-processing units and those of statically linked
// plugins are written against one plain interface (NativeEffectDefinition, laid out byte for byte
// as plugins fill it). A NativeEffectHandle turns a definition into kit units: each unit gets a
// NativeEffectState the host allocates, and every kit callback becomes a call of the definition's
// function (a non-zero answer reaches the kit as kErrUnsupported; a missing function answers
// success). The audio manager keeps the handles of the plugins' definitions, refreshed by name.
// Descriptions, refreshes and unit creation run on the main thread; the callbacks run on the kit's
// mixer thread (create and release inside the kit calls that make and release units).
#include <cstdint>
#include <vector>

namespace soundkit {
class System;
class Unit;
} // namespace soundkit

struct AudioEffectState;
struct NativeEffectState;

using NativeEffectCallback = int32_t (*)(NativeEffectState* state);
using NativeEffectProcessCallback = int32_t (*)(NativeEffectState* state, float* in, float* out, uint32_t frames,
                                               int32_t inChannels, int32_t outChannels);
using NativeEffectPositionCallback = int32_t (*)(NativeEffectState* state, uint32_t position);
using NativeEffectSetFloatCallback = int32_t (*)(NativeEffectState* state, int32_t index, float value);
using NativeEffectGetFloatCallback = int32_t (*)(NativeEffectState* state, int32_t index, float* value, char* valueText);
using NativeEffectGetFloatBufferCallback = int32_t (*)(NativeEffectState* state, const char* name, float* buffer,
                                                       int32_t count);

// Definition flags.
constexpr uint64_t kNativeEffectSideChainTarget = 1;
constexpr uint64_t kNativeEffectSpatializer = 2;
// State flags: 1 and 2 copied from AudioEffectState (2: the player is paused), 4 muted, 8 side-chain target.
constexpr uint32_t kNativeEffectStateMuted = 4;
constexpr uint32_t kNativeEffectStateSideChainTarget = 8;
constexpr uint32_t kNativeEffectHostVersion = 0x10300;

struct NativeEffectParameterDefinition
{
    char name[16];
    char unit[16];
    const char* description;
    float minimum;
    float maximum;
    float defaultValue;
    float displayScale;
    float displayExponent;
    uint32_t padding;
};
static_assert(sizeof(NativeEffectParameterDefinition) == 64);

struct NativeEffectDefinition
{
    uint32_t recordSize;
    uint32_t parameterRecordSize;
    uint32_t interfaceVersion;
    uint32_t unitVersion;
    uint32_t channels;
    uint32_t parameterCount;
    uint64_t flags;
    char name[32];
    NativeEffectCallback create;
    NativeEffectCallback release;
    NativeEffectCallback reset;
    NativeEffectProcessCallback process;
    NativeEffectPositionCallback setPosition;
    NativeEffectParameterDefinition* parameters;
    NativeEffectSetFloatCallback setFloatParameter;
    NativeEffectGetFloatCallback getFloatParameter;
    NativeEffectGetFloatBufferCallback getFloatBuffer;
};
static_assert(sizeof(NativeEffectDefinition) == 136);

// A spatializer's own distance attenuation: given the distance and the source's rolloff gain,
// 0 with the gain to use in `attenuation`, anything else to keep the source's.
using NativeEffectDistanceAttenuationCallback = int32_t (*)(NativeEffectState* state, float distance,
                                                            float rolloffGain, float* attenuation);

// A spatializer unit's data: both matrices identity until the audio source writes them; the
// definition's create may set the attenuation callback.
struct NativeEffectSpatializerData
{
    float listenerMatrix[16];
    float sourceMatrix[16];
    float spatialBlend;
    float reverbZoneMix;
    float spread;
    float stereoPan;
    NativeEffectDistanceAttenuationCallback distanceAttenuation;
};
static_assert(sizeof(NativeEffectSpatializerData) == 152);

// What a definition's functions see of their unit.
struct NativeEffectState
{
    uint32_t visibleSize;
    uint32_t sampleRate;
    uint64_t currentDSPClock;
    uint64_t previousDSPClock;
    float* sideChainBuffer;
    void* effectData;
    uint32_t flags;
    uint32_t reserved;
    AudioEffectState* hostState;
    NativeEffectSpatializerData* spatializerData;
    uint32_t dspBufferLength;
    uint32_t hostVersion;
    uint64_t reserved2;
};
static_assert(sizeof(NativeEffectState) == 80);

class NativeEffectDescription;

class NativeEffectHandle
{
public:
    // A new description (count 1) of the definition.
    explicit NativeEffectHandle(const NativeEffectDefinition& definition);
    // Stands for the kit's built-in unit of the type.
    static NativeEffectHandle ForKitUnitType(int32_t type);

    // Drops the handle's reference; the description goes with its last one.
    void Release();
    // A unit of the definition, or of the kit type; null when the kit refused it. The spatializer
    // data of a spatializer unit goes to spatializerData when given.
    soundkit::Unit* CreateUnit(soundkit::System& system, void* effectData, float* sideChainBuffer,
                               NativeEffectSpatializerData** spatializerData) const;
    // Null for a kit type.
    const NativeEffectDefinition* GetDefinition() const;
    int32_t GetKitUnitType() const { return m_KitUnitType; }
    bool IsPresent() const { return m_Present; }
    void SetPresent(bool present) { m_Present = present; }

private:
    NativeEffectHandle() = default;

    NativeEffectDescription* m_Description = nullptr;
    bool m_Failed = false;
    bool m_Present = false;
    int32_t m_KitUnitType = 0;
};
static_assert(sizeof(NativeEffectHandle) == 16);

// Marks a unit the host made from a definition as muted (state flag 4 from its next block on);
// false for any other unit. Main thread.
bool SetHostedEffectMuted(soundkit::Unit& unit, bool muted);
// The state a hosted definition's functions see of the unit; null for any other unit.
NativeEffectState* GetHostedEffectState(soundkit::Unit& unit);

// The audio manager's handle list, refreshed from the plugins (null and 0 with audio off or none).
// A definition of another record size, or with parameters but no table, is skipped with one
// warning.
NativeEffectHandle* RefreshEffectDefinitions(int32_t& count);
// Appends the refreshed list's spatializer definitions.
void GetSpatializerDefinitions(std::vector<NativeEffectHandle>& list);
