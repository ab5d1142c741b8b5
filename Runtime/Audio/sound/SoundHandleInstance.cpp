/*
 * Carries one opened sound from loading through playing to disposal. UpdateLoadState polls the kit
 * and settles which sound is played; CreateChannel makes a play and either starts it or queues it
 * until the sound is ready. A sound limited to one play at a time opens its resource again for
 * further plays, and these siblings form a ring that is given up together. The record shared with
 * the handles decides when that happens, through its reference count.
 */
#include "Runtime/Audio/sound/SoundHandleInstance.h"

#include "Host/SoundKit/SoundSystem.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/sound/AssertMainThread.h"
#include "Runtime/Audio/sound/ListWalk.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Core/Memory/MemoryLabels.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringUtilities.h"

// The record starts with the instance's own reference, dropped at the end of the destructor. A
// count of 1 therefore means that no handle or play is left.
SoundHandleInstance::SoundHandleInstance(SoundManager& owner, uint32_t openMode, SampleClip* openingClip,
                                         int32_t initialLoadState)
    : loadState(initialLoadState), mode(openMode), clip(openingClip), m_Manager(owner),
      m_Record(SoundHandle::Record::Create(this, kMemAudio))
{
    m_UserData.SetOwner(this);
}

SoundHandleInstance::~SoundHandleInstance()
{
    KV_AUDIO_MAIN_THREAD_ONLY();
    // Handles see no sound from here on, so the channels let go of it without coming back.
    m_Record->Clear();
    ForEachLinked(channels, [](SoundChannelInstance& channel) {
        // A play still waiting has no kit channel whose end callback could destroy it, so it is
        // destroyed here.
        if (!channel.GetKitChannel())
            DestroySoundChannelInstance(&channel);
        else
        {
            // The kit ends it through its callback at its next update.
            channel.Stop();
            // This play outlives the sound until the kit's callback comes, so it must leave the
            // lists whose heads are members of this instance.
            channel.m_ChannelNode.Unlink();
            channel.m_PendingNode.Unlink();
        }
    });
    siblings.Unlink();
    m_Container.reset();
    m_Sound.reset();
    m_Record->Release();
}

// Holds the clip's name by pointer, so the result is for immediate use in a message, not for
// keeping.
SoundHandleAPI::ClipIdentity SoundHandleInstance::ClipIdentity() const
{
    return clip ? SoundHandleAPI::ClipIdentity{clip->GetName(), clip->GetInstanceID()}
                : SoundHandleAPI::ClipIdentity{"", 0};
}

void SoundHandleInstance::Dispose()
{
    KV_AUDIO_MAIN_THREAD_ONLY();
    // The plays are stopped while the record still leads here. Once it is cleared, every handle
    // left sees no sound, and leaving the ring keeps the siblings from counting this one.
    ForEachLinked(channels, [](SoundChannelInstance& channel) { channel.Stop(); });
    m_Record->Clear();
    siblings.Unlink();
    m_Manager.DisposeSound(this);
}

void SoundHandleInstance::ReleaseIfNotReferenced()
{
    KV_AUDIO_MAIN_THREAD_ONLY();
    // Plays count as well, since each holds a handle of its own. A sound still loading is kept
    // even when nothing names it.
    if (m_Record->GetRefCount() != 1 || !HasEndedLoading())
        return;
    // The sounds opened again for their own channels stay, the idle ones ready for the next
    // play, while any of them is named; the last to go takes them all.
    for (const ListNode<SoundHandleInstance>* at = siblings.GetNext(); at != &siblings; at = at->GetNext())
    {
        const SoundHandleInstance& sibling = *at->GetOwner();
        if (!sibling.disposed && (sibling.m_Record->GetRefCount() != 1 || !sibling.HasEndedLoading()))
            return;
    }
    ForEachLinked(siblings, [](SoundHandleInstance& sibling) { sibling.m_Manager.DisposeSound(&sibling); });
    m_Manager.DisposeSound(this);
}

SoundHandleInstance* SoundHandleInstance::IdleSibling() const
{
    for (const ListNode<SoundHandleInstance>* at = siblings.GetNext(); at != &siblings; at = at->GetNext())
    {
        SoundHandleInstance& sibling = *at->GetOwner();
        // Idle means an empty list of plays. A sibling still loading qualifies, as a play made on
        // it simply waits.
        if (!sibling.channels.IsLinked() && !sibling.disposed && sibling.loadState != SoundHandle::kLoadStateFailed)
            return &sibling;
    }
    return nullptr;
}

