#include <gtest/gtest.h>

#include "Runtime/Serialize/Transfer/CheckedReadTransfer.h"
#include "Runtime/Serialize/Transfer/TransferTestSupport.h"
#include "Runtime/Serialize/Transfer/TypeTreeTransfer.h"
#include "Testing/LogCapture.h"

namespace
{
// The layout an older build wrote.
struct OldLayout
{
    static constexpr const char* kClassName = "Layout";
    int32_t m_Count = 5;
    TestPoint m_Position = {1.5f, -2.0f};
    int16_t m_Small = -2;
    std::vector<std::string> m_Names = {"first", "", "third name"};
    bool m_Gone = true;
    int32_t m_Shape = 3;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Count, "m_Count");
        transfer.Transfer(m_Position, "m_Position");
        transfer.Transfer(m_Small, "m_Small");
        transfer.Align();
        transfer.Transfer(m_Names, "m_Names");
        transfer.Transfer(m_Gone, "m_Gone");
        transfer.Align();
        transfer.Transfer(m_Shape, "m_Shape");
    }
};

// The current layout: renamed, reordered, retyped and new fields.
struct NewLayout
{
    static constexpr const char* kClassName = "Layout";
    std::vector<std::string> m_Names;
    TestPoint m_AnchoredPosition;
    float m_Count = 0;
    uint64_t m_Small = 0;
    int32_t m_Missing = 99;
    TestPoint m_Shape = {7, 8};

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Names, "m_Names");
        transfer.Transfer(m_AnchoredPosition, "m_AnchoredPosition");
        transfer.Transfer(m_Count, "m_Count");
        transfer.Transfer(m_Small, "m_Small");
        transfer.Transfer(m_Missing, "m_Missing");
        transfer.Transfer(m_Shape, "m_Shape");
    }
};

class CheckedReadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        OldLayout old;
        TypeTreeTransfer transfer(m_StoredTree, 0, &old, sizeof(old));
        transfer.TransferRoot(old);
        m_Renames.RegisterFieldRename("Layout", "m_Position", "m_AnchoredPosition");
    }

    template <class T>
    void ReadChecked(T& object, const std::vector<uint8_t>& stream, uint32_t flags = 0)
    {
        m_Bytes.assign(stream.begin(), stream.end());
        MemoryCacheReader provider(m_Bytes);
        CheckedReadTransfer transfer(flags, kMemTempAlloc, GetTypeConverterRegistry(), m_Renames);
        transfer.SetStoredType(m_StoredTree.Root(), 0);
        transfer.GetCachedReader().InitRead(provider, 0, m_Bytes.size());
        transfer.TransferRoot(object);
        transfer.GetCachedReader().End();
    }

    TypeTree m_StoredTree;
    RenameRegistry m_Renames;
    dynamic_array<uint8_t> m_Bytes = dynamic_array<uint8_t>(kMemTempAlloc);
};
} // namespace

TEST_F(CheckedReadTest, RenamedReorderedAndRetypedFieldsAreFound)
{
    OldLayout old;
    NewLayout read;
    ReadChecked(read, WriteRootToBytes(old));
    EXPECT_EQ(read.m_Names, old.m_Names);
    EXPECT_EQ(read.m_AnchoredPosition, old.m_Position);
    EXPECT_EQ(read.m_Count, 5.0f);
    EXPECT_EQ(read.m_Small, 0xFFFFFFFFFFFFFFFEull);
    EXPECT_EQ(read.m_Missing, 99);
    // Stored as "int", asked for as "Vector2f": no converter, the value stays.
    EXPECT_EQ(read.m_Shape, (TestPoint{7, 8}));
}

TEST_F(CheckedReadTest, SameLayoutReadsLikeTheBinaryRead)
{
    OldLayout old;
    old.m_Count = -17;
    old.m_Names = {"x"};
    OldLayout read;
    read.m_Count = 0;
    read.m_Names.clear();
    ReadChecked(read, WriteRootToBytes(old));
    EXPECT_EQ(read.m_Count, -17);
    EXPECT_EQ(read.m_Names, old.m_Names);
    EXPECT_EQ(read.m_Shape, 3);
}

