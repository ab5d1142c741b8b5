/*
 * Checks that concurrent decodes give the same pixels as decodes on one thread. Each thread
 * decodes its own seeded random blocks into its own output, and once all are joined the same
 * inputs are decoded again for comparison.
 */
#include "Host/ASTCCodec/ASTCCodec.h"

#include <gtest/gtest.h>

#include <random>
#include <thread>
#include <vector>

namespace
{
// Divisible by 4, 6 and 8, so no block is cut: the inputs are 36, 16 and 9 blocks long.
constexpr int32_t kSide = 24;

std::vector<uint8_t> RandomBlocks(int32_t block, uint32_t seed)
{
    std::mt19937 random{seed};
    std::vector<uint8_t> bytes(ASTCImageByteCount(block, block, kSide, kSide));
    for (uint8_t& byte : bytes)
        byte = uint8_t(random());
    return bytes;
}

std::vector<uint8_t> Decode(int32_t block, const std::vector<uint8_t>& blocks)
{
    std::vector<uint8_t> pixels(size_t(kSide) * kSide * 4, 0);
    EXPECT_TRUE(ASTCDecompressImage(block, block, blocks.data(), blocks.size(), kSide, kSide, pixels.data(),
                                    size_t(kSide) * 4));
    return pixels;
}

// Threads that make the footprints' contexts together and then share them decode as one thread
// does afterwards.
TEST(ASTCCodecConcurrency, ThreadsSharingTheFootprintsDecodeAsOneThreadDoes)
{
    // Each footprint appears twice, so two threads compete to make and then use the same context.
    constexpr int32_t kFootprints[] = {4, 6, 4, 6, 8, 8};
    // The outputs are sized before the threads start, so each writes its own element and nothing
    // is reallocated.
    std::vector<std::vector<uint8_t>> inputs, outputs(std::size(kFootprints));
    for (size_t i = 0; i < std::size(kFootprints); ++i)
        inputs.push_back(RandomBlocks(kFootprints[i], uint32_t(i)));
    std::vector<std::thread> threads;
    for (size_t i = 0; i < std::size(kFootprints); ++i)
        threads.emplace_back([&, i] {
            for (int32_t round = 0; round < 4; ++round)
                outputs[i] = Decode(kFootprints[i], inputs[i]);
        });
    for (std::thread& thread : threads)
        thread.join();
    for (size_t i = 0; i < std::size(kFootprints); ++i)
        EXPECT_EQ(outputs[i], Decode(kFootprints[i], inputs[i])) << i;
}
} // namespace
