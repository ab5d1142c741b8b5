#pragma once
// The sound kit's system: sounds, the channels that play them, the channel-group tree with its
// units, the 3D listener, recording from the capture devices, and the output the mix goes to.
// A system starts on the no-sound output at its output rate; Init opens the output chosen before
// it. The mixer (Mix) runs on the output's thread, in DSP blocks aligned to the DSP clock, with
// the mixer lock held; every setting made on the main thread takes the same lock, so a setting
// reaches the mix at the start of the next block. Update runs on the main thread: it works out
// the 3D facts (the rolloff callback runs there), lets an offline output mix the frames the
// seconds cover (the remainder carried to the next update), then reports ended and virtual
// channels to their callbacks, and moves the recordings on.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "Host/SoundKit/CaptureDevice.h"
#include "Host/SoundKit/Channel.h"
#include "Host/SoundKit/ChannelGroup.h"
#include "Host/SoundKit/DspUnit.h"
#include "Host/SoundKit/MixLock.h"
#include "Host/SoundKit/Reverb3D.h"
#include "Host/SoundKit/Sound.h"
#include "Host/SoundKit/SoundDecoder.h"
#include "Host/SoundKit/SoundFile.h"
#include "Host/SoundKit/SoundLoader.h"
#include "Host/SoundKit/SoundOutput.h"
#include "Host/SoundKit/SoundResult.h"
#include "Runtime/Core/Hashing/Hash128.h"

namespace soundkit {

// Recording capabilities of a driver: the sample widths it delivers.
constexpr uint32_t kCaps8Bit = 0x8;
constexpr uint32_t kCaps16Bit = 0x10;
constexpr uint32_t kCaps24Bit = 0x20;
constexpr uint32_t kCaps32Bit = 0x40;
constexpr uint32_t kCapsFloat = 0x80;

enum SpeakerMode : int32_t
{
    kSpeakerModeMono = 1,
    kSpeakerModeStereo = 2,
};

// The gain of a 3D channel at a distance from the listener; runs on the main thread in Update.
using RolloffCallback = float (*)(Channel& channel, float distance);
// Every mixed block, interleaved, on the mixer thread (for tests of the outputs that drop it).
using BlockTap = std::function<void(std::span<const float> block, int32_t channels)>;

// Where a sound opened by name or from memory lies: the byte length (0 = to the end of the
// file), the offset in the file, a suggested kind, the sound's user data and the file callbacks.
struct CreateSoundInfo
{
    uint32_t length = 0;
    uint32_t fileOffset = 0;
    SoundType suggestedType = kSoundTypeUnknown;
    void* userData = nullptr;
    // The file callbacks of this open in place of the system's, and what their open hears.
    const FileCallbacks* files = nullptr;
    void* fileOpenData = nullptr;
    // The file still grows as it is read (a download): a streamed WAV is read from it as each
    // channel plays, not whole as it opens.
    bool fileArrives = false;
    // Kept by a sound read from its file as it plays (and by each of its readers), so that what
    // the open hears outlives them.
    std::shared_ptr<void> fileOpenDataOwner;
};

class System
{
public:
    explicit System(int32_t outputRate = 44100, CaptureDevices& devices = CaptureDevices::Shared());
    ~System();
    System(const System&) = delete;
    System& operator=(const System&) = delete;

    // Before Init: the output, the mix format, the block length and the real voices.
    Result SetOutput(OutputType output);
    OutputType GetOutput() const;
    // Speaker modes mono and stereo; any other answers an invalid parameter.
    Result SetSoftwareFormat(int32_t rate, int32_t speakerMode);
    void GetSoftwareFormat(int32_t& rate, int32_t& channels) const;
    Result SetDSPBufferSize(uint32_t frames);
    uint32_t GetDSPBufferSize() const;
    // Voices mixed at once; the quieter and less important ones beyond become virtual.
    Result SetSoftwareChannels(int32_t realChannels);
    // Opens the output (auto-detect: SDL2 when a device opens, else no sound) with the DSP clock
    // at 0; the WAV writer writes to the path. Channels beyond maxChannels are refused (kErrChannelAlloc).
    Result Init(int32_t maxChannels = 1024, const std::string& outputPath = "");
    // Back to the no-sound output, the WAV writer's file completed.
    void Close();
    // Completes what an output has written so far.
    void FlushOutput();
    // The output's devices: SDL2's output devices, or the offline output itself.
    int32_t GetNumDrivers() const;
    std::string GetDriverName(int32_t driver) const;
    // A driver's name and identifier (the Hash128 of its name); kErrInvalidParam for none.
    Result GetDriverInfo(int32_t driver, std::string& name, Hash128& identifier) const;

