#pragma once
// Whether this program can use a loaded bundle: the serialized types of its files must match
// the running program's classes and scripts (unless the files carry their type trees), and the
// bundle object must have been read in the current layout. Both checks report through their
// message only; the load operation records and logs the first failure.
#include <cstdint>
#include <string>

#include "Runtime/Core/Hashing/Hash128.h"

class AssetBundle;

// The layout hashes of the running program, as the build settings keep them: per engine class
// and per script identifier. A missing entry is the all-zero hash.
struct RuntimeTypeHashes
{
    Hash128 (*classHash)(int32_t classID) = nullptr;
    Hash128 (*scriptHash)(const Hash128& scriptID) = nullptr;
};

// Installs the hashes the type check compares with; null functions answer all zero.
void SetRuntimeTypeHashes(const RuntimeTypeHashes& hashes);

// The file (opened by the persistent manager) may be used; false with the message filled in.
bool CheckTypeCompatibility(const std::string& serializedFilePath, const std::string& bundleName, std::string& message);
// The bundle object was read in the current layout; the message is cleared first.
bool CheckRuntimeCompatibility(const AssetBundle& bundle, const std::string& bundleName, std::string& message);
