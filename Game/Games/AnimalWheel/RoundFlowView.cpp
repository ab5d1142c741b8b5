/*
 * Registers the scene behaviour's four frame messages for the engine and starts the flow before
 * the loader, if there is one, removes itself.
 */
#include "Game/Games/AnimalWheel/RoundFlowView.h"

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Games/AnimalWheel/WheelSceneLoader.h"

namespace AnimalWheel::Scene
{
KV_REFLECT(RoundFlow, "Kolvi.Game.AnimalWheel", "RoundFlow", GameCore::kGameAssembly)
{
    KV_M(Awake);
    KV_M(Start);
    KV_M(Update);
    KV_M(OnDestroy);
}

void RoundFlow::Start()
{
    m_Flow.Start();
    if (WheelSceneLoader* loader = WheelSceneLoader::Instance())
        loader->DestroySelf();
}
} // namespace AnimalWheel::Scene
