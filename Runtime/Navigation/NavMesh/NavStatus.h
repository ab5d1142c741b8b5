#pragma once
// The result word of the navigation mesh and its queries. The mesh layer never logs: callers
// read these words (and the navigation manager turns them into messages).
#include <cstdint>

using NavStatus = uint32_t;

constexpr NavStatus NavStatusFailed = 0x80000000u;
constexpr NavStatus NavStatusSucceeded = 0x40000000u;
constexpr NavStatus NavStatusRunning = 0x20000000u;

// Detail bits, OR-ed into one of the three above; they live in the low 24 bits.
constexpr NavStatus NavStatusBadMagic = 0x1u;
constexpr NavStatus NavStatusBadVersion = 0x2u;
constexpr NavStatus NavStatusNoMemory = 0x4u;
constexpr NavStatus NavStatusBadParam = 0x8u;
constexpr NavStatus NavStatusBufferFull = 0x10u;
constexpr NavStatus NavStatusNodesExhausted = 0x20u;
constexpr NavStatus NavStatusPartial = 0x40u;

constexpr bool NavStatusIsFailure(NavStatus status)
{
    return (status & NavStatusFailed) != 0;
}