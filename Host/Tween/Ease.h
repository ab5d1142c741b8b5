#pragma once
// The kit's easing curves, numbered as the kit numbers them (the numbers are stored in scenes and
// passed by the games). Each maps a normalised time in [0, 1] to a progress; the elastic and back
// curves leave [0, 1] on the way.
#include <cstdint>

namespace Tweening
{
enum class Ease : int32_t
{
    Unset = 0,
    Linear = 1,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InElastic, OutElastic, InOutElastic,
    InBack, OutBack, InOutBack,
    InBounce, OutBounce, InOutBounce,
};
static_assert(static_cast<int32_t>(Ease::InOutCubic) == 10 && static_cast<int32_t>(Ease::OutElastic) == 24 &&
              static_cast<int32_t>(Ease::OutBounce) == 30 && static_cast<int32_t>(Ease::InOutBounce) == 31);

// Progress at normalised time t. Unset and numbers outside the table ease linearly.
float Evaluate(Ease ease, float t);
} // namespace Tweening
