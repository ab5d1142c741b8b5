// The whole player fetching its content: the real shell runs, in this process, a bundle whose
// first scene holds a script behaviour that fetches an asset bundle from a loopback server
// through a script download and the download cache, and reads a text asset out of it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Classes/DemoRunTestSupport.h"
#include "Content/Demo/DemoScriptScene.h"
#include "Host/Http/Testing/HttpTestPeer.h"
#include "Host/UIKit/RunLoop.h"
#include "Runtime/Files/ApplicationFolders.h"
#include "Runtime/Files/Bundles/CachingManager.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Player/Initialization/StartupTestSupport.h"
#include "Tools/DemoScripts/DemoBehaviours.h"

namespace
{
namespace fs = std::filesystem;

constexpr int32_t kBundleVersion = 3;
// Frames at the display's rate before the run gives up on the download.
constexpr uint64_t kFrameLimit = 900;

// Exits 0 when the reader got the served bundle's greeting and the download cache holds the
// bundle under its address and version; what it found goes to standard error either way.
[[noreturn]] void RunPlayerThatFetchesABundle()
{
    TemporaryFolder folder("player-download");
    const std::string served = folder.Path() + "/" + kDemoTextBundleFile;
    const std::string bundle = folder.Path() + "/Bundle";
    HttpTestPeer peer(KOLVI_PYTHON, KOLVI_HTTP_PEER_PATH);
    if (peer.Port() == 0)
        std::_Exit(2);
    const std::string url = peer.Url("/file?path=" + served);
    // Where the cache keeps the bundle; the engine's file system that finds it goes with the run.
    fs::path cached;
    {
        ObjectModelEnvironment environment(&RegisterPlayerClasses);
        ScopedScriptContentWriting scripts;
        PlayerDataDescription description = MinimalPlayerData();
        AddDemoDownloadScene(description, 1, url, kBundleVersion);
        if (!WriteBundleDataInEnvironment(description, bundle).empty())
            std::_Exit(3);
        // Archives are written through the engine's file system, which the start makes anew.
        CreateFileSystem();
        const std::string written = WriteBundle(DemoTextBundle(), served);
        // The cache of a device that has run the game before: its folder known, its index read.
        SetLibraryFolderPath(folder.Path() + "/Library");
        GetCachingManager().GetCurrentCache().WaitForIndex();
        Hash128 version;
        // The reader puts the version into the hash's first bytes, little-endian.
        version.u64[0] = uint64_t(kBundleVersion);
        cached = GetCachingManager().GetCurrentCache().GetEntryPath(Cache::GetEntryName(url, version), false);
        DestroyFileSystem();
        if (!written.empty())
            std::_Exit(3);
    }
    fs::copy_file(fs::path(KOLVI_DEMO_BUNDLE_PATH) / "Info.plist", fs::path(bundle) / "Info.plist");

    std::string text;
    uint64_t frames = 0;
    SetDisplayLinkFrameObserver([&](const DisplayLinkFrameReport&) {
        const auto* reader = FindDemoBehaviour<KolviDemo::DemoTextReader>(kDemoDownloaderObjectName);
        if (reader && reader->text)
            text = reader->text->ToUtf8();
        if (!text.empty() || ++frames == kFrameLimit)
            uikit::RunLoop::Main().Stop();
    });
    if (!RunBundleInProcess(bundle))
        std::_Exit(2);
    SetDisplayLinkFrameObserver(nullptr);

    const bool stored = fs::is_directory(cached) && !fs::is_empty(cached);
    std::fprintf(stderr, "text '%s' after %llu frames, cached %d (%s)\n", text.c_str(), (unsigned long long)frames,
                 int(stored), cached.c_str());
    std::_Exit(text == kDemoGreetingText && stored ? 0 : 4);
}

TEST(PlayerDownloadDeathTest, AScriptFetchesABundleThroughTheDownloadCacheAndReadsItsText)
{
    EXPECT_EXIT(RunPlayerThatFetchesABundle(), testing::ExitedWithCode(0), "text 'Welcome to the Kolvi hall.'");
}
} // namespace
