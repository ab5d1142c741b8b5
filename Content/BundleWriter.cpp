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
#include "Runtime/Files/Bundles/AssetBundleFileSystem.h"
#include "Runtime/Files/Bundles/AssetBundleManifest.h"
#include "Runtime/Serialize/Assets/TextAsset.h"
#include "Runtime/Serialize/Bundles/AssetBundle.h"

namespace
{
// The bundle's file: the AssetBundle at local identifier 1, the assets made here (kept alive while
// the file is written) after it, then the widget file's objects. The bundle is made with the file,
// so its link step can list the widget objects, which exist only while the file is written.
class BundleContents
{
public:
    BundleContents() = default;
    ~BundleContents()
    {
        // Components before their game objects.
        for (auto entry = m_Objects.rbegin(); entry != m_Objects.rend(); ++entry)
            Object::DestroySingle(entry->second);
    }
    BundleContents(const BundleContents&) = delete;
    BundleContents& operator=(const BundleContents&) = delete;

    // The asset is listed under its path; it and what follows it in the preload table load together.
    void AddAsset(const std::string& path, Object& asset, const std::vector<Object*>& preload)
    {
        Listed listed{path, 0, {}, false};
        for (Object* object : preload)
        {
            const int64_t localIdentifier = int64_t(m_Objects.size()) + 2;
            m_Objects.emplace_back(localIdentifier, object);
            listed.preload.push_back(localIdentifier);
            if (object == &asset)
                listed.asset = localIdentifier;
        }
        m_Listed.push_back(std::move(listed));
    }

    // A widget asset preloads the widget file's shared assets and, for a prefab, its hierarchy.
    void AddWidgetAsset(const BundleWidgetAsset& asset, const std::vector<int64_t>& dependencies)
    {
        m_Listed.push_back({asset.path, asset.localIdentifier, dependencies, true});
    }

    PlayerDataFiles Write(const BundleDescription& description)
    {
        if (m_Objects.size() + 2 > size_t(kFirstBundleWidgetIdentifier))
            return {{}, "The bundle '" + description.bundleName + "' holds too many assets"};
        PlayerDataObject bundle{"AssetBundle", 1, [name = description.bundleName](Object& object) {
                                    static_cast<AssetBundle&>(object).m_AssetBundleName.Assign(name, kMemString);
                                }};
        bundle.link = [listed = m_Listed](Object& object, const PlayerDataObjectOfFile& objectOfFile) {
            auto& made = static_cast<AssetBundle&>(object);
            for (const Listed& entry : listed)
            {
                Object* asset = objectOfFile(entry.asset);
                if (!asset)
                    continue;
                const int32_t start = int32_t(made.m_PreloadTable.size());
                for (const int64_t localIdentifier : entry.preload)
                    if (Object* preloaded = objectOfFile(localIdentifier))
                        made.m_PreloadTable.push_back(PPtr<Object>(preloaded->GetInstanceID()));
                if (auto* root = dynamic_cast<Kolvi::GameObject*>(asset); root && entry.hierarchy)
                    AddHierarchy(*root, made.m_PreloadTable);
                made.m_Container.emplace(entry.path,
                                         AssetInfo{start, int32_t(made.m_PreloadTable.size()) - start,
                                                   PPtr<Object>(asset->GetInstanceID())});
            }
            made.RebuildLookups();
        };
        std::vector<PlayerDataObject> objects = {std::move(bundle)};
        objects.insert(objects.end(), description.widgetFile.objects.begin(), description.widgetFile.objects.end());
        return BuildObjectFile(SerializedFileLayout(), "CAB-" + description.bundleName, objects, false,
                               description.widgetFile.gameObjects, description.fileObjects, m_Objects);
    }

private:
    struct Listed
    {
        std::string path;
        int64_t asset;
        std::vector<int64_t> preload;
        // The asset's game objects and components follow what it preloads.
        bool hierarchy;
    };

    // The game object, its components and every descendant's.
    static void AddHierarchy(Kolvi::GameObject& root, decltype(AssetBundle::m_PreloadTable)& preload)
    {
        preload.push_back(PPtr<Object>(root.GetInstanceID()));
        for (int32_t i = 0; i < root.GetComponentCount(); ++i)
            preload.push_back(PPtr<Object>(root.GetComponentAtIndex(i).GetInstanceID()));
        Transform* transform = root.QueryTransform();
        for (int32_t child = 0; transform && child < transform->GetChildCount(); ++child)
            AddHierarchy(transform->GetChild(child).GetGameObject(), preload);
    }

    std::vector<std::pair<int64_t, Object*>> m_Objects;
    std::vector<Listed> m_Listed;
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

constexpr const char* kSoundNodeExtension = ".resource";

std::string SerializedNodeName(const std::string& bundleName)
{
    return "CAB-" + bundleName;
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

std::string BundleSoundSource(const std::string& bundleName)
{
    const std::string node = SerializedNodeName(bundleName);
    return GetArchivePathPrefix(node) + node + kSoundNodeExtension;
}

PlayerDataFiles BuildBundleFile(const BundleDescription& description)
{
    BundleContents contents;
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
    for (const BundleWidgetAsset& asset : description.widgetAssets)
        contents.AddWidgetAsset(asset, asset.alone ? std::vector<int64_t>{asset.localIdentifier}
                                                   : description.widgetDependencies);
    return contents.Write(description);
}

std::string WriteBundle(const BundleDescription& description, const std::string& path)
{
    PlayerDataFiles file = BuildBundleFile(description);
    if (!file.error.empty())
        return "Could not write the bundle '" + path + "': " + file.error;
    std::vector<ArchivePackFile> nodes = {{SerializedNodeName(description.bundleName), file.files.begin()->second}};
    if (!description.soundData.empty())
        nodes.push_back({SerializedNodeName(description.bundleName) + kSoundNodeExtension, description.soundData});
    if (!PackArchive(path.c_str(), nodes))
        return "Could not write the bundle '" + path + "'";
    if (!description.scrambleKey.empty() && !ScrambleFile(path, description.scrambleKey))
        return "Could not scramble the bundle '" + path + "'";
    return "";
}
