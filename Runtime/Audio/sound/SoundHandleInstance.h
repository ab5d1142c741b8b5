#pragma once
// One kit sound the sound manager opened (what SoundHandle names): its place in one of the
// manager's lists, the kit sound it plays (a container's sub-sound, or the container itself),
// its load state, the resource it was opened from, its channels (playing or waiting for it to
// load), and the ring of the sounds opened again for the same resource because each channel wants
// its own. Main thread; made and freed under the audio label.
#include <cstdint>
#include <memory>

#include "Runtime/Audio/sound/SoundHandle.h"
#include "Runtime/Audio/sound/SoundUserData.h"
#include "Runtime/Core/GameObjects/IntrusiveList.h"
#include "Runtime/Serialize/Transfer/StreamedResource.h"

namespace soundkit {
class Sound;
}
class SampleClip;
class SoundChannel;
class SoundChannelInstance;
class SoundManager;

class SoundHandleInstance
{
public:
    SoundHandleInstance(SoundManager& owner, uint32_t openMode, SampleClip* openingClip, int32_t initialLoadState);
    ~SoundHandleInstance();
    SoundHandleInstance(const SoundHandleInstance&) = delete;
    SoundHandleInstance& operator=(const SoundHandleInstance&) = delete;

    // Stops its channels, lets every handle see no sound, and hands it to the disposal list.
    void Dispose();
    // After a handle let go: disposed when only the instance's own reference is left and its load
    // has ended, with the ring of sounds opened again for the resource once none of them is named.
    void ReleaseIfNotReferenced();
    void UpdateLoadState();
    // A channel of it (or, when each channel wants its own sound, of a new one the handle then
    // names).
    SoundChannel CreateChannel(SoundHandle& handle, bool paused);

    bool IsLoaded() const { return loadState == SoundHandle::kLoadStateLoaded; }
    bool HasEndedLoading() const
    {
        return loadState == SoundHandle::kLoadStateLoaded || loadState == SoundHandle::kLoadStateFailed;
    }
    SoundHandle::Record* GetRecord() const { return m_Record; }
    SoundManager& GetManager() const { return m_Manager; }
    // The clip's name and identifier for messages (empty without a clip).
    SoundHandleAPI::ClipIdentity ClipIdentity() const;

    ListNode<SoundHandleInstance> m_Node{this};
    SoundUserDataGeneric m_UserData;
    int32_t subSoundIndex = -1;
    ListNode<SoundChannelInstance> channels;
    // The opened container while it is the only kit object.
    std::shared_ptr<soundkit::Sound> m_Container;
    std::shared_ptr<soundkit::Sound> m_Sound;
    int32_t loadState;
    uint32_t mode;
    SampleClip* clip;
    uint32_t flags = 0;
    StreamedResource resource;
    ListNode<SoundChannelInstance> pendingChannels;
    ListNode<SoundHandleInstance> siblings{this};
    bool disposed = false;

private:
    // A sound of the ring without a channel, not failed nor disposed; null for none.
    SoundHandleInstance* IdleSibling() const;
    // Plays the loaded sound on a new kit channel for the channel instance; the kit's answer,
    // the failures warned or logged.
    soundkit::Result StartChannel(SoundChannelInstance& channel);

    SoundManager& m_Manager;
    SoundHandle::Record* m_Record;
    friend class SoundManager;
};
