/*
 * Moves samples between a clip's interleaved floats and the kit sound's own format, and reports
 * the sound's state and measures. SetData and GetData find the sound through the handle's record;
 * WriteSamples and ReadSamples then check its format, cut the count, lock the byte range, convert
 * one or two regions and unlock. The length, channel and frequency getters go through LoadedSound
 * instead, so they answer 0 until loading has finished.
 */
#include "Runtime/Audio/sound/SoundHandleAPI.h"

#include <span>

#include "Host/SoundKit/SoundSystem.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/sound/AssertMainThread.h"
#include "Runtime/Audio/sound/KitResult.h"
#include "Runtime/Audio/sound/SoundHandleInstance.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringUtilities.h"

namespace {

using ClipIdentity = SoundHandleAPI::ClipIdentity;

// The two refusals of each direction, in the order they are checked.
struct Refusals
{
    const char* streamed;
    const char* compressed;
};

constexpr Refusals kSetRefusals{
    "Cannot set data on streamed samples. If the AudioClip was created via AudioClip.Create and no PCM read callback "
    "was provided, the 'stream' argument must be false. For a disk-based AudioClip changing the load type to "
    "DecompressOnLoad on the AudioClip will allow modification of the data.",
    "Cannot set data on compressed samples. Changing the load type to DecompressOnLoad on the AudioClip will fix "
    "this."};
constexpr Refusals kGetRefusals{
    "Cannot get data from streamed samples. If the AudioClip was created via AudioClip.Create and no PCM read "
    "callback was provided, the 'stream' argument must be false. For a disk-based AudioClip changing the load type "
    "to DecompressOnLoad on the AudioClip will allow modification of the data.",
    "Cannot get data on compressed samples. Changing the load type to DecompressOnLoad on the AudioClip will fix "
    "this."};

// A sound whose samples the clip may touch: not a stream, in an 8, 16, 24-bit or float format.
bool IsAccessible(const soundkit::Sound* sound, const ClipIdentity& clip, const Refusals& refusals)
{
    // No sound is refused silently; the refusals below are logged against the clip.
    if (!sound)
        return false;
    const soundkit::SampleFormat format = sound->Format();
    // Being a stream is tested before the format, so a compressed stream gets the streamed text.
    // Null means the samples can be converted.
    const char* refusal = sound->IsStream() ? refusals.streamed
                          : format == soundkit::kFormatPCM8 || format == soundkit::kFormatPCM16 ||
                                  format == soundkit::kFormatPCM24 || format == soundkit::kFormatFloat
                              ? nullptr
                              : refusals.compressed;
    if (refusal)
        KV_LOG_ERROR_OBJECT(refusal, clip.instanceID);
    return !refusal;
}

// The byte regions of count frames from the offset (the second one after a wrap); false, logged,
// when the sound does not hold them.
bool LockFrames(soundkit::Sound& sound, const ClipIdentity& clip, uint32_t count, uint32_t offset,
                std::span<uint8_t>& first, std::span<uint8_t>& second)
{
    // Frames become bytes in 64 bits, since a 32-bit product could wrap. 16-bit stereo has 2 * 2 =
    // 4 bytes a frame, so frame 950 starts at byte 3800.
    const uint64_t frameBytes = uint64_t(sound.Channels()) * uint64_t(soundkit::BytesPerSample(sound.Format()));
    const uint64_t offsetBytes = uint64_t(offset) * frameBytes;
    const uint64_t lengthBytes = uint64_t(count) * frameBytes;
    // The offset is tested before it is narrowed for the kit. With 4-byte frames, offset
    // 1073741824 gives 4294967296 bytes, which would narrow to 0 and lock the start of the sound
    // instead of failing.
    if (offsetBytes <= UINT32_MAX && sound.Lock(uint32_t(offsetBytes), uint32_t(lengthBytes), first, second))
        return true;
    LogKitError(__FILE__, __LINE__, "sound.Lock(offsetBytes, lengthBytes, first, second)",
                "the range lies outside the sound's samples", clip.instanceID);
    return false;
}

} // namespace

bool SoundHandleAPI::WriteSamples(soundkit::Sound* sound, const ClipIdentity& clip, const float* samples,
                                  uint32_t count, uint32_t offset)
{
    if (!IsAccessible(sound, clip, kSetRefusals))
        return false;
    // The count is held against the whole length, whatever the offset: 1200 frames for a sound of
    // 1000 warn of 200 discarded and go on with 1000. A count that fits but starts late is not cut
    // here; it wraps in the lock.
    if (count > sound->LengthFrames())
    {
        KV_LOG_WARNING_OBJECT(FormatString("Data too long to fit the audioclip: %s. %i sample(s) discarded", clip.name,
                                           int(count - sound->LengthFrames())),
                              clip.instanceID);
        count = sound->LengthFrames();
    }
    std::span<uint8_t> first, second;
    if (!LockFrames(*sound, clip, count, offset, first, second))
        return false;
    const size_t width = size_t(soundkit::BytesPerSample(sound->Format()));
    // Counts single samples, not frames, as the floats are interleaved. In a 16-bit stereo sound
    // of 1000 frames, 100 frames at offset 950 lock 200 bytes up to the end and 200 at the start.
    // The first region then takes floats 0 to 99 and the second takes 100 to 199. Without a wrap
    // the second region is empty and converts nothing.
    const size_t firstSamples = first.size() / width;
    soundkit::EncodeSamples(sound->Format(), std::span(samples, firstSamples), first.data());
    soundkit::EncodeSamples(sound->Format(), std::span(samples + firstSamples, second.size() / width), second.data());
    // Pairs with the successful lock above; a failed one has already returned, so nothing is
    // unlocked that was not locked.
    sound->Unlock();
    return true;
}

