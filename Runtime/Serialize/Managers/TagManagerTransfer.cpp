// The tag manager's stored form (version 2): "tags" (the user tags in number order), "layers"
// (the 32 layer names) and "m_SortingLayers". Reading starts from a reset, registers the user
// tags and user layers and replaces the sorting layers; version 1 stored the layers as 32 single
// string fields. The remap kind visits nothing: the manager holds no object references.
#include <algorithm>
#include <type_traits>

#include "Runtime/Core/GameManagers/TagManager.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/Serialize/Managers/GameManagerTransfer.h"
#include "Runtime/Serialize/Managers/StoredField.h"

namespace
{
// The list fields are edited in the project settings only, never per object.
constexpr uint32_t kSettingsListMetaFlags = 0x800;
constexpr int32_t kTagManagerVersion = 2;
constexpr int32_t kSingleFieldLayersVersion = 1;
constexpr int32_t kBuiltinLayerCount = 8;
} // namespace

template <class TransferFunction>
void TagManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kTagManagerVersion);
    if constexpr (std::is_same_v<TransferFunction, RemapTransfer>)
        return;
    else if constexpr (!TransferFunction::kIsReading)
    {
        std::vector<std::string> tags = GetUserTagNames();
        std::vector<std::string> layers = GetLayerNames();
        transfer.Transfer(tags, "tags", kSettingsListMetaFlags);
        transfer.Transfer(layers, "layers", kSettingsListMetaFlags);
        transfer.Transfer(m_SortingLayers, "m_SortingLayers");
    }
    else
    {
        Reset();
        StoredField<std::vector<std::string>> tags;
        transfer.Transfer(tags, "tags", kSettingsListMetaFlags);
        if (tags.present)
            RegisterUserTags(tags.value);

        bool singleFieldLayers = false;
        if constexpr (std::is_same_v<TransferFunction, CheckedReadTransfer>)
            singleFieldLayers = transfer.IsVersion(kSingleFieldLayersVersion);
        if (singleFieldLayers)
        {
            for (int32_t index = 0; index < kLayerCount; ++index)
            {
                StoredField<std::string> layer{m_LayerNames[index]};
                const bool builtin = index < kBuiltinLayerCount;
                transfer.Transfer(layer, FormatString(builtin ? "Builtin Layer %d" : "User Layer %d", index).c_str());
                if (!builtin && layer.present)
                    RegisterDefaultLayer(index, layer.value);
            }
        }
        else
        {
            StoredField<std::vector<std::string>> layers{GetLayerNames()};
            transfer.Transfer(layers, "layers", kSettingsListMetaFlags);
            const int32_t end = std::min<int32_t>(int32_t(layers.value.size()), kLayerCount);
            for (int32_t index = kFirstUserLayer; layers.present && index < end; ++index)
                RegisterDefaultLayer(index, layers.value[size_t(index)]);
        }

        std::vector<SortingLayerEntry> sortingLayers = m_SortingLayers;
        transfer.Transfer(sortingLayers, "m_SortingLayers");
        SetSortingLayers(std::move(sortingLayers));
    }
}
KV_IMPLEMENT_OBJECT_TRANSFER(TagManager)
