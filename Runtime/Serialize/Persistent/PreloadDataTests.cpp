#include <gtest/gtest.h>

#include "Runtime/Serialize/Persistent/PreloadData.h"
#include "Runtime/Serialize/Transfer/MemorySerialization.h"
#include "Runtime/Serialize/Transfer/TypeTree.h"

namespace
{
class PreloadDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeClassSystem();
        RegisterCoreClasses(*GetClassRegistry());
        RegisterLoadingClasses(*GetClassRegistry());
        GetClassRegistry()->InitializeClasses();
    }
    void TearDown() override { CleanupClassSystem(); }
};
} // namespace

TEST_F(PreloadDataTest, IsTheRegisteredAssetClass150)
{
    EXPECT_STREQ(ClassIDToName(150), "PreloadData");
    EXPECT_TRUE(IsDerivedFrom(150, kClassID_NamedObject));
    Object* produced = ProduceObject(150, 0, kMemBaseObject, kCreateObjectDefault);
    ASSERT_NE(dynamic_cast<PreloadData*>(produced), nullptr);
    Object::DestroySingle(produced);
}

TEST_F(PreloadDataTest, StoresItsAssetsAndDependenciesAndCopiesThem)
{
    PreloadData* source = CreateObject<PreloadData>(kMemBaseObject);
    source->m_Assets = {PPtr<Object>(4), PPtr<Object>(0), PPtr<Object>(12)};
    source->m_Dependencies = {"ui", "sounds"};
    PreloadData* copy = CreateObject<PreloadData>(kMemBaseObject);

    CopySerializedObject(*source, *copy);

    EXPECT_EQ(copy->GetAssetInstanceIDs(), (std::vector<int32_t>{4, 0, 12}));
    EXPECT_EQ(copy->m_Dependencies, source->m_Dependencies);

    TypeTree tree(kMemTypeTree);
    GenerateTypeTree(*source, tree, 0);
    EXPECT_STREQ(tree.Root().Type(), "PreloadData");
    const TypeTreeCursor assets = tree.Root().FindChildByPath("m_Assets");
    EXPECT_STREQ(assets.Type(), "vector");
    EXPECT_STREQ(assets.FindChildByPath("Array.data").Type(), "PPtr<Object>");
    EXPECT_STREQ(tree.Root().FindChildByPath("m_Dependencies.Array.data").Type(), "string");
    Object::DestroySingle(source);
    Object::DestroySingle(copy);
}
