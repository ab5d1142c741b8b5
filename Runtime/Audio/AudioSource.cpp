/*
 * Plays a clip, or a script filter in its place, on one main channel, with one-shots layered
 * beside it. Channels go into a dry group, which feeds a wet group holding the filter units, which
 * feeds a mixer or manager group. Setters store a value and push it to the live channels; Play
 * builds the groups, makes the channel and hands the start to the manager, and StartScheduled
 * releases it. The 3D update then turns the distance to the listener into blend, spread, reverb
 * and velocity. Stop clears a channel's owner before ending it, so a late end cannot reach this
 * source.
 */
#include "Runtime/Audio/AudioSource.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "Host/SoundKit/ChannelGroup.h"
#include "Host/SoundKit/DspUnit.h"
#include "Host/SoundKit/SoundSystem.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioLowPassFilter.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioMixerAssets.h"
#include "Runtime/Audio/KitVector.h"
#include "Runtime/Audio/NativeEffect.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/GameObjects/Messages.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Queries/GameObjectQueries.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/Physics/IPhysics.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Runtime/Scripting/Behaviours/UserBehaviour.h"
#include "Runtime/Serialize/ObjectModel/MathTransfers.h"
#include "Runtime/Serialize/Transfer/BinaryTransfers.h"
#include "Runtime/Serialize/Transfer/ObjectReferenceTraits.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"

namespace {

// Data stored with another version reads as not current and sets m_NeedsUpgrade; versions 1 and 2
// also get their own conversion in Transfer.
constexpr int32_t kSourceStoredVersion = 4;
// Floor of the divisor in the logarithmic rolloff. At distance 0 a minimum distance of 1 gives
// 1000000, which is clamped to 1, instead of a division by zero.
constexpr float kSmallestRolloffDistance = 0.000001f;
constexpr float kMaxDistanceMargin = 0.000001f;
// The type-tree meta flag of play on awake.
constexpr uint32_t kPlayOnAwakeMetaFlag = 2048;

// A play is live while its handle names an instance: one the kit ended has told its source and is
// gone, and one waiting for its sound's load keeps what it is given until its kit channel comes.
bool IsLive(const SoundChannel& channel)
{
    return !channel.IsNull();
}

// Replaces every key by one at time 0, which EvaluateDistanceCurve answers for any distance: a
// constant.
void SetSingleKey(AnimationCurve& curve, float value)
{
    const Keyframe key(0.0f, value);
    curve.Assign(&key, &key + 1);
}

// An empty curve gets its default key; a single key is kept in its range.
void ConsistentSingleKeyCurve(AnimationCurve& curve, float defaultValue, float maximum)
{
    // Curves of two or more keys are left alone, even with values out of range; the 3D update
    // clamps what they evaluate to.
    if (curve.GetKeyCount() == 0)
        SetSingleKey(curve, defaultValue);
    else if (curve.GetKeyCount() == 1)
        SetSingleKey(curve, std::clamp(curve.GetKey(0).value, 0.0f, maximum));
}

// std::clamp lets a NaN through, because both of its comparisons are false, so NaN is caught first
// and becomes the minimum: a NaN pitch turns into -3. Infinities go to the nearer bound.
float ClampedOrLowest(float value, float minimum, float maximum)
{
    return std::isnan(value) ? minimum : std::clamp(value, minimum, maximum);
}

// A filter added after the wet group exists joins it at once instead of at the next play. The cast
// holds because the handler is registered for this class's ID.
void AttachFiltersOnComponentAdded(Object& source, int32_t, MessageData&)
{
    static_cast<AudioSource&>(source).AttachFilterDSPs();
}

} // namespace

AudioSource::AudioSource(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode)
{
    // A new source starts fully 3D, with no spread and the full reverb zone mix. Reset differs: it
    // empties the curves, and CheckConsistency then fills the blend with 0, which is 2D.
    SetSingleKey(m_PanLevelCustomCurve, 1.0f);
    SetSingleKey(m_SpreadCustomCurve, 0.0f);
    SetSingleKey(m_ReverbZoneMixCustomCurve, 1.0f);
}

void AudioSource::InitializeClass()
{
    RegisterMessageHandler(kClassID, kOnDidAddComponent, &AttachFiltersOnComponentAdded,
                           kOnDidAddComponent.parameterType);
}

AudioSource::~AudioSource()
{
    // A play the kit has not ended yet outlives its source: its rolloff must not reach this one.
    if (!m_Channel.IsNull())
        m_Channel->SetOwner(nullptr);
    // One-shot handles can outlast their instance, so each is resolved and tested before use.
    for (const OneShot& oneShot : m_OneShots)
        if (SoundChannelInstance* instance = oneShot.channel.Get())
            instance->SetOwner(nullptr);
    // Play and PlayOneShot hand the manager a reference to this source; it is withdrawn before the
    // memory goes.
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->RemoveAudioSource(*this);
}

// The part shared by the version 1 layout and the current one. The order of the calls is the
// stored order, so a new field here would change both.
template <class TransferFunction>
void AudioSource::TransferClipAndLevels(TransferFunction& transfer)
{
    transfer.Transfer(m_AudioClip, "m_audioClip");
    transfer.Transfer(m_PlayOnAwake, "m_PlayOnAwake", kPlayOnAwakeMetaFlag);
    transfer.Align();
    transfer.Transfer(m_Volume, "m_Volume");
    transfer.Transfer(m_Pitch, "m_Pitch");
}

template <class TransferFunction>
void AudioSource::TransferLegacyVersion1(TransferFunction& transfer)
{
    // Version 1 stored a volume range and a rolloff factor in place of the rolloff curve;
    // missing fields read as the range 0..1 and factor 1.
    float minVolume = 0.0f;
    float maxVolume = 1.0f;
    float rolloffFactor = 1.0f;
    // Read before the curve is built, because BuildLegacyRolloffCurve uses m_Volume.
    TransferClipAndLevels(transfer);
    transfer.Transfer(minVolume, "m_MinVolume");
    transfer.Transfer(maxVolume, "m_MaxVolume");
    transfer.Transfer(rolloffFactor, "m_RolloffFactor");
    transfer.Transfer(m_Loop, "Loop");
    // GetRolloff looks at the custom curve only in this mode. The curve spans the m_MaxDistance
    // the object already holds, since no maximum distance is read on this path.
    m_RolloffMode = kRolloffCustom;
    BuildLegacyRolloffCurve(rolloffFactor, minVolume, maxVolume);
}

