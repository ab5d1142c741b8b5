// The plugin's cost per 640 x 480 frame beside libtheora's decode alone: the same packets decoded
// with and without the plugin's upload of the three planes into OpenGL ES textures (Mesa, on the
// process's EGL display, glFinish after each upload so the copy is counted).
// Run interleaved on one core:
//   taskset -c 5 kolvi_video_plugin_benchmarks --benchmark_repetitions=10
//     --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <ogg/ogg.h>

#include <fstream>
#include <iterator>

#include "Game/Platform/Video/PlaneTextureSet.h"
#include "Game/Platform/Video/VideoTestSupport.h"

namespace {

struct TheoraPackets
{
    std::vector<std::vector<uint8_t>> data;
    std::vector<ogg_packet> packets;
};

// Every packet of the clip's one stream, headers first.
TheoraPackets ReadPackets(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    char* buffer = ogg_sync_buffer(&sync, long(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), buffer);
    ogg_sync_wrote(&sync, long(bytes.size()));
    ogg_stream_state stream;
    bool streamMade = false;
    ogg_page page;
    TheoraPackets result;
    while (ogg_sync_pageout(&sync, &page) == 1)
    {
        if (!streamMade)
            ogg_stream_init(&stream, ogg_page_serialno(&page)), streamMade = true;
        ogg_stream_pagein(&stream, &page);
        ogg_packet packet;
        while (ogg_stream_packetout(&stream, &packet) == 1)
        {
            result.data.emplace_back(packet.packet, packet.packet + packet.bytes);
            result.packets.push_back(packet);
        }
    }
    for (size_t index = 0; index < result.packets.size(); ++index)
        result.packets[index].packet = result.data[index].data();
    if (streamMade)
        ogg_stream_clear(&stream);
    ogg_sync_clear(&sync);
    return result;
}

const TheoraPackets& Clip()
{
    static const TheoraPackets packets = [] {
        const std::string path = "/tmp/kolvi_video_benchmark_640x480.ogv";
        VideoTest::EncodeClip(path, 640, 480, 50, 25, 25, true);
        return ReadPackets(path);
    }();
    return packets;
}

// Decodes the clip frame after frame (a new decoder at each pass), uploading each frame's planes
// through the plugin's texture set when given one.
void DecodeFrames(benchmark::State& state, OggVideo::PlaneTextureSet* textures)
{
    const TheoraPackets& clip = Clip();
    th_info info;
    th_comment comment;
    th_info_init(&info);
    th_comment_init(&comment);
    th_setup_info* setup = nullptr;
    size_t first = 0;
    while (first < clip.packets.size() &&
           th_decode_headerin(&info, &comment, &setup, const_cast<ogg_packet*>(&clip.packets[first])) > 0)
        ++first;
    th_dec_ctx* decoder = th_decode_alloc(&info, setup);
    size_t next = first;
    for (auto _ : state)
    {
        if (next == clip.packets.size())
        {
            th_decode_free(decoder);
            decoder = th_decode_alloc(&info, setup);
            next = first;
        }
        th_decode_packetin(decoder, &clip.packets[next++], nullptr);
        th_ycbcr_buffer planes;
        th_decode_ycbcr_out(decoder, planes);
        benchmark::DoNotOptimize(planes[0].data[0]);
        if (textures)
        {
            textures->Upload(planes);
            glFinish();
        }
    }
    th_decode_free(decoder);
    th_setup_free(setup);
    th_comment_clear(&comment);
    th_info_clear(&info);
    state.SetItemsProcessed(state.iterations());
}

void BM_TheoraDecodeAlone(benchmark::State& state)
{
    DecodeFrames(state, nullptr);
}
BENCHMARK(BM_TheoraDecodeAlone)->Unit(benchmark::kMicrosecond);

void BM_PluginDecodeAndUpload(benchmark::State& state)
{
    if (!VideoTest::MakeCurrentGLES())
    {
        state.SkipWithError("no OpenGL ES context");
        return;
    }
    OggVideo::PlaneTextureSet textures(kOggRendererOpenGLES2, 672, 480, 336, 240);
    DecodeFrames(state, &textures);
}
BENCHMARK(BM_PluginDecodeAndUpload)->Unit(benchmark::kMicrosecond);

} // namespace
