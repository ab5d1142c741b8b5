#include "Testing/ManagerStandIns.h"

#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Serialize/Managers/GameManagerTransfer.h"

template <class TransferFunction>
void BuildSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(scenes, "scenes");
}
KV_IMPLEMENT_OBJECT_TRANSFER(BuildSettings)

void RegisterManagerStandIns(ClassRegistry& registry)
{
    RegisterClassCallbacksOf<PlayerSettings>(registry);
    RegisterClassCallbacksOf<InputManager>(registry);
    RegisterClassCallbacksOf<BuildSettings>(registry);
    RegisterClassCallbacksOf<GraphicsSettings>(registry);
    RegisterClassCallbacksOf<QualitySettings>(registry);
}
