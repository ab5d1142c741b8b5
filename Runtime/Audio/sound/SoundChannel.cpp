/*
 * Main-thread side of one play, from its creation to its end. Setters keep each value in the
 * instance and either mark it pending or send it to the kit channel at once; SetKitChannel then
 * attaches the channel and flushes what has waited, followed by volume, pitch and pause. The user
 * data pointer ties the kit channel back to its instance. A play ends either through the kit's end
 * callback, which deletes the instance, or through the destructor, which detaches and stops a
 * channel that is still running.
 */
#include "Runtime/Audio/sound/SoundChannel.h"

#include <algorithm>
#include <tuple>
#include <utility>

#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/sound/AssertMainThread.h"
#include "Runtime/Audio/sound/KitResult.h"
#include "Runtime/Audio/sound/SoundHandleInstance.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Core/Memory/MemoryLabels.h"

using soundkit::Result;

// The handle takes the instance's shared record, not ownership: the instance lives until
// DestroySoundChannelInstance deletes it.
SoundChannel::SoundChannel(SoundChannelInstance& instance) : m_Instance(instance.m_Record) {}

// The new instance has no kit channel yet, so its setters only buffer until SetKitChannel is
// called.
SoundChannelInstance* SoundChannel::Create(const SoundHandle& handle, bool paused)
{
    KV_AUDIO_MAIN_THREAD_ONLY();
    return KV_NEW(SoundChannelInstance, kMemAudio, handle, paused);
}

SoundChannelInstance* SoundChannel::operator->() const
{
    KV_AUDIO_MAIN_THREAD_ONLY();
    return m_Instance.Get();
}

// Uses the memory label that Create allocated with; the two have to change together.
void DestroySoundChannelInstance(SoundChannelInstance* instance)
{
    KV_DELETE(instance, kMemAudio);
}

void SoundChannelInstance::ParameterBuffer::Apply(soundkit::Channel& channel)
{
    if (!anyPending)
        return;
    anyPending = false;
    // Clears the bit before the call, so a value goes out once per marking, and values nobody set
    // leave the kit channel as it is.
    const auto apply = [&](uint32_t bits, auto call) {
        if (!IsPending(bits))
            return;
        Clear(bits);
        call();
    };
    apply(kPendingMute, [&] { KV_KIT_CHECK(channel.SetMute(mute)); });
    apply(kPendingLoop,
          [&] { KV_KIT_CHECK(channel.SetMode(loop ? soundkit::kModeLoopNormal : soundkit::kModeLoopOff)); });
    apply(kPendingPositionPCM, [&] { KV_KIT_CHECK(channel.SetPositionPCM(positionPCM)); });
    apply(kPendingGroup, [&] { KV_KIT_CHECK(channel.SetChannelGroup(group)); });
    apply(kPendingPriority, [&] { KV_KIT_CHECK(channel.SetPriority(priority)); });
    apply(kPendingReverb, [&] { KV_KIT_CHECK(channel.SetReverbProperties(reverb)); });
    // Each delay type has its own bit, so setting only the start clock does not send the stored
    // zeros or old values of the other two.
    for (const soundkit::DelayType type :
         {soundkit::kDelayDSPClockStart, soundkit::kDelayDSPClockEnd, soundkit::kDelayDSPClockPause})
        apply(DelayBit(type), [&] { KV_KIT_CHECK(channel.SetDelay(type, delayHigh[type], delayLow[type])); });
    apply(kPendingPan, [&] { KV_KIT_CHECK(channel.SetPan(pan)); });
    // One kit call carries both vectors, so sending the position settles the velocity bit as well.
    if (IsPending(kPendingPosition3D))
        apply(kPendingPosition3D | kPendingVelocity3D,
              [&] { KV_KIT_CHECK(channel.Set3DAttributes(&position3D, &velocity3D)); });
    apply(kPendingDoppler, [&] { KV_KIT_CHECK(channel.Set3DDopplerLevel(dopplerLevel)); });
    apply(kPendingDistances, [&] { KV_KIT_CHECK(channel.Set3DMinMaxDistance(minDistance, maxDistance)); });
    apply(kPendingPanLevel, [&] { KV_KIT_CHECK(channel.Set3DPanLevel(panLevel)); });
    apply(kPendingSpread, [&] { KV_KIT_CHECK(channel.Set3DSpread(spread)); });
}

