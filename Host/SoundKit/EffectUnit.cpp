#include "Host/SoundKit/EffectUnit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace soundkit {
namespace {

// Cutoff (Hz) and resonance (the biquad's Q).
constexpr std::array<EffectParameter, 2> kBiquadParameters{{{10, 22000, 5000}, {1, 10, 1}}};
// Delay (ms), decay, the channel count (kept, not used: every channel gets its line), dry, wet.
constexpr std::array<EffectParameter, 5> kEchoParameters{{{10, 5000, 500}, {0, 1, 0.5f}, {0, 16, 0}, {0, 1, 1}, {0, 1, 1}}};
// Level.
constexpr std::array<EffectParameter, 1> kDistortionParameters{{{0, 1, 0.5f}}};
// Dry, the three taps' wet levels, delay (ms), rate (Hz), depth.
constexpr std::array<EffectParameter, 7> kChorusParameters{
    {{0, 1, 0.5f}, {0, 1, 0.5f}, {0, 1, 0.5f}, {0, 1, 0.5f}, {0.1f, 100, 40}, {0, 20, 0.8f}, {0, 1, 0.03f}}};
// In SfxReverbParameter's order.
constexpr std::array<EffectParameter, kReverbParameterCount> kSfxReverbParameters{{
    {-10000, 0, 0},         // dry level
    {-10000, 0, -10000},    // room
    {-10000, 0, 0},         // room HF
    {0.1f, 20, 1},          // decay time
    {0.1f, 2, 0.5f},        // decay HF ratio
    {-10000, 1000, -10000}, // reflections level
    {0, 0.3f, 0.02f},       // reflections delay
    {-10000, 2000, 0},      // reverb level
    {0, 0.1f, 0.04f},       // reverb delay
    {0, 100, 100},          // diffusion
    {0, 100, 100},          // density
    {20, 20000, 5000},      // HF reference
    {-10000, 0, 0},         // room LF
    {20, 10000, 250},       // LF reference
}};

// The RBJ biquad, transposed direct form II, one memory pair per channel.
class Biquad final : public EffectUnit
{
public:
    Biquad(int32_t rate, bool highPass) : EffectUnit(kBiquadParameters, rate), m_HighPass(highPass) { ParametersChanged(); }

    void Process(const float* in, float* out, uint32_t frames, int32_t channels) override
    {
        if (m_Memory.size() != size_t(channels))
            m_Memory.assign(size_t(channels), {});
        // A stereo block runs its two channels in one pass, so their recursions overlap; other
        // widths go a channel at a time.
        if (channels == 2)
            RunStereo(in, out, frames);
        else
            for (size_t channel = 0; channel < size_t(channels); ++channel)
                RunChannel(in, out, frames, channel, size_t(channels));
    }

private:
    struct Memory
    {
        float z1 = 0;
        float z2 = 0;
    };

    // One sample through the biquad, its memory in the caller's locals (registers, once inlined).
    float Step(float x, float& z1, float& z2) const
    {
        const float y = m_B0 * x + z1;
        z1 = m_B1 * x - m_A1 * y + z2;
        z2 = m_B2 * x - m_A2 * y;
        return y;
    }

    void RunStereo(const float* in, float* out, uint32_t frames)
    {
        float leftZ1 = m_Memory[0].z1, leftZ2 = m_Memory[0].z2;
        float rightZ1 = m_Memory[1].z1, rightZ2 = m_Memory[1].z2;
        for (size_t i = 0; i < size_t(frames) * 2; i += 2)
        {
            const float left = in[i], right = in[i + 1];
            out[i] = Step(left, leftZ1, leftZ2);
            out[i + 1] = Step(right, rightZ1, rightZ2);
        }
        m_Memory[0] = {leftZ1, leftZ2};
        m_Memory[1] = {rightZ1, rightZ2};
    }

    void RunChannel(const float* in, float* out, uint32_t frames, size_t channel, size_t stride)
    {
        float z1 = m_Memory[channel].z1, z2 = m_Memory[channel].z2;
        for (size_t i = channel; i < size_t(frames) * stride; i += stride)
            out[i] = Step(in[i], z1, z2);
        m_Memory[channel] = {z1, z2};
    }

