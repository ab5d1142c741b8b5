#pragma once
// AudioFilter (class 181, abstract), the base of the built-in filters, and AudioLowPassFilter
// (class 169). Least form: the low-pass cutoff as the one value of its curve (0..1 over 10 Hz to
// 22,000 Hz); the filter's kit effect comes with the audio subsystem.
#include "Runtime/Core/Behaviours/Behaviour.h"

class ClassRegistry;

class AudioFilter : public Behaviour
{
    KV_DECLARE_OBJECT_CLASS(AudioFilter, Behaviour)
public:
    AudioFilter(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

protected:
    ~AudioFilter() override = default;
    void AddToManager() override {}
    void RemoveFromManager() override {}
};

class AudioLowPassFilter : public AudioFilter
{
    KV_DECLARE_OBJECT_CLASS(AudioLowPassFilter, AudioFilter)
public:
    AudioLowPassFilter(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    // The curve becomes the one value (frequency - 10) / 21990, clamped to 0..1.
    void SetCutoffFrequency(float frequency);
    float GetCutoffFrequency() const { return m_CutoffCurveValue * 21990.0f + 10.0f; }

protected:
    ~AudioLowPassFilter() override = default;

private:
    float m_CutoffCurveValue = 1.0f;
};

void RegisterAudioFilterClasses(ClassRegistry& registry);
