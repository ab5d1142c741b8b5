/*
 * Builds input for an archive conversion and answers the converter's callbacks, so a test can run
 * a whole conversion in memory up to its output file. The archive comes back as plain bytes that a
 * caller can feed in pieces of any size.
 */
#pragma once
// Fixtures of the converter tests and benchmarks: a current-format archive holding the nodes in
// one streamed LZMA block, assembled by hand (our writer compresses only with LZ4), and a
// listener that chooses the output the way the bundle loads do.
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Files/Archive/ArchiveTestSupport.h"
#include "Runtime/Files/Bundles/ArchiveStorageConverter.h"

inline Bytes MakeStreamedLzmaArchive(const std::vector<TestNode>& nodes)
{
    Bytes data;
    for (const TestNode& node : nodes)
        data.insert(data.end(), node.bytes.begin(), node.bytes.end());
    const Bytes block = EncodeLzmaBlock(data);
    ByteBuilder info;
    // One block covers all nodes, so its uncompressed size is that of the joined data.
    info.Zeros(16).U32(1).U32(uint32_t(data.size())).U32(uint32_t(block.size()));
    info.U16(uint16_t(kCompressionLzma | uint32_t(kArchiveBlockStreamed))).U32(uint32_t(nodes.size()));
    uint64_t offset = 0;
    for (const TestNode& node : nodes)
    {
        // Offsets count in the uncompressed data: nodes of 300 and 50 bytes start at 0 and 300.
        info.U64(offset).U64(node.bytes.size()).U32(node.flags).Text(node.path);
        offset += node.bytes.size();
    }
    const uint32_t infoSize = uint32_t(info.Size());
    // The header holds the size of the whole archive, itself included, so its length is measured
    // first on one filled with zeros.
    const uint64_t headerSize = CurrentHeader(6, 0, 0, 0).Size();
    // The info is stored uncompressed, hence the same size twice.
    ByteBuilder archive = CurrentHeader(6, infoSize, infoSize, kArchiveBlockInfoHasDirectory,
                                        headerSize + infoSize + block.size());
    archive.Raw(info.Get()).Raw(block);
    return archive.Get();
}

class OutputChoosingListener : public IArchiveStorageConverterListener
{
public:
    OutputChoosingListener(std::string path, uint32_t compression, uint32_t blockSize)
        : m_Path(std::move(path)), m_Compression(compression), m_BlockSize(blockSize)
    {
    }

    bool OnArchiveHeaderParsed(ArchiveStorageConverter& converter, ArchiveStorageReader&) override
    {
        ++headerCalls;
        // When acceptHeader is false, no output is begun.
        return acceptHeader && converter.BeginOutput(m_Path.c_str(), m_Compression, m_BlockSize);
    }
    bool OnArchiveDirectoryParsed(ArchiveStorageConverter& converter, ArchiveStorageReader&) override
    {
        ++directoryCalls;
        nodesAtDirectory = converter.GetNodes() ? converter.GetNodes()->size() : 0;
        return true;
    }

    int headerCalls = 0;
    int directoryCalls = 0;
    size_t nodesAtDirectory = 0;
    bool acceptHeader = true;

private:
    std::string m_Path;
    uint32_t m_Compression;
    uint32_t m_BlockSize;
};
