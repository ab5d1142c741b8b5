#pragma once
// The table scene's player controller (least form: the own cannon and the table mode the
// controller sets from the server).
#include <cstdint>

#include "Game/Games/Fishing/FishCannon.h"

namespace Fishing
{
template<class Variant>
class FishPlayerController
{
public:
    static inline FishPlayerController* Current = nullptr;
    int32_t TableMode = 0;
    FishCannon* OwnCannon = nullptr;
};
} // namespace Fishing
