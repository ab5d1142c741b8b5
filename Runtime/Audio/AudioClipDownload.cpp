// Clips over downloads: the kit sound type of the URL, the checks of what can be streamed, and the
// kit's file callbacks over a download's received bytes (any kit thread, under the download's
// partial-data lock). A streamed WAV opens once its header has come and plays as its bytes arrive;
// every other sound is opened once the download is complete.
#include "Runtime/Audio/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "Host/SoundKit/SoundSystem.h"
#include "Runtime/Audio/AudioTypeFromExtension.h"
#include "Runtime/Audio/sound/SoundHandleInstance.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/Files/Downloads/WWW.h"

namespace {

// One open kit file over a download.
struct WWWFileHandle
{
    uint32_t reserved = 0;
    WWW* download = nullptr;
    uint32_t position = 0;
    uint32_t estimatedSize = 0;
};

bool IsTrackerType(int32_t type)
{
    return type == soundkit::kSoundTypeImpulseTracker || type == soundkit::kSoundTypeProTracker ||
           type == soundkit::kSoundTypeScreamTracker || type == soundkit::kSoundTypeFastTracker;
}

// The size the whole download will have, from the share of it received; the received size
// while nothing tells more.
uint32_t EstimatedSize(size_t received, float progress)
{
    if (!(progress > 0.0f) || progress >= 1.0f)
        return uint32_t(std::min<size_t>(received, std::numeric_limits<uint32_t>::max()));
    const double estimate = std::floor(double(received) / double(progress));
    return estimate >= double(std::numeric_limits<uint32_t>::max()) ? std::numeric_limits<uint32_t>::max()
                                                                      : uint32_t(estimate);
}

soundkit::Result WWWFileOpen(const char* name, void* openData, uint32_t& size, void*& handle)
{
    auto* download = static_cast<WWW*>(openData);
    if (!name || !download)
        return soundkit::kErrInvalidParam;
    download->LockPartialData();
    const size_t received = download->GetPartialSize();
    if (received == 0)
    {
        download->UnlockPartialData();
        return soundkit::kErrNotReady;
    }
    size = EstimatedSize(received, download->GetProgress());
    handle = KV_NEW(WWWFileHandle, kMemAudio, WWWFileHandle{0, download, 0, size});
    download->UnlockPartialData();
    return soundkit::kOk;
}

soundkit::Result WWWFileClose(void* handle)
{
    if (!handle)
        return soundkit::kErrInvalidParam;
    KV_DELETE(static_cast<WWWFileHandle*>(handle), kMemAudio);
    return soundkit::kOk;
}

soundkit::Result WWWFileRead(void* handle, void* buffer, uint32_t bytes, uint32_t& read)
{
    read = 0;
    if (!handle)
        return soundkit::kErrInvalidParam;
    auto& file = *static_cast<WWWFileHandle*>(handle);
    file.download->LockPartialData();
    const size_t received = file.download->GetPartialSize();
    if (received < file.position)
    {
        file.download->UnlockPartialData();
        return soundkit::kErrNotReady;
    }
    read = uint32_t(std::min<size_t>(received - file.position, bytes));
    if (read > 0)
        std::memcpy(buffer, file.download->GetPartialData() + file.position, read);
    file.position += read;
    file.download->UnlockPartialData();
    return read < bytes ? soundkit::kErrFileEOF : soundkit::kOk;
}

soundkit::Result WWWFileSeek(void* handle, uint32_t position)
{
    if (!handle)
        return soundkit::kErrInvalidParam;
    auto& file = *static_cast<WWWFileHandle*>(handle);
    file.download->LockPartialData();
    const size_t received = file.download->GetPartialSize();
    file.download->UnlockPartialData();
    if (position > received || position > file.estimatedSize)
        return soundkit::kErrFileCouldNotSeek;
    file.position = position;
    return soundkit::kOk;
}

} // namespace

const soundkit::FileCallbacks& AudioClip::GetWWWFileCallbacks()
{
    static const soundkit::FileCallbacks callbacks{&WWWFileOpen, &WWWFileClose, &WWWFileRead, &WWWFileSeek};
    return callbacks;
}

bool AudioClip::InitWWWStream(WWW& download, bool stream, bool compressed, int32_t type)
{
    InitLegacy();
    const std::string url = download.GetUrl() ? download.GetUrl() : "";
    if (type == 0)
        type = AudioTypeFromExtension(url);
    if (type == 0)
    {
        KV_LOG_ERROR_OBJECT(
            FormatString("Unable to determine the audio type from the URL (%s) . Please specify the type.", url.c_str()),
            GetInstanceID());
        return false;
    }
    m_Legacy->type = type;
    if (stream && IsTrackerType(type))
    {
        KV_LOG_ERROR_OBJECT("Tracker files (XM/IT/MOD/S3M) cannot be streamed in realtime but must be fully "
                            "downloaded before they can play.",
                            GetInstanceID());
        return false;
    }
    if (type == soundkit::kSoundTypeOggVorbis)
    {
        KV_LOG_ERROR_OBJECT(
            FormatString("Streaming of '%s' on this platform is not supported", AudioURLExtension(url).c_str()),
            GetInstanceID());
        return false;
    }
    if (m_Legacy->download != &download)
    {
        download.Retain();
        if (m_Legacy->download)
            m_Legacy->download->Release();
        m_Legacy->download = &download;
    }
    m_Legacy->streamDownload = stream;
    m_Legacy->compressedDownload = compressed;
    ReloadSound();
    return true;
}

void AudioClip::CreateDownloadSound()
{
    SoundManager* sounds = GetSoundManager();
    WWW* download = m_Legacy ? m_Legacy->download : nullptr;
    // The kit streams a WAV from its file as it plays, so a streamed WAV download opens as soon as
    // its header is there; anything else the kit reads whole as it opens it, once complete.
    const bool streamsAsItArrives =
        m_Legacy->streamDownload && m_Legacy->type == soundkit::kSoundTypeWAV;
    if (!sounds || !download || (!streamsAsItArrives && download->GetProgress() != 1.0f))
        return;
    uint32_t mode = soundkit::kModeSoftware | soundkit::kMode3D;
    if (m_Legacy->streamDownload)
        mode |= soundkit::kModeStream;
    else if (m_Legacy->compressedDownload)
        mode |= soundkit::kModeCreateCompressedSample;
    soundkit::CreateSoundInfo info;
    info.suggestedType = soundkit::SoundType(m_Legacy->type);
    info.files = &GetWWWFileCallbacks();
    info.fileOpenData = download;
    info.fileArrives = true;
    // A stream reads the download as it plays, perhaps after the clip has let it go.
    download->Retain();
    info.fileOpenDataOwner = std::shared_ptr<void>(download, [](void* held) { static_cast<WWW*>(held)->Release(); });
    SoundHandle::Instance* instance = nullptr;
    if (sounds->CreateKitSound(&instance, download->GetUrl(), mode, this, 0, 0, &info) != soundkit::kOk || !instance)
        return;
    m_Sound = sounds->IntegrateKitSound(instance, StreamedResource(), 0, 0, SoundHandle::kLoadStateLoading);
}