SoundChannelInstance::SoundChannelInstance(const SoundHandle& handle, bool paused)
    : m_Handle(handle), m_Paused(paused), m_Record(WeakPtr<SoundChannelInstance>::SharedData::Create(this, kMemAudio))
{
    // KitChannelCallback finds its way back to this instance through this owner.
    m_UserData.SetOwner(this);
    // A handle without a sound instance joins no manager's channel list.
    if (const SoundHandle::Instance* sound = m_Handle.GetInstance())
        sound->GetManager().LinkChannel(*this);
}

SoundChannelInstance::~SoundChannelInstance()
{
    KV_AUDIO_MAIN_THREAD_ONLY();
    // The source hears of the end while its handle still names this play.
    if (AudioSource* owner = std::exchange(m_Owner, nullptr))
        owner->OnChannelEnded(*this);
    // The user data tells whether the kit channel is still this play's. KitChannelCallback clears
    // it before deleting the instance, so a play that ended by itself is not stopped again here,
    // and without it the end callback of the Stop below finds no instance to delete a second time.
    if (m_KitChannel && m_KitChannel->GetUserData() == &m_UserData)
    {
        // Destroyed before the kit ended it: the kit must not call back into it.
        m_KitChannel->SetUserData(nullptr);
        m_KitChannel->Stop();
    }
    m_ChannelNode.Unlink();
    m_PendingNode.Unlink();
    m_ManagerNode.Unlink();
    // Clearing cuts the record off from the dying instance, while the release gives up only the
    // instance's own share; handles may still hold the record.
    m_Record->Clear();
    m_Record->Release();
}

// Each setter keeps the value; without a kit channel it waits, with one the kit gets it now.
#define KV_BUFFERED_STORE(bits, store, call)                                                                        \
    store;                                                                                                          \
    if (!m_KitChannel)                                                                                              \
    {                                                                                                               \
        m_Parameters.Mark(bits);                                                                                    \
        return soundkit::kOk;                                                                                       \
    }                                                                                                               \
    m_Parameters.Clear(bits);                                                                                       \
    return KV_KIT_CHECK(call)

// Both macros end in a return, so they have to be the last statement of a setter. The store
// variant leaves out the thread check for bodies whose callers have made it. The value is stored
// before the kit channel is tested, so it is remembered on either path.
#define KV_BUFFERED_SETTER(bits, store, call)                                                                       \
    KV_AUDIO_MAIN_THREAD_ONLY();                                                                                    \
    KV_BUFFERED_STORE(bits, store, call)

// The 3D update sends these every frame: a value the kit channel already has (the instance is its
// only writer) is not sent again, which spares the mixer lock.
#define KV_UNCHANGED_SKIPPED(field, value)                                                                          \
    if (m_KitChannel && (field) == (value))                                                                         \
    return soundkit::kOk

Result SoundChannelInstance::set3DAttributes(const soundkit::Vector3* position, const soundkit::Vector3* velocity)
{
    KV_AUDIO_MAIN_THREAD_ONLY();
    return Store3DAttributes(position, velocity);
}

// A null vector means leave that half alone.
Result SoundChannelInstance::Store3DAttributes(const soundkit::Vector3* position, const soundkit::Vector3* velocity)
{
    const auto same = [](const soundkit::Vector3& a, const soundkit::Vector3& b) {
        return a.x == b.x && a.y == b.y && a.z == b.z;
    };
    // Skipped only when each half is null or equal to the stored one: the same position with a
    // null velocity costs no kit call, but a new velocity sends the given position along with it.
    // Without a kit channel nothing is skipped, because the bits still have to be marked.
    if (m_KitChannel && (!position || same(*position, m_Parameters.position3D)) &&
        (!velocity || same(*velocity, m_Parameters.velocity3D)))
        return soundkit::kOk;
    uint32_t bits = 0;
    if (position)
    {
        m_Parameters.position3D = *position;
        bits |= ParameterBuffer::kPendingPosition3D;
    }
    if (velocity)
    {
        m_Parameters.velocity3D = *velocity;
        bits |= ParameterBuffer::kPendingVelocity3D;
    }
    if (!m_KitChannel)
    {
        m_Parameters.Mark(bits);
        return soundkit::kOk;
    }
    m_Parameters.Clear(bits);
    return KV_KIT_CHECK(m_KitChannel->Set3DAttributes(position, velocity));
}

Result SoundChannelInstance::set3DDopplerLevel(float level)
{
    KV_BUFFERED_SETTER(ParameterBuffer::kPendingDoppler, m_Parameters.dopplerLevel = level,
                       m_KitChannel->Set3DDopplerLevel(level));
}

