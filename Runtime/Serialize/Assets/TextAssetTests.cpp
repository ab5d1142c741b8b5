#include "Runtime/Serialize/Assets/TextAsset.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Serialize/ObjectModel/ObjectModelTestSupport.h"
#include "Runtime/Serialize/Transfer/TransferTestSupport.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
const std::string kBytesWithZeros("ab\0cd\0", 6);

class TextAssetTest : public ::testing::Test
{
protected:
    TextAsset* Make()
    {
        TextAsset* asset = CreateObject<TextAsset>(kMemBaseObject);
        m_Assets.push_back(asset);
        return asset;
    }
    void TearDown() override
    {
        for (TextAsset* asset : m_Assets)
            Object::DestroySingle(asset);
    }

    ObjectModelEnvironment m_Environment{&RegisterSerializeAssetClasses};
    std::vector<TextAsset*> m_Assets;
};

// The layout of data stored before the path was kept.
struct OldTextAsset
{
    static constexpr const char* kClassName = "TextAsset";
    std::string m_Name = "notes";
    std::string m_Script = "old text";

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(m_Script, "m_Script", 0x4000001);
    }
};
} // namespace

TEST_F(TextAssetTest, RegisteredAsClass49UnderNamedObject)
{
    const ClassRecord* record = FindClassRecord(kClassID_TextAsset);
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(record->name, "TextAsset");
    EXPECT_EQ(record->base->classID, kClassID_NamedObject);
    EXPECT_FALSE(record->isAbstract);
    Object* produced = GetClassRegistry()->ProduceObject(kClassID_TextAsset, 0, kMemBaseObject, kCreateObjectDefault);
    ASSERT_NE(produced, nullptr);
    EXPECT_TRUE(static_cast<TextAsset*>(produced)->GetScript().empty());
    Object::DestroySingle(produced);
}

TEST_F(TextAssetTest, TreeAndStreamFollowTheName)
{
    TextAsset* asset = Make();
    asset->SetName("notes");
    asset->SetScriptText(kBytesWithZeros, false);
    asset->SetPathName("Assets/notes.txt");
    const TypeTree tree = TreeOf(*asset);
    EXPECT_STREQ(tree.Root().Type(), "TextAsset");
    const TypeTreeCursor script = tree.Root().FindChildByPath("m_Script");
    EXPECT_STREQ(script.Type(), "string");
    EXPECT_EQ(script.GetNode().m_MetaFlag, 0x4000001u | kMetaChildAligns);
    EXPECT_EQ(script.FirstChild().GetNode().m_MetaFlag, 0x4000001u | kMetaAlignAfter);
    EXPECT_STREQ(tree.Root().FindChildByPath("m_Name").Type(), "string");
    EXPECT_EQ(tree.Root().FindChildByPath("m_PathName").GetNode().m_MetaFlag, 0x1u | kMetaChildAligns);

    const std::vector<uint8_t> bytes = WriteObjectBytes(*asset);
    // Name 4 + 5 + 3, text 4 + 6 + 2, path 4 + 16.
    EXPECT_EQ(bytes.size(), 12u + 12u + 20u);
    TextAsset* read = Make();
    EXPECT_EQ(ReadObjectBytes<ReadTransfer>(*read, bytes), bytes.size());
    EXPECT_EQ(read->GetScript(), kBytesWithZeros);
    EXPECT_EQ(read->GetPathName(), "Assets/notes.txt");
    EXPECT_STREQ(read->GetName(), "notes");

    TextAsset* swapped = Make();
    ReadObjectBytes<SwappedReadTransfer>(*swapped, OtherByteOrder(tree, bytes));
    EXPECT_EQ(swapped->GetScript(), kBytesWithZeros);
    EXPECT_EQ(swapped->GetPathName(), "Assets/notes.txt");
}

TEST_F(TextAssetTest, OlderDataWithoutPathReadsTheText)
{
    OldTextAsset old;
    TypeTree oldTree;
    TypeTreeTransfer treeTransfer(oldTree, 0, &old, sizeof(old));
    treeTransfer.TransferRoot(old);
    TextAsset* read = Make();
    ReadObjectBytes<CheckedReadTransfer>(*read, WriteRootToBytes(old), 0, nullptr, &oldTree);
    EXPECT_EQ(read->GetScript(), "old text");
    EXPECT_STREQ(read->GetName(), "notes");
    EXPECT_TRUE(read->GetPathName().empty());
}

TEST_F(TextAssetTest, ScriptAccessorsAndOwnText)
{
    TextAsset* asset = Make();
    EXPECT_TRUE(asset->SetScriptText(kBytesWithZeros, true));
    EXPECT_EQ(asset->GetText(), "ab");
    EXPECT_EQ(asset->GetBytes(), kBytesWithZeros);
    const char* storage = asset->GetScript().data();
    EXPECT_TRUE(asset->SetScriptText(asset->GetScript(), false));
    EXPECT_EQ(asset->GetScript().data(), storage);
    EXPECT_EQ(asset->GetScript(), kBytesWithZeros);
    asset->SetScript("plain");
    EXPECT_EQ(asset->GetText(), "plain");
    EXPECT_TRUE(asset->GetClassSpecificText().empty());
    EXPECT_EQ(&asset->GetClassSpecificText(), &Make()->GetClassSpecificText());
}
