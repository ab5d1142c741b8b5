#pragma once
// The engine's 8-byte time stamp: a count of seconds (since 1970-01-01 for file times) split into
// bits 32-47 and bits 0-31, with a 16-bit field between them that is always written as 0. Bits
// above 47 are not kept. A cleared stamp is all zero.
#include <cstddef>
#include <cstdint>

struct DateTime
{
    uint16_t secondsHigh = 0;
    uint16_t reserved = 0;
    uint32_t secondsLow = 0;

    static DateTime FromSeconds(uint64_t seconds)
    {
        DateTime stamp;
        stamp.secondsHigh = uint16_t(seconds >> 32);
        stamp.secondsLow = uint32_t(seconds);
        return stamp;
    }
    bool IsZero() const { return secondsHigh == 0 && reserved == 0 && secondsLow == 0; }
    uint64_t Seconds() const { return (uint64_t(secondsHigh) << 32) | secondsLow; }
};

static_assert(sizeof(DateTime) == 8 && offsetof(DateTime, reserved) == 2 && offsetof(DateTime, secondsLow) == 4,
              "the stamp's layout is kept in stored records");
