#pragma once
// Where the running platform's bundles are read from, and the start-up component that hands that
// place to the bundle manager and loads the bundle manifest. Two further coroutines load one asset
// or one scene from a bundle and log the frames of their start and end.
#include <cstdint>
#include <optional>
#include <string>

#include "Host/ScriptRuntime/Core/Coroutine.h"
#include "ScriptAPI/ScriptTypes.h"

namespace GameCore
{
class BundleUrl final : public KolviEngine::UserBehaviour
{
    KV_CLASS(BundleUrl, KolviEngine::UserBehaviour)
public:
    // The start of a file URL (the file scheme with an empty authority).
    static constexpr const char* kLocalFilePrefix = "file://";
    // Where a web build keeps its streaming assets, below the page's folder.
    static constexpr const char* kWebPlayerSuffix = "/StreamingAssets";

    // What the source root depends on; Current reads the engine.
    struct SourceFacts
    {
        bool isEditor = false;
        bool isWebPlayer = false;
        std::string currentDirectory;
        std::string absoluteUrl;
        int32_t platform = 0;
        std::string streamingAssetsPath;
        static SourceFacts Current();
    };

    // The folder of a platform code (1, 2, 3 and 5, 8, 11); none for any other code.
    static std::optional<std::string> GetPlatformFolder(int32_t platform);
    static std::string GetSourceRoot() { return SourceRootOf(SourceFacts::Current()); }
    static std::string SourceRootOf(const SourceFacts& facts);
    // The root, the content folder and the platform folder (none adds nothing), then "/".
    static std::string DownloadBaseOf(const std::string& root, const std::optional<std::string>& folder);

    sr::Enumerator Start();
    sr::Enumerator Setup();
    sr::Enumerator LoadAssetRoutine(std::string bundleName, std::string assetName);
    sr::Enumerator LoadSceneRoutine(std::string bundleName, std::string sceneName, bool additive);
};
} // namespace GameCore
