#pragma once
// The sound manager owns every kit sound the engine opened (SoundHandle::Instance) and every play
// of one (SoundChannelInstance). It opens sounds without blocking where the mode asks, shares a
// loaded sound between the clips that name the same resource, lets plays wait while their sound
// loads, and frees a sound at the update after no handle names it. One exists while the audio
// manager runs (GetSoundManager). Main thread, but CreateKitSound (any thread).
#include <cstdint>
#include <string>

#include "Host/SoundKit/SoundSystem.h"
#include "Runtime/Audio/sound/SoundHandle.h"
#include "Runtime/Audio/sound/SoundHandleInstance.h"
#include "Runtime/Core/GameObjects/IntrusiveList.h"
#include "Runtime/Serialize/Transfer/StreamedResource.h"

class SampleClip;
class SoundChannelInstance;

class SoundManager
{
public:
    explicit SoundManager(soundkit::System& system);
    ~SoundManager();
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;

    // Opens a kit sound into a new instance not yet in any list (*slot; null on failure, logged).
    // Without an info the byte size and offset place it in the file, a blocking open suggesting
    // the engine's container kind.
    soundkit::Result CreateKitSound(SoundHandle::Instance** slot, const char* path, uint32_t mode, SampleClip* clip,
                                    uint64_t byteSize, uint64_t byteOffset,
                                    const soundkit::CreateSoundInfo* info = nullptr);
    // A handle to the resource's sound: a loaded one shared (flag 1) when allowed and not forced
    // new, else a new open; empty when the open fails.
    SoundHandle GetHandle(const StreamedResource& resource, int32_t subSoundIndex, uint32_t mode, uint32_t flags,
                          SampleClip* clip, bool forceNew);
    // A sound made in memory from the info (script clips, recording targets), loaded at once; with
    // callbacks a user sound of the kit mode whose frames they give (a sample's read once here).
    soundkit::Result CreateSoundInternal(const char* name, const soundkit::SoundInfo& info, SoundHandle& handle,
                                         uint32_t flags, SampleClip* clip,
                                         const soundkit::UserSoundCallbacks* callbacks = nullptr, uint32_t mode = 0);
    // Adopts a kit sound made elsewhere, held by the instance (a loaded instance already playing
    // the same sound is shared instead).
    SoundHandle GetHandleFromKitSound(SoundHandle::Instance* instance, uint32_t flags, SampleClip* clip);
    SoundHandle IntegrateKitSound(SoundHandle::Instance* instance, const StreamedResource& resource, uint32_t flags,
                                  int32_t subSoundIndex, int32_t loadState);

    // The channels' retries, the loads moved on (waiting plays started), the disposed sounds whose
    // load has ended freed.
    void Update();
    // Until no disposed sound is left: updates of this and the kit, 10 ms apart.
    void FlushDisposedSounds();
    void DisposeSound(SoundHandle::Instance* instance);
    void UpdateChannels();
    // Disposes the sounds of the clip's resource and flushes them.
    void UnloadClip(const SampleClip& clip);

    soundkit::System& GetKitSystem() { return m_System; }
    // For tests and measures: the lists' lengths.
    size_t CountLoading() const;
    size_t CountLoaded() const;
    size_t CountDisposed() const;
    size_t CountChannels() const;

    // A new play links itself into the channel list, and out when it is destroyed.
    void LinkChannel(SoundChannelInstance& channel);

private:
    // Starts the waiting plays of a sound that has loaded.
    void StartPendingChannels(SoundHandle::Instance& instance);

    soundkit::System& m_System;
    ListNode<SoundChannelInstance> m_Channels;
    ListNode<SoundHandle::Instance> m_Loading;
    ListNode<SoundHandle::Instance> m_Loaded;
    ListNode<SoundHandle::Instance> m_Disposal;
    // A play the kit deferred sends its sound back to the loading list.
    friend class SoundHandleInstance;
};

// The audio manager's sound manager; null while audio is off.
SoundManager* GetSoundManager();
