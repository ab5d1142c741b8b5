/*
 * Checks how type trees are built, walked, compared and generated from classes. MakeSmallTree
 * builds a tree by hand for the cursor and equality tests, while GenerateSampleTree runs a
 * TypeTreeTransfer over SampleFields, so the later tests see what the transfer itself writes into
 * the nodes. A node stores its names as offsets: with bit 31 set they point into the shared block
 * of common strings, without it into the tree's own buffer. Several expected numbers therefore
 * rest on the layout of that block.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Serialize/Transfer/TransferTestSupport.h"
#include "Runtime/Serialize/Transfer/TypeTreeTransfer.h"

namespace
{
// Root with the children a and b, b with the child c.
TypeTree MakeSmallTree()
{
    // The nodes get the indices 0 for root, 1 for a, 2 for b and 3 for c. The equality test
    // addresses a and c by these numbers, so the order of the AddChild calls matters.
    TypeTree tree;
    tree.SetName(tree.Root(), "root");
    const TypeTreeCursor a = tree.AddChild(tree.Root());
    tree.SetName(a, "a");
    const TypeTreeCursor b = tree.AddChild(tree.Root());
    tree.SetName(b, "b");
    tree.SetName(tree.AddChild(b), "c");
    return tree;
}

struct EmptyFields
{
    static constexpr const char* kClassName = "EmptyFields";
    template <class TransferFunction>
    void Transfer(TransferFunction&)
    {
    }
};

// The sample has to live just as long as the transfer runs: the nodes keep byte offsets from its
// start, not pointers into it.
TypeTree GenerateSampleTree(uint32_t flags = 0)
{
    SampleFields sample;
    TypeTree tree;
    TypeTreeTransfer transfer(tree, flags, &sample, sizeof(sample));
    transfer.TransferRoot(sample);
    return tree;
}
} // namespace

TEST(CommonStrings, BlockHoldsTheNamesAtTheirFileOffsets)
{
    EXPECT_EQ(kCommonStringsBlock[kCommonStringsBlockSize - 1], '\0');
    EXPECT_STREQ(kCommonStringsBlock + 1015, "m_ScriptingClassIdentifier");
    // Offsets count the terminating zeros: "Array" at 49 takes five characters and a zero, so
    // "Base" starts at 55.
    EXPECT_EQ(CommonStringOffset("Array"), 49);
    EXPECT_EQ(CommonStringOffset("Base"), 55);
    EXPECT_EQ(CommonStringOffset("data"), 106);
    EXPECT_EQ(CommonStringOffset("int"), 222);
    EXPECT_EQ(CommonStringOffset("size"), 795);
    EXPECT_EQ(CommonStringOffset("string"), 840);
    EXPECT_EQ(CommonStringOffset("vector"), 981);
    // A mere prefix of "int" must not match.
    EXPECT_EQ(CommonStringOffset("in"), -1);
    // Compares the addresses, not the text: the constant has to point into the block itself.
    EXPECT_EQ(CommonString::Vector3f, kCommonStringsBlock + CommonStringOffset("Vector3f"));
}

TEST(TypeTree, CursorsWalkByLevel)
{
    const TypeTree tree = MakeSmallTree();
    const TypeTreeCursor a = tree.Root().FirstChild();
    EXPECT_STREQ(a.Name(), "a");
    const TypeTreeCursor b = a.NextSibling();
    EXPECT_STREQ(b.Name(), "b");
    const TypeTreeCursor c = b.FirstChild();
    EXPECT_STREQ(c.Name(), "c");
    EXPECT_TRUE(c.NextSibling().IsNull());
    EXPECT_TRUE(a.FirstChild().IsNull());
    EXPECT_EQ(c.Parent(), b);
    EXPECT_EQ(tree.Root().LastChild(), b);
    EXPECT_TRUE(tree.Root().Parent().IsNull());
    EXPECT_EQ(tree.Root().FindChildByPath("b.c"), c);
    // A path that ends in a dot gives a null cursor, not b.
    EXPECT_TRUE(tree.Root().FindChildByPath("b.").IsNull());
}

TEST(TypeTree, NamesAreInternedOnce)
{
    TypeTree tree;
    const TypeTreeCursor first = tree.AddChild(tree.Root());
    const TypeTreeCursor second = tree.AddChild(tree.Root());
    tree.SetType(first, "MyType");
    tree.SetType(second, "MyType");
    // "int" is a common string, so it is stored as bit 31 plus its offset 222 and adds nothing to
    // the tree's buffer, which stays at the 7 bytes of "MyType" and its zero.
    tree.SetName(first, "int");
    EXPECT_EQ(tree.GetNode(first).m_Type, tree.GetNode(second).m_Type);
    EXPECT_EQ(tree.GetStringBuffer().size(), std::strlen("MyType") + 1);
    EXPECT_EQ(tree.GetNode(first).m_Name, 0x80000000u | 222u);
    // Offsets past the end of the common block or of the tree's own buffer read as an empty
    // string.
    EXPECT_STREQ(tree.GetString(0x80000000u | 5000u), "");
    EXPECT_STREQ(tree.GetString(4000u), "");
}

TEST(TypeTree, EqualityLooksAtSizeVersionNamesAndAlignment)
{
    const TypeTree reference = MakeSmallTree();
    EXPECT_TRUE(EqualTypeTrees(reference.Root(), MakeSmallTree().Root()));

    using Change = void (*)(TypeTree&);
    // The running number and the meta flag bits 0x8001 play no part in equality; of the flags
    // tried here, kMetaAlignAfter alone makes a difference.
    const Change unchanged[] = {
        [](TypeTree& t) { t.GetNode(TypeTreeCursor(&t, 1)).m_Index = 9; },
        [](TypeTree& t) { t.GetNode(TypeTreeCursor(&t, 1)).m_MetaFlag = 0x8001; },
    };
    for (Change change : unchanged)
    {
        TypeTree tree = MakeSmallTree();
        change(tree);
        EXPECT_TRUE(EqualTypeTrees(reference.Root(), tree.Root()));
    }
    const Change changed[] = {
        [](TypeTree& t) { t.GetNode(TypeTreeCursor(&t, 1)).m_Version = 2; },
        [](TypeTree& t) { t.GetNode(TypeTreeCursor(&t, 1)).m_ByteSize = 4; },
        [](TypeTree& t) { t.GetNode(TypeTreeCursor(&t, 1)).m_MetaFlag = kMetaAlignAfter; },
        [](TypeTree& t) { t.SetName(TypeTreeCursor(&t, 3), "d"); },
        [](TypeTree& t) { t.SetType(TypeTreeCursor(&t, 3), "int"); },
        [](TypeTree& t) { t.AddChild(TypeTreeCursor(&t, 3)); },
    };
    // A fresh tree for each change, so that a difference can come from that one change alone.
    for (Change change : changed)
    {
        TypeTree tree = MakeSmallTree();
        change(tree);
        EXPECT_FALSE(EqualTypeTrees(reference.Root(), tree.Root()));
    }
}

TEST(TypeTreeTransfer, DescribesFieldsWithAlignmentFlags)
{
    const TypeTree tree = GenerateSampleTree();
    const TypeTreeCursor root = tree.Root();
    EXPECT_STREQ(root.Name(), "Base");
    EXPECT_STREQ(root.Type(), "SampleFields");
    EXPECT_EQ(root.GetNode().m_MetaFlag & kMetaChildAligns, kMetaChildAligns);
    // The string and the vector have no fixed size, and one child of size -1 makes the sum of its
    // parent -1 too.
    EXPECT_EQ(root.GetNode().m_ByteSize, -1);

    const TypeTreeCursor flag = root.FirstChild();
    EXPECT_STREQ(flag.Type(), "bool");
    EXPECT_EQ(flag.GetNode().m_ByteSize, 1);
    EXPECT_EQ(flag.GetNode().m_MetaFlag, uint32_t(kMetaAlignAfter));
    EXPECT_EQ(flag.GetByteOffset(), int32_t(offsetof(SampleFields, m_Flag)));

    const TypeTreeCursor count = flag.NextSibling();
    EXPECT_EQ(count.GetNode().m_Type, 0x80000000u | 222u);
    // The root already carries kMetaChildAligns from the aligned flag before it, but that bit is
    // not inherited, so this field stays at 0.
    EXPECT_EQ(count.GetNode().m_MetaFlag, 0u);
    EXPECT_EQ(count.GetByteOffset(), int32_t(offsetof(SampleFields, m_Count)));

    const TypeTreeCursor label = count.NextSibling();
    EXPECT_STREQ(label.Type(), "string");
    // The alignment belongs to the array inside the string; the string node just records that a
    // child aligns.
    EXPECT_EQ(label.GetNode().m_MetaFlag, uint32_t(kMetaChildAligns));
    const TypeTreeCursor labelArray = label.FirstChild();
    // 0x31 is 49, the offset of "Array" in the common block; the array node uses it as both type
    // and name.
    EXPECT_EQ(labelArray.GetNode().m_Type, 0x80000031u);
    EXPECT_EQ(labelArray.GetNode().m_Name, 0x80000031u);
    EXPECT_EQ(labelArray.GetNode().m_IsArray, 1);
    EXPECT_EQ(labelArray.GetNode().m_ByteSize, -1);
    EXPECT_EQ(labelArray.GetNode().m_MetaFlag, uint32_t(kMetaAlignAfter));
    EXPECT_STREQ(labelArray.FirstChild().Name(), "size");
    EXPECT_EQ(labelArray.FirstChild().GetNode().m_ByteSize, 4);
    EXPECT_STREQ(labelArray.LastChild().Type(), "char");

    const TypeTreeCursor targets = label.NextSibling();
    EXPECT_STREQ(targets.Type(), "vector");
    // The field's own flag 0x40 passes down through the array to the element and its members. The
    // element's first child adds its own bit 0x01, which gives 0x41.
    EXPECT_EQ(targets.GetNode().m_MetaFlag, 0x40u);
    const TypeTreeCursor element = targets.FirstChild().LastChild();
    EXPECT_STREQ(element.Name(), "data");
    EXPECT_STREQ(element.Type(), "PPtr<Object>");
    // Sum of the members: 8 bytes for m_PathID and 4 for the rest.
    EXPECT_EQ(element.GetNode().m_ByteSize, 12);
    EXPECT_EQ(element.GetNode().m_MetaFlag, 0x40u);
    EXPECT_EQ(element.FirstChild().GetNode().m_MetaFlag, 0x41u);
    EXPECT_STREQ(element.LastChild().Name(), "m_PathID");
    EXPECT_EQ(element.LastChild().GetNode().m_ByteSize, 8);
    // The element described is a local of TransferArray, outside the range of the sample, so it
    // gets no offset.
    EXPECT_EQ(element.GetByteOffset(), -1);

    // Running numbers in generation order.
    for (size_t index = 0; index < tree.GetNodes().size(); ++index)
        EXPECT_EQ(tree.GetNodes()[index].m_Index, int32_t(index));
}

TEST(TypeTreeTransfer, ClassWithoutFieldsIsTheRootAlone)
{
    EmptyFields empty;
    TypeTree tree;
    TypeTreeTransfer transfer(tree, 0, &empty, sizeof(empty));
    transfer.TransferRoot(empty);
    ASSERT_EQ(tree.GetNodes().size(), 1u);
    // The size is the sum over the children, here none, and not the sizeof of the empty struct,
    // which is at least 1.
    EXPECT_EQ(tree.Root().GetNode().m_ByteSize, 0);
}
