// The loading screen's first start over 0, 10 and 100 downloads: from the download list to the
// hall's chain (the manifest bundle's load asked), each download fetched from the core's scripted
// content server, stored and recorded (the device's version file saved). The hall's own five bundles are stored already, so the list
// holds the games' main bundles alone. Linear: the time per download stays the same.
#include <benchmark/benchmark.h>

#include "Game/Hall/UI/Loading/SceneLoaderTestFixture.h"
#include "Runtime/Serialize/Persistent/PreloadManager.h"

namespace GameHall::UI
{
namespace
{
class FirstStartScene final : public SceneLoaderContentTest
{
public:
    void TestBody() override {}

    explicit FirstStartScene(int32_t downloads)
    {
        GameCore::ManifestText text;
        std::string routes = "{";
        for (int32_t id = 1; id <= downloads; ++id)
        {
            text.games.push_back({.id = id, .enabled = true, .extras = 0});
            mains.push_back(GameCore::BundlePaths::GetBundlePathA(id));
            routes += std::string(id > 1 ? ", " : "") + "\"/content/ios/" + mains.back() + "\": {\"size\": 2000}";
        }
        GameCore::BundleLoader& bundles = GameCore::BundleLoader::get_Instance();
        for (auto* side : {&bundles.LocalVersions, &bundles.RemoteVersions})
        {
            *side = std::make_shared<GameCore::VersionManager>();
            (*side)->LoadXml(text.Text());
            (*side)->BuildIndex();
        }
        for (const std::string& name : {GameCore::BundleNames::GetManifestBundleName(), std::string("hall/shared"),
                                        std::string("common/interface"), std::string("common/fonts"),
                                        std::string("common/base")})
        {
            GameCore::ContentTestEnvironment::WriteFile(GameCore::BundlePaths::GetLocalPath(name), "stored");
            bundles.LocalVersions->SetDownloaded(name, true);
        }
        StartPeer(routes + "}");
        environment.SetUseBundles(true);
        Pump();
    }
    // Nothing of the mains stored: the start-up list is theirs. The manifest bundle's stored copy
    // (no bundle) is stored again, as its failed load deletes it.
    int32_t PrepareList()
    {
        const std::string manifest = GameCore::BundleNames::GetManifestBundleName();
        GameCore::ContentTestEnvironment::WriteFile(GameCore::BundlePaths::GetLocalPath(manifest), "stored");
        GameCore::BundleLoader::get_Instance().LocalVersions->SetDownloaded(manifest, true);
        for (const std::string& name : mains)
        {
            std::filesystem::remove(GameCore::BundlePaths::GetLocalPath(name));
            GameCore::BundleLoader::get_Instance().LocalVersions->SetDownloaded(name, false);
        }
        GameCore::BundleDownloader::get_Instance()->BuildStartupList();
        loader->stageName.clear();
        return GameCore::BundleDownloader::get_Instance()->GetCount();
    }
    void RunToTheChain()
    {
        loader->OnDownloadListReady(nullptr);
        const std::string manifest = GameCore::BundleNames::GetManifestBundleName();
        while (loader->stageName != manifest)
        {
            RunFrames(1);
            GamePlatform::MainThreadDispatcher::Shared().Pump();
            while (bus->QueuedCount() > 0)
                bus->DispatchOne();
        }
    }
    // The manifest bundle's load (of a file no bundle) ends: the engine's load from memory runs
    // in the preload manager's steps.
    void EndChain()
    {
        for (int i = 0; i < 1000 && GameCore::BundleLoader::get_Instance().Tasks->Count() != 0; ++i)
        {
            GetPreloadManager().UpdatePreloading();
            Pump();
        }
    }

    std::vector<std::string> mains;
};

void BM_FirstStartDownloads(benchmark::State& state)
{
    const int32_t downloads = static_cast<int32_t>(state.range(0));
    FirstStartScene scene(downloads);
    for (auto _ : state)
    {
        state.PauseTiming();
        const int32_t listed = scene.PrepareList();
        if (listed != downloads)
        {
            state.SkipWithError("the start-up list is not the games' mains");
            break;
        }
        state.ResumeTiming();
        scene.RunToTheChain();
        state.PauseTiming();
        scene.EndChain();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * std::max<int64_t>(1, downloads));
}
// A fixed count: the empty list's iterations would otherwise run into the thousands, each with a
// load of the manifest bundle's stored copy.
BENCHMARK(BM_FirstStartDownloads)->Arg(0)->Arg(10)->Arg(100)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace
} // namespace GameHall::UI