    int32_t GetOutputRate() const { return m_Format.rate; }
    uint64_t GetDSPClock() const;

    ChannelGroup* GetMasterChannelGroup() { return m_Master.get(); }
    // A group under the master group; owned by the system until released.
    Result CreateChannelGroup(const std::string& name, ChannelGroup** group);
    // Its channels move to the master group, its children to its parent.
    Result ReleaseChannelGroup(ChannelGroup* group);
    // Whether a channel of the group or of a group below it is playing.
    bool IsAnyChannelPlayingBelow(const ChannelGroup* group) const;
    Result CreateUnit(const UnitDescription& description, Unit** unit);
    // A built-in unit of a type of EffectUnit.h at the output's rate; kErrUnsupported for another type.
    Result CreateUnitByType(int32_t type, Unit** unit);
    Result ReleaseUnit(Unit* unit);
    // A 3D reverb (Reverb3D.h), active, owned by the system until released. The first one makes
    // the "SFX Reverb" unit the reverbs drive.
    Result CreateReverb(Reverb3D** reverb);
    Result ReleaseReverb(Reverb3D* reverb);
    // The unit the 3D reverbs drive, or null before the first reverb.
    Unit* GetReverbUnit() const { return m_ReverbUnit; }

    std::shared_ptr<Sound> CreateSound(const SoundInfo& info);
    // A sound whose frames come from its read callback: a sample (filled by one read before this
    // answers) or, with kModeStream, a stream each of whose channels reads as it plays, up to the
    // info's length. The loop and 3D bits of the mode are its channels' defaults. An invalid
    // parameter without a read callback, channels or frequency.
    Result CreateUserSound(const SoundInfo& info, uint32_t mode, const UserSoundCallbacks& callbacks, void* userData,
                           std::shared_ptr<Sound>& sound);
    // A sound decoded at open from a file (read through the file callbacks) or, with
    // kModeOpenMemory, from the info's length of bytes at nameOrData. The loop and 3D bits of
    // the mode are the defaults of its channels. With kModeNonBlocking the sound comes back at
    // once, loading: the thread "KolviAudioLoad" reads and decodes it, and its open state tells
    // when it is ready or failed (plays answer kErrNotReady until then). With
    // kModeCreateCompressedSample the sound keeps the encoded bytes (kFormatCompressed: its
    // samples cannot be locked) and each of its channels decodes its own. With kModeStream the
    // sound keeps the encoded bytes too, and each of its channels decodes them through its own
    // 64,000-byte ring on the thread "KolviAudioStream" as it plays (streams do not loop).
    Result CreateSound(const char* nameOrData, uint32_t mode, const CreateSoundInfo* info,
                       std::shared_ptr<Sound>& sound);
    void SetFileSystem(const FileCallbacks& callbacks);
    // A channel whose frames are the unit's output (its read run over silence, at the output's
    // rate and channels, on the stream thread), looping until stopped; releasing the unit ends it.
    Result PlayDSP(Unit* unit, bool paused, std::shared_ptr<Channel>& channel);
    // A channel for the sound, paused or sounding from the next update; null without a sound.
    std::shared_ptr<Channel> PlaySound(std::shared_ptr<Sound> sound, bool paused);
    // The same in a group (null: the master group); kErrChannelAlloc past the channel count,
    // kErrNotReady for a sound still loading, a failed sound's result.
    Result PlaySound(std::shared_ptr<Sound> sound, bool paused, ChannelGroup* group, std::shared_ptr<Channel>& channel);

