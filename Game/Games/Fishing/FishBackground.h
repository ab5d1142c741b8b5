#pragma once
// The table background (least form: the scene index the scene message sets, which the background
// builds from).
#include <cstdint>

namespace Fishing
{
template<class Variant>
class FishBackground
{
public:
    static inline int32_t SceneIndex = 0;
};
} // namespace Fishing
