/*
 * Audio callbacks of the mixer's units, and the records that describe them to the effect host. A
 * process call handles one interleaved block; the fader and the send ramp from the level they last
 * reached to the newest target and store where they ended for the next block. Sends add into a
 * side-chain buffer that the receive and duck units read, so a reader hears only what was added
 * before it runs. The getters hand out the definitions that bind these callbacks to a unit.
 */
#include "Runtime/Audio/mixer/AudioMixerUnits.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "Runtime/Audio/NativeEffect.h"
#include "Runtime/Core/Memory/MemoryManager.h"

namespace
{
// Relaxed order is enough because each shared value stands alone. It orders no other memory, so a
// store made with it cannot announce that a plain field has changed.
constexpr auto kMixerThreadOrder = std::memory_order_relaxed;

template <class T>
T* EffectData(NativeEffectState* state)
{
    // The cast is unchecked: effectData has to point at the record the calling function expects,
    // FaderState for the faders, EffectRuntime for the send and DuckVolumeState for the ducker.
    return static_cast<T*>(state->effectData);
}
} // namespace

int32_t FaderProcess(NativeEffectState* state, float* in, float* out, uint32_t frames, int32_t, int32_t channels)
{
    FaderState& fader = *EffectData<FaderState>(state);
    const size_t samples = size_t(frames) * size_t(channels);
    const float target = fader.targetGain.load(kMixerThreadOrder);
    if ((fader.flags & kFaderApplyGain) && std::fabs(target - 1.0f) >= 0.001f && frames > 0)
    {
        float gain = fader.currentGain.load(kMixerThreadOrder);
        // Spreads the change over the block: from 0 to 0.5 in 500 frames the gain grows by 0.001 a
        // frame. The first frame still gets the old gain, and the target is reached after the last
        // one. Stepping per frame, not per sample, gives all channels of a frame the same gain.
        const float step = (target - gain) / float(frames);
        for (uint32_t frame = 0; frame < frames; ++frame)
        {
            float* const frameIn = in + size_t(frame) * channels;
            float* const frameOut = out + size_t(frame) * channels;
            for (int32_t channel = 0; channel < channels; ++channel)
                frameOut[channel] = frameIn[channel] * gain;
            gain += step;
        }
        fader.currentGain.store(gain, kMixerThreadOrder);
    }
    else if (in != out)
        std::memcpy(out, in, samples * sizeof(float));

    if (fader.flags & kFaderMeasureSuspend)
    {
        float level = fader.suspendLevel.load(kMixerThreadOrder);
        for (uint32_t frame = 0; frame < frames; ++frame)
        {
            float peak = 0;
            for (int32_t channel = 0; channel < channels; ++channel)
                peak = std::max(peak, std::fabs(out[size_t(frame) * channels + channel]));
            // The squared peak is a power, to match the power ratio of the suspension threshold.
            // The tiny addend keeps the level from decaying into slow denormal numbers during
            // silence.
            level += (peak * peak - level) * fader.smoothing + 1e-16f;
        }
        fader.suspendLevel.store(level, kMixerThreadOrder);
        // The hold is counted in frames and stops at 0: with 1000 left, blocks of 512 leave 488
        // and then 0.
        const int32_t hold = fader.suspendHold.load(kMixerThreadOrder);
        if (hold >= 1)
            fader.suspendHold.store(std::max(hold - int32_t(frames), 0), kMixerThreadOrder);
    }
    return 0;
}

int32_t SendProcess(NativeEffectState* state, float* in, float* out, uint32_t frames, int32_t channels, int32_t)
{
    EffectRuntime& effect = *EffectData<EffectRuntime>(state);
    float* const buffer = state->sideChainBuffer;
    const size_t samples = size_t(frames) * size_t(channels);
    const float start = effect.sendLevel.load(kMixerThreadOrder);
    float level = start;
    // This ramp steps once per sample, so the change is divided by frames times channels; an empty
    // block would divide by zero and gets a step of 0.
    const float step = samples ? (effect.wetLevel.load(kMixerThreadOrder) - start) / float(samples) : 0.0f;
    for (size_t i = 0; i < samples; ++i)
    {
        out[i] = in[i];
        // Adding instead of assigning lets several sends share one buffer. Without a buffer the
        // ramp still advances, so the stored level stays current.
        if (buffer)
            buffer[i] += level * in[i];
        level += step;
    }
    effect.sendLevel.store(level, kMixerThreadOrder);
    return 0;
}

