#pragma once
// The application's sandbox as the device describes it: the bundle's folder, the user's caches
// and Library folders and the backup-exclusion mark of a path. On this build the bundle is the
// folder of the running executable and the other folders lie below HOME unless set.
#include <string>

std::string GetBundlePath();
std::string GetCachesFolder();
void SetApplicationFolders(const std::string& bundlePath, const std::string& cachesFolder);
// The application's Library folder; empty when HOME is unknown and none was set.
std::string GetLibraryFolderPath();
void SetLibraryFolderPath(const std::string& libraryFolder);

// Sets (true) or removes (false) the one-byte backup-exclusion attribute of a path.
bool SetExcludedFromBackup(const char* path, bool exclude);
// Whether the path carries the backup-exclusion attribute.
bool IsExcludedFromBackup(const char* path);
