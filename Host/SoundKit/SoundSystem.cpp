/*
 * Runs the mixer behind the kit's calls: sounds are opened, channels started on them, and the
 * voices summed block by block into an output. Update drives the main-thread side: it places 3D
 * channels and the reverb, turns seconds into frames for the output, then reports channel events
 * and feeds recordings. An output pulls its frames through Mix, which may run on another thread,
 * so the channels, groups, units, format and clock are shared under the mix lock. User callbacks
 * for rolloff, channel events and the block tap run after that lock is let go. Opening a stream or
 * a compressed sample keeps encoded data or a file description, and PlaySound makes a fresh reader
 * or decode for each channel.
 */
#include "Host/SoundKit/SoundSystem.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <cmath>

#include "Host/SoundKit/CallSeam.h"
#include "Host/SoundKit/WaveFileReader.h"

namespace soundkit {
namespace {

// Largest block SetDSPBufferSize accepts, in frames.
constexpr uint32_t kMaxBlockFrames = 16384;
// A carry this close below a whole frame is that frame: sums of seconds land a hair either side.
constexpr double kWholeFrameSlack = 1e-6;

Vector3 Subtract(const Vector3& a, const Vector3& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

float Dot(const Vector3& a, const Vector3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

Vector3 Cross(const Vector3& a, const Vector3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Full gain inside the minimum distance, then falling as minimum / distance up to the maximum.
float InverseRolloff(float distance, float minDistance, float maxDistance)
{
    // With minimum 1 and maximum 500, distance 4 gives 0.25, and distance 1000 is held at 500 and
    // gives 0.002. The comparison also catches distance 0 with minimum 0, so nothing is divided by
    // zero.
    const float clamped = std::min(distance, maxDistance);
    return clamped <= minDistance ? 1.0f : minDistance / clamped;
}

} // namespace

System::System(int32_t outputRate, CaptureDevices& devices)
    : m_Devices(devices), m_Master(std::make_unique<ChannelGroup>(m_MixLock, "master"))
{
    // The offline output opened here has no path; it gives Update, FlushOutput and the driver
    // queries an output to call before Init has run.
    m_Format.rate = outputRate;
    Result result = kOk;
    m_Output = OpenOfflineOutput(*this, m_Format, "", result);
}

System::~System()
{
    // The order matters. The output goes first because it was opened on this system and mixes
    // through it. Channels go before units and groups, since they refer to both by plain pointer:
    // a unit through its sound's user data, a group directly.
    m_Output.reset();
    m_Loader.reset();
    m_Channels.clear();
    m_Units.clear();
    m_Groups.clear();
}

Result System::SetOutput(OutputType output)
{
    // Only the choice is stored; the open output keeps running until Init opens another.
    if (output < kOutputAutoDetect || output > kOutputSDL2)
        return kErrInvalidParam;
    m_OutputType = output;
    return kOk;
}

OutputType System::GetOutput() const
{
    // While an output is open its own type is answered, so a choice made with SetOutput doesn't
    // show here before Init. After auto-detection this tells which output was taken.
    return m_Output ? m_Output->GetType() : m_OutputType;
}

Result System::SetSoftwareFormat(int32_t rate, int32_t speakerMode)
{
    // Mono and stereo are the only layouts taken, and the mode's value is stored below directly as
    // the channel count that sizes every mixed block.
    if (rate < 8000 || rate > 192000 || (speakerMode != kSpeakerModeMono && speakerMode != kSpeakerModeStereo))
        return kErrInvalidParam;
    MixGuard lock(m_MixLock);
    m_Format.rate = rate;
    m_Format.channels = speakerMode;
    return kOk;
}

void System::GetSoftwareFormat(int32_t& rate, int32_t& channels) const
{
    MixGuard lock(m_MixLock);
    rate = m_Format.rate;
    channels = m_Format.channels;
}

Result System::SetDSPBufferSize(uint32_t frames)
{
    // Zero must stay out: Mix takes the clock modulo this block size.
    if (frames < 1 || frames > kMaxBlockFrames)
        return kErrInvalidParam;
    MixGuard lock(m_MixLock);
    m_Format.blockFrames = frames;
    return kOk;
}

uint32_t System::GetDSPBufferSize() const
{
    MixGuard lock(m_MixLock);
    return m_Format.blockFrames;
}

Result System::SetSoftwareChannels(int32_t realChannels)
{
    // Zero is allowed and makes every voice virtual. The new limit counts from the next mixed
    // block, as MixBlockLocked reads it each time.
    if (realChannels < 0 || realChannels > 4096)
        return kErrInvalidParam;
    MixGuard lock(m_MixLock);
    m_RealChannels = realChannels;
    return kOk;
}

Result System::OpenOutput(const std::string& outputPath)
{
    Result result = kOk;
    // Auto-detection tries SDL first and goes on to the offline output when none opens. An
    // explicit choice of SDL returns at once, possibly with m_Output null, which Init then
    // handles.
    if (m_OutputType == kOutputSDL2 || m_OutputType == kOutputAutoDetect)
    {
        m_Output = OpenSdlOutput(*this, m_Format, result);
        if (m_Output || m_OutputType == kOutputSDL2)
            return result;
    }
    // The path counts only for the WAV writer; other choices open the offline output without one.
    m_Output = OpenOfflineOutput(*this, m_Format, m_OutputType == kOutputWavWriter ? outputPath : "", result);
    return result;
}

Result System::Init(int32_t maxChannels, const std::string& outputPath)
{
    if (maxChannels < 1 || (m_OutputType == kOutputWavWriter && outputPath.empty()))
        return kErrInvalidParam;
    // The old output is closed before the clock and the carried time restart, so it can't mix on
    // across the reset.
    m_Output.reset();
    {
        MixGuard lock(m_MixLock);
        m_MaxChannels = maxChannels;
        // PlaySound refuses channels beyond this count, so gathering the voices of a block
        // normally needs no allocation on the mixing thread.
        m_Voices.reserve(size_t(maxChannels));
        // The DSP clock counts the frames of this output.
        m_Clock = 0;
        m_Seconds = 0;
        // A fraction of a frame left from the previous output must not leak into the first update
        // of the new one.
        m_FramesCarried = 0;
    }
    const Result result = OpenOutput(outputPath);
    // A failed open still leaves a working output, so later updates keep advancing the mix. The
    // caller gets the error of the first attempt, not the result of this fallback.
    if (!m_Output)
    {
        Result fallback = kOk;
        m_Output = OpenOfflineOutput(*this, m_Format, "", fallback);
    }
    return result;
}

void System::Close()
{
    // Only the output is swapped, for an offline one without a path. Channels, sounds, groups and
    // the clock stay, and Update can still be called.
    m_Output.reset();
    Result result = kOk;
    m_Output = OpenOfflineOutput(*this, m_Format, "", result);
}

void System::FlushOutput()
{
    m_Output->Flush();
}

int32_t System::GetNumDrivers() const
{
    return int32_t(m_Output->DriverNames().size());
}

std::string System::GetDriverName(int32_t driver) const
{
    const std::vector<std::string> names = m_Output->DriverNames();
    // An index out of range gives an empty name here, where GetDriverInfo answers
    // kErrInvalidParam.
    return driver >= 0 && size_t(driver) < names.size() ? names[size_t(driver)] : std::string();
}

namespace {

// Output and recording drivers alike are known by the hash of their names.
Hash128 DriverIdentifier(const std::string& name)
{
    // The hash depends on the name alone, so it survives a change of index, and two drivers of the
    // same name share one identifier.
    Hash128 identifier;
    ComputeHash128(name.data(), name.size(), identifier);
    return identifier;
}

} // namespace

Result System::GetDriverInfo(int32_t driver, std::string& name, Hash128& identifier) const
{
    const std::vector<std::string> names = m_Output->DriverNames();
    if (driver < 0 || size_t(driver) >= names.size())
        return kErrInvalidParam;
    name = names[size_t(driver)];
    identifier = DriverIdentifier(name);
    return kOk;
}

uint64_t System::GetDSPClock() const
{
    MixGuard lock(m_MixLock);
    return m_Clock;
}

Result System::CreateChannelGroup(const std::string& name, ChannelGroup** group)
{
    if (!group)
        return kErrInvalidParam;
    MixGuard lock(m_MixLock);
    // The system owns the group and the caller gets a plain pointer, good until
    // ReleaseChannelGroup or the end of the system. The list holds pointers, so its growth doesn't
    // move the groups.
    m_Groups.push_back(std::make_unique<ChannelGroup>(m_MixLock, name));
    *group = m_Groups.back().get();
    // Every new group starts directly below the master, the one group MixBlockLocked renders
    // itself.
    return m_Master->AddGroup(*group);
}

Result System::ReleaseChannelGroup(ChannelGroup* group)
{
    MixGuard lock(m_MixLock);
    // The master isn't in this list, so asking to release it, like a null or already released
    // group, answers kErrInvalidHandle.
    const auto found = std::ranges::find_if(m_Groups, [&](const auto& owned) { return owned.get() == group; });
    if (found == m_Groups.end())
        return kErrInvalidHandle;
    // Channels hold their group by plain pointer, so they move to the master before the group is
    // destroyed.
    for (const auto& channel : m_Channels)
        if (channel->GetChannelGroup() == group)
            channel->SetChannelGroup(m_Master.get());
    m_Groups.erase(found);
    return kOk;
}

bool System::IsAnyChannelPlayingBelow(const ChannelGroup* group) const
{
    MixGuard lock(m_MixLock);
    for (const auto& channel : m_Channels)
    {
        if (!channel->IsPlaying())
            continue;
        // Walks from the channel's own group up through the parents, so a channel in a nested
        // group counts for every group above it. A null group matches nothing and the answer is
        // false.
        for (const ChannelGroup* above = channel->GetChannelGroup(); above; above = above->GetParentGroup())
            if (above == group)
                return true;
    }
    return false;
}

Result System::CreateUnit(const UnitDescription& description, Unit** unit)
{
    if (!unit)
        return kErrInvalidParam;
    MixGuard lock(m_MixLock);
    auto made = std::make_unique<Unit>(m_MixLock, description);
    // When Create fails the unit is dropped here, never enters m_Units, and the caller's pointer
    // is left as it was.
    if (const Result result = made->Create(); result != kOk)
        return result;
    m_Units.push_back(std::move(made));
    *unit = m_Units.back().get();
    return kOk;
}

Result System::CreateUnitByType(int32_t type, Unit** unit)
{
    if (!unit)
        return kErrInvalidParam;
    // The effect is built for the output rate of this moment, and before the mix lock is taken, so
    // its construction doesn't hold up a block.
    auto effect = CreateEffectUnit(type, m_Format.rate);
    if (!effect)
        return kErrUnsupported;
    MixGuard lock(m_MixLock);
    m_Units.push_back(std::make_unique<Unit>(m_MixLock, "built-in " + std::to_string(type), std::move(effect)));
    *unit = m_Units.back().get();
    return kOk;
}

namespace {

// A played unit's frames: its read callback over silence.
Result ReadUnitAsSound(Sound& sound, void* data, uint32_t bytes)
{
    // PlayDSP stored the unit as the sound's user data.
    auto* unit = static_cast<Unit*>(sound.GetUserData());
    const UnitReadCallback read = unit ? unit->GetDescription().read : nullptr;
    const uint32_t frameBytes = uint32_t(sound.Channels()) * sizeof(float);
    if (!read || frameBytes == 0)
        return kErrUnsupported;
    // A stereo float frame is 8 bytes, so a request for 4096 bytes asks the unit for 512 frames.
    const uint32_t frames = bytes / frameBytes;
    // One buffer per thread, because several streams may be filled on threads of their own at the
    // same time. It is zeroed again for each call, so the unit gets silent input every time.
    thread_local std::vector<float> silence;
    silence.assign(size_t(frames) * size_t(sound.Channels()), 0.0f);
    return read(*unit, silence.data(), static_cast<float*>(data), frames, sound.Channels(), sound.Channels());
}

bool PlaysUnit(const Channel& channel, const Unit* unit)
{
    // Both parts must match: another user sound may carry the same pointer as its user data while
    // being read by a different callback.
    const Sound& sound = channel.GetSound();
    return sound.GetUserCallbacks().read == &ReadUnitAsSound && sound.GetUserData() == unit;
}

} // namespace

Result System::PlayDSP(Unit* unit, bool paused, std::shared_ptr<Channel>& channel)
{
    channel.reset();
    if (!unit || !unit->GetDescription().read)
        return kErrInvalidParam;
    // The sound takes the mixer's own rate and channel count. Its length is rounded down to whole
    // frames: for stereo floats of 8 bytes a frame, 4,294,967,295 becomes 4,294,967,288 bytes.
    SoundInfo info;
    info.channels = m_Format.channels;
    info.frequency = m_Format.rate;
    info.format = kFormatFloat;
    // As long as a sound can be: the unit plays until it is stopped.
    info.lengthBytes = UINT32_MAX / uint32_t(info.channels * 4) * uint32_t(info.channels * 4);
    UserSoundCallbacks callbacks;
    callbacks.read = &ReadUnitAsSound;
    std::shared_ptr<Sound> sound;
    // The stream mode is essential: without it CreateUserSound would allocate the full length and
    // fill it in a single read.
    if (const Result made = CreateUserSound(info, kModeStream | kModeLoopNormal, callbacks, unit, sound); made != kOk)
        return made;
    return PlaySound(std::move(sound), paused, nullptr, channel);
}

Result System::ReleaseUnit(Unit* unit)
{
    MixGuard lock(m_MixLock);
    const auto found = std::ranges::find_if(m_Units, [&](const auto& owned) { return owned.get() == unit; });
    if (found == m_Units.end())
        return kErrInvalidHandle;
    // No channel reads a unit that is gone.
    for (const auto& channel : m_Channels)
        if (PlaysUnit(*channel, unit))
            channel->EndStream();
    // Clears the plain pointer before the unit is destroyed. UpdateReverbUnit then does nothing
    // until CreateReverb makes a new unit.
    if (unit == m_ReverbUnit)
        m_ReverbUnit = nullptr;
    m_Units.erase(found);
    return kOk;
}

Result System::CreateReverb(Reverb3D** reverb)
{
    if (!reverb)
        return kErrInvalidParam;
    // All 3D reverbs share one effect unit, made with the first of them and bypassed until a
    // reverb reaches the listener.
    if (!m_ReverbUnit)
    {
        MixGuard lock(m_MixLock);
        m_Units.push_back(std::make_unique<Unit>(m_MixLock, "SFX Reverb", CreateEffectUnit(kUnitTypeSfxReverb, m_Format.rate)));
        m_ReverbUnit = m_Units.back().get();
        m_ReverbUnit->SetBypass(true);
        // No real weight is -1, so the next UpdateReverbUnit can't mistake its result for one
        // already sent.
        m_ReverbWeightSent = -1;
    }
    m_Reverbs.push_back(std::make_unique<Reverb3D>());
    *reverb = m_Reverbs.back().get();
    return kOk;
}

Result System::ReleaseReverb(Reverb3D* reverb)
{
    const auto found = std::ranges::find_if(m_Reverbs, [&](const auto& owned) { return owned.get() == reverb; });
    if (found == m_Reverbs.end())
        return kErrInvalidHandle;
    // The shared unit stays. The next update weighs the remaining reverbs and bypasses the unit if
    // none reaches the listener.
    m_Reverbs.erase(found);
    return kOk;
}

void System::UpdateReverbUnit()
{
    if (!m_ReverbUnit)
        return;
    const Reverb3D* heaviest = nullptr;
    float weight = 0;
    // The strict comparison keeps the earliest created reverb on a tie and never picks one of
    // weight 0, so the logarithm below gets a positive number.
    for (const auto& reverb : m_Reverbs)
        if (const float w = reverb->WeightAt(m_ListenerPosition); w > weight)
        {
            weight = w;
            heaviest = reverb.get();
        }
    if (!heaviest)
    {
        // The bypass is sent once on leaving the last reverb, not on every update spent outside.
        if (m_ReverbWeightSent != 0)
            m_ReverbUnit->SetBypass(true);
        m_ReverbWeightSent = 0;
        return;
    }
    const ReverbProperties& p = heaviest->GetProperties();
    // Parameters are sent only when the weight or some byte of the properties differs from what
    // was sent last, so a still listener costs no parameter calls.
    if (weight == m_ReverbWeightSent && std::memcmp(&p, &m_ReverbSent, sizeof p) == 0)
        return;
    // The weight lowers the room level: 20 log10(weight) dB.
    const float room = std::max(-10000.0f, float(p.room) + 2000.0f * std::log10(weight));
    // Levels are in hundredths of a decibel, hence the factor 2000: weight 0.5 with a room of
    // -1000 gives about -1602. The floor of -10000 holds for very small weights. The other values
    // pass unscaled, and the dry level stays at 0.
    const std::array<std::pair<int32_t, float>, kReverbParameterCount> values{{
        {kReverbDryLevel, 0.0f},
        {kReverbRoom, room},
        {kReverbRoomHF, float(p.roomHF)},
        {kReverbDecayTime, p.decayTime},
        {kReverbDecayHFRatio, p.decayHFRatio},
        {kReverbReflectionsLevel, float(p.reflections)},
        {kReverbReflectionsDelay, p.reflectionsDelay},
        {kReverbReverbLevel, float(p.reverb)},
        {kReverbReverbDelay, p.reverbDelay},
        {kReverbDiffusion, p.diffusion},
        {kReverbDensity, p.density},
        {kReverbHFReference, p.hfReference},
        {kReverbRoomLF, float(p.roomLF)},
        {kReverbLFReference, p.lfReference},
    }};
    for (auto [index, value] : values)
        m_ReverbUnit->SetParameter(index, value);
    // The unit leaves bypass after its parameters are set, so it doesn't start sounding with those
    // of an earlier reverb.
    m_ReverbUnit->SetBypass(false);
    m_ReverbSent = p;
    m_ReverbWeightSent = weight;
}

std::shared_ptr<Sound> System::CreateSound(const SoundInfo& info)
{
    auto sound = std::make_shared<Sound>(info);
    sound->SetMixLock(m_SharedLock);
    return sound;
}

Result System::CreateUserSound(const SoundInfo& info, uint32_t mode, const UserSoundCallbacks& callbacks,
                               void* userData, std::shared_ptr<Sound>& sound)
{
    sound.reset();
    // A length of zero passes: the sound is then made without calling the read.
    if (!callbacks.read || info.channels <= 0 || info.frequency <= 0 || BytesPerSample(info.format) == 0)
        return kErrInvalidParam;
    SoundInfo user = info;
    user.stream = (mode & kModeStream) != 0;
    auto made = CreateSound(user);
    // Only the loop and 2D/3D flags belong to the sound; the flags that say how to open it are
    // dropped.
    made->SetMode(mode & (kModeLoopOff | kModeLoopNormal | kMode2D | kMode3D));
    // User data and callbacks must be in place before the read below, which is handed this sound
    // and may look its data up, as ReadUnitAsSound does.
    made->SetUserData(userData);
    made->SetUserCallbacks(callbacks);
    // A sound that isn't streamed is read whole, in one call. A stream is read later, by a
    // UserSoundReader, once it plays.
    if (!user.stream && user.lengthBytes > 0)
    {
        // Filled outside the mixer lock: the read may run code that waits for the mixer thread.
        std::vector<uint8_t> frames(user.lengthBytes, 0);
        callbacks.read(*made, frames.data(), user.lengthBytes);
        std::span<uint8_t> first, second;
        if (made->Lock(0, user.lengthBytes, first, second))
        {
            std::memcpy(first.data(), frames.data(), first.size());
            made->Unlock();
        }
    }
    sound = std::move(made);
    return kOk;
}

namespace {

// A user stream's frames, read through its sound's callback up to the sound's length.
class UserSoundReader final : public SampleReader
{
public:
    explicit UserSoundReader(std::shared_ptr<Sound> sound) : m_Sound(std::move(sound))
    {
        m_Channels = m_Sound->Channels();
        m_Frequency = m_Sound->Frequency();
        m_Format = m_Sound->Format();
        m_Frames = m_Sound->LengthFrames();
        m_FrameBytes = uint32_t(m_Channels) * uint32_t(BytesPerSample(m_Format));
        const uint32_t readBytes = m_Sound->GetUserCallbacks().readBytes;
        // Caps how much one callback is asked for: 4096 bytes of 16-bit stereo, 4 bytes a frame,
        // make 1024 frames. The outer maximum keeps a size smaller than a frame at one frame, so
        // reading still moves on, and the inner one avoids dividing by zero.
        m_ReadFrames = std::max<uint32_t>(
            1, (readBytes ? readBytes : UserSoundCallbacks::kDefaultReadBytes) / std::max<uint32_t>(m_FrameBytes, 1));
    }
    uint32_t Read(uint8_t* into, uint32_t maxFrames) override
    {
        // The smallest of three limits: the room given, the size of one callback and the frames
        // left. A caller may therefore get fewer frames than it asked for before the end, and gets
        // 0 once the whole length is delivered.
        const auto frames = uint32_t(std::min<uint64_t>(std::min(maxFrames, m_ReadFrames), m_Frames - m_Delivered));
        if (frames == 0)
            return 0;
        const uint32_t bytes = frames * m_FrameBytes;
        // Zeroed first so that whatever a callback leaves unwritten is silence. After a failed
        // call the bytes are zeroed again, as it may have written some.
        std::memset(into, 0, bytes);
        if (m_Sound->GetUserCallbacks().read(*m_Sound, into, bytes) != kOk)
            std::memset(into, 0, bytes);
        // Frames of a failed read count as delivered too, so the stream keeps its length and goes
        // on.
        m_Delivered += frames;
        return frames;
    }

private:
    // Shared ownership keeps the sound, and with it the callbacks and user data, for as long as
    // the reader exists.
    std::shared_ptr<Sound> m_Sound;
    uint32_t m_FrameBytes = 0;
    uint32_t m_ReadFrames = 1;
    // Never exceeds the sound's length, so the subtraction in Read can't wrap below zero.
    uint64_t m_Delivered = 0;
};

// Reads (unless the bytes are given) and decodes one open; a compressed sample keeps the encoded
// bytes with the facts of their decode, a stream the bytes with the facts its reader opens with.
Result ReadAndDecode(const FileCallbacks& files, const std::string& name, std::span<const uint8_t> memory,
                     bool fromMemory, uint32_t mode, const CreateSoundInfo& where, std::shared_ptr<Sound>& sound)
{
    // A streamed WAV still arriving is read as it plays, so it plays as its bytes come.
    if ((mode & kModeStream) && !fromMemory && where.fileArrives)
    {
        StreamedFile file{files, name, where.fileOpenData, where.fileOpenDataOwner, where.fileOffset, where.length};
        // A file that doesn't start as a WAV falls through and is read whole before it is opened.
        if (StartsAsWave(file))
        {
            // This reader serves only to check the header and learn the format and length. It is
            // dropped on return, and PlaySound opens another from the stored file description.
            std::unique_ptr<SampleReader> reader;
            if (const Result opened = OpenWaveFileReader(file, reader); opened != kOk)
                return opened;
            const SoundInfo facts{reader->Channels(), reader->Frequency(), reader->Format(), 0, true};
            sound = Sound::StreamedFrom(facts, uint32_t(std::min<uint64_t>(reader->Frames(), UINT32_MAX)),
                                        std::move(file));
            return kOk;
        }
    }
    std::vector<uint8_t> bytes;
    if (!fromMemory)
    {
        if (const Result read = ReadFileRange(files, name, where.fileOpenData, where.fileOffset, where.length, bytes); read != kOk)
            return read;
        // The view now points into the local bytes, which must outlive every use of it below; what
        // the sound keeps is copied.
        memory = bytes;
    }
    if (mode & kModeStream)
    {
        // As with the arriving file, the reader is opened for its facts alone. The sound keeps the
        // encoded bytes, and frame counts beyond 32 bits are held at UINT32_MAX.
        std::unique_ptr<SampleReader> reader;
        if (const Result opened =
                OpenSampleReader(std::vector<uint8_t>(memory.begin(), memory.end()), where.suggestedType, reader);
            opened != kOk)
            return opened;
        const SoundInfo facts{reader->Channels(), reader->Frequency(), reader->Format(), 0, true};
        sound = Sound::Streamed(facts, uint32_t(std::min<uint64_t>(reader->Frames(), UINT32_MAX)),
                                SampleBytes(memory.begin(), memory.end()));
        return kOk;
    }
    const bool compressed = (mode & kModeCreateCompressedSample) != 0;
    const Result decoded = DecodeSound(memory, where.suggestedType, sound);
    if (decoded == kOk && compressed)
    {
        // The full decode has proved the bytes readable and given the exact length; its samples
        // are then let go and the encoded bytes kept. Each PlaySound of the sound decodes them
        // again.
        const SoundInfo facts{sound->Channels(), sound->Frequency(), sound->Format(), 0, false};
        sound = Sound::Compressed(facts, sound->LengthFrames(), SampleBytes(memory.begin(), memory.end()));
    }
    return decoded;
}

} // namespace

Result System::CreateSound(const char* nameOrData, uint32_t mode, const CreateSoundInfo* info,
                           std::shared_ptr<Sound>& sound)
{
    sound.reset();
    if (const Result seamed = PassCallSeam("System::CreateSound"))
        return seamed;
    const CreateSoundInfo where = info ? *info : CreateSoundInfo{};
    const bool fromMemory = (mode & kModeOpenMemory) != 0;
    // Bytes in memory need the info, since their length comes from nowhere else.
    if (!nameOrData || (fromMemory && !info))
        return kErrInvalidParam;
    const std::span memory(reinterpret_cast<const uint8_t*>(nameOrData), fromMemory ? where.length : 0);
    std::shared_ptr<Sound> opened;
    if (mode & kModeNonBlocking)
    {
        // The loading thread gets its own copy of the bytes or the name.
        opened = Sound::Loading();
        // The loader is made with the first non-blocking open, so a system that never uses one has
        // none.
        if (!m_Loader)
            m_Loader = std::make_unique<SoundLoader>();
        // The file callbacks are copied as well, so a later SetFileSystem doesn't touch an open
        // already queued. The kOk returned for it means queued, not decoded: PlaySound answers
        // kErrNotReady while it loads and the load's own error if it failed.
        m_Loader->Queue(opened, [files = where.files ? *where.files : m_Files, name = fromMemory ? std::string() : std::string(nameOrData),
                                 bytes = std::vector<uint8_t>(memory.begin(), memory.end()), fromMemory, mode,
                                 where](std::shared_ptr<Sound>& decoded) {
            return ReadAndDecode(files, name, bytes, fromMemory, mode, where, decoded);
        });
    }
    else if (const Result result = ReadAndDecode(where.files ? *where.files : m_Files, fromMemory ? std::string() : std::string(nameOrData),
                                                 memory, fromMemory, mode, where, opened);
             result != kOk)
        return result;
    opened->SetMixLock(m_SharedLock);
    opened->SetUserData(where.userData);
    opened->SetMode(mode & (kModeLoopOff | kModeLoopNormal | kMode2D | kMode3D));
    sound = std::move(opened);
    return kOk;
}

void System::SetFileSystem(const FileCallbacks& callbacks)
{
    // Used by later opens that bring no file callbacks of their own.
    m_Files = callbacks;
}

std::shared_ptr<Channel> System::PlaySound(std::shared_ptr<Sound> sound, bool paused)
{
    std::shared_ptr<Channel> channel;
    // The result is dropped here; a null channel is the caller's only sign of failure.
    PlaySound(std::move(sound), paused, nullptr, channel);
    return channel;
}

Result System::PlaySound(std::shared_ptr<Sound> sound, bool paused, ChannelGroup* group,
                         std::shared_ptr<Channel>& channel)
{
    channel.reset();
    if (const Result seamed = PassCallSeam("System::PlaySound"))
        return seamed;
    if (!sound)
        return kErrInvalidParam;
    Result openResult = kOk;
    switch (sound->GetOpenState(&openResult))
    {
    case kOpenStateLoading: return kErrNotReady;
    case kOpenStateError: return openResult;
    case kOpenStateReady: break;
    }
    // A compressed sample's channel plays its own decode of the encoded bytes.
    if (sound->Format() == kFormatCompressed)
    {
        // The channel is given this decode in place of the caller's sound, so loop points, mode
        // and mix lock must be carried over to it.
        std::shared_ptr<Sound> decoded;
        if (const Result result = DecodeSound(sound->Encoded(), kSoundTypeUnknown, decoded); result != kOk)
            return result;
        uint32_t loopStart = 0, loopEnd = 0;
        sound->GetLoopPoints(loopStart, loopEnd);
        decoded->SetLoopPoints(loopStart, loopEnd);
        decoded->SetMode(sound->GetMode());
        decoded->SetMixLock(m_SharedLock);
        sound = std::move(decoded);
    }
    // A stream's channel decodes its own frames, or reads a user stream's from its callback.
    std::unique_ptr<SoundStream> stream;
    if (sound->IsStream() && sound->GetUserCallbacks().read)
    {
        // A user stream starts from the beginning at each play, so its callback is told to go to
        // position 0 before the stream can ask for frames.
        if (const PcmSetPositionCallback setPosition = sound->GetUserCallbacks().setPosition)
            setPosition(*sound, 0, 0);
        stream = std::make_unique<SoundStream>(std::make_unique<UserSoundReader>(sound));
    }
    else if (const StreamedFile* file = sound->GetStreamedFile())
    {
        // Each play opens the file anew, so channels of the same sound read on independently of
        // one another.
        std::unique_ptr<SampleReader> reader;
        if (const Result result = OpenWaveFileReader(*file, reader); result != kOk)
            return result;
        stream = std::make_unique<SoundStream>(std::move(reader));
    }
    else if (sound->IsStream() && !sound->Encoded().empty())
    {
        std::unique_ptr<SampleReader> reader;
        const std::span encoded = sound->Encoded();
        // The reader gets a copy of the encoded bytes, one for each channel playing the stream.
        if (const Result result = OpenSampleReader(std::vector<uint8_t>(encoded.begin(), encoded.end()),
                                                   kSoundTypeUnknown, reader);
            result != kOk)
            return result;
        stream = std::make_unique<SoundStream>(std::move(reader));
    }
    // Taken only after decoding and opening are done, so slow work doesn't keep the mixer from its
    // next block.
    MixGuard lock(m_MixLock);
    // Channels that have ended still count until ReportChannelEvents removes them, so a full
    // system can refuse a new one until the next Update even though some have gone quiet.
    if (m_Channels.size() >= size_t(m_MaxChannels))
        return kErrChannelAlloc;
    channel = std::make_shared<Channel>(m_SharedLock, std::move(sound), group ? group : m_Master.get(), paused,
                                        std::move(stream));
    m_Channels.push_back(channel);
    return kOk;
}

Result System::Set3DListenerAttributes(int32_t listener, const Vector3* position, const Vector3* velocity,
                                       const Vector3* forward, const Vector3* up)
{
    // There is a single listener, index 0.
    if (listener != 0)
        return kErrInvalidParam;
    MixGuard lock(m_MixLock);
    // A null pointer leaves that attribute as it was, so a caller can move the listener without
    // turning it.
    for (auto [from, to] : {std::pair{position, &m_ListenerPosition}, {velocity, &m_ListenerVelocity},
                            {forward, &m_ListenerForward}, {up, &m_ListenerUp}})
        if (from)
            *to = *from;
    return kOk;
}

Result System::Get3DListenerAttributes(int32_t listener, Vector3* position, Vector3* velocity, Vector3* forward,
                                       Vector3* up) const
{
    if (listener != 0)
        return kErrInvalidParam;
    MixGuard lock(m_MixLock);
    for (auto [from, to] : {std::pair{&m_ListenerPosition, position}, {&m_ListenerVelocity, velocity},
                            {&m_ListenerForward, forward}, {&m_ListenerUp, up}})
        if (to)
            *to = *from;
    return kOk;
}

void System::Set3DRolloffCallback(RolloffCallback callback)
{
    MixGuard lock(m_MixLock);
    // An empty callback brings back InverseRolloff, which Update3D uses when none is set.
    m_Rolloff = callback;
}

void System::SetBlockTap(BlockTap tap)
{
    MixGuard lock(m_MixLock);
    // Mix copies the tap along with each block and calls it unlocked, so a tap being replaced may
    // still be called for a block already mixed.
    m_Tap = std::move(tap);
}

void System::Update3D()
{
    // Shared pointers, so the channels stay alive once the lock is released, even if one leaves
    // the system's list meanwhile.
    std::vector<std::shared_ptr<Channel>> channels;
    Vector3 listener, right;
    RolloffCallback rolloff;
    {
        MixGuard lock(m_MixLock);
        for (const auto& channel : m_Channels)
            if (channel->GetMode() & kMode3D)
                channels.push_back(channel);
        listener = m_ListenerPosition;
        // With up (0, 1, 0) and forward (0, 0, 1) this gives (1, 0, 0). The inputs needn't be unit
        // vectors, so its length is divided out of the pan below.
        right = Cross(m_ListenerUp, m_ListenerForward);
        rolloff = m_Rolloff;
    }
    const float rightLength = std::sqrt(Dot(right, right));
    // The callback runs here, on the main thread, without the mixer lock.
    for (const auto& channel : channels)
    {
        const Vector3 offset = Subtract(channel->Get3DPosition(), listener);
        const float distance = std::sqrt(Dot(offset, offset));
        float minDistance = 1, maxDistance = 1;
        channel->Get3DMinMaxDistance(minDistance, maxDistance);
        const float gain = rolloff ? rolloff(*channel, distance) : InverseRolloff(distance, minDistance, maxDistance);
        // The cosine of the angle between the offset and the right: an offset of (3, 0, 4) with
        // right (1, 0, 0) lies 5 away and pans 3 / 5 = 0.6. A source at the listener, or an up
        // parallel to forward, has no side and stays in the centre.
        const float pan = distance > 0 && rightLength > 0 ? Dot(offset, right) / (distance * rightLength) : 0.0f;
        // The clamp takes off rounding that would put the cosine a hair beyond 1.
        channel->SetListenerRelative(gain, std::clamp(pan, -1.0f, 1.0f));
    }
}

void System::ReportChannelEvents()
{
    struct Event
    {
        std::shared_ptr<Channel> channel;
        ChannelCallbackType type;
    };
    // Events are gathered under the lock and called back after it, so a callback may start or stop
    // channels without disturbing the list being walked.
    std::vector<Event> events;
    {
        MixGuard lock(m_MixLock);
        for (const auto& channel : m_Channels)
        {
            // A channel with both changes in one update reports the virtual change before its end.
            if (channel->TakeVirtualChange())
                events.push_back({channel, kChannelCallbackVirtualVoice});
            if (channel->TakeEnded())
                events.push_back({channel, kChannelCallbackEnd});
        }
        // Ended channels leave the list here, which frees their places for PlaySound. Those with
        // an event live on in it until their callback has run.
        std::erase_if(m_Channels, [](const auto& channel) { return !channel->IsPlaying(); });
    }
    for (const Event& event : events)
        if (const ChannelCallback callback = event.channel->GetCallback())
            callback(*event.channel, event.type);
}

void System::Update(double seconds)
{
    // Gains, pans and reverb are settled first, so the frames this update asks for are mixed with
    // the current positions.
    Update3D();
    UpdateReverbUnit();
    // Negative, infinite and not-a-number times cover nothing; one update covers at most
    // kLongestUpdateSeconds, so a wild time cannot hold the caller in the mix.
    const double covered = std::isfinite(seconds) && seconds > 0 ? std::min(seconds, kLongestUpdateSeconds) : 0.0;
    // Also the time base of the recordings: Capture works out from it how many samples are due.
    m_Seconds += covered;
    // The frames not mixed yet stay carried, so the rounding of each update's product is
    // repaid by the next and any split of the same time mixes the same frames.
    m_FramesCarried += covered * double(m_Format.rate);
    // At 48000 Hz, updates of 0.0333 s are worth 1598.4 frames: the first two give 1598 each, the
    // third 1599, and 0.2 stays carried. The slack can leave the carry up to a millionth below
    // zero, which the same slack covers next time.
    const auto frames = uint64_t(m_FramesCarried + kWholeFrameSlack);
    m_FramesCarried -= double(frames);
    m_Output->Advance(frames);
    // Comes after the frames are advanced, so a channel that ended in them is reported in this
    // same update.
    ReportChannelEvents();
    for (auto& [driver, recording] : m_Recordings)
        if (recording.recording)
            Capture(recording);
}

void System::Mix(float* out, uint32_t frames)
{
    while (frames > 0)
    {
        uint32_t count;
        BlockTap tap;
        int32_t channels;
        {
            MixGuard lock(m_MixLock);
            // Blocks keep to the DSP clock's grid, however the frames are asked for.
            const uint32_t block = m_Format.blockFrames;
            // With blocks of 1024 and the clock at 1500, a request for 2000 frames is cut into
            // 548, 1024 and 428: the first reaches the grid at 2048, the last stops short of the
            // next line. The lock is released between blocks, so other calls can get in.
            count = std::min<uint32_t>(frames, block - uint32_t(m_Clock % block));
            MixBlockLocked(out, count);
            tap = m_Tap;
            channels = m_Format.channels;
        }
        // The tap runs on the mixing thread without the lock, with the channel count its block was
        // mixed with.
        if (tap)
            tap(std::span<const float>(out, size_t(count) * size_t(channels)), channels);
        out += size_t(count) * size_t(channels);
        frames -= count;
    }
}

void System::MixBlockLocked(float* out, uint32_t frames)
{
    // The caller must hold the mix lock through the whole block.
    const int32_t channels = m_Format.channels;
    const uint64_t clock = m_Clock;
    // The real voices: the most important first (lower priority numbers), then the loudest.
    m_Voices.clear();
    // The group's combined state is taken once per voice and reused for rendering, so ranking and
    // mixing agree on gain and pitch.
    for (size_t i = 0; i < m_Channels.size(); ++i)
    {
        Channel& channel = *m_Channels[i];
        const ChannelGroup::Effective group = channel.GetChannelGroup()->EffectiveLocked();
        if (channel.IsSounding(clock + frames, group.paused))
            m_Voices.push_back({&channel, group, channel.GetPriority(), channel.Audibility(group.gain), i});
    }
    // The place in the channel list settles ties, because std::sort keeps no order among equals,
    // and equal voices could otherwise trade real and virtual places from block to block.
    std::sort(m_Voices.begin(), m_Voices.end(), [](const Voice& a, const Voice& b) {
        if (a.priority != b.priority)
            return a.priority < b.priority;
        if (a.audibility != b.audibility)
            return a.audibility > b.audibility;
        return a.order < b.order;
    });
    // Every group must be made ready for the block before the first voice renders, since voices
    // add into their group's sum.
    m_Master->BeginBlock(frames, channels);
    for (const auto& group : m_Groups)
        group->BeginBlock(frames, channels);
    for (size_t v = 0; v < m_Voices.size(); ++v)
    {
        const Voice& voice = m_Voices[v];
        // With 32 real channels and 40 voices, ranks 0 to 31 are heard and 32 to 39 are virtual.
        // Virtual voices are still rendered, but with no sum to add to.
        const bool real = v < size_t(m_RealChannels);
        voice.channel->SetVirtual(!real);
        Channel::Mix mix;
        mix.sum = real ? voice.channel->GetChannelGroup()->SumLocked() : nullptr;
        mix.frames = frames;
        mix.clock = clock;
        mix.outputChannels = channels;
        mix.outputRate = m_Format.rate;
        mix.groupPitch = voice.group.pitch;
        mix.groupGain = voice.group.gain;
        // Streams running short may be waited for when the output is offline; an SDL device needs
        // its frames on time, so there the mix doesn't wait.
        mix.waitForStreams = !m_Output || m_Output->GetType() != kOutputSDL2;
        voice.channel->Render(mix);
    }
    // The groups made by CreateChannelGroup hang below the master, so this single call has to come
    // after all voices have been rendered.
    m_Master->Render(frames, channels, 0);
    std::copy_n(m_Master->ResultBlock().begin(), size_t(frames) * size_t(channels), out);
    // Moves on last, under the lock, so GetDSPClock never sees a block half done.
    m_Clock += frames;
}

void System::Capture(Recording& recording)
{
    Sound& sound = *recording.sound;
    const uint64_t length = sound.LengthFrames();
    // A hair over the exact product, so that whole seconds give whole sample counts.
    uint64_t due = uint64_t((m_Seconds - recording.startSeconds) * sound.Frequency() + 1e-6);
    // A recording that doesn't loop takes no samples past the sound's end.
    if (!recording.loop)
        due = std::min(due, length);
    // Only what came due since the last update: at 44100 Hz, half a second makes 22050 due, and
    // with 20000 captured 2050 are read. The inner minimum keeps the difference from wrapping when
    // nothing new is due.
    std::vector<float> samples(due - std::min(due, recording.captured));
    recording.device->Read(samples);
    const uint32_t width = uint32_t(BytesPerSample(sound.Format()));
    for (float sample : samples)
    {
        std::span<uint8_t> first, second;
        // The count only grows and the remainder picks the slot: in a sound of 22050 frames,
        // sample 22060 lands in slot 10, over the oldest. Locking one sample at a time means no
        // locked range crosses the end.
        if (sound.Lock(uint32_t(recording.captured++ % length) * width, width, first, second))
        {
            EncodeSamples(sound.Format(), std::span<const float>(&sample, 1), first.data());
            sound.Unlock();
        }
    }
    // A full one-shot stops here but keeps its entry, so its position can still be asked for until
    // RecordStop.
    recording.recording = recording.loop || recording.captured < length;
}

int32_t System::GetRecordDriverCount() const
{
    return int32_t(m_Devices.Count());
}

std::string System::GetRecordDriverName(int32_t driver) const
{
    // Negative indices are turned away before the conversion to size_t would make them huge.
    const auto device = driver >= 0 ? m_Devices.At(size_t(driver)) : nullptr;
    return device ? device->Name() : std::string();
}

Result System::GetRecordDriverInfo(int32_t driver, std::string& name, Hash128& identifier) const
{
    const auto device = driver >= 0 ? m_Devices.At(size_t(driver)) : nullptr;
    if (!device)
        return kErrInvalidParam;
    name = device->Name();
    identifier = DriverIdentifier(name);
    return kOk;
}

uint32_t System::GetRecordDriverCaps(int32_t driver) const
{
    return driver >= 0 && m_Devices.At(size_t(driver)) ? kCapsFloat : 0;
}

Result System::RecordStart(int32_t driver, std::shared_ptr<Sound> sound, bool loop)
{
    auto device = driver >= 0 ? m_Devices.At(size_t(driver)) : nullptr;
    // The sound must hold plain samples, one channel wide as captured, and at least one frame,
    // because Capture and GetRecordPosition divide by its length.
    if (!device || !sound || sound->IsStream() || sound->Channels() != 1 || sound->LengthFrames() == 0)
        return kErrInvalidParam;
    // Replaces any recording already on this driver. The start time is the system's running time,
    // so samples come due only for updates from now on.
    m_Recordings[driver] = Recording{std::move(device), std::move(sound), loop, true, m_Seconds, 0};
    return kOk;
}

void System::RecordStop(int32_t driver)
{
    // Samples already captured stay in the sound; only the entry goes, and the position then reads
    // 0.
    m_Recordings.erase(driver);
}

bool System::IsRecording(int32_t driver) const
{
    const auto found = m_Recordings.find(driver);
    return found != m_Recordings.end() && found->second.recording;
}

uint32_t System::GetRecordPosition(int32_t driver) const
{
    const auto found = m_Recordings.find(driver);
    if (found == m_Recordings.end())
        return 0;
    const Recording& recording = found->second;
    const uint64_t length = recording.sound->LengthFrames();
    // A looping recording answers the slot written next, so 22060 captured into 22050 frames reads
    // 10. A one-shot climbs to the full length and stays there.
    return uint32_t(recording.loop ? recording.captured % length : recording.captured);
}

} // namespace soundkit
