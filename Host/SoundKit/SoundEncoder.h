#pragma once
// Sound files made from interleaved float samples: RIFF WAVE through libsndfile (8, 16 and 24-bit
// PCM, the samples clamped and scaled by 2^(bits-1) toward zero as the kit keeps them, or 32-bit
// floats) and Ogg Vorbis through libvorbisenc (variable bit rate at a quality, one stream of a
// fixed serial). The content writer and the tests' files use them. Any thread.
#include <cstdint>
#include <span>
#include <vector>

namespace soundkit {

// Empty when the encoder refuses (no channels, a rate outside 1..192,000, bits other than
// 8, 16, 24 or 32 for floats).
std::vector<uint8_t> EncodeWaveFile(int32_t channels, int32_t rate, int32_t bits, std::span<const float> samples);

constexpr float kOggVorbisQuality = 0.4f;
constexpr int32_t kOggVorbisSerial = 7;
std::vector<uint8_t> EncodeOggVorbis(int32_t channels, int32_t rate, std::span<const float> samples,
                                     float quality = kOggVorbisQuality);

} // namespace soundkit
