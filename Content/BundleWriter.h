#pragma once
// Asset bundles written in code: a "KolviFS" archive whose one node is a serialized file holding
// the AssetBundle (local identifier 1) and its assets after it: text assets, bare prefabs (a game
// object with its transform), widget prefabs and sprites, and, for the manifest bundle of a set,
// the bundle manifest, and a side node of encoded sounds for its audio clips. Scripts load the assets by their short names. The file can be written
// scrambled, as the content server hands bundles to the game.
#include <cstdint>
#include <string>
#include <vector>

#include "Content/PlayerDataFolder.h"

// The widget file's objects take local identifiers from here on (the bundle's own stay below).
inline constexpr int64_t kFirstBundleWidgetIdentifier = 1000;

// A widget prefab's root game object, a sprite or an audio clip of the widget file, listed under
// its path.
struct BundleWidgetAsset
{
    std::string path;
    int64_t localIdentifier = 0;
    // Preloads only itself (an audio clip), not the widget file's shared assets.
    bool alone = false;
};

struct BundleText
{
    // The path the bundle lists the asset under; scripts find it by its name without extension.
    std::string path;
    std::string text;
};

struct BundlePrefab
{
    std::string path;
    // The root game object's name.
    std::string name;
};

// One bundle of the set a manifest describes, with the bundles it needs directly.
struct BundleManifestEntry
{
    std::string bundleName;
    std::vector<std::string> dependencies;
    // The name carries a variant ("base.variant") that the manifest lists as such.
    bool hasVariant = false;
};

struct BundleDescription
{
    std::string bundleName;
    std::vector<BundleText> texts;
    std::vector<BundlePrefab> prefabs;
    // Widget prefabs (scripts, images, texts, references between their components) and sprites,
    // as the content writer's widget writer (`UiContent::UiSceneWriter` over this description)
    // writes them; `widgetAssets` lists those scripts load. Each listed asset preloads
    // `widgetDependencies` (the file's scripts, art and font) and, for a prefab, its hierarchy.
    PlayerDataScene widgetFile;
    std::vector<BundleWidgetAsset> widgetAssets;
    std::vector<int64_t> widgetDependencies;
    // Not empty: the bundle also holds the manifest of these bundles (a dependency not listed
    // itself is added without dependencies of its own), listed under `manifestAssetName`.
    std::vector<BundleManifestEntry> manifest;
    std::string manifestAssetName = "AssetBundleManifest";
    // Not empty: the archive's second node, "CAB-<bundle>.resource", the encoded sounds the
    // bundle's audio clips name by offset and size (their source is `BundleSoundSource`).
    std::vector<uint8_t> soundData;
    // Objects of other files (the built-in resources' meshes, materials and shaders) the widget
    // file's objects refer to, by placeholder; they are written as the file's externals.
    PlayerDataFileObjects fileObjects;
    // Not empty: every byte of the written file is XORed with the low 8 bits of the key's
    // character at its position modulo the key's length.
    std::u16string scrambleKey;

    // The placeholder of the object of that file in `fileObjects`.
    int32_t ReferToObjectInFile(const std::string& pathName, int64_t localIdentifier)
    {
        return ::ReferToObjectInFile(fileObjects, pathName, localIdentifier);
    }
};

// The path the loaded bundle publishes its sound node under ("archive:/CAB-<bundle>/CAB-<bundle>.resource").
std::string BundleSoundSource(const std::string& bundleName);

// The bundle's serialized file, the archive's first node, under its node name ("CAB-<bundle>").
PlayerDataFiles BuildBundleFile(const BundleDescription& description);

// Writes the bundle archive at the path while the engine's class system and file system run;
// "" on success, else why it could not be written.
std::string WriteBundle(const BundleDescription& description, const std::string& path);
