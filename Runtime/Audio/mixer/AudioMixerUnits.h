#pragma once
// The mixer's own units, described to the native effect host: "VUFader" and "EmbeddedFader" (a
// group's gain, ramped per block, and on the master the level that decides suspension), "Send"
// (the group's signal into a side-chain buffer at a ramped level), "Receive" (a buffer mixed
// back in) and "Duck Volume" (a compressor keyed by its side chain). The process functions run
// on the kit's mixer thread; what they share with the main thread are single relaxed 32-bit
// stores and loads of the records below, no lock.
#include <atomic>
#include <cstdint>

struct NativeEffectDefinition;
struct NativeEffectState;
namespace soundkit {
class Connection;
class Unit;
} // namespace soundkit

constexpr int32_t kFaderApplyGain = 1;
constexpr int32_t kFaderMaster = 2;
constexpr int32_t kFaderMeasureSuspend = 4;

struct FaderState
{
    std::atomic<float> targetGain{0};
    std::atomic<float> currentGain{0};
    float smoothing = 0;
    std::atomic<float> suspendLevel{0};
    int32_t flags = 0;
    std::atomic<int32_t> suspendHold{0};
};

struct EffectRuntime
{
    soundkit::Unit* unit = nullptr;
    soundkit::Connection* wetConnection = nullptr;
    soundkit::Connection* dryConnection = nullptr;
    std::atomic<float> wetLevel{0};
    std::atomic<float> sendLevel{0};
    float* sideChainBuffer = nullptr;
};

struct DuckVolumeState
{
    float envelope;
    float currentGain;
    float threshold;
    float ratio;
    float attackTime;
    float releaseTime;
    float makeUpGain;
    float knee;
    float sidechainMix;
};

constexpr int32_t kDuckVolumeParameterCount = 7;

int32_t FaderProcess(NativeEffectState* state, float* in, float* out, uint32_t frames, int32_t inChannels,
                     int32_t outChannels);
int32_t SendProcess(NativeEffectState* state, float* in, float* out, uint32_t frames, int32_t inChannels,
                    int32_t outChannels);
int32_t ReceiveProcess(NativeEffectState* state, float* in, float* out, uint32_t frames, int32_t inChannels,
                       int32_t outChannels);
int32_t DuckVolumeCreate(NativeEffectState* state);
int32_t DuckVolumeRelease(NativeEffectState* state);
int32_t DuckVolumeSetParameter(NativeEffectState* state, int32_t index, float value);
int32_t DuckVolumeGetMeters(NativeEffectState* state, const char* name, float* buffer, int32_t count);
int32_t DuckVolumeProcess(NativeEffectState* state, float* in, float* out, uint32_t frames, int32_t inChannels,
                          int32_t outChannels);

// The five definitions, made once; the host keeps them for the process' life.
const NativeEffectDefinition& GetVUFaderDefinition();
const NativeEffectDefinition& GetEmbeddedFaderDefinition();
const NativeEffectDefinition& GetSendDefinition();
const NativeEffectDefinition& GetReceiveDefinition();
const NativeEffectDefinition& GetDuckVolumeDefinition();
