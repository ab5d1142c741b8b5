/*
 * Turns a normalized time and a random byte into a colour, using integer arithmetic on 8-bit
 * channels. Times become 16-bit fixed point first, so keyed and baked gradients are sampled on the
 * same scale. Evaluation picks colours by mode and mixes the two-sided modes by the byte;
 * compiling bakes the gradients for lookup by segment.
 */
#include "Runtime/Particles/MinMaxGradient.h"

#include <algorithm>

namespace
{
// Arithmetic shifts floor negative differences, as the mix asks.
uint8_t MixByte(uint8_t lo, uint8_t hi, int32_t b)
{
    // From 10 to 5 at b = 128: -640 >> 8 is -3, giving 7. A weight of 255 stops just short of hi
    // (0 to 255 gives 254); 256 reaches it.
    return uint8_t(int32_t(lo) + (((int32_t(hi) - int32_t(lo)) * b) >> 8));
}

uint8_t ModulateByte(uint8_t c, uint8_t m)
{
    // The + 1 makes a factor of 255 leave the channel unchanged: c * 256 >> 8 is c. A factor of 0
    // still gives 0.
    return uint8_t((uint32_t(c) * (uint32_t(m) + 1)) >> 8);
}

// Not-a-number and negative times are time 0.
uint16_t GradientTime(float t)
{
    return t > 1.0f ? uint16_t(65535) : t > 0.0f ? uint16_t(t * 65535.0f + 0.5f) : uint16_t(0);
}

ColorRGBA32 Unpack(uint32_t packed)
{
    return ColorRGBA32(uint8_t(packed), uint8_t(packed >> 8), uint8_t(packed >> 16), uint8_t(packed >> 24));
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
    return gradient.EvaluateFixed(GradientTime(t));
}

ColorRGBA32 EvaluateBakedGradient(const BakedGradient& gradient, float t)
{
    // A stored count is bounded by the table it indexes.
    const uint32_t count = std::min<uint32_t>(gradient.count, 2 * kGradientMaxKeys);
    if (count < 2)
        return ColorRGBA32(255, 255, 255, 255);
    // Holds the end colours outside the keys and keeps the unsigned subtraction below from
    // wrapping. The key times must ascend.
    const uint32_t time = std::clamp<uint32_t>(GradientTime(t), gradient.times[0], gradient.times[count - 1]);
    uint32_t j = 0;
    // Stops at the last segment at the latest, so j + 1 stays a valid key.
    while (j + 2 < count && gradient.times[j + 1] < time)
        ++j;
    const uint32_t fraction = (gradient.reciprocals[j] * (time - gradient.times[j])) >> 16;
    // 0..256, 256 giving the end colour.
    const int32_t f = int32_t(std::min<uint32_t>(fraction, 256));
    const ColorRGBA32 start = Unpack(gradient.colors[j]);
    const ColorRGBA32 end = Unpack(gradient.colors[j + 1]);
    return ColorRGBA32(MixByte(start.r, end.r, f), MixByte(start.g, end.g, f), MixByte(start.b, end.b, f),
                       MixByte(start.a, end.a, f));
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

// In modes other than two gradients out.minGradient is left untouched, so its contents mean
// nothing there.
void MinMaxGradient::Compile(CompiledMinMaxGradient& out) const
{
    maxGradient.Bake(out.maxGradient);
    if (minMaxState == kMinMaxTwoGradients)
        minGradient.Bake(out.minGradient);
}
