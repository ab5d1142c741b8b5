#pragma once
// Archive fixtures built in code: archives written by our writer from named byte ranges, and
// a builder for hand-assembled archive bytes that pins the format independently of the writer.
#include <lz4.h>
#include <lzma.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Files/Archive/ArchiveStorageWriter.h"
#include "Runtime/Files/FilesTestSupport.h"

struct TestNode
{
    std::string path;
    Bytes bytes;
    uint32_t flags = kArchiveNodeSerializedFile;
};

// Writes the nodes back to back as chunked blocks of the compression and size.
inline bool WriteTestArchive(const std::string& path, const std::vector<TestNode>& nodes, uint32_t compression,
                             uint32_t blockSize, bool blockInfoFirst = false, uint32_t* crc = nullptr)
{
    ArchiveStorageWriter writer;
    if (!writer.Open(path.c_str(), blockInfoFirst, false) || !writer.BeginChunkedBlocks(compression, 5, blockSize))
        return false;
    uint64_t offset = 0;
    for (const TestNode& node : nodes)
    {
        if (!writer.AddData(node.bytes.data(), node.bytes.size()) ||
            !writer.AddNode(node.path.c_str(), node.flags, offset, node.bytes.size()))
            return false;
        offset += node.bytes.size();
    }
    return writer.Finish(crc);
}

// The most bytes the allocator behind a label has held at once, so that a test can show that a
// corrupt size field made no room for what it names.
inline uint64_t PeakBytesOf(MemoryLabel label)
{
    const BaseAllocator* allocator = GetMemoryManager().GetAllocator(label);
    return allocator ? allocator->GetPeakAllocatedMemorySize() : 0;
}

// Well below any size a corrupt field names, well above what a small fixture needs.
constexpr uint64_t kSmallFixtureBytes = 64ull << 20;

// Big-endian byte assembly.
class ByteBuilder
{
public:
    ByteBuilder& U8(uint8_t value)
    {
        m_Bytes.push_back(value);
        return *this;
    }
    ByteBuilder& U16(uint16_t value) { return U8(uint8_t(value >> 8)).U8(uint8_t(value)); }
    ByteBuilder& U32(uint32_t value) { return U16(uint16_t(value >> 16)).U16(uint16_t(value)); }
    ByteBuilder& U64(uint64_t value) { return U32(uint32_t(value >> 32)).U32(uint32_t(value)); }
    ByteBuilder& Text(const std::string& text)
    {
        m_Bytes.insert(m_Bytes.end(), text.begin(), text.end());
        return U8(0);
    }
    ByteBuilder& Raw(const Bytes& bytes)
    {
        m_Bytes.insert(m_Bytes.end(), bytes.begin(), bytes.end());
        return *this;
    }
    ByteBuilder& Zeros(size_t count)
    {
        m_Bytes.insert(m_Bytes.end(), count, 0);
        return *this;
    }
    size_t Size() const { return m_Bytes.size(); }
    void PatchU32(size_t position, uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            m_Bytes[position + size_t(i)] = uint8_t(value >> (24 - 8 * i));
    }
    const Bytes& Get() const { return m_Bytes; }

private:
    Bytes m_Bytes;
};

// An LZMA block as archives store it: 5 property bytes, then the raw stream, with or without
// its end mark.
inline Bytes EncodeLzmaBlock(const Bytes& data, bool withEndMark = true)
{
    lzma_options_lzma options;
    lzma_lzma_preset(&options, 1);
    options.ext_flags = 0;
    lzma_filter filters[2] = {{withEndMark ? LZMA_FILTER_LZMA1 : LZMA_FILTER_LZMA1EXT, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    Bytes block(5);
    if (lzma_properties_encode(&filters[0], block.data()) != LZMA_OK)
        return {};
    lzma_stream stream = LZMA_STREAM_INIT;
    if (lzma_raw_encoder(&stream, filters) != LZMA_OK)
        return {};
    Bytes out(data.size() + data.size() / 2 + 1024);
    stream.next_in = data.data();
    stream.avail_in = data.size();
    stream.next_out = out.data();
    stream.avail_out = out.size();
    const lzma_ret result = lzma_code(&stream, LZMA_FINISH);
    out.resize(stream.total_out);
    lzma_end(&stream);
    if (result != LZMA_STREAM_END)
        return {};
    block.insert(block.end(), out.begin(), out.end());
    return block;
}

// A current header; block info uncompressed right after it.
inline ByteBuilder CurrentHeader(uint32_t version, uint32_t compressedInfo, uint32_t uncompressedInfo, uint32_t flags,
                          uint64_t fileSize = 0)
{
    ByteBuilder bytes;
    bytes.Text("KolviFS").U32(version).Text("5.x.x").Text("test").U64(fileSize).U32(compressedInfo).U32(uncompressedInfo).U32(flags);
    return bytes;
}

// Block info with one block and one node covering it.
inline ByteBuilder OneBlockInfo(uint32_t uncompressed, uint32_t compressed, uint16_t flags, const std::string& node)
{
    ByteBuilder info;
    info.Zeros(16).U32(1).U32(uncompressed).U32(compressed).U16(flags).U32(1).U64(0).U64(uncompressed).U32(4).Text(node);
    return info;
}

inline Bytes Lz4Compress(const Bytes& data)
{
    Bytes out(size_t(LZ4_compressBound(int(data.size()))));
    const int size = LZ4_compress_default(reinterpret_cast<const char*>(data.data()), reinterpret_cast<char*>(out.data()),
                                          int(data.size()), int(out.size()));
    out.resize(size_t(size));
    return out;
}

// The directory at the start of a legacy archive's data.
inline Bytes LegacyData(const std::vector<std::pair<std::string, Bytes>>& files)
{
    ByteBuilder directory;
    uint32_t directorySize = 4;
    for (const auto& [path, bytes] : files)
        directorySize += uint32_t(path.size() + 1 + 8);
    directory.U32(uint32_t(files.size()));
    uint32_t offset = directorySize;
    for (const auto& [path, bytes] : files)
    {
        directory.Text(path).U32(offset).U32(uint32_t(bytes.size()));
        offset += uint32_t(bytes.size());
    }
    for (const auto& file : files)
        directory.Raw(file.second);
    return directory.Get();
}

// A legacy "KolviWeb" or "KolviRaw" file of version 3 around stored block bytes.
inline Bytes LegacyArchive(const char* signature, const Bytes& block, uint32_t compressedSize, uint32_t uncompressedSize)
{
    ByteBuilder header;
    header.Text(signature).U32(3).Text("5.x.x").Text("old").U32(0);
    const size_t headerSizeField = header.Size();
    header.U32(0).U32(1).U32(1).U32(compressedSize).U32(uncompressedSize).U32(0).U32(0);
    header.PatchU32(headerSizeField, uint32_t(header.Size()));
    header.Raw(block);
    return header.Get();
}
