// The static bundle manager in the running engine: bundles downloaded through the engine's
// cached download from an in-process server, reference counts, variants, dependencies that fail,
// the waits of the load operations, and the URL component's set-up that loads the manifest.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "Game/Core/Bundles/BundleManager.h"
#include "Game/Core/Bundles/BundleUrl.h"
#include "Game/Core/Bundles/Testing/BundleEngineTestFixture.h"
#include "Game/Platform/TestSupport/ServedDownloads.h"
#include "Runtime/Core/Services/StreamedBundleDownload.h"
#include "Runtime/Serialize/Bundles/BundleDownloadOperations.h"
#include "Runtime/Serialize/Bundles/WWWCached.h"
#include "Testing/LogCapture.h"

namespace GameCore
{
namespace
{
// The static manager keeps its base address between tests, so the fixture's constructor sets this
// one again each time. The server answers by full address, which is why Publish and RequestsOf put
// the same base before the bundle's name.
constexpr const char* kBase = "http://bundles.test/content/ios/";
constexpr const char* kManifestName = "ios";

// A missing asset becomes "(none)", so a failed comparison prints that word instead of reading
// through a null reference.
std::string TextOf(const sr::Ref<KolviEngine::TextAsset>& text)
{
    return text ? Utf8(text->get_text().Get()) : std::string("(none)");
}

// The frame number the engine reports to scripts (its time manager is not part of this executable).
int g_FrameCount = 0;
// Stands in for the engine's frame counter once the fixture has registered it as an internal call;
// the fixture's frame step keeps the number moving.
int32_t FrameCountForTests()
{
    return g_FrameCount;
}

// Ends once the routine has ended and notes that it did.
sr::Enumerator Finished(sr::Enumerator routine, bool* ended)
{
    // The outer routine resumes only after the inner one has run to its end, so the flag cannot be
    // set early. It is written through a pointer, so the test's variable must outlive the routine.
    co_yield routine;
    *ended = true;
}

// Ends once the operation is done and notes the frame it ended in.
sr::Enumerator WaitFor(sr::Ref<BundleLoadOperation> operation, int* frames, int* endedAt)
{
    // Wrapping the operation makes the coroutine poll its MoveNext, which answers true until
    // IsDone does. The frame is read after the wait, through the pointer, and so is the frame of
    // resumption and not of the start.
    co_yield sr::Enumerator(operation);
    *endedAt = *frames;
}

// Runs the manager against an in-process server with frames stepped by hand. Both the manager's
// tables and the engine's download services are process-wide, so the constructor installs them and
// the destructor takes them down in reverse dependency order.
class BundleManagerTest : public BundleEngineTest
{
protected:
    BundleManagerTest()
    {
        CreateStreamedBundleDownloadList();
        InstallBundleDownloadServices();
        // Waits in the cached download only yield the thread, so no test spends real time
        // sleeping.
        WWWCached::SetSleepFunction([](double) { std::this_thread::yield(); });
        sr::RegisterInternalCall("KolviEngine.Time::get_frameCount", &FrameCountForTests);
        // One step stands for one engine frame. It gives the fixture's counter and the scripts'
        // frame count the same value, which the log test relies on, then finishes background jobs
        // before the downloads are updated, so that finished work can be seen in the same frame.
        frameStep = [this] {
            g_FrameCount = ++frames;
            FinishBundleBackgroundJobs();
            UpdateStreamedBundleDownloads();
        };
        BundleManager::set_downloadBaseUrl(kBase);
    }
    ~BundleManagerTest() override
    {
        // Clear gives the downloads back first, and the frames after it let them wind down while
        // the download list and services still exist. The step captures this fixture and updates
        // that list, so it is dropped before the list is destroyed.
        BundleManager::Clear();
        for (int frame = 0; frame < 5; ++frame)
            RunFrame();
        frameStep = nullptr;
        WWWCached::SetSleepFunction(nullptr);
        DestroyStreamedBundleDownloadList();
        SetStreamedBundleServices({});
    }

