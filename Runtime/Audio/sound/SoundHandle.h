#pragma once
// A counted handle to one sound the sound manager opened (SoundHandle::Instance). Copies share the
// sound; the sound goes once the last handle and channel let go of it (freed at the manager's next
// update, never inside a destructor). A handle of a disposed sound has no sound. Main thread; only
// the count is atomic.
#include <cstdint>

#include "Runtime/Audio/sound/SoundHandleAPI.h"

class SoundChannel;
class SoundHandleInstance;

class SoundHandle : public SoundHandleAPI
{
public:
    using Instance = SoundHandleInstance;
    enum LoadState : int32_t
    {
        kLoadStateNone = 0,
        kLoadStateLoading = 1,
        kLoadStateLoadingSubSound = 2,
        kLoadStateLoaded = 3,
        kLoadStateFailed = 4,
    };
    // Open flags.
    static constexpr uint32_t kFlagShared = 1;
    static constexpr uint32_t kFlagSoundPerChannel = 2;

    SoundHandle() = default;
    explicit SoundHandle(Record* record);
    SoundHandle(const SoundHandle& other);
    SoundHandle& operator=(const SoundHandle& other);
    ~SoundHandle();

    SoundHandleAPI* operator->();
    const SoundHandleAPI* operator->() const;
    // The sound's instance, null for none (or once disposed).
    Instance* GetInstance() const { return Target(); }
    bool IsNull() const { return Target() == nullptr; }
    void Release();
    // A channel of the sound, paused as asked; empty for no sound or a failed one.
    SoundChannel CreateChannel(bool paused);
};
