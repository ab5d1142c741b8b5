/*
 * Checks the redirect against real archives written to disk, using a handler of the fixture's own
 * instead of the process-wide one. Tests open readers through OpenArchive, add them to m_Redirect
 * and then look at which handler the front picks or read files through it. A separate table test
 * covers the folder names, which need no file system.
 */
#include "Runtime/Files/Bundles/AssetBundleFileSystem.h"

#include <gtest/gtest.h>

#include "Runtime/Files/Archive/ArchiveFileSystem.h"
#include "Runtime/Files/Archive/ArchiveStorageReader.h"
#include "Runtime/Files/Archive/ArchiveTestSupport.h"
#include "Runtime/Files/FileEntry.h"

namespace
{
class AssetBundleFileSystemTest : public FileSystemTest
{
protected:
    // The redirect does not own its readers, so each is taken out before its release. Readers that
    // a test never added or has already removed pass through here too, so RemoveArchive has to
    // accept them.
    void TearDown() override
    {
        for (ArchiveStorageReader* reader : m_Readers)
        {
            m_Redirect.RemoveArchive(reader);
            reader->Release();
        }
        FileSystemTest::TearDown();
    }

    // An archive on disk with one node, opened, its files published under the folder.
    ArchiveStorageReader* OpenArchive(const std::string& name, const std::string& node, const std::string& folder)
    {
        // One node of 300 bytes, which the read test later compares in full. The folder is set
        // here, before any test hands the reader to AddArchive, because the nodes are published
        // under it.
        const std::string path = PathOf(name);
        EXPECT_TRUE(WriteTestArchive(path, {{node, MakeMixedBytes(300)}}, kCompressionLz4, 0x10000));
        ArchiveStorageReader* reader = KV_NEW(ArchiveStorageReader, kMemFile);
        EXPECT_EQ(reader->Open(path.c_str(), 0), kArchiveResultOk);
        reader->ReleaseFile();
        reader->SetPrefix(folder);
        m_Readers.push_back(reader);
        return reader;
    }

    // Compares handler identity, not just success. The path names no existing file, since the
    // prefix alone decides the claim.
    bool IsInFront() { return GetFileSystem().FindHandler("archive:/x") == &m_Redirect; }

    AssetBundleFileSystem m_Redirect;
    std::vector<ArchiveStorageReader*> m_Readers;
};
} // namespace

TEST_F(AssetBundleFileSystemTest, MountedFromTheFirstReaderUntilTheLast)
{
    ArchiveStorageReader* first = OpenArchive("a.kolvi", "CAB-a", "CAB-a/");
    ArchiveStorageReader* second = OpenArchive("b.kolvi", "CAB-b", "CAB-b/");
    // Opening archives mounts nothing; only AddArchive does.
    EXPECT_FALSE(IsInFront());

    EXPECT_TRUE(m_Redirect.AddArchive(first));
    EXPECT_TRUE(m_Redirect.AddArchive(second));
    EXPECT_TRUE(IsInFront());
    ArchiveFileSystem* shared = m_Redirect.GetArchiveFileSystem();
    ASSERT_NE(shared, nullptr);

    m_Redirect.RemoveArchive(first);
    EXPECT_TRUE(IsInFront()) << "one reader is still held";
    m_Redirect.RemoveArchive(second);
    EXPECT_FALSE(IsInFront());
    EXPECT_FALSE(m_Redirect.IsMounted());

    // A second round after the unmount: the handler must return to the front, and the unchanged
    // pointer shows that the archive file system was kept.
    EXPECT_TRUE(m_Redirect.AddArchive(first));
    EXPECT_TRUE(IsInFront());
    EXPECT_EQ(m_Redirect.GetArchiveFileSystem(), shared) << "the archive file system serves the next bundle";
}

TEST_F(AssetBundleFileSystemTest, PublishedNodesOpenThroughTheFront)
{
    ArchiveStorageReader* reader = OpenArchive("a.kolvi", "CAB-1a2b", "CAB-1a2b/");
    ASSERT_TRUE(m_Redirect.AddArchive(reader));

    // The name appears twice because the first part is the folder given to the reader and the
    // second is the node inside the archive.
    FileEntry published("archive:/CAB-1a2b/CAB-1a2b");
    EXPECT_TRUE(published.Exists());
    EXPECT_EQ(published.GetOwner(), m_Redirect.GetArchiveFileSystem()) << "entries never stay with the redirect";
    EXPECT_FALSE(FileEntry("archive:/CAB-1a2b/missing").Exists());

    FileAccessor file;
    ASSERT_TRUE(file.Open("archive:/CAB-1a2b/CAB-1a2b", kFileReadMode));
    Bytes read(300);
    // The count is checked apart from the bytes, so a short read shows up as such.
    uint64_t got = 0;
    EXPECT_TRUE(file.Read(read.size(), read.data(), &got));
    EXPECT_EQ(got, 300u);
    EXPECT_EQ(read, MakeMixedBytes(300));
}

TEST_F(AssetBundleFileSystemTest, ClaimsOnlyPathsThatBeginWithThePrefix)
{
    EXPECT_TRUE(m_Redirect.Handles("archive:/CAB-1/a"));
    // A different case and a prefix further along the path are both refused.
    EXPECT_FALSE(m_Redirect.Handles("Archive:/CAB-1/a"));
    EXPECT_FALSE(m_Redirect.Handles("x/archive:/CAB-1/a"));
    EXPECT_EQ(m_Redirect.ToAbsolutePath("CAB-1/a"), "archive:/CAB-1/a");
    EXPECT_EQ(m_Redirect.ToAbsolutePath("archive:/CAB-1/a"), "archive:/CAB-1/a");
    EXPECT_STREQ(m_Redirect.GetName(), "ArchiveRedirect");
    // Lock is the one refused operation that also records an error in the entry, so both the
    // result and the error are checked.
    FileEntry entry;
    EXPECT_FALSE(m_Redirect.Lock(entry, kFileLockExclusive));
    EXPECT_EQ(entry.GetError(), kFileErrorNotSupported);
}

TEST(AssetBundleFolderNameTest, FolderFollowsTheFirstNodeName)
{
    struct Case
    {
        const char* node;
        const char* folder;
    };
    // The two "BuildPlayer" rows must agree, with and without an extension. The last two rows get
    // no folder: one has an unrelated name, the other the right letters in the wrong case.
    const Case cases[] = {
        {"CAB-1a2b", "CAB-1a2b/"},
        {"CustomAssetBundle-9", "CustomAssetBundle-9/"},
        {"BuildPlayer-level1.sharedAssets", "BuildPlayer-level1/"},
        {"BuildPlayer-level1", "BuildPlayer-level1/"},
        {"sharedassets0.assets", ""},
        {"cab-lower", ""},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(GetArchiveFolderName(c.node), c.folder) << c.node;
        EXPECT_EQ(GetArchivePathPrefix(c.node), std::string("archive:/") + c.folder) << c.node;
    }
}
