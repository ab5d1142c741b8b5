/*
 * Plays one sound as a voice of the mixer: control calls change its state under the shared mix
 * lock, and Render adds its frames to a block's sum. Render works out speed and gains, cuts the
 * block where the start, end and pause clocks fall, and has StepSegment convert, interpolate and
 * sum each piece; Wrap then loops or ends the voice. The setters that return a Result pass the
 * call seam first, so an answered call changes nothing. Render, IsSounding, Audibility, SetVirtual
 * and the two Take methods lock nothing themselves and rely on the caller holding the lock.
 */
#include "Host/SoundKit/Channel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Host/SoundKit/CallSeam.h"
#include "Host/SoundKit/ChannelGroup.h"

namespace soundkit {
namespace {

// The longest an offline mix waits for a stream's thread to decode what it needs.
constexpr double kStreamWaitSeconds = 5.0;


// A larger number means a lower priority; SetPriority accepts 0 to 256, both included.
constexpr int32_t kLowestPriority = 256;

// Left and right gains of a pan: the far side fades, the near side stays whole.
void PanGains(float pan, float gains[2])
{
    // Pan 0.5 gives 0.5 on the left and 1 on the right; a pan outside -1..1 would turn one gain
    // negative.
    gains[0] = std::min(1.0f, 1.0f - pan);
    gains[1] = std::min(1.0f, 1.0f + pan);
}

// Integer samples are put together byte by byte as little-endian, so the address needs no
// alignment, and are divided by their full negative scale: the 16-bit bytes 00 C0 make -16,384,
// which reads as -0.5. 8-bit samples are signed.
float ReadSample(SampleFormat format, const uint8_t* at)
{
    switch (format)
    {
    case kFormatPCM8: return float(int8_t(at[0])) * (1.0f / 128.0f);
    case kFormatPCM16: return float(int16_t(uint16_t(at[0] | at[1] << 8))) * (1.0f / 32768.0f);
    case kFormatPCM24:
        // The three bytes fill the top of a 32-bit word and are shifted back down to extend the
        // sign: FF FF FF becomes -1, not 16,777,215.
        return float(int32_t(uint32_t(at[0]) << 8 | uint32_t(at[1]) << 16 | uint32_t(at[2]) << 24) >> 8) *
               (1.0f / 8388608.0f);
    case kFormatPCM32:
        // Divided as a double, since a float cannot hold all 32-bit integers exactly; the value is
        // rounded once, at the end.
        return float(double(int32_t(uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 |
                                    uint32_t(at[3]) << 24)) /
                     2147483648.0);
    case kFormatFloat:
    {
        float value;
        std::memcpy(&value, at, 4);
        return value;
    }
    default: return 0;
    }
}

} // namespace

// The sound must not be null, as its frequency and mode are read here; a null stream means the
// samples come from the sound's own bytes.
Channel::Channel(std::shared_ptr<MixLock> mixLock, std::shared_ptr<Sound> sound, ChannelGroup* group, bool paused,
                 std::unique_ptr<SoundStream> stream)
    : m_Lock(std::move(mixLock)), m_Sound(std::move(sound)), m_Stream(std::move(stream)), m_Group(group),
      m_Paused(paused),
      m_Frequency(float(m_Sound->Frequency()))
{
    // The sound's loop and 3D bits are where a channel of it starts.
    const uint32_t mode = m_Sound->GetMode();
    // When both loop bits are set, off wins here, whereas SetMode refuses the pair.
    m_Loop = (mode & kModeLoopNormal) && !(mode & kModeLoopOff);
    m_Is3D = (mode & kMode3D) != 0;
}

bool Channel::IsPlaying() const
{
    MixGuard lock(*m_Lock);
    return !m_Ended;
}

// Beyond marking the end as Stop does, this destroys the stream at once, under the lock so that no
// block is reading its ring meanwhile.
void Channel::EndStream()
{
    MixGuard lock(*m_Lock);
    m_Ended = true;
    m_Stream.reset();
}

Result Channel::Stop()
{
    // The test relies on kOk being zero: any other answer is returned before the lock is taken.
    if (const Result seamed = PassCallSeam("Channel::Stop"))
        return seamed;
    MixGuard lock(*m_Lock);
    // Sets the flag alone; Render's loop stops on it, and TakeEnded reports the end when it is
    // next asked.
    m_Ended = true;
    return kOk;
}

bool Channel::GetPaused() const
{
    MixGuard lock(*m_Lock);
    return m_Paused;
}

Result Channel::SetPaused(bool paused)
{
    if (const Result seamed = PassCallSeam("Channel::SetPaused"))
        return seamed;
    MixGuard lock(*m_Lock);
    m_Paused = paused;
    return kOk;
}

float Channel::GetVolume() const
{
    MixGuard lock(*m_Lock);
    return m_Volume;
}

Result Channel::SetVolume(float volume)
{
    if (const Result seamed = PassCallSeam("Channel::SetVolume"))
        return seamed;
    MixGuard lock(*m_Lock);
    m_Volume = volume;
    return kOk;
}

float Channel::GetPitch() const
{
    MixGuard lock(*m_Lock);
    return m_Pitch;
}

void Channel::SetPitch(float pitch)
{
    MixGuard lock(*m_Lock);
    // The next Render finds the speed changed and rebases, so the voice goes on from its present
    // position without a jump.
    m_Pitch = pitch;
}

float Channel::GetFrequency() const
{
    MixGuard lock(*m_Lock);
    return m_Frequency;
}

Result Channel::SetFrequency(float frequency)
{
    if (const Result seamed = PassCallSeam("Channel::SetFrequency"))
        return seamed;
    MixGuard lock(*m_Lock);
    m_Frequency = frequency;
    return kOk;
}

Result Channel::SetPan(float pan)
{
    if (const Result seamed = PassCallSeam("Channel::SetPan"))
        return seamed;
    MixGuard lock(*m_Lock);
    // Kept in range so that PanGains yields gains between 0 and 1.
    m_Pan = std::clamp(pan, -1.0f, 1.0f);
    return kOk;
}

float Channel::GetPan() const
{
    MixGuard lock(*m_Lock);
    return m_Pan;
}

bool Channel::GetMute() const
{
    MixGuard lock(*m_Lock);
    return m_Mute;
}

Result Channel::SetMute(bool mute)
{
    if (const Result seamed = PassCallSeam("Channel::SetMute"))
        return seamed;
    MixGuard lock(*m_Lock);
    m_Mute = mute;
    return kOk;
}

bool Channel::GetLoop() const
{
    MixGuard lock(*m_Lock);
    return m_Loop;
}

void Channel::SetLoop(bool loop)
{
    MixGuard lock(*m_Lock);
    m_Loop = loop;
}

Result Channel::SetMode(uint32_t mode)
{
    if (const Result seamed = PassCallSeam("Channel::SetMode"))
        return seamed;
    MixGuard lock(*m_Lock);
    // Refused before anything is written, so a contradictory mode changes neither the loop nor the
    // 3D state.
    if ((mode & kModeLoopOff) && (mode & kModeLoopNormal))
        return kErrInvalidParam;
    // A mode that names neither loop bit keeps the loop as it is, and likewise for 2D and 3D
    // below: kMode3D alone leaves m_Loop untouched. Given both 2D and 3D, 3D wins.
    if (mode & (kModeLoopOff | kModeLoopNormal))
        m_Loop = (mode & kModeLoopNormal) != 0;
    if (mode & (kMode2D | kMode3D))
        m_Is3D = (mode & kMode3D) != 0;
    return kOk;
}

uint32_t Channel::GetMode() const
{
    MixGuard lock(*m_Lock);
    return (m_Loop ? kModeLoopNormal : kModeLoopOff) | (m_Is3D ? kMode3D : kMode2D);
}

Result Channel::SetPriority(int32_t priority)
{
    if (const Result seamed = PassCallSeam("Channel::SetPriority"))
        return seamed;
    if (priority < 0 || priority > kLowestPriority)
        return kErrInvalidParam;
    MixGuard lock(*m_Lock);
    m_Priority = priority;
    return kOk;
}

int32_t Channel::GetPriority() const
{
    MixGuard lock(*m_Lock);
    return m_Priority;
}

uint64_t Channel::GetStartClock() const
{
    MixGuard lock(*m_Lock);
    return m_StartClock;
}

void Channel::SetStartClock(uint64_t clock)
{
    MixGuard lock(*m_Lock);
    m_StartClock = clock;
}

Result Channel::SetDelay(DelayType type, uint32_t high, uint32_t low)
{
    if (const Result seamed = PassCallSeam("Channel::SetDelay"))
        return seamed;
    // The clock counts output frames and comes in two 32-bit halves: high 1 with low 0 is frame
    // 4,294,967,296.
    const uint64_t clock = uint64_t(high) << 32 | low;
    MixGuard lock(*m_Lock);
    switch (type)
    {
    case kDelayDSPClockStart: m_StartClock = clock; return kOk;
    // An end or pause clock of 0 means none, as Render acts on them when they are nonzero.
    case kDelayDSPClockEnd: m_EndClock = clock; return kOk;
    case kDelayDSPClockPause: m_PauseClock = clock; return kOk;
    case kDelayEndMs: return kErrUnsupported;
    default: return kErrInvalidParam;
    }
}

Result Channel::GetDelay(DelayType type, uint32_t& high, uint32_t& low) const
{
    MixGuard lock(*m_Lock);
    const uint64_t clock = type == kDelayDSPClockStart ? m_StartClock
                           : type == kDelayDSPClockEnd ? m_EndClock
                           : type == kDelayDSPClockPause ? m_PauseClock
                                                         : 0;
    // Written for a refused type as well, as zeros.
    high = uint32_t(clock >> 32);
    low = uint32_t(clock);
    // Rests on the place of the clock types in the enum, after kDelayEndMs and before
    // kDelayTypeCount.
    return type > kDelayEndMs && type < kDelayTypeCount ? kOk : kErrInvalidParam;
}

uint32_t Channel::GetPositionPCM() const
{
    MixGuard lock(*m_Lock);
    return uint32_t(m_Position);
}

Result Channel::SetPositionPCM(uint32_t frames)
{
    if (const Result seamed = PassCallSeam("Channel::SetPositionPCM"))
        return seamed;
    MixGuard lock(*m_Lock);
    // A stream's ring holds the frames from where it is: it plays on from there only.
    if (m_Stream && frames != uint32_t(m_Position))
        return kErrUnsupported;
    m_Position = double(frames);
    // Without this the next block would compute its position from the old base and undo the move.
    // Speed and rate are unchanged, so they are passed back in.
    Rebase(m_BaseSpeed, m_BaseRate);
    return kOk;
}

Result Channel::SetChannelGroup(ChannelGroup* group)
{
    if (const Result seamed = PassCallSeam("Channel::SetChannelGroup"))
        return seamed;
    if (!group)
        return kErrInvalidParam;
    MixGuard lock(*m_Lock);
    m_Group = group;
    return kOk;
}

ChannelGroup* Channel::GetChannelGroup() const
{
    MixGuard lock(*m_Lock);
    return m_Group;
}

Result Channel::Set3DAttributes(const Vector3* position, const Vector3* velocity)
{
    if (const Result seamed = PassCallSeam("Channel::Set3DAttributes"))
        return seamed;
    MixGuard lock(*m_Lock);
    // A null pointer leaves its attribute alone, so position and velocity can be set separately.
    if (position)
        m_Position3D = *position;
    if (velocity)
        m_Velocity3D = *velocity;
    return kOk;
}

Vector3 Channel::Get3DPosition() const
{
    MixGuard lock(*m_Lock);
    return m_Position3D;
}

Vector3 Channel::Get3DVelocity() const
{
    MixGuard lock(*m_Lock);
    return m_Velocity3D;
}

Result Channel::Set3DMinMaxDistance(float minDistance, float maxDistance)
{
    if (const Result seamed = PassCallSeam("Channel::Set3DMinMaxDistance"))
        return seamed;
    // The negated comparison refuses a NaN minimum along with zero and negative ones; equal
    // distances are accepted.
    if (!(minDistance > 0) || maxDistance < minDistance)
        return kErrInvalidParam;
    MixGuard lock(*m_Lock);
    m_MinDistance = minDistance;
    m_MaxDistance = maxDistance;
    return kOk;
}

void Channel::Get3DMinMaxDistance(float& minDistance, float& maxDistance) const
{
    MixGuard lock(*m_Lock);
    minDistance = m_MinDistance;
    maxDistance = m_MaxDistance;
}

Result Channel::Set3DPanLevel(float level)
{
    if (const Result seamed = PassCallSeam("Channel::Set3DPanLevel"))
        return seamed;
    // Negated so that NaN, which fails both comparisons, is refused too; the spread and Doppler
    // setters do the same.
    if (!(level >= 0 && level <= 1))
        return kErrInvalidParam;
    MixGuard lock(*m_Lock);
    m_PanLevel3D = level;
    return kOk;
}

Result Channel::Set3DSpread(float degrees)
{
    if (const Result seamed = PassCallSeam("Channel::Set3DSpread"))
        return seamed;
    if (!(degrees >= 0 && degrees <= 360))
        return kErrInvalidParam;
    MixGuard lock(*m_Lock);
    m_Spread = degrees;
    return kOk;
}

Result Channel::Set3DDopplerLevel(float level)
{
    if (const Result seamed = PassCallSeam("Channel::Set3DDopplerLevel"))
        return seamed;
    if (!(level >= 0 && level <= 5))
        return kErrInvalidParam;
    MixGuard lock(*m_Lock);
    m_DopplerLevel = level;
    return kOk;
}

Result Channel::SetReverbProperties(const ReverbChannelProperties& properties)
{
    if (const Result seamed = PassCallSeam("Channel::SetReverbProperties"))
        return seamed;
    MixGuard lock(*m_Lock);
    m_Reverb = properties;
    return kOk;
}

ReverbChannelProperties Channel::GetReverbProperties() const
{
    MixGuard lock(*m_Lock);
    return m_Reverb;
}

bool Channel::IsVirtual() const
{
    MixGuard lock(*m_Lock);
    return m_Virtual;
}

Result Channel::SetCallback(ChannelCallback callback)
{
    if (const Result seamed = PassCallSeam("Channel::SetCallback"))
        return seamed;
    MixGuard lock(*m_Lock);
    m_Callback = callback;
    return kOk;
}

ChannelCallback Channel::GetCallback() const
{
    MixGuard lock(*m_Lock);
    return m_Callback;
}

Result Channel::SetUserData(void* userData)
{
    if (const Result seamed = PassCallSeam("Channel::SetUserData"))
        return seamed;
    MixGuard lock(*m_Lock);
    m_UserData = userData;
    return kOk;
}

void* Channel::GetUserData() const
{
    MixGuard lock(*m_Lock);
    return m_UserData;
}

// A start that falls inside the block counts: with blockEnd 2,048, a voice starting at 2,047 is
// sounding and one starting at 2,048 is not yet.
bool Channel::IsSounding(uint64_t blockEnd, bool groupPaused) const
{
    return !m_Ended && !m_Paused && !groupPaused && m_StartClock < blockEnd;
}

float Channel::Audibility(float groupGain) const
{
    // The pan level blends full gain with the distance gain: level 0.5 and rolloff 0.2 give 0.5 +
    // 0.1 = 0.6. Pan is left out, so this is the voice's loudness whatever side it is on.
    const float distanceGain = m_Is3D ? (1.0f - m_PanLevel3D) + m_PanLevel3D * m_Rolloff : 1.0f;
    return m_Mute ? 0.0f : m_Volume * groupGain * distanceGain;
}

void Channel::SetVirtual(bool isVirtual)
{
    m_Virtual = isVirtual;
}

// Compares with the state last reported, so a switch there and back between two calls reports
// nothing. An ended voice reports no change, though its state is still noted.
bool Channel::TakeVirtualChange()
{
    const bool changed = m_Virtual != m_VirtualReported;
    m_VirtualReported = m_Virtual;
    return changed && !m_Ended;
}

// True on the first call after the end and false from then on, because m_EndReported stays set.
bool Channel::TakeEnded()
{
    const bool report = m_Ended && !m_EndReported;
    m_EndReported = m_EndReported || m_Ended;
    return report;
}

void Channel::SetListenerRelative(float rolloff, float pan3D)
{
    MixGuard lock(*m_Lock);
    m_Rolloff = rolloff;
    m_Pan3D = pan3D;
}

void Channel::GainsOf(const Mix& mix, float gains[2]) const
{
    const float gain = m_Mute ? 0.0f : m_Volume * mix.groupGain;
    if (mix.outputChannels == 1)
    {
        // One output channel has no sides, so both pans are ignored and distance alone weakens the
        // sound.
        gains[0] = gains[1] = gain * (m_Is3D ? (1.0f - m_PanLevel3D) + m_PanLevel3D * m_Rolloff : 1.0f);
        return;
    }
    PanGains(m_Pan, gains);
    if (m_Is3D)
    {
        float gains3D[2];
        PanGains(m_Pan3D, gains3D);
        // The plain pan and the 3D pan are mixed by the pan level. With level 0.5, a centred pan,
        // rolloff 0.5 and a 3D pan of 1, the left gets 0.5 and the right 0.5 + 0.25 = 0.75.
        for (int32_t side = 0; side < 2; ++side)
            gains[side] = (1.0f - m_PanLevel3D) * gains[side] + m_PanLevel3D * m_Rolloff * gains3D[side];
    }
    gains[0] *= gain;
    gains[1] *= gain;
}

// Brings a position that has run out of the sound back into its loop, or ends the voice. True
// means that the position or the end flag was dealt with here, and Render then has to rebase.
bool Channel::Wrap()
{
    const double length = double(m_Sound->LengthFrames());
    if (length <= 0)
    {
        // A looping voice of an empty sound stays alive at 0; any other ends.
        m_Ended = !m_Loop;
        m_Position = 0;
        return true;
    }
    if (m_Loop && !m_Stream)
    {
        // Loop points are inclusive: past the end frame comes the start frame.
        const double start = double(m_Sound->LoopStartLocked());
        const double end = double(m_Sound->LoopEndLocked()) + 1.0;
        // With a loop of frames 100 to 199, end is 200: position 205.5 becomes 105.5, and -3,
        // reached by playing backwards, becomes 197. Positions from 0 up to the loop's start are
        // left alone, so a lead-in before the loop plays through first.
        if (m_Position >= end)
            m_Position = start + std::fmod(m_Position - start, end - start);
        else if (m_Position < 0)
            m_Position = end - std::fmod(-m_Position, end - start);
        else
            return false;
        return true;
    }
    if (m_Position < length && m_Position >= 0)
        return false;
    m_Ended = true;
    // Rests at the edge the voice left by: 0 when played backwards, otherwise the length.
    m_Position = m_Position < 0 ? 0 : length;
    return true;
}

namespace {

// With the format as a template argument, the switch in ReadSample can be settled at compile time.
// The index counts samples, not frames, so callers with several channels multiply by the width.
template <SampleFormat F>
float ReadAs(const uint8_t* bytes, size_t sample)
{
    return ReadSample(F, bytes + sample * size_t(F == kFormatPCM8 ? 1 : F == kFormatPCM16 ? 2 : F == kFormatPCM24 ? 3 : 4));
}

// No frame of the segment ends its sound (it loops, or a stream's end is not decoded yet).
constexpr uint32_t kNoEndFrame = UINT32_MAX;

// The frames of a segment, from the position by the step, until the segment ends or a step
// crosses the limit (the sound's end, or past the loop's end frame); answers the frames stepped.
struct Segment
{
    const uint8_t* bytes;
    int32_t soundChannels;
    uint32_t limit;      // frames before the wrap
    uint32_t endFrame;   // the sound's last frame, interpolated toward itself
    uint32_t loopTarget; // where interpolation continues past the loop's end
    float* out;          // null: stepped unheard
    int32_t outputChannels;
    float gains[2];
};

// Adds to the output instead of overwriting it and advances position in place. The frame whose
// step crossed the limit is included in the answer, and the caller must wrap before stepping
// again, since a frame is read before the limit is tested.
template <SampleFormat F>
uint32_t StepSegment(const Segment& s, double& position, double step, uint32_t frames)
{
    // At step 1 from a whole frame the fraction stays 0 throughout, so the neighbouring frame need
    // not be read.
    const bool interpolate = step != 1.0 || position != std::floor(position);
    const auto nextOf = [&](uint32_t frame) {
        // With limit 200 and loop target 100, frame 199 blends toward frame 100; as the sound's
        // end frame it blends toward itself, so nothing past the end is read.
        return frame == s.endFrame ? frame : frame + 1 < s.limit ? frame + 1 : s.loopTarget;
    };
    const auto crossed = [&] { return position >= double(s.limit) || position < 0; };
    if (!s.out)
    {
        // Stepped by the same additions as a heard voice, so that both cross the limit after the
        // same number of frames.
        for (uint32_t k = 0; k < frames; ++k)
            if (position += step; crossed())
                return k + 1;
        return frames;
    }
    if (s.soundChannels == 1 && s.outputChannels == 2)
    {
        // The common case: a mono sound panned into stereo.
        for (uint32_t k = 0; k < frames; ++k)
        {
            const auto frame = uint32_t(position);
            float value = ReadAs<F>(s.bytes, frame);
            if (interpolate)
                value += (ReadAs<F>(s.bytes, nextOf(frame)) - value) * float(position - double(frame));
            s.out[2 * k] += value * s.gains[0];
            s.out[2 * k + 1] += value * s.gains[1];
            if (position += step; crossed())
                return k + 1;
        }
        return frames;
    }
    const size_t width = size_t(s.soundChannels);
    for (uint32_t k = 0; k < frames; ++k)
    {
        const auto frame = uint32_t(position);
        const uint32_t next = nextOf(frame);
        const float fraction = float(position - double(frame));
        float* out = s.out + size_t(k) * size_t(s.outputChannels);
        for (int32_t o = 0; o < s.outputChannels; ++o)
        {
            // Mono plays on every side; the first two channels of a wider sound go left and right.
            const auto c = size_t(std::min(o, s.soundChannels - 1));
            float value = ReadAs<F>(s.bytes, size_t(frame) * width + c);
            if (interpolate)
                value += (ReadAs<F>(s.bytes, size_t(next) * width + c) - value) * fraction;
            // There are two gains, so an output past the second takes the right one.
            out[o] += value * s.gains[std::min(o, 1)];
        }
        if (position += step; crossed())
            return k + 1;
    }
    return frames;
}

// Chooses the format's loop once for a segment instead of once for a sample.
uint32_t StepSegmentOf(SampleFormat format, const Segment& s, double& position, double step, uint32_t frames)
{
    switch (format)
    {
    case kFormatPCM8: return StepSegment<kFormatPCM8>(s, position, step, frames);
    case kFormatPCM16: return StepSegment<kFormatPCM16>(s, position, step, frames);
    case kFormatPCM24: return StepSegment<kFormatPCM24>(s, position, step, frames);
    case kFormatPCM32: return StepSegment<kFormatPCM32>(s, position, step, frames);
    default: return StepSegment<kFormatFloat>(s, position, step, frames);
    }
}

} // namespace

// Adds the voice's share of one block to the sum, or with a null sum just moves its position. A
// turn of the loop runs to the nearest clock, loop end or limit of decoded frames, so one block
// can take several turns.
void Channel::Render(const Mix& mix)
{
    const Sound& sound = *m_Sound;
    const double speed = double(m_Frequency) * double(m_Pitch) * double(mix.groupPitch);
    const auto rate = double(mix.outputRate);
    // Positions count from a base by output frames, the product taken before the division, so
    // that whole seconds of whole frequencies land on whole frames; within a block they step.
    if (speed != m_BaseSpeed || rate != m_BaseRate)
        Rebase(speed, rate);
    // Source frames per output frame: 44,100 Hz at pitch 1 into 48,000 Hz gives 0.91875.
    const double step = speed / rate;
    const uint32_t length = sound.LengthFrames();
    Segment segment{};
    segment.bytes = sound.Bytes();
    segment.soundChannels = sound.Channels();
    // The loop end is itself played, so the limit is one past it, but no further than the sound's
    // length.
    segment.limit = m_Loop ? std::min(sound.LoopEndLocked() + 1, length) : length;
    segment.endFrame = m_Loop || length == 0 ? kNoEndFrame : length - 1;
    segment.loopTarget = sound.LoopStartLocked();
    segment.outputChannels = mix.outputChannels;
    GainsOf(mix, segment.gains);
    if (m_Stream)
    {
        // A stream's frames come through its ring: slot = frame % ring frames, wrapping as a loop.
        segment.bytes = m_Stream->RingBytes();
        segment.limit = m_Stream->RingFrames();
        segment.loopTarget = 0;
    }
    // A stream without a reader (a script's) has no samples to sound.
    const bool audible = mix.sum && (m_Stream || !sound.IsStream()) && length > 0;
    uint32_t i = 0;
    while (i < mix.frames && !m_Ended)
    {
        const uint64_t clock = mix.clock + i;
        if (clock < m_StartClock)
        {
            // Leaves the frames before the start untouched: a block at clock 1,024 and a start at
            // 1,500 go on from frame 476. A start beyond the block skips all of it.
            i = uint32_t(std::min<uint64_t>(mix.frames, m_StartClock - mix.clock));
            continue;
        }
        // Tested before the pause, so when both fall on one frame the voice ends.
        if (m_EndClock && clock >= m_EndClock)
        {
            m_Ended = true;
            break;
        }
        if (m_PauseClock && clock >= m_PauseClock)
        {
            m_Paused = true;
            // Cleared because the clock has passed: otherwise the voice would pause again as soon
            // as it was resumed.
            m_PauseClock = 0;
            break;
        }
        // The stretch is cut at the nearest clock, so the next turn acts on exactly that frame.
        uint64_t until = mix.clock + mix.frames;
        if (m_EndClock)
            until = std::min(until, m_EndClock);
        if (m_PauseClock)
            until = std::min(until, m_PauseClock);
        if (length == 0)
        {
            Wrap();
            // Nothing would advance i for an empty looping sound, so the loop has to be left here.
            break;
        }
        segment.out = audible ? mix.sum + size_t(i) * size_t(mix.outputChannels) : nullptr;
        auto frames = uint32_t(until - clock);
        double position = m_Position;
        if (m_Stream)
        {
            frames = std::min(frames, StreamFramesReady(step, mix.waitForStreams));
            if (frames == 0)
            {
                // Run dry: a real-time output hears silence until the stream catches up.
                m_Ended = m_Stream->Ended() && m_Position >= double(m_Stream->Written());
                break;
            }
            // m_Position counts from the start of the stream, while the segment wants a slot: in a
            // ring of 4,096 frames, 10,000.25 becomes 1,808.25. The copy is what gets stepped, so
            // the count itself is not folded.
            position = std::fmod(m_Position, double(m_Stream->RingFrames()));
            // Once the reader has ended (the written count then final), the slot past the last
            // frame holds older frames: the last one interpolates toward itself, as the last
            // frame of a whole sound does.
            segment.endFrame =
                m_Stream->Ended() ? uint32_t((m_Stream->Written() - 1) % segment.limit) : kNoEndFrame;
        }
        const uint32_t stepped = StepSegmentOf(sound.Format(), segment, m_Stream ? position : m_Position, step, frames);
        i += stepped;
        m_SinceBase += stepped;
        // Replaces the stepped position, so that rounding does not pile up from block to block:
        // from base 0, 48,000 output frames at 44,100 Hz into 48,000 Hz land on 44,100 exactly.
        m_Position = m_Base + double(m_SinceBase) * speed / rate;
        // After a wrap the old base no longer leads to the position, so counting starts over from
        // the new one.
        if (Wrap())
            Rebase(speed, rate);
        if (m_Stream)
            m_Stream->Release(uint64_t(m_Position));
    }
}

// Tells how many output frames the decoded data can feed, 0 meaning none. If there are none and
// the stream goes on, an offline mix waits for the decoder, an unthreaded stream is filled right
// here, and a threaded one in real time is just asked again.
uint32_t Channel::StreamFramesReady(double step, bool wait)
{
    const auto ready = [&] {
        // Each frame read needs the next for its interpolation, but for the stream's last.
        const uint64_t written = m_Stream->Written();
        // With 101 frames written, the stream going on, position 0 and step 1.5, the limit is 100
        // and ceil(66.7) = 67 frames are ready: the last is read at 99 and has frame 100 as its
        // neighbour.
        const double limit = m_Stream->Ended() ? double(written) : double(written) - 1.0;
        // The cap keeps a very small step from giving a count that does not fit 32 bits.
        return m_Position < limit ? uint32_t(std::min(std::ceil((limit - m_Position) / step), 65536.0)) : 0u;
    };
    uint32_t frames = ready();
    if (frames == 0 && !m_Stream->Ended())
    {
        if (wait)
            m_Stream->WaitBeyond(uint64_t(m_Position) + 1, kStreamWaitSeconds);
        else if (!m_Stream->IsThreaded())
            m_Stream->FillOnCaller();
        frames = ready();
    }
    return frames;
}

// Starts the count of output frames afresh at the present position. Render derives m_Position from
// base, count, speed and rate, so this has to follow a change of any of them that did not come
// from stepping.
void Channel::Rebase(double speed, double rate)
{
    m_Base = m_Position;
    m_SinceBase = 0;
    m_BaseSpeed = speed;
    m_BaseRate = rate;
}

} // namespace soundkit
