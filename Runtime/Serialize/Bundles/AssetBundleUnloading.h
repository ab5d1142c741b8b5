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
