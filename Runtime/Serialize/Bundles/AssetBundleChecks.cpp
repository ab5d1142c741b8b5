#include "Runtime/Serialize/Bundles/AssetBundleChecks.h"

#include <cstring>

#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/Serialize/Bundles/AssetBundle.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"

namespace
{
RuntimeTypeHashes g_RuntimeTypeHashes;

Hash128 HashFromBytes(const uint8_t (&bytes)[16])
{
    Hash128 hash;
    std::memcpy(hash.u64, bytes, sizeof(bytes));
    return hash;
}

Hash128 ExpectedHash(int32_t classKey, const SerializedType& type)
{
    if (classKey < 0)
        return g_RuntimeTypeHashes.scriptHash ? g_RuntimeTypeHashes.scriptHash(HashFromBytes(type.scriptID)) : Hash128();
    return g_RuntimeTypeHashes.classHash ? g_RuntimeTypeHashes.classHash(classKey) : Hash128();
}
} // namespace

void SetRuntimeTypeHashes(const RuntimeTypeHashes& hashes)
{
    g_RuntimeTypeHashes = hashes;
}

bool CheckTypeCompatibility(const std::string& serializedFilePath, const std::string& bundleName, std::string& message)
{
    message.clear();
    const SerializedFile* file = GetPersistentManager()->GetSerializedFile(serializedFilePath);
    if (!file || file->HasTypeTrees())
        return true;
    // Script types have negative keys, so they are compared first.
    for (const auto& [classKey, type] : file->GetTypes())
    {
        if (ExpectedHash(classKey, type) == HashFromBytes(type.typeHash))
            continue;
        message = classKey < 0
                      ? FormatString("The AssetBundle '%s' could not be loaded because it references scripts that are not "
                                     "compatible with the currently loaded ones. Rebuild the AssetBundle to fix this error.",
                                     bundleName.c_str())
                      : FormatString("The AssetBundle '%s' could not be loaded because it contains run-time classes of "
                                     "incompatible version. Rebuild the AssetBundle to fix this error.",
                                     bundleName.c_str());
        return false;
    }
    return true;
}

bool CheckRuntimeCompatibility(const AssetBundle& bundle, const std::string& bundleName, std::string& message)
{
    message.clear();
    if (bundle.m_RuntimeCompatibility != 0)
        return true;
    message = FormatString("The AssetBundle '%s' could not be loaded because it is not compatible with this newer "
                           "version of the Kolvi runtime. Rebuild the AssetBundle to fix this error.",
                           bundleName.c_str());
    return false;
}
