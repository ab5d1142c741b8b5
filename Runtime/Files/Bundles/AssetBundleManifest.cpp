/*
 * Answers questions about a set of bundles by turning a name into an index, following indices
 * through the tables, and turning the results back into names. Lookups by index use binary search,
 * so the tables must stay sorted; the setters ensure this by inserting through PairFor. Lookups by
 * name scan the name table, and lists are sorted by name just before they are returned.
 */
#include "Runtime/Files/Bundles/AssetBundleManifest.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringUtilities.h"

// Changes only A to Z and the backslash, whatever the locale, so other bytes such as UTF-8
// sequences pass through: "UI\Icons" becomes "ui/icons".
std::string ToAssetLookupName(std::string_view name)
{
    std::string query(name);
    for (char& c : query)
    {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        else if (c == '\\')
            c = '/';
    }
    return query;
}

namespace
{
template <class Pairs>
auto FindPair(Pairs& pairs, int32_t index)
{
    auto found = std::lower_bound(pairs.begin(), pairs.end(), index,
                                  [](const auto& pair, int32_t wanted) { return pair.first < wanted; });
    // The search stops at the first index not below the wanted one, which may be a larger one.
    // With indices 4 and 9, asking for 5 lands on 9 and must count as missing.
    return found != pairs.end() && found->first == index ? found : pairs.end();
}

// Finds the pair or inserts a default one at its sorted place. The reference lasts only until the
// next insertion into the same table, which may move the elements.
template <class Pairs>
auto& PairFor(Pairs& pairs, int32_t index)
{
    auto found = std::lower_bound(pairs.begin(), pairs.end(), index,
                                  [](const auto& pair, int32_t wanted) { return pair.first < wanted; });
    if (found == pairs.end() || found->first != index)
    {
        found = pairs.insert(found, typename Pairs::value_type());
        found->first = index;
    }
    return *found;
}

void SortNames(std::vector<std::string>& names)
{
    std::sort(names.begin(), names.end());
}
} // namespace

AssetBundleManifest::AssetBundleManifest(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode)
{
    SetHideFlags(kHideFlags);
}

void AssetBundleManifest::RegisterClass(ClassRegistry& registry)
{
    RegisterClassCallbacksOf<AssetBundleManifest>(registry);
}

std::string_view AssetBundleManifest::NameOf(int32_t index) const
{
    const auto found = FindPair(m_AssetBundleNames.elements, index);
    return found != m_AssetBundleNames.elements.end() ? found->second.view() : std::string_view();
}

// The pointer leads into the table, so adding info for a new index may invalidate it.
const AssetBundleInfo* AssetBundleManifest::InfoOf(int32_t index) const
{
    const auto found = FindPair(m_AssetBundleInfos.elements, index);
    return found != m_AssetBundleInfos.elements.end() ? &found->second : nullptr;
}

int32_t AssetBundleManifest::GetAssetBundleIndex(std::string_view name) const
{
    const std::string query = ToAssetLookupName(name);
    // The table is ordered by index, not name, hence the scan; of two equal names the lower index
    // wins. Only the query is converted, so names must be stored in lower case with forward
    // slashes to be found.
    for (const auto& pair : m_AssetBundleNames.elements)
    {
        if (std::strcmp(pair.second.c_str(), query.c_str()) == 0)
            return pair.first;
    }
    return -1;
}

Hash128 AssetBundleManifest::GetAssetBundleHash(std::string_view name) const
{
    const int32_t index = GetAssetBundleIndex(name);
    if (index == -1)
    {
        KV_LOG_WARNING(FormatString("AssetBundle with name \"%s\" doesn't exist in the AssetBundleManifest.",
                                    std::string(name).c_str()));
        return Hash128();
    }
    const AssetBundleInfo* info = InfoOf(index);
    return info ? info->AssetBundleHash : Hash128();
}

void AssetBundleManifest::GetAllAssetBundlesWithVariant(std::vector<std::string>& out) const
{
    out.clear();
    for (int32_t index : m_AssetBundlesWithVariant.elements)
        out.emplace_back(NameOf(index));
    SortNames(out);
}

void AssetBundleManifest::GetAllDependencies(std::string_view name, std::vector<std::string>& out) const
{
    out.clear();
    const int32_t index = GetAssetBundleIndex(name);
    if (index == -1)
        return;
    // Each bundle is expanded once, cycles included; an explicit stack keeps long chains off
    // the call stack.
    std::set<int32_t> reached;
    std::vector<int32_t> pending{index};
    while (!pending.empty())
    {
        const AssetBundleInfo* info = InfoOf(pending.back());
        pending.pop_back();
        // A bundle without info ends its branch but stays in the result, since it was recorded
        // when it was pushed.
        if (!info)
            continue;
        for (int32_t dependency : info->AssetBundleDependencies.elements)
        {
            if (reached.insert(dependency).second)
                pending.push_back(dependency);
        }
    }
    // The start is not marked beforehand, so a cycle can reach it. With 0 to 1 to 2 and back to 0,
    // the set holds 0, 1 and 2, and erasing 0 leaves the two real dependencies.
    reached.erase(index);
    for (int32_t dependency : reached)
        out.emplace_back(NameOf(dependency));
    SortNames(out);
}

void AssetBundleManifest::SetAssetBundleName(int32_t index, std::string_view name)
{
    PairFor(m_AssetBundleNames.elements, index).second.Assign(name, kMemString);
}

void AssetBundleManifest::SetAssetBundleInfo(int32_t index, const Hash128& hash, const std::vector<int32_t>& dependencies)
{
    // Replaces the hash and the whole dependency list of an index already present. Dependencies
    // may name indices that have no name or info yet.
    AssetBundleInfo& info = PairFor(m_AssetBundleInfos.elements, index).second;
    info.AssetBundleHash = hash;
    info.AssetBundleDependencies.elements = dependencies;
}

void AssetBundleManifest::AddAssetBundleWithVariant(int32_t index)
{
    // Appended in call order without a check for duplicates; a repeated index yields its name
    // twice in the variant list.
    m_AssetBundlesWithVariant.elements.push_back(index);
}
