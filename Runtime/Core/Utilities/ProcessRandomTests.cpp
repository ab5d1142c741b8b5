/*
 * Pins the generator's seeding and output to fixed words, then shows that the sequence depends on
 * the seed alone.
 */
#include "Runtime/Core/Utilities/ProcessRandom.h"

#include <gtest/gtest.h>

#include <ctime>

namespace
{
// Expected words computed apart from this code from the seeding and step rules.
TEST(Rand, SeedDerivesTheOtherWordsAndStepsAreXorshift128)
{
    Rand random(1234567890u);
    EXPECT_EQ(random.x, 1234567890u);
    EXPECT_EQ(random.y, 1234567890u * 1812433253u + 1);
    const uint32_t expected[5] = {0xae69b4ab, 0x2e709e1b, 0x7e06c2c2, 0xaca459ef, 0x4f8b6c3c};
    for (uint32_t value : expected)
        EXPECT_EQ(random.Get(), value);
}

TEST(Rand, TheSameSecondGivesTheSameSequence)
{
    // The clock is read once, so a and b cannot get different seconds.
    const uint32_t second = uint32_t(std::time(nullptr));
    Rand a(second), b(second);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(a.Get(), b.Get());
    Rand c(second + 1);
    // A fresh generator is needed, as a and b have moved on.
    EXPECT_NE(Rand(second).Get(), c.Get());
}
} // namespace
