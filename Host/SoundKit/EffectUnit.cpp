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

// The RBJ biquad, transposed direct form II, one memory pair per channel.
class Biquad final : public EffectUnit
{
public:
    Biquad(int32_t rate, bool highPass) : EffectUnit(kBiquadParameters, rate), m_HighPass(highPass) { ParametersChanged(); }

    void Process(const float* in, float* out, uint32_t frames, int32_t channels) override
    {
        if (m_Memory.size() != size_t(channels))
            m_Memory.assign(size_t(channels), {});
        const size_t stride = size_t(channels);
        // A channel at a time, its memory in locals.
        for (size_t channel = 0; channel < stride; ++channel)
        {
            float z1 = m_Memory[channel].z1, z2 = m_Memory[channel].z2;
            const float b0 = m_B0, b1 = m_B1, b2 = m_B2, a1 = m_A1, a2 = m_A2;
            for (size_t i = channel; i < size_t(frames) * stride; i += stride)
            {
                const float x = in[i];
                const float y = b0 * x + z1;
                z1 = b1 * x - a1 * y + z2;
                z2 = b2 * x - a2 * y;
                out[i] = y;
            }
            m_Memory[channel] = {z1, z2};
        }
    }

private:
    struct Memory
    {
        float z1 = 0;
        float z2 = 0;
    };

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
    default:
        return nullptr;
    }
}

} // namespace soundkit
