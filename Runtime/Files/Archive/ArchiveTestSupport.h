#pragma once
// Archive fixtures built in code: archives written by our writer from named byte ranges, and
// a builder for hand-assembled archive bytes that pins the format independently of the writer.
#include <lzma.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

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
