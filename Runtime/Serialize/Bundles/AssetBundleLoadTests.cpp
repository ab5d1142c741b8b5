/*
 * Builds asset bundles in memory or on disk, loads them through the asynchronous load operations
 * and checks what each load leaves behind: result code and message, registry entries, archive
 * mount, backing folder and objects. MakeBundleArchive gives the bytes, LoadFromMemory or
 * LoadFromFile runs an operation to its end, and BundleOf turns the finished operation into its
 * bundle, or null after a refusal. The CRC of the packed data is read from m_DataCRC, so the
 * archive has to be made first. Bundle manager, archive file system and persistent manager are
 * reached through global getters, so a bundle left loaded affects the next load of the same files.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/Files/Archive/ArchiveTestSupport.h"
#include "Runtime/Files/Bundles/AssetBundleFileSystem.h"
#include "Runtime/Files/Bundles/ConverterTestSupport.h"
#include "Runtime/Files/FileOperations.h"
#include "Runtime/Serialize/Bundles/AssetBundleAssetLoads.h"
#include "Runtime/Serialize/Bundles/AssetBundleManager.h"
#include "Runtime/Serialize/Bundles/BundleTestSupport.h"
#include "Runtime/Serialize/Scenes/RuntimeSceneManager.h"
#include "Testing/LogCapture.h"

namespace
{
// Accepts lowercase digits only: "1a2b" passes and "1A2B" fails at its second character. The empty
// text needs its own test, because find_first_not_of finds nothing in it and would report success.
bool IsHexDigits(const std::string& text)
{
    return !text.empty() && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// Warnings and plain messages are not counted, so a test can ask for one error whatever else was
// logged.
size_t CountErrors(const LogCapture& log)
{
    size_t errors = 0;
    for (const CapturedLogMessage& message : log.GetMessages())
        errors += message.type == kLogTypeError ? 1 : 0;
    return errors;
}
} // namespace

TEST_F(AssetBundleLoadTest, MemoryLoadRegistersTheBundleAndServesItsAssets)
{
    TestBundleDescription description;
    description.bundleName = "ui";
    const Bytes bytes = MakeBundleArchive(description);
    LogCapture log;
    AssetBundleLoadFromMemoryAsyncOperation* operation = LoadFromMemory(bytes);

    EXPECT_EQ(operation->GetResult(), kAssetBundleLoadNone);
    AssetBundle* bundle = BundleOf(*operation);
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(GetAssetBundleManager().FindBundleByName("ui"), bundle);
    EXPECT_EQ(bundle->GetHideFlags(), AssetBundle::kHideFlags);

    const std::string folderBase = "mem:/CAB-1a2b";
    // This has to stop the test on failure: substr below throws when the path is shorter than the
    // prefix.
    ASSERT_TRUE(BeginsWith(bundle->m_BackingPath, folderBase));
    // The unique part follows the node name without a separator, so everything after the prefix
    // must be the 32 hex digits.
    const std::string uuid = bundle->m_BackingPath.substr(folderBase.size());
    EXPECT_EQ(uuid.size(), 32u);
    EXPECT_TRUE(IsHexDigits(uuid)) << uuid;
    EXPECT_TRUE(DirectoryExists(bundle->m_BackingPath.c_str()));
    EXPECT_FALSE(bundle->m_BackingPathIsCacheEntry);

    FileAccessor file;
    ASSERT_TRUE(file.Open("archive:/CAB-1a2b/CAB-1a2b", kFileReadMode));
    EXPECT_GT(file.GetLength(), 0u);
    file.Close();

    // The lookup folds letter case and turns backslashes into slashes, so this spelling still
    // finds the asset.
    Object* byPath = LoadAssetSync(*bundle, "Assets\\UI\\Icon.PNG", TextAsset::kClassID);
    ASSERT_NE(byPath, nullptr);
    // Comparing pointers shows that the path, the bare name and the name with extension all lead
    // to one object, not to copies loaded separately.
    EXPECT_EQ(LoadAssetSync(*bundle, "icon", TextAsset::kClassID), byPath);
    EXPECT_EQ(LoadAssetSync(*bundle, "icon.png", TextAsset::kClassID), byPath);
    EXPECT_EQ(static_cast<TextAsset*>(byPath)->GetScript(), "icon pixels");
    // Part of a path is no key: an asset answers to its full path or its file name, not to a
    // folder and name cut from the middle.
    EXPECT_EQ(LoadAssetSync(*bundle, "ui/icon", TextAsset::kClassID), nullptr);
    EXPECT_TRUE(log.GetMessages().empty());
}

TEST_F(AssetBundleLoadTest, SecondLoadOfTheSameFilesIsRefusedAndTheFirstStays)
{
    const Bytes bytes = MakeBundleArchive({});
    AssetBundle* first = BundleOf(*LoadFromMemory(bytes));
    ASSERT_NE(first, nullptr);

    // Capturing starts after the first load, so the counts below belong to the refused load alone.
    LogCapture log;
    AssetBundleLoadFromMemoryAsyncOperation* second = LoadFromMemory(bytes);
    EXPECT_EQ(second->GetResult(), kAssetBundleLoadFilesAlreadyLoaded);
    // A load from memory has no path to report, so its messages name the bundle 'Memory'.
    const std::string text = "The AssetBundle 'Memory' can't be loaded because another AssetBundle with the same files "
                             "is already loaded.";
    EXPECT_EQ(second->GetResultMessage(), text);
    EXPECT_EQ(log.CountMessage(text), 1u);
    EXPECT_EQ(CountErrors(log), 1u);
    // Instance ID 0 stands for no object: the refused operation made no bundle.
    EXPECT_EQ(second->GetAssetBundleInstanceID(), 0);
    EXPECT_NE(LoadAssetSync(*first, "icon", TextAsset::kClassID), nullptr) << "the first bundle is untouched";
}

TEST_F(AssetBundleLoadTest, ExpectedCRCIsCheckedOnCopiedAndRewrittenArchives)
{
    // LZ4 chunks are copied as they are (checked when opened); uncompressed blocks are re-written
    // (checked with the converter's CRC).
    for (uint32_t compression : {uint32_t(kCompressionLz4), uint32_t(kCompressionNone)})
    {
        m_PackOptions.compression = compression;
        const Bytes bytes = MakeBundleArchive({});
        const uint32_t good = m_DataCRC;

        LogCapture log;
        // Flipping one bit gives a value that differs from the right CRC whatever that is:
        // 0xABCD1234 would become 0xABCD1224.
        AssetBundleLoadFromMemoryAsyncOperation* wrong = LoadFromMemory(bytes, good ^ 0x10u);
        EXPECT_EQ(wrong->GetResult(), kAssetBundleLoadCRCMismatch) << compression;
        const std::string text = FormatString(
            "CRC Mismatch. Provided %x, calculated %x from data. Will not load AssetBundle 'Memory'", good ^ 0x10u, good);
        EXPECT_EQ(wrong->GetResultMessage(), text);
        EXPECT_EQ(log.CountMessage(text), 1u);
        EXPECT_EQ(BundleOf(*wrong), nullptr);
        // The mount must be gone already at this point, because the next load uses the same bytes
        // and would otherwise be refused for files already loaded.
        EXPECT_FALSE(GetAssetBundleFileSystem().IsMounted());

        AssetBundleLoadFromMemoryAsyncOperation* right = LoadFromMemory(bytes, good);
        EXPECT_EQ(right->GetResult(), kAssetBundleLoadNone) << compression;
        AssetBundle* bundle = BundleOf(*right);
        ASSERT_NE(bundle, nullptr);
        // The next round packs the same file names with another compression, so this bundle has to
        // leave before it starts.
        UnloadAssetBundle(*bundle, true);
    }
}

// A failed operation keeps its backing folder until it is released, so the folder is checked on
// both sides of ReleaseOperations.
TEST_F(AssetBundleLoadTest, FailedLoadRemovesItsMemoryFolderWhenReleased)
{
    const Bytes bytes = MakeBundleArchive({});
    AssetBundleLoadFromMemoryAsyncOperation* operation = LoadFromMemory(bytes, m_DataCRC + 1);
    ASSERT_EQ(operation->GetResult(), kAssetBundleLoadCRCMismatch);
    // Copied out while the operation exists, since the path is needed again after its release.
    const std::string folder = operation->GetBackingPath();
    ASSERT_TRUE(BeginsWith(folder, "mem:/CAB-1a2b"));
    EXPECT_TRUE(DirectoryExists(folder.c_str()));
    ReleaseOperations();
    EXPECT_FALSE(DirectoryExists(folder.c_str()));
}

TEST_F(AssetBundleLoadTest, UnloadingWithObjectsRemovesObjectsHandlerAndFolder)
{
    TestBundleDescription description;
    description.bundleName = "ui";
    AssetBundle* bundle = BundleOf(*LoadFromMemory(MakeBundleArchive(description)));
    ASSERT_NE(bundle, nullptr);
    Object* asset = LoadAssetSync(*bundle, "icon", TextAsset::kClassID);
    ASSERT_NE(asset, nullptr);
    // The IDs and the folder are taken before the unload. Afterwards both pointers are dangling,
    // and the checks can go by ID and path only.
    const int32_t assetID = asset->GetInstanceID();
    const int32_t bundleID = bundle->GetInstanceID();
    const std::string folder = bundle->m_BackingPath;

    UnloadAssetBundle(*bundle, true);
    EXPECT_EQ(InstanceIDToObject(assetID, kInstanceIDLookupLocked), nullptr);
    EXPECT_EQ(InstanceIDToObject(bundleID, kInstanceIDLookupLocked), nullptr);
    EXPECT_EQ(GetAssetBundleManager().FindBundleByName("ui"), nullptr);
    EXPECT_FALSE(GetAssetBundleFileSystem().IsMounted());
    EXPECT_FALSE(FileEntry("archive:/CAB-1a2b/CAB-1a2b").Exists());
    EXPECT_FALSE(DirectoryExists(folder.c_str()));
    // The mount and the persistent manager's stream are separate records of the same file, so both
    // are checked; the reload below needs the two of them cleared.
    EXPECT_FALSE(GetPersistentManager()->IsStreamLoaded("archive:/CAB-1a2b/CAB-1a2b"));

    // The same files load again once the first bundle is gone.
    EXPECT_NE(BundleOf(*LoadFromMemory(MakeBundleArchive(description))), nullptr);
}

TEST_F(AssetBundleLoadTest, UnloadingWithoutObjectsKeepsLoadedAssetsAlive)
{
    AssetBundle* bundle = BundleOf(*LoadFromMemory(MakeBundleArchive({})));
    ASSERT_NE(bundle, nullptr);
    Object* asset = LoadAssetSync(*bundle, "icon", TextAsset::kClassID);
    ASSERT_NE(asset, nullptr);
    const int32_t assetID = asset->GetInstanceID();

    UnloadAssetBundle(*bundle, false);
    Object* alive = InstanceIDToObject(assetID, kInstanceIDLookupLocked);
    // The ID must still lead to the very same object, which shows that the asset was neither
    // destroyed nor loaded anew.
    ASSERT_EQ(alive, asset);
    EXPECT_EQ(static_cast<TextAsset*>(alive)->GetScript(), "icon pixels");
    // With its bundle gone, no later unload would take this asset along, so the test destroys it
    // itself.
    Object::DestroySingle(alive);
}

TEST_F(AssetBundleLoadTest, ArchiveWithoutSerializedFileIsNotABundle)
{
    const std::string path = PathOf("plain.kolvi");
    // The archive itself is well formed, but its one node is not marked as a serialized file. The
    // load therefore gets through unpacking and fails with a result of its own instead of a
    // decompress failure.
    ASSERT_TRUE(PackArchive(path.c_str(), {{"CAB-plain", MakeMixedBytes(500)}}));
    LogCapture log;
    AssetBundleLoadFromMemoryAsyncOperation* operation = LoadFromMemory(ReadDiskFile(path));
    EXPECT_EQ(operation->GetResult(), kAssetBundleLoadNotAnAssetBundle);
    EXPECT_EQ(log.CountMessage("The 'Memory' file is not a valid AssetBundle."), 1u);
}

TEST_F(AssetBundleLoadTest, CorruptOrTruncatedBytesAreRefusedWithTheirMessage)
{
    const Bytes bytes = MakeBundleArchive({});
    Bytes flipped = bytes;
    // Damages every seventh byte of the second half and leaves the front intact. For 100 bytes
    // these are the positions 50, 57 and so on up to 99. XOR with a non-zero value changes each
    // byte it touches.
    for (size_t i = bytes.size() / 2; i < bytes.size(); i += 7)
        flipped[i] ^= 0x5A;
    // A well-formed archive whose serialized-file node holds half a serialized file.
    const std::string halfPath = PathOf("half.kolvi");
    std::vector<uint8_t> file = MakeTestBundleFile({});
    // The file is cut before packing, so the archive's own structure agrees with the shorter data
    // and the damage shows only when the serialized file is read.
    file.resize(file.size() / 2);
    ASSERT_TRUE(WriteTestArchive(halfPath, {{"CAB-half", file, kArchiveNodeSerializedFile}}, kCompressionLz4, 0x20000));

    // One damaged input with the result it must give; the name is printed when a check fails, to
    // tell the rounds of the loop apart.
    struct Case
    {
        const char* name;
        Bytes input;
        int32_t result;
    };
    // The first six inputs fail while the archive is being unpacked. The last one unpacks cleanly
    // and fails a step later, hence its different result.
    const std::vector<Case> cases = {
        {"empty", Bytes(), kAssetBundleLoadDecompressFailed},
        {"header cut", Bytes(bytes.begin(), bytes.begin() + 10), kAssetBundleLoadDecompressFailed},
        {"half", Bytes(bytes.begin(), bytes.begin() + bytes.size() / 2), kAssetBundleLoadDecompressFailed},
        {"last byte missing", Bytes(bytes.begin(), bytes.end() - 1), kAssetBundleLoadDecompressFailed},
        {"flipped blocks", flipped, kAssetBundleLoadDecompressFailed},
        {"noise", MakeRandomBytes(4000), kAssetBundleLoadDecompressFailed},
        {"cut serialized file", ReadDiskFile(halfPath), kAssetBundleLoadIncompatible},
    };
    for (const Case& c : cases)
    {
        // A fresh capture in each round keeps the count at one message per case, although several
        // cases share the same text.
        LogCapture log;
        AssetBundleLoadFromMemoryAsyncOperation* operation = LoadFromMemory(c.input);
        EXPECT_EQ(operation->GetResult(), c.result) << c.name;
        EXPECT_EQ(operation->GetResultMessage(), operation->GetResultText(c.result)) << c.name;
        EXPECT_EQ(log.CountMessage(operation->GetResultMessage()), 1u) << c.name;
        EXPECT_EQ(operation->GetAssetBundleInstanceID(), 0) << c.name;
        EXPECT_FALSE(GetAssetBundleFileSystem().IsMounted()) << c.name;
    }
    // Loading the undamaged bytes last would be refused if one of the cases had left its files
    // mounted.
    EXPECT_NE(BundleOf(*LoadFromMemory(bytes)), nullptr) << "nothing of the failed loads is left behind";
}

TEST_F(AssetBundleLoadTest, BundleWithoutBundleObjectIsRefusedUnlessChecksAreOff)
{
    TestBundleDescription description;
    description.withBundleObject = false;
    const Bytes bytes = MakeBundleArchive(description);

    LogCapture log;
    AssetBundleLoadFromMemoryAsyncOperation* checked = LoadFromMemory(bytes);
    EXPECT_EQ(checked->GetResult(), kAssetBundleLoadIncompatible);
    EXPECT_EQ(checked->GetResultMessage(),
              "The AssetBundle 'Memory' could not be loaded because it is not compatible with this newer version of the "
              "Kolvi runtime. Rebuild the AssetBundle to fix this error.");
    EXPECT_FALSE(GetAssetBundleFileSystem().IsMounted()) << "the empty bundle was unloaded";

    // The same bytes load once the last argument turns the compatibility check off, so the refusal
    // above came from that check and not from damaged data.
    AssetBundleLoadFromMemoryAsyncOperation* unchecked = LoadFromMemory(bytes, 0, false);
    AssetBundle* bundle = BundleOf(*unchecked);
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(bundle->m_RuntimeCompatibility, 0u);
    // GetAll returns a pair of iterators; equal ends mean that the bundle lists no assets.
    EXPECT_EQ(bundle->GetAll().first, bundle->GetAll().second);
}

TEST_F(AssetBundleLoadTest, AsynchronousAssetLoadGivesTheAssetOnceDone)
{
    TestBundleDescription description;
    // Icon is listed before frame although frame sorts first, so the order checked at the end
    // comes from the container and not from this list.
    description.assets = {{"assets/ui/icon.png", 2, "icon pixels"}, {"assets/ui/frame.png", 3, "frame pixels"}};
    AssetBundle* bundle = BundleOf(*LoadFromMemory(MakeBundleArchive(description)));
    ASSERT_NE(bundle, nullptr);

    AssetBundleLoadAssetOperation* load = LoadAssetAsync(*bundle, "Frame", TextAsset::kClassID);
    // The loading is driven from this thread: each UpdatePreloading call moves the queue on until
    // the operation reports done.
    while (!load->IsDone())
        GetPreloadManager().UpdatePreloading();
    Object* frame = load->GetLoadedAsset();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(static_cast<TextAsset*>(frame)->GetScript(), "frame pixels");
    // Releasing the operation does not unload the asset: frame is still compared with later
    // results.
    load->Release();

    // Everything needed is in memory now: done at once, nothing queued.
    AssetBundleLoadAssetOperation* again = LoadAssetAsync(*bundle, "frame", TextAsset::kClassID);
    EXPECT_TRUE(again->IsDone());
    EXPECT_FLOAT_EQ(again->GetProgress(), 1.0f);
    EXPECT_EQ(again->GetLoadedAsset(), frame);
    EXPECT_FALSE(GetPreloadManager().IsLoadingOrQueued());
    again->Release();

    // The last argument asks for all assets of the class instead of a single one. The operation is
    // made by hand here, so Start must be called before it is polled.
    auto* all = new AssetBundleLoadAssetOperation(*bundle, "", TextAsset::kClassID, true);
    all->Start();
    while (!all->IsDone())
        GetPreloadManager().UpdatePreloading();
    std::vector<Object*> assets;
    all->GetLoadedAssets(assets);
    ASSERT_EQ(assets.size(), 2u);
    EXPECT_EQ(assets[0], frame) << "container order: frame before icon";
    EXPECT_EQ(static_cast<TextAsset*>(assets[1])->GetScript(), "icon pixels");
    all->Release();

    // An asset named icon exists, but as a TextAsset, so the null comes from the class and not
    // from the name.
    EXPECT_EQ(LoadAssetSync(*bundle, "icon", kClassID_Texture2D), nullptr) << "the class filter holds";
}

namespace
{
// Adds loading by path to the memory fixture and shares its archive helpers, CRC and operation
// list.
class AssetBundleFileLoadTest : public AssetBundleLoadTest
{
protected:
    // Runs a file load to its end before returning, so callers can read the result at once. The
    // expected CRC is set before the load begins; then background jobs are finished, and the
    // preload manager is updated until the operation is done.
    AssetBundleLoadFromFileAsyncOperation* LoadFromFile(const std::string& path, uint32_t crc = 0)
    {
        auto* operation = new AssetBundleLoadFromFileAsyncOperation(path);
        operation->SetExpectedCRC(crc);
        operation->BeginLoadFromFile(0);
        FinishBackgroundJobs();
        while (!operation->IsDone())
            GetPreloadManager().UpdatePreloading();
        // Kept in the fixture's list so that it is released with the other operations; callers use
        // the pointer without releasing it.
        m_Operations.push_back(operation);
        return operation;
    }
};
} // namespace

TEST_F(AssetBundleFileLoadTest, ChunkedArchiveFileIsReadInPlaceAndKept)
{
    const std::string path = PathOf("ui.kolvi");
    WriteDiskFile(path, MakeBundleArchive({}));
    // m_DataCRC is read after MakeBundleArchive has run on the line above, so it belongs to this
    // archive.
    AssetBundle* bundle = BundleOf(*LoadFromFile(path, m_DataCRC));
    ASSERT_NE(bundle, nullptr);
    EXPECT_TRUE(bundle->m_BackingPath.empty()) << "nothing was written for it";
    EXPECT_NE(LoadAssetSync(*bundle, "icon", TextAsset::kClassID), nullptr);
    UnloadAssetBundle(*bundle, true);
    EXPECT_TRUE(FileExists(path.c_str())) << "the caller's file stays";
}

TEST_F(AssetBundleFileLoadTest, StreamedArchiveFileIsConvertedIntoMemory)
{
    const std::string path = PathOf("streamed.kolvi");
    const std::vector<uint8_t> file = MakeTestBundleFile({});
    WriteDiskFile(path, MakeStreamedLzmaArchive({{"CAB-1a2b", file, kArchiveNodeSerializedFile}}));
    // The expected CRC covers the unpacked serialized file, not the compressed bytes on disk, so
    // it is computed from the data before packing.
    AssetBundleLoadFromFileAsyncOperation* operation = LoadFromFile(path, ComputeCRC32(file.data(), file.size()));
    EXPECT_EQ(operation->GetResult(), kAssetBundleLoadNone);
    AssetBundle* bundle = BundleOf(*operation);
    ASSERT_NE(bundle, nullptr);
    // Unlike the chunked file above, this one has a backing folder: the converted copy lives in
    // memory under the node's name.
    EXPECT_TRUE(BeginsWith(bundle->m_BackingPath, "mem:/CAB-1a2b"));
    Object* asset = LoadAssetSync(*bundle, "Assets/UI/icon.png", TextAsset::kClassID);
    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(static_cast<TextAsset*>(asset)->GetScript(), "icon pixels");
}

TEST_F(AssetBundleFileLoadTest, MissingOrWrongFilesNameThePath)
{
    const std::string missing = PathOf("missing.kolvi");
    LogCapture log;
    AssetBundleLoadFromFileAsyncOperation* operation = LoadFromFile(missing);
    EXPECT_EQ(operation->GetResult(), kAssetBundleLoadReadFailed);
    EXPECT_EQ(log.CountMessage("Failed to read data for the AssetBundle '" + missing + "'."), 1u);

    const std::string path = PathOf("ui.kolvi");
    WriteDiskFile(path, MakeBundleArchive({}));
    // The file exists and is well formed this time, so the result has to come from the CRC, which
    // is one off.
    EXPECT_EQ(LoadFromFile(path, m_DataCRC + 1)->GetResult(), kAssetBundleLoadCRCMismatch);
}

TEST_F(AssetBundleLoadTest, ASceneOfALoadedBundleResolvesByNameToTheBundlesFile)
{
    TestBundleDescription scenes;
    // The node name must be "BuildPlayer-" plus the scene name, because GetScenePath builds the
    // file name that way: "level1" leads to "archive:/BuildPlayer-level1/BuildPlayer-level1".
    scenes.nodeName = "BuildPlayer-level1";
    scenes.streamedScenes = true;
    scenes.assets = {{"assets/scenes/level1.kolvi", 2, "scene"}};
    ASSERT_NE(BundleOf(*LoadFromMemory(MakeBundleArchive(scenes))), nullptr);

    RuntimeSceneManager sceneManager;
    LogCapture log;
    LevelPaths paths;
    // A build index of -1 asks for the scene by name.
    ASSERT_TRUE(sceneManager.ResolveLevelPaths("level1", -1, paths));
    EXPECT_EQ(paths.path, "archive:/BuildPlayer-level1/BuildPlayer-level1");
    EXPECT_EQ(paths.levelFile, paths.path);
    EXPECT_EQ(paths.sharedAssetsPath, "archive:/BuildPlayer-level1/BuildPlayer-level1.sharedAssets");
    EXPECT_EQ(paths.buildIndex, -1);
    EXPECT_TRUE(log.GetMessages().empty());
    // Only loads by name look among the bundles.
    EXPECT_FALSE(sceneManager.ResolveLevelPaths("level1", 0, paths));
}

TEST_F(AssetBundleLoadTest, LoadedBundlesRegisterTheirNamesAndScenes)
{
    TestBundleDescription first;
    first.nodeName = "CAB-first";
    first.bundleName = "ui";
    TestBundleDescription second = first;
    // The node names must differ, or the second load would be refused for having the same files;
    // just the bundle name is meant to clash.
    second.nodeName = "CAB-second";
    AssetBundle* firstBundle = BundleOf(*LoadFromMemory(MakeBundleArchive(first)));
    AssetBundle* secondBundle = BundleOf(*LoadFromMemory(MakeBundleArchive(second)));
    ASSERT_NE(firstBundle, nullptr);
    ASSERT_NE(secondBundle, nullptr);
    EXPECT_EQ(GetAssetBundleManager().FindBundleByName("ui"), secondBundle) << "the later bundle takes the name";

    TestBundleDescription scenes;
    scenes.nodeName = "BuildPlayer-level1";
    scenes.streamedScenes = true;
    scenes.assets = {{"assets/scenes/level1.kolvi", 2, "scene"}};
    TestBundleDescription sameScene = scenes;
    // A new node name lets the copy load, while the unchanged container path still yields the
    // scene name "level1" and so the clash.
    sameScene.nodeName = "BuildPlayer-copy";
    AssetBundle* sceneBundle = BundleOf(*LoadFromMemory(MakeBundleArchive(scenes)));
    ASSERT_NE(sceneBundle, nullptr);
    EXPECT_EQ(GetAssetBundleManager().GetScenePath("level1"), "archive:/BuildPlayer-level1/BuildPlayer-level1");
    EXPECT_TRUE(FileEntry(GetAssetBundleManager().GetScenePath("level1")).Exists());

    LogCapture log;
    AssetBundle* copy = BundleOf(*LoadFromMemory(MakeBundleArchive(sameScene)));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(log.CountMessage("Level 'level1' is already registered with another AssetBundle"), 1u);
    // Unregistering the copy removes scenes that point to the copy, so "level1" must still lead to
    // the first bundle's archive.
    UnloadAssetBundle(*copy, true);
    EXPECT_EQ(GetAssetBundleManager().GetScenePath("level1"), "archive:/BuildPlayer-level1/BuildPlayer-level1");
}