template <class TransferFunction>
void AudioSource::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kSourceStoredVersion);
    if constexpr (std::is_same_v<TransferFunction, CheckedReadTransfer>)
    {
        // Remembered for CheckConsistency, which decides about old 2D clips once the clip
        // reference can be followed.
        if (!transfer.IsCurrentVersion())
            m_NeedsUpgrade = true;
        if (transfer.IsVersion(1))
        {
            // The old layout is read whole by its own function. Going on would read the remaining
            // fields from data that does not have them.
            TransferLegacyVersion1(transfer);
            return;
        }
    }
    transfer.Transfer(m_OutputAudioMixerGroup, "OutputAudioMixerGroup");
    TransferClipAndLevels(transfer);
    transfer.Transfer(m_Loop, "Loop");
    transfer.Transfer(m_Mute, "Mute");
    transfer.Transfer(m_Spatialize, "Spatialize");
    // Pads after the run of one-byte flags before the four-byte values that follow; the bypass
    // flags below end the same way.
    transfer.Align();
    transfer.Transfer(m_Priority, "Priority");
    transfer.Transfer(m_DopplerLevel, "DopplerLevel");
    transfer.Transfer(m_MinDistance, "MinDistance");
    transfer.Transfer(m_MaxDistance, "MaxDistance");
    transfer.Transfer(m_Pan2D, "Pan2D");
    transfer.Transfer(m_RolloffMode, "rolloffMode");
    transfer.Transfer(m_BypassEffects, "BypassEffects");
    transfer.Transfer(m_BypassListenerEffects, "BypassListenerEffects");
    transfer.Transfer(m_BypassReverbZones, "BypassReverbZones");
    transfer.Align();
    transfer.Transfer(m_RolloffCustomCurve, "rolloffCustomCurve");
    transfer.Transfer(m_PanLevelCustomCurve, "panLevelCustomCurve");
    transfer.Transfer(m_SpreadCustomCurve, "spreadCustomCurve");
    transfer.Transfer(m_ReverbZoneMixCustomCurve, "reverbZoneMixCustomCurve");
    // Placed after the curves and m_MaxDistance have been read, since it needs both. With a
    // maximum of 500 a key at 250 moves to 0.5, the scale on which EvaluateDistanceCurve looks it
    // up. A maximum of 0 is skipped to avoid dividing by it.
    if constexpr (std::is_same_v<TransferFunction, CheckedReadTransfer>)
    {
        // Version 2 stored three curves over the distance itself, not over distance / maximum.
        if (transfer.IsVersion(2) && m_MaxDistance > 0.0f)
            for (AnimationCurve* curve : {&m_RolloffCustomCurve, &m_PanLevelCustomCurve, &m_SpreadCustomCurve})
                curve->ScaleTime(1.0f / m_MaxDistance);
    }
}

KV_IMPLEMENT_OBJECT_TRANSFER(AudioSource)

void AudioSource::BuildLegacyRolloffCurve(float rolloffFactor, float minVolume, float maxVolume)
{
    // The gain is volume / ((distance - 1) * factor + 1), held in the stored volume range. With
    // volume 1 and factor 1, distance 2 gives 0.5; at distance 0 the denominator is 0, so the
    // plain volume is used. The bounds are put in order because std::clamp needs the lower one
    // first.
    const auto gain = [&](float distance) {
        const float denominator = (distance - 1.0f) * rolloffFactor + 1.0f;
        const float g = denominator > 0.0f ? m_Volume / denominator : m_Volume;
        return std::clamp(g, std::min(minVolume, maxVolume), std::max(minVolume, maxVolume));
    };
    std::vector<Keyframe> keys;
    keys.emplace_back(0.0f, gain(0.0f));
    // The distances double from 0.1; a maximum that is not finite still ends the walk.
    for (float d = 0.1f; d < m_MaxDistance && std::isfinite(d); d *= 2.0f)
    {
        Keyframe key(d, gain(d));
        // Slopes are measured over a tenth of the distance on each side, so the curve follows the
        // hyperbola between keys that lie ever further apart. With a maximum of 500 the loop makes
        // 13 keys, from 0.1 to 409.6.
        const float step = d / 10.0f;
        key.inSlope = (gain(d) - gain(d - step)) / step;
        key.outSlope = (gain(d + step) - gain(d)) / step;
        keys.push_back(key);
    }
    keys.emplace_back(m_MaxDistance, gain(m_MaxDistance));
    m_RolloffCustomCurve.Assign(keys.data(), keys.data() + keys.size());
}

void AudioSource::Reset()
{
    Super::Reset();
    m_Volume = 1.0f;
    m_Pitch = 1.0f;
    m_Priority = 128;
    m_Loop = false;
    m_Pan2D = 0.0f;
    m_DopplerLevel = 1.0f;
    m_MinDistance = 1.0f;
    m_MaxDistance = 500.0f;
    m_RolloffMode = kRolloffLogarithmic;
    m_Mute = false;
    m_Spatialize = false;
    m_BypassEffects = false;
    m_BypassListenerEffects = false;
    m_BypassReverbZones = false;
    ignoreListenerPause = false;
    m_PlayOnAwake = true;
    // Emptied so that CheckConsistency below puts in the defaults: rolloff from 1 to 0, blend 0,
    // spread 0 and reverb mix 1. The clip and the mixer group are not touched by this function.
    for (AnimationCurve* curve :
         {&m_RolloffCustomCurve, &m_PanLevelCustomCurve, &m_SpreadCustomCurve, &m_ReverbZoneMixCustomCurve})
        curve->Assign(nullptr, nullptr);
    CheckConsistency();
}

void AudioSource::CheckConsistency()
{
    Super::CheckConsistency();
    m_Volume = ClampedOrLowest(m_Volume, 0.0f, 1.0f);
    m_Priority = std::clamp(m_Priority, 0, 256);
    m_Pitch = ClampedOrLowest(m_Pitch, -3.0f, 3.0f);
    m_DopplerLevel = ClampedOrLowest(m_DopplerLevel, 0.0f, 5.0f);
    // Only a lower bound: the minimum distance has no upper limit, and the maximum is fitted to it
    // next.
    m_MinDistance = std::isnan(m_MinDistance) ? 0.0f : std::max(m_MinDistance, 0.0f);
    // Written as a negation so that a NaN maximum fails the comparison and is replaced too. A
    // minimum of 1 with a maximum of 0.5 gives a maximum of about 1.000001.
    if (!(m_MaxDistance >= m_MinDistance + kMaxDistanceMargin))
        m_MaxDistance = m_MinDistance + kMaxDistanceMargin;
    // Curve time is distance over maximum distance, so these two keys mean full volume at the
    // source and silence at the maximum.
    if (m_RolloffCustomCurve.GetKeyCount() == 0)
    {
        const Keyframe keys[] = {Keyframe(0.0f, 1.0f), Keyframe(1.0f, 0.0f)};
        m_RolloffCustomCurve.Assign(std::begin(keys), std::end(keys));
    }
    else if (m_RolloffCustomCurve.GetKeyCount() == 1)
        SetSingleKey(m_RolloffCustomCurve, std::clamp(m_RolloffCustomCurve.GetKey(0).value, 0.0f, 1.0f));
    ConsistentSingleKeyCurve(m_PanLevelCustomCurve, 0.0f, 1.0f);
    ConsistentSingleKeyCurve(m_SpreadCustomCurve, 0.0f, 1.0f);
    // The mix may go up to 1.1: ReverbRoomOfLevel turns the part above 1 into a boost.
    ConsistentSingleKeyCurve(m_ReverbZoneMixCustomCurve, 1.0f, 1.1f);
    // Old clips that were 2D stay 2D and dry.
    const AudioClip* clip = m_AudioClip;
    // A blend curve of several keys was shaped by hand and is kept; only a constant is overridden.
    if (m_NeedsUpgrade && clip && m_PanLevelCustomCurve.GetKeyCount() == 1 && !clip->IsLegacy3D())
    {
        SetSingleKey(m_PanLevelCustomCurve, 0.0f);
        SetSingleKey(m_ReverbZoneMixCustomCurve, 0.0f);
    }
}

void AudioSource::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // A source already in the manager may be playing, so newly loaded values are sent to its
    // channels at once. Otherwise the next play applies them.
    if (IsAddedToManager())
    {
        ApplyAllParameters();
        // The velocity is worked out from the move since m_LastPosition. Taking the loaded place
        // here keeps a jump made by loading from counting as speed in the next update.
        if (const Kolvi::GameObject* gameObject = GetGameObjectPtr())
            if (const Transform* transform = gameObject->QueryComponent<Transform>())
                m_LastPosition = transform->GetPosition();
    }
    Super::AwakeFromLoad(mode);
}