Result SoundChannelInstance::set3DMinMaxDistance(float minDistance, float maxDistance)
{
    KV_BUFFERED_SETTER(ParameterBuffer::kPendingDistances,
                       (m_Parameters.minDistance = minDistance, m_Parameters.maxDistance = maxDistance),
                       m_KitChannel->Set3DMinMaxDistance(minDistance, std::max(minDistance, maxDistance)));
}

Result SoundChannelInstance::set3DPanLevel(float level)
{
    KV_AUDIO_MAIN_THREAD_ONLY();
    return Store3DPanLevel(level);
}

Result SoundChannelInstance::Store3DPanLevel(float level)
{
    // The stored level is the unclamped one, so the test compares like with like: with a kit
    // channel, 1.5 is sent as 1 and a repeated 1.5 is skipped.
    KV_UNCHANGED_SKIPPED(m_Parameters.panLevel, level);
    KV_BUFFERED_STORE(ParameterBuffer::kPendingPanLevel, m_Parameters.panLevel = level,
                      m_KitChannel->Set3DPanLevel(std::clamp(level, 0.0f, 1.0f)));
}

Result SoundChannelInstance::set3DSpread(float degrees)
{
    KV_AUDIO_MAIN_THREAD_ONLY();
    return Store3DSpread(degrees);
}

Result SoundChannelInstance::Store3DSpread(float degrees)
{
    KV_UNCHANGED_SKIPPED(m_Parameters.spread, degrees);
    KV_BUFFERED_STORE(ParameterBuffer::kPendingSpread, m_Parameters.spread = degrees,
                      m_KitChannel->Set3DSpread(std::clamp(degrees, 0.0f, 360.0f)));
}

// Makes no thread check of its own and calls only the unchecked store bodies, so the caller has to
// be on the main thread. A value that is skipped reports kOk.
SoundChannelInstance::Levels3DResults SoundChannelInstance::Store3DLevels(float panLevel, float spread, float pan,
                                                                          int32_t reverbRoom)
{
    // Only the changed ones go through their setters' bodies.
    Levels3DResults results{soundkit::kOk, soundkit::kOk, soundkit::kOk, soundkit::kOk};
    // Without a kit channel even equal values are stored again, since a value that matches the
    // stored default must still be marked to reach the future channel.
    const bool kit = m_KitChannel != nullptr;
    if (!kit || panLevel != m_Parameters.panLevel)
        results.panLevel = Store3DPanLevel(panLevel);
    if (!kit || spread != m_Parameters.spread)
        results.spread = Store3DSpread(spread);
    if (!kit || pan != m_Parameters.pan)
        results.pan = StorePan(pan);
    if (!kit || reverbRoom != m_Parameters.reverb.room)
    {
        // Starts from the stored properties so that only the room changes and direct, flags and
        // instance keep what was set before.
        soundkit::ReverbChannelProperties reverb = m_Parameters.reverb;
        reverb.room = reverbRoom;
        results.reverb = StoreReverbProperties(reverb);
    }
    return results;
}

// The pointer is kept until a kit channel arrives, so the group has to live at least that long.
Result SoundChannelInstance::setChannelGroup(soundkit::ChannelGroup* group)
{
    KV_BUFFERED_SETTER(ParameterBuffer::kPendingGroup, m_Parameters.group = group, m_KitChannel->SetChannelGroup(group));
}

Result SoundChannelInstance::setDelay(soundkit::DelayType type, uint32_t high, uint32_t low)
{
    // Tested first because the type picks the pending bit and indexes both delay arrays.
    if (type < 0 || type >= soundkit::kDelayTypeCount)
        return soundkit::kErrInvalidParam;
    KV_BUFFERED_SETTER(ParameterBuffer::DelayBit(type),
                       (m_Parameters.delayHigh[type] = high, m_Parameters.delayLow[type] = low),
                       m_KitChannel->SetDelay(type, high, low));
}

Result SoundChannelInstance::setMute(bool mute)
{
    KV_BUFFERED_SETTER(ParameterBuffer::kPendingMute, m_Parameters.mute = mute, m_KitChannel->SetMute(mute));
}

Result SoundChannelInstance::setPan(float pan)
{
    KV_AUDIO_MAIN_THREAD_ONLY();
    return StorePan(pan);
}

Result SoundChannelInstance::StorePan(float pan)
{
    KV_UNCHANGED_SKIPPED(m_Parameters.pan, pan);
    KV_BUFFERED_STORE(ParameterBuffer::kPendingPan, m_Parameters.pan = pan, m_KitChannel->SetPan(pan));
}

Result SoundChannelInstance::setPriority(int32_t priority)
{
    KV_BUFFERED_SETTER(ParameterBuffer::kPendingPriority, m_Parameters.priority = priority,
                       m_KitChannel->SetPriority(priority));
}

