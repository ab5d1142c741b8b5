#include "Game/Platform/Video/VideoTestSupport.h"

using OggVideo::PlaybackState;

namespace {

// Close and destroy while the decode thread runs ahead of the target: both return, the thread
// ends, and nothing is left behind.
TEST(OggVideoConcurrency, CloseWhileDecodingReturnsWithoutDeadlock)
{
    const std::string clip = VideoTest::TemporaryClipPath("clip_close");
    ASSERT_TRUE(VideoTest::EncodeClip(clip, 320, 240, 60, 25, 12));
    for (int32_t round = 0; round < 8; ++round)
    {
        PlaybackState* player = OggPlayerCreate();
        ASSERT_NE(player, nullptr);
        ASSERT_TRUE(OggPlayerOpen(player, clip.c_str(), 0, 0, false, false, 1000));
        OggPlayerSetTargetTime(player, 100.0);
        for (int32_t frame = 0; frame < round; ++frame)
            OggPlayerUploadAll(); // wakes the paused decoder; it then runs ahead without pausing
        if (round % 2 == 0)
            OggPlayerClose(player);
        OggPlayerDestroy(player);
    }
    std::remove(clip.c_str());
}

} // namespace
