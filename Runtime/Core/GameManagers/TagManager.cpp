/*
 * Translates tag numbers and layer indices to names and back, and turns sorting-layer identifiers
 * into sort values. Each tag or layer is entered in two tables, one per direction, and in both the
 * first entry wins, so Reset must empty them before it registers the built-in names. The sorting
 * layers are a list whose order is their meaning, with the default layer's position cached beside
 * it. Lookups change nothing and answer unknown input with -1, 0 or an empty name.
 */
#include "Runtime/Core/GameManagers/TagManager.h"

#include <algorithm>

#include "Runtime/Core/Utilities/LogAssert.h"

namespace
{
// The name lookups return references, so the empty answer needs storage that outlives the call.
const std::string kEmptyName;

struct BuiltinName
{
    uint32_t number;
    const char* name;
};

// In the order a reset registers them.
constexpr BuiltinName kBuiltinTags[] = {
    {0, "Untagged"}, {1, "Respawn"}, {2, "Finish"}, {3, "EditorOnly"}, {5, "MainCamera"}, {7, "GameController"}, {6, "Player"},
};
// Indices may have gaps: nothing registers layer 3 here, so after a reset its name is empty.
constexpr BuiltinName kBuiltinLayers[] = {
    {0, "Default"}, {1, "TransparentFX"}, {2, "Ignore Raycast"}, {4, "Water"}, {5, "UI"},
};
} // namespace

TagManager* GetTagManager()
{
    // The cast is unchecked, so slot 2 must hold a TagManager or null; null passes through
    // unchanged.
    return static_cast<TagManager*>(GetManagerAt(kTagManagerSlot));
}

void TagManager::Reset()
{
    Super::Reset();
    m_TagByName.clear();
    m_NameByTag.clear();
    m_LayerByName.clear();
    for (std::string& name : m_LayerNames)
        name.clear();
    m_SortingLayers.assign(1, SortingLayerEntry{"Default", 0});
    m_DefaultSortingLayerIndex = 0;
    for (const BuiltinName& tag : kBuiltinTags)
        RegisterDefaultTag(tag.number, tag.name);
    for (const BuiltinName& layer : kBuiltinLayers)
        RegisterDefaultLayer(int32_t(layer.number), layer.name);
}

int32_t TagManager::StringToTag(const std::string& name) const
{
    const auto found = m_TagByName.find(name);
    return found == m_TagByName.end() ? -1 : int32_t(found->second);
}

const std::string& TagManager::TagToString(uint32_t tag) const
{
    // The returned reference points into the map and is valid only until that entry is removed, as
    // Reset does.
    const auto found = m_NameByTag.find(tag);
    return found == m_NameByTag.end() ? kEmptyName : found->second;
}

int32_t TagManager::StringToLayer(const std::string& name) const
{
    const auto found = m_LayerByName.find(name);
    return found == m_LayerByName.end() ? -1 : found->second;
}

const std::string& TagManager::LayerToString(uint32_t index) const
{
    // The index is unsigned, so a negative number converted by the caller becomes a huge one and
    // is caught here too.
    if (index >= uint32_t(kLayerCount))
    {
        LogMessage("Layer index out of bounds", 0, __FILE__, __LINE__, kLogModeError, GetInstanceID());
        return kEmptyName;
    }
    return m_LayerNames[index];
}

int32_t TagManager::SortingLayerValueFromID(uint32_t uniqueID) const
{
    if (uniqueID == 0)
        return 0;
    // With identifiers 5, 0, 9 the default index is 1, so 5 gives 0 - 1 = -1 and 9 gives 2 - 1 =
    // 1. If an identifier repeats, its first position counts.
    for (size_t position = 0; position < m_SortingLayers.size(); ++position)
        if (m_SortingLayers[position].uniqueID == uniqueID)
            return int32_t(position) - m_DefaultSortingLayerIndex;
    return 0;
}

bool TagManager::IsSortingLayerIDValid(uint32_t uniqueID) const
{
    // Lets a caller tell an unknown identifier from the default layer, as both have sort value 0.
    return uniqueID == 0 || std::any_of(m_SortingLayers.begin(), m_SortingLayers.end(),
                                        [uniqueID](const SortingLayerEntry& entry) { return entry.uniqueID == uniqueID; });
}

void TagManager::RegisterDefaultTag(uint32_t tag, const std::string& name)
{
    if (!m_TagByName.emplace(name, tag).second && !name.empty())
        LogMessage("Default GameObject Tag: " + name + " already registered", 0, __FILE__, __LINE__, kLogModeInfo,
                   GetInstanceID());
    // The two directions are entered independently. Registering 1 as "Enemy" after a reset makes
    // "Enemy" give 1, while 1 still reads "Respawn" and a message is logged.
    if (!m_NameByTag.emplace(tag, name).second)
        LogMessage("Default GameObject Tag for name: " + name + " already registered", 0, __FILE__, __LINE__,
                   kLogModeInfo, GetInstanceID());
}

void TagManager::RegisterDefaultLayer(int32_t index, const std::string& name)
{
    if (index < 0 || index >= kLayerCount)
        return;
    if (!m_LayerByName.emplace(name, index).second && !name.empty())
        LogMessage("Default GameObject BitMask: " + name + " already registered", 0, __FILE__, __LINE__, kLogModeInfo,
                   GetInstanceID());
    // An empty name marks the index as free, so a later registration can still name it.
    if (m_LayerNames[index].empty())
        m_LayerNames[index] = name;
    else
        LogMessage("Default GameObject BitMask for name: " + name + " already registered", 0, __FILE__, __LINE__,
                   kLogModeInfo, GetInstanceID());
}

void TagManager::RegisterUserTags(const std::vector<std::string>& names)
{
    // Empty names use up no number: "A", "", "B" become 20000 and 20001. A repeated name does use
    // one.
    uint32_t next = kFirstUserTag;
    for (const std::string& name : names)
        if (!name.empty())
            RegisterDefaultTag(next++, name);
}

void TagManager::SetSortingLayers(std::vector<SortingLayerEntry> layers)
{
    m_SortingLayers = std::move(layers);
    const auto isDefault = [](const SortingLayerEntry& entry) { return entry.uniqueID == 0; };
    auto found = std::find_if(m_SortingLayers.begin(), m_SortingLayers.end(), isDefault);
    // Identifiers 5, 9 become 0, 5, 9 with default index 0. Inserting may reallocate the vector,
    // so the search iterator is replaced by the one insert returns.
    if (found == m_SortingLayers.end())
        found = m_SortingLayers.insert(m_SortingLayers.begin(), SortingLayerEntry{"Default", 0});
    m_DefaultSortingLayerIndex = int32_t(found - m_SortingLayers.begin());
}

std::vector<std::string> TagManager::GetUserTagNames() const
{
    std::vector<std::string> names;
    // The map is sorted by number, so the walk starts past the built-in tags and can stop at the
    // first number above 30000.
    for (auto it = m_NameByTag.lower_bound(kFirstUserTag); it != m_NameByTag.end() && it->first <= kLastUserTag; ++it)
        names.push_back(it->second);
    return names;
}
