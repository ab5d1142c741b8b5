// A fuzzing driver for the archive reader that builds with GCC: it replays a corpus of valid
// archives of every format (made by our writer and assembled by hand) and then a fixed number
// of deterministic mutations of them (flipped bytes, cut files, size and count fields set to
// extreme values). Every input must open or be refused with a result code, and every read of
// an opened archive must stay within its buffers; the sanitizer runs check the latter.
#include <random>

#include "Runtime/Files/Archive/ArchiveStorageReader.h"
#include "Runtime/Files/Archive/ArchiveTestSupport.h"
#include "Runtime/Files/FileOperations.h"
#include "Runtime/Files/MemoryFileSystem.h"
#include "Testing/LogCapture.h"

namespace
{
constexpr int kMutationsPerInput = 100;
constexpr const char* kFuzzPath = "mem:/fuzz/input.kolvi3d";

std::vector<Bytes> MakeCorpus(const std::string& folder)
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

// Opens the input and reads every node and the whole data range in uneven pieces.
void ExerciseReader(const Bytes& input)
{
    WriteBytesToFile(input.data(), input.size(), kFuzzPath);
    ArchiveStorageReader* reader = KV_NEW(ArchiveStorageReader, kMemFile);
    if (reader->Open(kFuzzPath, 0) == kArchiveResultOk)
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
}

// Values on the edges of the format: small counts, flag bits, sizes around the input's length
// and the stream window.
uint32_t InterestingValue(std::mt19937& random, size_t inputSize)
{
    const uint32_t values[] = {0, 1, 4, 5, 6, 7, 8, 0x40, 0x80, 0x7F, 0xFF, 0x100, 0xFFFF, uint32_t(inputSize),
                               uint32_t(inputSize) + 1, uint32_t(inputSize / 2), 0x20000, 0x20001};
    return values[random() % (sizeof(values) / sizeof(values[0]))];
}

Bytes Mutate(const Bytes& input, std::mt19937& random)
{
    Bytes mutated = input;
    switch (random() % 4)
    {
    case 0:
        for (int flips = 1 + int(random() % 4); flips > 0 && !mutated.empty(); --flips)
            mutated[random() % mutated.size()] ^= uint8_t(1u << (random() % 8));
        break;
    case 1:
        mutated.resize(random() % (mutated.size() + 1));
        break;
    case 2:
        if (mutated.size() >= 4)
        {
            const size_t position = random() % (mutated.size() - 3);
            const uint32_t value = InterestingValue(random, input.size());
            for (int i = 0; i < 4; ++i)
                mutated[position + size_t(i)] = uint8_t(value >> (24 - 8 * i));
        }
        break;
    default:
        if (!mutated.empty())
            mutated[random() % mutated.size()] = uint8_t(random());
        mutated.insert(mutated.begin() + std::ptrdiff_t(random() % mutated.size()), uint8_t(random()));
        break;
    }
    return mutated;
}

class ArchiveReaderFuzzTest : public FileSystemTest
{
};
} // namespace

TEST_F(ArchiveReaderFuzzTest, CorpusAndMutationsNeverBreakTheReader)
{
    GetFileSystem().AcquireMemoryFileSystem();
    ASSERT_TRUE(CreateDirectory("mem:/fuzz"));
    const std::vector<Bytes> corpus = MakeCorpus(m_Root);
    ASSERT_EQ(corpus.size(), 6u);
    LogCapture quiet;
    for (const Bytes& input : corpus)
    {
        WriteBytesToFile(input.data(), input.size(), kFuzzPath);
        ArchiveStorageReader* reader = KV_NEW(ArchiveStorageReader, kMemFile);
        EXPECT_EQ(reader->Open(kFuzzPath, 0), kArchiveResultOk) << "the corpus itself is valid";
        reader->Release();
        ExerciseReader(input);
    }
    std::mt19937 random(20261215);
    for (const Bytes& input : corpus)
    {
        for (int i = 0; i < kMutationsPerInput; ++i)
            ExerciseReader(Mutate(input, random));
    }
}
