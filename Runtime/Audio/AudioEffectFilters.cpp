/*
 * Defines the built-in effect filters as field sets over AudioFilter, which owns the kit unit. The
 * constructor chooses the unit type, Transfer reads or writes the fields, CheckConsistency brings
 * them into range, and Update sends them by parameter index. AudioFilter calls Update on waking
 * and on enabling, and a send without a unit does nothing. Ranges are applied only in
 * CheckConsistency, so a field assigned directly goes to the kit as it is until that runs. Each
 * Reset repeats the initial values in the header, so the two must change together.
 */
#include "Runtime/Audio/AudioEffectFilters.h"

#include <algorithm>

#include "Host/SoundKit/EffectUnit.h"
#include "Runtime/Audio/AudioReverbZone.h"
#include "Runtime/Serialize/Transfer/BinaryTransfers.h"

// The type has to be set before the first Init, which makes no unit while the type is still
// kNoUnitType.
AudioHighPassFilter::AudioHighPassFilter(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode)
{
    SetDSPType(soundkit::kUnitTypeHighPass);
}

// The base class goes first, so its fields precede these in the data. The order of the lines is
// the binary layout: moving or inserting one changes how data already stored is read.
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

// A cutoff of 5 becomes 10 and 30000 becomes 22000; NaN becomes the lower bound, 10 for the cutoff
// and 1 for the resonance.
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

// Here the stored order and the kit's parameter order agree, but they are written out separately
// in Transfer and Update, and a change to one doesn't carry over to the other.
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
    // The loop goes over pointers so that the clamped values land in the fields themselves. The
    // depth joins the mixes because it shares their range of 0 to 1.
    for (float* mix : {&m_DryMix, &m_WetMix1, &m_WetMix2, &m_WetMix3, &m_Depth})
        *mix = ClampStored(*mix, 0.0f, 1.0f);
    // The delay's lower bound is above zero, so a stored 0 becomes 0.1, while a rate of 0 is kept.
    m_Delay = ClampStored(m_Delay, 0.1f, 100.0f);
    m_Rate = ClampStored(m_Rate, 0.0f, 20.0f);
}

void AudioChorusFilter::Update()
{
    // The position in this array is the kit's parameter index, so the order matters: the delay
    // must stay at 4, the rate at 5 and the depth at 6.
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
    // An unsigned integer can't be NaN, so std::clamp is enough. A negative number stored in these
    // bits reads as a huge value and ends at 5000: -1 is 4294967295.
    m_Delay = std::clamp<uint32_t>(m_Delay, 10, 5000);
    m_DecayRatio = ClampStored(m_DecayRatio, 0.0f, 1.0f);
    m_WetMix = ClampStored(m_WetMix, 0.0f, 1.0f);
    m_DryMix = ClampStored(m_DryMix, 0.0f, 1.0f);
}

void AudioEchoFilter::Update()
{
    // The kit takes floats; after the clamp the delay is at most 5000, which a float holds
    // exactly.
    SendParameter(0, float(m_Delay));
    SendParameter(1, m_DecayRatio);
    // Index 2 is skipped, so the unit keeps its own value there. Dry goes before wet here, the
    // reverse of the stored order.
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

// A level of 1.5 becomes 1, and NaN becomes 0, the same as no distortion level at all.
void AudioDistortionFilter::CheckConsistency()
{
    Super::CheckConsistency();
    m_DistortionLevel = ClampStored(m_DistortionLevel, 0.0f, 1.0f);
}

void AudioDistortionFilter::Update()
{
    SendParameter(0, m_DistortionLevel);
}

AudioReverbFilter::AudioReverbFilter(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode)
{
    SetDSPType(soundkit::kUnitTypeSfxReverb);
}

// This order differs from the one in Update: the rolloff is stored but never sent, and the
// reflections delay is stored near the end yet goes to the kit as parameter 6.
template <class TransferFunction>
void AudioReverbFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_DryLevel, "m_DryLevel");
    transfer.Transfer(m_Room, "m_Room");
    transfer.Transfer(m_RoomHF, "m_RoomHF");
    transfer.Transfer(m_RoomRolloff, "m_RoomRolloff");
    transfer.Transfer(m_DecayTime, "m_DecayTime");
    transfer.Transfer(m_DecayHFRatio, "m_DecayHFRatio");
    transfer.Transfer(m_ReflectionsLevel, "m_ReflectionsLevel");
    transfer.Transfer(m_ReverbLevel, "m_ReverbLevel");
    transfer.Transfer(m_ReverbDelay, "m_ReverbDelay");
    transfer.Transfer(m_Diffusion, "m_Diffusion");
    transfer.Transfer(m_Density, "m_Density");
    transfer.Transfer(m_HFReference, "m_HFReference");
    transfer.Transfer(m_RoomLF, "m_RoomLF");
    transfer.Transfer(m_LFReference, "m_LFReference");
    transfer.Transfer(m_ReflectionsDelay, "m_ReflectionsDelay");
    transfer.Transfer(m_ReverbPreset, "m_ReverbPreset");
}

