#pragma once
// The application's sandbox as the device describes it: the bundle's folder, the user's caches
// and Library folders and the backup-exclusion mark of a path. On this build the bundle is the
// folder of the running executable and the other folders lie below HOME unless set.
// Beside them, the folder helpers the player and the download cache use: directories created
// with their parents, checked creation and uniquely named temporary folders. These go through
// the file-system front and report failure as false (or "") without logging, except the
// temporary folder's retries, which warn.
#include <cstdint>
#include <string>

std::string GetBundlePath();
std::string GetCachesFolder();
void SetApplicationFolders(const std::string& bundlePath, const std::string& cachesFolder);
// The application's Library folder; empty when HOME is unknown and none was set.
std::string GetLibraryFolderPath();
void SetLibraryFolderPath(const std::string& libraryFolder);
// Places Library and Library/Caches below another root than HOME (the Documents folder lies
// beside Library, so it follows); an empty root leaves no folders.
void SetSandboxRoot(const std::string& root);

// Sets (true) or removes (false) the one-byte backup-exclusion attribute of a path.
bool SetExcludedFromBackup(const char* path, bool exclude);
// Whether the path carries the backup-exclusion attribute.
bool IsExcludedFromBackup(const char* path);

// The application's contents folder as the local handler knows it (the bundle's folder); the
// player's data folder is this joined with "Data".
std::string GetApplicationContentsPath();

// Creates the directory and its missing parents. An empty path, or an existing directory,
// succeeds; an existing file on the way fails. A relative path is created below the current
// directory.
bool CreateDirectoryRecursive(const std::string& path);
// An existing path succeeds exactly when it is a directory; otherwise it is created, with its
// parents when asked.
bool CreateDirectoryChecked(const std::string& path, bool withParents);
// An existing path succeeds exactly when it is not a directory; otherwise an empty file is made.
bool CreateFileChecked(const std::string& path);
// base + 32 hex characters, created as a new directory; each collision or failure logs a
// warning and tries again. "" after the last attempt.
std::string CreateUniqueTemporaryFolder(const std::string& base, int32_t attempts);
