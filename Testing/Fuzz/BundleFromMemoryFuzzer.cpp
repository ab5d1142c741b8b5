// Bundles loaded from memory: the input is a bundle archive, loaded as a memory load does it (the
// background conversion, then the loading queue); every asset of a loaded bundle is loaded by
// path, and the bundle is unloaded with its objects.
#include "Runtime/Serialize/Bundles/AssetBundleAssetLoads.h"
#include "Runtime/Serialize/Bundles/BundleTestSupport.h"
#include "Testing/Fuzz/FuzzEnvironment.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    EnsureFuzzEnvironment();
    AssetBundleLoadFromMemoryAsyncOperation* operation = RunAssetBundleLoadFromMemory(Bytes(data, data + size));
    auto* bundle = dynamic_cast<AssetBundle*>(InstanceIDToObject(operation->GetAssetBundleInstanceID(), kInstanceIDLookupLocked));
    if (bundle)
    {
        std::vector<std::string> paths;
        for (auto it = bundle->GetAll().first; it != bundle->GetAll().second; ++it)
            paths.emplace_back(it->first.c_str());
        for (const std::string& path : paths)
            LoadAssetSync(*bundle, path, kClassID_Object);
        UnloadAssetBundle(*bundle, true);
    }
    operation->Release();
    return 0;
}
