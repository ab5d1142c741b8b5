#pragma once
// Media times, pixel buffers and sample buffers. Buffers are shared (retain = copy the pointer,
// release = drop it). Pixel buffers hold 32-bit BGRA rows, possibly padded: the row stride is
// authoritative.
#include <cstdint>
#include <memory>
#include <vector>

namespace av
{
constexpr uint32_t FourCharCode(const char (&code)[5])
{
    return uint32_t(uint8_t(code[0])) << 24 | uint32_t(uint8_t(code[1])) << 16 | uint32_t(uint8_t(code[2])) << 8 |
           uint32_t(uint8_t(code[3]));
}
constexpr uint32_t kPixelFormat32BGRA = FourCharCode("BGRA");

struct MediaTime
{
    static constexpr uint32_t kValid = 1;
    int64_t value = 0;
    int32_t timescale = 0;
    uint32_t flags = 0;
    int64_t epoch = 0;

    static MediaTime Make(int64_t value, int32_t timescale) { return MediaTime{value, timescale, kValid, 0}; }
    static MediaTime Zero() { return Make(0, 1); }
    static MediaTime FromSeconds(double seconds, int32_t timescale);
    bool IsValid() const { return (flags & kValid) != 0 && timescale > 0; }
    double Seconds() const { return IsValid() ? double(value) / double(timescale) : 0.0; }
};
// Orders valid times by their value (exactly, across timescales); an invalid time is earliest.
int Compare(const MediaTime& a, const MediaTime& b);

class PixelBuffer
{
public:
    // A BGRA buffer with `rowPadding` extra bytes after every row; bytes start at 0.
    static std::shared_ptr<PixelBuffer> Create(int32_t width, int32_t height, uint32_t pixelFormat = kPixelFormat32BGRA,
                                               int32_t rowPadding = 0);

    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    uint32_t GetPixelFormat() const { return m_PixelFormat; }
    size_t GetBytesPerRow() const { return m_BytesPerRow; }

    // The base address is valid between a lock and its unlock.
    bool LockBaseAddress(bool readOnly);
    void UnlockBaseAddress(bool readOnly);
    uint8_t* GetBaseAddress() { return m_LockCount > 0 ? m_Bytes.data() : nullptr; }
    // For the double's producers and for tests: the bytes without a lock.
    std::vector<uint8_t>& Bytes() { return m_Bytes; }
    int32_t GetLockCount() const { return m_LockCount; }
    int32_t GetReadOnlyLockCount() const { return m_ReadOnlyLocks; }

private:
    PixelBuffer(int32_t width, int32_t height, uint32_t pixelFormat, size_t bytesPerRow);

    int32_t m_Width;
    int32_t m_Height;
    uint32_t m_PixelFormat;
    size_t m_BytesPerRow;
    std::vector<uint8_t> m_Bytes;
    int32_t m_LockCount = 0;
    int32_t m_ReadOnlyLocks = 0;
};

struct SampleBuffer
{
    std::shared_ptr<PixelBuffer> imageBuffer;
    MediaTime presentationTime;
};
} // namespace av