Result SoundChannelInstance::setReverbProperties(const soundkit::ReverbChannelProperties* properties)
{
    KV_AUDIO_MAIN_THREAD_ONLY();
    // Null changes nothing and counts as success.
    if (!properties)
        return soundkit::kOk;
    return StoreReverbProperties(*properties);
}

Result SoundChannelInstance::StoreReverbProperties(const soundkit::ReverbChannelProperties& properties)
{
    // Compares field by field; a field added to the properties has to be added here too, or a
    // change in it alone would be skipped.
    KV_UNCHANGED_SKIPPED(std::tie(m_Parameters.reverb.direct, m_Parameters.reverb.room, m_Parameters.reverb.flags,
                                  m_Parameters.reverb.instance),
                         std::tie(properties.direct, properties.room, properties.flags, properties.instance));
    KV_BUFFERED_STORE(ParameterBuffer::kPendingReverb, m_Parameters.reverb = properties,
                      m_KitChannel->SetReverbProperties(properties));
}

// There is no unchanged test here, so repeating a value sends it to the kit again.
Result SoundChannelInstance::SetLoop(bool loop)
{
    KV_BUFFERED_SETTER(ParameterBuffer::kPendingLoop, m_Parameters.loop = loop,
                       m_KitChannel->SetMode(loop ? soundkit::kModeLoopNormal : soundkit::kModeLoopOff));
}

#undef KV_BUFFERED_SETTER
#undef KV_BUFFERED_STORE
#undef KV_UNCHANGED_SKIPPED

// Marks the position even when a kit channel exists, because the kit may not be ready to seek. The
// answer is kOk either way; whether the seek is still waiting shows only in the pending bit.
Result SoundChannelInstance::SetPositionPCM(uint32_t position)
{
    KV_AUDIO_MAIN_THREAD_ONLY();
    m_Parameters.positionPCM = position;
    m_Parameters.Mark(ParameterBuffer::kPendingPositionPCM);
    RetryPosition();
    return soundkit::kOk;
}

// Does not look at the pending bit, so a call with nothing pending would seek back to the last
// position set. Callers should test the bit first.
void SoundChannelInstance::RetryPosition()
{
    KV_AUDIO_MAIN_THREAD_ONLY();
    if (!m_KitChannel)
        return;
    // A kit channel not ready for it (a stream still filling) keeps it pending for the next try.
    const Result result = m_KitChannel->SetPositionPCM(m_Parameters.positionPCM);
    if (result == soundkit::kOk)
        m_Parameters.Clear(ParameterBuffer::kPendingPositionPCM);
    else if (result != soundkit::kErrNotReady)
    {
        // Any other error is final: the bit is dropped, or each later try would fail and log
        // again. KV_KIT_CHECK is not used above because it would also log the harmless not-ready
        // answer.
        m_Parameters.Clear(ParameterBuffer::kPendingPositionPCM);
        LogKitError(__FILE__, __LINE__, "m_KitChannel->SetPositionPCM(m_Parameters.positionPCM)",
                    soundkit::ResultText(result));
    }
}

// Answers from the stored values without asking the kit; on a bad type the outputs stay untouched.
Result SoundChannelInstance::getDelay(soundkit::DelayType type, uint32_t& high, uint32_t& low) const
{
    KV_AUDIO_MAIN_THREAD_ONLY();
    if (type < 0 || type >= soundkit::kDelayTypeCount)
        return soundkit::kErrInvalidParam;
    high = m_Parameters.delayHigh[type];
    low = m_Parameters.delayLow[type];
    return soundkit::kOk;
}

Result SoundChannelInstance::getReverbProperties(soundkit::ReverbChannelProperties& properties) const
{
    KV_AUDIO_MAIN_THREAD_ONLY();
    // The kit never changes a channel's reverb share itself: what was set is what it has.
    properties = m_Parameters.reverb;
    return soundkit::kOk;
}

// A play still waiting for its kit channel reports false here, so false alone does not mean that
// it has ended.
Result SoundChannelInstance::isPlaying(bool& playing) const
{
    KV_AUDIO_MAIN_THREAD_ONLY();
    playing = m_KitChannel && m_KitChannel->IsPlaying();
    return soundkit::kOk;
}

Result SoundChannelInstance::isVirtual(bool& isVirtual) const
{
    KV_AUDIO_MAIN_THREAD_ONLY();
    // Without a kit channel nothing can be heard, so the play counts as virtual.
    isVirtual = !m_KitChannel || m_KitChannel->IsVirtual();
    return soundkit::kOk;
}

