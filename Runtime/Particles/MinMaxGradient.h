#pragma once
// A colour property of the particle modules: a colour, a gradient over normalized time, a random
// colour between two, or a random colour between two gradients. Colours are mixed and modulated
// byte by byte in integer arithmetic.
#include <cstdint>

#include "Runtime/Core/Math/Gradient.h"

// The numbers are stored in files; a stored number outside them behaves as kMinMaxColor.
enum MinMaxGradientState : int16_t
{
    kMinMaxColor = 0,
    kMinMaxGradient = 1,
    kMinMaxTwoColors = 2,
    kMinMaxTwoGradients = 3,
};

// Per byte lo + floor((hi - lo) b / 256): b = 0 gives lo, b = 255 slightly less than hi.
ColorRGBA32 MixColor(ColorRGBA32 lo, ColorRGBA32 hi, uint8_t b);
// Per byte floor(c (m + 1) / 256): a factor of 255 keeps the byte, 0 clears it.
ColorRGBA32 ModulateColor(ColorRGBA32 color, ColorRGBA32 factor);
// The gradient's colour at t, clamped to [0, 1] and rounded to its 16-bit time.
ColorRGBA32 EvaluateGradient(const Gradient& gradient, float t);

// The baked gradient's colour at t, clamped to [0, 1] and rounded to its 16-bit time; fewer than
// two baked times give opaque white.
ColorRGBA32 EvaluateBakedGradient(const BakedGradient& gradient, float t);

// The gradients a colour module bakes once per update before its particle loop.
struct CompiledMinMaxGradient
{
    BakedGradient maxGradient;
    // Baked in kMinMaxTwoGradients only.
    BakedGradient minGradient;
};

class MinMaxGradient
{
public:
    static const char* GetTypeString() { return "MinMaxGradient"; }
    // "maxGradient", "minGradient", "minColor", "maxColor", "minMaxState" (aligned after).
    // Defined in MinMaxTransfers.h.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // The colour at normalized time t for the particle's random byte b.
    ColorRGBA32 Evaluate(float t, uint8_t b) const;
    // Each particle's colour between lo and hi.
    void SetTwoColors(ColorRGBA32 lo, ColorRGBA32 hi)
    {
        minMaxState = kMinMaxTwoColors;
        minColor = lo;
        maxColor = hi;
    }
    void Compile(CompiledMinMaxGradient& out) const;
    // Calls loop with an evaluator of (t, b) fixed to the mode, reading the compiled gradients,
    // chosen once here so that a particle loop makes no mode test.
    template <class Loop>
    void WithEvaluator(const CompiledMinMaxGradient& compiled, Loop&& loop) const
    {
        switch (minMaxState)
        {
            case kMinMaxGradient:
                loop([&compiled](float t, uint8_t) { return EvaluateBakedGradient(compiled.maxGradient, t); });
                return;
            case kMinMaxTwoColors:
                loop([lo = minColor, hi = maxColor](float, uint8_t b) { return MixColor(lo, hi, b); });
                return;
            case kMinMaxTwoGradients:
                loop([&compiled](float t, uint8_t b) {
                    return MixColor(EvaluateBakedGradient(compiled.minGradient, t),
                                    EvaluateBakedGradient(compiled.maxGradient, t), b);
                });
                return;
            default:
                loop([color = maxColor](float, uint8_t) { return color; });
        }
    }
    bool UsesRandomByte() const { return minMaxState == kMinMaxTwoColors || minMaxState == kMinMaxTwoGradients; }

    Gradient maxGradient;
    Gradient minGradient;
    ColorRGBA32 minColor{255, 255, 255, 255};
    ColorRGBA32 maxColor{255, 255, 255, 255};
    int16_t minMaxState = kMinMaxColor;
};
