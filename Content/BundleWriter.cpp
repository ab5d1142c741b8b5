#include "Content/BundleWriter.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <utility>

#include "Content/ArchivePacking.h"
#include "Content/PlayerDataFolder.h"
#include "Runtime/Core/ComponentRules/ComponentRules.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/PathUtilities.h"
#include "Runtime/Files/Bundles/AssetBundleManifest.h"
#include "Runtime/Serialize/Assets/TextAsset.h"
#include "Runtime/Serialize/Bundles/AssetBundle.h"

namespace
{
// The objects of the bundle's file in their order, each with the local identifier it is written under.
class BundleContents
{
public:
    BundleContents() : m_Bundle(*CreateObject<AssetBundle>(kMemBaseObject)) { Add(m_Bundle); }
    ~BundleContents()
    {
        // Components before their game objects, the bundle last.
        for (auto entry = m_Objects.rbegin(); entry != m_Objects.rend(); ++entry)
            Object::DestroySingle(entry->second);
    }
    BundleContents(const BundleContents&) = delete;
    BundleContents& operator=(const BundleContents&) = delete;

    // The asset is listed under its path; it and what follows it in the preload table load together.
    void AddAsset(const std::string& path, Object& asset, const std::vector<Object*>& preload)
    {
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
        m_Bundle.RebuildLookups();
        return BuildFileOfLiveObjects(SerializedFileLayout(), m_Objects);
    }

private:
    void Add(Object& object) { m_Objects.emplace_back(int64_t(m_Objects.size() + 1), &object); }

    AssetBundle& m_Bundle;
    std::vector<std::pair<int64_t, Object*>> m_Objects;
};
// The manifest of the listed bundles: each an index in the order first named, its
// dependencies as indices.
AssetBundleManifest& MakeManifest(const BundleDescription& description)
{
    auto& manifest = *CreateObject<AssetBundleManifest>(kMemBaseObject);
    manifest.SetName(description.manifestAssetName.c_str());
    std::vector<std::string> names;
    const auto indexOf = [&names](const std::string& name) {
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == name)
                return int32_t(i);
        names.push_back(name);
        return int32_t(names.size() - 1);
    };
    std::vector<std::vector<int32_t>> dependencies;
    std::vector<int32_t> withVariant;
    for (const BundleManifestEntry& entry : description.manifest)
    {
        const int32_t index = indexOf(entry.bundleName);
        if (entry.hasVariant)
            withVariant.push_back(index);
        std::vector<int32_t> needed;
        for (const std::string& dependency : entry.dependencies)
            needed.push_back(indexOf(dependency));
        dependencies.resize(std::max(dependencies.size(), size_t(index) + 1));
        dependencies[size_t(index)] = std::move(needed);
    }
    dependencies.resize(names.size());
    for (size_t i = 0; i < names.size(); ++i)
    {
        manifest.SetAssetBundleName(int32_t(i), names[i]);
        manifest.SetAssetBundleInfo(int32_t(i), Hash128(), dependencies[i]);
    }
    std::sort(withVariant.begin(), withVariant.end());
    for (const int32_t index : withVariant)
        manifest.AddAssetBundleWithVariant(index);
    return manifest;
}

bool ScrambleFile(const std::string& path, const std::u16string& key)
{
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        if (!in)
            return false;
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = char(uint8_t(bytes[i]) ^ uint8_t(key[i % key.size()] & 0xFF));
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(out);
}
} // namespace

std::string WriteBundle(const BundleDescription& description, const std::string& path)
{
    BundleContents contents;
    contents.Bundle().m_AssetBundleName.Assign(description.bundleName, kMemString);
    for (const BundleText& entry : description.texts)
    {
        auto* text = CreateObject<TextAsset>(kMemBaseObject);
        text->Reset();
        text->SetName(RemoveExtension(LastPathComponent(entry.path)).c_str());
        text->SetScript(entry.text);
        contents.AddAsset(entry.path, *text, {text});
    }
    for (const BundlePrefab& entry : description.prefabs)
    {
        Kolvi::GameObject& root = CreateGameObjectWithTransform(entry.name.c_str());
        contents.AddAsset(entry.path, root, {&root, root.QueryTransform()});
    }
    if (!description.manifest.empty())
    {
        AssetBundleManifest& manifest = MakeManifest(description);
        contents.AddAsset(ToAssetLookupName(description.manifestAssetName), manifest, {&manifest});
    }
    if (!PackArchive(path.c_str(), {{"CAB-" + description.bundleName, contents.Write()}}))
        return "Could not write the bundle '" + path + "'";
    if (!description.scrambleKey.empty() && !ScrambleFile(path, description.scrambleKey))
        return "Could not scramble the bundle '" + path + "'";
    return "";
}