Result SoundChannelInstance::GetPositionPCM(uint32_t& position) const
{
    KV_AUDIO_MAIN_THREAD_ONLY();
    // While a seek is pending the kit would still report the old place, so the wanted one is
    // returned: after SetPositionPCM(44100) on a stream that is not ready, this answers 44100
    // until the kit accepts it.
    position = m_KitChannel && !m_Parameters.IsPending(ParameterBuffer::kPendingPositionPCM)
                   ? m_KitChannel->GetPositionPCM()
                   : m_Parameters.positionPCM;
    return soundkit::kOk;
}

// Returning early loses nothing, since ApplyBufferedParameters calls this again once a kit channel
// is there. For a one-shot the two factors multiply: 0.5 at a scale of 0.5 plays at 0.25.
void SoundChannelInstance::UpdateVolume()
{
    KV_AUDIO_MAIN_THREAD_ONLY();
    if (!m_KitChannel)
        return;
    const float mixVolume = m_OneShot ? m_SourceVolume * m_OneShotVolumeScale : m_SourceVolume;
    KV_KIT_CHECK(m_KitChannel->SetVolume(mixVolume));
}

void SoundChannelInstance::UpdatePitch()
{
    KV_AUDIO_MAIN_THREAD_ONLY();
    // Scales the frequency read when the channel was attached, not the current one, so repeated
    // calls do not add up: 44100 Hz at pitch 1.5 is always 66150 Hz.
    if (m_KitChannel)
        KV_KIT_CHECK(m_KitChannel->SetFrequency(m_Pitch * m_BaseFrequency));
}

void SoundChannelInstance::UpdatePauseState()
{
    KV_AUDIO_MAIN_THREAD_ONLY();
    if (m_KitChannel)
        KV_KIT_CHECK(m_KitChannel->SetPaused(m_Paused));
}

void SoundChannelInstance::SetKitChannel(std::shared_ptr<soundkit::Channel> channel)
{
    KV_AUDIO_MAIN_THREAD_ONLY();
    m_KitChannel = std::move(channel);
    if (!m_KitChannel)
        return;
    // Set before the callback is installed, so an end reported from then on finds its instance.
    KV_KIT_CHECK(m_KitChannel->SetUserData(&m_UserData));
    KV_KIT_CHECK(m_KitChannel->SetCallback(KitChannelCallback));
    // Has to be read before ApplyBufferedParameters, whose UpdatePitch overwrites the channel's
    // frequency; read later, it would already contain the pitch.
    m_BaseFrequency = m_KitChannel->GetFrequency();
    // Leaving the pending list also tells Stop that this play is no longer waiting to start.
    m_PendingNode.Unlink();
    ApplyBufferedParameters();
}

void SoundChannelInstance::ApplyBufferedParameters()
{
    KV_AUDIO_MAIN_THREAD_ONLY();
    if (!m_KitChannel)
        return;
    // The pause state follows last, so a channel handed over paused has its parameters, volume and
    // pitch in place before it can sound.
    m_Parameters.Apply(*m_KitChannel);
    UpdateVolume();
    UpdatePitch();
    UpdatePauseState();
}

void SoundChannelInstance::Stop()
{
    KV_AUDIO_MAIN_THREAD_ONLY();
    // A play still in the pending list has no kit channel to stop, so the flag records the request
    // for whoever would start it.
    if (m_PendingNode.IsLinked())
        m_StoppedBeforeStart = true;
    // Stopping may lead to KitChannelCallback, which deletes this instance, so no member may be
    // touched after this call.
    if (m_KitChannel)
        KV_KIT_CHECK(m_KitChannel->Stop());
}

Result SoundChannelInstance::KitChannelCallback(soundkit::Channel& channel, soundkit::ChannelCallbackType type)
{
    KV_AUDIO_MAIN_THREAD_ONLY();
    const auto* userData = static_cast<const SoundUserDataGeneric*>(channel.GetUserData());
    SoundChannelInstance* instance = userData ? userData->OwnerAs<SoundChannelInstance>() : nullptr;
    // Without user data the play has already let go of this channel; callback types other than the
    // end are ignored.
    if (!instance || type != soundkit::kChannelCallbackEnd)
        return soundkit::kOk;
    // Cleared before the deletion, so the destructor sees that the channel is no longer its own
    // and does not stop it from inside its own end callback.
    KV_KIT_CHECK(channel.SetUserData(nullptr));
    DestroySoundChannelInstance(instance);
    return soundkit::kOk;
}
