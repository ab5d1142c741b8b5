// The build settings' stored form, version 2: the scene and plug-in lists, the three switches,
// the version and token texts, the two hash tables as "map"s of "pair"s and the graphics
// interface list. No field carries a meta flag.
#include "Runtime/Files/Bundles/AssetBundleManifest.h"
#include "Runtime/Player/Settings/BuildSettings.h"
#include "Runtime/Serialize/Managers/GameManagerTransfer.h"

namespace
{
constexpr int32_t kBuildSettingsVersion = 2;

template <class TransferFunction>
void TransferHash(TransferFunction& transfer, Hash128& hash, const char* name)
{
    SerializedHash128 stored{hash};
    transfer.Transfer(stored, name);
}

// A table read from a file keeps the order it was stored in: the lookups rely on the build
// having sorted it.
template <class Entry, class TransferFunction>
void TransferHashTable(TransferFunction& transfer, std::vector<Entry>& entries, const char* name)
{
    SerializedSequence<Entry, SerializedMapForm> table;
    table.elements.swap(entries);
    transfer.Transfer(table, name);
    entries.swap(table.elements);
}
} // namespace

const char* ClassHashEntry::GetTypeString()
{
    return CommonString::pair;
}

template <class TransferFunction>
void ClassHashEntry::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(first, "first");
    TransferHash(transfer, second, "second");
}

const char* ScriptHashEntry::GetTypeString()
{
    return CommonString::pair;
}

template <class TransferFunction>
void ScriptHashEntry::Transfer(TransferFunction& transfer)
{
    TransferHash(transfer, first, "first");
    TransferHash(transfer, second, "second");
}

template <class TransferFunction>
void BuildSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kBuildSettingsVersion);
    transfer.Transfer(scenes, "scenes");
    transfer.Transfer(preloadedPlugins, "preloadedPlugins");
    transfer.Transfer(enableDynamicBatching, "enableDynamicBatching");
    transfer.Transfer(isDebugBuild, "isDebugBuild");
    transfer.Transfer(usesOnMouseEvents, "usesOnMouseEvents");
    transfer.Align();
    transfer.Transfer(m_Version, "m_Version");
    transfer.Transfer(m_AuthToken, "m_AuthToken");
    TransferHashTable(transfer, m_RuntimeClassHashes, "runtimeClassHashes");
    TransferHashTable(transfer, m_ScriptHashes, "scriptHashes");
    transfer.Transfer(m_GraphicsAPIs, "m_GraphicsAPIs");
}
KV_IMPLEMENT_OBJECT_TRANSFER(BuildSettings)
