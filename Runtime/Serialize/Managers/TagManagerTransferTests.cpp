/*
 * Reads made-up stored data into a TagManager and asks the manager's own lookups what arrived. The
 * small structs stand for stored layouts: a test fills one, a helper turns it into stored data and
 * reads that into the fixture's manager, and the expectations go through calls such as StringToTag
 * and LayerToString. Layouts that differ from the current one go through the checked read, which
 * can tell an absent field from an empty one. Other tests write a manager and read the bytes into
 * a second one, or look at the generated type tree. The table of member pointers tests at link
 * time instead of at run time.
 */
#include <gtest/gtest.h>

#include "Runtime/Core/GameManagers/TagManager.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/Serialize/Managers/ManagersTestSupport.h"
#include "Runtime/Serialize/Transfer/TransferTestSupport.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
// The stored layout of the current version.
struct StoredTagManager
{
    static constexpr const char* kClassName = "TagManager";
    std::vector<std::string> tags;
    std::vector<std::string> layers;
    std::vector<SortingLayerEntry> m_SortingLayers;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Version, field names and order mirror TagManager::Transfer. A binary read has no names
        // to go by, so exchanging two of these lines would hand the layers' bytes to the tags.
        transfer.SetVersion(2);
        transfer.Transfer(tags, "tags", 0x800);
        transfer.Transfer(layers, "layers", 0x800);
        transfer.Transfer(m_SortingLayers, "m_SortingLayers");
    }
};

// Version 1: the layers as 32 single fields.
struct SingleFieldLayersTagManager
{
    static constexpr const char* kClassName = "TagManager";
    std::vector<std::string> tags;
    // Names a test leaves alone are stored as empty strings, which still count as present.
    std::string names[32];

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Version 1 sends the manager's checked read into its branch of 32 single fields. No
        // sorting layers are stored here.
        transfer.SetVersion(1);
        transfer.Transfer(tags, "tags");
        // The names must equal the ones the manager formats. Numbering runs on across the two
        // groups: index 7 is "Builtin Layer 7" and index 8 is "User Layer 8".
        for (int index = 0; index < 32; ++index)
            transfer.Transfer(names[index],
                              FormatString(index < 8 ? "Builtin Layer %d" : "User Layer %d", index).c_str());
    }
};

// A stored layout with the tags only.
struct TagsOnlyTagManager
{
    static constexpr const char* kClassName = "TagManager";
    std::vector<std::string> tags;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // With version 2 the manager looks for the "layers" list, and as the layout has none, its
        // StoredField keeps present at false.
        transfer.SetVersion(2);
        transfer.Transfer(tags, "tags");
    }
};

} // namespace

// The manager's body of every transfer kind, taken from outside the one file that defines it, as a
// subclass's body or a caller of the body would: the table has external linkage, so the program
// links only if each kind's body exists out of line, however the optimiser treated the slots.
struct TagManagerBodies
{
// Taking the address of an instantiation needs its symbol, and the template's body is not visible
// here, so the linker has to find it in the file that defines it.
#define KV_TAG_MANAGER_BODY(Kind, Slot, ...) void (TagManager::*Slot)(Kind&) = &TagManager::Transfer<Kind>;
    KV_FOR_EACH_OBJECT_TRANSFER_KIND(KV_TAG_MANAGER_BODY, )
#undef KV_TAG_MANAGER_BODY
};
// A const object at namespace scope has internal linkage unless declared extern first. Without
// this line the unused table, and its references with it, could be dropped.
extern const TagManagerBodies kTagManagerBodies;
const TagManagerBodies kTagManagerBodies{};

namespace
{
class TagManagerTransferTest : public ::testing::Test
{
protected:
    void SetUp() override { m_Manager = CreateObject<TagManager>(kMemBaseObject); }
    void TearDown() override { Object::DestroySingle(m_Manager); }

    // As a member, the environment is built before SetUp and destroyed after TearDown, so the
    // manager lives wholly inside it.
    ObjectModelEnvironment m_Environment;
    TagManager* m_Manager = nullptr;
};
} // namespace