void SoundHandleInstance::UpdateLoadState()
{
    KV_AUDIO_MAIN_THREAD_ONLY();
    // At most one step is taken per call: a sub-sound found here is first polled by the next call,
    // even if it is ready already. A failed or loaded sound matches neither branch, so both states
    // are final here.
    if (loadState == SoundHandle::kLoadStateLoading && m_Container)
    {
        switch (m_Container->GetOpenState())
        {
        case soundkit::kOpenStateReady:
            // With an index below 0, or when the container yields no sub-sound, the container
            // itself becomes the played sound. Otherwise m_Container stays held beside the
            // sub-sound.
            if (std::shared_ptr<soundkit::Sound> sub = subSoundIndex >= 0 ? m_Container->GetSubSound(subSoundIndex)
                                                                          : nullptr)
            {
                m_Sound = std::move(sub);
                loadState = SoundHandle::kLoadStateLoadingSubSound;
            }
            else
            {
                m_Sound = std::move(m_Container);
                m_Sound->SetUserData(&m_UserData);
                loadState = SoundHandle::kLoadStateLoaded;
            }
            break;
        case soundkit::kOpenStateError: loadState = SoundHandle::kLoadStateFailed; break;
        case soundkit::kOpenStateLoading: break;
        }
    }
    else if (loadState == SoundHandle::kLoadStateLoadingSubSound && m_Sound)
    {
        switch (m_Sound->GetOpenState())
        {
        case soundkit::kOpenStateReady:
            m_Sound->SetUserData(&m_UserData);
            loadState = SoundHandle::kLoadStateLoaded;
            break;
        case soundkit::kOpenStateError: loadState = SoundHandle::kLoadStateFailed; break;
        case soundkit::kOpenStateLoading: break;
        }
    }
}

// Reports the kit's answer and logs a failure, but neither queues nor destroys the play. On
// anything but success it still has no kit channel, and the caller must decide what becomes of it.
soundkit::Result SoundHandleInstance::StartChannel(SoundChannelInstance& channel)
{
    std::shared_ptr<soundkit::Channel> kitChannel;
    const soundkit::Result result = m_Manager.GetKitSystem().PlaySound(m_Sound, true, nullptr, kitChannel);
    const int32_t clipID = ClipIdentity().instanceID;
    switch (result)
    {
    case soundkit::kOk: channel.SetKitChannel(std::move(kitChannel)); break;
    case soundkit::kErrChannelAlloc:
        KV_LOG_WARNING_OBJECT("Ran out of virtual channels. Sound will not be played.", clipID);
        break;
    case soundkit::kErrNotReady:
        KV_LOG_WARNING_OBJECT(FormatString("Streaming system overload -- deferring playback. Sound kit Error: %s",
                                           soundkit::ResultText(result)),
                              clipID);
        break;
    default:
        KV_LOG_ERROR_OBJECT(FormatString("Sound could not be played. Sound kit Error: %s", soundkit::ResultText(result)),
                            clipID);
        break;
    }
    return result;
}

// The handle is taken by reference because it may be changed to name the sibling that really
// plays.
SoundChannel SoundHandleInstance::CreateChannel(SoundHandle& handle, bool paused)
{
    KV_AUDIO_MAIN_THREAD_ONLY();
    if (loadState == SoundHandle::kLoadStateFailed)
        return {};
    if (disposed)
    {
        KV_LOG_ERROR_OBJECT("Error: Trying to play disposed sound!\n", ClipIdentity().instanceID);
        return {};
    }
    if ((flags & SoundHandle::kFlagSoundPerChannel) && channels.IsLinked())
    {
        // This sound plays already: an idle one opened before for the resource plays, else the
        // resource opens again.
        if (SoundHandleInstance* idle = IdleSibling())
        {
            // This drops the handle's reference to the busy sound, which its current play still
            // holds, so the assignment does not dispose it. The idle sibling has no plays, so the
            // call below skips this branch and goes no deeper.
            handle = SoundHandle(idle->GetRecord());
            return idle->CreateChannel(handle, paused);
        }
        SoundHandle another = m_Manager.GetHandle(resource, subSoundIndex, mode, flags, clip, true);
        SoundHandleInstance* sibling = another.GetInstance();
        if (!sibling)
            return {};
        if (sibling->loadState == SoundHandle::kLoadStateFailed)
        {
            // The new sound is not in the ring yet, so it is disposed alone and the caller's
            // handle stays on this one.
            m_Manager.DisposeSound(sibling);
            return {};
        }
        // Joining the ring lets later plays reuse this sound once idle, from whichever member the
        // handle then names.
        sibling->siblings.InsertAfter(siblings);
        handle = another;
        return sibling->CreateChannel(handle, paused);
    }
    SoundChannelInstance* channel = SoundChannel::Create(handle, paused);
    if (!channel)
        return {};
    // Linked before the start is tried, so a waiting play also makes the sound busy. Inserting
    // before the head puts it last.
    channel->m_ChannelNode.InsertBefore(channels);
    if (!IsLoaded())
    {
        channel->m_PendingNode.InsertBefore(pendingChannels);
        return SoundChannel(*channel);
    }
    switch (StartChannel(*channel))
    {
    case soundkit::kOk: return SoundChannel(*channel);
    case soundkit::kErrNotReady:
        // Deferred: the next update tries again.
        channel->m_PendingNode.InsertBefore(pendingChannels);
        m_Node.InsertBefore(m_Manager.m_Loading);
        return SoundChannel(*channel);
    // Other failures end the play at once and the caller gets an empty channel. The caller's
    // handle still names the sound, so losing the play's reference does not dispose it.
    default: DestroySoundChannelInstance(channel); return {};
    }
}
