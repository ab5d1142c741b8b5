#pragma once
// The engine's integer draws for the roulette's unit tests, which run without the engine: each
// draw steps once through the range, so a run of draws reaches every value.
#include <cstdint>

#include "Host/ScriptRuntime/Core/ICall.h"

namespace Roulette::Testing
{
inline uint32_t g_Draws = 0;

inline int32_t StepRange(int32_t min, int32_t max)
{
    return max > min ? min + int32_t(g_Draws++ % uint32_t(max - min)) : min;
}

inline void InstallStepDraws()
{
    sr::RegisterInternalCall("KolviEngine.Random::RandomRangeInt", &StepRange);
    g_Draws = 0;
}
} // namespace Roulette::Testing
