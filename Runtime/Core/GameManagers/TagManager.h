#pragma once
// The project's vocabulary of tags, the 32 layer names and the ordered sorting layers. A game
// object stores its tag as a number and its layer as an index; this global manager (slot 2)
// translates between those and names, and turns a sorting layer's unique identifier into the
// value renderers sort by. Its tables change only through reset and load.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Core/GameManagers/GameManager.h"

struct SortingLayerEntry
{
    std::string name;
    uint32_t uniqueID = 0;

    static const char* GetTypeString() { return "SortingLayerEntry"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "name");
        transfer.Transfer(uniqueID, "uniqueID");
    }
    friend bool operator==(const SortingLayerEntry&, const SortingLayerEntry&) = default;
};

class TagManager : public GlobalGameManager
{
    KV_DECLARE_OBJECT_CLASS(TagManager, GlobalGameManager)
    KV_DECLARE_OBJECT_TRANSFER
public:
    static constexpr uint32_t kFirstUserTag = 20000;
    static constexpr uint32_t kLastUserTag = 30000;
    static constexpr int32_t kLayerCount = 32;
    static constexpr int32_t kFirstUserLayer = 8;

    TagManager(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    // Empties the tables, then enters the "Default" sorting layer and the built-in tags and layers.
    void Reset() override;

    // -1 when the name is unknown.
    int32_t StringToTag(const std::string& name) const;
    // "" when the number is unknown.
    const std::string& TagToString(uint32_t tag) const;
    // -1 when the name is unknown.
    int32_t StringToLayer(const std::string& name) const;
    // Indices of 32 or more log "Layer index out of bounds" and give "".
    const std::string& LayerToString(uint32_t index) const;
    // 0 for the default layer and for unknown identifiers; else the position relative to the
    // default layer, negative for layers listed before it.
    int32_t SortingLayerValueFromID(uint32_t uniqueID) const;
    bool IsSortingLayerIDValid(uint32_t uniqueID) const;

    // A name or number already present keeps its first mapping; the duplicate is noted.
    void RegisterDefaultTag(uint32_t tag, const std::string& name);
    void RegisterDefaultLayer(int32_t index, const std::string& name);
    // Gives each non-empty name, in order, the next number from kFirstUserTag.
    void RegisterUserTags(const std::vector<std::string>& names);
    // Replaces the list; a list without the default layer (identifier 0) gets "Default" in front.
    void SetSortingLayers(std::vector<SortingLayerEntry> layers);

    const std::vector<SortingLayerEntry>& GetSortingLayers() const { return m_SortingLayers; }
    int32_t GetDefaultSortingLayerIndex() const { return m_DefaultSortingLayerIndex; }
    // The names of the tags numbered kFirstUserTag to kLastUserTag, in number order.
    std::vector<std::string> GetUserTagNames() const;
    std::vector<std::string> GetLayerNames() const { return std::vector<std::string>(m_LayerNames, m_LayerNames + kLayerCount); }

protected:
    ~TagManager() override = default;

private:
    std::map<std::string, uint32_t> m_TagByName;
    std::map<uint32_t, std::string> m_NameByTag;
    std::map<std::string, int32_t> m_LayerByName;
    std::string m_LayerNames[kLayerCount];
    std::vector<SortingLayerEntry> m_SortingLayers;
    int32_t m_DefaultSortingLayerIndex = 0;
};

// The manager in slot 2; null before "globalgamemanagers" is loaded.
TagManager* GetTagManager();
