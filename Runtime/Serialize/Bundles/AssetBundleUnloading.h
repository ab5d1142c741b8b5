#pragma once
// Ends a loaded bundle: unregisters it, forgets (and with the flag destroys) what was loaded from
// its serialized files, destroys the bundle object, closes the files, takes the archive away from
// "archive:/", releases it and gives back the folder behind it (a cache entry is unmarked,
// temporary data deleted).
#include <string>
#include <vector>

class AssetBundle;
class ArchiveStorageReader;

// The paths under which the persistent manager knows the archive's serialized files:
// "archive:/" + the archive's folder + the node path, in directory order.
std::vector<std::string> GetSerializedFilePaths(const ArchiveStorageReader& archive);

void UnloadAssetBundle(AssetBundle& bundle, bool unloadAllLoadedObjects);
// Unloads every bundle that still holds its archive, keeping the objects loaded from them. The
// engine's shutdown calls it before it destroys all objects: a destroyed bundle object leaves its
// archive reader alone, so a bundle the game never unloaded would keep its reader (and its name
// in the registry, pointing at the destroyed object) past the shutdown.
void UnloadAllAssetBundles();
