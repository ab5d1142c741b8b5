/*
 * Encodes the samples in memory and returns the finished file's bytes, or an empty vector when
 * libvorbisenc refuses the channels, rate and quality. Three header packets go out first, then the
 * audio passes in chunks from the analysis state through blocks and packets to pages, which are
 * copied to the output as they come.
 */
#pragma once
// For tests and fuzz seeds: an Ogg Vorbis file of interleaved float samples, made with
// libvorbisenc (link vorbisenc, vorbis and ogg).
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

namespace soundkit {

inline std::vector<uint8_t> EncodeOggVorbis(int32_t channels, int32_t rate, std::span<const float> samples,
                                            float quality = 0.4f)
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
    ogg_stream_init(&stream, 7);
    // A page points into the stream's own memory, so its bytes are copied before the next call on
    // the stream.
    const auto append = [&](const ogg_page& page) {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    };
    ogg_packet header, commentPacket, codePacket;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentPacket, &codePacket);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentPacket);
    ogg_stream_packetin(&stream, &codePacket);
    ogg_page page;
    // Flushing ends the page after the headers, since Vorbis in Ogg has the audio start on a fresh
    // page.
    while (ogg_stream_flush(&stream, &page))
        append(page);
    const size_t frames = samples.size() / size_t(channels);
    constexpr size_t kChunk = 1024;
    // 2500 frames go in as 1024, 1024, 452 and then 0; the inner minimum keeps the unsigned
    // subtraction from wrapping once at passes frames.
    for (size_t at = 0;; at += kChunk)
    {
        // The last round writes no frames: the end of the stream.
        const size_t count = std::min(kChunk, frames - std::min(at, frames));
        if (count)
        {
            float** buffer = vorbis_analysis_buffer(&dsp, int(count));
            for (size_t i = 0; i < count; ++i)
                for (int32_t c = 0; c < channels; ++c)
                    buffer[c][i] = samples[(at + i) * size_t(channels) + size_t(c)];
        }
        vorbis_analysis_wrote(&dsp, int(count));
        while (vorbis_analysis_blockout(&dsp, &block) == 1)
        {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet))
            {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page))
                    append(page);
            }
        }
        if (!count)
            break;
    }
    while (ogg_stream_flush(&stream, &page))
        append(page);
    // The block refers to the analysis state and that to info, so info is cleared last.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

} // namespace soundkit