float AudioSource::SpatializedAttenuation()
{
    // The kit's rolloff answers 1 for a spatialized source, so the distance attenuation comes in
    // through the volume, weighed by the spatial blend of the last update.
    return m_SpatializerData ? 1.0f + (GetDistanceAttenuation() - 1.0f) * m_SpatializerData->spatialBlend : 1.0f;
}

void AudioSource::RefreshSpatializedVolumes()
{
    if (!m_SpatializerData)
        return;
    // Worked out once for the whole source, since its channels share one place and one
    // spatializer.
    const float attenuation = SpatializedAttenuation();
    const auto push = [&](SoundChannelInstance& channel) {
        channel.SetSourceVolume(m_Volume * attenuation);
        channel.UpdateVolume();
    };
    if (SoundChannelInstance* channel = m_Channel.Get())
        push(*channel);
    for (const OneShot& oneShot : m_OneShots)
        if (SoundChannelInstance* channel = oneShot.channel.Get())
            push(*channel);
}

// Sends everything that does not depend on the distance curves. The loop flag comes from the
// caller because one-shots never loop, whatever m_Loop says.
void AudioSource::ApplyParameters(SoundChannelInstance& channel, bool loop)
{
    // A one-shot's instance multiplies its own volume scale in.
    channel.SetSourceVolume(m_Volume * SpatializedAttenuation());
    channel.UpdateVolume();
    channel.SetPitch(m_Pitch);
    channel.UpdatePitch();
    channel.setPriority(m_Priority);
    channel.set3DDopplerLevel(m_DopplerLevel);
    channel.set3DMinMaxDistance(m_MinDistance, m_MaxDistance);
    channel.setMute(m_Mute);
    channel.SetLoop(loop);
}

// The order matters: the 3D update stores the current blend in the spatializer data, and
// ApplyParameters then reads it through SpatializedAttenuation to get the volume. It walks every
// channel, so its cost grows with the one-shots still playing.
void AudioSource::ApplyAllParameters()
{
    UpdateOutputRouting();
    m_Pan2D = ClampedOrLowest(m_Pan2D, -1.0f, 1.0f);
    UpdateAll3D();
    if (IsLive(m_Channel))
        ApplyParameters(*m_Channel.Get(), m_Loop);
    for (const OneShot& oneShot : m_OneShots)
        if (!oneShot.channel.IsNull())
            ApplyParameters(*oneShot.channel.Get(), false);
}

void AudioSource::SetVolume(float volume)
{
    m_Volume = std::clamp(volume, 0.0f, 1.0f);
    ApplyAllParameters();
}

// A refused pitch leaves the previous one in force. Accepted values are not brought into -3 to 3
// here; CheckConsistency does that.
void AudioSource::SetPitch(float pitch)
{
    if (std::isinf(pitch) || std::isnan(pitch))
    {
        KV_LOG_WARNING_OBJECT(std::isinf(pitch)
                                  ? "Attempt to set pitch to infinite value in AudioSource::SetPitch ignored!"
                                  : "Attempt to set pitch to NaN value in AudioSource::SetPitch ignored!",
                              GetInstanceID());
        return;
    }
    const AudioClip* clip = m_AudioClip;
    // Playing backwards needs decoded samples, so a negative pitch is refused for a compressed
    // clip that is not decompressed on load. Without a clip there is nothing to check and the
    // value is taken.
    if (clip && pitch < 0 && clip->GetCompressionFormat() != 0 && clip->GetLoadType() != kDecompressOnLoad)
    {
        KV_LOG_WARNING_OBJECT("Attempt to set pitch to a negative value in AudioSource::SetPitch ignored! This is only "
                              "supported for AudioClips which are stored in an uncompressed format or will be "
                              "decompressed at load time.",
                              GetInstanceID());
        return;
    }
    m_Pitch = pitch;
    ApplyAllParameters();
}

void AudioSource::SetPriority(int32_t priority)
{
    m_Priority = std::clamp(priority, 0, 256);
    ApplyAllParameters();
}

void AudioSource::SetDopplerLevel(float level)
{
    m_DopplerLevel = ClampedOrLowest(level, 0.0f, 5.0f);
    ApplyAllParameters();
}

void AudioSource::SetMinDistance(float distance)
{
    m_MinDistance = std::max(distance, 0.0f);
    ApplyAllParameters();
}

// Never below the minimum distance: with a minimum of 10, asking for 5 stores 10.
void AudioSource::SetMaxDistance(float distance)
{
    m_MaxDistance = std::max(distance, m_MinDistance);
    ApplyAllParameters();
}

void AudioSource::SetLoop(bool loop)
{
    m_Loop = loop;
    ApplyAllParameters();
}

void AudioSource::SetMute(bool mute)
{
    m_Mute = mute;
    ApplyAllParameters();
}

// Replaces a whole blend curve by one constant. Nothing is pushed from here: the next 3D update
// evaluates the curve and sends the result.
void AudioSource::SetSpatialBlend(float blend)
{
    SetSingleKey(m_PanLevelCustomCurve, ClampedOrLowest(blend, 0.0f, 1.0f));
}

// The first key only. For a curve of several keys this is not the blend at the listener's present
// distance.
float AudioSource::GetSpatialBlend() const
{
    return m_PanLevelCustomCurve.GetKeyCount() > 0 ? m_PanLevelCustomCurve.GetKey(0).value : 0.0f;
}

// No channel setting changes, so only the routing is redone: the dry group moves around the wet
// group or back into it.
void AudioSource::SetBypassEffects(bool bypass)
{
    m_BypassEffects = bypass;
    UpdateOutputRouting();
}

void AudioSource::SetBypassListenerEffects(bool bypass)
{
    m_BypassListenerEffects = bypass;
    UpdateOutputRouting();
}

void AudioSource::SetAudioClip(AudioClip* clip)
{
    // Compared by instance ID, with 0 for no clip. Setting the same clip again must not cut off
    // what is playing.
    if ((clip ? clip->GetInstanceID() : 0) == m_AudioClip.GetInstanceID())
        return;
    // Ends the one-shots as well, before the reference changes. The new clip does not start by
    // itself.
    Stop(true);
    m_AudioClip = PPtr<AudioClip>(clip);
}

// Called at the start of every play, so the usual case, with both groups made and the spatializer
// unchanged, has to be cheap.
void AudioSource::SetupGroups()
{
    AudioManager* manager = GetAudioManagerPtr();
    soundkit::System* kit = manager ? manager->GetKitSystem() : nullptr;
    if (!kit)
        return;
    if (m_DryGroup && m_WetGroup)
    {
        if (SetupSpatializer())
        {
            UpdateOutputRouting();
            UpdateAll3D();
        }
        return;
    }
    // Each group is tested by itself, so one that could not be made last time is tried again while
    // the other is kept.
    if (!m_DryGroup)
        LogKitCallError(kit->CreateChannelGroup("ASrcDryGroup", &m_DryGroup),
                        "GetAudioManager().GetKitSystem()->createChannelGroup(\"ASrcDryGroup\", &m_dryGroup)");
    if (!m_WetGroup)
        LogKitCallError(kit->CreateChannelGroup("ASrcWetGroup", &m_WetGroup),
                        "GetAudioManager().GetKitSystem()->createChannelGroup(\"ASrcWetGroup\", &m_wetGroup)");
    SetupSpatializer();
    // Routed and updated when the groups or the spatializer are new; afterwards every change
    // routes itself, so a burst of plays does not walk every channel again for each one.
    UpdateOutputRouting();
    UpdateAll3D();
}

