// The load half in the running engine: stored bundles (real archives, scrambled as served) read
// in the background, made into engine bundles, their assets loaded and their requests answered;
// failures reported by code with the file deleted; one task per name; dependencies through the
// manifest; unloading with the resident rule; the wait for the manifest.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Game/Core/Bundles/Testing/BundleEngineTestFixture.h"

namespace GameCore
{
namespace
{
constexpr const char* kShared = "hall/shared";

std::string AssetText(KolviEngine::Object* asset)
{
    // A null asset, or one that the cast does not give back as a text asset, reads "(none)", so a
    // test can tell a missing asset from an empty text.
    const sr::Ref<KolviEngine::TextAsset> text = sr::Cast<KolviEngine::TextAsset>(sr::Ref<KolviEngine::Object>(asset));
    return text ? Utf8(text->get_text().Get()) : std::string("(none)");
}

class BundleLoadTest : public BundleEngineTest
{
protected:
    // A request for the bundle's greeting text whose callbacks note themselves in `calls`.
    sr::Ref<BundleLoadRequest> GreetingRequest(const std::string& name)
    {
        sr::Ref<BundleLoadRequest> request = sr::New<BundleLoadRequest>();
        request->Entry = LoadedBundleEntry::Create(name);
        request->AssetName = sr::String::FromUtf8("greeting");
        request->AssetType = sr::TypeOf<KolviEngine::TextAsset>();
        // The number of events at the time of the call shows the order: "events 0" means that the
        // callback ran before the load event was noted.
        request->RequestCallback = [this](BundleLoadRequest& answered) {
            calls.push_back("callback " + answered.BundleName() + " events " + std::to_string(events.size()));
        };
        request->AddCallback([this](KolviEngine::Object* asset) { calls.push_back("extra " + AssetText(asset)); });
        request->FinalAction = [this] { calls.push_back("final"); };
        return request;
    }
    // Loads the bundle with a counting callback.
    void CountedLoad(const std::string& name)
    {
        loader->LoadBundle(name, [this](BundleLoadRequest& answered) { calls.push_back(answered.BundleName()); });
    }