    void ParametersChanged() override
    {
        // Kept below the Nyquist frequency of a low output rate.
        const double cutoff = std::min(double(Value(0)), 0.45 * Rate());
        const double w0 = 2 * std::numbers::pi * cutoff / Rate();
        const double alpha = std::sin(w0) / (2 * double(Value(1)));
        const double cosine = std::cos(w0);
        const double a0 = 1 + alpha;
        const double b1 = m_HighPass ? -(1 + cosine) : 1 - cosine;
        m_B0 = float(std::abs(b1) / 2 / a0);
        m_B1 = float(b1 / a0);
        m_B2 = m_B0;
        m_A1 = float(-2 * cosine / a0);
        m_A2 = float((1 - alpha) / a0);
    }

    bool m_HighPass;
    float m_B0 = 1, m_B1 = 0, m_B2 = 0, m_A1 = 0, m_A2 = 0;
    std::vector<Memory> m_Memory;
};

// D = round(delay ms x rate / 1000); e[n] = x[n - D] + decay x e[n - D]; y = dry x x + wet x e.
// The line holds x + decay x e of the last D frames; a new delay starts it cleared.
class Echo final : public EffectUnit
{
public:
    explicit Echo(int32_t rate) : EffectUnit(kEchoParameters, rate) { ParametersChanged(); }

    void Process(const float* in, float* out, uint32_t frames, int32_t channels) override
    {
        const size_t width = size_t(channels);
        if (m_Line.size() != m_Delay * width)
        {
            m_Line.assign(m_Delay * width, 0.0f);
            m_Position = 0;
        }
        const float decay = Value(1), dry = Value(3), wet = Value(4);
        float* const line = m_Line.data();
        size_t position = m_Position;
        for (uint32_t frame = 0; frame < frames; ++frame)
        {
            float* stored = line + position * width;
            const float* x = in + size_t(frame) * width;
            float* y = out + size_t(frame) * width;
            for (size_t channel = 0; channel < width; ++channel)
            {
                const float sample = x[channel];
                const float echo = stored[channel];
                stored[channel] = sample + decay * echo;
                y[channel] = dry * sample + wet * echo;
            }
            position = position + 1 == m_Delay ? 0 : position + 1;
        }
        m_Position = position;
    }

private:
    void ParametersChanged() override
    {
        const auto delay = size_t(std::lround(double(Value(0)) * Rate() / 1000.0));
        if (delay != m_Delay)
        {
            m_Delay = std::max<size_t>(delay, 1);
            m_Line.clear();
        }
    }

    size_t m_Delay = 0;
    size_t m_Position = 0;
    DspBlock m_Line;
};

// y = (1 + k) x / (1 + k |x|) with k = 2 level / (1 - level): level 0 passes, level 1 nearly squares.
class Distortion final : public EffectUnit
{
public:
    explicit Distortion(int32_t rate) : EffectUnit(kDistortionParameters, rate) { ParametersChanged(); }

    void Process(const float* in, float* out, uint32_t frames, int32_t channels) override
    {
        const size_t samples = size_t(frames) * size_t(channels);
        for (size_t i = 0; i < samples; ++i)
            out[i] = (1 + m_K) * in[i] / (1 + m_K * std::abs(in[i]));
    }

private:
    void ParametersChanged() override
    {
        const float level = std::min(Value(0), kLevelCeiling);
        m_K = 2 * level / (1 - level);
    }

    // Level 1 would divide by zero; this is as hard as the curve goes.
    static constexpr float kLevelCeiling = 0.9999f;
    float m_K = 0;
};

// Three taps of one delay, each swept by its own phase (0, 120 and 240 degrees) of one sine:
// d_i = delay x (1 + depth x sin(phase + 2 pi rate t)) frames, read with linear interpolation;
// y = dry x x + sum of wet_i x x[n - d_i].
class Chorus final : public EffectUnit
{
public:
    explicit Chorus(int32_t rate)
        : EffectUnit(kChorusParameters, rate),
          // The longest delay (100 ms at full depth) and a frame to interpolate toward.
          m_LineFrames(size_t(std::ceil(2 * kChorusParameters[4].maximum * float(rate) / 1000.0f)) + 2)
    {
        ParametersChanged();
    }

