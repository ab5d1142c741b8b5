/*
 * Checks the memory file system partly through its handler and partly through the general file
 * functions with "mem:/" paths. The fixture fetches the handler once per test, OpenEntry calls its
 * Open directly so that refusals show up as plain results, and List turns an enumeration into a
 * set of paths. The tests cover locking across several handles, sharing of one store, the flat key
 * space, listing filters, deletes, moves and the operations that are refused.
 */
#include "Runtime/Files/MemoryFileSystem.h"

#include <set>

#include "Runtime/Files/FileOperations.h"
#include "Runtime/Files/FilesTestSupport.h"

namespace
{
class MemoryFileSystemTest : public FileSystemTest
{
protected:
    void SetUp() override
    {
        FileSystemTest::SetUp();
        m_Memory = GetFileSystem().AcquireMemoryFileSystem();
    }

    bool OpenEntry(FileEntry& entry, const char* path, int32_t mode)
    {
        // Close looks the node up by the entry's path, so the path has to be set on the entry
        // itself and stay the same until then.
        entry.SetPath(path);
        return m_Memory->Open(entry, mode, 0);
    }

    std::set<std::string> List(const char* path, bool recursive, uint32_t options)
    {
        FolderEntries records;
        EXPECT_TRUE(GetFileSystem().Enumerate(path, records, recursive, options)) << path;
        // A set makes the comparison independent of listing order; it would also hide a path
        // listed twice.
        std::set<std::string> paths;
        for (const FolderEntry& record : records)
            paths.insert(record.path);
        return paths;
    }

    // Obtained from the file system; the fixture does not free it.
    MemoryFileSystem* m_Memory = nullptr;
};
} // namespace

TEST_F(MemoryFileSystemTest, OpenAndLockMatrix)
{
    // Each step acts on one of four handles, all on the same path, and builds on the state left by
    // the steps before it, so the rows cannot be reordered.
    struct Step
    {
        const char* action; // "open", "close"
        int handle;
        int32_t mode;
        bool succeeds;
        bool lockedAfter;
    };
    const Step steps[] = {
        {"open", 0, kFileReadMode, false, false},      // nothing there to read
        {"open", 0, kFileWriteMode, true, true},       // creates the file
        {"open", 1, kFileWriteMode, false, true},      // a second writer is refused
        {"open", 1, kFileReadMode, false, true},       // so is a reader
        {"close", 0, 0, true, false},
        {"open", 1, kFileReadMode, true, false},       // readers share
        {"open", 2, kFileReadMode, true, false},
        {"open", 0, kFileReadWriteMode, true, true},   // a writer beside open readers
        {"close", 0, 0, true, true},                   // still exclusive while readers hold it
        {"open", 3, kFileReadMode, false, true},
        {"close", 1, 0, true, true},
        {"close", 2, 0, true, false},
        {"open", 3, kFileAppendMode, true, true},
        {"close", 3, 0, true, false},
        {"close", 3, 0, false, false},                 // nothing left to close
        {"open", 0, 7, false, false},                  // no such mode
    };
    FileEntry handles[4];
    int index = 0;
    for (const Step& step : steps)
    {
        FileEntry& entry = handles[step.handle];
        bool result;
        if (std::string(step.action) == "open")
            result = OpenEntry(entry, "mem:/file", step.mode);
        else
            result = m_Memory->Close(entry);
        EXPECT_EQ(result, step.succeeds) << "step " << index;
        // A separate entry without a handle asks for the lock state, so the answer comes from the
        // node and not from the handle just used.
        FileEntry probe("mem:/file");
        EXPECT_EQ(m_Memory->IsLocked(probe), step.lockedAfter) << "step " << index;
        ++index;
    }
}

