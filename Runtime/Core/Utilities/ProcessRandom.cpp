/*
 * Holds one generator; every caller advances the same shared state.
 */
#include "Runtime/Core/Utilities/ProcessRandom.h"

#include <ctime>

namespace
{
Rand g_ProcessRandom(uint32_t(std::time(nullptr)));
}

Rand& GetProcessRandom()
{
    return g_ProcessRandom;
}
