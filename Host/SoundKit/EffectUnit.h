#pragma once
// The kit's built-in effects, made by type (System::CreateUnitByType): low-pass and high-pass
// biquads, echo, distortion, chorus and the SFX reverb. Each keeps its parameters in a fixed table of ranges (a
// value outside is clamped, NaN refused) and its own delay lines and filter memory per channel.
// Parameters are set on the main thread under the system's mixer lock; the mixer thread
// processes blocks with that lock held.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "Host/SoundKit/KitMemory.h"
#include "Host/SoundKit/SoundResult.h"

namespace soundkit {

enum UnitType : int32_t
{
    kUnitTypeLowPass = 3,
    kUnitTypeHighPass = 5,
    kUnitTypeEcho = 6,
    kUnitTypeDistortion = 8,
    kUnitTypeChorus = 12,
    kUnitTypeSfxReverb = 17,
};

// The SFX reverb's parameters by index (levels in millibels, times in seconds, frequencies in Hz,
// diffusion and density in percent).
enum SfxReverbParameter : int32_t
{
    kReverbDryLevel,
    kReverbRoom,
    kReverbRoomHF,
    kReverbDecayTime,
    kReverbDecayHFRatio,
    kReverbReflectionsLevel,
    kReverbReflectionsDelay,
    kReverbReverbLevel,
    kReverbReverbDelay,
    kReverbDiffusion,
    kReverbDensity,
    kReverbHFReference,
    kReverbRoomLF,
    kReverbLFReference,
    kReverbParameterCount,
};

struct EffectParameter
{
    float minimum;
    float maximum;
    float initial;
};

class EffectUnit
{
public:
    virtual ~EffectUnit() = default;

    int32_t GetNumParameters() const { return int32_t(m_Values.size()); }
    // kErrInvalidParam for an index outside the table or a NaN value; else the value clamped.
    Result SetParameter(int32_t index, float value);
    Result GetParameter(int32_t index, float& value) const;

    // An interleaved block of the channels given into out (as long as in; out may be in, each
    // sample read before it is written). Mixer thread.
    virtual void Process(const float* in, float* out, uint32_t frames, int32_t channels) = 0;

protected:
    EffectUnit(std::span<const EffectParameter> table, int32_t rate);
    float Value(int32_t index) const { return m_Values[size_t(index)]; }
    int32_t Rate() const { return m_Rate; }
    // Called after a parameter changed, so derived state (coefficients, line lengths) follows.
    virtual void ParametersChanged() = 0;

private:
    std::span<const EffectParameter> m_Table;
    std::vector<float> m_Values;
    int32_t m_Rate;
};

// Null for a type the kit does not build in. The rate is the output's.
std::unique_ptr<EffectUnit> CreateEffectUnit(int32_t type, int32_t rate);

} // namespace soundkit
