#include "Runtime/Audio/AudioEffectFilters.h"

#include <algorithm>

#include "Host/SoundKit/EffectUnit.h"
#include "Runtime/Serialize/Transfer/BinaryTransfers.h"

AudioHighPassFilter::AudioHighPassFilter(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode)
{
    SetDSPType(soundkit::kUnitTypeHighPass);
}

template <class TransferFunction>
void AudioHighPassFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_CutoffFrequency, "m_CutoffFrequency");
    transfer.Transfer(m_HighpassResonanceQ, "m_HighpassResonanceQ");
}

KV_IMPLEMENT_OBJECT_TRANSFER(AudioHighPassFilter)

void AudioHighPassFilter::Reset()
{
    Super::Reset();
    m_CutoffFrequency = 5000.0f;
    m_HighpassResonanceQ = 1.0f;
}

void AudioHighPassFilter::CheckConsistency()
{
    Super::CheckConsistency();
    m_CutoffFrequency = ClampStored(m_CutoffFrequency, 10.0f, 22000.0f);
    m_HighpassResonanceQ = ClampStored(m_HighpassResonanceQ, 1.0f, 10.0f);
}

void AudioHighPassFilter::Update()
{
    SendParameter(0, m_CutoffFrequency);
    SendParameter(1, m_HighpassResonanceQ);
}

AudioChorusFilter::AudioChorusFilter(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode)
{
    SetDSPType(soundkit::kUnitTypeChorus);
}

template <class TransferFunction>
void AudioChorusFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_DryMix, "m_DryMix");
    transfer.Transfer(m_WetMix1, "m_WetMix1");
    transfer.Transfer(m_WetMix2, "m_WetMix2");
    transfer.Transfer(m_WetMix3, "m_WetMix3");
    transfer.Transfer(m_Delay, "m_Delay");
    transfer.Transfer(m_Rate, "m_Rate");
    transfer.Transfer(m_Depth, "m_Depth");
}

KV_IMPLEMENT_OBJECT_TRANSFER(AudioChorusFilter)

void AudioChorusFilter::Reset()
{
    Super::Reset();
    m_DryMix = m_WetMix1 = m_WetMix2 = m_WetMix3 = 0.5f;
    m_Delay = 40.0f;
    m_Rate = 0.8f;
    m_Depth = 0.03f;
}

void AudioChorusFilter::CheckConsistency()
{
    Super::CheckConsistency();
    for (float* mix : {&m_DryMix, &m_WetMix1, &m_WetMix2, &m_WetMix3, &m_Depth})
        *mix = ClampStored(*mix, 0.0f, 1.0f);
    m_Delay = ClampStored(m_Delay, 0.1f, 100.0f);
    m_Rate = ClampStored(m_Rate, 0.0f, 20.0f);
}

void AudioChorusFilter::Update()
{
    const float parameters[] = {m_DryMix, m_WetMix1, m_WetMix2, m_WetMix3, m_Delay, m_Rate, m_Depth};
    for (int32_t index = 0; index < int32_t(std::size(parameters)); ++index)
        SendParameter(index, parameters[index]);
}

AudioEchoFilter::AudioEchoFilter(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode)
{
    SetDSPType(soundkit::kUnitTypeEcho);
}

template <class TransferFunction>
void AudioEchoFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Delay, "m_Delay");
    transfer.Transfer(m_DecayRatio, "m_DecayRatio");
    transfer.Transfer(m_WetMix, "m_WetMix");
    transfer.Transfer(m_DryMix, "m_DryMix");
}

KV_IMPLEMENT_OBJECT_TRANSFER(AudioEchoFilter)

void AudioEchoFilter::Reset()
{
    Super::Reset();
    m_Delay = 500;
    m_DecayRatio = 0.5f;
    m_WetMix = 1.0f;
    m_DryMix = 1.0f;
}

void AudioEchoFilter::CheckConsistency()
{
    Super::CheckConsistency();
    m_Delay = std::clamp<uint32_t>(m_Delay, 10, 5000);
    m_DecayRatio = ClampStored(m_DecayRatio, 0.0f, 1.0f);
    m_WetMix = ClampStored(m_WetMix, 0.0f, 1.0f);
    m_DryMix = ClampStored(m_DryMix, 0.0f, 1.0f);
}

void AudioEchoFilter::Update()
{
    SendParameter(0, float(m_Delay));
    SendParameter(1, m_DecayRatio);
    SendParameter(3, m_DryMix);
    SendParameter(4, m_WetMix);
}

AudioDistortionFilter::AudioDistortionFilter(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode)
{
    SetDSPType(soundkit::kUnitTypeDistortion);
}

template <class TransferFunction>
void AudioDistortionFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_DistortionLevel, "m_DistortionLevel");
}

KV_IMPLEMENT_OBJECT_TRANSFER(AudioDistortionFilter)

void AudioDistortionFilter::Reset()
{
    Super::Reset();
    m_DistortionLevel = 0.5f;
}

void AudioDistortionFilter::CheckConsistency()
{
    Super::CheckConsistency();
    m_DistortionLevel = ClampStored(m_DistortionLevel, 0.0f, 1.0f);
}

void AudioDistortionFilter::Update()
{
    SendParameter(0, m_DistortionLevel);
}
