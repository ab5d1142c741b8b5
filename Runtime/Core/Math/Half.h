#pragma once
// 16-bit IEEE half floats, made by the table method: the float's 8-bit exponent selects a base
// value and a mantissa shift; the mantissa's dropped bits are truncated, not rounded.
#include <cstdint>

struct FloatToHalfTables
{
    uint16_t base[256];
    uint8_t shift[256];
    uint8_t initialised;
};

// Fills both tables and then sets the initialised byte to 1.
void BuildFloatToHalfTables(FloatToHalfTables& tables);

// The process-wide tables, built once on first use (thread-safe).
const FloatToHalfTables& GetFloatToHalfTables();

// The sign moved to bit 15, plus base[exponent] + (mantissa >> shift[exponent]).
uint16_t FloatToHalf(const FloatToHalfTables& tables, float value);

inline uint16_t FloatToHalf(float value)
{
    return FloatToHalf(GetFloatToHalfTables(), value);
}

// Exact decoding: denormals, infinities and NaNs are kept.
float HalfToFloat(uint16_t half);