// Brings the spatializer unit in line with m_Spatialize. True means the unit was just made or
// dropped, and the caller must route and update again; false means nothing changed or the unit
// could not be made.
bool AudioSource::SetupSpatializer()
{
    if (!m_Spatialize)
    {
        const bool had = m_SpatializerDSP != nullptr;
        DropSpatializer();
        return had;
    }
    AudioManager* manager = GetAudioManagerPtr();
    soundkit::System* kit = manager ? manager->GetKitSystem() : nullptr;
    // The dry group must exist first because the unit is put into it. An existing unit is kept, as
    // a second one would process the sound twice.
    if (m_SpatializerDSP || !kit || !m_DryGroup || !manager->HasSpatializer())
        return false;
    const NativeEffectHandle* definition = manager->GetSpatializerDefinition();
    if (!definition)
    {
        KV_LOG_WARNING_OBJECT("Audio source failed to initialize audio spatializer. An audio spatializer is specified in "
                              "the audio project settings, but the associated plugin was not found or initialized "
                              "properly. Please make sure that the selected spatializer is compatible with the target.",
                              GetInstanceID());
        return false;
    }
    NativeEffectSpatializerData* data = nullptr;
    soundkit::Unit* unit = definition->CreateUnit(*kit, nullptr, nullptr, &data);
    if (!unit)
    {
        KV_LOG_WARNING_OBJECT("Audio source failed to initialize audio spatializer. Please check that the project audio "
                              "settings and make sure that the selected spatializer is compatible with the target.",
                              GetInstanceID());
        return false;
    }
    // The data block comes with the unit and is forgotten with it in DropSpatializer; the 3D
    // update writes through it while it is set.
    m_SpatializerDSP = unit;
    m_SpatializerData = data;
    // In the dry group, which feeds the wet one, the unit works before the filters and stays in
    // the path when effects are bypassed.
    LogKitCallError(m_DryGroup->AddDSP(unit), "m_dryGroup->addDSP(m_SpatializerDSP, 0)");
    return true;
}

void AudioSource::DropSpatializer()
{
    // Cleared before the unit is released, so that nothing writes into a released unit's data.
    // Without a kit the unit pointer is only forgotten.
    m_SpatializerData = nullptr;
    if (!m_SpatializerDSP)
        return;
    AudioManager* manager = GetAudioManagerPtr();
    if (soundkit::System* kit = manager ? manager->GetKitSystem() : nullptr)
        LogKitCallError(kit->ReleaseUnit(m_SpatializerDSP), "m_SpatializerDSP->release()");
    m_SpatializerDSP = nullptr;
}

void AudioSource::SetSpatialize(bool spatialize)
{
    m_Spatialize = spatialize;
    // Before the first play there are no groups, so only the flag is stored and SetupGroups makes
    // the unit later. Otherwise the volumes are sent again, because the distance attenuation moves
    // between the kit's rolloff and the channel volume.
    if (m_DryGroup && m_WetGroup && SetupSpatializer())
        ApplyAllParameters();
}

void AudioSource::UpdateSpatializerMatrices()
{
    if (!m_SpatializerDSP || !m_SpatializerData)
        return;
    Transform* transform = GetGameObjectPtr() ? GetGameObject().QueryComponent<Transform>() : nullptr;
    if (!transform)
        return;
    const Matrix4x4f source = transform->GetLocalToWorldMatrix();
    const AudioManager* manager = GetAudioManagerPtr();
    const AudioListener* listener = manager ? manager->GetAudioListener() : nullptr;
    Transform* ears = listener && listener->GetGameObjectPtr() ? listener->GetGameObject().QueryComponent<Transform>()
                                                               : nullptr;
    // With no listener the source's own matrix stands in for it, so the two places coincide.
    const Matrix4x4f heard = ears ? ears->GetLocalToWorldMatrix() : source;
    for (int i = 0; i < 16; ++i)
    {
        m_SpatializerData->sourceMatrix[i] = source[i];
        m_SpatializerData->listenerMatrix[i] = heard[i];
    }
}

AudioMixerGroup* AudioSource::GetOutputAudioMixerGroup() const
{
    return m_OutputAudioMixerGroup;
}

// Moves the groups rather than the channels, so sounds already playing change output too.
void AudioSource::SetOutputAudioMixerGroup(AudioMixerGroup* group)
{
    m_OutputAudioMixerGroup = group;
    UpdateOutputRouting();
}

// Run before a channel is made, so that the mixer's chain is active when the sound reaches it.
void AudioSource::WakeOutputMixer()
{
    if (AudioMixerGroup* group = m_OutputAudioMixerGroup)
        if (AudioMixer* mixer = group->GetAudioMixer())
            mixer->EnsureMixerChainActive();
}

// Joins the groups as dry to wet to target, or with effects bypassed dry straight to target.
// Parents are compared first, so calling this again with nothing changed makes no grouping calls.
// It does nothing until both groups exist.
void AudioSource::UpdateOutputRouting()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (!m_DryGroup || !m_WetGroup || !manager)
        return;
    // A mixer group plays the source into the mixer; without one (or when it has no kit group)
    // the manager's output groups take it.
    soundkit::ChannelGroup* target = nullptr;
    if (AudioMixerGroup* group = m_OutputAudioMixerGroup)
        if (AudioMixer* mixer = group->GetAudioMixer())
            target = mixer->GetGroupChannelGroup(group->GetGroupID());
    // Two flags choose among four manager groups: whether listener effects apply, and whether the
    // listener volume does.
    if (!target)
        target = m_BypassListenerEffects ? (ignoreListenerVolume ? manager->GetChannelGroup_NoFX_IgnoreVolume()
                                                                 : manager->GetChannelGroup_NoFX_UseVolume())
                                         : (ignoreListenerVolume ? manager->GetChannelGroup_FX_IgnoreVolume()
                                                                 : manager->GetChannelGroup_FX_UseVolume());
    if (!target)
        return;
    // Bypassing leaves the wet group connected but with nothing feeding it, so its filters no
    // longer touch the sound.
    if (m_BypassEffects)
    {
        if (m_DryGroup->GetParentGroup() != target)
            LogKitCallError(target->AddGroup(m_DryGroup), "newParentGroup->addGroup(m_dryGroup)");
    }
    else if (m_DryGroup->GetParentGroup() != m_WetGroup)
        LogKitCallError(m_WetGroup->AddGroup(m_DryGroup), "m_wetGroup->addGroup(m_dryGroup)");
    if (m_WetGroup->GetParentGroup() != target)
        LogKitCallError(target->AddGroup(m_WetGroup), "newParentGroup->addGroup(m_wetGroup)");
    UpdateEffectsActiveState(false);
}

// Switches the units of the built-in filters on or off together. Without effect virtualization
// there is nothing to follow and it returns early unless forced; forced, it treats the source as
// active, so only m_BypassEffects turns the units off.
void AudioSource::UpdateEffectsActiveState(bool force)
{
    const AudioManager* manager = GetAudioManagerPtr();
    const Kolvi::GameObject* gameObject = GetGameObjectPtr();
    if (!manager || !gameObject)
        return;
    bool active = true;
    if (manager->GetVirtualizeEffects())
    {
        // Active unless every live channel is virtual (and with no live channel).
        bool anyLive = false;
        // A channel whose state cannot be read counts as live but not heard.
        const auto heard = [&anyLive](const SoundChannel& channel) {
            bool isVirtual = false;
            if (!IsLive(channel))
                return false;
            anyLive = true;
            return channel->isVirtual(isVirtual) == soundkit::kOk && !isVirtual;
        };
        bool anyHeard = heard(m_Channel);
        // Stops at the first heard channel, since one is enough to keep the filters running.
        for (size_t i = 0; i < m_OneShots.size() && !anyHeard; ++i)
            anyHeard = heard(m_OneShots[i].channel);
        active = anyHeard || !anyLive;
    }
    else if (!force)
        return;
    for (int32_t i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        Kolvi::Component& component = gameObject->GetComponentAtIndex(i);
        // Script filters do not derive from AudioFilter and are not switched here.
        if (!IsDerivedFrom(component.GetClassID(), kClassID_AudioFilter))
            continue;
        if (soundkit::Unit* unit = static_cast<AudioFilter&>(component).GetDSP())
            LogKitCallError(unit->SetActive(active && !m_BypassEffects), "dsp->setActive(active)");
    }
}

