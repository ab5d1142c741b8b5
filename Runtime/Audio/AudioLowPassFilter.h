#pragma once
// AudioLowPassFilter (class 169): the kit's low-pass unit (type 3). Its resonance is a field; its
// cutoff lives in a curve over the source's distance divided by its maximum distance (0..1), whose
// values map to hertz by the cutoff rule. The listener applies the first key's cutoff at each push.
// Stored form version 3; data of version 2 or older stores the curve over plain distance and is
// rescaled when it wakes beside a source. Main thread.
#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Core/Math/AnimationCurve.h"

class AudioLowPassFilter : public AudioFilter
{
    KV_DECLARE_OBJECT_CLASS(AudioLowPassFilter, AudioFilter)
    KV_DECLARE_OBJECT_TRANSFER
public:
    // After Reset the curve holds one key of this value (5,000 Hz).
    static constexpr float kDefaultCutoffValue = 0.22727273f;

    AudioLowPassFilter(MemoryLabel label, ObjectCreationMode mode);

    void Reset() override;
    void CheckConsistency() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Sends the resonance; the cutoff goes by ApplyCutoff.
    void Update() override;

    // The cutoff rule: 10 Hz below 0, 22,000 Hz above 1, else 10 + 21,990 x value.
    static float CutoffOfCurveValue(float value);
    // The curve becomes one key (time 0) of (hertz - 10) / 21,990 clamped to 0..1; nothing
    // reaches the kit until the next listener push or source update.
    void SetCutoffFrequency(float frequency);
    // The cutoff of the curve's first key (the default key's without one).
    float GetCutoffFrequency() const;
    void ApplyCutoff(float frequency) const;
    const AnimationCurve& GetCutoffCurve() const { return m_LowpassLevelCustomCurve; }
    AnimationCurve& GetCutoffCurve() { return m_LowpassLevelCustomCurve; }
    float GetLowpassResonanceQ() const { return m_LowpassResonanceQ; }
    void SetLowpassResonanceQ(float q) { m_LowpassResonanceQ = q; }
    bool NeedsUpgrade() const { return m_NeedsUpgrade; }

protected:
    ~AudioLowPassFilter() override = default;

private:
    float m_LowpassResonanceQ = 1.0f;
    AnimationCurve m_LowpassLevelCustomCurve;
    bool m_NeedsUpgrade = false;
};
