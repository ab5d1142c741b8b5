/*
 * Opens the sound of an audio clip and answers length, format, sample and channel requests from
 * it. A preloaded, not streamed clip read from a file starts its sound in AwakeAfterRead, parks it
 * in m_PendingSound and moves it to m_Sound in AwakeFromLoad. Otherwise a side-file sound is
 * opened by LoadAudioData or the first CreateChannel, both through CreateSoundHandle. Once
 * m_Legacy exists, the clip no longer opens its side file, and the format queries ask the sound
 * instead of the stored fields. Without a running kit those queries fall back on the stored
 * fields.
 */
#include "Runtime/Audio/AudioClip.h"

#include <string>
#include <utility>

#include "Host/SoundKit/SoundSystem.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/sound/SoundHandleInstance.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Files/Downloads/WWW.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Serialize/ObjectModel/NamedObjectTransfer.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"

namespace {

// Compression formats whose sounds once took the device's own decoder.
constexpr bool SelectsHardwareFlag(int32_t format)
{
    return format == 4 || format == 5 || format == 8;
}

// Audio is off while no audio manager runs or its kit is not started: clips then make and touch no sounds.
soundkit::System* KitSystem()
{
    AudioManager* manager = GetAudioManagerPtr();
    return manager ? manager->GetKitSystem() : nullptr;
}

// Null under the same conditions a clip has to expect at start-up and shutdown, so callers test it
// before each use.
SoundManager* Sounds()
{
    AudioManager* manager = GetAudioManagerPtr();
    return manager ? manager->GetSoundManager() : nullptr;
}

} // namespace

// The order of the calls is the serialized layout. Align follows each run of bools so that the
// next wider field starts on an aligned offset; moving a field or an Align shifts everything read
// after it.
template <class TransferFunction>
void AudioClip::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_LoadType, "m_LoadType");
    transfer.Transfer(m_Channels, "m_Channels");
    transfer.Transfer(m_Frequency, "m_Frequency");
    transfer.Transfer(m_BitsPerSample, "m_BitsPerSample");
    transfer.Transfer(m_Length, "m_Length");
    transfer.Transfer(m_IsTrackerFormat, "m_IsTrackerFormat");
    transfer.Align();
    transfer.Transfer(m_SubsoundIndex, "m_SubsoundIndex");
    transfer.Transfer(m_PreloadAudioData, "m_PreloadAudioData");
    transfer.Transfer(m_LoadInBackground, "m_LoadInBackground");
    transfer.Transfer(m_Legacy3D, "m_Legacy3D");
    transfer.Align();
    transfer.Transfer(m_Resource, "m_Resource");
    transfer.Transfer(m_CompressionFormat, "m_CompressionFormat");
    transfer.Align();
}

KV_IMPLEMENT_OBJECT_TRANSFER(AudioClip)

AudioClip::~AudioClip()
{
    // Gives back the one reference the legacy block holds on its download; the block itself goes
    // with its unique_ptr.
    if (m_Legacy && m_Legacy->download)
        m_Legacy->download->Release();
}

// Changes fields only: a sound that is already open keeps its old settings until ReloadSound. The
// sub-sound index and the legacy 3D flag are not part of the facts and keep their values.
void AudioClip::SetStoredFacts(const StoredClipFacts& facts)
{
    m_Frequency = facts.frequency;
    m_Channels = facts.channels;
    m_BitsPerSample = facts.bitsPerSample;
    m_Length = facts.lengthSeconds;
    m_LoadType = facts.loadType;
    m_PreloadAudioData = facts.preload;
    m_Resource = facts.resource;
    m_CompressionFormat = facts.compressionFormat;
    m_IsTrackerFormat = facts.trackerFormat;
    m_LoadInBackground = facts.loadInBackground;
}

void AudioClip::AwakeAfterRead()
{
    Super::AwakeAfterRead();
    SoundManager* sounds = Sounds();
    // A sound still pending from an earlier read blocks a second start, which would overwrite the
    // only pointer to it.
    if (!sounds || m_PendingSound || !m_PreloadAudioData || m_LoadType == kStreaming || m_Resource.m_Source.empty())
        return;
    const StreamedResource resource = ResolvedResource();
    sounds->CreateKitSound(&m_PendingSound, resource.m_Source.c_str(), CalculateKitMode(), this, resource.m_Size,
                           resource.m_Offset);
}

void AudioClip::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    constexpr int32_t kReadFromFile = 2;
    SoundManager* sounds = Sounds();
    // Read from a file, the clip's sound (if any) was started after the read.
    if (mode & kReadFromFile)
    {
        if (m_PendingSound && sounds)
        {
            // The old sound goes first; the exchange then clears m_PendingSound, so Cleanup cannot
            // integrate the same instance a second time.
            ReleaseSound();
            m_Sound = sounds->IntegrateKitSound(std::exchange(m_PendingSound, nullptr), ResolvedResource(),
                                                GetSoundHandleFlags(), m_SubsoundIndex, SoundHandle::kLoadStateLoading);
        }
        return;
    }
    // Clips with a legacy block are left alone here, since their sound does not come from the side
    // file.
    if (!m_Legacy && m_PreloadAudioData && m_LoadType != kStreaming)
        ReloadSound();
}

