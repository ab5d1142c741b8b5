#pragma once
// The wheel's own ease functions for `SimpleTween`: each takes a start, an end and a time t (0 to
// 1 over the tween) and gives the value between. The back and elastic curves leave the span on the
// way; the last step of a tween may pass t = 1 a little, which they take as it comes. Any thread.
#include <numbers>

namespace AnimalWheel
{
using EaseFunction = float (*)(float start, float end, float t);

struct EaseLibrary
{
    static float Linear(float start, float end, float t);
    // The short way round through 0/360 when the two angles lie more than half a turn apart.
    static float AngleLerp(float start, float end, float t);
    static float Spring(float start, float end, float t);
    static float InQuad(float start, float end, float t);
    static float OutQuad(float start, float end, float t);
    static float InOutQuad(float start, float end, float t);
    static float InCubic(float start, float end, float t);
    static float OutCubic(float start, float end, float t);
    static float InOutCubic(float start, float end, float t);
    static float InQuart(float start, float end, float t);
    static float OutQuart(float start, float end, float t);
    static float InOutQuart(float start, float end, float t);
    static float InQuint(float start, float end, float t);
    static float OutQuint(float start, float end, float t);
    static float InOutQuint(float start, float end, float t);
    static float InSine(float start, float end, float t);
    static float OutSine(float start, float end, float t);
    static float InOutSine(float start, float end, float t);
    static float InExpo(float start, float end, float t);
    static float OutExpo(float start, float end, float t);
    static float InOutExpo(float start, float end, float t);
    static float InCirc(float start, float end, float t);
    static float OutCirc(float start, float end, float t);
    static float InOutCirc(float start, float end, float t);
    static float InBounce(float start, float end, float t);
    static float OutBounce(float start, float end, float t);
    static float InOutBounce(float start, float end, float t);
    static float InBack(float start, float end, float t);
    static float OutBack(float start, float end, float t);
    static float InOutBack(float start, float end, float t);
    // A decaying shake of the amplitude, at rest at both ends.
    static float Punch(float amplitude, float t);
    static float InElastic(float start, float end, float t);
    static float OutElastic(float start, float end, float t);
    static float InOutElastic(float start, float end, float t);

    // What `SimpleTween` eases with until told otherwise.
    static constexpr EaseFunction kDefault = &Linear;
};
} // namespace AnimalWheel
