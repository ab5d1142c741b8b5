#pragma once
// Sound files to kit sounds, chosen by their content: RIFF WAVE (through the WAV gate, then
// libsndfile) and MPEG audio (libsndfile, whose MP3 goes through mpg123) into their own PCM
// formats, Ogg Vorbis (libvorbisfile) into 16-bit PCM. Tracker modules are not played. Every
// size is capped before anything is allocated; damaged data ends the decode or is refused, never
// read past. Runs on the thread that creates the sound.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "Host/SoundKit/Sound.h"
#include "Host/SoundKit/SoundResult.h"

namespace soundkit {

// The kinds of sound file, by the numbers a caller may suggest.
enum SoundType : int32_t
{
    kSoundTypeUnknown = 0,
    // The engine's own sound containers: a suggestion of it fits any content.
    kSoundTypeContainer = 8,
    kSoundTypeImpulseTracker = 10,
    kSoundTypeProTracker = 12,
    kSoundTypeMPEG = 13,
    kSoundTypeOggVorbis = 14,
    kSoundTypeScreamTracker = 17,
    kSoundTypeWAV = 20,
    kSoundTypeFastTracker = 21,
};

// Decoded samples at most (so a header cannot ask for more).
inline constexpr uint64_t kMaxDecodedBytes = 256ull << 20;

// The kind the bytes' content shows (unknown for none the kit knows).
SoundType DetectSoundType(std::span<const uint8_t> bytes);
// A sound of the decoded samples; kErrFormat for content that is no sound the kit plays, for a
// tracker module and for a suggested type (other than unknown or the container) the content
// does not match.
Result DecodeSound(std::span<const uint8_t> bytes, SoundType suggested, std::shared_ptr<Sound>& sound);

// An open decoder over encoded bytes it keeps, handing out its frames in the kit format a piece
// at a time (what the decode of a whole sound and a stream both read).
class SampleReader
{
public:
    virtual ~SampleReader() = default;
    int32_t Channels() const { return m_Channels; }
    int32_t Frequency() const { return m_Frequency; }
    SampleFormat Format() const { return m_Format; }
    // The frames its header names (0 when it names none).
    uint64_t Frames() const { return m_Frames; }
    // Up to maxFrames whole frames into the bytes; 0 at the end, or while waiting.
    virtual uint32_t Read(uint8_t* into, uint32_t maxFrames) = 0;
    // A reader of a file still arriving has more frames to come once their bytes are there.
    bool IsWaiting() const { return m_Waiting; }

protected:
    int32_t m_Channels = 0;
    int32_t m_Frequency = 0;
    SampleFormat m_Format = kFormatNone;
    uint64_t m_Frames = 0;
    bool m_Waiting = false;
};

// A reader of the bytes; what DecodeSound refuses, it refuses.
Result OpenSampleReader(std::vector<uint8_t> encoded, SoundType suggested, std::unique_ptr<SampleReader>& reader);

} // namespace soundkit
