// Script-made clips: their kit user sounds and the PCM callbacks through which the kit pulls
// their frames from the script (a sample's once at creation on the main thread, a stream's on the
// kit's stream thread) and tells a stream's play position.
#include "Runtime/Audio/AudioClip.h"

#include <cstring>
#include <mutex>

#include "Host/ScriptRuntime/Core/Reflect.h"
#include "Host/ScriptRuntime/Core/Threads.h"
#include "Host/SoundKit/Sound.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioScriptMethods.h"
#include "Runtime/Audio/sound/SoundHandleInstance.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/Scripting/ScriptThreadAttach.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

namespace {

// The longest script clip the kit is asked for (bytes of float frames).
constexpr uint64_t kLongestUserSoundBytes = uint64_t(256) << 20;

} // namespace

// Makes kit sounds whose frames come from script code, and leads the kit's calls back to the clip
// they belong to. CreateUserSound checks the size, fills the legacy data, caches the script
// methods and then hands the kit two static callbacks. The kit passes those only its own sound, so
// they find the clip through the sound's user data and the handle instance that owns it, and get
// null if a link is absent. The caching has to come before the creation, because a sample clip is
// read during it.
AudioClip* AudioClip::FromKitSound(const soundkit::Sound& sound)
{
    const auto* userData = static_cast<const SoundUserDataGeneric*>(sound.GetUserData());
    const SoundHandleInstance* instance = userData ? userData->OwnerAs<SoundHandleInstance>() : nullptr;
    return instance ? static_cast<AudioClip*>(instance->clip) : nullptr;
}

bool AudioClip::CreateUserSound(const char* name, int32_t lengthFrames, int32_t channels, int32_t frequency,
                                bool stream)
{
    SoundManager* sounds = GetSoundManager();
    if (!sounds)
        return false;
    // Negative counts become zero, and the product is taken in 64 bits. 2^30 frames of 8 channels
    // are 2^35 bytes, which 32 bits would wrap to 0 and let past the limit; even the largest int32
    // counts fit in 64 bits.
    const uint64_t bytes = uint64_t(std::max(channels, 0)) * uint64_t(std::max(lengthFrames, 0)) * sizeof(float);
    if (bytes > kLongestUserSoundBytes)
    {
        KV_LOG_ERROR_OBJECT(FormatString("AudioClip %s: %llu bytes of samples are more than a clip can hold (%llu)",
                                         name, static_cast<unsigned long long>(bytes),
                                         static_cast<unsigned long long>(kLongestUserSoundBytes)),
                            GetInstanceID());
        // Refused before anything is changed, so the clip keeps the sound and settings it had.
        return false;
    }
    // The lines below write through m_Legacy, so it has to exist first, and the old sound is let
    // go before the fields that describe it change.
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
    // With no cached reader the read callback answers kOk without running the script, so a sample
    // clip cached after its creation would miss its only read.
    CacheScriptCallbacks();
    soundkit::SoundInfo info;
    info.channels = channels;
    info.frequency = frequency;
    info.format = soundkit::kFormatFloat;
    // The limit of 2^28 bytes checked above makes this narrowing lossless.
    info.lengthBytes = uint32_t(bytes);
    info.stream = stream;
    const soundkit::UserSoundCallbacks callbacks{&AudioClip::ScriptPCMReadCallback,
                                                 &AudioClip::ScriptPCMSetPositionCallback};
    // Script sounds are 3D sounds like the stored ones: a source's blend decides what is heard.
    const uint32_t mode = soundkit::kMode3D | (stream ? uint32_t(soundkit::kModeStream) : 0u);
    const soundkit::Result result = sounds->CreateSoundInternal(name, info, m_Sound, 0, this, &callbacks, mode);
    if (result != soundkit::kOk)
        KV_LOG_ERROR(FormatString("%s(%d) : Error executing %s (%s)", __FILE__, __LINE__,
                                  "GetSoundManager()->CreateSoundInternal (GetName(), mode, &exinfo, m_Sound, 0, this)",
                                  soundkit::ResultText(result)));
    return result == soundkit::kOk;
}

void AudioClip::CacheScriptCallbacks()
{
    if (!m_Legacy)
        return;
    const AudioScriptMethods& methods = GetAudioScriptMethods();
    m_Legacy->pcmReaderMethod = methods.pcmReaderCallback;
    m_Legacy->pcmSetPositionMethod = methods.pcmSetPositionCallback;
    AudioManager* manager = GetAudioManagerWithKitPtr();
    // Without a manager that has its kit this stays null, and the read callback then leaves the
    // script uncalled.
    m_Legacy->scriptBuffers = manager ? &manager->GetScriptAudioBuffers() : nullptr;
}