    std::vector<std::string> calls;
};

TEST_F(BundleLoadTest, AScrambledBundleLoadsWithItsCallbacksInOrderAndThenTheSuccessEvent)
{
    // With the manifest in place the task does not have to sit out its wait for one.
    LoadManifest({{kShared, {}}});
    StoreBundle(kShared);
    loader->StartRequest(GreetingRequest(kShared));
    // The task is registered within StartRequest, so it is there before a frame has run.
    EXPECT_TRUE(loader->HasTask(kShared));
    ASSERT_TRUE(RunFramesUntil([this] { return !events.empty(); }));

    const std::vector<std::string> expected = {"callback hall/shared events 0", "extra hello from hall/shared", "final"};
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(events, (std::vector<RecordedLoad>{{kShared, true, 0}}));
    const sr::Ref<LoadedBundleEntry> entry = loader->GetLoadedBundle(kShared);
    ASSERT_TRUE(entry.Get());
    EXPECT_TRUE(entry->Bundle);
    EXPECT_EQ(entry->ReferenceCount, 1);
    // The table lets go of the task when it finishes, while the entry stays in the table of loaded
    // bundles.
    EXPECT_FALSE(loader->HasTask(kShared));
    EXPECT_TRUE(IsStored(kShared));
}

TEST_F(BundleLoadTest, ALoadedBundleAnswersAtOnceWithoutReadingItsFileAgain)
{
    LoadManifest({{kShared, {}}});
    StoreBundle(kShared);
    CountedLoad(kShared);
    ASSERT_TRUE(RunFramesUntil([this] { return !events.empty(); }));
    // With the file gone, a second read would fail with code 1, so a success can come only from
    // the bundle in memory.
    std::filesystem::remove(BundlePaths::GetLocalPath(kShared));
    events.clear();
    calls.clear();

    loader->StartRequest(GreetingRequest(kShared));
    EXPECT_FALSE(loader->HasTask(kShared));
    // For a loaded bundle StartRequest posts the event before it starts the delivery, the reverse
    // of a fresh load. The wait therefore asks for both: the three callbacks and the event.
    ASSERT_TRUE(RunFramesUntil([this] { return calls.size() == 3 && !events.empty(); }));
    EXPECT_EQ(events, (std::vector<RecordedLoad>{{kShared, true, 0}}));
    EXPECT_EQ(calls[1], "extra hello from hall/shared");
}

// What is stored under the name instead of its bundle; empty: nothing.
struct FailureCase
{
    const char* label;
    // Null leaves the place empty, because the bundle is stored only for a case that spoils it.
    std::function<void(const std::string& path)> spoil;
    int32_t code;
};

TEST_F(BundleLoadTest, AFileThatIsMissingOrNotABundleFailsWithItsCodeAndIsDeleted)
{
    // Half the length keeps the start of the archive intact, so the failure comes from what is
    // missing at the end.
    const auto cutToHalf = [](const std::string& path) {
        std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);
    };
    const auto tamperHead = [](const std::string& path) {
        // Opened for reading and writing the file is not truncated: four bytes at the front change
        // and the rest stays as stored.
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(0);
        file.write("\xff\xfe\xfd\xfc", 4);
    };
    // Stores the bundle once more over the scrambled one, this time plain, so the descrambling
    // turns good bytes into ones the engine cannot use.
    const auto storeUnscrambled = [this](const std::string&) { StoreBundle(kShared, {}, false); };
    // Code 2 stands for bytes that were read but made no bundle; only the case without a file
    // gives 1.
    const FailureCase cases[] = {
        {"a bundle stored without scrambling", storeUnscrambled, 2},
        {"bytes that are not a bundle", [](const std::string& path) { ContentTestEnvironment::WriteFile(path, "not a bundle at all"); }, 2},
        {"no file", nullptr, 1},
        {"a truncated bundle", cutToHalf, 2},
        {"a tampered bundle", tamperHead, 2},
    };
    LoadManifest({{kShared, {}}});
    for (const FailureCase& failure : cases)
    {
        SCOPED_TRACE(failure.label);
        // The cases share one loader and one record, so what the last case left must go before the
        // wait below looks at the events.
        events.clear();
        calls.clear();
        const std::string path = BundlePaths::GetLocalPath(kShared);
        std::filesystem::remove(path);
        if (failure.spoil)
        {
            // Stored whole first, because cutting and tampering need a file to work on.
            StoreBundle(kShared);
            failure.spoil(path);
        }
        CountedLoad(kShared);
        ASSERT_TRUE(RunFramesUntil([this] { return !events.empty(); }));
        EXPECT_EQ(events, (std::vector<RecordedLoad>{{kShared, false, failure.code}}));
        EXPECT_TRUE(calls.empty()) << "a failed request's callbacks do not run";
        EXPECT_FALSE(loader->IsLoaded(kShared));
        // For the spoiled files this shows the deletion by the loader; in the case without a file
        // there was nothing to delete.
        EXPECT_FALSE(IsStored(kShared));
    }
}

TEST_F(BundleLoadTest, ANameLeadingOutOfTheContentFolderIsNeitherReadNorDeleted)
{
    LoadManifest({{kShared, {}}});
    const std::string name = "../outside";
    const std::string outside = BundlePaths::GetLocalPath(name);
    // A readable file lies where the name leads, so code 1 shows that the name itself was refused
    // and not that the file was missing.
    ContentTestEnvironment::WriteFile(outside, "kept");
    CountedLoad(name);
    ASSERT_TRUE(RunFramesUntil([this] { return !events.empty(); }));
    EXPECT_EQ(events, (std::vector<RecordedLoad>{{name, false, 1}}));
    EXPECT_EQ(ContentTestEnvironment::ReadFile(outside), "kept");
}

TEST_F(BundleLoadTest, WithoutADataFolderEveryLoadFailsAsUnreadable)
{
    LoadManifest({{kShared, {}}, {"hall/login", {}}});
    StoreBundle(kShared);
    // Replaced after the bundle was stored: the file exists, but the path to it can no longer be
    // formed. The stored name and the one that was not stored must then fail alike.
    ContentEnvironment::Current().persistentDataPath = [] { return std::string(); };
    CountedLoad(kShared);
    CountedLoad("hall/login");
    ASSERT_TRUE(RunFramesUntil([this] { return events.size() == 2; }));
    EXPECT_EQ(events, (std::vector<RecordedLoad>{{kShared, false, 1}, {"hall/login", false, 1}}));
    EXPECT_TRUE(calls.empty());
    // Failed tasks leave the table too, or later loads of these names would be dropped as running
    // already.
    EXPECT_EQ(loader->Tasks->Count(), 0);
}

TEST_F(BundleLoadTest, TwoLoadsOfOneNameInOneFrameMakeOneTaskOneAnswerAndOneEvent)
{
    LoadManifest({{kShared, {}}});
    StoreBundle(kShared);
    CountedLoad(kShared);
    // RegisterTask finds the name taken, so this request is dropped along with its callback. That
    // is why one call is expected below and not two.
    CountedLoad(kShared);
    EXPECT_EQ(loader->Tasks->Count(), 1);
    ASSERT_TRUE(RunFramesUntil([this] { return !events.empty(); }));
    // A second answer or event would come some frames after the first, so the test runs on before
    // it counts.
    for (int frame = 0; frame < 5; ++frame)
        RunFrame();
    EXPECT_EQ(calls, std::vector<std::string>{kShared});
    EXPECT_EQ(events, (std::vector<RecordedLoad>{{kShared, true, 0}}));
}

TEST_F(BundleLoadTest, ABundleWithTwoDependenciesMakesThreeTasksAndAnswersBeforeThemLoad)
{
    const std::string scene = BundlePaths::GetBundlePath(7);
    const std::string fonts = BundleNames::GetCommonName(BundleKind::CommonFonts);
    const std::string effects = BundleNames::GetCommonName(BundleKind::CommonEffects);
    // Only the scene is given dependencies; asking for it alone must bring in all three bundles.
    LoadManifest({{scene, {fonts, effects}}});
    for (const std::string& name : {scene, fonts, effects})
        StoreBundle(name);
    // Stays empty if the callback never runs, and then differs from the two false values expected
    // below.
    std::vector<bool> dependenciesLoadedAtAnswer;
    loader->LoadBundle(scene, [&](BundleLoadRequest&) {
        dependenciesLoadedAtAnswer = {loader->IsLoaded(fonts), loader->IsLoaded(effects)};
    });
    int32_t peak = 0;
    ASSERT_TRUE(RunFramesUntil([&] {
        // Sampled after every frame, as the three tasks are in the table together only for a
        // while. A peak of 3 shows that the scene's task was still registered when those of its
        // dependencies began.
        peak = std::max(peak, loader->Tasks->Count());
        return events.size() == 3;
    }));
    EXPECT_EQ(peak, 3);
    EXPECT_EQ(dependenciesLoadedAtAnswer, (std::vector<bool>{false, false}));
    std::vector<std::string> names;
    for (const RecordedLoad& load : events)
    {
        EXPECT_TRUE(load.success) << load.name;
        names.push_back(load.name);
    }
    // The scene's event comes first because its load does not wait for the dependencies to be in
    // memory.
    EXPECT_EQ(names.front(), scene);
    // The two dependencies may finish in either order, so the names are sorted before the whole
    // set is compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{effects, fonts, scene}));
}

TEST_F(BundleLoadTest, UnloadingAllButNoneKeepsTheManifestAndTheResidentKinds)
{
    const std::string base = BundleNames::GetCommonName(BundleKind::CommonBase);
    const std::string main = BundlePaths::GetBundlePathA(7);
    const std::string fonts = BundleNames::GetCommonName(BundleKind::CommonFonts);
    const std::string scene = BundlePaths::GetBundlePath(7);
    // No bundle depends on another here, so what is unloaded below depends on the keep list and
    // the resident rule alone.
    LoadManifest({{base, {}}, {main, {}}, {fonts, {}}, {scene, {}}});
    for (const std::string& name : {base, main, fonts, scene})
    {
        StoreBundle(name);
        CountedLoad(name);
    }
    ASSERT_TRUE(RunFramesUntil([this] { return events.size() == 4; }));
    // Holds the entry past its removal from the table, so that its engine bundle can still be
    // looked at afterwards.
    const sr::Ref<LoadedBundleEntry> unloaded = loader->GetLoadedBundle(fonts);
    ASSERT_TRUE(unloaded.Get());

    // A null list names nothing to keep. The manifest stays because its name is added to the list,
    // the base and main bundles because UnloadOne passes over resident names.
    loader->UnloadAllExcept(nullptr);
    for (const std::string& name : {loader->PlatformFolder, base, main})
        EXPECT_TRUE(loader->IsLoaded(name)) << name;
    for (const std::string& name : {fonts, scene})
        EXPECT_FALSE(loader->IsLoaded(name)) << name;
    EXPECT_FALSE(unloaded->Bundle) << "the engine bundle is unloaded too";
    EXPECT_TRUE(loader->GetManifest());
}

TEST_F(BundleLoadTest, WithoutAManifestForMoreThanThreeSecondsTheLoadReportsSuccessWithCodeZero)
{
    // No manifest is loaded in this test, so the task has to wait out its limit of 3 seconds.
    StoreBundle(kShared);
    loader->StartRequest(GreetingRequest(kShared));
    for (int frame = 0; frame < 5; ++frame) // 2.5 s
        RunFrame(0.5);
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(loader->HasTask(kShared));
    // The clock stands at 2.5 s and each frame adds 0.5 s, so the limit is passed soon after.
    ASSERT_TRUE(RunFramesUntil([this] { return !events.empty(); }, 0.5));
    // As the loader defines it: the request is completed without an asset and the bundle is
    // not added, yet the event tells success.
    EXPECT_EQ(events, (std::vector<RecordedLoad>{{kShared, true, 0}}));
    // The request asked for the greeting but has no engine bundle to take it from, so the extra
    // callback gets null, which AssetText writes as "(none)".
    EXPECT_EQ(calls, (std::vector<std::string>{"callback hall/shared events 0", "extra (none)", "final"}));
    EXPECT_FALSE(loader->IsLoaded(kShared));
    EXPECT_TRUE(IsStored(kShared));
}

TEST_F(BundleLoadTest, AManifestBundleThatCannotBeLoadedShowsTheFailureBox)
{
    // Nothing is stored under the platform folder's name, so the read fails with code 1.
    loader->LoadManifestBundle();
    ASSERT_TRUE(RunFramesUntil([this] { return !events.empty(); }));
    EXPECT_EQ(events, (std::vector<RecordedLoad>{{loader->PlatformFolder, false, 1}}));
    EXPECT_FALSE(loader->GetManifest());
    const auto messages = environment.Messages();
    ASSERT_EQ(messages.size(), 1u);
    // The box must name the bundle that failed, not just say that something did.
    EXPECT_NE(messages[0].text.find(loader->PlatformFolder), std::string::npos);
    EXPECT_TRUE(messages[0].ok);
    // The box offers one choice, as ShowMessage drops the cancel action for a single button.
    EXPECT_FALSE(messages[0].cancel);
}

TEST_F(BundleLoadTest, QuitDropsTheRunningRequestsAndDeleteAllFilesEmptiesTheContentFolder)
{
    LoadManifest({{kShared, {}}});
    StoreBundle(kShared);
    CountedLoad(kShared);
    // Called before any frame has run, so the request cannot have been answered yet.
    loader->Quit();
    EXPECT_EQ(environment.quits, 1);
    EXPECT_EQ(loader->Tasks->Count(), 0);
    const std::string path = BundlePaths::GetLocalPath(kShared);
    // Dropping the task does not stop the read on its thread. The test waits for it to end and
    // then runs frames, so that a late answer would reach the main thread and be noted.
    ASSERT_TRUE(RunFramesUntil([&] { return !GamePlatform::FileLoadTask::IsLoading(path); }));
    for (int frame = 0; frame < 5; ++frame)
        RunFrame();
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(events.empty());

    loader->DeleteAllFiles();
    EXPECT_FALSE(std::filesystem::exists(environment.Root() / "content"));
}

TEST_F(BundleLoadTest, ALoaderDestroyedWhileItsFileIsReadDropsTheTaskAndIsNeverCalledBack)
{
    LoadManifest({{kShared, {}}});
    StoreBundle(kShared);
    CountedLoad(kShared);
    // Keeps the task object reachable after the loader's table has let go of it, to see what
    // became of its request.
    const sr::Ref<BundleLoadTask> task = loader->GetTask(kShared);
    ASSERT_TRUE(task.Get());
    const sr::Ref<KolviEngine::GameObject> taskHost = task->get_gameObject();
    // Destroys at once, so OnDestroy has emptied the table before the next line runs.
    KolviEngine::Object::DestroyImmediate(loader->get_gameObject().Get());
    EXPECT_EQ(loader->Tasks->Count(), 0);
    EXPECT_FALSE(task->Request) << "the task serves no request of the gone loader";

    // The read ends on its thread and its answer reaches the main thread frames later.
    const std::string path = BundlePaths::GetLocalPath(kShared);
    ASSERT_TRUE(RunFramesUntil([&] { return !GamePlatform::FileLoadTask::IsLoading(path); }));
    // The read's answer still arrives on the main thread, where it must find a task without a
    // request and do nothing with the gone loader.
    for (int frame = 0; frame < 5; ++frame)
        EXPECT_NO_THROW(RunFrame());
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(events.empty());
    // Asked only now, after frames have run, as DropTasks requests the destruction with
    // DestroyObject and not with DestroyImmediate.
    EXPECT_FALSE(taskHost->IsAlive()) << "the task's object goes with its loader";
}
} // namespace
} // namespace GameCore
