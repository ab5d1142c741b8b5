#include "Runtime/Audio/AudioClip.h"

#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "Host/SoundKit/SoundSystem.h"
#include "Host/SoundKit/WaveFile.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/sound/SoundHandleInstance.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Files/File.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Serialize/ObjectModel/NamedObjectTransfer.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"

namespace {

// The most a clip's side-file range may span: the largest data the kit opens and its file's chunk
// headers.
constexpr uint64_t kMaxStoredSoundBytes = uint64_t(soundkit::kWaveMaxDataBytes) + 4096;

// Audio is off while no audio manager runs or its kit is not started: clips then make and touch no sounds.
soundkit::System* KitSystem()
{
    AudioManager* manager = GetAudioManagerPtr();
    return manager ? manager->GetKitSystem() : nullptr;
}

SoundManager* Sounds()
{
    AudioManager* manager = GetAudioManagerPtr();
    return manager ? manager->GetSoundManager() : nullptr;
}

} // namespace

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

AudioClip::~AudioClip() = default;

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
}

void AudioClip::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (!m_Legacy && m_PreloadAudioData && m_LoadType != kStreaming)
        ReloadSound();
}

bool AudioClip::ReloadSound()
{
    ReleaseSound();
    CreateSoundFromResource();
    return !m_Sound.IsNull();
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
    if (fileIndex < 0)
        return source;
    const std::string own = manager->GetPathRemapTable().RemapPath(manager->GetPathNameRegistry().IndexToPathName(fileIndex));
    const size_t slash = own.rfind('/');
    return slash == std::string::npos ? source : own.substr(0, slash + 1) + source;
}

void AudioClip::CreateSoundFromResource()
{
    SoundManager* sounds = Sounds();
    if (!sounds || m_Legacy || m_Resource.m_Source.empty())
        return;
    const std::string path = ResolveResourcePath();
    const auto fail = [&](const std::string& why) {
        KV_LOG_ERROR_OBJECT(("The audio clip '" + std::string(GetName()) + "' has no sound: " + why).c_str(),
                            GetInstanceID());
    };
    // The range is checked against the file and capped before anything is allocated for it.
    if (m_Resource.m_Size > kMaxStoredSoundBytes)
        return fail(std::to_string(m_Resource.m_Size) + " bytes is larger than a clip may be");
    File file;
    if (!file.Open(path.c_str(), kFileReadMode))
        return fail("cannot open " + path);
    const uint64_t length = file.GetLength();
    if (m_Resource.m_Offset > length || m_Resource.m_Size > length - m_Resource.m_Offset)
        return fail("its range lies outside " + path);
    std::vector<uint8_t> bytes(size_t(m_Resource.m_Size));
    if (file.ReadAt(m_Resource.m_Offset, bytes.data(), bytes.size()) != bytes.size())
        return fail("cannot read " + path);
    soundkit::WaveSound wave;
    if (const std::string error = soundkit::DecodeWave(bytes, wave); !error.empty())
        return fail(error);
    soundkit::SoundInfo info;
    info.channels = wave.channels;
    info.frequency = wave.frequency;
    info.format = wave.format;
    info.lengthBytes = uint32_t(wave.samples.size());
    SoundHandle handle;
    if (sounds->CreateSoundInternal(path.c_str(), info, handle, 0, this) != soundkit::kOk)
        return fail("the kit refused its samples");
    soundkit::Sound& sound = *handle.GetInstance()->m_Sound;
    std::span<uint8_t> first, second;
    if (!wave.samples.empty())
    {
        if (!sound.Lock(0, info.lengthBytes, first, second))
            return fail("the kit refused its samples");
        std::memcpy(first.data(), wave.samples.data(), first.size());
        sound.Unlock();
    }
    m_Sound = handle;
}

void AudioClip::Cleanup()
{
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

bool AudioClip::CreateUserSound(const char* name, int32_t lengthFrames, int32_t channels, int32_t frequency,
                                bool stream)
{
    SoundManager* sounds = Sounds();
    if (!sounds)
        return false;
    InitLegacy();
    ReleaseSound();
    m_Frequency = frequency;
    m_Channels = channels;
    m_BitsPerSample = 32;
    m_Legacy->isUserClip = true;
    m_Legacy->userLengthSamples = lengthFrames;
    m_Legacy->userStream = stream;
    m_Legacy->format = soundkit::kFormatFloat;
    SetName(name);
    soundkit::SoundInfo info;
    info.channels = channels;
    info.frequency = frequency;
    info.format = soundkit::kFormatFloat;
    info.lengthBytes = uint32_t(channels) * uint32_t(lengthFrames) * 4;
    info.stream = stream;
    return sounds->CreateSoundInternal(name, info, m_Sound, 0, this) == soundkit::kOk;
}

bool AudioClip::SetSoundHandle(const SoundHandle& handle)
{
    if (!KitSystem())
        return false;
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
    if (!m_Legacy || !KitSystem())
        return uint32_t(m_Length * float(m_Frequency));
    return m_Sound->GetLengthPCM();
}

float AudioClip::GetLengthSeconds() const
{
    if (!m_Legacy || !KitSystem())
        return m_Length;
    const uint32_t frequency = uint32_t(m_Sound->GetFrequency());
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
    // A clip that is streamed or not preloaded gets its sound on its first channel.
    if (m_Sound.IsNull())
        CreateSoundFromResource();
    return m_Sound.CreateChannel(paused);
}

void RegisterAudioClipClasses(ClassRegistry& registry)
{
    RegisterClassCallbacksOf<AudioClip>(registry);
}
