#pragma once
// The 155 attributes a humanoid clip's curves drive (motion and root transforms, the four goals,
// the 52 muscles, the 40 finger motions, the 21 translation values) with the CRC-32 of each
// name; the position of an attribute is its entry in a clip's humanoid index array. Built once
// on the main thread when the Animator class is initialised; read by any thread after.
#include <cstdint>

namespace pelvaro::animation
{
inline constexpr int32_t kHumanoidCurveCount = 155;
inline constexpr int32_t kHumanoidCurveNameSize = 128;

struct HumanoidCurveTable
{
    struct Pair
    {
        int32_t index;
        uint32_t id;
    };
    char names[kHumanoidCurveCount][kHumanoidCurveNameSize];
    // Sorted by ascending identifier after the build.
    Pair pairs[kHumanoidCurveCount];
};

void BuildHumanoidCurveTable();
const HumanoidCurveTable& GetHumanoidCurveTable();
// The index of the attribute whose name has this CRC-32, or -1.
int32_t FindHumanoidCurve(uint32_t id);
} // namespace pelvaro::animation
