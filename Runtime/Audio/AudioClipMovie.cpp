// Movie-fed clips: a kit user stream at the movie's audio format whose reads take the bytes the
// movie's decoder queued, under the one process-wide queued-audio lock (the reads on the kit's
// stream thread, the appends on the decoder's).
#include "Runtime/Audio/AudioClip.h"

#include <cstring>
#include <mutex>

#include "Host/SoundKit/Sound.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringUtilities.h"

namespace {

constexpr int32_t kMovieAudioRate = 22050;
// The queue reserved when a movie is attached.
constexpr size_t kMovieQueueReserve = 65536;
// Each kit read of a movie's audio: 1,024 of its samples.
constexpr uint32_t kMovieReadBytes = 2048;
// A movie plays for as long as it delivers: its stream is given the longest length a sound has.
constexpr uint32_t kMovieStreamBytes = 0x7FFFFFFEu;

std::mutex& QueuedAudioLock()
{
    static std::mutex lock;
    return lock;
}

} // namespace

bool AudioClip::InitMovieStream(BaseVideoTexture& movie)
{
    InitLegacy();
    m_Legacy->movie = &movie;
    {
        std::scoped_lock hold(QueuedAudioLock());
        m_Legacy->queue.reserve(kMovieQueueReserve);
    }
    ReloadSound();
    return true;
}

BaseVideoTexture* AudioClip::GetMovie() const
{
    return m_Legacy && GetAudioManagerWithKitPtr() ? m_Legacy->movie : nullptr;
}

void AudioClip::CreateMovieSound()
{
    SoundManager* sounds = GetSoundManager();
    if (!sounds || !m_Legacy || !m_Legacy->movie)
        return;
    soundkit::SoundInfo info;
    info.channels = 1;
    info.frequency = kMovieAudioRate;
    info.format = soundkit::kFormatPCM16;
    info.lengthBytes = kMovieStreamBytes;
    info.stream = true;
    soundkit::UserSoundCallbacks callbacks;
    callbacks.read = &AudioClip::MoviePCMReadCallback;
    callbacks.readBytes = kMovieReadBytes;
    sounds->CreateSoundInternal(GetName(), info, m_Sound, 0, this, &callbacks,
                                soundkit::kModeStream | soundkit::kMode3D);
}

void AudioClip::QueueAudioData(const uint8_t* bytes, size_t count)
{
    if (!m_Legacy || !bytes)
        return;
    std::scoped_lock hold(QueuedAudioLock());
    m_Legacy->queue.insert(m_Legacy->queue.end(), bytes, bytes + count);
}

bool AudioClip::GetQueuedAudioData(void* destination, uint32_t bytes)
{
    if (!m_Legacy)
    {
        KV_LOG_ERROR(FormatString("Trying to call %s on non-legacy AudioClip!",
                                  "bool AudioClip::GetQueuedAudioData(void **, unsigned int)"));
        return false;
    }
    std::scoped_lock hold(QueuedAudioLock());
    std::vector<uint8_t>& queue = m_Legacy->queue;
    if (queue.size() < bytes)
        return false;
    std::memcpy(destination, queue.data(), bytes);
    queue.erase(queue.begin(), queue.begin() + bytes);
    return true;
}

soundkit::Result AudioClip::MoviePCMReadCallback(soundkit::Sound& sound, void* data, uint32_t bytes)
{
    AudioClip* clip = FromKitSound(sound);
    if (!clip)
        return soundkit::kErrFileNotFound;
    return clip->GetQueuedAudioData(data, bytes) ? soundkit::kOk : soundkit::kErrNotReady;
}
