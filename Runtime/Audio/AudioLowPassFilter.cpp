/*
 * Keeps a low-pass filter's resonance and cutoff curve and turns them into parameters of the kit's
 * unit. The two travel separately: Update sends the resonance, while the cutoff goes out when a
 * caller hands hertz to ApplyCutoff. The setter and getter of the cutoff translate between hertz
 * and curve values. Old data is marked while it is read and converted once the filter wakes on a
 * game object.
 */
#include "Runtime/Audio/AudioLowPassFilter.h"

#include <algorithm>
#include <type_traits>

#include "Host/SoundKit/EffectUnit.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Serialize/ObjectModel/MathTransfers.h"
#include "Runtime/Serialize/Transfer/BinaryTransfers.h"

namespace {

constexpr int32_t kStoredVersion = 3;
constexpr int32_t kCutoffParameter = 0;
constexpr int32_t kResonanceParameter = 1;
constexpr float kLowestCutoff = 10.0f;
constexpr float kHighestCutoff = 22000.0f;

} // namespace

AudioLowPassFilter::AudioLowPassFilter(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode)
{
    SetDSPType(soundkit::kUnitTypeLowPass);
}

template <class TransferFunction>
void AudioLowPassFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kStoredVersion);
    transfer.Transfer(m_LowpassResonanceQ, "m_LowpassResonanceQ");
    transfer.Transfer(m_LowpassLevelCustomCurve, "lowpassLevelCustomCurve");
    // Reading only marks the data, because the rescale needs the maximum distance of a source that
    // may not be loaded yet.
    if constexpr (std::is_same_v<TransferFunction, CheckedReadTransfer>)
        if (transfer.IsVersionAtMost(2))
            m_NeedsUpgrade = true;
}

KV_IMPLEMENT_OBJECT_TRANSFER(AudioLowPassFilter)

void AudioLowPassFilter::Reset()
{
    Super::Reset();
    m_LowpassResonanceQ = 1.0f;
    m_NeedsUpgrade = false;
    m_LowpassLevelCustomCurve.Assign(nullptr, nullptr);
    CheckConsistency();
}

void AudioLowPassFilter::CheckConsistency()
{
    Super::CheckConsistency();
    m_LowpassResonanceQ = ClampStored(m_LowpassResonanceQ, 1.0f, 10.0f);
    m_LowpassLevelCustomCurve.RemoveInvalidKeys();
    // Removing invalid keys can empty the curve, so this test comes after it and keeps at least
    // one key in place.
    if (m_LowpassLevelCustomCurve.GetKeyCount() == 0)
        m_LowpassLevelCustomCurve.AddKey(Keyframe(0.0f, kDefaultCutoffValue));
    m_LowpassLevelCustomCurve.InvalidateCache();
}

void AudioLowPassFilter::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // A key stored at distance 250 beside a source with maximum distance 500 moves to time 0.5.
    // Without a source the times stay as read.
    if (!m_NeedsUpgrade || !GetGameObjectPtr())
        return;
    // Old data stores the curve over the distance itself.
    if (const AudioSource* source = GetGameObject().QueryComponent<AudioSource>())
        m_LowpassLevelCustomCurve.ScaleTime(1.0f / source->GetMaxDistance());
}

void AudioLowPassFilter::Update()
{
    SendParameter(kResonanceParameter, m_LowpassResonanceQ);
}

float AudioLowPassFilter::CutoffOfCurveValue(float value)
{
    if (value < 0.0f)
        return kLowestCutoff;
    if (value > 1.0f)
        return kHighestCutoff;
    // A value of 0.5 gives 10 + 21,990 x 0.5 = 11,005 Hz.
    return kLowestCutoff + (kHighestCutoff - kLowestCutoff) * value;
}

void AudioLowPassFilter::SetCutoffFrequency(float frequency)
{
    // The inverse of the cutoff rule: 11,005 Hz becomes 0.5, and 5 Hz is clamped to 0.
    const Keyframe key(0.0f, std::clamp((frequency - kLowestCutoff) / (kHighestCutoff - kLowestCutoff), 0.0f, 1.0f));
    m_LowpassLevelCustomCurve.Assign(&key, &key + 1);
    m_LowpassLevelCustomCurve.RemoveInvalidKeys();
    m_LowpassLevelCustomCurve.InvalidateCache();
}

float AudioLowPassFilter::GetCutoffFrequency() const
{
    const float value = m_LowpassLevelCustomCurve.GetKeyCount() > 0 ? m_LowpassLevelCustomCurve.GetKey(0).value
                                                                    : kDefaultCutoffValue;
    return CutoffOfCurveValue(value);
}

void AudioLowPassFilter::ApplyCutoff(float frequency) const
{
    SendParameter(kCutoffParameter, frequency);
}
