/*
 * Plays a WAV through file callbacks while its bytes are still arriving. OpenWaveFileReader opens
 * a handle, reads the start of the file, has ReadWaveLayout check it and leaves the handle at the
 * first data byte for a WaveFileReader, which then owns it. Read continues from that position, so
 * the handle must not be moved by anyone else. A short read counts as success with fewer bytes,
 * and IsWaiting tells a pause from the end.
 */
#include "Host/SoundKit/WaveFileReader.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace soundkit {
namespace {

// Reads the bytes of one open file from its position; kErrFileEOF only says fewer came.
Result ReadSome(const StreamedFile& file, void* handle, uint8_t* into, uint32_t bytes, uint32_t& read)
{
    read = 0;
    const Result result = bytes ? file.callbacks.read(handle, into, bytes, read) : kOk;
    // Holds the count to what was asked, since callers use it to index and resize their buffers.
    read = std::min(read, bytes);
    // Not ready is treated like the end of the file: whatever bytes came are used, and the caller
    // decides whether more are due.
    return result == kErrFileEOF || result == kErrNotReady ? kOk : result;
}

class WaveFileReader final : public SampleReader
{
public:
    WaveFileReader(const StreamedFile& file, void* handle, const WaveLayout& layout)
        : m_File(file), m_Handle(handle), m_FrameBytes(uint32_t(layout.channels) * uint32_t(BytesPerSample(layout.format))),
          m_DataBytes(layout.dataBytes)
    {
        m_Channels = layout.channels;
        m_Frequency = layout.frequency;
        m_Format = layout.format;
        // The divisor is not zero, because ReadWaveLayout accepts at least one channel and a known
        // format.
        m_Frames = m_DataBytes / m_FrameBytes;
        m_Waiting = m_DataBytes > 0;
    }
    ~WaveFileReader() override { m_File.callbacks.close(m_Handle); }

    // Returns whole frames and keeps the bytes of a cut one for the next call. With 2-byte frames
    // and 21 bytes arrived, 10 frames are returned and 1 byte is carried; it then leads the next
    // buffer. A 0 with m_Waiting still set means that no whole frame has come yet.
    uint32_t Read(uint8_t* into, uint32_t maxFrames) override
    {
        // Multiplied in 64 bits so that a large maxFrames cannot wrap. Wanted is a whole number of
        // frames and the carry is less than one, so wanted - m_Carried stays above zero.
        const uint32_t wanted =
            uint32_t(std::min<uint64_t>(uint64_t(maxFrames) * m_FrameBytes, m_DataBytes - m_Delivered));
        if (wanted == 0)
            return End();
        // A frame cut by the last read starts this one.
        std::memcpy(into, m_Carry, m_Carried);
        uint32_t read = 0;
        if (ReadSome(m_File, m_Handle, into + m_Carried, wanted - m_Carried, read) != kOk)
            return End();
        const uint32_t have = m_Carried + read;
        const uint32_t frames = have / m_FrameBytes;
        m_Carried = have % m_FrameBytes;
        std::memcpy(m_Carry, into + size_t(frames) * m_FrameBytes, m_Carried);
        // Carried bytes are not counted yet, so they remain part of what the next call wants.
        m_Delivered += frames * m_FrameBytes;
        // Stored 8-bit samples are unsigned; the kit's are signed.
        if (m_Format == kFormatPCM8)
            for (uint32_t i = 0; i < frames * m_FrameBytes; ++i)
                into[i] ^= 0x80;
        m_Waiting = m_Delivered < m_DataBytes;
        return frames;
    }

private:
    // Reached when nothing is left to read and also when the file fails; either way the stream
    // stops waiting.
    uint32_t End()
    {
        m_Waiting = false;
        return 0;
    }

    StreamedFile m_File;
    void* m_Handle;
    uint32_t m_FrameBytes;
    uint32_t m_DataBytes;
    uint32_t m_Delivered = 0;
    // A frame's bytes hold at most 8 channels of 4 bytes.
    uint8_t m_Carry[32] = {};
    uint32_t m_Carried = 0;
};

// Opens the file at the range's start; the handle is closed by the caller.
Result OpenAtStart(const StreamedFile& file, void*& handle)
{
    uint32_t size = 0;
    handle = nullptr;
    if (const Result opened = file.callbacks.open(file.name.c_str(), file.openData, size, handle); opened != kOk)
        return opened;
    if (const Result sought = file.callbacks.seek(handle, file.offset); sought != kOk)
    {
        // Closed here on a failed seek, so a caller has a handle to close only after kOk.
        file.callbacks.close(handle);
        return sought;
    }
    return kOk;
}

} // namespace

// Uses a handle of its own, so a reader already open keeps its position. Fewer than 12 bytes
// arrived count as no.
bool StartsAsWave(const StreamedFile& file)
{
    void* handle = nullptr;
    if (OpenAtStart(file, handle) != kOk)
        return false;
    uint8_t start[12] = {};
    uint32_t read = 0;
    const bool wave = ReadSome(file, handle, start, sizeof start, read) == kOk && read == sizeof start &&
                      std::memcmp(start, "RIFF", 4) == 0 && std::memcmp(start + 8, "WAVE", 4) == 0;
    file.callbacks.close(handle);
    return wave;
}

Result OpenWaveFileReader(const StreamedFile& file, std::unique_ptr<SampleReader>& reader)
{
    reader.reset();
    void* handle = nullptr;
    if (const Result opened = OpenAtStart(file, handle); opened != kOk)
        return opened;
    // A length of 0 sets no limit; otherwise the read must not run past the range into what
    // follows it.
    const uint32_t headerBytes = file.length ? std::min(file.length, kWaveHeaderReadBytes) : kWaveHeaderReadBytes;
    std::vector<uint8_t> header(headerBytes);
    uint32_t read = 0;
    Result result = ReadSome(file, handle, header.data(), headerBytes, read);
    header.resize(read);
    WaveLayout layout;
    const std::string refused = result == kOk ? ReadWaveLayout(header, true, layout) : std::string();
    // An unfinished header is worth waiting for only if the read came up short. If all headerBytes
    // were there, more of the file would not change the answer.
    if (result == kOk && refused == kWaveHeaderIncomplete)
        result = read < headerBytes ? kErrNotReady : kErrFormat;
    else if (result == kOk && !refused.empty())
        result = kErrFormat;
    else if (result == kOk && file.length && uint64_t(layout.dataOffset) + layout.dataBytes > file.length)
        result = kErrFormat;
    // The reader goes on from the data's first byte.
    if (result == kOk && read > layout.dataOffset)
        result = file.callbacks.seek(handle, file.offset + layout.dataOffset);
    // Until the reader is made the handle still belongs to this function, so a refusal has to
    // close it.
    if (result != kOk)
    {
        file.callbacks.close(handle);
        return result;
    }
    reader = std::make_unique<WaveFileReader>(file, handle, layout);
    return kOk;
}

} // namespace soundkit
