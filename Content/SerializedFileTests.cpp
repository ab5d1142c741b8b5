/*
 * Builds serialized files in memory with SerializedFileWriter, stores them through the fixture's
 * WriteFile and opens them with SerializedFile::InitializeRead. The accepted files are checked by
 * their object and external lists and by reading an object back, both in the current layout and
 * through an older type tree. The refused ones are checked by result code and mostly also by the
 * logged message, which a LogCapture created before the open has to collect. SmallFile supplies
 * the minimal file for the tests that only open a file and never read its object.
 */
#include <gtest/gtest.h>

#include "Content/ContentTestObjects.h"
#include "Content/SerializedFileWriter.h"
#include "Runtime/Files/Archive/ArchiveFormat.h"
#include "Runtime/Serialize/Transfer/RemapTransfer.h"
#include "Runtime/Serialize/Transfer/TypeConverters.h"
#include "Runtime/Serialize/Transfer/TransferTestSupport.h"
#include "Runtime/Serialize/Transfer/TypeTreeTransfer.h"
#include "Testing/LogCapture.h"

namespace
{
constexpr const char* kHeaderInvalid = "Fatal error while reading file. Header is invalid!";

// Describes the older layout by running the type tree transfer over a default
// OldContentTestObject, so the tree follows that struct's own transfer code.
TypeTree OldTree()
{
    OldContentTestObject old;
    TypeTree tree;
    TypeTreeTransfer transfer(tree, 0, &old, sizeof(old));
    transfer.TransferRoot(old);
    return tree;
}

// The current layout of ContentTestObject, big-endian, assembled by hand.
const std::vector<uint8_t> kBigEndianObject = {
    0x3F, 0xC0, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x00,  // m_AnchoredPosition 1.5, -2
    0x40, 0x80, 0x00, 0x00,                          // m_Value 4
    0x00, 0x00, 0x00, 0x02, 'a', 'b', 0x00, 0x00,    // m_Label "ab"
    0x00, 0x00, 0x00, 0x00, 0, 0, 0, 0, 0, 0, 0, 0,  // m_Other
};
} // namespace

struct LayoutCase
{
    const char* name;
    int32_t version;
    bool bigEndian;
};

class SerializedFileLayouts : public ContentTest, public ::testing::WithParamInterface<LayoutCase>
{
};

TEST_P(SerializedFileLayouts, WrittenFilesOpenAndListTheirObjectsAndExternals)
{
    ContentTestObject* object = CreateObject<ContentTestObject>(kMemBaseObject);
    object->m_Label = "current";
    SerializedFileLayout layout;
    layout.version = GetParam().version;
    layout.bigEndian = GetParam().bigEndian;
    SerializedFileWriter writer(layout);
    writer.AddType(ContentTestObject::kClassID, MakeTypeTree(*object));
    // WriteObjectData gives native byte order, so the big-endian cases use the 32 bytes assembled
    // by hand. Those hold the label "ab", not "current", which is why the expected label below
    // depends on the byte order.
    const std::vector<uint8_t> data = layout.bigEndian ? kBigEndianObject : WriteObjectData(*object);
    // Identifier 9 goes in before 2, so finding 2 at index 0 below shows that the writer sorted
    // the objects.
    writer.AddObject({9, ContentTestObject::kClassID, ContentTestObject::kClassID, -1, data});
    writer.AddObject({2, ContentTestObject::kClassID, ContentTestObject::kClassID, -1, data});
    FileIdentifier external;
    external.pathName = "sharedassets0.assets";
    external.type = 2;
    external.guid[2] = 14;
    writer.AddExternal(external);

    SerializedFile file;
    ASSERT_EQ(file.InitializeRead(WriteFile("file", writer.Write()).c_str(), {}, kSerializedFileBlockSize, 0), SerializedFile::kInitializeRead);
    EXPECT_EQ(file.IsSwapped(), layout.bigEndian);
    ASSERT_EQ(file.GetObjects().size(), 2u);
    EXPECT_EQ(file.GetObjects()[0].localIdentifier, 2);
    EXPECT_EQ(file.GetHighestID(), 9);
    EXPECT_TRUE(file.IsAvailable(9));
    EXPECT_FALSE(file.IsAvailable(5));
    EXPECT_EQ(file.GetClassID(2), ContentTestObject::kClassID);
    std::vector<int64_t> identifiers;
    file.GetAllFileIDs(identifiers);
    EXPECT_EQ(identifiers, (std::vector<int64_t>{2, 9}));
    ASSERT_EQ(file.GetExternalRefs().size(), 1u);
    EXPECT_EQ(file.GetExternalRefs()[0].pathName, "sharedassets0.assets");
    // The writer stores an external's type and GUID from version 5 on. The path name is stored for
    // every version and is checked above without a condition.
    if (layout.version >= 5)
    {
        EXPECT_EQ(file.GetExternalRefs()[0].type, 2);
        EXPECT_EQ(file.GetExternalRefs()[0].guid[2], 14u);
    }

    ContentTestObject* read = CreateObject<ContentTestObject>(kMemBaseObject);
    // Starts as the opposite of the expected value, so the check below fails if ReadObject leaves
    // it untouched.
    bool withTypeTree = true;
    LogCapture log;
    ASSERT_TRUE(file.ReadObject(9, kReadObjectForLoadingThread, true, nullptr, &withTypeTree, *read));
    EXPECT_TRUE(log.GetMessages().empty());
    EXPECT_FALSE(withTypeTree);
    EXPECT_TRUE(read->IsPersistent());
    EXPECT_EQ(read->m_Label, layout.bigEndian ? "ab" : "current");
    if (layout.bigEndian)
    {
        EXPECT_EQ(read->m_AnchoredPosition, (TestPoint{1.5f, -2.0f}));
        EXPECT_EQ(read->m_Value, 4.0f);
    }
    Object::DestroySingle(object);
    Object::DestroySingle(read);
}

