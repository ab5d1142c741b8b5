/*
 * Keeps each sound in one of three lists and moves it between them as its load goes on. An open
 * makes an instance outside the lists; IntegrateKitSound then fills it in, links it as loading or
 * loaded and gives out the handle. Update carries the rest: a loading sound that is ready starts
 * its waiting plays and moves to the loaded list, while a failed one goes to the disposal list,
 * where it is deleted once its load has ended. Plays have a list of their own, walked first in
 * each update. Both this Update and the kit's must keep being called for loads and disposals to
 * finish.
 */
#include "Runtime/Audio/sound/SoundManager.h"

#include <chrono>
#include <thread>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/sound/AssertMainThread.h"
#include "Runtime/Audio/sound/KitResult.h"
#include "Runtime/Audio/sound/ListWalk.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/Core/Memory/MemoryLabels.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringUtilities.h"

namespace {

using Instance = SoundHandle::Instance;

// Walks the ring from the head's next node until it meets the head again, so the head itself is
// not counted and an empty list gives 0. The cost grows with the list.
template <class T>
size_t CountLinked(const ListNode<T>& head)
{
    size_t count = 0;
    for (const ListNode<T>* at = head.GetNext(); at != &head; at = at->GetNext())
        ++count;
    return count;
}

// Path, offset and size must all agree: two ranges of one file are two resources.
bool SameResource(const StreamedResource& a, const StreamedResource& b)
{
    return a.m_Source == b.m_Source && a.m_Offset == b.m_Offset && a.m_Size == b.m_Size;
}

} // namespace

SoundManager* GetSoundManager()
{
    KV_AUDIO_MAIN_THREAD_ONLY();
    AudioManager* manager = GetAudioManagerPtr();
    return manager ? manager->GetSoundManager() : nullptr;
}

SoundManager::SoundManager(soundkit::System& system) : m_System(system)
{
    KV_AUDIO_MAIN_THREAD_ONLY();
}

SoundManager::~SoundManager()
{
    KV_AUDIO_MAIN_THREAD_ONLY();
    // Loads under way end first: their thread writes into the sounds. (A loaded sound whose play
    // the kit keeps deferring is no reason to wait.)
    const auto loading = [this] {
        for (ListNode<Instance>* at = m_Loading.GetNext(); at != &m_Loading; at = at->GetNext())
            if (!at->GetOwner()->HasEndedLoading())
                return true;
        return false;
    };
    // Both updates run before the first test and again after each sleep, so a load that has
    // already ended costs no wait.
    for (Update(), m_System.Update(0); loading(); Update(), m_System.Update(0))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Dispose takes the instance out of the list being walked, hence ForEachLinked here and not
    // the plain loop used above.
    ForEachLinked(m_Loading, [](Instance& instance) { instance.Dispose(); });
    ForEachLinked(m_Loaded, [](Instance& instance) { instance.Dispose(); });
    // Also waits for sounds disposed earlier while they were loading, which the test above does
    // not see because they have left m_Loading.
    FlushDisposedSounds();
    // Plays the kit has not ended yet go with the manager.
    ForEachLinked(m_Channels, [](SoundChannelInstance& channel) { DestroySoundChannelInstance(&channel); });
}