int32_t ReceiveProcess(NativeEffectState* state, float* in, float* out, uint32_t frames, int32_t channels, int32_t)
{
    const float* buffer = state->sideChainBuffer;
    const size_t samples = size_t(frames) * size_t(channels);
    // With no buffer bound the input passes through unchanged.
    for (size_t i = 0; i < samples; ++i)
        out[i] = in[i] + (buffer ? buffer[i] : 0.0f);
    return 0;
}

int32_t DuckVolumeCreate(NativeEffectState* state)
{
    // No constructor runs on this block, so DuckVolumeState has to remain a plain struct for which
    // zeroed bytes are a valid start.
    void* block = KV_MALLOC_ALIGNED(kMemAudio, sizeof(DuckVolumeState), 16);
    std::memset(block, 0, sizeof(DuckVolumeState));
    state->effectData = block;
    return 0;
}

int32_t DuckVolumeRelease(NativeEffectState* state)
{
    if (state->effectData)
        FreeMemory(state->effectData, kMemAudio);
    state->effectData = nullptr;
    return 0;
}

int32_t DuckVolumeSetParameter(NativeEffectState* state, int32_t index, float value)
{
    DuckVolumeState* duck = EffectData<DuckVolumeState>(state);
    // The index counts floats from threshold on, so index 2 writes attackTime. The fields must
    // stay contiguous floats in the order of kDuckVolumeParameters; an index out of range is
    // ignored and still answers 0.
    if (duck && index >= 0 && index < kDuckVolumeParameterCount)
        (&duck->threshold)[index] = value;
    return 0;
}

int32_t DuckVolumeGetMeters(NativeEffectState* state, const char*, float* buffer, int32_t count)
{
    const DuckVolumeState* duck = EffectData<DuckVolumeState>(state);
    if (duck && buffer && count >= 2)
    {
        // The envelope is a power and takes a factor of 10, the gain an amplitude and takes 20: an
        // envelope of 0.01 reads -20 dB, a gain of 0.5 about -6 dB.
        buffer[0] = 10.0f * std::log10(duck->envelope);
        buffer[1] = 20.0f * std::log10(duck->currentGain);
    }
    return 0;
}

namespace
{
// 99 % of a step within the time: this constant, not 0.01, is the one the unit's data is made for.
const float kDuckApproach = std::bit_cast<float>(0x3C23D700u);

float DuckCoefficient(int32_t channels, float seconds, uint32_t sampleRate)
{
    // The envelope moves once per interleaved sample, so channels count too: 0.1 s of stereo at
    // 48000 Hz is 9600 steps, a coefficient of about 0.0005. A time of 0 yields 1, which follows
    // the signal at once.
    const float samples = float(channels) * seconds * float(sampleRate);
    return samples > 0 ? 1.0f - std::pow(kDuckApproach, 1.0f / samples) : 1.0f;
}
} // namespace