    // Puts the bundle on the server under the base address (a greeting text unless described).
    void Publish(const std::string& name, BundleDescription description = {}, const std::string& base = kBase)
    {
        // The bundle's own name goes into the default text, so a test can tell from the loaded
        // asset which bundle it came from. A description that carries a manifest gets no greeting.
        description.bundleName = name;
        if (description.texts.empty() && description.manifest.empty())
            description.texts = {{"assets/texts/greeting.txt", "hello from " + name}};
        // Slashes become underscores only in the file on disk: "hall/a" is written as
        // served/hall_a but still served at the base address plus "hall/a".
        std::string file = name;
        std::replace(file.begin(), file.end(), '/', '_');
        const std::string path = (environment.Root() / "served" / file).string();
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        ASSERT_EQ(WriteBundle(description, path), "");
        served.Serve(base + name, ContentTestEnvironment::ReadFile(path));
    }
    void PublishManifest(std::vector<BundleManifestEntry> bundles, const std::string& base = kBase)
    {
        BundleDescription description;
        description.manifest = std::move(bundles);
        Publish(kManifestName, std::move(description), base);
    }
    // Publishes the manifest and waits until the manager holds it.
    void Start(std::vector<BundleManifestEntry> bundles)
    {
        // The manifest has to be on the server before Initialize, which starts its download at
        // once.
        PublishManifest(std::move(bundles));
        const sr::Ref<BundleManifestLoadOperation> operation = BundleManager::Initialize(kManifestName);
        ASSERT_TRUE(operation);
        ASSERT_TRUE(RunFramesUntil([&] { return operation->IsDone() && BundleManager::GetManifest(); }));
        // The manifest can be stored while its operation is still listed. Waiting for an empty
        // list lets later tests expect exact operation counts that include only their own loads.
        ASSERT_TRUE(RunFramesUntil([] { return BundleManager::OperationCount() == 0; }));
    }
    bool RunUntilDownloaded(const std::string& name)
    {
        // True once the download has ended in either way; a test that needs success must ask Ready
        // as well.
        return RunFramesUntil([&] { return !BundleManager::IsDownloading(name); });
    }
    size_t RequestsOf(const std::string& name)
    {
        // Counts exact addresses under the default base, so a bundle served from another base is
        // not counted here.
        const std::vector<std::string> requests = served.Requests();
        return size_t(std::count(requests.begin(), requests.end(), kBase + name));
    }
    static sr::Ref<LoadedBundle> Ready(const std::string& name)
    {
        // The error text is dropped, so an empty result may mean a failed download, one still
        // running or a bundle no longer held.
        std::string error;
        return BundleManager::GetReadyBundle(name, error);
    }
    static sr::Ref<BundleAssetLoadOperation> LoadGreeting(const std::string& bundle)
    {
        return BundleManager::LoadAssetFromBundle(bundle, "greeting", sr::TypeOf<KolviEngine::TextAsset>());
    }

