/*
 * Starts every humanoid slot at -1, since zero would name the clip's first curve.
 */
#include "Runtime/Animation/Constant/ClipMuscleConstant.h"

#include <algorithm>

namespace pelvaro::animation
{
ClipMuscleConstant::ClipMuscleConstant()
{
    std::fill_n(m_IndexArray, kHumanoidCurveCount, -1);
}
} // namespace pelvaro::animation
