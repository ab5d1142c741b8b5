/*
 * Ties one kit unit to the life of a filter component: made on demand, fed by Update, bypassed
 * while disabled and given back at Cleanup. The paths share m_DSP, and sends and bypass changes do
 * nothing while it is null.
 */
#include "Runtime/Audio/AudioFilter.h"

#include <algorithm>
#include <cmath>

#include "Host/SoundKit/SoundSystem.h"
#include "Runtime/Audio/AudioManager.h"

// Calling this again is harmless, as an existing unit ends it at once. If the kit refuses, m_DSP
// stays null and the next call tries again.
void AudioFilter::Init()
{
    AudioManager* manager = GetAudioManagerWithKitPtr();
    if (!manager || m_DSP || m_DSPType == kNoUnitType)
        return;
    soundkit::Unit* unit = nullptr;
    if (manager->GetKitSystem()->CreateUnitByType(m_DSPType, &unit) != soundkit::kOk)
        return;
    m_DSP = unit;
    m_DSP->SetBypass(!GetEnabled());
}

soundkit::Unit* AudioFilter::GetOrCreateDSP()
{
    if (!m_DSP)
        Init();
    return m_DSP;
}

void AudioFilter::ReleaseDSP()
{
    if (!m_DSP)
        return;
    // Every unit a filter holds is the current kit's: closing the kit releases them all first.
    if (AudioManager* manager = GetAudioManagerPtr(); manager && manager->GetKitSystem())
        manager->GetKitSystem()->ReleaseUnit(m_DSP);
    m_DSP = nullptr;
}

void AudioFilter::Cleanup()
{
    ReleaseDSP();
    Super::Cleanup();
}

void AudioFilter::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    Update();
}

void AudioFilter::AddToManager()
{
    if (!GetAudioManagerWithKitPtr())
        return;
    Init();
    // Parameters go out before the bypass is lifted, so the unit doesn't start working with values
    // from before it was disabled.
    Update();
    if (m_DSP)
        m_DSP->SetBypass(false);
}

void AudioFilter::RemoveFromManager()
{
    if (m_DSP)
        m_DSP->SetBypass(true);
}

void AudioFilter::SendParameter(int32_t index, float value) const
{
    if (m_DSP)
        m_DSP->SetParameter(index, value);
}

float AudioFilter::ClampStored(float value, float minimum, float maximum)
{
    // NaN is tested first because std::clamp's comparisons are all false for it and would hand it
    // back unchanged.
    return std::isnan(value) ? minimum : std::clamp(value, minimum, maximum);
}
