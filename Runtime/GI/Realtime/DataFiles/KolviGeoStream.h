#pragma once
// The kit's stream over an open engine file. The GI readers issue many 2- and 4-byte reads
// between large payloads, so reads inside one 4096-byte page are served from a page buffer
// (one file call per page); reads that cross a page or do not fit go straight to the caller.
// Writes gather in the same buffer and go out when they leave it or the stream goes.
#include <cstddef>
#include <cstdint>

#include "Host/GIKit/GeoStream.h"

class FileAccessor;

class KolviGeoStream final : public gikit::IGeoStream
{
public:
    static constexpr uint64_t kPageSize = 4096;

    // The accessor is not owned and must outlive the stream.
    explicit KolviGeoStream(FileAccessor* accessor) : m_Accessor(accessor) {}
    ~KolviGeoStream() override;
    KolviGeoStream(const KolviGeoStream&) = delete;
    KolviGeoStream& operator=(const KolviGeoStream&) = delete;

    size_t Write(const void* data, size_t elementSize, size_t count) override;
    size_t Read(void* data, size_t elementSize, size_t count) override;
    uint64_t GetPosition() const override { return m_Position; }
    // Nothing is read or checked: a position past the end fails the next read.
    bool SetPosition(uint64_t position) override
    {
        m_Position = position;
        return true;
    }
    bool IsEof() const override { return m_EndOfFile; }
    bool IsOk() const override { return m_Ok; }

private:
    bool InBuffer(uint64_t bytes) const;
    bool FitsWriteBuffer(uint64_t bytes) const;
    void BufferWrite(const void* data, uint64_t bytes);
    bool FlushWrites();

    FileAccessor* m_Accessor;
    bool m_Ok = true;
    bool m_EndOfFile = false; // never set: the readers rely on IsOk
    uint64_t m_Position = 0;
    uint64_t m_BufferStart = 0;
    uint64_t m_BufferLength = 0;
    uint8_t m_Buffer[kPageSize];
};
