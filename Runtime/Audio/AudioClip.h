#pragma once
// SampleClip (class 271) and AudioClip (class 83): the asset that holds a sound. Least form: the
// format facts and load settings a clip carries, and clips whose sound is made at run time (by a
// script's AudioClip.Create, or adopted from the microphone's recording), with their length and
// format queries, their channels for playback and the reading and writing of their samples.
// Clips loaded from the player's files keep their encoded sound in a side file (`m_Resource`):
// a preloaded, not streamed clip opens it as it is read, any other when its data is asked for or
// on its first channel. The kit tells WAV, MP3 and Ogg Vorbis apart by content; a range it cannot
// read or bytes it cannot decode leave the clip silent with the sound manager's error.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/Audio/sound/SoundHandle.h"
#include "Runtime/Core/Objects/NamedObject.h"
#include "Runtime/Serialize/Transfer/StreamedResource.h"

namespace soundkit {
class Channel;
class Sound;
struct FileCallbacks;
} // namespace soundkit
namespace sr {
struct MethodInfo;
}
class BaseVideoTexture;
class ScriptAudioBuffers;
class WWW;

// The compression format of sounds whose encoder put priming samples before the sound: they loop
// over the clip's own frames after them.
constexpr int32_t kAudioCompressionPrimed = 7;

enum AudioClipLoadType : int32_t
{
    kDecompressOnLoad = 0,
    kCompressedInMemory = 1,
    kStreaming = 2,
};

