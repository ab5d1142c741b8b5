#pragma once
// Asset bundles of the demo content, written in code: a "KolviFS" archive whose one node is a
// serialized file holding the AssetBundle (local identifier 1) and its assets after it: text
// assets and prefabs (a game object with its transform). Scripts load them from the player data
// folder by their short names.
#include <string>
#include <vector>

struct DemoBundleText
{
    // The path the bundle lists the asset under; scripts find it by its name without extension.
    std::string path;
    std::string text;
};

struct DemoBundlePrefab
{
    std::string path;
    // The root game object's name.
    std::string name;
};

struct DemoBundleDescription
{
    std::string bundleName;
    std::vector<DemoBundleText> texts;
    std::vector<DemoBundlePrefab> prefabs;
};

// Writes the bundle archive at the path while the engine's class system and file system run;
// "" on success, else why it could not be written.
std::string WriteDemoBundle(const DemoBundleDescription& description, const std::string& path);