    GamePlatform::ServedDownloads served;
    int frames = 0;
};

// A request made while the download runs adds no reference, but one made when the bundle is ready
// does. The count is therefore 1 after the first two requests and 2 after the third, and it takes
// exactly two releases to unload.
TEST_F(BundleManagerTest, OneBundleRequestedTwiceDownloadsOnceAndCountsEveryLaterRequest)
{
    Start({{"hall/a", {}}});
    Publish("hall/a");
    BundleManager::RequestBundle("hall/a", false);
    BundleManager::RequestBundle("hall/a", false);
    ASSERT_TRUE(RunUntilDownloaded("hall/a"));
    EXPECT_EQ(RequestsOf("hall/a"), 1u);
    const sr::Ref<LoadedBundle> ready = Ready("hall/a");
    ASSERT_TRUE(ready);
    EXPECT_TRUE(ready->bundle);
    EXPECT_EQ(ready->referenceCount, 1);

    BundleManager::RequestBundle("hall/a", false);
    EXPECT_EQ(ready->referenceCount, 2);
    BundleManager::ReleaseBundle("hall/a");
    // The first release only lowers the count from 2 to 1, so the same object must come back with
    // its engine bundle still loaded.
    EXPECT_EQ(Ready("hall/a"), ready);
    EXPECT_TRUE(ready->bundle);
    BundleManager::ReleaseBundle("hall/a");
    EXPECT_FALSE(Ready("hall/a"));
    EXPECT_FALSE(ready->bundle) << "the last release unloads the engine bundle";
    EXPECT_EQ(RequestsOf("hall/a"), 1u);
}

TEST_F(BundleManagerTest, AVariantIsChosenByTheActiveVariantsOrder)
{
    Start({{"a.sd", {}, true}, {"a.hd", {}, true}, {"b", {}}});
    // Earlier entries of the active list win: with hd before sd, a.sd resolves to a.hd, and with
    // the order turned round a.hd resolves to a.sd. A name stays as it is when no variant is
    // active, when the active one (ld) is not listed, and when it has no variant of its own, as
    // with b and the bare a.
    const struct
    {
        std::vector<std::string> variants;
        const char* name;
        const char* resolved;
    } cases[] = {
        {{"hd", "sd"}, "a.sd", "a.hd"},
        {{"sd", "hd"}, "a.hd", "a.sd"},
        {{}, "a.sd", "a.sd"},
        {{"ld"}, "a.sd", "a.sd"},
        {{"hd", "sd"}, "b", "b"},
        {{"hd"}, "a", "a"},
    };
    for (const auto& testCase : cases)
    {
        BundleManager::set_activeVariants(testCase.variants);
        EXPECT_EQ(BundleManager::ResolveVariant(testCase.name), testCase.resolved) << testCase.name;
    }

    // Only a.hd is on the server, so asking for a.sd can succeed only if the load itself resolves
    // the variant; the request count then shows that a.sd was never fetched.
    Publish("a.hd");
    BundleManager::set_activeVariants({"hd", "sd"});
    const sr::Ref<BundleAssetLoadOperation> operation = LoadGreeting("a.sd");
    ASSERT_TRUE(RunFramesUntil([&] { return operation->IsDone(); }));
    EXPECT_EQ(TextOf(operation->GetAsset<KolviEngine::TextAsset>()), "hello from a.hd");
    EXPECT_EQ(RequestsOf("a.sd"), 0u);
}

TEST_F(BundleManagerTest, AnOperationOnAReadyBundleLeavesTheListAfterOneFrame)
{
    Start({{"hall/a", {}}});
    Publish("hall/a");
    BundleManager::RequestBundle("hall/a", false);
    ASSERT_TRUE(RunUntilDownloaded("hall/a"));

    // Nothing happens to the operation until the manager's next Update. That frame starts the
    // engine's request and takes the operation off the list, while the asset itself may arrive
    // later, hence the separate wait on IsDone.
    const sr::Ref<BundleAssetLoadOperation> operation = LoadGreeting("hall/a");
    EXPECT_EQ(BundleManager::OperationCount(), 1);
    EXPECT_FALSE(operation->IsDone());
    RunFrame();
    EXPECT_EQ(BundleManager::OperationCount(), 0);
    ASSERT_TRUE(RunFramesUntil([&] { return operation->IsDone(); }));
    EXPECT_EQ(TextOf(operation->GetAsset<KolviEngine::TextAsset>()), "hello from hall/a");
    // One reference comes from the explicit request and one from the asset load, which requests
    // the bundle again.
    EXPECT_EQ(Ready("hall/a")->referenceCount, 2);
}

TEST_F(BundleManagerTest, AWaitOnABundleWhoseDownloadFailsEndsTheNextFrameWithOneErrorLine)
{
    // The manifest lists the bundle but nothing is published for it, so the server answers with
    // its not-found error.
    Start({{"hall/missing", {}}});
    LogCapture log;
    const sr::Ref<BundleAssetLoadOperation> operation = LoadGreeting("hall/missing");
    int endedAt = -1;
    loader->StartCoroutine(WaitFor(operation, &frames, &endedAt));
    ASSERT_TRUE(RunUntilDownloaded("hall/missing"));
    const int failedAt = frames;
    ASSERT_TRUE(RunFramesUntil([&] { return endedAt >= 0; }));
    // The coroutine may resume in the frame of the failure or in the one after it, depending on
    // which is updated first.
    EXPECT_LE(endedAt - failedAt, 1);
    EXPECT_EQ(log.CountMessage(GamePlatform::ServedDownloads::kNotFound), 1u);
    EXPECT_EQ(BundleManager::OperationCount(), 1) << "the failed operation keeps answering true";
    std::string error;
    EXPECT_FALSE(BundleManager::GetReadyBundle("hall/missing", error));
    EXPECT_EQ(error, GamePlatform::ServedDownloads::kNotFound);
}

TEST_F(BundleManagerTest, ASceneLoadFromABundleThatFailedIsDoneWithTheErrorAndLoadsNoScene)
{
    // This bundle is listed but not served. The one frame after the failed download lets the
    // operation pick up the error, and it then counts as done although no engine request was ever
    // made.
    Start({{"games/7/scene", {}}});
    LogCapture log;
    const sr::Ref<BundleLevelLoadOperation> operation =
        BundleManager::LoadSceneFromBundle("games/7/scene", "Table", true);
    EXPECT_TRUE(operation->additive);
    ASSERT_TRUE(RunUntilDownloaded("games/7/scene"));
    RunFrame();
    EXPECT_TRUE(operation->IsDone());
    EXPECT_FALSE(operation->request);
    EXPECT_EQ(log.CountMessage(GamePlatform::ServedDownloads::kNotFound), 1u);
}

TEST_F(BundleManagerTest, AFailedDependencyLetsTheAssetLoadGoOn)
{
    const std::string main = "games/7/main";
    // The font bundle is listed as a dependency but never published. GetReadyBundle then returns
    // the main bundle and fills the error too, so a caller cannot take a filled error to mean that
    // there is no bundle.
    Start({{main, {"common/fonts"}}});
    Publish(main);
    const sr::Ref<BundleAssetLoadOperation> operation = LoadGreeting(main);
    ASSERT_TRUE(RunFramesUntil([&] { return operation->IsDone(); }));
    EXPECT_EQ(TextOf(operation->GetAsset<KolviEngine::TextAsset>()), "hello from games/7/main");
    std::string error;
    EXPECT_TRUE(BundleManager::GetReadyBundle(main, error));
    EXPECT_EQ(error, GamePlatform::ServedDownloads::kNotFound);
}

TEST_F(BundleManagerTest, ReleasingABundleReleasesItsDependencies)
{
    const std::string main = "games/7/main";
    Start({{main, {"common/fonts"}}});
    Publish(main);
    Publish("common/fonts");
    BundleManager::RequestBundle(main, false);
    // Requesting the main bundle also requests the fonts, so each holds one reference, and a
    // single release of the main bundle brings both to zero.
    ASSERT_TRUE(RunFramesUntil([&] { return Ready(main) && Ready("common/fonts"); }));
    BundleManager::ReleaseBundle(main);
    EXPECT_FALSE(Ready(main));
    EXPECT_FALSE(Ready("common/fonts"));
}

TEST_F(BundleManagerTest, BytesThatAreNotABundleFailTheDownload)
{
    Start({{"hall/a", {}}});
    // The transfer succeeds here and the content is what fails, so the error text comes from the
    // engine and only its presence is checked.
    served.Serve(std::string(kBase) + "hall/a", "not a bundle at all");
    const sr::Ref<BundleAssetLoadOperation> operation = LoadGreeting("hall/a");
    ASSERT_TRUE(RunUntilDownloaded("hall/a"));
    std::string error;
    EXPECT_FALSE(BundleManager::GetReadyBundle("hall/a", error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(operation->IsDone());
}

TEST_F(BundleManagerTest, NoManifestNameGivesNoOperation)
{
    // An empty name is refused before anything is queued, so the operation count stays at zero.
    EXPECT_FALSE(BundleManager::Initialize(""));
    EXPECT_EQ(BundleManager::OperationCount(), 0);
}

TEST_F(BundleManagerTest, TheUrlComponentSetsTheBaseAndLoadsTheManifest)
{
    // Start is not used, because the component itself must begin the manifest's download. The
    // manifest is therefore published under the base the component will compute, and before the
    // component is added.
    const std::string base = BundleUrl::DownloadBaseOf(BundleUrl::GetSourceRoot(), "ios");
    PublishManifest({{"hall/a", {}}}, base);
    const sr::Ref<KolviEngine::GameObject> host = KolviEngine::GameObject::Create(Text("BundleUrl"));
    host->AddComponent<BundleUrl>();
    ASSERT_TRUE(RunFramesUntil([] { return BundleManager::GetManifest() != nullptr; }));
    EXPECT_EQ(BundleManager::get_downloadBaseUrl(), base);
}

TEST_F(BundleManagerTest, TheUrlComponentsRoutinesLogTheFramesOfTheirStartAndEnd)
{
    Start({{"hall/a", {}}, {"hall/missing", {}}});
    Publish("hall/a");
    const sr::Ref<BundleUrl> url =
        KolviEngine::GameObject::Create(Text("BundleUrl"))->AddComponent<BundleUrl>();
    LogCapture log;
    bool assetEnded = false;
    bool sceneEnded = false;
    loader->StartCoroutine(Finished(url->LoadAssetRoutine("hall/a", "greeting"), &assetEnded));
    // Starting a coroutine runs it up to its first wait at once, and no frame passes between the
    // two starts, so both opening lines carry this number.
    const int assetStart = frames;
    loader->StartCoroutine(Finished(url->LoadSceneRoutine("hall/missing", "Table", false), &sceneEnded));
    ASSERT_TRUE(RunFramesUntil([&] { return assetEnded && sceneEnded; }));
    EXPECT_EQ(log.CountMessage("loading the asset greeting in frame " + std::to_string(assetStart)), 1u);
    EXPECT_EQ(log.CountMessage("loading the scene Table in frame " + std::to_string(assetStart)), 1u);
    // The end frame is not known beforehand, so only the start of the line is matched. The line is
    // expected although the bundle is missing, since a failed scene load still ends the wait.
    size_t finished = 0;
    for (const CapturedLogMessage& message : log.GetMessages())
        finished += message.message.starts_with("loaded the scene Table in frame ");
    EXPECT_EQ(finished, 1u);
}

TEST(BundleUrlRoots, TheSourceRootFollowsThePlatform)
{
    using Facts = BundleUrl::SourceFacts;
    // Every case shares the same paths, so the expected root shows which one the platform and the
    // two flags selected.
    const auto facts = [](int32_t platform, bool editor, bool web) {
        Facts made;
        made.platform = platform;
        made.isEditor = editor;
        made.isWebPlayer = web;
        made.currentDirectory = "C:\\a\\b";
        made.absoluteUrl = "http://host/games\\x/index.html";
        made.streamingAssetsPath = "/app/Data/Raw";
        return made;
    };
    const struct
    {
        Facts facts;
        const char* root;
    } cases[] = {
        {facts(8, false, false), "/app/Data/Raw"},
        {facts(11, false, false), "/app/Data/Raw"},
        {facts(9, false, false), "/app/Data/Raw"},
        {facts(2, false, false), "file:///app/Data/Raw"},
        {facts(0, true, false), "file://C:/a/b"},
        {facts(3, false, true), "http://host/games/x/StreamingAssets"},
    };
    for (const auto& testCase : cases)
        EXPECT_EQ(BundleUrl::SourceRootOf(testCase.facts), testCase.root) << testCase.facts.platform;

    // Platform 8 has the folder "ios", while platform 7 has none and leaves that part of the
    // address empty.
    EXPECT_EQ(BundleUrl::DownloadBaseOf("/app/Data/Raw", BundleUrl::GetPlatformFolder(8)), "/app/Data/Raw/content/ios/");
    EXPECT_EQ(BundleUrl::DownloadBaseOf("/app/Data/Raw", BundleUrl::GetPlatformFolder(7)), "/app/Data/Raw/content//");
}
} // namespace
} // namespace GameCore
