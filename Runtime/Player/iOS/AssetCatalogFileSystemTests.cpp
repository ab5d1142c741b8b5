/*
 * Runs the asset-catalog handler against a bundle built on disk, mostly through the file-system
 * front rather than by direct calls. The fixture writes the files, makes their folder the main
 * bundle and mounts the handler before each of its tests. The tests then cover clamped reads, seek
 * limits, refused changes, lookups without opening and names that point outside the catalog. The
 * main bundle and the current device are shared by the process, so a test that changes them has to
 * put them back.
 */
#include "Runtime/Player/iOS/AssetCatalogFileSystem.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "Host/UIKit/Bundle.h"
#include "Host/UIKit/DataAsset.h"
#include "Host/UIKit/Screen.h"
#include "Runtime/Files/FileEntry.h"
#include "Runtime/Files/FilesTestSupport.h"

namespace
{

// A main bundle whose catalog holds "logo" (120 bytes), "images/empty" (0 bytes) and, outside
// the catalog, "Secret" beside "Info.plist".
class AssetCatalogTest : public FileSystemTest
{
protected:
    void SetUp() override
    {
        FileSystemTest::SetUp();
        std::filesystem::create_directories(PathOf("Assets/images"));
        WriteDiskFile(PathOf("Info.plist"), std::string("CFBundleName = Test\n"));
        WriteDiskFile(PathOf("Assets/logo"), MakeMixedBytes(120));
        WriteDiskFile(PathOf("Assets/images/empty"), Bytes());
        WriteDiskFile(PathOf("Secret"), std::string("outside"));
        std::string error;
        uikit::Bundle::SetMain(uikit::Bundle::Open(m_Root, error));
        // A failed assertion here ends the set-up before the mount, and the test body is then not
        // run.
        ASSERT_TRUE(uikit::Bundle::Main()) << error;
        MountAssetCatalogFileSystem();
    }

    void TearDown() override
    {
        // The main bundle is process-wide and refers to this test's folder, so it is dropped
        // before the base class takes its own set-up down.
        uikit::Bundle::SetMain(std::nullopt);
        FileSystemTest::TearDown();
    }
};

TEST_F(AssetCatalogTest, ReadsAnAssetThroughTheFront)
{
    FileAccessor file;
    ASSERT_TRUE(file.Open("res:/logo", kFileReadMode));
    EXPECT_STREQ("AssetCatalog", file.GetEntry().GetOwner()->GetName());
    EXPECT_EQ(120u, file.GetLength());
    Bytes buffer(100);
    uint64_t read = 0;
    // 100 bytes are asked for at 90 of 120, so 30 are copied and the position ends at 120.
    ASSERT_TRUE(file.ReadAt(90, 100, buffer.data(), &read));
    EXPECT_EQ(30u, read);
    EXPECT_EQ(120u, file.GetPosition());
    const Bytes expected = MakeMixedBytes(120);
    EXPECT_TRUE(std::equal(expected.begin() + 90, expected.end(), buffer.begin()));
    // A read at the end, or beyond it, succeeds with nothing read.
    EXPECT_TRUE(file.Read(10, buffer.data(), &read));
    EXPECT_EQ(0u, read);
    // 500 lies beyond the length; the count must be 0 and not the wrapped result of 120 - 500.
    EXPECT_TRUE(file.ReadAt(500, 10, buffer.data(), &read));
    EXPECT_EQ(0u, read);
    EXPECT_TRUE(file.Close());
}

TEST_F(AssetCatalogTest, SeeksWithinTheAssetOnly)
{
    FileAccessor file;
    ASSERT_TRUE(file.Open("res:logo", kFileReadMode));
    struct Case
    {
        int64_t offset;
        int32_t origin;
        bool accepted;
        uint64_t position;
    };
    // The rows share one open file, so each starts where the last accepted one left the position:
    // 110, then 110 - 20 = 90. From 90, -91 wraps and is refused. 120 is the end itself and
    // allowed, and the unknown origin 9 rewinds to 0.
    const Case cases[] = {
        {10, kFileSeekEnd, true, 110},    {130, kFileSeekBegin, false, 110}, {-20, kFileSeekCurrent, true, 90},
        {-91, kFileSeekCurrent, false, 90}, {-1, kFileSeekEnd, false, 90},   {120, kFileSeekBegin, true, 120},
        {5, 9, true, 0},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.accepted, file.Seek(c.offset, c.origin)) << c.offset << " from " << c.origin;
        EXPECT_EQ(c.position, file.GetPosition()) << c.offset << " from " << c.origin;
    }
}