bool SoundHandleAPI::ReadSamples(soundkit::Sound* sound, const ClipIdentity& clip, float* samples, uint32_t count,
                                 uint32_t offset)
{
    if (!IsAccessible(sound, clip, kGetRefusals))
        return false;
    if (sound->LengthFrames() < count)
    {
        // Unlike the writing side, this message gives the number kept, not the number dropped:
        // asking 1200 frames of a 1000-frame sound reports 1000. Floats beyond the cut keep what
        // the caller had in them.
        KV_LOG_WARNING_OBJECT(FormatString("Data longer than the AudioClip: %s. %i sample(s) copied", clip.name,
                                           int(sound->LengthFrames())),
                              clip.instanceID);
        count = sound->LengthFrames();
    }
    std::span<uint8_t> first, second;
    if (!LockFrames(*sound, clip, count, offset, first, second))
        return false;
    const size_t width = size_t(soundkit::BytesPerSample(sound->Format()));
    // Splits the caller's buffer as WriteSamples does, so data written and read back with the same
    // count and offset lands in the same places.
    const size_t firstSamples = first.size() / width;
    soundkit::DecodeSamples(sound->Format(), first.data(), std::span(samples, firstSamples));
    soundkit::DecodeSamples(sound->Format(), second.data(), std::span(samples + firstSamples, second.size() / width));
    sound->Unlock();
    return true;
}

// The pointer is borrowed from the instance, which keeps ownership. Use it within the call and do
// not store it, as the sound goes with its instance.
soundkit::Sound* SoundHandleAPI::LoadedSound() const
{
    const SoundHandleInstance* instance = Target();
    return instance && instance->IsLoaded() ? instance->m_Sound.get() : nullptr;
}

int32_t SoundHandleAPI::GetLoadState() const
{
    KV_AUDIO_MAIN_THREAD_ONLY();
    const SoundHandleInstance* instance = Target();
    // A disposed sound has cleared the record, so its remaining handles report none here, not the
    // last state the sound had.
    return instance ? instance->loadState : SoundHandle::kLoadStateNone;
}

bool SoundHandleAPI::SetData(const float* samples, uint32_t count, uint32_t offset)
{
    KV_AUDIO_MAIN_THREAD_ONLY();
    const SoundHandleInstance* instance = Target();
    // Tests for the sound object, not for the loaded state as LoadedSound does. A sub-sound is
    // already in m_Sound while it is still opening, so it gets past this point.
    if (!instance || !instance->m_Sound)
        return false;
    const ClipIdentity clip = instance->ClipIdentity();
    // A stream's refusal comes first, then a shared sound's, then a format's.
    if (!instance->m_Sound->IsStream() && (instance->flags & SoundHandle::kFlagShared))
    {
        KV_LOG_ERROR_OBJECT("Cannot set data on shared sample", clip.instanceID);
        return false;
    }
    return WriteSamples(instance->m_Sound.get(), clip, samples, count, offset);
}

bool SoundHandleAPI::GetData(float* samples, uint32_t count, uint32_t offset) const
{
    KV_AUDIO_MAIN_THREAD_ONLY();
    const SoundHandleInstance* instance = Target();
    if (!instance || !instance->m_Sound)
        return false;
    return ReadSamples(instance->m_Sound.get(), instance->ClipIdentity(), samples, count, offset);
}

uint32_t SoundHandleAPI::GetLengthPCM() const
{
    KV_AUDIO_MAIN_THREAD_ONLY();
    const soundkit::Sound* sound = LoadedSound();
    return sound ? sound->LengthFrames() : 0;
}

float SoundHandleAPI::GetLengthMS() const
{
    KV_AUDIO_MAIN_THREAD_ONLY();
    const soundkit::Sound* sound = LoadedSound();
    // A frequency of 0 answers 0 and avoids the division. The product is taken in double before
    // narrowing: 22050 frames at 44100 Hz give 22050000 / 44100 = 500 ms.
    return sound && sound->Frequency() > 0 ? float(double(sound->LengthFrames()) * 1000.0 / sound->Frequency()) : 0.0f;
}

int32_t SoundHandleAPI::GetNumChannels() const
{
    KV_AUDIO_MAIN_THREAD_ONLY();
    const soundkit::Sound* sound = LoadedSound();
    return sound ? sound->Channels() : 0;
}

float SoundHandleAPI::GetFrequency() const
{
    KV_AUDIO_MAIN_THREAD_ONLY();
    const soundkit::Sound* sound = LoadedSound();
    return sound ? float(sound->Frequency()) : 0.0f;
}
