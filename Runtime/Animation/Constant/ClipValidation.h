#pragma once
// Stored clips come from downloads and the sampling kernels index their arrays by what the clip
// says: a clip is bound for playing only when its constant passes this check, made once when
// it is bound. Main thread, or any thread holding the constant.
#include "Runtime/Animation/Constant/ClipMuscleConstant.h"

namespace pelvaro::animation
{
// Null when the constant's curve data are sound, else the name of the first check it fails:
// the key stream walks to its frame at infinity with every key naming a streamed curve, the
// dense samples number frames × curves, arrays with a count hold their elements, and the
// humanoid index array and the clip's value bindings name curves of the clip (an index entry
// may be -1, none).
const char* ValidateClipCurveData(const ClipMuscleConstant& constant);
} // namespace pelvaro::animation
