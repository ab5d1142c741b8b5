/*
 * Registers simple manager classes for tests and supplies the build scene list from whichever
 * build settings are loaded when the list is asked for.
 */
#include "Testing/ManagerStandIns.h"

#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Serialize/Managers/GameManagerTransfer.h"
#include "Runtime/Serialize/Scenes/BuildSceneList.h"

namespace StandIn
{
namespace
{
// Gives null when the slot's manager is not this BuildSettings class. The pointer leads into the
// manager itself, so it must not outlive it.
const std::vector<std::string>* LoadedBuildScenes()
{
    const auto* settings = dynamic_cast<BuildSettings*>(GetManagerAt(kBuildSettingsSlot));
    return settings ? &settings->scenes : nullptr;
}
} // namespace

template <class TransferFunction>
void BuildSettings::Transfer(TransferFunction& transfer)
{
    // The base class's fields come first in the stored data.
    Super::Transfer(transfer);
    transfer.Transfer(scenes, "scenes");
}
KV_IMPLEMENT_OBJECT_TRANSFER(BuildSettings)
} // namespace StandIn

void RegisterManagerStandIns(ClassRegistry& registry)
{
    using namespace StandIn;
    RegisterClassCallbacksOf<PlayerSettings>(registry);
    RegisterClassCallbacksOf<InputManager>(registry);
    RegisterClassCallbacksOf<BuildSettings>(registry);
    // Only the function is handed over, so registration can precede loading.
    SetBuildSceneListSource(&StandIn::LoadedBuildScenes);
    RegisterClassCallbacksOf<GraphicsSettings>(registry);
    RegisterClassCallbacksOf<QualitySettings>(registry);
}

void RegisterLevelManagerStandIns(ClassRegistry& registry)
{
    using namespace StandIn;
    RegisterClassCallbacksOf<SceneSettings>(registry);
    RegisterClassCallbacksOf<RenderSettings>(registry);
    RegisterClassCallbacksOf<LightmapSettings>(registry);
}
