/*
 * Exercises the checked read, which finds each requested field by name in a stored type tree, so
 * that data written in one layout can be read into another. The fixture describes OldLayout in a
 * tree; the tests write an OldLayout to bytes and read them back, mostly through ReadChecked, into
 * the same or a different body. Besides the values they compare two lookup counters, which show
 * how much of a read was answered by the plan kept with the tree. Plans outlast a single transfer,
 * so the number and order of reads within a test matter. The last tests check the number
 * converters by themselves.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Runtime/Serialize/Transfer/CheckedReadTransfer.h"
#include "Runtime/Serialize/Transfer/TransferTestSupport.h"
#include "Runtime/Serialize/Transfer/TypeTreeTransfer.h"
#include "Testing/LogCapture.h"

namespace
{
// The layout an older build wrote.
struct OldLayout
{
    // NewLayout and BufferNamed use this same class name: renames are registered under it, and it
    // lets different bodies read the one stored tree.
    static constexpr const char* kClassName = "Layout";
    int32_t m_Count = 5;
    TestPoint m_Position = {1.5f, -2.0f};
    int16_t m_Small = -2;
    std::vector<std::string> m_Names = {"first", "", "third name"};
    bool m_Gone = true;
    int32_t m_Shape = 3;

    // The call order is the byte order of the stream: m_Count takes bytes 0 to 3, m_Position 4 to
    // 11 and m_Small 12 to 13.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Count, "m_Count");
        transfer.Transfer(m_Position, "m_Position");
        transfer.Transfer(m_Small, "m_Small");
        // Pads from byte 14 to 16, where the element count of m_Names begins; tests that damage
        // the count overwrite it at that offset.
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
    // Has no stored counterpart, so a read must leave the 99 in place.
    int32_t m_Missing = 99;
    TestPoint m_Shape = {7, 8};

    // Asks in another order than the data was written: m_Count is stored first but requested
    // third, so its search has to go back. The stored m_Gone is not requested and must be passed
    // over.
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

// Keeps the stored tree alive across the reads of one test, which is how a later read can use the
// plan an earlier one left. The test framework makes a new fixture for each test, so no plan
// carries over between tests.
class CheckedReadTest : public ::testing::Test
{
protected:
    // The tree receives the layout of OldLayout, not its values, so it fits streams written from
    // objects with other values. One test also calls this by hand after a Reset to get an
    // undamaged tree back.
    void SetUp() override
    {
        OldLayout old;
        TypeTreeTransfer transfer(m_StoredTree, 0, &old, sizeof(old));
        transfer.TransferRoot(old);
        m_Renames.RegisterFieldRename("Layout", "m_Position", "m_AnchoredPosition");
    }

    // Counters of one read: all child lookups, and those among them that the plan answered. Equal
    // numbers mean that nothing had to be searched.
    struct Lookups
    {
        uint64_t all;
        uint64_t planned;
    };
    // Builds a new transfer for each call, so the counters cover one read and anything remembered
    // between calls sits in m_StoredTree. Fields that the read cannot fill keep the value the
    // caller gave them.
    template <class T>
    Lookups ReadChecked(T& object, const std::vector<uint8_t>& stream, uint32_t flags = 0)
    {
        // The provider holds a reference to this array, not a copy, so the bytes must stay in
        // place until the read has ended.
        m_Bytes.assign(stream.begin(), stream.end());
        MemoryCacheReader provider(m_Bytes);
        CheckedReadTransfer transfer(flags, kMemTempAlloc, GetTypeConverterRegistry(), m_Renames);
        // The stored type and the input range have to be set before TransferRoot, which matches
        // the object against the one and takes its bytes from the other.
        transfer.SetStoredType(m_StoredTree.Root(), 0);
        transfer.GetCachedReader().InitRead(provider, 0, m_Bytes.size());
        transfer.TransferRoot(object);
        transfer.GetCachedReader().End();
        return {transfer.GetChildLookupCount(), transfer.GetPlannedLookupCount()};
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
    // The stored 16-bit -2 is FFFE; widening follows the signed source type, so the upper 48 bits
    // fill with ones.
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
    // Cleared first, so that the expected values can only come from the stream and not from the
    // defaults.
    read.m_Count = 0;
    read.m_Names.clear();
    ReadChecked(read, WriteRootToBytes(old));
    EXPECT_EQ(read.m_Count, -17);
    EXPECT_EQ(read.m_Names, old.m_Names);
    EXPECT_EQ(read.m_Shape, 3);
}

TEST_F(CheckedReadTest, SwapEndianReversesEveryMultiByteValue)
{
    // Written by hand in OldLayout's order, with the padding its Align calls produce. Counts and
    // string lengths are swapped like the number fields, while characters are single bytes and
    // keep their order. For example, 3F C0 00 00 is 1.5f with its highest byte first.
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
    // About a billion elements, far more than the short stream can hold, so the read has to reject
    // the count before filling the array.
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

// Separates two situations: a body that asks in stored order ends up with every lookup planned,
// while a body with a renamed, an out-of-order and an absent field keeps exactly three searches
// per read.
TEST_F(CheckedReadTest, LaterReadsOfAClassAreAnsweredByThePlanKeptWithTheTree)
{
    OldLayout old;
    old.m_Count = 41;
    old.m_Names = {"a", "bb"};
    const std::vector<uint8_t> stream = WriteRootToBytes(old);
    EXPECT_FALSE(m_StoredTree.HasReadPlans());
    // The same layout: from the second read on every lookup comes from the plan (on the first,
    // only the elements after the first of each array).
    for (int read = 0; read < 3; ++read)
    {
        OldLayout same;
        same.m_Count = 0;
        same.m_Names.clear();
        same.m_Shape = 0;
        const Lookups lookups = ReadChecked(same, stream);
        EXPECT_EQ(same.m_Count, 41) << read;
        EXPECT_EQ(same.m_Names, old.m_Names) << read;
        EXPECT_EQ(same.m_Shape, 3) << read;
        // The six fields alone make six lookups; the parts nested in them, such as the array
        // elements, add more.
        EXPECT_GT(lookups.all, 6u);
        if (read == 0)
            EXPECT_LT(lookups.planned, lookups.all);
        else
            EXPECT_EQ(lookups.planned, lookups.all) << read;
    }
    // Another body read from the same tree: what was found under an old name or
    // before the search's start is searched again every time.
    Lookups first = {};
    // The first pass meets a plan made by OldLayout, so fewer of its lookups are answered. The
    // second finds what the first left behind and must do better with the same total.
    for (int read = 0; read < 2; ++read)
    {
        NewLayout changed;
        const Lookups lookups = ReadChecked(changed, stream);
        EXPECT_EQ(changed.m_Names, old.m_Names) << read;
        EXPECT_EQ(changed.m_AnchoredPosition, old.m_Position) << read;
        EXPECT_EQ(changed.m_Count, 41.0f) << read;
        EXPECT_EQ(changed.m_Missing, 99) << read;
        if (read == 0)
        {
            first = lookups;
        }
        else
        {
            EXPECT_EQ(lookups.all, first.all);
            EXPECT_GT(lookups.planned, first.planned);
            // m_AnchoredPosition (renamed), m_Count (behind the search), m_Missing (absent).
            EXPECT_EQ(lookups.planned + 3, lookups.all);
        }
    }
}

// A plan is only valid for the exact tree it was made from, so changing a name must discard it and
// copying the tree must not bring it along.
TEST_F(CheckedReadTest, AChangedTreeDropsItsPlansAndACopyHasNone)
{
    OldLayout old;
    const std::vector<uint8_t> stream = WriteRootToBytes(old);
    OldLayout read;
    const Lookups fresh = ReadChecked(read, stream);
    ASSERT_TRUE(m_StoredTree.HasReadPlans());
    const TypeTree copy = m_StoredTree;
    EXPECT_FALSE(copy.HasReadPlans());

    m_StoredTree.SetName(m_StoredTree.Root().FindChildByPath("m_Shape"), "m_Form");
    EXPECT_FALSE(m_StoredTree.HasReadPlans());
    OldLayout renamed;
    // A value that is not in the stream, so an unfilled field can be told from one that was read
    // as 3.
    renamed.m_Shape = -1;
    const Lookups lookups = ReadChecked(renamed, stream);
    EXPECT_EQ(renamed.m_Shape, -1) << "m_Shape is no longer stored";
    EXPECT_EQ(renamed.m_Count, 5);
    EXPECT_EQ(lookups.planned, fresh.planned) << "a new plan, as on the first read";
}

// A body whose names are not literals: the same buffer names another field on the next read.
struct BufferNamed
{
    static constexpr const char* kClassName = "Layout";
    char name[16] = {};
    int32_t value = -1;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(value, name);
    }
};

// A plan may recognise a literal by its address, but a buffer can hold other text at the same
// address. The table therefore repeats each stored name: the first read with a new text has no
// planned lookup, the repeat has one, and an absent name has none.
TEST_F(CheckedReadTest, ANameOutsideTheProgramsDataIsComparedOnEveryRead)
{
    OldLayout old;
    const std::vector<uint8_t> stream = WriteRootToBytes(old);
    // Declared outside the loop so that the name's address stays the same while its text changes.
    BufferNamed holder;
    const struct
    {
        const char* name;
        int32_t expected;
        uint64_t planned;
    } reads[] = {{"m_Count", 5, 0}, {"m_Count", 5, 1}, {"m_Shape", 3, 0}, {"m_Shape", 3, 1}, {"m_Nothing", -1, 0}};
    for (const auto& read : reads)
    {
        // Copies at most 15 characters; the last byte keeps its initial zero, so the name stays
        // terminated.
        std::strncpy(holder.name, read.name, sizeof(holder.name) - 1);
        holder.value = -1;
        const Lookups lookups = ReadChecked(holder, stream);
        EXPECT_EQ(holder.value, read.expected) << read.name;
        EXPECT_EQ(lookups.planned, read.planned) << read.name;
    }
    // Whether these characters sit in an allocation or inside the string object, c_str() points to
    // writable memory, so the check must answer false.
    std::string onHeap = "m_Count";
    EXPECT_TRUE(IsInProgramReadOnlyData("m_Count"));
    EXPECT_FALSE(IsInProgramReadOnlyData(onHeap.c_str()));
    EXPECT_FALSE(IsInProgramReadOnlyData(holder.name));
}

// Nests one read inside another of the same class and tree. The inner read must neither use nor
// disturb the plan the outer one holds, so it counts like a first read, and the outer read still
// gets its next lookup from the plan.
TEST_F(CheckedReadTest, AReadWhileTheClassesPlanIsInUseKeepsAPlanOfItsOwn)
{
    OldLayout old;
    old.m_Count = 12;
    const std::vector<uint8_t> stream = WriteRootToBytes(old);
    OldLayout warm;
    // Leaves a plan with the tree for the outer read to take, and records how many planned lookups
    // a first read has.
    const Lookups fresh = ReadChecked(warm, stream);

    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(stream.begin(), stream.end());
    MemoryCacheReader provider(bytes);
    CheckedReadTransfer outer(0, kMemTempAlloc, GetTypeConverterRegistry(), m_Renames);
    outer.SetStoredType(m_StoredTree.Root(), 0);
    outer.GetCachedReader().InitRead(provider, 0, bytes.size());
    TypeConverter converter = nullptr;
    // Entering the root is what puts the class's plan in use, so it must come before the inner
    // read and stay open during it.
    ASSERT_EQ(outer.BeginTransfer("Base", OldLayout::kClassName, &converter, true), CheckedReadTransfer::kFieldSameType);

    OldLayout inner;
    inner.m_Count = 0;
    const Lookups lookups = ReadChecked(inner, stream);
    EXPECT_EQ(inner.m_Count, 12);
    EXPECT_EQ(lookups.planned, fresh.planned) << "the class's plan is the outer read's";

    int32_t count = 0;
    outer.Transfer(count, "m_Count");
    EXPECT_EQ(count, 12);
    EXPECT_EQ(outer.GetPlannedLookupCount(), 1u);
    // The inner read's own plan was not added to the tree beside the outer one.
    EXPECT_EQ(m_StoredTree.GetReadPlans().GetClassCount(), 1u);
}

// Damaged stored data and trees are refused on a read answered by the plan as on the first.
TEST_F(CheckedReadTest, ADamagedTreeOrStreamIsRefusedAlikeOnEveryRead)
{
    struct DamageCase
    {
        const char* what;
        void (*damage)(TypeTree& tree, std::vector<uint8_t>& stream);
        // Whether at least one corruption message is required. Where it is false, the reads only
        // have to agree with each other.
        bool refused;
    };
    const DamageCase cases[] = {
        {"a count beyond the data",
         [](TypeTree&, std::vector<uint8_t>& stream) {
             const uint32_t huge = 0x40000000;
             std::memcpy(stream.data() + 16, &huge, sizeof(huge));
         },
         true},
        {"a fixed size that is not one",
         [](TypeTree& tree, std::vector<uint8_t>&) {
             tree.GetNode(tree.Root().FindChildByPath("m_Small")).m_ByteSize = -7;
         },
         true},
        {"an element one level too deep",
         [](TypeTree& tree, std::vector<uint8_t>&) {
             const TypeTreeCursor array = tree.Root().FindChildByPath("m_Names.Array");
             tree.GetNode(array.FirstChild().NextSibling()).m_Level += 1;
         },
         false},
        {"a count of the wrong type",
         [](TypeTree& tree, std::vector<uint8_t>&) {
             const TypeTreeCursor array = tree.Root().FindChildByPath("m_Names.Array");
             tree.SetType(array.FirstChild(), "float");
         },
         false},
    };
    for (const DamageCase& damage : cases)
    {
        // Removes the damage of the previous case along with its plans; SetUp then fills the tree
        // again.
        m_StoredTree.Reset();
        SetUp();
        OldLayout old;
        std::vector<uint8_t> stream = WriteRootToBytes(old);
        damage.damage(m_StoredTree, stream);

        // Each read gets its own object with default values, so a field that is refused compares
        // equal across the reads.
        std::vector<NewLayout> reads(3);
        std::vector<size_t> messages;
        std::vector<Lookups> lookups;
        for (NewLayout& read : reads)
        {
            // Made anew in each pass, so the count belongs to this read alone.
            LogCapture log;
            lookups.push_back(ReadChecked(read, stream));
            messages.push_back(log.CountMessage("The file 'MemoryStream' is corrupted! Remove it and launch kolvi "
                                                "again!\n[Position out of bounds!]"));
        }
        for (size_t i = 0; i < reads.size(); ++i)
        {
            EXPECT_EQ(messages[i], messages[0]) << damage.what << ", read " << i;
            EXPECT_EQ(reads[i].m_Names, reads[0].m_Names) << damage.what << ", read " << i;
            EXPECT_EQ(reads[i].m_Count, reads[0].m_Count) << damage.what << ", read " << i;
            EXPECT_EQ(reads[i].m_Small, reads[0].m_Small) << damage.what << ", read " << i;
            EXPECT_EQ(reads[i].m_Shape, reads[0].m_Shape) << damage.what << ", read " << i;
            EXPECT_EQ(lookups[i].all, lookups[0].all) << damage.what << ", read " << i;
        }
        if (damage.refused)
            EXPECT_GE(messages[0], 1u) << damage.what;
        EXPECT_GT(lookups[1].planned, lookups[0].planned) << damage.what;
        EXPECT_EQ(lookups[2].planned, lookups[1].planned) << damage.what;
    }
}

// One conversion: the little-endian bytes of the stored value, the two type names, and the 64 bits
// expected in a zeroed result.
struct ConversionCase
{
    const char* stored;
    const char* requested;
    std::vector<uint8_t> bytes;
    uint64_t expected;
};

// The source type decides how a value widens and the target type how many bits remain. The bytes
// FE FF give FFFFFFFFFFFFFFFE from SInt16 but FFFE from UInt16; 0x1234 narrowed to UInt8 keeps
// 0x34; and 0x20 becomes 1 as a bool.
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
        // The root must be entered before its child "value" can be looked up.
        ASSERT_EQ(transfer.BeginTransfer("Base", "Holder", &converter, true), CheckedReadTransfer::kFieldSameType);
        ASSERT_EQ(transfer.BeginTransfer("value", conversion.requested, &converter, false),
                  CheckedReadTransfer::kFieldConverted);
        ASSERT_NE(converter, nullptr) << conversion.stored << " to " << conversion.requested;
        // Starts at zero because a narrow target writes only its own bytes: SInt8 to int stores
        // FFFFFF80 in four of them, and the other four must compare as zero.
        uint64_t result = 0;
        converter(&result, transfer);
        EXPECT_EQ(result, conversion.expected) << conversion.stored << " to " << conversion.requested;
    }
}

// A pair has a direction: int to float is registered while float to int is not, and a missing pair
// is reported as null.
TEST(TypeConverters, DefaultSetHasTheNumberPairsOnly)
{
    const TypeConverterRegistry& registry = GetTypeConverterRegistry();
    EXPECT_NE(registry.FindTypeConverter("int", "float"), nullptr);
    EXPECT_NE(registry.FindTypeConverter("bool", "SInt64"), nullptr);
    EXPECT_EQ(registry.FindTypeConverter("float", "int"), nullptr);
    EXPECT_EQ(registry.FindTypeConverter("int", "Vector3f"), nullptr);
}