// Gathers units in component order, from built-in filters and from script behaviours alike. With
// create set, missing units are made on the way. The result tells whether the list holds anything,
// so it should be passed in empty.
bool AudioSource::CollectFilterDSPs(std::vector<soundkit::Unit*>& units, bool create)
{
    const Kolvi::GameObject* gameObject = GetGameObjectPtr();
    if (!gameObject)
        return false;
    for (int32_t i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        Kolvi::Component& component = gameObject->GetComponentAtIndex(i);
        soundkit::Unit* unit = nullptr;
        if (IsDerivedFrom(component.GetClassID(), kClassID_AudioFilter))
        {
            auto& filter = static_cast<AudioFilter&>(component);
            unit = create ? filter.GetOrCreateDSP() : filter.GetDSP();
        }
        else if (auto* behaviour = static_cast<UserBehaviour*>(AsUserBehaviour(&component)))
            unit = create ? behaviour->GetOrCreateCustomFilterDSP() : behaviour->GetCustomFilterDSP();
        if (unit)
            units.push_back(unit);
    }
    return !units.empty();
}

void AudioSource::AttachFilterDSPs()
{
    if (!m_WetGroup)
        return;
    std::vector<soundkit::Unit*> units;
    CollectFilterDSPs(units, true);
    for (soundkit::Unit* unit : units)
    {
        // This unit is the sound source of the main channel. Moving it into the wet group would
        // take it off the channel it plays on.
        if (unit == m_PlayingDSP)
            continue;
        // Units are taken off and added again even if they already sit in the wet group, so their
        // order there follows the components and not the moment each was added.
        if (unit->GetGroup())
            LogKitCallError(unit->Remove(), "dsp->remove()");
        LogKitCallError(m_WetGroup->AddDSP(unit), "m_wetGroup->addDSP(dsp, 0)");
    }
}

void AudioSource::ReleaseKitObjects()
{
    // The filter units stay with their components, which release them at their own clean-up
    // (their game object may be half destroyed when this runs).
    Stop(true);
    // The spatializer sits in the dry group, so it goes first and the groups after it.
    DropSpatializer();
    AudioManager* manager = GetAudioManagerPtr();
    soundkit::System* kit = manager ? manager->GetKitSystem() : nullptr;
    // The pointers are nulled even when the kit is gone. SetupGroups takes null as the sign to
    // make new groups at the next play.
    for (soundkit::ChannelGroup** group : {&m_DryGroup, &m_WetGroup})
    {
        if (*group && kit)
            LogKitCallError(kit->ReleaseChannelGroup(*group),
                            group == &m_DryGroup ? "m_dryGroup->release()" : "m_wetGroup->release()");
        *group = nullptr;
    }
}

// The checks Play and PlayOneShot share. Missing audio is silent, since nothing could play anyway;
// a source not in the manager is warned about.
AudioManager* AudioSource::ManagerToPlayWith() const
{
    AudioManager* manager = GetAudioManagerPtr();
    if (!manager || !manager->GetKitSystem())
        return nullptr;
    if (!IsAddedToManager())
    {
        KV_LOG_WARNING_OBJECT("Can not play a disabled audio source", GetInstanceID());
        return nullptr;
    }
    return manager;
}

void AudioSource::Play(double delay)
{
    AudioManager* manager = ManagerToPlayWith();
    if (!manager)
        return;
    SetupGroups();
    WakeOutputMixer();
    AudioClip* clip = m_AudioClip;
    if (clip && clip->GetLoadState() == 0)
        clip->LoadAudioData();
    // A paused play resumes where it stood, and the delay is ignored. One that is running is ended
    // and begun again, while the one-shots go on.
    if (IsLive(m_Channel))
    {
        m_Channel->setChannelGroup(m_DryGroup);
        if (m_Channel->GetPaused())
        {
            ApplyAllParameters();
            m_Paused = false;
            UpdatePauseState();
            return;
        }
        Stop(false);
    }
    // Without a clip the first script filter on the game object becomes the sound itself. Either
    // way an empty handle means nothing was started.
    m_Channel = clip ? clip->CreateChannel(true) : PlayScriptFilter(*manager);
    if (!IsLive(m_Channel))
        return;
    // The owner link lets the rolloff callback find this source from the channel. Stop and the
    // destructor cut it again.
    m_Channel->SetOwner(this);
    m_Channel->setChannelGroup(m_DryGroup);
    AttachFilterDSPs();
    ApplyAllParameters();
    m_Paused = false;
    m_Channel->SetPositionPCM(m_StartSample);
    // The new channel's pause state is not set here. StartScheduled does that, after the start
    // clock and the 3D state are in place.
    manager->ScheduleSource(*this, delay);
}

SoundChannel AudioSource::PlayScriptFilter(AudioManager& manager)
{
    // Only the first unit found is considered. If a built-in filter comes first on the game
    // object, the user data check below ends the attempt without a warning.
    std::vector<soundkit::Unit*> units;
    if (!CollectFilterDSPs(units, true))
    {
        const Kolvi::GameObject* gameObject = GetGameObjectPtr();
        KV_LOG_WARNING_OBJECT(FormatString("Only custom filters can be played. Please add a custom filter or an "
                                           "audioclip to the audiosource (%s).",
                                           gameObject ? gameObject->GetName() : ""),
                              GetInstanceID());
        return {};
    }
    // Only a script filter's unit carries a script filter as its user data.
    soundkit::Unit* unit = units.front();
    // The read callback is compared before the cast, because the user data of another kind of unit
    // points to something else.
    auto* filter = unit->GetDescription().read == &AudioCustomFilter::ReadCallback
                       ? static_cast<AudioCustomFilter*>(unit->GetUserData())
                       : nullptr;
    if (!filter)
        return {};
    if (filter->listener)
    {
        KV_LOG_WARNING_OBJECT(
            "GameObject has both an AudioSource and an AudioListener attached. While built-in filters like lowpass "
            "are instantiated separately, the custom script DSP filter components may only be used by either the "
            "AudioSource or AudioListener at a time. In this case it was attached to the AudioListener first, so it "
            "remains connected to this.",
            GetInstanceID());
        return {};
    }
    // Claims the filter for this source. Stop gives it back by clearing playingSource and
    // m_PlayingDSP.
    filter->playingSource = this;
    m_PlayingDSP = unit;
    // The unit leaves the group it was filtering for, since it now heads a channel of its own.
    if (unit->GetGroup())
        LogKitCallError(unit->Remove(), "m_PlayingDSP->remove()");
    soundkit::System& kit = *manager.GetKitSystem();
    std::shared_ptr<soundkit::Channel> kitChannel;
    const soundkit::Result played = kit.PlayDSP(unit, true, kitChannel);
    if (played == soundkit::kErrChannelAlloc)
        KV_LOG_WARNING_OBJECT("Ran out of virtual channels. Sound will not be played.", GetInstanceID());
    else if (played != soundkit::kOk)
        KV_LOG_ERROR(FormatString("Sound could not be played. Sound kit Error: %s", soundkit::ResultText(played)));
    if (played != soundkit::kOk)
        return {};
    LogKitCallError(kitChannel->SetMode(soundkit::kModeSoftware | soundkit::kMode3D | soundkit::kModeLoopNormal),
                    "fmodChannel->setMode (mode)");
    // The unit produces samples at the output rate, so the channel runs at that rate and a pitch
    // of 1 means no resampling.
    LogKitCallError(kitChannel->SetFrequency(float(kit.GetOutputRate())), "fmodChannel->setFrequency(samplerate)");
    // The sound handle is empty because no clip stands behind this play.
    SoundChannelInstance* instance = SoundChannel::Create(SoundHandle(), true);
    instance->SetKitChannel(std::move(kitChannel));
    return SoundChannel(*instance);
}