// Touches no list, which is what lets it run off the main thread; the caller hands the instance on
// to IntegrateKitSound or GetHandleFromKitSound on the main thread. With an info given, byteSize
// and byteOffset are not read, and the info is copied because its user data is replaced.
soundkit::Result SoundManager::CreateKitSound(Instance** slot, const char* path, uint32_t mode, SampleClip* clip,
                                              uint64_t byteSize, uint64_t byteOffset,
                                              const soundkit::CreateSoundInfo* info)
{
    if (!slot)
        return soundkit::kErrInvalidParam;
    *slot = nullptr;
    const bool blocking = (mode & soundkit::kModeNonBlocking) == 0;
    soundkit::CreateSoundInfo where;
    if (info)
        where = *info;
    else
    {
        // Ranges the kit cannot address are refused before it reads anything.
        if (byteSize > UINT32_MAX || byteOffset > UINT32_MAX)
        {
            // Without this test the casts below would wrap: an offset of 4,294,967,296 would
            // become 0 and open the start of the file.
            KV_LOG_ERROR(FormatString("Error: Cannot create soundkit::Sound instance for resource %s, (%s)", path,
                                      soundkit::ResultText(soundkit::kErrInvalidParam)));
            return soundkit::kErrInvalidParam;
        }
        where.length = uint32_t(byteSize);
        where.fileOffset = uint32_t(byteOffset);
        if (blocking)
            where.suggestedType = soundkit::kSoundTypeContainer;
    }
    // The load state given here is a first value; IntegrateKitSound writes its own over it. The
    // instance must exist before the open because the kit is given the address of its user data.
    Instance* instance = KV_NEW(Instance, kMemAudio, *this, mode, clip,
                                blocking ? SoundHandle::kLoadStateLoadingSubSound : SoundHandle::kLoadStateLoading);
    where.userData = &instance->m_UserData;
    std::shared_ptr<soundkit::Sound> sound;
    soundkit::Result result = m_System.CreateSound(path, mode, &where, sound);
    // A wrong suggested kind shows as a format error, so the open is tried once more with the kind
    // left to the kit. Other errors are not retried.
    if (result == soundkit::kErrFormat)
    {
        where.suggestedType = soundkit::kSoundTypeUnknown;
        result = m_System.CreateSound(path, mode, &where, sound);
    }
    if (result != soundkit::kOk)
    {
        KV_LOG_ERROR(FormatString("Error: Cannot create soundkit::Sound instance for resource %s, (%s)", path,
                                  soundkit::ResultText(result)));
        // No list and no handle has the instance yet, so it is deleted directly and not through
        // the disposal list.
        KV_DELETE(instance, kMemAudio);
        return result;
    }
    // Whatever was opened is held as the container at first, even a plain file without sub-sounds;
    // IntegrateKitSound sorts that out for a blocking open.
    instance->m_Container = std::move(sound);
    *slot = instance;
    return soundkit::kOk;
}

// The last step shared by opened, made and adopted sounds. The instance must not be null nor
// already integrated; its mode decides whether a state of loading is settled here or left to
// Update.
SoundHandle SoundManager::IntegrateKitSound(Instance* instance, const StreamedResource& resource, uint32_t flags,
                                            int32_t subSoundIndex, int32_t loadState)
{
    KV_AUDIO_MAIN_THREAD_ONLY();
    if (loadState == SoundHandle::kLoadStateLoading && !(instance->mode & soundkit::kModeNonBlocking))
    {
        // A blocking open is ready now.
        std::shared_ptr<soundkit::Sound> sub = instance->m_Container && instance->m_Container->GetNumSubSounds() > 0
                                                   ? instance->m_Container->GetSubSound(subSoundIndex)
                                                   : nullptr;
        // With a sub-sound both pointers stay set, the container beside the sound that plays.
        // Without one, or when the kit gives none, the container itself becomes the sound and
        // m_Container is left empty.
        if (sub)
            instance->m_Sound = std::move(sub);
        else
            instance->m_Sound = std::move(instance->m_Container);
        loadState = SoundHandle::kLoadStateLoaded;
    }
    instance->flags = flags;
    instance->subSoundIndex = subSoundIndex;
    instance->loadState = loadState;
    instance->resource = resource;
    // A sub-sound is another kit object than the one opened with the user data, so it is given the
    // pointer as well. A sound still loading has no m_Sound here.
    if (instance->m_Sound)
        instance->m_Sound->SetUserData(&instance->m_UserData);
    instance->m_Node.InsertBefore(loadState == SoundHandle::kLoadStateLoaded ? m_Loaded : m_Loading);
    // A clip of the encoder with its priming samples loops over its own frames only.
    if (instance->clip && instance->clip->GetCompressionFormat() == kAudioCompressionPrimed)
    {
        constexpr uint32_t kPrimingFrames = 2112;
        soundkit::Sound* target = instance->m_Container ? instance->m_Container.get() : instance->m_Sound.get();
        // For a clip of 1 s at 44,100 Hz the end is 2,112 + 44,100 = 46,212.
        const uint32_t end =
            kPrimingFrames + uint32_t(instance->clip->GetStoredLength() * float(instance->clip->GetStoredFrequency()));
        if (target)
            KV_KIT_CHECK(target->SetLoopPoints(kPrimingFrames, end));
    }
    return SoundHandle(instance->GetRecord());
}

