#pragma once
// One video player: the Ogg reader over a byte range of a file (liboggz over libogg), the Theora
// headers and decoder (libtheora), the decode thread that decodes ahead of the scripts' target
// time and pauses, and the plane textures the rendering side fills from the decoder's output.
// The player's mutex guards everything below it against the decode thread, which holds it while
// it reads and decodes and releases it only while it waits; the rendering side only tries it.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <thread>

#include <oggz/oggz.h>
#include <theora/theoradec.h>

namespace OggVideo {

class PlaneTextureSet;

class PlaybackState
{
public:
    static constexpr size_t kDecodeChunk = 8192;
    static constexpr size_t kScanChunk = 102400;

    PlaybackState();
    ~PlaybackState();
    PlaybackState(const PlaybackState&) = delete;
    PlaybackState& operator=(const PlaybackState&) = delete;

    bool Open(const char* path, int64_t offset, int64_t length, bool powerOfTwo, bool scanDuration,
              int32_t framesAhead);
    void Close();
    // After the decode thread paused: forgets the frames, seeks the reader to the time (only the
    // Theora stream); with `toKeyFrame` the decode then runs without pausing up to a key frame.
    // The time reached, or -1.
    int64_t SeekInMSKeyFrame(int64_t milliseconds, bool toKeyFrame);
    // Rendering side: the newest decoded frame into the textures (when the decoder is not busy),
    // and the decode thread woken while it is behind the target.
    void TryUpload();
    void ReleaseTextures();
    void SetTargetTime(int64_t milliseconds);
    void SetPostProcessingLevel(int32_t level);
    // Waits, up to the limit, until the decode thread pauses or ends; false at the limit.
    bool WaitForDecodePause(std::chrono::milliseconds limit);

    // Readers of the C interface.
    const th_info& Info() const { return info; }
    bool IsFinished();
    int64_t DecodedTime();
    int64_t UploadedTime();
    int64_t TargetTime() const { return targetTimeMs.load(std::memory_order_relaxed); }
    int64_t Duration() const { return durationMs; }
    bool HeadersReady();
    uint64_t TextureHandle(int32_t plane);
    const void* TextureSet();
    uint32_t LumaWidth() const { return lumaWidth; }
    uint32_t LumaHeight() const { return lumaHeight; }
    uint32_t ChromaWidth() const { return chromaWidth; }
    uint32_t ChromaHeight() const { return chromaHeight; }

private:
    void AllocateTextures();
    void StopDecodeThread();
    // False when the system refuses the thread: the clip is then finished.
    bool StartDecodeThread();
    void DecodeThread();
    void DecodeThreadFinished();
    int ReadPacketForInitialization(oggz_packet* packet, long serialno);
    int ReadPacket(oggz_packet* packet);

    static size_t OggzIORead(void* user, void* buffer, size_t count);
    static int OggzIOSeek(void* user, long offset, int whence);
    static long OggzIOTell(void* user);
    static int OggzReadPacketForInitializationCallback(OGGZ* oggz, oggz_packet* packet, long serialno, void* user);
    static int OggzReadPacketCallback(OGGZ* oggz, oggz_packet* packet, long serialno, void* user);

    FILE* file = nullptr;
    int64_t startOffset = 0;
    int64_t endOffset = 0;
    OGGZ* reader = nullptr;
    th_info info;
    th_comment comment;
    th_setup_info* setup = nullptr;
    th_dec_ctx* decoder = nullptr;
    long serialNo = -1;
    bool finished = false;
    std::thread decodeThread;
    std::atomic<bool> decodeThreadRunning{false};
    std::mutex mutex;
    std::condition_variable wakeCondition;
    // Told whenever the decode thread starts waiting or ends (WaitForDecodePause).
    std::condition_variable pausedCondition;
    bool decodePaused = false;
    bool stopRequested = false;
    bool headersReady = false;
    int64_t decodedTimeMs = -1;
    int64_t uploadedTimeMs = -3;
    std::atomic<int64_t> targetTimeMs{-2};
    bool skipToKeyFrame = false;
    int64_t durationMs = 0;
    bool powerOfTwo = false;
    int32_t framesSinceWait = 0;
    int32_t maxFramesAhead = 0;
    PlaneTextureSet* textures = nullptr;
    // The decode thread's hold of `mutex`, which its packet callback waits with.
    std::unique_lock<std::mutex>* m_DecodeLock = nullptr;
    uint32_t lumaWidth = 0;
    uint32_t lumaHeight = 0;
    uint32_t chromaWidth = 0;
    uint32_t chromaHeight = 0;
};

} // namespace OggVideo
