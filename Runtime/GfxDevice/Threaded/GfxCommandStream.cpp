/*
 * Writes and reads the variable-size data of a command. A payload travels as an address, streamed
 * or inline, and both sides must reach the same choice from the same size and flag, or the reader
 * loses its place in the stream.
 */
#include "Runtime/GfxDevice/Threaded/GfxCommandStream.h"

void* GfxCommandWriter::InlineBytes(const void* data, uint32_t size)
{
    // A size of 5 reserves 8 bytes and clears the last 3; a size of 0 writes nothing.
    const uint32_t rounded = RoundUpTo4(size);
    if (rounded == 0)
        return nullptr;
    auto* space = static_cast<uint8_t*>(Reserve(rounded));
    if (!space)
        return nullptr;
    if (size)
        std::memcpy(space, data, size);
    // Most pieces are whole words already: no padding to clear.
    if (rounded != size)
        std::memset(space + size, 0, rounded - size);
    return space;
}

void GfxCommandWriter::Payload(const void* data, uint32_t size, bool handedOver)
{
    if (handedOver)
        Pointer(data);
    else if (!IsRecording() && size > uint32_t(m_Stream->GetChunkSize()))
        Streamed(data, size);
    else
    {
        Publish();
        InlineBytes(data, size);
    }
    Publish();
}

const void* GfxCommandReader::Payload(uint32_t size, bool byPointer, std::vector<uint8_t>& bulk)
{
    if (byPointer)
    {
        const void* data = Pointer<const void>();
        Publish();
        return data;
    }
    if (!m_ReplayingList && size > uint32_t(m_Stream->GetChunkSize()))
    {
        bulk.resize(size);
        m_Stream->ReadStreamingData(bulk.data(), size, 4, kGfxStreamChunkSize);
        return bulk.data();
    }
    // Pieces taken earlier may be overwritten from here on, so the caller must have copied out the
    // record fields it still needs.
    Publish();
    return size ? Take(RoundUpTo4(size)) : nullptr;
}
