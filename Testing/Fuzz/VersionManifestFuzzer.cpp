// Version manifests: the input is the XML text a content server publishes. What reads is indexed
// and written as the device stores it; that copy must read again and write the same text, since
// the device copy is what the next start reads.
#include <cstdlib>
#include <stdexcept>

#include "Game/Core/Bundles/VersionManager.h"
#include "Testing/Fuzz/FuzzEnvironment.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    EnsureEngineInternalCalls();
    const std::string text(reinterpret_cast<const char*>(data), size);
    GameCore::VersionManager manifest;
    try
    {
        manifest.LoadXml(text);
        manifest.BuildIndex();
    }
    catch (const std::runtime_error&)
    {
        return 0;
    }
    (void)manifest.GetAllBundleNames();
    const std::string stored = manifest.ToXml();
    GameCore::VersionManager reread;
    reread.LoadXml(stored);
    reread.BuildIndex();
    if (reread.ToXml() != stored)
        std::abort();
    return 0;
}