// Finishes what Play began: the start clock first, then place and levels, and the pause state
// last, so that the sound does not begin early or from an outdated position.
void AudioSource::StartScheduled(const AudioManager& manager, uint64_t dspClock, int32_t outputRate)
{
    // A scheduled time of 0 sets no start clock, and the channel begins as soon as it is unpaused.
    if (m_ScheduledTime != 0 && IsLive(m_Channel))
    {
        const uint64_t startClock = manager.ScheduledStartClock(m_ScheduledTime, dspClock, outputRate);
        // The kit takes the 64-bit clock as two 32-bit halves: 0x100000005 is sent as 1 and 5.
        m_Channel->setDelay(soundkit::kDelayDSPClockStart, uint32_t(startClock >> 32), uint32_t(startClock));
        // Tells UpdatePauseState that there is a start to move if audio is paused globally in the
        // meantime.
        m_HasScheduledStart = true;
    }
    UpdateAll3D();
    UpdatePauseState();
}

// Adds a play beside the main channel and any earlier one-shots without stopping them. It never
// loops and starts at once rather than through the schedule.
void AudioSource::PlayOneShot(AudioClip& clip, float volumeScale)
{
    AudioManager* manager = ManagerToPlayWith();
    if (!manager)
        return;
    SetupGroups();
    WakeOutputMixer();
    if (clip.GetLoadState() == 0)
        clip.LoadAudioData();
    SoundChannel channel = clip.CreateChannel(true);
    if (!IsLive(channel))
        return;
    // The scale is kept on the instance, so later changes of the source's volume still multiply
    // with it.
    channel->SetOneShot(true, volumeScale);
    channel->SetLoop(false);
    channel->SetOwner(this);
    AttachFilterDSPs();
    if (m_DryGroup)
        channel->setChannelGroup(m_DryGroup);
    // Listed before its pause state is set, because UpdatePauseState below reaches the new channel
    // only through this list.
    m_OneShots.push_back(OneShot{channel});
    // The other channels hold every setting already: only the new one gets them (a burst of
    // one-shots stays linear).
    m_Pan2D = ClampedOrLowest(m_Pan2D, -1.0f, 1.0f);
    ApplyParameters(*channel.Get(), false);
    UpdateChannel3D(*channel.Get(), Frame3D::Of(manager));
    manager->AddAudioSource(*this);
    if (m_Paused)
    {
        // Clearing the source's pause resumes every channel.
        m_Paused = false;
        UpdatePauseState();
        return;
    }
    // The source itself is not paused here, so only a global pause can hold the new channel back.
    channel->SetPaused(manager->IsAudioPaused(ignoreListenerPause));
    channel->UpdatePauseState();
}

// Ends the main channel and, if asked, the one-shots. Play passes false when it restarts, so
// overlapping one-shots are not cut off.
void AudioSource::Stop(bool stopOneShots)
{
    m_HasScheduledStart = false;
    // A stopped play ends at the kit's next update; until then it names no source.
    if (!m_Channel.IsNull())
    {
        m_Channel->SetOwner(nullptr);
        m_Channel->Stop();
    }
    m_Channel = SoundChannel();
    if (stopOneShots)
    {
        // Stopping a play ends its record, so the channels are gathered first, each once (sorted,
        // so that a frame's thousand one-shots are not searched a thousand times).
        std::vector<SoundChannelInstance*> channels;
        channels.reserve(m_OneShots.size());
        for (const OneShot& oneShot : m_OneShots)
            if (SoundChannelInstance* instance = oneShot.channel.Get())
                channels.push_back(instance);
        std::ranges::sort(channels);
        channels.erase(std::unique(channels.begin(), channels.end()), channels.end());
        // Emptied before the instances are stopped, so that a play's end never changes the list
        // while it is being walked.
        m_OneShots.clear();
        for (SoundChannelInstance* instance : channels)
        {
            instance->SetOwner(nullptr);
            instance->Stop();
        }
    }
    if (m_PlayingDSP)
    {
        // The unit goes back to being a filter: off the played channel, unclaimed.
        if (auto* filter = static_cast<AudioCustomFilter*>(m_PlayingDSP->GetUserData()))
            filter->playingSource = nullptr;
        if (m_PlayingDSP->GetGroup())
            LogKitCallError(m_PlayingDSP->Remove(), "m_PlayingDSP->remove()");
        m_PlayingDSP = nullptr;
    }
    // With one-shots still running the source stays with the manager, which has to keep updating
    // them.
    if (m_OneShots.empty())
        if (AudioManager* manager = GetAudioManagerPtr())
            manager->RemoveAudioSource(*this);
}

// Holds the main channel and the one-shots alike. The flag stays set until Play or PlayOneShot
// clears it.
void AudioSource::Pause()
{
    m_Paused = true;
    UpdatePauseState();
}

// Combines the source's own pause with the global one and sends the result to every channel. It
// also notes when a global pause began, so that a scheduled start can be put off by its length.
// Run it after m_Paused or the global pause changes.
void AudioSource::UpdatePauseState()
{
    const AudioManager* manager = GetAudioManagerPtr();
    const bool globalPause = manager && manager->IsAudioPaused(ignoreListenerPause);
    // Zero means no global pause has been noted. Testing for it keeps the first clock when this
    // runs again during the same pause.
    if (manager && globalPause && m_PauseStartClock == 0)
        m_PauseStartClock = manager->GetDSPClock();
    else if (manager && !globalPause && m_PauseStartClock != 0)
    {
        // A scheduled start does not fire during a global pause: it moves by the time paused.
        if (m_HasScheduledStart && IsLive(m_Channel))
        {
            uint32_t high = 0, low = 0;
            m_Channel->getDelay(soundkit::kDelayDSPClockStart, high, low);
            // For a start at 48000, a pause from 10000 to 34000 adds 24000 and gives 72000. It is
            // set before the channels are unpaused below, or the old clock could already have
            // passed.
            const uint64_t start = ((uint64_t(high) << 32) | low) + (manager->GetDSPClock() - m_PauseStartClock);
            m_Channel->setDelay(soundkit::kDelayDSPClockStart, uint32_t(start >> 32), uint32_t(start));
        }
        m_PauseStartClock = 0;
    }
    const bool paused = m_Paused || globalPause;
    const auto pause = [paused](const SoundChannel& channel) {
        if (channel.IsNull())
            return;
        channel->SetPaused(paused);
        channel->UpdatePauseState();
    };
    if (IsLive(m_Channel))
        pause(m_Channel);
    for (const OneShot& oneShot : m_OneShots)
        pause(oneShot.channel);
    // Passing false keeps this cheap: unless effects are virtualized, the filters are left as they
    // are.
    UpdateEffectsActiveState(false);
}

// Scheduled starts and one-shots count while the source is not paused itself. A global pause does
// not set m_Paused, so a source held only by it still answers true.
bool AudioSource::IsPlaying() const
{
    const AudioManager* manager = GetAudioManagerPtr();
    if (!m_Paused && ((manager && manager->IsScheduled(*this)) || !m_OneShots.empty()))
        return true;
    if (!IsLive(m_Channel))
        return false;
    // A source marked as paused can still have a running channel, so the channel has the last
    // word.
    return !m_Paused || !m_Channel->GetPaused();
}

