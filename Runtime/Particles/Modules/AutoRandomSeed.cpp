/*
 * Draws automatic seeds from one function-local counter that all callers share.
 */
#include "Runtime/Particles/Modules/AutoRandomSeed.h"

uint32_t NextAutoRandomSeed()
{
    static AutoRandomSeedCounter counter;
    return counter.Next();
}
