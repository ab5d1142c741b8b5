/*
 * Encodes a sound, appends it to a shared resource buffer and returns facts that locate it there;
 * refusals are thrown before the buffer is touched.
 */
#include "Content/AudioWriter.h"

#include <stdexcept>

#include "Host/SoundKit/SoundEncoder.h"

StoredClipFacts AppendAudioClipData(int32_t channels, int32_t frequency, std::span<const float> samples,
                                    const AudioClipFormat& format, const std::string& source,
                                    std::vector<uint8_t>& resource)
{
    const bool vorbis = format.compressionFormat == kAudioCompressionVorbis;
    if (!vorbis && format.compressionFormat != kAudioCompressionPCM)
        throw std::invalid_argument("audio clips are written as PCM in a WAV or as Ogg Vorbis");
    const std::vector<uint8_t> encoded = vorbis ? soundkit::EncodeOggVorbis(channels, frequency, samples)
                                                : soundkit::EncodeWaveFile(channels, frequency, format.bits, samples);
    if (encoded.empty())
        throw std::invalid_argument("the encoder refused a sound of " + std::to_string(channels) + " channels at " +
                                    std::to_string(frequency) + " Hz");
    StoredClipFacts facts;
    facts.frequency = frequency;
    facts.channels = channels;
    facts.bitsPerSample = vorbis ? 16 : format.bits;
    // Samples are interleaved, so 8 samples in 2 channels are 4 frames. Dividing is possible here
    // because the encoder has already refused a sound without channels.
    const size_t frames = samples.size() / size_t(channels);
    facts.lengthSeconds = float(double(frames) / frequency);
    facts.loadType = format.loadType;
    facts.preload = format.preload;
    facts.loadInBackground = format.loadInBackground;
    facts.compressionFormat = format.compressionFormat;
    // The offset must be taken before the insert: with 100 bytes present and 40 encoded, the range
    // is 100 and 40, and the resource grows to 140.
    facts.resource = {source, resource.size(), encoded.size()};
    resource.insert(resource.end(), encoded.begin(), encoded.end());
    return facts;
}