    void Process(const float* in, float* out, uint32_t frames, int32_t channels) override
    {
        const size_t width = size_t(channels);
        if (m_Line.size() != m_LineFrames * width)
        {
            m_Line.assign(m_LineFrames * width, 0.0f);
            m_Write = 0;
        }
        const float dry = Value(0), depth = Value(6);
        const std::array<float, 3> wet{Value(1), Value(2), Value(3)};
        for (uint32_t frame = 0; frame < frames; ++frame)
        {
            const float* x = in + size_t(frame) * width;
            float* y = out + size_t(frame) * width;
            std::copy_n(x, width, m_Line.data() + m_Write * width);
            for (size_t channel = 0; channel < width; ++channel)
                y[channel] = dry * x[channel];
            for (size_t tap = 0; tap < wet.size(); ++tap)
            {
                const double phase = m_Phase + double(tap) * 2 * std::numbers::pi / 3;
                const double delay = m_DelayFrames * (1 + depth * std::sin(phase));
                const double read = double(m_Write) + double(m_LineFrames) - delay;
                const auto whole = size_t(read);
                const auto fraction = float(read - double(whole));
                const float* a = m_Line.data() + (whole % m_LineFrames) * width;
                const float* b = m_Line.data() + ((whole + 1) % m_LineFrames) * width;
                for (size_t channel = 0; channel < width; ++channel)
                    y[channel] += wet[tap] * (a[channel] + fraction * (b[channel] - a[channel]));
            }
            m_Write = (m_Write + 1) % m_LineFrames;
            m_Phase = std::fmod(m_Phase + m_PhaseStep, 2 * std::numbers::pi);
        }
    }

private:
    void ParametersChanged() override
    {
        m_DelayFrames = double(Value(4)) * Rate() / 1000.0;
        m_PhaseStep = 2 * std::numbers::pi * double(Value(5)) / Rate();
    }

    size_t m_LineFrames;
    size_t m_Write = 0;
    double m_Phase = 0;
    double m_PhaseStep = 0;
    double m_DelayFrames = 0;
    DspBlock m_Line;
};

// Millibels to a linear gain.
float FromMillibels(float millibels)
{
    return float(std::pow(10.0, double(millibels) / 2000.0));
}

// The SFX reverb: the channels' mean, shaped by the room's HF and LF shelves and scaled by the
// room level, runs into one pre-delay line. The reflections are one tap at the reflections delay;
// the late reverb, read a reverb delay later, runs through four parallel damped combs and two
// all-passes per side (the right side's lines 23 frames longer). A comb of d frames feeds back
// 10^(-3 d / (rate x decay)), so it falls 60 dB over the decay time; below an HF ratio of 1 its
// loop low-pass makes high frequencies fall over decay x ratio. Density scales the comb lengths
// (half to whole), diffusion the all-pass feedback (0 to 0.7). Output: dry x input + reflections +
// late (side by channel parity). Every line is sized for the longest settings at construction,
// so a block allocates nothing.
class SfxReverb final : public EffectUnit
{
public:
    explicit SfxReverb(int32_t rate) : EffectUnit(kSfxReverbParameters, rate)
    {
        const double scale = double(rate) / 44100.0;
        const auto longestDelay = size_t(std::ceil((kSfxReverbParameters[kReverbReflectionsDelay].maximum +
                                                    kSfxReverbParameters[kReverbReverbDelay].maximum) *
                                                   float(rate)));
        m_PreDelay.assign(longestDelay + 1, 0.0f);
        for (size_t side = 0; side < kSides; ++side)
        {
            for (size_t i = 0; i < kCombs; ++i)
                m_Combs[side][i].line.assign(size_t(std::ceil((kCombFrames[i] + kSpread * double(side)) * scale)) + 1, 0.0f);
            for (size_t i = 0; i < kAllPasses; ++i)
            {
                AllPass& pass = m_AllPasses[side][i];
                pass.length = std::max<size_t>(1, size_t(std::lround((kAllPassFrames[i] + kSpread * double(side)) * scale)));
                pass.line.assign(pass.length, 0.0f);
            }
        }
        ParametersChanged();
    }

