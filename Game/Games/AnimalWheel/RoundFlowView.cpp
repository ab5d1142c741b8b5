#include "Game/Games/AnimalWheel/RoundFlowView.h"

#include "Game/Core/Common/GameAssembly.h"

namespace AnimalWheel::Scene
{
KV_REFLECT(RoundFlow, "Kolvi.Game.AnimalWheel", "RoundFlow", GameCore::kGameAssembly)
{
    KV_M(Awake);
    KV_M(Start);
    KV_M(Update);
    KV_M(OnDestroy);
}
} // namespace AnimalWheel::Scene