// Searches the loaded list alone, so a second request while the first sound still loads opens
// another. The sharing flag is read from the loaded sound, and the mode must match exactly: a
// blocking and a non-blocking open of one resource are not shared.
SoundHandle SoundManager::GetHandle(const StreamedResource& resource, int32_t subSoundIndex, uint32_t mode,
                                    uint32_t flags, SampleClip* clip, bool forceNew)
{
    KV_AUDIO_MAIN_THREAD_ONLY();
    if (!forceNew)
        for (ListNode<Instance>* at = m_Loaded.GetNext(); at != &m_Loaded; at = at->GetNext())
        {
            Instance& loaded = *at->GetOwner();
            if ((loaded.flags & SoundHandle::kFlagShared) && SameResource(loaded.resource, resource) &&
                loaded.subSoundIndex == subSoundIndex && loaded.mode == mode)
                return SoundHandle(loaded.GetRecord());
        }
    Instance* instance = nullptr;
    if (CreateKitSound(&instance, resource.m_Source.c_str(), mode, clip, resource.m_Size, resource.m_Offset) !=
        soundkit::kOk)
        return {};
    return IntegrateKitSound(instance, resource, flags, subSoundIndex, SoundHandle::kLoadStateLoading);
}

soundkit::Result SoundManager::CreateSoundInternal(const char* name, const soundkit::SoundInfo& info,
                                                   SoundHandle& handle, uint32_t flags, SampleClip* clip,
                                                   const soundkit::UserSoundCallbacks* callbacks, uint32_t mode)
{
    KV_AUDIO_MAIN_THREAD_ONLY();
    Instance* instance = KV_NEW(Instance, kMemAudio, *this, info.stream ? uint32_t(soundkit::kModeStream) : 0u, clip,
                                SoundHandle::kLoadStateLoaded);
    // A user sound's reads find the instance (and its clip) through the sound's user data, so
    // the instance comes first.
    std::shared_ptr<soundkit::Sound> sound;
    // The plain form answers with a sound and no result, so the comma expression stores it first
    // and turns a null into kErrInvalidParam.
    const soundkit::Result result =
        callbacks ? m_System.CreateUserSound(info, mode, *callbacks, &instance->m_UserData, sound)
                  : (sound = m_System.CreateSound(info), sound ? soundkit::kOk : soundkit::kErrInvalidParam);
    if (result != soundkit::kOk)
    {
        KV_LOG_ERROR(FormatString("Error: Cannot create soundkit::Sound instance for resource %s, (%s)", name,
                                  soundkit::ResultText(result)));
        KV_DELETE(instance, kMemAudio);
        handle = SoundHandle();
        return result;
    }
    instance->m_Sound = std::move(sound);
    // Passing the loaded state skips the container step in IntegrateKitSound, since m_Sound is
    // already set.
    handle = IntegrateKitSound(instance, StreamedResource(), flags, -1, SoundHandle::kLoadStateLoaded);
    return soundkit::kOk;
}

SoundHandle SoundManager::GetHandleFromKitSound(Instance* instance, uint32_t flags, SampleClip* clip)
{
    KV_AUDIO_MAIN_THREAD_ONLY();
    const std::shared_ptr<soundkit::Sound> sound = instance->m_Container ? instance->m_Container : instance->m_Sound;
    if (!sound)
        return {};
    for (ListNode<Instance>* at = m_Loaded.GetNext(); at != &m_Loaded; at = at->GetNext())
        if (at->GetOwner()->m_Sound == sound)
            return SoundHandle(at->GetOwner()->GetRecord());
    instance->clip = clip;
    // The sound goes back into the container slot and the state to loading, so that
    // IntegrateKitSound picks the playing sound as it does for a fresh open.
    instance->m_Container = sound;
    instance->m_Sound.reset();
    return IntegrateKitSound(instance, StreamedResource(), flags, -1, SoundHandle::kLoadStateLoading);
}