    // Listener 0 only (kErrInvalidParam for another); a null pointer leaves that attribute. The
    // velocity is kept for the asking: the mix has no doppler shift.
    Result Set3DListenerAttributes(int32_t listener, const Vector3* position, const Vector3* velocity,
                                   const Vector3* forward, const Vector3* up);
    Result Get3DListenerAttributes(int32_t listener, Vector3* position, Vector3* velocity, Vector3* forward,
                                   Vector3* up) const;
    // Null restores the inverse rolloff between each channel's minimum and maximum distance.
    void Set3DRolloffCallback(RolloffCallback callback);
    void SetBlockTap(BlockTap tap);

    // The longest time one update mixes (ten minutes); a longer one mixes that much.
    static constexpr double kLongestUpdateSeconds = 600.0;
    void Update(double seconds);

    // The mixer: the next frames into an interleaved buffer of the output's channels. Called on
    // the output's thread.
    void Mix(float* out, uint32_t frames);

    // Recording drivers are the capture devices, in their order.
    int32_t GetRecordDriverCount() const;
    std::string GetRecordDriverName(int32_t driver) const;
    // A recording driver's name and identifier, as GetDriverInfo gives an output driver's.
    Result GetRecordDriverInfo(int32_t driver, std::string& name, Hash128& identifier) const;
    // Every capture device here delivers floats; 0 for a driver that does not exist.
    uint32_t GetRecordDriverCaps(int32_t driver) const;
    // Records the driver's samples into the mono sound as time passes, wrapping when looping and
    // else ending once it is full. An invalid parameter for a missing driver or a stream, empty
    // or non-mono sound.
    Result RecordStart(int32_t driver, std::shared_ptr<Sound> sound, bool loop);
    void RecordStop(int32_t driver);
    bool IsRecording(int32_t driver) const;
    // The frame the next sample goes to (the sound's length once a recording without looping
    // filled it); 0 without a recording.
    uint32_t GetRecordPosition(int32_t driver) const;

private:
    struct Recording
    {
        std::shared_ptr<CaptureSource> device;
        std::shared_ptr<Sound> sound;
        bool loop = false;
        bool recording = true;
        double startSeconds = 0;
        uint64_t captured = 0;
    };
    // A voice of the block being mixed.
    struct Voice
    {
        Channel* channel;
        ChannelGroup::Effective group;
        int32_t priority;
        float audibility;
        size_t order;
    };
    void Capture(Recording& recording);
    void Update3D();
    void UpdateReverbUnit();
    void ReportChannelEvents();
    void MixBlockLocked(float* out, uint32_t frames);
    Result OpenOutput(const std::string& outputPath);

    // Shared with the sounds and channels handed out, which may outlive the system.
    std::shared_ptr<MixLock> m_SharedLock = std::make_shared<MixLock>();
    MixLock& m_MixLock = *m_SharedLock;
    OutputFormat m_Format;
    OutputType m_OutputType = kOutputNoSound;
    int32_t m_RealChannels = 32;
    int32_t m_MaxChannels = 1024;
    CaptureDevices& m_Devices;
    double m_Seconds = 0;
    // The updates' frames not mixed yet (under one; a hair below 0 after a whole one).
    double m_FramesCarried = 0;
    uint64_t m_Clock = 0;
    std::unique_ptr<ChannelGroup> m_Master;
    std::vector<std::unique_ptr<ChannelGroup>> m_Groups;
    std::vector<std::unique_ptr<Unit>> m_Units;
    std::vector<std::unique_ptr<Reverb3D>> m_Reverbs;
    // Among m_Units; the heaviest reverb's settings last sent, so unchanged ones are not sent again.
    Unit* m_ReverbUnit = nullptr;
    ReverbProperties m_ReverbSent;
    float m_ReverbWeightSent = -1;
    std::vector<std::shared_ptr<Channel>> m_Channels;
    std::vector<Voice> m_Voices;
    Vector3 m_ListenerPosition;
    Vector3 m_ListenerVelocity;
    Vector3 m_ListenerForward{0, 0, 1};
    Vector3 m_ListenerUp{0, 1, 0};
    RolloffCallback m_Rolloff = nullptr;
    FileCallbacks m_Files = DefaultFileCallbacks();
    BlockTap m_Tap;
    std::map<int32_t, Recording> m_Recordings;
    // Opens without blocking, made at the first.
    std::unique_ptr<SoundLoader> m_Loader;
    // Last: it mixes into the state above until it closes.
    std::unique_ptr<SoundOutput> m_Output;
};

} // namespace soundkit
