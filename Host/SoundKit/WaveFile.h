#pragma once
// The RIFF "WAVE" container the kit opens sound files of: PCM of 8, 16 or 24 bits and 32-bit
// IEEE floats, interleaved. Decoding checks every size against the bytes it was given and caps
// what a file may ask for, so a damaged or hostile file is refused with a reason, never read past.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "Host/SoundKit/SoundSystem.h"

namespace soundkit {

// What a file may describe at most.
inline constexpr int32_t kWaveMaxChannels = 8;
inline constexpr int32_t kWaveMaxFrequency = 192000;
inline constexpr uint32_t kWaveMaxDataBytes = 64u << 20;

struct WaveSound
{
    int32_t channels = 0;
    int32_t frequency = 0;
    // The kit format the samples are kept in (8-bit data turned signed, as the kit keeps it).
    SampleFormat format = kFormatNone;
    // Interleaved samples in that format, whole frames only.
    std::vector<uint8_t> samples;

    uint32_t Frames() const;
};

inline constexpr uint16_t kWavePCM = 1;
inline constexpr uint16_t kWaveFloat = 3;
// "RIFF", its size, "WAVE", the format chunk and the data chunk's header.
inline constexpr size_t kWaveHeaderBytes = 44;

// The header of a file whose data chunk follows it at once (format tag, channels, rate, bits
// per sample, data bytes).
std::array<uint8_t, kWaveHeaderBytes> WaveHeader(uint16_t tag, int32_t channels, int32_t frequency, int32_t bits,
                                                uint32_t dataBytes);
// Where a file's samples lie and what they are.
struct WaveLayout
{
    int32_t channels = 0;
    int32_t frequency = 0;
    SampleFormat format = kFormatNone;
    // The data chunk's body in the file, whole frames only.
    uint32_t dataOffset = 0;
    uint32_t dataBytes = 0;
};
// The answer of ReadWaveLayout for the first bytes of a file that may hold a header once more of
// it has arrived.
inline constexpr const char* kWaveHeaderIncomplete = "the header has not arrived";
// "" with the layout filled, else why the bytes are no sound the kit plays. With dataMayFollow
// the bytes are the start of a file still arriving: the data chunk may run past them (not past
// the RIFF size).
std::string ReadWaveLayout(std::span<const uint8_t> bytes, bool dataMayFollow, WaveLayout& layout);
// "" with the sound filled, else why the bytes are no sound the kit plays.
std::string DecodeWave(std::span<const uint8_t> bytes, WaveSound& sound);
// A 16-bit PCM file of the interleaved float samples, clamped to the range (a partial last frame
// is dropped).
std::vector<uint8_t> EncodeWave16(int32_t channels, int32_t frequency, std::span<const float> samples);

} // namespace soundkit
