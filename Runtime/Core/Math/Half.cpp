#include "Runtime/Core/Math/Half.h"

#include <bit>

void BuildFloatToHalfTables(FloatToHalfTables& tables)
{
    for (int index = 0; index < 256; ++index)
    {
        int e = index - 127;
        uint16_t base;
        uint8_t shift;
        if (e <= -25)
        {
            // Too small even for a half denormal: zero.
            base = 0;
            shift = 24;
        }
        else if (e <= -15)
        {
            // Half denormals: the implicit leading bit lands inside the 10-bit mantissa.
            base = uint16_t(0x0400 >> (-e - 14));
            shift = uint8_t(-e - 1);
        }
        else if (e <= 15)
        {
            base = uint16_t((e + 15) << 10);
            shift = 13;
        }
        else if (e <= 127)
        {
            // Too large: infinity.
            base = 0x7C00;
            shift = 24;
        }
        else
        {
            // Infinity and NaN keep the top of their mantissa.
            base = 0x7C00;
            shift = 13;
        }
        tables.base[index] = base;
        tables.shift[index] = shift;
    }
    tables.initialised = 1;
}

const FloatToHalfTables& GetFloatToHalfTables()
{
    static const FloatToHalfTables tables = [] {
        FloatToHalfTables built{};
        BuildFloatToHalfTables(built);
        return built;
    }();
    return tables;
}

uint16_t FloatToHalf(const FloatToHalfTables& tables, float value)
{
    uint32_t bits = std::bit_cast<uint32_t>(value);
    uint32_t exponent = (bits >> 23) & 0xFF;
    uint32_t mantissa = bits & 0x007FFFFF;
    uint32_t half = ((bits >> 16) & 0x8000) | (tables.base[exponent] + (mantissa >> tables.shift[exponent]));
    // A NaN whose set mantissa bits all lie below the half's ten would otherwise come out as
    // infinity; keep it a (quiet) NaN.
    if (exponent == 0xFF && mantissa != 0)
        half |= 0x0200;
    return uint16_t(half);
}

float HalfToFloat(uint16_t half)
{
    uint32_t sign = uint32_t(half & 0x8000) << 16;
    uint32_t exponent = (half >> 10) & 0x1F;
    uint32_t mantissa = half & 0x03FF;
    uint32_t bits;
    if (exponent == 0x1F)
        bits = sign | 0x7F800000 | (mantissa << 13);
    else if (exponent != 0)
        bits = sign | ((exponent + 112) << 23) | (mantissa << 13);
    else if (mantissa == 0)
        bits = sign;
    else
    {
        // Denormal: shift the leading bit up into the implicit position.
        int shift = std::countl_zero(uint16_t(mantissa)) - 5;
        bits = sign | (uint32_t(113 - shift) << 23) | ((mantissa << (13 + shift)) & 0x007FFFFF);
    }
    return std::bit_cast<float>(bits);
}
