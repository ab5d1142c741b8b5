/*
 * Turns interleaved float samples into a complete WAVE or Ogg Vorbis file held in a byte vector.
 * The WAVE path hands libsndfile five callbacks over a MemoryFile, so the library seeks and writes
 * in memory as it would on disk. The Vorbis path pushes chunks through libvorbis for packets and
 * through libogg for pages, appending each finished page to the result. Neither path keeps state
 * between calls, and refused settings give an empty vector.
 */
#include "Host/SoundKit/SoundEncoder.h"

#include <sndfile.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace soundkit {

namespace {

// libsndfile's virtual file over a growing byte vector.
struct MemoryFile
{
    std::vector<uint8_t> bytes;
    sf_count_t position = 0;
};

sf_count_t MemoryLength(void* data)
{
    return sf_count_t(static_cast<MemoryFile*>(data)->bytes.size());
}

sf_count_t MemorySeek(sf_count_t offset, int whence, void* data)
{
    MemoryFile& file = *static_cast<MemoryFile*>(data);
    // SEEK_SET falls through to a base of 0, and the resulting position may lie past the end but
    // not before the start.
    const sf_count_t base = whence == SEEK_CUR ? file.position : whence == SEEK_END ? sf_count_t(file.bytes.size()) : 0;
    file.position = std::max<sf_count_t>(0, base + offset);
    return file.position;
}

sf_count_t MemoryRead(void* buffer, sf_count_t count, void* data)
{
    MemoryFile& file = *static_cast<MemoryFile*>(data);
    // A position past the end counts as nothing available, not as a negative count.
    const sf_count_t available = std::max<sf_count_t>(0, sf_count_t(file.bytes.size()) - file.position);
    const sf_count_t read = std::min(count, available);
    std::memcpy(buffer, file.bytes.data() + file.position, size_t(read));
    file.position += read;
    return read;
}

sf_count_t MemoryWrite(const void* buffer, sf_count_t count, void* data)
{
    MemoryFile& file = *static_cast<MemoryFile*>(data);
    const size_t end = size_t(file.position + count);
    // The vector grows only when the write passes its end, so rewriting 4 bytes at position 0 of a
    // 100-byte file leaves it at 100. Growth after a seek past the end fills the gap with zeros.
    if (file.bytes.size() < end)
        file.bytes.resize(end);
    std::memcpy(file.bytes.data() + file.position, buffer, size_t(count));
    file.position += count;
    return count;
}

sf_count_t MemoryTell(void* data)
{
    return static_cast<MemoryFile*>(data)->position;
}

} // namespace

std::vector<uint8_t> EncodeWaveFile(int32_t channels, int32_t rate, int32_t bits, std::span<const float> samples)
{
    // An unlisted bit depth maps to 0, which the next check refuses.
    const int subtype = bits == 8 ? SF_FORMAT_PCM_U8 : bits == 16 ? SF_FORMAT_PCM_16 : bits == 24 ? SF_FORMAT_PCM_24
                        : bits == 32 ? SF_FORMAT_FLOAT : 0;
    if (subtype == 0 || channels < 1 || rate < 1 || rate > 192000)
        return {};
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | subtype;
    // The order is the one SF_VIRTUAL_IO declares: length, seek, read, write, tell.
    SF_VIRTUAL_IO io{&MemoryLength, &MemorySeek, &MemoryRead, &MemoryWrite, &MemoryTell};
    // libsndfile keeps this address as its user data, so the file has to outlive the sf_close
    // below.
    MemoryFile file;
    SNDFILE* sound = sf_open_virtual(&io, SFM_WRITE, &info, &file);
    if (!sound)
        return {};
    // The division drops a trailing partial frame: 5 stereo samples give 2 frames.
    const sf_count_t frames = sf_count_t(samples.size() / size_t(channels));
    if (bits == 32)
        sf_writef_float(sound, samples.data(), frames);
    else
    {
        // The integers the kit keeps, placed in the top bits of libsndfile's 32-bit samples.
        const double scale = double(1 << (bits - 1));
        const int32_t highest = (1 << (bits - 1)) - 1;
        std::vector<int> scaled(size_t(frames) * size_t(channels));
        for (size_t i = 0; i < scaled.size(); ++i)
        {
            // At 16 bits 0.5 becomes 16384, 1.0 scales to 32768 and is held at 32767, and -1.0
            // reaches -32768.
            const int32_t value =
                std::clamp(int32_t(std::trunc(double(samples[i]) * scale)), -highest - 1, highest);
            // Shifting as unsigned moves the bit pattern, sign included: at 16 bits -1 becomes
            // 0xFFFF0000.
            scaled[i] = int(uint32_t(value) << (32 - bits));
        }
        sf_writef_int(sound, scaled.data(), frames);
    }
    // Closing writes the final sizes into the header through the callbacks, so the bytes are taken
    // only afterwards.
    sf_close(sound);
    // A member of a local is not moved implicitly; without std::move the whole file would be
    // copied.
    return std::move(file.bytes);
}

std::vector<uint8_t> EncodeOggVorbis(int32_t channels, int32_t rate, std::span<const float> samples, float quality)
{
    vorbis_info info;
    vorbis_info_init(&info);
    std::vector<uint8_t> out;
    if (vorbis_encode_init_vbr(&info, channels, rate, quality) != 0)
    {
        vorbis_info_clear(&info);
        return out;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, kOggVorbisSerial);
    // A page points into the stream's own buffers, so both parts are copied before the next libogg
    // call.
    const auto append = [&](const ogg_page& page) {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    };
    ogg_packet header, commentPacket, codePacket;
    // A Vorbis stream has to open with these three packets in this order; a decoder cannot start
    // without them.
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentPacket, &codePacket);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentPacket);
    ogg_stream_packetin(&stream, &codePacket);
    ogg_page page;
    // Flushing ends the header pages here, so that audio starts on a fresh page as the format
    // requires.
    while (ogg_stream_flush(&stream, &page))
        append(page);
    const size_t frames = samples.size() / size_t(channels);
    constexpr size_t kChunk = 1024;
    // 2500 frames go in as 1024, 1024, 452 and 0. In that last round at is 3072, and the inner min
    // keeps the unsigned subtraction from wrapping.
    for (size_t at = 0;; at += kChunk)
    {
        // The last round writes no frames: the end of the stream.
        const size_t count = std::min(kChunk, frames - std::min(at, frames));
        if (count)
        {
            // libvorbis wants one array per channel, so the interleaved samples are split: in
            // stereo, at 1024 with i 2 and c 1 reads sample 2053.
            float** buffer = vorbis_analysis_buffer(&dsp, int(count));
            for (size_t i = 0; i < count; ++i)
                for (int32_t c = 0; c < channels; ++c)
                    buffer[c][i] = samples[(at + i) * size_t(channels) + size_t(c)];
        }
        // A count of 0 tells libvorbis that the input is over, so it releases the blocks it still
        // holds and marks the last packet.
        vorbis_analysis_wrote(&dsp, int(count));
        while (vorbis_analysis_blockout(&dsp, &block) == 1)
        {
            // The null packet sends the block through the bitrate calls below, which hand out the
            // packets instead.
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet))
            {
                ogg_stream_packetin(&stream, &packet);
                // Only pages that are ready come out here; a partly filled one waits for more
                // packets.
                while (ogg_stream_pageout(&stream, &page))
                    append(page);
            }
        }
        if (!count)
            break;
    }
    while (ogg_stream_flush(&stream, &page))
        append(page);
    // The info is cleared last because the encoder state refers to it.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}


} // namespace soundkit