// Runs the script's reader on a shared float array and copies the result into the kit's block. A
// sound without a clip or legacy data ends with kErrFileEOF, while a clip with nothing to call
// answers kOk and leaves the block as the kit gave it.
soundkit::Result AudioClip::ScriptPCMReadCallback(soundkit::Sound& sound, void* data, uint32_t bytes)
{
    AudioClip* clip = FromKitSound(sound);
    if (!clip)
        return soundkit::kErrFileEOF;
    const LegacyClipData* legacy = clip->m_Legacy.get();
    if (!legacy)
    {
        KV_LOG_ERROR(FormatString("Trying to call %s on non-legacy AudioClip!",
                                  "static soundkit::Result AudioClip::ScriptPCMReadCallback(soundkit::Sound &, void *, unsigned int)"));
        return soundkit::kErrFileEOF;
    }
    auto* instance = reinterpret_cast<sr::Object*>(clip->GetScriptingObject());
    if (!legacy->scriptBuffers || !legacy->pcmReaderMethod || !instance)
        return soundkit::kOk;
    // A stream is read on the kit's thread, which has to be attached to the script runtime before
    // it handles script objects. Being declared before the lock, the attachment also outlasts it.
    ScopedScriptThreadAttach attach;
    // Deferred so that the wait can happen inside the safe region below. Once taken, the lock is
    // held until return, because clearing, filling and copying the shared array must not mix with
    // another clip's read.
    std::unique_lock lock(legacy->scriptBuffers->GetPCMLock(), std::defer_lock);
    {
        // A collection on the main thread does not wait for a kit thread blocked here.
        sr::GcSafeRegion safe;
        lock.lock();
    }
    // Only whole floats are served: 4096 bytes ask for 1024 samples.
    const uint32_t count = bytes / sizeof(float);
    const sr::Ref<sr::Array<float>> array = legacy->scriptBuffers->GetPCMArray(count);
    // The array still holds the previous block, perhaps another clip's, and a reader need not
    // write every element.
    std::memset(array->begin(), 0, count * sizeof(float));
    ScriptingInvocation invocation(legacy->pcmReaderMethod);
    invocation.object = instance;
    invocation.contextInstanceID = clip->GetInstanceID();
    invocation.arguments.AddArray(array.Get());
    sr::Object* exception = nullptr;
    invocation.Invoke(&exception);
    // A reader that threw may have filled part of the array, so nothing is copied. The answer is
    // still kOk, and the play goes on.
    if (!exception)
        std::memcpy(data, array->begin(), count * sizeof(float));
    return soundkit::kOk;
}

// Tells the script where a play stands. It uses no shared array and so takes no PCM lock, and a
// clip without a setter counts as a success.
soundkit::Result AudioClip::ScriptPCMSetPositionCallback(soundkit::Sound& sound, int32_t, uint32_t position)
{
    AudioClip* clip = FromKitSound(sound);
    if (!clip)
        return soundkit::kErrFileCouldNotSeek;
    const LegacyClipData* legacy = clip->m_Legacy.get();
    if (!legacy)
    {
        KV_LOG_ERROR(FormatString(
            "Trying to call %s on non-legacy AudioClip!",
            "static soundkit::Result AudioClip::ScriptPCMSetPositionCallback(soundkit::Sound &, int, unsigned int)"));
        return soundkit::kErrFileCouldNotSeek;
    }
    auto* instance = reinterpret_cast<sr::Object*>(clip->GetScriptingObject());
    if (!legacy->pcmSetPositionMethod || !instance)
        return soundkit::kOk;
    ScopedScriptThreadAttach attach;
    ScriptingInvocation invocation(legacy->pcmSetPositionMethod);
    invocation.object = instance;
    invocation.contextInstanceID = clip->GetInstanceID();
    // A position inside a clip fits in an int32, since the size limit is 2^28 bytes.
    invocation.arguments.AddInt(int32_t(position));
    sr::Object* exception = nullptr;
    // The exception is received here and goes no further: the kit is told kOk whether or not the
    // setter threw.
    invocation.Invoke(&exception);
    return soundkit::kOk;
}
