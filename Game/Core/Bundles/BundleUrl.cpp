/*
 * Works out where bundles are read from, hands that address to the bundle manager, then loads the
 * manifest and, on request, single assets or scenes. Platform facts are gathered first and turned
 * into a root afterwards, so the root can be computed for facts other than those of the running
 * player. The coroutines wait by yielding a nested coroutine around the manager's load operation.
 */
#include "Game/Core/Bundles/BundleUrl.h"

#include <algorithm>
#include <filesystem>

#include "Game/Core/Bundles/BundleManager.h"
#include "Game/Core/Bundles/BundleNames.h"
#include "Game/Core/Common/GameAssembly.h"
#include "ScriptAPI/Application.h"
#include "ScriptAPI/Core/Logging.h"
#include "ScriptAPI/Core/Services.h"

namespace GameCore
{
namespace
{
constexpr const char* kAssetStartText = "loading the asset ";
constexpr const char* kSceneStartText = "loading the scene ";
constexpr const char* kSceneFinishText = "loaded the scene ";
constexpr const char* kFrameText = " in frame ";

std::string WithForwardSlashes(std::string text)
{
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

void LogFrame(const char* start, const std::string& name)
{
    const sr::Ref<sr::String> line =
        sr::String::FromUtf8(start + name + kFrameText + std::to_string(KolviEngine::Time::get_frameCount()));
    KolviEngine::Debug::Log(line.Get());
}
} // namespace

KV_REFLECT(BundleUrl, kCoreNamespace, "BundleUrl", kGameAssembly)
{
    KV_M(Start);
}

BundleUrl::SourceFacts BundleUrl::SourceFacts::Current()
{
    SourceFacts facts;
    facts.isEditor = KolviEngine::Application::get_isEditor();
    // The editor wins: outside it the web player is asked about, so the two flags are never both
    // true.
    facts.isWebPlayer = !facts.isEditor && KolviEngine::Application::get_isWebPlayer();
    if (facts.isEditor)
    {
        // With an error code the lookup does not throw for a missing directory; the text stays
        // empty and the editor's root is then just the file prefix.
        std::error_code error;
        facts.currentDirectory = std::filesystem::current_path(error).string();
    }
    if (facts.isWebPlayer)
        facts.absoluteUrl = Utf8(KolviEngine::Application::get_absoluteURL().Get());
    facts.platform = ContentEnvironment::Current().platform();
    facts.streamingAssetsPath = Utf8(KolviEngine::Application::get_streamingAssetsPath().Get());
    return facts;
}

std::optional<std::string> BundleUrl::GetPlatformFolder(int32_t platform)
{
    switch (platform)
    {
    case 1: return "mac";
    case 2: return "windows";
    case 3:
    case 5: return "web";
    case 8: return "ios";
    case 11: return "android";
    default: return std::nullopt;
    }
}

std::string BundleUrl::SourceRootOf(const SourceFacts& facts)
{
    if (facts.isEditor)
        return kLocalFilePrefix + WithForwardSlashes(facts.currentDirectory);
    if (facts.isWebPlayer)
    {
        const size_t separator = facts.absoluteUrl.find_last_of('/');
        // Drops the page name after the last slash: "a/play/index.html" gives "a/play" and, with
        // the suffix, "a/play/StreamingAssets". An address without a slash leaves the suffix
        // alone.
        const std::string folder = separator == std::string::npos ? std::string() : facts.absoluteUrl.substr(0, separator);
        return WithForwardSlashes(folder) + kWebPlayerSuffix;
    }
    // Mobile and console paths go out exactly as the engine reports them; other platforms get the
    // file prefix in front.
    if (KolviEngine::Application::IsMobilePlatform(facts.platform) ||
        KolviEngine::Application::IsConsolePlatform(facts.platform))
        return facts.streamingAssetsPath;
    return kLocalFilePrefix + facts.streamingAssetsPath;
}

std::string BundleUrl::DownloadBaseOf(const std::string& root, const std::optional<std::string>& folder)
{
    return root + BundleNames::kContentFolder + folder.value_or("") + "/";
}

sr::Enumerator BundleUrl::Start()
{
    co_yield StartCoroutine(Setup());
}

sr::Enumerator BundleUrl::Setup()
{
    // Keeps this object through scene changes, which would otherwise destroy it and end the
    // coroutines running on it.
    KolviEngine::Object::DontDestroyOnLoad(get_gameObject().Get());
    const std::optional<std::string> folder = GetPlatformFolder(ContentEnvironment::Current().platform());
    BundleManager::set_downloadBaseUrl(DownloadBaseOf(GetSourceRoot(), folder));
    // The base address is set before this call so that it is in place when the manifest load
    // begins. A null operation ends Setup with nothing to wait for.
    if (const sr::Ref<BundleManifestLoadOperation> operation = BundleManager::Initialize(folder.value_or("")))
        co_yield StartCoroutine(sr::Enumerator(operation));
}

// The names are taken by value because a coroutine outlives the call that made it; references
// could dangle after the first suspension.
sr::Enumerator BundleUrl::LoadAssetRoutine(std::string bundleName, std::string assetName)
{
    LogFrame(kAssetStartText, assetName);
    const sr::Ref<BundleAssetLoadOperation> operation =
        BundleManager::LoadAssetFromBundle(bundleName, assetName, sr::TypeOf<KolviEngine::GameObject>());
    if (!operation)
        co_return;
    co_yield StartCoroutine(sr::Enumerator(operation));
}

sr::Enumerator BundleUrl::LoadSceneRoutine(std::string bundleName, std::string sceneName, bool additive)
{
    LogFrame(kSceneStartText, sceneName);
    const sr::Ref<BundleLevelLoadOperation> operation =
        BundleManager::LoadSceneFromBundle(bundleName, sceneName, additive);
    if (!operation)
        co_return;
    co_yield StartCoroutine(sr::Enumerator(operation));
    // Reached after the operation has ended, so the two logged frame numbers show how many frames
    // the load took. A null operation returns earlier and leaves only the start line.
    LogFrame(kSceneFinishText, sceneName);
}
} // namespace GameCore