class SampleClip : public NamedObject
{
    KV_DECLARE_OBJECT_CLASS(SampleClip, NamedObject)
public:
    SampleClip(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    int32_t GetCompressionFormat() const { return m_CompressionFormat; }
    int32_t GetLoadType() const { return m_LoadType; }
    const StreamedResource& GetResource() const { return m_Resource; }
    // The length and frequency the clip was stored with.
    float GetStoredLength() const { return m_Length; }
    int32_t GetStoredFrequency() const { return m_Frequency; }
    const SoundHandle& GetSoundHandle() const { return m_Sound; }
    // Stored by old data: the clip was meant to sound in 3D.
    bool IsLegacy3D() const { return m_Legacy3D; }

protected:
    ~SampleClip() override = default;

    int32_t m_Frequency = 0;
    int32_t m_Channels = 0;
    int32_t m_BitsPerSample = 0;
    bool m_IsTrackerFormat = false;
    float m_Length = 0;
    int32_t m_LoadType = kDecompressOnLoad;
    int32_t m_SubsoundIndex = 0;
    bool m_PreloadAudioData = true;
    bool m_LoadInBackground = false;
    bool m_Legacy3D = false;
    StreamedResource m_Resource;
    int32_t m_CompressionFormat = 0;
    // The clip's sound, opened through the sound manager.
    SoundHandle m_Sound;
};

// What a clip whose samples come from elsewhere than the player's files carries. The script
// fields are set on the main thread before the kit can call the clip's callbacks, which only read
// them.
struct LegacyClipData
{
    int32_t format = 0; // the kit sample format
    bool isUserClip = false;
    int32_t userLengthSamples = 0;
    bool userStream = true;
    // The manager's script arrays the PCM reads share, and the two script methods they call.
    ScriptAudioBuffers* scriptBuffers = nullptr;
    const sr::MethodInfo* pcmReaderMethod = nullptr;
    const sr::MethodInfo* pcmSetPositionMethod = nullptr;
    // A download the clip reads (one reference held), the kit sound type of its bytes, and how.
    WWW* download = nullptr;
    int32_t type = 0;
    bool streamDownload = false;
    bool compressedDownload = false;
    // A movie whose decoded audio feeds the clip, and its bytes waiting for the kit (under the
    // queued-audio lock).
    BaseVideoTexture* movie = nullptr;
    std::vector<uint8_t> queue;
};

// The stored facts of a clip whose encoded sound lies in a side file, as the content writer sets
// them.
struct StoredClipFacts
{
    int32_t frequency = 0;
    int32_t channels = 0;
    int32_t bitsPerSample = 0;
    float lengthSeconds = 0;
    int32_t loadType = kDecompressOnLoad;
    bool preload = true;
    StreamedResource resource;
    int32_t compressionFormat = 0;
    bool trackerFormat = false;
    bool loadInBackground = false;
};

class AudioClip : public SampleClip
{
    KV_DECLARE_OBJECT_CLASS(AudioClip, SampleClip)
    KV_DECLARE_OBJECT_TRANSFER
public:
    AudioClip(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    void SetStoredFacts(const StoredClipFacts& facts);
    // Right after the clip was read (on the loading thread for a background load): a preloaded,
    // not streamed clip starts opening its sound.
    void AwakeAfterRead() override;
    // The sound started after the read is taken into the sound manager; without one, a preloaded
    // clip that is not streamed opens its sound now.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // The sound of the side file, opened again; true when the clip then has one.
    bool ReloadSound();

    // The kit's open mode of the side file: the load type (after its rules for short and for
    // multichannel clips), background loading and the tracker flag.
    uint32_t CalculateKitMode() const;
    // A sound of its own for every channel (streams, tracker clips kept compressed), else 0:
    // clips never share a loaded sound.
    uint32_t GetSoundHandleFlags() const;
    // 0 no sound, 1 loading, 2 loading its sub-sound, 3 loaded, 4 failed; 0 while audio is off.
    int32_t GetLoadState() const;
    // Asks for the sound of a clip that is not preloaded (or is streamed); false when it was
    // asked for already or the clip is preloaded. True while audio is off.
    bool LoadAudioData();
    // Lets go of a sound LoadAudioData asked for; a preloaded clip refuses with an error.
    bool UnloadAudioData();
    // The side file's path: an absolute source as it stands, a relative one beside the clip's
    // own serialized file.
    std::string ResolveResourcePath() const;

    // A script's clip of float samples (length in frames) whose frames come from its script's PCM
    // reader: a sample's once now (then SetData and GetData reach them), a stream's as it plays, on
    // the kit's stream thread; a play of a stream tells the script's position setter 0 first. A
    // streamed one can not be read or written. False while audio is disabled or for a length past
    // the kit's limit (logged).
    bool CreateUserSound(const char* name, int32_t lengthFrames, int32_t channels, int32_t frequency, bool stream);
    // Reads its sound from the download (type 0: by the URL's extension): at once when streamed,
    // else once the download is complete. False, logged, for a type that cannot be told, a
    // streamed tracker module or Ogg Vorbis.
    bool InitWWWStream(WWW& download, bool stream, bool compressed, int32_t type);
    // The kit's file callbacks over a download's received bytes (the download is the open's data).
    static const soundkit::FileCallbacks& GetWWWFileCallbacks();

    // Plays the movie's decoded audio (22,050 Hz mono 16-bit) as it is queued; the clip's length
    // and sample count are 0.
    bool InitMovieStream(BaseVideoTexture& movie);
    BaseVideoTexture* GetMovie() const;
    // The movie's decoder appends its bytes; the kit takes them in its blocks (any thread, under
    // the process' queued-audio lock).
    void QueueAudioData(const uint8_t* bytes, size_t count);
    // The bytes from the queue's front when it holds that many (removed), else false and the
    // queue as it was.
    bool GetQueuedAudioData(void* destination, uint32_t bytes);
    // The kit's read of a movie-fed clip's stream, on the kit's stream thread: a block the queue
    // cannot fill is not ready (silent).
    static soundkit::Result MoviePCMReadCallback(soundkit::Sound& sound, void* data, uint32_t bytes);

    // The script domain's PCM methods and the manager's script arrays, taken on the main thread.
    void CacheScriptCallbacks();
    // The clip of a kit sound the sound manager made for one (through its tagged user data).
    static AudioClip* FromKitSound(const soundkit::Sound& sound);
    // The kit's callbacks of a script clip's sound (the reader off the main thread for a stream).
    static soundkit::Result ScriptPCMReadCallback(soundkit::Sound& sound, void* data, uint32_t bytes);
    static soundkit::Result ScriptPCMSetPositionCallback(soundkit::Sound& sound, int32_t subSound, uint32_t position);
    // Takes a sound the audio manager made (the microphone's recording) as the clip's own. False
    // while audio is disabled.
    bool SetSoundHandle(const SoundHandle& handle);
    void ReleaseSound();

    // Without a legacy block the stored facts answer; with one, the sound does.
    uint32_t GetSampleCount() const;
    float GetLengthSeconds() const;
    int32_t GetChannelCount() const;
    uint32_t GetFrequency() const;

    // Interleaved floats; counts and offsets are in frames (Runtime/Audio/sound/SoundHandleAPI.h).
    bool GetData(float* samples, uint32_t frames, uint32_t offset) const;
    bool SetData(const float* samples, uint32_t frames, uint32_t offset);

    // A channel of the clip's sound, paused as asked (a clip without its sound yet decodes its
    // side file first); null without a sound or audio.
    SoundChannel CreateChannel(bool paused);

    void Cleanup() override;

protected:
    ~AudioClip() override;

private:
    void InitLegacy();
    // A download's sound, when it may be opened now; a movie's stream.
    void CreateDownloadSound();
    void CreateMovieSound();
    // The side file's sound through the sound manager, when the clip is preloaded or its data
    // was asked for.
    void CreateSoundHandle();
    // The resource with its source resolved to a path the kit opens.
    StreamedResource ResolvedResource() const;

    std::unique_ptr<LegacyClipData> m_Legacy;
    bool m_LoadRequested = false;
    // Started by AwakeAfterRead, taken by AwakeFromLoad.
    SoundHandle::Instance* m_PendingSound = nullptr;
};