float AudioSource::GetTime() const
{
    const AudioClip* clip = m_AudioClip;
    if (!clip || clip->GetFrequency() == 0)
        return 0.0f;
    // With no live play the answer is the place where the next one would start. At 44100 samples a
    // second, position 22050 is 0.5 seconds.
    uint32_t position = m_StartSample;
    if (IsLive(m_Channel))
        m_Channel->GetPositionPCM(position);
    return float(position) / float(clip->GetFrequency());
}

// Told by a play that ended by itself; plays ended through Stop have lost their owner by then.
void AudioSource::OnChannelEnded(const SoundChannelInstance& channel)
{
    std::erase_if(m_OneShots, [&](const OneShot& oneShot) { return oneShot.channel.Get() == &channel; });
    // The end of a one-shot, or of a play that m_Channel no longer names, must not disturb the
    // current play or its schedule.
    if (m_Channel.Get() != &channel)
        return;
    m_Channel = SoundChannel();
    m_HasScheduledStart = false;
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->UnscheduleSource(*this);
}

// Decided once and kept, but only when there is a game object to judge by; until then it stays
// unresolved and is tried again at the next update.
void AudioSource::ResolveVelocityUpdateMode()
{
    if (m_VelocityUpdateMode == kVelocityUpdateUnresolved && GetGameObjectPtr())
        m_VelocityUpdateMode = AudioManager::GetAutomaticUpdateMode(GetGameObject());
}

// Looks up the listener and the frame time once, so that a caller updating many channels can share
// them.
AudioSource::Frame3D AudioSource::Frame3D::Of(const AudioManager* manager)
{
    Frame3D frame;
    const AudioListener* listener = manager ? manager->GetAudioListener() : nullptr;
    const Transform* transform = listener && listener->GetGameObjectPtr()
                                     ? listener->GetGameObject().QueryTransform()
                                     : nullptr;
    if (transform)
    {
        frame.hasListener = true;
        frame.listenerPosition = transform->GetPosition();
    }
    const TimeManager* time = GetTimeManagerPtr();
    // Without a time manager the factor is 1, and a velocity is simply the distance moved.
    frame.invDeltaTime = time ? time->GetInvDeltaTime() : 1.0f;
    return frame;
}

void AudioSource::Update()
{
    Update(Frame3D::Of(GetAudioManagerPtr()));
}

void AudioSource::FixedUpdate()
{
    FixedUpdate(Frame3D::Of(GetAudioManagerPtr()));
}

// Together with FixedUpdate this runs the 3D update at one of two rhythms. The mode picks one of
// them, so that positions are compared over the step in which the object really moves.
void AudioSource::Update(const Frame3D& frame)
{
    ResolveVelocityUpdateMode();
    if (m_VelocityUpdateMode == kVelocityUpdateDynamic && IsAddedToManager())
        UpdateAll3D(frame);
}

void AudioSource::FixedUpdate(const Frame3D& frame)
{
    ResolveVelocityUpdateMode();
    if (m_VelocityUpdateMode == kVelocityUpdateFixed)
        UpdateAll3D(frame);
}

void AudioSource::UpdateAll3D()
{
    UpdateAll3D(Frame3D::Of(GetAudioManagerPtr()));
}

void AudioSource::UpdateAll3D(const Frame3D& frame)
{
    // Every play a handle still names: one the kit ended has told this source and is gone, and
    // one still waiting for its kit channel keeps what it is given for it.
    for (const OneShot& oneShot : m_OneShots)
        if (SoundChannelInstance* channel = oneShot.channel.Get())
            UpdateChannel3D(*channel, frame);
    if (SoundChannelInstance* channel = m_Channel.Get())
        UpdateChannel3D(*channel, frame);
}

// Without a listener the distance is 0, so the curves answer as they do right at the source.
float AudioSource::ListenerDistance(const Vector3f& position, const Frame3D& frame)
{
    return frame.hasListener ? Magnitude(position - frame.listenerPosition) : 0.0f;
}

// Inline: the 3D update's one caller runs it for every play in every frame.
[[gnu::always_inline]] inline void AudioSource::ApplyChannelPlaceAndLevels3D(SoundChannelInstance& channel,
                                                                             const soundkit::Vector3& position,
                                                                             const soundkit::Vector3& velocity,
                                                                             float distance)
{
    const float blend = std::clamp(EvaluateDistanceCurve(m_PanLevelCustomCurve, distance, m_MaxDistance), 0.0f, 1.0f);
    // The curve runs from 0 to 1 and is sent as degrees: 0.25 becomes 90.
    const float spread = std::clamp(EvaluateDistanceCurve(m_SpreadCustomCurve, distance, m_MaxDistance), 0.0f, 1.0f);
    const float pan = ClampedOrLowest(m_Pan2D, -1.0f, 1.0f);
    const float level =
        m_BypassReverbZones
            ? 0.0f
            : std::clamp(EvaluateDistanceCurve(m_ReverbZoneMixCustomCurve, distance, m_MaxDistance), 0.0f, 1.1f);
    // A spatializer pans the sound itself: the kit's channel stays centred and fully 3D.
    const bool spatialized = m_SpatializerDSP != nullptr;
    // A NaN level never equals the kept one and is worked out every time, as before.
    if (level != m_RoomLevel)
    {
        // The level seldom changes between updates, so keeping its room value saves a logarithm
        // for each channel.
        m_RoomLevel = level;
        m_RoomOfLevel = ReverbRoomOfLevel(level);
    }
    // The place's own failure is logged by the channel.
    const SoundChannelInstance::Levels3DResults results =
        channel
            .Set3DPlaceAndLevels(position, velocity, spatialized ? 1.0f : blend,
                                 spatialized ? 180.0f : spread * 360.0f, spatialized ? 0.0f : pan, m_RoomOfLevel)
            .levels;
    // Checked here so that the common case, every call answering success, costs no call.
    if (results.panLevel != soundkit::kOk)
        LogKitCallError(results.panLevel, "channel->set3DPanLevel (spatialBlendLevel)");
    if (results.spread != soundkit::kOk)
        LogKitCallError(results.spread, "channel->set3DSpread (spread * 360.0f)");
    if (results.pan != soundkit::kOk)
        LogKitCallError(results.pan, "channel->setPan (stereoPan)");
    if (results.reverb != soundkit::kOk)
        LogKitCallError(results.reverb, "channel->setReverbProperties(&props)");
    // The kit was given neutral values for a spatialized source; the plugin gets the real ones
    // here. SpatializedAttenuation reads this blend too, which is why it is stored before the
    // volumes are refreshed.
    if (m_SpatializerData)
    {
        m_SpatializerData->spatialBlend = blend;
        m_SpatializerData->spread = spread * 360.0f;
        m_SpatializerData->stereoPan = pan;
        m_SpatializerData->reverbZoneMix = level;
    }
}

