#include "Runtime/Serialize/Persistent/PreloadData.h"

#include "Runtime/Serialize/ObjectModel/NamedObjectTransfer.h"
#include "Runtime/Serialize/Transfer/ObjectReferenceTraits.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"

template <class TransferFunction>
void PreloadData::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Assets, "m_Assets");
    transfer.Transfer(m_Dependencies, "m_Dependencies");
}

KV_IMPLEMENT_OBJECT_TRANSFER(PreloadData)

std::vector<int32_t> PreloadData::GetAssetInstanceIDs() const
{
    std::vector<int32_t> instanceIDs;
    instanceIDs.reserve(m_Assets.size());
    for (const PPtr<Object>& asset : m_Assets)
        instanceIDs.push_back(asset.GetInstanceID());
    return instanceIDs;
}

void RegisterLoadingClasses(ClassRegistry& registry)
{
    RegisterClassCallbacksOf<PreloadData>(registry);
}
