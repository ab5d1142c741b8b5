#pragma once
// The table scene's player controller (in part: the own cannon, which the registry, the fire
// input and the bullets read, and the table mode the controller sets from the server).
#include <cstdint>

#include "Game/Games/Fishing/CannonSeat.h"

namespace Fishing
{
template<class Variant>
class FishPlayerController
{
public:
    static inline FishPlayerController* Current = nullptr;
    int32_t TableMode = 0;
    sr::Ref<CannonClassOf<Variant>> OwnCannon;
};
} // namespace Fishing