TEST_F(TagManagerTransferTest, StoredTagsAreNumberedFromTheFirstUserTagSkippingEmptyNames)
{
    StoredTagManager stored;
    // The empty entry uses up no number: "A" gets 20000, "B" gets 20001, and 20002 stays without a
    // name.
    stored.tags = {"A", "", "B"};
    ReadFromStoredLayout(*m_Manager, stored);
    EXPECT_EQ(m_Manager->StringToTag("A"), 20000);
    EXPECT_EQ(m_Manager->StringToTag("B"), 20001);
    EXPECT_EQ(m_Manager->TagToString(20002), "");
    // The reset ran first.
    EXPECT_EQ(m_Manager->StringToTag("Player"), 6);
}

TEST_F(TagManagerTransferTest, StoredSortingLayersGiveValuesAroundTheDefault)
{
    StoredTagManager stored;
    // A value is the entry's position less that of "Default": positions 0, 1 and 2 with the
    // default at 1 give -1, 0 and 1.
    stored.m_SortingLayers = {{"A", 5}, {"Default", 0}, {"B", 7}};
    ReadFromStoredLayout(*m_Manager, stored);
    EXPECT_EQ(m_Manager->SortingLayerValueFromID(5), -1);
    EXPECT_EQ(m_Manager->SortingLayerValueFromID(0), 0);
    EXPECT_EQ(m_Manager->SortingLayerValueFromID(7), 1);

    // A stored list without "Default" gets one in front, so "A" moves to position 1. The size of 2
    // also shows that the second read replaced the earlier three entries.
    stored.m_SortingLayers = {{"A", 5}};
    ReadFromStoredLayout(*m_Manager, stored);
    ASSERT_EQ(m_Manager->GetSortingLayers().size(), 2u);
    EXPECT_EQ(m_Manager->GetSortingLayers()[0], (SortingLayerEntry{"Default", 0}));
    EXPECT_EQ(m_Manager->SortingLayerValueFromID(5), 1);
}

TEST_F(TagManagerTransferTest, StoredLayersRegisterOnlyTheUserPositions)
{
    StoredTagManager stored;
    stored.layers.assign(32, "");
    stored.layers[0] = "Renamed";
    stored.layers[9] = "Enemies";
    ReadFromStoredLayout(*m_Manager, stored);
    // Position 0 lies below kFirstUserLayer, where the read loop starts, so the name from the
    // reset stands.
    EXPECT_EQ(m_Manager->LayerToString(0), "Default");
    EXPECT_EQ(m_Manager->StringToLayer("Renamed"), -1);
    EXPECT_EQ(m_Manager->StringToLayer("Enemies"), 9);
    // Empty user layers are registered too: the first one answers for the empty name.
    EXPECT_EQ(m_Manager->StringToLayer(""), 8);
}

TEST_F(TagManagerTransferTest, WriteThenReadKeepsUserTagsLayersAndSortingLayers)
{
    m_Manager->Reset();
    m_Manager->RegisterUserTags({"Enemy", "Coin"});
    // Registered by number and not through the user list, so that the write has a tag to leave
    // out.
    m_Manager->RegisterDefaultTag(30001, "TooHigh");
    m_Manager->RegisterDefaultLayer(12, "Cards");
    // "Default" comes second, which gives "Back" the value 0 - 1 = -1 in the copy as well.
    m_Manager->SetSortingLayers({{"Back", 3}, {"Default", 0}});

    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToMemory(*m_Manager, bytes, 0);
    TagManager* copy = CreateObject<TagManager>(kMemBaseObject);
    ReadObjectFromMemory(*copy, bytes, 0);
    EXPECT_EQ(copy->GetUserTagNames(), (std::vector<std::string>{"Enemy", "Coin"}));
    EXPECT_EQ(copy->StringToTag("Coin"), 20001);
    // A number above the user range is never written back.
    EXPECT_EQ(copy->StringToTag("TooHigh"), -1);
    EXPECT_EQ(copy->StringToLayer("Cards"), 12);
    EXPECT_EQ(copy->GetSortingLayers(), m_Manager->GetSortingLayers());
    EXPECT_EQ(copy->SortingLayerValueFromID(3), -1);
    Object::DestroySingle(copy);
}

