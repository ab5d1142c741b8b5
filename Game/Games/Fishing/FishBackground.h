#pragma once
// The table background (least form: the scene index the scene message sets, which the background
// builds from, and the container the fish swim in).
#include <cstdint>

#include "ScriptAPI/ScriptTypes.h"

namespace Fishing
{
template<class Variant>
class FishBackground
{
public:
    static inline int32_t SceneIndex = 0;
    // The background of the running table scene.
    static inline FishBackground* Current = nullptr;

    sr::Ref<KolviEngine::Transform> fishContainer;
};
} // namespace Fishing