    void Process(const float* in, float* out, uint32_t frames, int32_t channels) override
    {
        const size_t width = size_t(channels);
        const size_t preLength = m_PreDelay.size();
        for (uint32_t frame = 0; frame < frames; ++frame)
        {
            const float* x = in + size_t(frame) * width;
            float* y = out + size_t(frame) * width;
            float mean = 0;
            for (size_t channel = 0; channel < width; ++channel)
                mean += x[channel];
            mean /= float(width);
            m_HighShelf += m_HighCoefficient * (mean - m_HighShelf);
            float wet = m_HighShelf + m_RoomHFGain * (mean - m_HighShelf);
            m_LowShelf += m_LowCoefficient * (wet - m_LowShelf);
            wet = m_RoomGain * (m_RoomLFGain * m_LowShelf + (wet - m_LowShelf));
            m_PreDelay[m_PreWrite] = wet;
            const float early = m_ReflectionsGain * m_PreDelay[(m_PreWrite + preLength - m_ReflectionsFrames) % preLength];
            const float lateIn = m_PreDelay[(m_PreWrite + preLength - m_LateFrames) % preLength];
            m_PreWrite = (m_PreWrite + 1) % preLength;
            std::array<float, kSides> late{};
            for (size_t side = 0; side < kSides; ++side)
            {
                float sum = 0;
                for (size_t i = 0; i < kCombs; ++i)
                {
                    Comb& comb = m_Combs[side][i];
                    const float delayed = comb.line[comb.position];
                    comb.filtered = (1 - comb.damping) * delayed + comb.damping * comb.filtered;
                    float stored = lateIn + comb.feedback * comb.filtered;
                    // A decayed tail goes to zero rather than into denormals.
                    if (std::abs(stored) < 1e-20f)
                        stored = 0;
                    comb.line[comb.position] = stored;
                    comb.position = comb.position + 1 >= comb.length ? 0 : comb.position + 1;
                    sum += delayed;
                }
                for (size_t i = 0; i < kAllPasses; ++i)
                {
                    AllPass& pass = m_AllPasses[side][i];
                    const float delayed = pass.line[pass.position];
                    pass.line[pass.position] = sum + m_Diffusion * delayed;
                    pass.position = pass.position + 1 == pass.length ? 0 : pass.position + 1;
                    sum = delayed - m_Diffusion * sum;
                }
                late[side] = m_ReverbGain * sum / float(kCombs);
            }
            for (size_t channel = 0; channel < width; ++channel)
                y[channel] = m_DryGain * x[channel] + early + late[channel % kSides];
        }
    }

private:
    static constexpr size_t kSides = 2;
    static constexpr size_t kCombs = 4;
    static constexpr size_t kAllPasses = 2;
    // At 44,100 Hz; mutually prime, so the combs' echoes do not pile up.
    static constexpr std::array<double, kCombs> kCombFrames{1557, 1617, 1491, 1422};
    static constexpr std::array<double, kAllPasses> kAllPassFrames{225, 556};
    static constexpr double kSpread = 23;
    static constexpr float kMostDiffusion = 0.7f;

    struct Comb
    {
        DspBlock line;
        size_t length = 1;
        size_t position = 0;
        float feedback = 0;
        float damping = 0;
        float filtered = 0;
    };
    struct AllPass
    {
        DspBlock line;
        size_t length = 1;
        size_t position = 0;
    };

