// The kit's own memory goes through the installed callbacks by kind, and every block goes back
// through the callbacks that gave it.
#include "Host/SoundKit/KitMemory.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

#include "Host/SoundKit/SoundSystem.h"
#include "Host/SoundKit/WaveFile.h"

namespace soundkit {
namespace {

// Bytes given and blocks outstanding per kind.
std::array<size_t, 4> g_Given;
// Signed, so a release counted under the wrong kind shows as a negative count instead of wrapping
// round.
std::array<int64_t, 4> g_Outstanding;

void* CountedAllocate(size_t bytes, MemoryType type)
{
    g_Given[type] += bytes;
    ++g_Outstanding[type];
    return std::malloc(bytes ? bytes : 1);
}

void CountedRelease(void* block, MemoryType type)
{
    --g_Outstanding[type];
    std::free(block);
}

constexpr MemoryCallbacks kCounted{&CountedAllocate, &CountedRelease};

class KitMemoryTest : public ::testing::Test
{
protected:
    // Runs before each test's body, so containers made there pick up the counting callbacks when
    // they are constructed.
    KitMemoryTest()
    {
        g_Given = {};
        g_Outstanding = {};
        SetMemoryCallbacks(&kCounted);
    }
    ~KitMemoryTest() override { SetMemoryCallbacks(nullptr); }
};

TEST_F(KitMemoryTest, SamplesStreamsAndMixBlocksAreAllocatedByTheirKind)
{
    {
        // The inner scope destroys the system and both sounds before the outstanding blocks are
        // counted below.
        System system;
        auto sample = system.CreateSound(SoundInfo{2, 44100, kFormatPCM16, 4000, false});
        EXPECT_GE(g_Given[kMemorySample], 4000u);

        const std::vector<uint8_t> wave = EncodeWave16(1, 44100, std::vector<float>(44100, 0.25f));
        std::shared_ptr<Sound> streamed;
        CreateSoundInfo memory{uint32_t(wave.size())};
        ASSERT_EQ(system.CreateSound(reinterpret_cast<const char*>(wave.data()), kModeOpenMemory | kModeStream,
                                     &memory, streamed),
                  kOk);
        ASSERT_TRUE(system.PlaySound(streamed, false));
        EXPECT_GE(g_Given[kMemoryStream], size_t(SoundStream::kBufferBytes) - 2);
        system.Update(0.1);
        // One block of 1,024 stereo float frames is 1,024 * 2 * 4 = 8,192 bytes.
        EXPECT_GE(g_Given[kMemoryDSP], 1024u * 2 * sizeof(float));
    }
    for (const int64_t outstanding : g_Outstanding)
        EXPECT_EQ(outstanding, 0);
}

TEST_F(KitMemoryTest, ABlockGoesBackWhereItCameFromAfterOthersAreInstalled)
{
    auto sound = std::make_shared<Sound>(SoundInfo{1, 8000, kFormatPCM8, 100, false});
    EXPECT_EQ(g_Outstanding[kMemorySample], 1);
    // The first sound keeps the counting callbacks its allocator stored, while the second takes
    // the C heap. If the first were released to the heap, its count would stay at 1. If the second
    // were released through the counting callbacks, the count would end at -1. The given bytes
    // stay at 100 because the second sound's 100 are never counted.
    SetMemoryCallbacks(nullptr);
    auto other = std::make_shared<Sound>(SoundInfo{1, 8000, kFormatPCM8, 100, false});
    sound.reset();
    other.reset();
    EXPECT_EQ(g_Outstanding[kMemorySample], 0);
    EXPECT_EQ(g_Given[kMemorySample], 100u);
}

} // namespace
} // namespace soundkit
