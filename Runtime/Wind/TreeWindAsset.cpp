/*
 * Serializes a tree's wind and ties its lifetime to the wind manager, which holds the address of
 * m_Wind from AwakeFromLoad until Cleanup.
 */
#include "Runtime/Wind/TreeWindAsset.h"

#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Serialize/ObjectModel/NamedObjectTransfer.h"
#include "Runtime/Wind/TreeWindManager.h"
#include "Runtime/Wind/TreeWindTransfer.h"
#include "Runtime/Wind/WindZone.h"

KV_IMPLEMENT_OBJECT_TRANSFER(TreeWindAsset)

template <class TransferFunction>
void TreeWindAsset::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Wind, "m_Wind");
}

void TreeWindAsset::AwakeFromLoad(AwakeFromLoadMode)
{
    // Tools load assets without the engine running; they have no winds to drive.
    if (TreeWindManager* manager = GetTreeWindManagerPtr())
        manager->AddSharedWind(m_Wind);
}

void TreeWindAsset::Cleanup()
{
    // The manager is null once its own Cleanup has run; a wind that was never added is ignored by
    // RemoveSharedWind.
    if (TreeWindManager* manager = GetTreeWindManagerPtr())
        manager->RemoveSharedWind(m_Wind);
}

void RegisterWindClasses(ClassRegistry& registry)
{
    RegisterClassCallbacksOf<TreeWindAsset>(registry);
    RegisterClassCallbacksOf<WindZone>(registry);
}
