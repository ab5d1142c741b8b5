// A fuzzing driver for the archive reader that builds with GCC: it replays a corpus of valid
// archives of every format (ArchiveFuzzSupport.h) and then a fixed number of deterministic
// mutations of them (flipped bytes, cut files, size and count fields set to
// extreme values). Every input must open or be refused with a result code, and every read of
// an opened archive must stay within its buffers; the sanitizer runs check the latter.
#include <random>

#include "Runtime/Files/Archive/ArchiveFuzzSupport.h"
#include "Runtime/Files/FileOperations.h"
#include "Runtime/Files/MemoryFileSystem.h"
#include "Testing/LogCapture.h"

namespace
{
constexpr int kMutationsPerInput = 100;
constexpr const char* kFuzzPath = "mem:/fuzz/input.kolvi3d";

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
    const std::vector<Bytes> corpus = MakeArchiveReaderCorpus(m_Root);
    ASSERT_EQ(corpus.size(), 6u);
    LogCapture quiet;
    for (const Bytes& input : corpus)
    {
        WriteBytesToFile(input.data(), input.size(), kFuzzPath);
        EXPECT_EQ(ExerciseArchiveReader(kFuzzPath), kArchiveResultOk) << "the corpus itself is valid";
    }
    std::mt19937 random(20261215);
    for (const Bytes& input : corpus)
    {
        for (int i = 0; i < kMutationsPerInput; ++i)
        {
            const Bytes mutated = Mutate(input, random);
            WriteBytesToFile(mutated.data(), mutated.size(), kFuzzPath);
            ExerciseArchiveReader(kFuzzPath);
        }
    }
}