TEST_F(CheckedReadTest, SwapEndianReversesEveryMultiByteValue)
{
    const std::vector<uint8_t> bigEndian = {
        0x00, 0x00, 0x00, 0x05,                          // m_Count
        0x3F, 0xC0, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x00,  // m_Position 1.5, -2
        0xFF, 0xFE, 0x00, 0x00,                          // m_Small -2, aligned
        0x00, 0x00, 0x00, 0x01,                          // one name
        0x00, 0x00, 0x00, 0x02, 'a', 'b', 0x00, 0x00,    // "ab", aligned
        0x01, 0x00, 0x00, 0x00,                          // m_Gone, aligned
        0x00, 0x00, 0x01, 0x00,                          // m_Shape
    };
    NewLayout read;
    ReadChecked(read, bigEndian, kTransferSwapEndian);
    EXPECT_EQ(read.m_Count, 5.0f);
    EXPECT_EQ(read.m_AnchoredPosition, (TestPoint{1.5f, -2.0f}));
    EXPECT_EQ(read.m_Small, 0xFFFFFFFFFFFFFFFEull);
    EXPECT_EQ(read.m_Names, std::vector<std::string>{"ab"});
}

TEST_F(CheckedReadTest, StoredCountBeyondTheDataIsCorruption)
{
    OldLayout old;
    std::vector<uint8_t> stream = WriteRootToBytes(old);
    const uint32_t huge = 0x40000000;
    std::memcpy(stream.data() + 16, &huge, sizeof(huge));
    LogCapture log;
    NewLayout read;
    ReadChecked(read, stream);
    EXPECT_TRUE(read.m_Names.empty());
    EXPECT_EQ(log.CountMessage("The file 'MemoryStream' is corrupted! Remove it and launch kolvi again!\n"
                               "[Position out of bounds!]"),
              1u);
}

struct ConversionCase
{
    const char* stored;
    const char* requested;
    std::vector<uint8_t> bytes;
    uint64_t expected;
};

TEST(TypeConverters, WidenBySourceSignednessAndKeepTheTargetsBits)
{
    const ConversionCase cases[] = {
        {"SInt16", "UInt64", {0xFE, 0xFF}, 0xFFFFFFFFFFFFFFFEull},
        {"UInt16", "UInt64", {0xFE, 0xFF}, 0xFFFEu},
        {"int", "UInt8", {0x34, 0x12, 0, 0}, 0x34u},
        {"UInt8", "bool", {0x20}, 1u},
        {"SInt8", "int", {0x80}, 0xFFFFFF80u},
    };
    for (const ConversionCase& conversion : cases)
    {
        TypeTree tree;
        tree.SetName(tree.Root(), "Base");
        const TypeTreeCursor field = tree.AddChild(tree.Root());
        tree.SetName(field, "value");
        tree.SetType(field, conversion.stored);
        tree.GetNode(field).m_ByteSize = int32_t(conversion.bytes.size());
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        bytes.assign(conversion.bytes.begin(), conversion.bytes.end());
        MemoryCacheReader provider(bytes);
        CheckedReadTransfer transfer(0, kMemTempAlloc);
        transfer.SetStoredType(tree.Root(), 0);
        transfer.GetCachedReader().InitRead(provider, 0, bytes.size());
        TypeConverter converter = nullptr;
        ASSERT_EQ(transfer.BeginTransfer("Base", "Holder", &converter, true), CheckedReadTransfer::kFieldSameType);
        ASSERT_EQ(transfer.BeginTransfer("value", conversion.requested, &converter, false),
                  CheckedReadTransfer::kFieldConverted);
        ASSERT_NE(converter, nullptr) << conversion.stored << " to " << conversion.requested;
        uint64_t result = 0;
        converter(&result, transfer);
        EXPECT_EQ(result, conversion.expected) << conversion.stored << " to " << conversion.requested;
    }
}

TEST(TypeConverters, DefaultSetHasTheNumberPairsOnly)
{
    const TypeConverterRegistry& registry = GetTypeConverterRegistry();
    EXPECT_NE(registry.FindTypeConverter("int", "float"), nullptr);
    EXPECT_NE(registry.FindTypeConverter("bool", "SInt64"), nullptr);
    EXPECT_EQ(registry.FindTypeConverter("float", "int"), nullptr);
    EXPECT_EQ(registry.FindTypeConverter("int", "Vector3f"), nullptr);
}