TEST_F(TagManagerTransferTest, TypeTreeIsVersionTwoWithFlaggedListFields)
{
    m_Manager->Reset();
    TypeTree tree;
    GenerateTypeTree(*m_Manager, tree, 0);
    const TypeTreeCursor root = tree.Root();
    EXPECT_STREQ(root.Type(), "TagManager");
    EXPECT_EQ(root.GetNode().m_Version, 2);
    const TypeTreeCursor tags = root.FindChildByPath("tags");
    ASSERT_FALSE(tags.IsNull());
    EXPECT_STREQ(tags.Type(), "vector");
    // Masked, because the node may carry other flags besides this one.
    EXPECT_EQ(tags.GetNode().m_MetaFlag & 0x800, 0x800u);
    EXPECT_EQ(root.FindChildByPath("layers").GetNode().m_MetaFlag & 0x800, 0x800u);
    const TypeTreeCursor sorting = root.FindChildByPath("m_SortingLayers.Array.data");
    ASSERT_FALSE(sorting.IsNull());
    EXPECT_STREQ(sorting.Type(), "SortingLayerEntry");
    EXPECT_STREQ(sorting.FindChildByPath("uniqueID").Type(), "unsigned int");
}

TEST_F(TagManagerTransferTest, CheckedReadOfSingleFieldLayersRegistersThePresentUserLayers)
{
    SingleFieldLayersTagManager stored;
    stored.tags = {"Old"};
    // A builtin position is visited by the read but not registered, so layer 4 keeps the name
    // "Water".
    stored.names[4] = "NotWater";
    stored.names[10] = "Cards";
    ReadCheckedFromStoredLayout(*m_Manager, stored);
    EXPECT_EQ(m_Manager->StringToTag("Old"), 20000);
    EXPECT_EQ(m_Manager->LayerToString(4), "Water");
    EXPECT_EQ(m_Manager->StringToLayer("Cards"), 10);
    EXPECT_EQ(m_Manager->StringToLayer(""), 8);
}

TEST_F(TagManagerTransferTest, CheckedReadWithoutLayersRegistersNoUserLayer)
{
    TagsOnlyTagManager stored;
    stored.tags = {"A"};
    ReadCheckedFromStoredLayout(*m_Manager, stored);
    EXPECT_EQ(m_Manager->StringToTag("A"), 20000);
    // No user layer was registered, not even under an empty name, hence -1 here against 8 in the
    // test above.
    EXPECT_EQ(m_Manager->StringToLayer(""), -1);
    EXPECT_EQ(m_Manager->StringToLayer("UI"), 5);
    // The manager hands its current sorting layers to the read, which leaves them alone when the
    // field is absent, so the single default entry from the reset remains.
    ASSERT_EQ(m_Manager->GetSortingLayers().size(), 1u);
    EXPECT_EQ(m_Manager->GetDefaultSortingLayerIndex(), 0);
}

TEST_F(TagManagerTransferTest, TheBodyCalledDirectlyFromAnotherFileWritesWhatItReadsBack)
{
    m_Manager->RegisterUserTags({"Cards", "Chips"});
    // WriteRootToBytes also serves plain structs with a Transfer template, so it depends on that
    // member alone and not on an object interface.
    const std::vector<uint8_t> bytes = WriteRootToBytes(*m_Manager);

    TagManager* copy = CreateObject<TagManager>(kMemBaseObject);
    ReadRootFromBytes<ReadTransfer>(*copy, bytes);
    EXPECT_EQ(copy->GetUserTagNames(), (std::vector<std::string>{"Cards", "Chips"}));
    Object::DestroySingle(copy);
}