    void ParametersChanged() override
    {
        const double rate = Rate();
        m_DryGain = FromMillibels(Value(kReverbDryLevel));
        m_RoomGain = FromMillibels(Value(kReverbRoom));
        m_RoomHFGain = FromMillibels(Value(kReverbRoomHF));
        m_RoomLFGain = FromMillibels(Value(kReverbRoomLF));
        m_ReflectionsGain = FromMillibels(Value(kReverbReflectionsLevel));
        m_ReverbGain = FromMillibels(Value(kReverbReverbLevel));
        m_HighCoefficient = float(1 - std::exp(-2 * std::numbers::pi * std::min(double(Value(kReverbHFReference)), 0.45 * rate) / rate));
        m_LowCoefficient = float(1 - std::exp(-2 * std::numbers::pi * std::min(double(Value(kReverbLFReference)), 0.45 * rate) / rate));
        m_ReflectionsFrames = size_t(std::lround(double(Value(kReverbReflectionsDelay)) * rate));
        m_LateFrames = m_ReflectionsFrames + size_t(std::lround(double(Value(kReverbReverbDelay)) * rate));
        m_Diffusion = kMostDiffusion * Value(kReverbDiffusion) / 100.0f;
        const double density = 0.5 + 0.5 * double(Value(kReverbDensity)) / 100.0;
        const double decay = Value(kReverbDecayTime);
        const double ratio = Value(kReverbDecayHFRatio);
        for (auto& side : m_Combs)
            for (size_t i = 0; i < kCombs; ++i)
            {
                Comb& comb = side[i];
                comb.length = std::clamp<size_t>(size_t(std::lround(double(comb.line.size() - 1) * density)), 1, comb.line.size());
                if (comb.position >= comb.length)
                    comb.position = 0;
                const double frames = double(comb.length);
                comb.feedback = float(std::pow(10.0, -3 * frames / (rate * decay)));
                // The loop low-pass's gain at the top of the band is (1 - damping) / (1 + damping).
                const double highShare = ratio < 1 ? std::pow(10.0, -3 * frames / (rate * decay * ratio)) / comb.feedback : 1.0;
                comb.damping = float((1 - highShare) / (1 + highShare));
            }
    }

    DspBlock m_PreDelay;
    size_t m_PreWrite = 0;
    size_t m_ReflectionsFrames = 0;
    size_t m_LateFrames = 0;
    std::array<std::array<Comb, kCombs>, kSides> m_Combs;
    std::array<std::array<AllPass, kAllPasses>, kSides> m_AllPasses;
    float m_HighShelf = 0, m_LowShelf = 0;
    float m_DryGain = 1, m_RoomGain = 0, m_RoomHFGain = 1, m_RoomLFGain = 1;
    float m_ReflectionsGain = 0, m_ReverbGain = 1;
    float m_HighCoefficient = 0, m_LowCoefficient = 0;
    float m_Diffusion = 0;
};

} // namespace

EffectUnit::EffectUnit(std::span<const EffectParameter> table, int32_t rate) : m_Table(table), m_Rate(rate)
{
    for (const EffectParameter& parameter : table)
        m_Values.push_back(parameter.initial);
}

Result EffectUnit::SetParameter(int32_t index, float value)
{
    if (index < 0 || index >= GetNumParameters() || std::isnan(value))
        return kErrInvalidParam;
    const EffectParameter& range = m_Table[size_t(index)];
    m_Values[size_t(index)] = std::clamp(value, range.minimum, range.maximum);
    ParametersChanged();
    return kOk;
}

Result EffectUnit::GetParameter(int32_t index, float& value) const
{
    if (index < 0 || index >= GetNumParameters())
        return kErrInvalidParam;
    value = m_Values[size_t(index)];
    return kOk;
}

std::unique_ptr<EffectUnit> CreateEffectUnit(int32_t type, int32_t rate)
{
    switch (type)
    {
    case kUnitTypeLowPass:
        return std::make_unique<Biquad>(rate, false);
    case kUnitTypeHighPass:
        return std::make_unique<Biquad>(rate, true);
    case kUnitTypeEcho:
        return std::make_unique<Echo>(rate);
    case kUnitTypeDistortion:
        return std::make_unique<Distortion>(rate);
    case kUnitTypeChorus:
        return std::make_unique<Chorus>(rate);
    case kUnitTypeSfxReverb:
        return std::make_unique<SfxReverb>(rate);
    default:
        return nullptr;
    }
}

} // namespace soundkit