void SoundManager::LinkChannel(SoundChannelInstance& channel)
{
    channel.m_ManagerNode.InsertBefore(m_Channels);
}

void SoundManager::UpdateChannels()
{
    KV_AUDIO_MAIN_THREAD_ONLY();
    // A retry only sets the kit channel's position: no play leaves the list meanwhile.
    for (ListNode<SoundChannelInstance>* at = m_Channels.GetNext(); at != &m_Channels; at = at->GetNext())
        at->GetOwner()->Update();
}

void SoundManager::StartPendingChannels(Instance& instance)
{
    // Read before the walk, which can empty the ring. A sound nobody waits for must not pass for
    // one whose plays were all stopped: it goes to the loaded list.
    const bool anyPending = instance.pendingChannels.IsLinked();
    bool allStopped = true;
    bool retry = false;
    ForEachLinked(instance.pendingChannels, [&](SoundChannelInstance& channel) {
        if (channel.IsStoppedBeforeStart())
        {
            // Stopped before it could start: it never plays.
            DestroySoundChannelInstance(&channel);
            return;
        }
        allStopped = false;
        switch (instance.StartChannel(channel))
        {
        case soundkit::kOk: break;
        // The sound then stays in m_Loading, and the next Update comes back to this play.
        case soundkit::kErrNotReady: retry = true; break;
        default: DestroySoundChannelInstance(&channel); break;
        }
    });
    // One stopped play and one that started leave allStopped false, so the sound is kept. A play
    // that failed to start counts as not stopped too.
    if (anyPending && allStopped)
        DisposeSound(&instance);
    else if (!retry)
        instance.m_Node.InsertBefore(m_Loaded);
}

// The disposal walk comes last, so a sound whose load fails is disposed and deleted within one
// call.
void SoundManager::Update()
{
    KV_AUDIO_MAIN_THREAD_ONLY();
    UpdateChannels();
    ForEachLinked(m_Loading, [this](Instance& instance) {
        instance.UpdateLoadState();
        if (instance.loadState == SoundHandle::kLoadStateLoaded)
            StartPendingChannels(instance);
        else if (instance.loadState == SoundHandle::kLoadStateFailed)
            DisposeSound(&instance);
    });
    // A sound disposed while it loads stays listed until its load has ended (its thread still
    // writes into it).
    ForEachLinked(m_Disposal, [](Instance& instance) {
        // The instance has left m_Loading, so the walk above no longer moves its load state on.
        instance.UpdateLoadState();
        if (instance.HasEndedLoading())
            KV_DELETE(&instance, kMemAudio);
    });
}

// Holds the main thread until the disposal list is empty, so a load that cannot end keeps it here.
void SoundManager::FlushDisposedSounds()
{
    KV_AUDIO_MAIN_THREAD_ONLY();
    while (m_Disposal.IsLinked())
    {
        Update();
        m_System.Update(0);
        if (m_Disposal.IsLinked())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Moves the instance to the disposal list and marks it, no more; stopping channels and emptying
// handles belong to the instance's Dispose. A second call changes nothing.
void SoundManager::DisposeSound(Instance* instance)
{
    KV_AUDIO_MAIN_THREAD_ONLY();
    if (instance->disposed)
        return;
    instance->m_Node.InsertBefore(m_Disposal);
    instance->disposed = true;
}

void SoundManager::UnloadClip(const SampleClip& clip)
{
    KV_AUDIO_MAIN_THREAD_ONLY();
    // Compares resources and not clips, so a sound opened for another clip of the same resource
    // goes as well.
    const auto unload = [&](Instance& instance) {
        if (SameResource(instance.resource, clip.GetResource()))
            instance.Dispose();
    };
    ForEachLinked(m_Loading, unload);
    ForEachLinked(m_Loaded, unload);
    FlushDisposedSounds();
}

size_t SoundManager::CountLoading() const
{
    return CountLinked(m_Loading);
}

size_t SoundManager::CountLoaded() const
{
    return CountLinked(m_Loaded);
}

size_t SoundManager::CountDisposed() const
{
    return CountLinked(m_Disposal);
}

size_t SoundManager::CountChannels() const
{
    return CountLinked(m_Channels);
}