bool AudioClip::ReloadSound()
{
    // Released before the source is chosen, so a failed reopening leaves the clip without a sound
    // rather than with the earlier one.
    ReleaseSound();
    if (m_Legacy && m_Legacy->download)
        CreateDownloadSound();
    else if (m_Legacy && m_Legacy->movie)
        CreateMovieSound();
    else
        CreateSoundHandle();
    return !m_Sound.IsNull();
}

uint32_t AudioClip::CalculateKitMode() const
{
    uint32_t mode = (SelectsHardwareFlag(m_CompressionFormat) ? soundkit::kModeHardware : soundkit::kModeSoftware) |
                    soundkit::kMode3D | soundkit::kModeLoopNormal;
    // Tracker clips get accurate time and never the non-blocking flag, even when background
    // loading is set.
    if (m_IsTrackerFormat)
    {
        mode |= soundkit::kModeAccurateTime;
        if (m_LoadInBackground)
            KV_LOG_ERROR_OBJECT("At present background loading of tracked music files is not supported and will "
                                "therefore block the system. Consider changing the load type of the AudioClip such "
                                "that it is loaded when the scene is initialized.",
                                GetInstanceID());
    }
    else if (m_LoadInBackground)
        mode |= soundkit::kModeNonBlocking;
    // The rules work on a copy, so m_LoadType keeps the stored setting. A stereo stream of 0.3
    // seconds is opened as a compressed sample, while a six-channel clip stored as compressed in
    // memory with a nonzero format is streamed. The channel tests exclude each other, so at most
    // one rule applies.
    int32_t loadType = m_LoadType;
    if (m_Channels < 3 && loadType == kStreaming && m_Length < 0.5f)
        loadType = kCompressedInMemory;
    if (m_Channels >= 3 && loadType == kCompressedInMemory && m_CompressionFormat != 0)
        loadType = kStreaming;
    switch (loadType)
    {
        case kStreaming: return mode | soundkit::kModeStream;
        case kCompressedInMemory: return mode | soundkit::kModeCreateCompressedSample;
        case kDecompressOnLoad: return mode | soundkit::kModeCreateSample;
        default: return mode;
    }
}

uint32_t AudioClip::GetSoundHandleFlags() const
{
    // Asks the computed mode, not m_LoadType, because the short-clip and multichannel rules may
    // have turned a stream into a sample or the reverse.
    const bool stream = (CalculateKitMode() & soundkit::kModeStream) != 0;
    return stream || (m_IsTrackerFormat && m_LoadType == kCompressedInMemory) ? SoundHandle::kFlagSoundPerChannel : 0;
}

int32_t AudioClip::GetLoadState() const
{
    if (!KitSystem() || m_Sound.IsNull())
        return SoundHandle::kLoadStateNone;
    return m_Sound->GetLoadState();
}

bool AudioClip::LoadAudioData()
{
    SoundManager* sounds = Sounds();
    if (!sounds)
        return true;
    // A preloaded, not streamed clip is refused because its sound is opened by the awake calls.
    if (m_LoadRequested || (m_PreloadAudioData && m_LoadType != kStreaming))
        return false;
    // Must be set before CreateSoundHandle, which returns early for a clip that is neither
    // preloaded nor requested. The true result means the request was taken; GetLoadState tells
    // whether a sound came of it.
    m_LoadRequested = true;
    CreateSoundHandle();
    return true;
}

bool AudioClip::UnloadAudioData()
{
    SoundManager* sounds = Sounds();
    if (!sounds)
        return true;
    if (m_PreloadAudioData && m_LoadType != kStreaming)
    {
        KV_LOG_ERROR_OBJECT("Currently only clips that are not pre-loaded can be unloaded via UnloadAudioData().",
                            GetInstanceID());
        return false;
    }
    if (!m_LoadRequested)
        return false;
    // Unloading in the middle of a load only warns and still goes ahead.
    const int32_t state = GetLoadState();
    if (state != SoundHandle::kLoadStateLoaded && state != SoundHandle::kLoadStateFailed)
        KV_LOG_WARNING_OBJECT("Dynamically unloading a sound that hasn't finished loading yet. If you see this message "
                              "a lot, some scripts may be doing too many dynamic load/unload operations which will "
                              "negatively affect performance.",
                              GetInstanceID());
    // Clearing the flag lets LoadAudioData ask again. The clip drops its own handle before the
    // manager unloads what it holds for the clip.
    m_LoadRequested = false;
    m_Sound.Release();
    sounds->UnloadClip(*this);
    return true;
}

