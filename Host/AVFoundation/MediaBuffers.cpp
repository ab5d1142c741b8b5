/*
 * Converts and compares media times exactly, and creates pixel memory whose base address is handed
 * out only while a lock count is above zero.
 */
#include "Host/AVFoundation/MediaBuffers.h"

#include <cmath>

namespace av
{
MediaTime MediaTime::FromSeconds(double seconds, int32_t timescale)
{
    // Rounds to the nearest tick: 0.0333 s at 600 is 19.98, stored as 20.
    return Make(int64_t(std::llround(seconds * double(timescale))), timescale);
}

int Compare(const MediaTime& a, const MediaTime& b)
{
    // A valid time beats an invalid one; two invalid times are equal.
    if (!a.IsValid() || !b.IsValid())
        return int(a.IsValid()) - int(b.IsValid());
    // Cross-multiplying avoids division: 1/2 and 300/600 both give 600. The products can exceed 64
    // bits.
    const __int128 left = __int128(a.value) * b.timescale;
    const __int128 right = __int128(b.value) * a.timescale;
    return left < right ? -1 : (left > right ? 1 : 0);
}

std::shared_ptr<PixelBuffer> PixelBuffer::Create(int32_t width, int32_t height, uint32_t pixelFormat,
                                                 int32_t rowPadding)
{
    if (width <= 0 || height <= 0 || rowPadding < 0 || pixelFormat != kPixelFormat32BGRA)
        return nullptr;
    return std::shared_ptr<PixelBuffer>(
        new PixelBuffer(width, height, pixelFormat, size_t(width) * 4 + size_t(rowPadding)));
}

PixelBuffer::PixelBuffer(int32_t width, int32_t height, uint32_t pixelFormat, size_t bytesPerRow)
    : m_Width(width), m_Height(height), m_PixelFormat(pixelFormat), m_BytesPerRow(bytesPerRow),
      m_Bytes(bytesPerRow * size_t(height), 0)
{
}

bool PixelBuffer::LockBaseAddress(bool readOnly)
{
    ++m_LockCount;
    m_ReadOnlyLocks += readOnly ? 1 : 0;
    return true;
}

void PixelBuffer::UnlockBaseAddress(bool readOnly)
{
    // A surplus unlock is ignored, keeping the count from going negative.
    if (m_LockCount == 0)
        return;
    --m_LockCount;
    m_ReadOnlyLocks -= readOnly && m_ReadOnlyLocks > 0 ? 1 : 0;
}
} // namespace av
