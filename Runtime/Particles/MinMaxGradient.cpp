#include "Runtime/Particles/MinMaxGradient.h"

namespace
{
// Arithmetic shifts floor negative differences, as the mix asks.
uint8_t MixByte(uint8_t lo, uint8_t hi, int32_t b)
{
    return uint8_t(int32_t(lo) + (((int32_t(hi) - int32_t(lo)) * b) >> 8));
}

uint8_t ModulateByte(uint8_t c, uint8_t m)
{
    return uint8_t((uint32_t(c) * (uint32_t(m) + 1)) >> 8);
}
} // namespace

ColorRGBA32 MixColor(ColorRGBA32 lo, ColorRGBA32 hi, uint8_t b)
{
    return ColorRGBA32(MixByte(lo.r, hi.r, b), MixByte(lo.g, hi.g, b), MixByte(lo.b, hi.b, b), MixByte(lo.a, hi.a, b));
}

ColorRGBA32 ModulateColor(ColorRGBA32 color, ColorRGBA32 factor)
{
    return ColorRGBA32(ModulateByte(color.r, factor.r), ModulateByte(color.g, factor.g),
                       ModulateByte(color.b, factor.b), ModulateByte(color.a, factor.a));
}

ColorRGBA32 EvaluateGradient(const Gradient& gradient, float t)
{
    // Not-a-number and negative times are time 0.
    const uint16_t time = t > 1.0f ? uint16_t(65535) : t > 0.0f ? uint16_t(t * 65535.0f + 0.5f) : uint16_t(0);
    return gradient.EvaluateFixed(time);
}

ColorRGBA32 MinMaxGradient::Evaluate(float t, uint8_t b) const
{
    switch (minMaxState)
    {
        case kMinMaxGradient:
            return EvaluateGradient(maxGradient, t);
        case kMinMaxTwoColors:
            return MixColor(minColor, maxColor, b);
        case kMinMaxTwoGradients:
            return MixColor(EvaluateGradient(minGradient, t), EvaluateGradient(maxGradient, t), b);
        default:
            return maxColor;
    }
}

void MinMaxGradient::Compile(CompiledMinMaxGradient& out) const
{
    maxGradient.Bake(out.maxGradient);
    if (minMaxState == kMinMaxTwoGradients)
        minGradient.Bake(out.minGradient);
}