int32_t DuckVolumeProcess(NativeEffectState* state, float* in, float* out, uint32_t frames, int32_t channels, int32_t)
{
    DuckVolumeState& duck = *EffectData<DuckVolumeState>(state);
    const float* sideChain = state->sideChainBuffer;
    const float attack = DuckCoefficient(channels, duck.attackTime, state->sampleRate);
    const float release = DuckCoefficient(channels, duck.releaseTime, state->sampleRate);
    const float makeUp = std::pow(10.0f, duck.makeUpGain * 0.05f);
    // The negated threshold becomes a power factor: -10 dB gives 10, so threshold * envelope
    // reaches 1 when the envelope is 0.1.
    const float threshold = std::pow(10.0f, duck.threshold * -0.1f);
    const float knee = std::pow(10.0f, duck.knee * -0.1f);
    // Halved because the slope is applied to a power but yields an amplitude gain. Ratio 2 gives
    // -0.25: 20 dB over the threshold is v = 100 and a gain of 0.316, or -10 dB.
    const float slope = (1.0f / duck.ratio - 1.0f) * 0.5f;
    const float kneeSlope = slope * 0.025f / (duck.knee > 0 ? duck.knee : 1.0f);
    float envelope = duck.envelope;
    float gain = duck.currentGain;
    const size_t samples = size_t(frames) * size_t(channels);
    for (size_t i = 0; i < samples; ++i)
    {
        const float x = in[i];
        // A mix of 0 detects the unit's own input, 1 only the side chain; a missing side chain
        // counts as silence.
        float detected = x + ((sideChain ? sideChain[i] : 0.0f) - x) * duck.sidechainMix;
        detected = detected * detected + 1e-11f;
        envelope += (detected - envelope) * (detected > envelope ? attack : release) + 1e-16f;
        const float v = threshold * envelope;
        if (v < knee)
            gain = makeUp;
        else if (v >= 1.0f / knee)
            gain = makeUp * std::pow(v, slope);
        else
        {
            // w runs from 0 at the knee's lower edge to twice the knee at its upper edge, where
            // the quadratic curve meets the straight slope without a jump. With ratio 2 and a 10
            // dB knee, both give -5 dB there.
            const float w = 10.0f * std::log10(v) + duck.knee;
            gain = makeUp * std::pow(10.0f, kneeSlope * w * w);
        }
        out[i] = x * gain;
    }
    duck.envelope = envelope;
    duck.currentGain = gain;
    return 0;
}

namespace
{
NativeEffectParameterDefinition kDuckVolumeParameters[kDuckVolumeParameterCount] = {
    {"Threshold", "dB", "Sidechain threshold above which ducking is applied", -80, 0, -10, 1, 1, 0},
    {"Ratio", "%", "Ducking ratio", 0.2f, 10, 2, 1, 1, 0},
    {"Attack Time", "s", "Attack time for sidechain level detector", 0, 10, 0.1f, 1, 3, 0},
    {"Release Time", "s", "Release time for sidechain level detector", 0, 10, 0.3f, 1, 3, 0},
    {"Make-up Gain", "dB", "Make-up gain", -80, 40, 0, 1, 1, 0},
    {"Knee", "dB", "Sharpness of compression curve knee", 0, 50, 10, 1, 1, 0},
    {"Sidechain Mix", "%",
     "Sidechain/source mix. If set to 100% the compressor detects level entirely from sidechain signal.", 0, 1, 1,
     100, 1, 0},
};

NativeEffectDefinition MakeDefinition(const char* name, NativeEffectProcessCallback process, uint64_t flags)
{
    NativeEffectDefinition definition{};
    definition.recordSize = sizeof(NativeEffectDefinition);
    definition.parameterRecordSize = sizeof(NativeEffectParameterDefinition);
    definition.flags = flags;
    // The record was zeroed, so copying at most size - 1 characters leaves a terminator, and
    // callbacks not set here stay null.
    std::strncpy(definition.name, name, sizeof(definition.name) - 1);
    definition.process = process;
    return definition;
}
} // namespace

const NativeEffectDefinition& GetVUFaderDefinition()
{
    static const NativeEffectDefinition definition = MakeDefinition("VUFader", FaderProcess, 0);
    return definition;
}

const NativeEffectDefinition& GetEmbeddedFaderDefinition()
{
    static const NativeEffectDefinition definition = MakeDefinition("EmbeddedFader", FaderProcess, 0);
    return definition;
}

const NativeEffectDefinition& GetSendDefinition()
{
    static const NativeEffectDefinition definition = MakeDefinition("Send", SendProcess, 0);
    return definition;
}

const NativeEffectDefinition& GetReceiveDefinition()
{
    static const NativeEffectDefinition definition =
        MakeDefinition("Receive", ReceiveProcess, kNativeEffectSideChainTarget);
    return definition;
}

const NativeEffectDefinition& GetDuckVolumeDefinition()
{
    static const NativeEffectDefinition definition = [] {
        NativeEffectDefinition made = MakeDefinition("Duck Volume", DuckVolumeProcess, kNativeEffectSideChainTarget);
        made.parameterCount = kDuckVolumeParameterCount;
        made.parameters = kDuckVolumeParameters;
        made.create = DuckVolumeCreate;
        made.release = DuckVolumeRelease;
        made.setFloatParameter = DuckVolumeSetParameter;
        made.getFloatBuffer = DuckVolumeGetMeters;
        return made;
    }();
    return definition;
}
