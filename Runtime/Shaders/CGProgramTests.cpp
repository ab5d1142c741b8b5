/*
 * Checks that the shader-program text asset is registered as class 109 on top of class 49,
 * survives a round trip through memory and has the same type tree as a plain text asset. Equal
 * trees are what lets both classes share one stored form.
 */
#include "Runtime/Shaders/CGProgram.h"

#include <gtest/gtest.h>

#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Serialize/Transfer/MemorySerialization.h"
#include "Runtime/Serialize/Transfer/TypeTree.h"
#include "Runtime/Shaders/Shader.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
// Together these must supply class 109 and its base, both of which the test looks up.
void RegisterCGProgramTestClasses(ClassRegistry& registry)
{
    RegisterSerializeAssetClasses(registry);
    RegisterShaderClasses(registry);
}

class CGProgramTest : public ::testing::Test
{
protected:
    // Runs before m_Environment is destroyed, so the objects go while the object model they live
    // in still exists.
    ~CGProgramTest() override { DestroyAllLiveObjects(); }
    static TypeTree TreeOf(Object& object)
    {
        TypeTree tree(kMemTypeTree);
        GenerateTypeTree(object, tree, 0);
        return tree;
    }

    ObjectModelEnvironment m_Environment{&RegisterCGProgramTestClasses};
};

TEST_F(CGProgramTest, IsATextAssetOfItsOwnClassStoredExactlyAsOne)
{
    const ClassRecord* record = FindClassRecord(109);
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(record->name, "CGProgram");
    ASSERT_NE(record->base, nullptr);
    EXPECT_EQ(record->base->classID, 49);
    EXPECT_FALSE(record->isAbstract);

    CGProgram* source = CreateObject<CGProgram>(kMemBaseObject);
    source->SetName("program");
    source->SetScriptText("float4 main() : COLOR { return 1; }", false);
    source->SetPathName("Assets/Program.cginc");
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToMemory(*source, bytes, 0);

    // A second, empty object takes the bytes, so each value checked below can only have come from
    // them.
    CGProgram* read = CreateObject<CGProgram>(kMemBaseObject);
    ReadObjectFromMemory(*read, bytes, 0);
    EXPECT_EQ(read->GetClassID(), 109);
    EXPECT_STREQ(read->GetName(), "program");
    EXPECT_EQ(read->GetScript(), source->GetScript());
    EXPECT_EQ(read->GetPathName(), "Assets/Program.cginc");
    EXPECT_TRUE(read->GetClassSpecificText().empty());

    TextAsset* text = CreateObject<TextAsset>(kMemBaseObject);
    const TypeTree programTree = TreeOf(*read), textTree = TreeOf(*text);
    // The root carries the base class's name, not CGProgram.
    EXPECT_STREQ(programTree.Root().Type(), "TextAsset");
    // Asserted first because the loop uses one index for both trees and would otherwise run past
    // the shorter one.
    ASSERT_EQ(programTree.GetNodes().size(), textTree.GetNodes().size());
    for (int32_t index = 0; index < int32_t(textTree.GetNodes().size()); ++index)
    {
        EXPECT_STREQ(TypeTreeCursor(&programTree, index).Name(), TypeTreeCursor(&textTree, index).Name());
        EXPECT_STREQ(TypeTreeCursor(&programTree, index).Type(), TypeTreeCursor(&textTree, index).Type());
    }
}
} // namespace