std::string AudioClip::ResolveResourcePath() const
{
    const std::string& source = m_Resource.m_Source;
    if (source.empty() || GetFileSystem().IsAbsolutePath(source.c_str()))
        return source;
    PersistentManager* manager = GetPersistentManager();
    if (!manager)
        return source;
    const int32_t fileIndex = manager->InstanceIDToSerializedObjectIdentifier(GetInstanceID()).serializedFileIndex;
    // A clip that belongs to no serialized file has no directory to resolve against, so its source
    // stays relative.
    if (fileIndex < 0)
        return source;
    // The directory is taken from the remapped path, so the side file is looked for where the
    // serialized file really lies. With that file at "data/level0", the source "a.bin" becomes
    // "data/a.bin"; a path without a slash leaves the source unchanged.
    const std::string own = manager->GetPathRemapTable().RemapPath(manager->GetPathNameRegistry().IndexToPathName(fileIndex));
    const size_t slash = own.rfind('/');
    return slash == std::string::npos ? source : own.substr(0, slash + 1) + source;
}

StreamedResource AudioClip::ResolvedResource() const
{
    StreamedResource resource = m_Resource;
    resource.m_Source = ResolveResourcePath();
    return resource;
}

void AudioClip::CreateSoundHandle()
{
    SoundManager* sounds = Sounds();
    // On any of these conditions m_Sound is left as it was.
    if (!sounds || m_Legacy || m_Resource.m_Source.empty() || !(m_PreloadAudioData || m_LoadRequested))
        return;
    m_Sound = sounds->GetHandle(ResolvedResource(), m_SubsoundIndex, CalculateKitMode(), GetSoundHandleFlags(), this,
                                false);
}

void AudioClip::Cleanup()
{
    // A sound started after the read but never taken in goes through the sound manager's disposal.
    if (SoundManager* sounds = Sounds(); sounds && m_PendingSound)
        m_Sound = sounds->IntegrateKitSound(std::exchange(m_PendingSound, nullptr), ResolvedResource(),
                                            GetSoundHandleFlags(), m_SubsoundIndex, SoundHandle::kLoadStateLoading);
    // Runs after the pending sound was integrated, so this one release covers both cases, and
    // before the base class cleans up.
    ReleaseSound();
    Super::Cleanup();
}

void AudioClip::InitLegacy()
{
    if (!m_Legacy)
        m_Legacy = std::make_unique<LegacyClipData>();
}

void AudioClip::ReleaseSound()
{
    m_Sound.Release();
}

bool AudioClip::SetSoundHandle(const SoundHandle& handle)
{
    if (!KitSystem())
        return false;
    // The legacy block makes the length and format queries ask the adopted sound, and keeps
    // CreateSoundHandle from replacing it with the side file's.
    InitLegacy();
    ReleaseSound();
    m_Sound = handle;
    // Its messages name this clip.
    if (SoundHandle::Instance* instance = m_Sound.GetInstance())
        instance->clip = this;
    return true;
}

uint32_t AudioClip::GetSampleCount() const
{
    // The product is cut to a whole number: 2.5 seconds at 44100 Hz give 110250 frames.
    if (!m_Legacy || !KitSystem())
        return uint32_t(m_Length * float(m_Frequency));
    // A movie's audio has no length of its own.
    return m_Legacy->movie ? 0 : m_Sound->GetLengthPCM();
}

float AudioClip::GetLengthSeconds() const
{
    if (!m_Legacy || !KitSystem())
        return m_Length;
    if (m_Legacy->movie)
        return 0.0f;
    const uint32_t frequency = uint32_t(m_Sound->GetFrequency());
    // Frames over frequency, so 22050 frames at 44100 Hz last 0.5 seconds; a frequency of 0 yields
    // 0 instead of a division by zero.
    return frequency > 0 ? float(m_Sound->GetLengthPCM()) / float(frequency) : 0.0f;
}

int32_t AudioClip::GetChannelCount() const
{
    if (!m_Legacy || !KitSystem())
        return m_Channels;
    return m_Sound->GetNumChannels();
}

uint32_t AudioClip::GetFrequency() const
{
    if (!m_Legacy || !KitSystem())
        return uint32_t(m_Frequency);
    return uint32_t(m_Sound->GetFrequency());
}

bool AudioClip::GetData(float* samples, uint32_t frames, uint32_t offset) const
{
    if (!KitSystem())
        return false;
    return m_Sound->GetData(samples, frames, offset);
}

bool AudioClip::SetData(const float* samples, uint32_t frames, uint32_t offset)
{
    if (!KitSystem())
        return false;
    return m_Sound->SetData(samples, frames, offset);
}

SoundChannel AudioClip::CreateChannel(bool paused)
{
    if (!KitSystem())
        return {};
    // A download's sound comes once it may be opened; a clip that is streamed or not preloaded
    // gets its sound on its first channel.
    if (m_Sound.IsNull() && m_Legacy && m_Legacy->download)
        CreateDownloadSound();
    else if (m_Sound.IsNull())
    {
        // Playing counts as asking for the data: CreateSoundHandle then accepts a clip that is not
        // preloaded, and UnloadAudioData can later let the sound go. The flag is never cleared
        // here.
        m_LoadRequested = m_LoadRequested || !m_PreloadAudioData || m_LoadType == kStreaming;
        CreateSoundHandle();
    }
    // Reached even when no sound could be made, so the handle itself answers for the null case.
    return m_Sound.CreateChannel(paused);
}