TEST_F(AssetCatalogTest, RefusesEveryChange)
{
    FileAccessor writer;
    // Open compares the mode for equality with the read mode, so asking for reading and writing
    // together fails as well.
    EXPECT_FALSE(writer.Open("res:/logo", kFileWriteMode));
    EXPECT_FALSE(writer.Open("res:/logo", kFileReadWriteMode));

    FileAccessor file;
    ASSERT_TRUE(file.Open("res:/logo", kFileReadMode));
    uint64_t written = 1;
    EXPECT_FALSE(file.Write(1, "x", &written));
    EXPECT_FALSE(file.WriteAt(0, 1, "x", &written));
    EXPECT_FALSE(file.SetLength(1));

    FileEntry logo("res:/logo");
    FileSystemHandler* handler = logo.GetOwner();
    EXPECT_FALSE(logo.Delete(false));
    EXPECT_FALSE(logo.Delete(true));
    EXPECT_FALSE(logo.CreateAsDirectory());
    EXPECT_TRUE(handler->DeleteRecursive(logo)); // answers true although nothing is deleted
    EXPECT_TRUE(logo.Lock(kFileLockExclusive));
    FileEntry copy("res:/copy");
    EXPECT_FALSE(handler->Copy(logo, copy));
    EXPECT_EQ(kFileErrorNotSupported, logo.GetError());
    // Cleared so that the next error check sees what Move set and not what Copy left behind.
    logo.SetError(kFileErrorNone);
    EXPECT_FALSE(handler->Move(logo, copy));
    EXPECT_EQ(kFileErrorNotSupported, logo.GetError());
    EXPECT_EQ(120u, ReadDiskFile(PathOf("Assets/logo")).size());
}

TEST_F(AssetCatalogTest, LengthAndExistenceWithoutOpening)
{
    FileEntry logo("res:/logo");
    EXPECT_TRUE(logo.Exists());
    EXPECT_EQ(120u, logo.GetLength());
    // Both slashes after the prefix are dropped. The asset has length 0 like the missing one
    // below, and only Exists separates the two.
    FileEntry empty("res://images/empty");
    EXPECT_TRUE(empty.Exists());
    EXPECT_EQ(0u, empty.GetLength());
    FileEntry missing("res:/missing");
    EXPECT_FALSE(missing.Exists());
    EXPECT_EQ(0u, missing.GetLength());
    FileAccessor file;
    EXPECT_FALSE(file.Open("res:/missing", kFileReadMode));
}

TEST_F(AssetCatalogTest, NamesNeverLeaveTheCatalog)
{
    // AssetName removes leading slashes only, so the lookup gets "../Secret",
    // "images/../../Secret", an empty name, "images/" and "images//empty". The file "Secret"
    // really exists beside the catalog, so a lookup that followed ".." would find it and fail the
    // test.
    for (const char* path : {"res:/../Secret", "res:/images/../../Secret", "res:///", "res:/images/", "res:/images//empty"})
    {
        FileEntry entry(path);
        EXPECT_FALSE(entry.Exists()) << path;
        FileAccessor file;
        EXPECT_FALSE(file.Open(path, kFileReadMode)) << path;
    }
}

TEST(AssetCatalogNames, PrefixAndSlashesAreSkipped)
{
    // Needs no bundle and no mounting, because these methods work on the path text and the prefix
    // alone.
    AssetCatalogFileSystemHandler handler("res:");
    EXPECT_EQ("images/logo", handler.AssetName("res:/images/logo"));
    EXPECT_EQ("logo", handler.AssetName("res:logo"));
    EXPECT_EQ("", handler.AssetName("res:///"));
    EXPECT_EQ("res:/a", handler.ToAbsolutePath("/a").substr(0, 6));
    EXPECT_TRUE(handler.Handles("res:/a"));
    EXPECT_FALSE(handler.Handles("re:/a"));
}

TEST_F(AssetCatalogTest, BeforeSystemNineNoAssetIsFound)
{
    uikit::Device& device = uikit::Device::Current();
    // The device object is shared, so its version is saved and restored. The checks in between are
    // EXPECTs, which do not leave the test when they fail, so the restoring line is still reached.
    const std::string version = device.systemVersion;
    device.systemVersion = "8.4";
    FileEntry logo("res:/logo");
    EXPECT_FALSE(logo.Exists());
    EXPECT_EQ(0u, logo.GetLength());
    device.systemVersion = version;
}

} // namespace
