#pragma once
// The list of assets a scene (or the start-up managers) needs before its own objects: the
// object with local identifier 1 of "sharedassets%d.assets" and of "globalgamemanagers.assets".
#include <string>
#include <vector>

#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/NamedObject.h"
#include "Runtime/Core/Objects/PPtr.h"

class PreloadData : public NamedObject
{
    KV_DECLARE_OBJECT_CLASS(PreloadData, NamedObject)
    KV_DECLARE_OBJECT_TRANSFER
public:
    PreloadData(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    std::vector<PPtr<Object>> m_Assets;
    // Names of the asset bundles the assets come from.
    std::vector<std::string> m_Dependencies;

    // The instance identifiers of the assets, in list order.
    std::vector<int32_t> GetAssetInstanceIDs() const;

protected:
    ~PreloadData() override = default;
};

// The classes of the loading code, for the engine's registration list.
void RegisterLoadingClasses(ClassRegistry& registry);
