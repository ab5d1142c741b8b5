/*
 * Checks the archive class against a real object environment: its registration, its stored byte
 * layout and type tree, reading by three kinds of transfer, the identifier set on load, and the
 * rule that the first linked block saved under a name stays. Each test creates its archives
 * directly and destroys them itself, and works on the package through the counted data that the
 * archive exposes.
 */
#include "Runtime/Textures/Procedural/ProceduralMaterialArchive.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Serialize/ObjectModel/ObjectModelTestSupport.h"
#include "Runtime/Textures/Procedural/ProceduralMaterialTestSupport.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
// Has to match the warning text in SaveLinkedData, because the last test counts log messages by
// it.
constexpr const char* kAlreadySaved = "Trying to save linked procedural material data to a package that already has it";

class ProceduralMaterialArchiveTest : public ::testing::Test
{
protected:
    // As a fixture member it is built before each test body and torn down after it, so objects
    // must be destroyed inside the body, while their classes are still registered.
    ObjectModelEnvironment m_Environment{&RegisterProceduralTestClasses};
};

TEST_F(ProceduralMaterialArchiveTest, RegisteredAsClass184UnderNamedObject)
{
    const ClassRecord* record = FindClassRecord(kClassID_ProceduralMaterialArchive);
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(record->name, "ProceduralMaterialArchive");
    EXPECT_EQ(record->base->classID, kClassID_NamedObject);
    EXPECT_FALSE(record->isAbstract);
}

TEST_F(ProceduralMaterialArchiveTest, EmptyPackageDataIsAZeroCountThenAlignment)
{
    ProceduralMaterialArchive* archive = CreateObject<ProceduralMaterialArchive>(kMemBaseObject);
    archive->SetName("ab");
    // Name "ab": length, two bytes, two of alignment; then the package data's count of 0.
    const std::vector<uint8_t> expected = {2, 0, 0, 0, 'a', 'b', 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(WriteObjectBytes(*archive), expected);

    const TypeTree tree = TreeOf(*archive);
    EXPECT_STREQ(tree.Root().Type(), "ProceduralMaterialArchive");
    const TypeTreeCursor field = tree.Root().FindChildByPath("m_PackageData");
    ASSERT_FALSE(field.IsNull());
    EXPECT_STREQ(field.Type(), "vector");
    // The field and its array are checked separately: a second alignment at an aligned position
    // adds no bytes, so the byte comparison above could not show that one of the flags is missing.
    EXPECT_NE(field.GetNode().m_MetaFlag & kMetaAlignAfter, 0u);
    const TypeTreeCursor array = tree.Root().FindChildByPath("m_PackageData.Array");
    ASSERT_FALSE(array.IsNull());
    EXPECT_NE(array.GetNode().m_MetaFlag & kMetaAlignAfter, 0u);
    EXPECT_STREQ(tree.Root().FindChildByPath("m_PackageData.Array.data").Type(), "UInt8");
    Object::DestroySingle(archive);
}

TEST_F(ProceduralMaterialArchiveTest, PackageBytesRoundTripInEveryReadKindAndAlign)
{
    ProceduralMaterialArchive* written = CreateObject<ProceduralMaterialArchive>(kMemBaseObject);
    const uint8_t package[5] = {1, 2, 3, 4, 5};
    // Five bytes are deliberately not a multiple of four, so the padding after them is exercised.
    written->GetPackageData()->m_PackageData.assign(package, package + 5);
    const std::vector<uint8_t> bytes = WriteObjectBytes(*written);
    // Name length 0, count 5, five bytes and three of alignment.
    ASSERT_EQ(bytes.size(), 4u + 4u + 8u);
    const TypeTree tree = TreeOf(*written);

    ProceduralMaterialArchive* plain = CreateObject<ProceduralMaterialArchive>(kMemBaseObject);
    EXPECT_EQ(ReadObjectBytes<ReadTransfer>(*plain, bytes), bytes.size());
    ProceduralMaterialArchive* checked = CreateObject<ProceduralMaterialArchive>(kMemBaseObject);
    // A checked read seeks each field by the stored tree and stops on the last byte it reads.
    EXPECT_EQ(ReadObjectBytes<CheckedReadTransfer>(*checked, bytes, 0, nullptr, &tree), 13u);
    ProceduralMaterialArchive* swapped = CreateObject<ProceduralMaterialArchive>(kMemBaseObject);
    // The tree tells the conversion which values are wider than a byte: the name length and the
    // count are reversed, the package bytes are not.
    EXPECT_EQ(ReadObjectBytes<SwappedReadTransfer>(*swapped, OtherByteOrder(tree, bytes)), bytes.size());
    for (ProceduralMaterialArchive* read : {plain, checked, swapped})
    {
        const dynamic_array<uint8_t>& readPackage = read->GetPackageData()->m_PackageData;
        EXPECT_EQ(std::vector<uint8_t>(readPackage.begin(), readPackage.end()), (std::vector<uint8_t>{1, 2, 3, 4, 5}));
        Object::DestroySingle(read);
    }
    Object::DestroySingle(written);
}

TEST_F(ProceduralMaterialArchiveTest, LoadingStoresTheArchiveIdentifierInItsData)
{
    ProceduralMaterialArchive* archive = CreateObject<ProceduralMaterialArchive>(kMemBaseObject);
    // Creating the object does not run AwakeFromLoad, so the initial 0 is still there.
    EXPECT_EQ(archive->GetPackageData()->m_ArchiveInstanceID, 0);
    archive->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(archive->GetPackageData()->m_ArchiveInstanceID, archive->GetInstanceID());
    Object::DestroySingle(archive);
}

TEST_F(ProceduralMaterialArchiveTest, SavingLinkedDataTwiceKeepsTheFirstBlockAndWarnsOnce)
{
    LogCapture log;
    ProceduralMaterialArchive* archive = CreateObject<ProceduralMaterialArchive>(kMemBaseObject);
    ProceduralMaterialArchiveData* data = archive->GetPackageData();
    // The two blocks have equal length and different content, so the bytes read back show which
    // save was kept.
    const uint8_t first[3] = {7, 8, 9}, second[3] = {1, 1, 1};
    EXPECT_FALSE(data->HasLinkedData("Stone"));
    EXPECT_TRUE(data->SaveLinkedData("Stone", first, 3));
    EXPECT_FALSE(data->SaveLinkedData("Stone", second, 3));
    ASSERT_TRUE(data->HasLinkedData("Stone"));
    const uint8_t* saved = data->GetLinkedData("Stone");
    EXPECT_EQ(reinterpret_cast<uintptr_t>(saved) % 32, 0u);
    // The length 3 comes from the test itself, as the data returns only a pointer.
    EXPECT_EQ(std::vector<uint8_t>(saved, saved + 3), (std::vector<uint8_t>{7, 8, 9}));
    // A count of exactly one also proves that the successful first save logged no such warning.
    EXPECT_EQ(log.CountMessage(kAlreadySaved), 1u);
    // Names compare bytewise.
    EXPECT_FALSE(data->HasLinkedData("stone"));
    Object::DestroySingle(archive);
}
} // namespace