KV_IMPLEMENT_OBJECT_TRANSFER(AudioReverbFilter)

void AudioReverbFilter::Reset()
{
    Super::Reset();
    m_DryLevel = m_Room = m_RoomHF = m_ReverbLevel = m_RoomLF = m_ReflectionsDelay = 0;
    m_RoomRolloff = 10;
    m_DecayTime = 1;
    m_DecayHFRatio = 0.5f;
    // This is the bottom of the range CheckConsistency allows, while the other levels start at 0.
    m_ReflectionsLevel = -10000;
    m_ReverbDelay = 0.04f;
    m_Diffusion = m_Density = 100;
    m_HFReference = 5000;
    m_LFReference = 250;
    // With the user preset ApplyPreset changes nothing, so the values set above are the ones sent.
    m_ReverbPreset = kUserPreset;
}

void AudioReverbFilter::CheckConsistency()
{
    Super::CheckConsistency();
    // These four levels can only attenuate, from -10000 to 0. The reflections and reverb levels
    // below have ranges of their own that reach above 0.
    for (float* level : {&m_DryLevel, &m_Room, &m_RoomHF, &m_RoomLF})
        *level = ClampStored(*level, -10000, 0);
    m_DecayTime = ClampStored(m_DecayTime, 0.1f, 20);
    m_DecayHFRatio = ClampStored(m_DecayHFRatio, 0.1f, 2);
    m_ReflectionsLevel = ClampStored(m_ReflectionsLevel, -10000, 1000);
    m_ReverbLevel = ClampStored(m_ReverbLevel, -10000, 2000);
    m_ReverbDelay = ClampStored(m_ReverbDelay, 0, 0.1f);
    m_Diffusion = ClampStored(m_Diffusion, 0, 100);
    m_Density = ClampStored(m_Density, 0, 100);
    m_HFReference = ClampStored(m_HFReference, 20, 20000);
    m_LFReference = ClampStored(m_LFReference, 20, 10000);
}

// Copies the chosen preset into the filter's own fields, or leaves them alone when GetReverbPreset
// finds none. The previous values are overwritten, not set aside: going back to kUserPreset keeps
// the numbers of the last preset applied.
void AudioReverbFilter::ApplyPreset()
{
    soundkit::ReverbProperties preset;
    if (!GetReverbPreset(m_ReverbPreset, preset))
        return;
    m_Room = float(preset.room);
    m_RoomHF = float(preset.roomHF);
    m_RoomLF = float(preset.roomLF);
    m_ReflectionsLevel = float(preset.reflections);
    m_ReverbLevel = float(preset.reverb);
    m_DecayTime = preset.decayTime;
    m_DecayHFRatio = preset.decayHFRatio;
    m_ReverbDelay = preset.reverbDelay;
    m_HFReference = preset.hfReference;
    m_LFReference = preset.lfReference;
    m_Diffusion = preset.diffusion;
    m_Density = preset.density;
}

void AudioReverbFilter::Update()
{
    // The preset is applied again before every send, so while one is chosen, an edit to a field it
    // covers is lost at the next Update.
    ApplyPreset();
    // Array position is the parameter index, for instance the decay time at 3 and the
    // low-frequency room level at 12. With the size fixed by the kit's count, an extra entry won't
    // compile, but a missing one would be sent as 0.
    const float parameters[soundkit::kReverbParameterCount] = {
        m_DryLevel,    m_Room,           m_RoomHF,    m_DecayTime, m_DecayHFRatio, m_ReflectionsLevel, m_ReflectionsDelay,
        m_ReverbLevel, m_ReverbDelay,    m_Diffusion, m_Density,   m_HFReference,  m_RoomLF,           m_LFReference};
    for (int32_t index = 0; index < soundkit::kReverbParameterCount; ++index)
        SendParameter(index, parameters[index]);
}
