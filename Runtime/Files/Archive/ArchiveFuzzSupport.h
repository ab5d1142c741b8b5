#pragma once
// What the archive reader's fuzzing drivers share: a corpus of valid archives of every format
// (made by our writer and assembled by hand) and the walk that opens an input and reads every
// node and the whole data range in uneven pieces.
#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/Files/Archive/ArchiveStorageReader.h"
#include "Runtime/Files/Archive/ArchiveTestSupport.h"

// The folder takes the archives the writer makes on its way to the corpus.
inline std::vector<Bytes> MakeArchiveReaderCorpus(const std::string& folder)
{
    std::vector<Bytes> corpus;
    const Bytes mixed = MakeMixedBytes(5000, 17);
    const std::vector<TestNode> nodes = {{"a", Bytes(mixed.begin(), mixed.begin() + 3000)},
                                         {"dir/b", Bytes(mixed.begin() + 3000, mixed.end())}};
    for (const bool blockInfoFirst : {false, true})
    {
        const std::string path = folder + "/written" + std::to_string(blockInfoFirst) + ".kolvi3d";
        if (WriteTestArchive(path, nodes, kCompressionLz4, 1024, blockInfoFirst))
            corpus.push_back(ReadDiskFile(path));
    }
    const Bytes lzma = EncodeLzmaBlock(mixed);
    const ByteBuilder info = OneBlockInfo(uint32_t(mixed.size()), uint32_t(lzma.size()),
                                          uint16_t(kCompressionLzma | uint32_t(kArchiveBlockStreamed)), "s");
    ByteBuilder streamed = CurrentHeader(6, uint32_t(info.Size()), uint32_t(info.Size()), kArchiveBlockInfoHasDirectory);
    corpus.push_back(streamed.Raw(info.Get()).Raw(lzma).Get());
    const Bytes wholeInfo = Lz4Compress(OneBlockInfo(uint32_t(mixed.size()), uint32_t(lzma.size()), kCompressionLzma, "w").Get());
    ByteBuilder whole = CurrentHeader(6, uint32_t(wholeInfo.size()), uint32_t(info.Size()), kArchiveBlockInfoHasDirectory | 2);
    corpus.push_back(whole.Raw(wholeInfo).Raw(lzma).Get());
    const Bytes legacy = LegacyData({{"mainData", Bytes(mixed.begin(), mixed.begin() + 800)}, {"x.resource", {1, 2, 3}}});
    const Bytes legacyLzma = EncodeLzmaBlock(legacy);
    Bytes legacyStored(legacyLzma.begin(), legacyLzma.begin() + 5);
    legacyStored.insert(legacyStored.end(), 8, 0);
    legacyStored.insert(legacyStored.end(), legacyLzma.begin() + 5, legacyLzma.end());
    corpus.push_back(LegacyArchive("KolviWeb", legacyStored, uint32_t(legacyStored.size()), uint32_t(legacy.size())));
    corpus.push_back(LegacyArchive("KolviRaw", legacy, uint32_t(legacy.size()), uint32_t(legacy.size())));
    return corpus;
}

// Opens the archive at the path and reads every node and the whole data range in uneven
// pieces; answers the open result.
inline int ExerciseArchiveReader(const char* path)
{
    ArchiveStorageReader* reader = KV_NEW(ArchiveStorageReader, kMemFile);
    const int result = reader->Open(path, 0);
    if (result == kArchiveResultOk)
    {
        Bytes buffer(3000);
        uint64_t got = 0;
        for (const ArchiveNode& node : reader->GetNodes())
            reader->Read(node.offset, std::min<uint64_t>(node.size, buffer.size()), buffer.data(), &got);
        const uint64_t length = std::min<uint64_t>(reader->GetDataLength(), 1u << 16);
        for (uint64_t position = 0; position < length; position += 2999)
            reader->Read(position, buffer.size(), buffer.data(), &got);
        reader->ReleaseFile();
    }
    reader->Release();
    return result;
}
