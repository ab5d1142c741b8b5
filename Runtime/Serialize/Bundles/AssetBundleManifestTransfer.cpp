// The serialized form of the bundle manifest. The class lives with the bundles; its transfer
// body is compiled here, where the transfer kinds are.
#include <string>
#include <type_traits>

#include "Runtime/Files/Bundles/AssetBundleManifest.h"
#include "Runtime/Serialize/ObjectModel/NamedObjectTransfer.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"

template <class Value>
template <class TransferFunction>
void AssetBundleIndexPair<Value>::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(first, "first");
    if constexpr (std::is_same_v<Value, RefCountedString>)
    {
        // Names travel through a plain string and are shared once read.
        std::string name(second.view());
        transfer.Transfer(name, "second");
        if constexpr (TransferFunction::kIsReading)
            second.Assign(name, kMemString);
    }
    else
    {
        transfer.Transfer(second, "second");
    }
}

template <class TransferFunction>
void AssetBundleManifest::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_AssetBundleNames, "AssetBundleNames");
    transfer.Transfer(m_AssetBundlesWithVariant, "AssetBundlesWithVariant");
    transfer.Transfer(m_AssetBundleInfos, "AssetBundleInfos");
}
KV_IMPLEMENT_OBJECT_TRANSFER(AssetBundleManifest)