TEST_F(MemoryFileSystemTest, ReadersAndTheWriterShareOneStore)
{
    FileEntry writer;
    ASSERT_TRUE(OpenEntry(writer, "mem:/shared", kFileWriteMode));
    uint64_t count = 0;
    ASSERT_TRUE(m_Memory->Write(writer, 5, "hello", &count));
    FileEntry reader;
    EXPECT_FALSE(OpenEntry(reader, "mem:/shared", kFileReadMode));
    // The writer has to close first, since its exclusive lock refuses the reader above.
    m_Memory->Close(writer);
    ASSERT_TRUE(OpenEntry(reader, "mem:/shared", kFileReadMode));
    // Append mode starts at the end, position 5, so the 3 bytes bring the file to 8, and the
    // reader opened earlier sees them because both handles use one store.
    ASSERT_TRUE(OpenEntry(writer, "mem:/shared", kFileAppendMode));
    m_Memory->Write(writer, 3, "!!!", &count);
    char buffer[8] = {};
    EXPECT_TRUE(m_Memory->ReadAt(reader, 0, 8, buffer, &count));
    EXPECT_EQ(std::string(buffer, size_t(count)), "hello!!!");
    EXPECT_EQ(m_Memory->GetLength(reader), 8u);
    m_Memory->Close(writer);
    m_Memory->Close(reader);
    // This entry was never opened, so its length is looked up through the node instead of an open
    // file.
    FileEntry closed("mem:/shared");
    EXPECT_EQ(m_Memory->GetLength(closed), 8u);
}

TEST_F(MemoryFileSystemTest, FoldersOpenAsEmptyFilesAndNodesAreFlat)
{
    ASSERT_TRUE(CreateDirectory("mem:/folder"));
    FileEntry folder;
    ASSERT_TRUE(OpenEntry(folder, "mem:/folder", kFileReadMode));
    char buffer[4];
    // Starting from 9 proves that Read itself stores the 0.
    uint64_t count = 9;
    EXPECT_TRUE(m_Memory->Read(folder, 4, buffer, &count));
    EXPECT_EQ(count, 0u);
    m_Memory->Close(folder);
    FileEntry writeFolder;
    // The folder's node exists but has no store, and opening for writing does not turn it into a
    // file.
    EXPECT_FALSE(OpenEntry(writeFolder, "mem:/folder", kFileWriteMode));

    // Writing "x/y" makes no node for "x", so the recursive listing shows two entries and "mem:/x"
    // does not exist.
    ASSERT_TRUE(WriteBytesToFile("y", 1, "mem:/x/y"));
    EXPECT_EQ(List("mem:/", true, 0), (std::set<std::string>{"mem:/folder", "mem:/x/y"}));
    FileEntry x("mem:/x");
    EXPECT_FALSE(x.Exists());
    // A missing node and an existing file both report the zero time.
    EXPECT_TRUE(m_Memory->GetLastModificationTime(x).IsZero());
    FileEntry y("mem:/x/y");
    EXPECT_TRUE(m_Memory->GetLastModificationTime(y).IsZero());
    EXPECT_FALSE(m_Memory->CreateAsFile(y)) << "an existing key cannot be created again";
}

TEST_F(MemoryFileSystemTest, ListingsAndDeletes)
{
    // The names are picked for their edge cases: "ab" shares its first letter with folder "a"
    // without lying in it, and "y.tmp" is a folder while "x.tmp" is a file.
    for (const char* folder : {"mem:/a", "mem:/ab", "mem:/d", "mem:/y.tmp", "mem:/.hidden", "mem:/cvs"})
        ASSERT_TRUE(CreateDirectory(folder));
    for (const char* file : {"mem:/a/f", "mem:/d/f", "mem:/x.tmp", "mem:/notes~", "mem:/plain"})
        ASSERT_TRUE(WriteBytesToFile("1", 1, file));

    EXPECT_EQ(List("mem:/a", false, 0), (std::set<std::string>{"mem:/a/f"}));
    FileEntry bare;
    // The path carries no prefix, and its capital letter and trailing slash vanish in the key "a".
    bare.SetPathUnconverted("A/", m_Memory);
    FolderEntries bareRecords;
    ASSERT_TRUE(m_Memory->Enumerate(bare, bareRecords, false, nullptr, 0));
    ASSERT_EQ(bareRecords.size(), 1u);
    EXPECT_STREQ(bareRecords[0].path, "a/f") << "without the prefix, keys come back bare";
    EXPECT_EQ(List("mem:/", false, kEnumerateSkipFiles),
              (std::set<std::string>{"mem:/a", "mem:/ab", "mem:/d", "mem:/y.tmp", "mem:/.hidden", "mem:/cvs"}));
    // The filter drops ".hidden", "cvs" and "notes~" but leaves both .tmp names alone.
    EXPECT_EQ(List("mem:/", false, kEnumerateSkipDotCvsAndBackupNames),
              (std::set<std::string>{"mem:/a", "mem:/ab", "mem:/d", "mem:/y.tmp", "mem:/x.tmp", "mem:/plain"}));
    // The .tmp filter looks at files only, so the folder "y.tmp" stays in the listing.
    EXPECT_EQ(List("mem:/", false, kEnumerateSkipTmpFiles).count("mem:/x.tmp"), 0u);
    EXPECT_EQ(List("mem:/", false, kEnumerateSkipTmpFiles).count("mem:/y.tmp"), 1u);
    EXPECT_EQ(List("mem:/d", true, kEnumerateSkipFolders), (std::set<std::string>{"mem:/d/f"}));
    EXPECT_EQ(List("mem:/", true, kEnumerateSkipFolders).count("mem:/d/f"), 1u)
        << "a skipped folder's record goes, what is below it stays";
    FolderEntries missing;
    EXPECT_FALSE(GetFileSystem().Enumerate("mem:/none", missing, false, 0));

    FileEntry a("mem:/a");
    // The folder holds "a/f", so a delete that is not recursive is refused and removes nothing;
    // the recursive one takes both nodes and spares "ab".
    EXPECT_FALSE(a.Delete(false));
    EXPECT_TRUE(FileExists("mem:/a/f"));
    EXPECT_TRUE(a.Delete(true));
    EXPECT_FALSE(FileExists("mem:/a/f"));
    EXPECT_TRUE(DirectoryExists("mem:/ab"));
    FileEntry root("mem:/");
    // The root has the empty key, which Delete refuses even when recursive.
    EXPECT_FALSE(root.Delete(true));
    EXPECT_FALSE(a.Delete(true)) << "already gone";
}

