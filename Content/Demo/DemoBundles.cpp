/*
 * Builds the assets as live engine objects, writes them into one serialized file and packs that
 * file as an archive with one node. WriteDemoBundle creates the texts and prefabs and hands them
 * to DemoBundleContents, which numbers the objects in the order they come, keeps the bundle's path
 * table in step with them and destroys them all when it goes out of scope.
 */
#include "Content/Demo/DemoBundles.h"

#include <utility>

#include "Content/ArchivePacking.h"
#include "Content/PlayerDataFolder.h"
#include "Runtime/Core/ComponentRules/ComponentRules.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/PathUtilities.h"
#include "Runtime/Serialize/Assets/TextAsset.h"
#include "Runtime/Serialize/Bundles/AssetBundle.h"

namespace
{
// The objects of the bundle's file in their order, each with the local identifier it is written under.
class DemoBundleContents
{
public:
    // The bundle is added before any asset, so it takes local identifier 1.
    DemoBundleContents() : m_Bundle(*CreateObject<AssetBundle>(kMemBaseObject)) { Add(m_Bundle); }
    ~DemoBundleContents()
    {
        // Components before their game objects, the bundle last.
        for (auto entry = m_Objects.rbegin(); entry != m_Objects.rend(); ++entry)
            Object::DestroySingle(entry->second);
    }
    DemoBundleContents(const DemoBundleContents&) = delete;
    DemoBundleContents& operator=(const DemoBundleContents&) = delete;

    // The asset is listed under its path; it and what follows it in the preload table load together.
    void AddAsset(const std::string& path, Object& asset, const std::vector<Object*>& preload)
    {
        // With two texts already listed, a prefab gets start 2 and size 2: its game object and
        // transform are entries 2 and 3 of the preload table.
        const int32_t start = int32_t(m_Bundle.m_PreloadTable.size());
        for (Object* object : preload)
        {
            Add(*object);
            m_Bundle.m_PreloadTable.push_back(PPtr<Object>(object->GetInstanceID()));
        }
        m_Bundle.m_Container.emplace(path, AssetInfo{start, int32_t(preload.size()), PPtr<Object>(asset.GetInstanceID())});
    }

    AssetBundle& Bundle() { return m_Bundle; }

    std::vector<uint8_t> Write()
    {
        // Runs after the last AddAsset, which fills the container and preload table directly.
        m_Bundle.RebuildLookups();
        return BuildFileOfLiveObjects(SerializedFileLayout(), m_Objects);
    }

private:
    // The size is read before the entry is appended, so identifiers run 1, 2, 3 without gaps.
    void Add(Object& object) { m_Objects.emplace_back(int64_t(m_Objects.size() + 1), &object); }

    AssetBundle& m_Bundle;
    std::vector<std::pair<int64_t, Object*>> m_Objects;
};
} // namespace

std::string WriteDemoBundle(const DemoBundleDescription& description, const std::string& path)
{
    DemoBundleContents contents;
    contents.Bundle().m_AssetBundleName.Assign(description.bundleName, kMemString);
    for (const DemoBundleText& entry : description.texts)
    {
        auto* text = CreateObject<TextAsset>(kMemBaseObject);
        text->Reset();
        text->SetName(RemoveExtension(LastPathComponent(entry.path)).c_str());
        text->SetScript(entry.text);
        contents.AddAsset(entry.path, *text, {text});
    }
    for (const DemoBundlePrefab& entry : description.prefabs)
    {
        Kolvi::GameObject& root = CreateGameObjectWithTransform(entry.name.c_str());
        // The root goes in before its transform; the destructor walks backwards and so destroys
        // the transform first.
        contents.AddAsset(entry.path, root, {&root, root.QueryTransform()});
    }
    if (!PackArchive(path.c_str(), {{"CAB-" + description.bundleName, contents.Write()}}))
        return "Could not write the bundle '" + path + "'";
    return "";
}
