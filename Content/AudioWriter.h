#pragma once
// The content writer's audio: a sound of interleaved float samples encoded into the bytes of a
// clip's resource (a bundle's sound node or the built-in resources' side file), with the stored
// facts of the clip that names that range. Compression format 0 keeps PCM in a RIFF WAVE (8, 16,
// 24 bits, or 32 for floats); 1 is Ogg Vorbis at the encoder's fixed quality and serial.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "Runtime/Audio/AudioClip.h"

constexpr int32_t kAudioCompressionPCM = 0;
constexpr int32_t kAudioCompressionVorbis = 1;

struct AudioClipFormat
{
    int32_t compressionFormat = kAudioCompressionPCM;
    // Of the PCM in a WAV.
    int32_t bits = 16;
    int32_t loadType = kDecompressOnLoad;
    bool preload = true;
    bool loadInBackground = false;
};

// Appends the encoded sound to the resource's bytes and answers the clip's facts; the encoder's
// refusal (no channels, a rate or bit depth it does not write) is thrown as std::invalid_argument.
StoredClipFacts AppendAudioClipData(int32_t channels, int32_t frequency, std::span<const float> samples,
                                    const AudioClipFormat& format, const std::string& source,
                                    std::vector<uint8_t>& resource);