TEST_F(MemoryFileSystemTest, MovesTakeOverTheStore)
{
    ASSERT_TRUE(WriteBytesToFile("from a", 6, "mem:/a"));
    ASSERT_TRUE(WriteBytesToFile("old b", 5, "mem:/b"));
    ASSERT_TRUE(CreateDirectory("mem:/folder"));
    FileEntry a("mem:/a");
    FileEntry b("mem:/b");
    FileEntry folder("mem:/folder");
    // The three refusals are a folder as destination, a source equal to its destination, and a
    // source without a store.
    EXPECT_FALSE(m_Memory->Move(a, folder));
    EXPECT_FALSE(m_Memory->Move(a, a));
    EXPECT_FALSE(m_Memory->Move(folder, b)) << "folders are not moved";
    // The destination exists, so its old store is released and replaced; the later move to
    // "mem:/created" takes the other path, where a new node is made.
    EXPECT_TRUE(m_Memory->Move(a, b));
    EXPECT_FALSE(a.Exists());
    std::string text;
    EXPECT_TRUE(ReadStringFromFile(text, "mem:/b"));
    EXPECT_EQ(text, "from a");
    FileEntry created("mem:/created");
    EXPECT_TRUE(m_Memory->Move(b, created));
    EXPECT_TRUE(ReadStringFromFile(text, "mem:/created"));
    EXPECT_EQ(text, "from a");

    FileEntry writer;
    // The writer stays open across the attempted move, which keeps the destination exclusive.
    ASSERT_TRUE(OpenEntry(writer, "mem:/locked", kFileWriteMode));
    FileEntry locked("mem:/locked");
    EXPECT_FALSE(m_Memory->Move(created, locked)) << "an exclusively locked destination is kept";
    m_Memory->Close(writer);
}

TEST_F(MemoryFileSystemTest, UnsupportedOperationsChangeNothing)
{
    ASSERT_TRUE(WriteBytesToFile("1", 1, "mem:/f"));
    FileEntry f("mem:/f");
    FileEntry g("mem:/g");
    EXPECT_FALSE(m_Memory->DeleteRecursive(f));
    EXPECT_FALSE(m_Memory->Copy(f, g));
    EXPECT_FALSE(m_Memory->Lock(f, kFileLockExclusive));
    EXPECT_FALSE(m_Memory->SetFileFlags(f, 1, 1));
    EXPECT_TRUE(f.Exists());
    EXPECT_FALSE(g.Exists());
    std::string parent;
    // The result tells whether the parent has a node; the parent's path is written either way.
    EXPECT_FALSE(m_Memory->GetParentDirectory("mem:/missing/f", parent));
    EXPECT_EQ(parent, "mem:/missing");
    // The parent here is "mem:", which maps to the root node that exists from construction on.
    EXPECT_TRUE(m_Memory->GetParentDirectory("mem:/f", parent));
    EXPECT_EQ(m_Memory->ToAbsolutePath("/bundles/x"), "mem:/bundles/x");
}
