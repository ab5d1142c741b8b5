/*
 * Plays the Theora stream of an Ogg file by decoding on a thread of its own and handing frames to
 * the rendering side. Opening reads the headers through one packet callback, then rewinds,
 * installs the frame callback and starts the thread. The thread stays inside the reader's loop,
 * where the frame callback decodes each packet and pauses once it has caught up with the target
 * time. TryUpload copies the paused decoder's frame into the textures and wakes the thread while
 * it is behind. Closing joins the thread before it frees the reader and decoder.
 */
#include "Game/Platform/Video/PlaybackState.h"

#include <algorithm>
#include <bit>
#include <system_error>

#include "Game/Platform/Video/OggVideoPlugin.h"
#include "Game/Platform/Video/PlaneTextureSet.h"

namespace OggVideo {
namespace {

// The smallest power of two not below the value (1 for 0).
uint32_t NextPowerOfTwo(uint32_t value)
{
    return std::bit_ceil(value);
}

} // namespace

PlaybackState::PlaybackState()
{
    // Close clears both structures even for a player that was never opened, so they must be valid
    // from the start.
    th_info_init(&info);
    th_comment_init(&comment);
}

PlaybackState::~PlaybackState()
{
    Close();
    // Deletes OpenGL textures, so a player that has them must be destroyed where the context is
    // current.
    ReleaseTextures();
    if (decodeThread.joinable())
        decodeThread.join();
}

bool PlaybackState::Open(const char* path, int64_t offset, int64_t length, bool powerOfTwo_, bool scanDuration,
                         int32_t framesAhead)
{
    // Must come before the lock: Close takes the same non-recursive mutex and joins a thread that
    // needs it.
    Close();
    {
        std::lock_guard lock(mutex);
        startOffset = offset;
        finished = false;
        headersReady = false;
        // The three starting times differ on purpose: -1 is not behind a target of -2, so nothing
        // is woken before a target is set, and -3 matches no decoded time.
        decodedTimeMs = -1;
        uploadedTimeMs = -3;
        targetTimeMs.store(-2, std::memory_order_relaxed);
        durationMs = 0;
        powerOfTwo = powerOfTwo_;
        framesSinceWait = 0;
        maxFramesAhead = framesAhead;
        // This and the later failures leave what was already opened to the next Close, which frees
        // only what is set.
        if (!path || !(file = std::fopen(path, "rb")))
            return false;
        // A length of 0 means up to the end of the file: offset 200 in a file of 1000 bytes gives
        // a length of 800.
        if (length == 0)
        {
            std::fseek(file, 0, SEEK_END);
            length = std::ftell(file) - startOffset;
        }
        std::fseek(file, long(startOffset), SEEK_SET);
        endOffset = startOffset + length;
        // The automatic mode takes the time units from the stream headers; the seeks and times in
        // milliseconds depend on it.
        reader = oggz_new(OGGZ_READ | OGGZ_AUTO);
        if (!reader)
            return false;
        oggz_io_set_read(reader, &PlaybackState::OggzIORead, this);
        oggz_io_set_seek(reader, &PlaybackState::OggzIOSeek, this);
        oggz_io_set_tell(reader, &PlaybackState::OggzIOTell, this);
        if (scanDuration)
        {
            // Reads the whole range with no packet callback, so nothing is decoded; the time
            // reached at the end is the duration. A negative result counts as 0.
            oggz_seek_units(reader, 0, SEEK_SET);
            while (oggz_read(reader, kScanChunk) > 0)
            {
            }
            durationMs = std::max<int64_t>(0, oggz_tell_units(reader));
        }
        // The serial number of the Theora stream is not known yet, so packets of every stream are
        // taken.
        oggz_set_read_callback(reader, -1, &PlaybackState::OggzReadPacketForInitializationCallback, this);
        oggz_seek_units(reader, 0, SEEK_SET);
        th_info_clear(&info);
        th_comment_clear(&comment);
        th_info_init(&info);
        th_comment_init(&comment);
        // The callback stops the read when the headers are complete, so the result may be zero or
        // less on success; the flag is checked again before giving up.
        while (!headersReady)
            if (oggz_read(reader, kDecodeChunk) <= 0 && !headersReady)
                return false;
        // The header pass used up the first data packet without decoding it, so reading starts
        // over. The header packets come round again and ReadPacket passes over them as
        // undecodable.
        oggz_seek_units(reader, 0, SEEK_SET);
        oggz_set_read_callback(reader, serialNo, &PlaybackState::OggzReadPacketCallback, this);
    }
    // Called without the lock, because a refused thread makes StartDecodeThread take the mutex
    // itself.
    return StartDecodeThread();
}

int PlaybackState::ReadPacketForInitialization(oggz_packet* packet, long serialno)
{
    if (oggz_stream_get_content(reader, serialno) != OGGZ_CONTENT_THEORA)
        return OGGZ_CONTINUE;
    const int result = th_decode_headerin(&info, &comment, &setup, &packet->op);
    if (result != 0 || decoder)
        return OGGZ_CONTINUE; // more headers (positive), an error (negative), or done already
    // The first data packet: all three headers are in.
    decoder = th_decode_alloc(&info, setup);
    if (!decoder)
        return OGGZ_CONTINUE;
    // 4:4:4 halves neither chroma direction, 4:2:2 only the width, 4:2:0 both.
    const uint32_t horizontalShift = info.pixel_fmt == TH_PF_444 ? 0 : 1;
    const uint32_t verticalShift = info.pixel_fmt == TH_PF_420 ? 1 : 0;
    lumaWidth = info.frame_width + 32;
    lumaHeight = info.frame_height;
    // Rounds up to a multiple of 16: a frame width of 656 gives 688, half is 344, and the result
    // is 352.
    chromaWidth = (((info.frame_width + 32) >> horizontalShift) + 15) & ~15u;
    chromaHeight = info.frame_height >> verticalShift;
    if (powerOfTwo)
    {
        lumaWidth = NextPowerOfTwo(lumaWidth);
        lumaHeight = NextPowerOfTwo(lumaHeight);
        chromaWidth = NextPowerOfTwo(chromaWidth);
        chromaHeight = NextPowerOfTwo(chromaHeight);
    }
    serialNo = serialno;
    headersReady = true;
    oggz_set_read_callback(reader, -1, nullptr, nullptr);
    // The setup data is needed only to allocate the decoder. The null keeps Close from freeing it
    // twice.
    th_setup_free(setup);
    setup = nullptr;
    return OGGZ_STOP_OK;
}

bool PlaybackState::StartDecodeThread()
{
    if (decodeThreadRunning.load())
        return true;
    // Assigning to a std::thread that is still joinable would terminate the program.
    if (decodeThread.joinable())
        decodeThread.join(); // an earlier thread that ended
    // Set before the thread exists, so that a WaitForDecodePause right after this cannot take a
    // thread that has not begun for one that has ended.
    decodeThreadRunning.store(true);
    try
    {
        decodeThread = std::thread(&PlaybackState::DecodeThread, this);
    }
    catch (const std::system_error& refusal)
    {
        // Out of threads (the address space spent) nothing decodes: the clip ends here.
        OggPlayerLog("Error creating the video decode thread: %d\n", refusal.code().value());
        std::lock_guard lock(mutex);
        finished = true;
        DecodeThreadFinished();
        return false;
    }
    return true;
}

void PlaybackState::DecodeThread()
{
    std::unique_lock lock(mutex);
    // ReadPacket runs inside oggz_read on this thread and needs this very lock to wait with.
    m_DecodeLock = &lock;
    // Ends at the end of the range, on a read error, on a stop, or at once when no clip is open.
    while (reader && !stopRequested && oggz_read(reader, kDecodeChunk) > 0)
    {
    }
    finished = true;
    m_DecodeLock = nullptr;
    DecodeThreadFinished();
}

void PlaybackState::DecodeThreadFinished()
{
    // Callers hold the mutex. The stop request is cleared here so that the next thread does not
    // end on it.
    stopRequested = false;
    decodePaused = false;
    decodeThreadRunning.store(false);
    pausedCondition.notify_all();
}

int PlaybackState::ReadPacket(oggz_packet* packet)
{
    // The reader may hand over the rest of a page after a stop: nothing more is decoded.
    if (stopRequested)
        return OGGZ_STOP_ERR;
    if (!decoder || th_decode_packetin(decoder, &packet->op, nullptr) < 0)
        return OGGZ_CONTINUE;
    decodedTimeMs = oggz_tell_units(reader);
    bool pause = true;
    if (skipToKeyFrame)
    {
        // The key frame itself goes through the pause check below; only the frames before it are
        // passed without one.
        if (th_packet_iskeyframe(&packet->op) == 1)
            skipToKeyFrame = false;
        else
            pause = false;
    }
    if (pause)
    {
        // With a target of 100 ms and frames 40 ms apart, 0, 40 and 80 decode on and 120 pauses.
        // The count forces a pause even while behind: with a limit of 2, the frame at 80 pauses.
        // The mutex is free during a pause, which gives TryUpload its chance at a frame.
        if (decodedTimeMs < targetTimeMs.load(std::memory_order_relaxed) && framesSinceWait < maxFramesAhead)
            ++framesSinceWait;
        else
        {
            framesSinceWait = 0;
            decodePaused = true;
            pausedCondition.notify_all();
            // Every waker clears the pause first, so a spurious wake-up does not decode on.
            wakeCondition.wait(*m_DecodeLock, [this] { return !decodePaused || stopRequested; });
            decodePaused = false;
        }
    }
    return stopRequested ? OGGZ_STOP_ERR : OGGZ_CONTINUE;
}

void PlaybackState::TryUpload()
{
    // Rendering must not wait for a frame to decode; when the mutex is taken, the upload is left
    // to a later call.
    std::unique_lock lock(mutex, std::try_to_lock);
    if (!lock.owns_lock())
        return;
    if (decodedTimeMs > 0 && decodedTimeMs != uploadedTimeMs)
    {
        AllocateTextures();
        if (textures && decoder)
        {
            th_ycbcr_buffer planes;
            // The time is recorded only on success, so a failed upload of this frame is tried
            // again.
            if (th_decode_ycbcr_out(decoder, planes) == 0 && textures->Upload(planes))
                uploadedTimeMs = decodedTimeMs;
        }
    }
    // Checked even when nothing was uploaded, so decoding keeps up without textures.
    if (decodedTimeMs < targetTimeMs.load(std::memory_order_relaxed))
    {
        decodePaused = false;
        wakeCondition.notify_one();
    }
}

void PlaybackState::AllocateTextures()
{
    if (!headersReady || CurrentRendererKind() == kOggRendererNone)
        return;
    // A set of matching sizes also serves the next clip, as Close leaves the textures alone.
    if (textures && textures->HasSizes(lumaWidth, lumaHeight, chromaWidth, chromaHeight))
        return;
    PlaneTextureSet* old = textures;
    // The new set is made while the old one still exists, so its address differs and callers
    // comparing TextureSet results notice the change.
    textures = new PlaneTextureSet(CurrentRendererKind(), lumaWidth, lumaHeight, chromaWidth, chromaHeight);
    delete old;
}

void PlaybackState::ReleaseTextures()
{
    std::lock_guard lock(mutex);
    delete textures;
    textures = nullptr;
    // Makes the current frame count as not uploaded, so the next TryUpload fills a new set with
    // it.
    uploadedTimeMs = -3;
}

void PlaybackState::StopDecodeThread()
{
    if (decodeThreadRunning.load())
    {
        // The decode thread gives up the mutex only when it pauses or ends, so this can wait for
        // frames still being decoded. The caller must not hold it.
        std::lock_guard lock(mutex);
        stopRequested = true;
        decodePaused = false;
        wakeCondition.notify_one();
    }
    if (decodeThread.joinable())
        decodeThread.join();
}

void PlaybackState::Close()
{
    // The thread uses the reader, decoder and file, so it has to be gone before they are freed.
    StopDecodeThread();
    std::lock_guard lock(mutex);
    if (reader)
    {
        oggz_purge(reader);
        oggz_close(reader);
        reader = nullptr;
    }
    th_comment_clear(&comment);
    th_info_clear(&info);
    th_comment_init(&comment);
    th_info_init(&info);
    if (decoder)
    {
        th_decode_free(decoder);
        decoder = nullptr;
    }
    if (setup)
    {
        th_setup_free(setup);
        setup = nullptr;
    }
    if (file)
    {
        std::fclose(file);
        file = nullptr;
    }
}

int64_t PlaybackState::SeekInMSKeyFrame(int64_t milliseconds, bool toKeyFrame)
{
    std::lock_guard lock(mutex);
    // The state is reset even when no seek is possible. A paused thread is not woken here, and one
    // that has ended starts again with the next SetTargetTime.
    finished = false;
    decodedTimeMs = -1;
    uploadedTimeMs = -3;
    skipToKeyFrame = toKeyFrame;
    if (!reader || !headersReady)
        return -1;
    const ogg_int64_t reached = oggz_seek_units(reader, milliseconds, SEEK_SET);
    return reached < 0 ? -1 : int64_t(reached);
}

void PlaybackState::SetTargetTime(int64_t milliseconds)
{
    // Stored without the mutex, so the caller does not wait for decoding. A paused thread notices
    // the new target only through TryUpload.
    targetTimeMs.store(milliseconds, std::memory_order_relaxed);
    StartDecodeThread();
}

void PlaybackState::SetPostProcessingLevel(int32_t level)
{
    std::lock_guard lock(mutex);
    // The level belongs to the decoder, so it has to be set again after each Open.
    if (decoder)
        th_decode_ctl(decoder, TH_DECCTL_SET_PPLEVEL, &level, sizeof(level));
}

bool PlaybackState::WaitForDecodePause(std::chrono::milliseconds limit)
{
    std::unique_lock lock(mutex);
    // A player without a running thread returns true at once instead of using up the limit.
    return pausedCondition.wait_for(lock, limit, [this] { return decodePaused || !decodeThreadRunning.load(); });
}

bool PlaybackState::IsFinished()
{
    // Like the other readers that lock, this can block until the decode thread pauses or ends.
    std::lock_guard lock(mutex);
    return finished;
}

int64_t PlaybackState::DecodedTime()
{
    std::lock_guard lock(mutex);
    return decodedTimeMs;
}

int64_t PlaybackState::UploadedTime()
{
    std::lock_guard lock(mutex);
    return uploadedTimeMs;
}

bool PlaybackState::HeadersReady()
{
    std::lock_guard lock(mutex);
    return headersReady;
}

uint64_t PlaybackState::TextureHandle(int32_t plane)
{
    std::lock_guard lock(mutex);
    return textures ? textures->Handle(plane) : 0;
}

const void* PlaybackState::TextureSet()
{
    std::lock_guard lock(mutex);
    return textures;
}

size_t PlaybackState::OggzIORead(void* user, void* buffer, size_t count)
{
    auto* self = static_cast<PlaybackState*>(user);
    const long position = std::ftell(self->file);
    // Stops at the end of the range, not of the file: with the end at 1000 and the position at
    // 900, a request for 8192 bytes gets 100, and the next gets 0.
    const int64_t left = std::max<int64_t>(0, self->endOffset - position);
    return std::fread(buffer, 1, size_t(std::min<int64_t>(int64_t(count), left)), self->file);
}

int PlaybackState::OggzIOSeek(void* user, long offset, int whence)
{
    auto* self = static_cast<PlaybackState*>(user);
    int64_t target = 0;
    if (whence == SEEK_SET)
        target = self->startOffset + offset;
    else if (whence == SEEK_CUR)
        target = std::ftell(self->file) + offset;
    else
        target = self->endOffset + std::min<long>(offset, 0);
    // Keeps the position inside the range: for 200 to 1000, offset 50 from the start goes to 250
    // and -100 from the end to 900.
    target = std::clamp(target, self->startOffset, self->endOffset);
    return std::fseek(self->file, long(target), SEEK_SET);
}

long PlaybackState::OggzIOTell(void* user)
{
    auto* self = static_cast<PlaybackState*>(user);
    // The reader sees the range as a whole file, so position 250 in a range starting at 200 is
    // reported as 50.
    return long(std::ftell(self->file) - self->startOffset);
}

int PlaybackState::OggzReadPacketForInitializationCallback(OGGZ*, oggz_packet* packet, long serialno, void* user)
{
    return static_cast<PlaybackState*>(user)->ReadPacketForInitialization(packet, serialno);
}

int PlaybackState::OggzReadPacketCallback(OGGZ*, oggz_packet* packet, long, void* user)
{
    // The serial number is ignored because the callback is registered for the Theora stream only.
    return static_cast<PlaybackState*>(user)->ReadPacket(packet);
}

} // namespace OggVideo
