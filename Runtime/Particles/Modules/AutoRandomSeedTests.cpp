// Systems of seed 0 take their seeds from one counter; its first seed is 4920, and a module's
// reset takes the system's own seed when it has one.
#include "Runtime/Particles/Modules/AutoRandomSeed.h"

#include <gtest/gtest.h>

#include "Runtime/Particles/Modules/EmissionModule.h"
#include "Runtime/Particles/Modules/InitialModule.h"

TEST(AutoRandomSeed, TheCounterStartsAt4920AndAdvancesBeforeEachUse)
{
    AutoRandomSeedCounter counter;
    EXPECT_EQ(counter.Next(), 4920u);
    EXPECT_EQ(counter.Next(), 4921u);
    EXPECT_EQ(counter.Next(), 4922u);
}

TEST(AutoRandomSeed, ResetSeedTakesTheSystemsSeedOrANewAutomaticOne)
{
    ParticleMainSettings settings;
    settings.randomSeed = 1234;
    InitialModule initial;
    EmissionModule emission;
    initial.ResetSeed(settings);
    emission.AwakeFromLoad(settings);
    XorShiftRandom expected(1234);
    EXPECT_EQ(initial.random.Get(), expected.Get());
    EXPECT_EQ(emission.random.x, 1234u);

    // Seed 0: every reset a seed of its own, from the process-wide counter.
    settings.randomSeed = 0;
    initial.ResetSeed(settings);
    emission.ResetSeed(settings);
    EXPECT_NE(initial.random.x, 0u);
    EXPECT_EQ(emission.random.x, initial.random.x + 1);
}