// The versions fall on different sides of the writer's format steps: 15 adds a byte to each object
// entry, 14 has 64-bit identifiers, 12 has no separate type tree flag, 9 is the lowest with the
// metadata before the data, and 8 puts it after. The names become part of the test names, so they
// may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Layouts, SerializedFileLayouts,
                         ::testing::Values(LayoutCase{"Version15", 15, false}, LayoutCase{"Version14BigEndian", 14, true},
                                           LayoutCase{"Version12", 12, false}, LayoutCase{"Version9", 9, false},
                                           LayoutCase{"Version8MetadataAtTheEnd", 8, false},
                                           LayoutCase{"Version8BigEndian", 8, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ContentTest, OlderStoredLayoutReadsThroughTheCheckedRead)
{
    // Has to be registered before the read: the stored tree says m_Position, and this entry is
    // what leads its value to m_AnchoredPosition.
    GetRenameRegistry().RegisterFieldRename("ContentTestObject", "m_Position", "m_AnchoredPosition");
    OldContentTestObject old;
    SerializedFileWriter writer(SerializedFileLayout{});
    // The old tree is stored under the current class's identifier, so the stored layout differs
    // from the one ContentTestObject has now and the read must go through the tree.
    writer.AddType(ContentTestObject::kClassID, OldTree());
    writer.AddObject({1, ContentTestObject::kClassID, ContentTestObject::kClassID, -1, WriteRootToBytes(old)});
    SerializedFile file;
    ASSERT_EQ(file.InitializeRead(WriteFile("old", writer.Write()).c_str(), {}, kSerializedFileBlockSize, 0), SerializedFile::kInitializeRead);

    ContentTestObject* read = CreateObject<ContentTestObject>(kMemBaseObject);
    // Starts false here, since this read is expected to set it.
    bool withTypeTree = false;
    ASSERT_TRUE(file.ReadObject(1, kReadObjectForLoadingThread, true, nullptr, &withTypeTree, *read));
    EXPECT_TRUE(withTypeTree);
    EXPECT_EQ(read->m_AnchoredPosition, old.m_Position);
    EXPECT_EQ(read->m_Value, 12.0f);
    EXPECT_EQ(read->m_Label, "old");
    EXPECT_EQ(file.GetTypes().at(ContentTestObject::kClassID).equalState, 1);
    Object::DestroySingle(read);
}

namespace
{
// Writes one object, identifier 1, of 8 zero bytes. Without a tree the type table stays empty. In
// versions 9 and later no padding follows the object, so its last byte is also the file's last.
std::vector<uint8_t> SmallFile(const SerializedFileLayout& layout, const TypeTree* tree = nullptr)
{
    SerializedFileWriter writer(layout);
    if (tree)
        writer.AddType(ContentTestObject::kClassID, *tree);
    writer.AddObject({1, ContentTestObject::kClassID, ContentTestObject::kClassID, -1, std::vector<uint8_t>(8, 0)});
    return writer.Write();
}
} // namespace

TEST_F(ContentTest, RefusedFilesGiveTheirResultAndMessage)
{
    LogCapture log;
    SerializedFileLayout tooNew;
    // One above the current version 15. The writer puts the number into the header as given and
    // otherwise lays the file out by its newest rules.
    tooNew.version = 16;
    SerializedFile newer;
    EXPECT_EQ(newer.InitializeRead(WriteFile("new", SmallFile(tooNew)).c_str(), {}, kSerializedFileBlockSize, 0), SerializedFile::kInitializeVersionTooNew);

    TypeTree wide;
    // Gives the root 5001 direct children, 5002 nodes in all, stored in the version 9 layout.
    for (int child = 0; child < 5001; ++child)
        wide.SetName(wide.AddChild(wide.Root()), "x");
    SerializedFileLayout legacy;
    legacy.version = 9;
    SerializedFile wideFile;
    EXPECT_EQ(wideFile.InitializeRead(WriteFile("wide", SmallFile(legacy, &wide)).c_str(), {}, kSerializedFileBlockSize, 0), SerializedFile::kInitializeFailed);
    // The capture also covers the version 16 file opened before, so a count of 1 means that just
    // one of the two opens logged this message.
    EXPECT_EQ(log.CountMessage(kHeaderInvalid), 1u);

    SerializedFileLayout otherPlatform;
    otherPlatform.targetPlatform = 13;
    SerializedFile platformFile;
    EXPECT_EQ(platformFile.InitializeRead(WriteFile("platform", SmallFile(otherPlatform)).c_str(), {}, kSerializedFileBlockSize, 0),
              SerializedFile::kInitializeFailed);
    EXPECT_EQ(log.CountMessage("The file can not be loaded because it was created for another build target that is not "
                               "compatible with this platform.\nPlease make sure to build AssetBundles using the build "
                               "target platform that it is used by.\nFile's Build target is: 13\n"),
              1u);
}

TEST_F(ContentTest, ReleaseIsCheckedOnlyForFilesWithoutTypeTrees)
{
    struct ReleaseCase
    {
        const char* release;
        bool typeTrees;
        int32_t result;
    };
    // Without type trees the text before the line break does not matter but the number after it
    // does: "anything\n2" opens and "anything\n3" does not. "1.0.0" has no such number and opens
    // only when the file carries its trees.
    const ReleaseCase cases[] = {
        {"anything\n2", false, SerializedFile::kInitializeRead},
        {"anything\n3", false, SerializedFile::kInitializeFailed},
        {"1.0.0", false, SerializedFile::kInitializeFailed},
        {"1.0.0", true, SerializedFile::kInitializeRead},
    };
    for (const ReleaseCase& check : cases)
    {
        // Created anew for each case, so a message from one case is not counted in the next.
        LogCapture log;
        SerializedFileLayout layout;
        layout.release = check.release;
        layout.typeTrees = check.typeTrees;
        // Passed in every case: with typeTrees false the current format still lists the type and
        // its hash and leaves out just the tree.
        const TypeTree tree = OldTree();
        const std::string path = WriteFile("release", SmallFile(layout, &tree));
        SerializedFile file;
        EXPECT_EQ(file.InitializeRead(path.c_str(), {}, kSerializedFileBlockSize, 0), check.result) << check.release;
        const size_t expectedMessages = check.result == SerializedFile::kInitializeRead ? 0 : 1;
        EXPECT_EQ(log.CountMessage("Invalid serialized file version. File: \"" + path + "\". Expected version: " +
                                   kEngineReleaseString + ". Actual version: " + check.release + "."),
                  expectedMessages);
    }
}

TEST_F(ContentTest, ObjectEndingPastTheFileRejectsTheFile)
{
    std::vector<uint8_t> bytes = SmallFile(SerializedFileLayout{});
    // The object is the file's last bytes; one byte less of file leaves it one byte short.
    bytes.pop_back();
    // Header bytes 4 to 7 hold the file size, high byte first. They are rewritten to the shortened
    // size, for example 0x0123 as 00 00 01 23, so that the header agrees with the file and only
    // the object's end lies outside it.
    const uint32_t size = uint32_t(bytes.size());
    for (int index = 0; index < 4; ++index)
        bytes[size_t(4 + index)] = uint8_t(size >> (24 - 8 * index));
    SerializedFile file;
    EXPECT_EQ(file.InitializeRead(WriteFile("short", bytes).c_str(), {}, kSerializedFileBlockSize, 0), SerializedFile::kInitializeFailed);
}