// Finds place, velocity and distance, sends them, and then brings the spatializer's matrices and
// volumes up to date. Without a transform it changes nothing.
void AudioSource::UpdateChannel3D(SoundChannelInstance& channel, const Frame3D& frame)
{
    const Kolvi::GameObject* gameObject = GetGameObjectPtr();
    if (!gameObject)
        return;
    // Every change of the list takes a new number, never seen before on any object.
    if (m_FrameComponentsOf != gameObject || m_FrameComponentsVersion != gameObject->GetComponentSetVersion())
        RefreshFrameComponents(*gameObject);
    const Transform* transform = m_FrameTransform;
    if (!transform)
        return;
    const Vector3f position = transform->GetPosition();
    Vector3f velocity;
    const auto* rigidbody = static_cast<const Rigidbody*>(m_FrameRigidbody);
    // A rigidbody's velocity comes from physics, which does not depend on how often this runs.
    // Otherwise it is the move since the last update over the frame time: 0.5 units at 50 updates
    // a second is 25 units a second.
    if (IPhysics* physics = rigidbody ? GetIPhysics() : nullptr)
        velocity = physics->GetRigidbodyVelocity(*rigidbody);
    else
        velocity = (position - m_LastPosition) * frame.invDeltaTime;
    const soundkit::Vector3 kitPosition = KitVector(position);
    const soundkit::Vector3 kitVelocity = KitVector(velocity);
    const float distance = ListenerDistance(position, frame);
    // The cutoff belongs to the filter component, not to the channel, but it follows the same
    // distance.
    if (m_FrameLowPass)
        ApplyLowPassByDistance(distance);
    ApplyChannelPlaceAndLevels3D(channel, kitPosition, kitVelocity, distance);
    if (m_SpatializerData)
        UpdateSpatializerMatrices();
    // Stored only after the velocity has been worked out, which needs the previous place.
    m_LastPosition = position;
    // The distance attenuation a spatializer leaves to the volume follows the move on every
    // channel (without one the volume does not change here).
    if (m_SpatializerData)
        RefreshSpatializedVolumes();
}

// Curves run over distance divided by the maximum: 125 of 500 is looked up at 0.25. A single key
// is a constant and skips the evaluation. With a maximum of 0 the first key answers as well, which
// avoids the division, and an empty curve gives 0.
float AudioSource::EvaluateDistanceCurve(AnimationCurve& curve, float distance, float maxDistance)
{
    const int32_t keys = curve.GetKeyCount();
    if (keys == 0)
        return 0.0f;
    if (keys != 1 && maxDistance > 0.0f)
        return curve.Evaluate(distance / maxDistance);
    return curve.GetKey(0).value;
}

// Keeps raw pointers so that each update is spared three component searches. They hold only while
// the game object and its component version stay the same, which UpdateChannel3D checks before
// using them.
void AudioSource::RefreshFrameComponents(const Kolvi::GameObject& gameObject)
{
    m_FrameComponentsOf = &gameObject;
    m_FrameComponentsVersion = gameObject.GetComponentSetVersion();
    m_FrameTransform = gameObject.QueryTransform();
    m_FrameLowPass = gameObject.QueryComponent<AudioLowPassFilter>();
    m_FrameRigidbody = gameObject.QueryComponentDerivedFrom(kClassID_Rigidbody);
}

void AudioSource::ApplyLowPassByDistance(float distance)
{
    const AudioLowPassFilter* lowPass = m_FrameLowPass;
    if (!lowPass)
        return;
    // Evaluating needs a curve that is not const, while the filter hands out a const one. The
    // curve is spread over this source's maximum distance.
    auto& curve = const_cast<AnimationCurve&>(lowPass->GetCutoffCurve());
    lowPass->ApplyCutoff(AudioLowPassFilter::CutoffOfCurveValue(EvaluateDistanceCurve(curve, distance, m_MaxDistance)));
}

// Turns a mix level into hundredths of a decibel. Level 0.5 gives 2000 * log10(0.5), about -602,
// and 1 gives 0. Above 1 the scale is linear, so 1.1 gives 1000. Zero, negative and NaN levels
// fail both tests and get -10000.
int32_t AudioSource::ReverbRoomOfLevel(float level)
{
    if (level > 1.0f)
        return int32_t((level - 1.0f) * 10000.0f);
    if (level > 0.0f)
        return int32_t(2000.0f * std::log10(level));
    return -10000;
}

// The gain for a distance, from 0 to 1. It serves both the kit's callback and the attenuation of a
// spatialized source, so the two follow the same curve.
float AudioSource::GetRolloff(float distance)
{
    const AudioManager* manager = GetAudioManagerPtr();
    const float scale = manager ? manager->GetRolloffScale() : 1.0f;
    const float minDistance = m_MinDistance;
    const float maxDistance = m_MaxDistance;
    float gain = 1.0f;
    switch (m_RolloffMode)
    {
    case kRolloffLogarithmic:
        // The manager's scale stretches only the part beyond the minimum distance. With a minimum
        // of 1 and a scale of 2, distance 3 counts as 5 and the gain is 0.2 instead of 0.33. The
        // other modes ignore it.
        if (scale != 1.0f && distance > minDistance)
            distance = minDistance + scale * (distance - minDistance);
        gain = minDistance / std::max(distance, kSmallestRolloffDistance);
        break;
    case kRolloffLinear:
        // The setters can leave the maximum equal to the minimum or below it, which would divide
        // by zero or turn the slope around. Full volume is used instead.
        if (maxDistance - minDistance <= 0.0f)
            return 1.0f;
        // With a minimum of 100 and a maximum of 500, distance 200 gives 300 / 400 = 0.75. Beyond
        // the maximum the value turns negative and is clamped to 0 below.
        gain = (maxDistance - distance) / (maxDistance - minDistance);
        break;
    case kRolloffCustom:
        if (maxDistance <= 0.0f)
            return 1.0f;
        gain = m_RolloffCustomCurve.Evaluate(distance / maxDistance);
        break;
    default:
        return 1.0f;
    }
    // A NaN would pass through std::clamp into the mix, so it becomes silence.
    return std::isnan(gain) ? 0.0f : std::clamp(gain, 0.0f, 1.0f);
}

// The rolloff at the listener's present distance, which the spatializer plugin may replace with
// its own.
float AudioSource::GetDistanceAttenuation()
{
    const Kolvi::GameObject* gameObject = GetGameObjectPtr();
    const Transform* transform = gameObject ? gameObject->QueryComponent<Transform>() : nullptr;
    const float distance =
        transform ? ListenerDistance(transform->GetPosition(), Frame3D::Of(GetAudioManagerPtr())) : 0.0f;
    float gain = GetRolloff(distance);
    NativeEffectState* state = m_SpatializerDSP ? GetHostedEffectState(*m_SpatializerDSP) : nullptr;
    float attenuation = gain;
    // The plugin's value counts only if its callback returns 0. Otherwise, or when it has no
    // callback, the source's own rolloff stands.
    if (state && m_SpatializerData && m_SpatializerData->distanceAttenuation &&
        m_SpatializerData->distanceAttenuation(state, distance, gain, &attenuation) == 0)
        gain = attenuation;
    return gain;
}

// Goes from the kit channel through its user data to the instance and on to the source. A play
// whose owner was cleared by Stop or the destructor finds none and gets 1.
float AudioSourceRolloffCallback(soundkit::Channel& channel, float distance)
{
    const auto* userData = static_cast<const SoundUserDataGeneric*>(channel.GetUserData());
    const SoundChannelInstance* instance = userData ? userData->OwnerAs<SoundChannelInstance>() : nullptr;
    AudioSource* source = instance ? instance->GetOwner() : nullptr;
    // A spatialized source's attenuation is in its channel volumes.
    return source && !source->HasSpatializer() ? source->GetRolloff(distance) : 1.0f;
}

void AudioSource::AddToManager()
{
    // A source given no clip (as one just added) has nothing to play on awake and says nothing;
    // a clip reference whose clip is missing, or an explicit play without a clip, still warns.
    if (m_PlayOnAwake && !m_AudioClip.IsNull())
        Play(0);
}

// Disabling ends every play and gives the unit and groups back to the kit. Enabling the source
// again starts from nothing, and SetupGroups rebuilds them at the next play.
void AudioSource::RemoveFromManager()
{
    Stop(true);
    ReleaseKitObjects();
}
