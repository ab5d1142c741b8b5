/*
 * Serves a request body from a private copy, so the caller's bytes are not needed after
 * construction. Reads move a position forward until the end, and rewinding lets the same body be
 * read again.
 */
#include "Runtime/Files/Downloads/UploadHandlerRaw.h"

#include <algorithm>
#include <cstring>

namespace Networking
{
UploadHandlerRaw::UploadHandlerRaw(const void* bytes, uint64_t length)
{
    if (!bytes || length == 0)
        return;
    m_Data = static_cast<uint8_t*>(KV_MALLOC_ALIGNED(kMemWebRequest, length, 16));
    std::memcpy(m_Data, bytes, size_t(length));
    m_Size = length;
}

UploadHandlerRaw::~UploadHandlerRaw()
{
    if (m_Data)
        KV_FREE(kMemWebRequest, m_Data);
    m_Size = 0;
    m_Position = 0;
}

uint64_t UploadHandlerRaw::Read(void* destination, uint64_t elementSize, uint64_t count)
{
    // Tested before the end check, because an empty handler has position 0 and size 0 and would
    // otherwise answer 0 like a finished body.
    if (!m_Data || m_Size == 0)
        return kUploadReadFailed;
    if (m_Position >= m_Size)
        return 0;
    // A product that overflows asks for more than any body holds.
    uint64_t wanted = 0;
    if (__builtin_mul_overflow(elementSize, count, &wanted))
        wanted = UINT64_MAX;
    // With 10 bytes and the position at 8, a request for 4 takes 2.
    const uint64_t taken = std::min(wanted, m_Size - m_Position);
    std::memcpy(destination, m_Data + m_Position, size_t(taken));
    m_Position += taken;
    return taken;
}

float UploadHandlerRaw::GetProgress() const
{
    return m_Size == 0 ? 1.0f : float(double(m_Position) / double(m_Size));
}
} // namespace Networking
