#include "Runtime/Audio/AudioLowPassFilter.h"

#include <algorithm>

#include "Runtime/Core/Objects/ClassRegistry.h"

void AudioLowPassFilter::SetCutoffFrequency(float frequency)
{
    m_CutoffCurveValue = std::clamp((frequency - 10.0f) / 21990.0f, 0.0f, 1.0f);
}

void RegisterAudioFilterClasses(ClassRegistry& registry)
{
    RegisterClassCallbacksOf<AudioLowPassFilter>(registry);
}
