#pragma once
// The framing both sides of the threaded device share. A command is its 32-bit id and then its
// record, written as pieces that each side reserves with the same sizes and alignments in the
// same order: every piece is a multiple of 4 bytes, 8-aligned pieces start at the next multiple
// of 8, and a piece never crosses the end of the ring (it moves to the start). Variable data
// travels inline (rounded up to 4), as a name (its length with the NUL is in the record header),
// streamed in 4,096-byte chunks each followed by the marker 1234, or as a payload, which picks
// one of those by size and by whether the caller hands the block over.
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "Runtime/Core/Threads/StreamBuffer.h"
#include "Runtime/GfxDevice/Threaded/GfxCommands.h"

constexpr uint32_t kGfxStreamChunkSize = 4096;

constexpr uint32_t RoundUpTo4(uint32_t size)
{
    return (size + 3u) & ~3u;
}

class GfxCommandWriter
{
public:
    explicit GfxCommandWriter(StreamBuffer& stream) : m_Stream(&stream) {}
    StreamBuffer& GetStream() const { return *m_Stream; }
    // A display list collects into a growable buffer that nothing reads while it is written.
    bool IsRecording() const { return m_Stream->GetMode() == StreamBuffer::kModeGrowable; }

    void Command(GfxCommand id) { Value<uint32_t>(id); }
    // A piece holding the value, at the next multiple of 4 (or of 8).
    template <class T>
    void Value(const T& value)
    {
        static_assert(sizeof(T) % 4 == 0, "pieces are multiples of 4 bytes");
        m_Stream->WriteValue(value, 4);
    }
    template <class T>
    void AlignedValue(const T& value)
    {
        static_assert(sizeof(T) % 4 == 0, "pieces are multiples of 4 bytes");
        m_Stream->WriteValue(value, 8);
    }
    // An 8-aligned record built in its piece: a temporary copied in would be read back while
    // its field stores are still in flight, stalling every command.
    template <class T, class... Fields>
    void AlignedRecord(Fields&&... fields)
    {
        static_assert(sizeof(T) % 4 == 0, "pieces are multiples of 4 bytes");
        if (void* space = Reserve(uint32_t(sizeof(T)), true))
            new (space) T{std::forward<Fields>(fields)...};
    }
    // The command's id, its 8-aligned record T and trailing bytes (8-aligned after it) in one
    // reservation, laid out as the pieces are one by one; null where the whole command would
    // not fit before the end of the ring (the caller then writes it piece by piece). The
    // record is built in place; the trailing bytes follow it.
    template <class T, class... Fields>
    uint8_t* CommandWithRecord(GfxCommand id, uint32_t trailingSize, Fields&&... fields)
    {
        static_assert(sizeof(T) % 8 == 0, "the trailing bytes stay 8-aligned");
        const int32_t idAt = (m_Stream->GetWritePosition() + 3) & ~3;
        const uint32_t recordOffset = (idAt & 7) == 0 ? 8 : 4;
        auto* space = static_cast<uint8_t*>(
            m_Stream->ReserveBeforeEnd(int32_t(recordOffset + sizeof(T) + trailingSize), 4));
        if (!space)
            return nullptr;
        const uint32_t word = id;
        std::memcpy(space, &word, sizeof(word));
        new (space + recordOffset) T{std::forward<Fields>(fields)...};
        return space + recordOffset + sizeof(T);
    }
    void Pointer(const void* pointer) { AlignedValue<uint64_t>(reinterpret_cast<uintptr_t>(pointer)); }
    // Room for a piece of size bytes (a multiple of 4); null when the stream cannot give it.
    void* Reserve(uint32_t size, bool aligned8 = false)
    {
        return m_Stream->Reserve(int32_t(size), aligned8 ? 8 : 4);
    }
    // The bytes in one piece rounded up to 4; the padding is zero. Answers where they went
    // (null for none).
    void* InlineBytes(const void* data, uint32_t size);
    // The length a name travels with: its characters and the NUL.
    static uint32_t NameLength(const char* name) { return uint32_t(std::strlen(name ? name : "")) + 1; }
    void Name(const char* name, uint32_t length) { InlineBytes(name ? name : "", length); }
    void Streamed(const void* data, uint32_t size)
    {
        m_Stream->WriteStreamingData(data, size, 4, kGfxStreamChunkSize);
    }
    // Handed over: the block's address only. Otherwise streamed when larger than half the ring
    // (never into a recording), else inline after publishing what came before. Published after.
    void Payload(const void* data, uint32_t size, bool handedOver);
    void Publish() { m_Stream->PublishWrites(); }

private:
    StreamBuffer* m_Stream;
};

class GfxCommandReader
{
public:
    GfxCommandReader(StreamBuffer& stream, bool replayingList) : m_Stream(&stream), m_ReplayingList(replayingList) {}
    StreamBuffer& GetStream() const { return *m_Stream; }

    template <class T>
    T Value()
    {
        return m_Stream->ReadValue<T>(4);
    }
    template <class T>
    T AlignedValue()
    {
        return m_Stream->ReadValue<T>(8);
    }
    template <class T>
    T* Pointer()
    {
        return reinterpret_cast<T*>(uintptr_t(AlignedValue<uint64_t>()));
    }
    // The piece in place, valid until the reads are published.
    const void* Take(uint32_t size, bool aligned8 = false) { return m_Stream->Take(int32_t(size), aligned8 ? 8 : 4); }
    // Consecutive pieces in one, where taking them one by one finds them back to back; else
    // null, and the caller takes them one by one.
    const void* TakeTogether(uint32_t size, bool aligned8 = false)
    {
        return m_Stream->TakeBeforeEnd(int32_t(size), aligned8 ? 8 : 4);
    }
    const char* Name(uint32_t length) { return static_cast<const char*>(Take(RoundUpTo4(length))); }
    // The payload in the writer's form: in place, in the bulk buffer when streamed, or at the
    // address the writer handed over.
    const void* Payload(uint32_t size, bool byPointer, std::vector<uint8_t>& bulk);
    // Streamed bytes into the destination; null skips them.
    void Streamed(void* destination, uint32_t size)
    {
        m_Stream->ReadStreamingData(destination, size, 4, kGfxStreamChunkSize);
    }
    void Publish() { m_Stream->PublishReads(); }

private:
    StreamBuffer* m_Stream;
    bool m_ReplayingList;
};
