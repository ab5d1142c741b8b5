/*
 * Pins down how a TagManager answers tag, layer and sorting layer look-ups after a reset, after
 * user registrations and for unknown input. The fixture makes a new manager for each test, so user
 * tags start again at 20000 and no registration carries over. Tests that expect a report create a
 * LogCapture before the call under test and count its messages afterwards.
 */
#include <gtest/gtest.h>

#include "Runtime/Core/GameManagers/TagManager.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
class TagManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Manager = CreateObject<TagManager>(kMemBaseObject);
        m_Manager->Reset();
    }
    void TearDown() override { Object::DestroySingle(m_Manager); }

    // Matches the start and the end of a message and leaves the middle open, for texts whose
    // middle part a test does not want to fix.
    size_t CountMessagesEndingWith(const LogCapture& capture, const std::string& start, const std::string& end) const
    {
        size_t count = 0;
        for (const CapturedLogMessage& message : capture.GetMessages())
            if (message.message.starts_with(start) && message.message.ends_with(end))
                ++count;
        return count;
    }

    // Constructed before SetUp and destroyed after TearDown, so the manager lives entirely inside
    // the environment.
    ObjectModelEnvironment m_Environment;
    TagManager* m_Manager = nullptr;
};
} // namespace

TEST_F(TagManagerTest, ResetEntersTheBuiltInTagsLayersAndDefaultSortingLayer)
{
    EXPECT_EQ(m_Manager->StringToTag("Untagged"), 0);
    EXPECT_EQ(m_Manager->StringToTag("Player"), 6);
    EXPECT_EQ(m_Manager->StringToTag("GameController"), 7);
    EXPECT_EQ(m_Manager->TagToString(5), "MainCamera");
    // A gap in the built-in numbering answers with an empty string.
    EXPECT_EQ(m_Manager->TagToString(4), "");
    // An unknown name gives -1, which stays distinct from 0, the number of "Untagged".
    EXPECT_EQ(m_Manager->StringToTag("Enemy"), -1);
    EXPECT_EQ(m_Manager->StringToLayer("Water"), 4);
    EXPECT_EQ(m_Manager->StringToLayer("Ignore Raycast"), 2);
    EXPECT_EQ(m_Manager->LayerToString(5), "UI");
    EXPECT_EQ(m_Manager->LayerToString(3), "");
    // Layer 3 has an empty name, yet asking for the empty name must not find it.
    EXPECT_EQ(m_Manager->StringToLayer(""), -1);
    ASSERT_EQ(m_Manager->GetSortingLayers().size(), 1u);
    EXPECT_EQ(m_Manager->GetSortingLayers()[0], (SortingLayerEntry{"Default", 0}));
    EXPECT_EQ(m_Manager->GetDefaultSortingLayerIndex(), 0);
}

TEST_F(TagManagerTest, IsTheManagerOfSlotTwo)
{
    InitializeManagerClassIDs();
    EXPECT_EQ(GetManagerTable().classIDs[kTagManagerSlot], 78);
    EXPECT_EQ(GetTagManager(), nullptr);
    SetManagerAt(kTagManagerSlot, m_Manager);
    EXPECT_EQ(GetTagManager(), m_Manager);
    EXPECT_STREQ(m_Manager->GetName(), "TagManager");
    Object::DestroySingle(m_Manager);
    // TearDown destroys m_Manager again, so the pointer must not keep the address of the destroyed
    // object.
    m_Manager = nullptr;
    EXPECT_EQ(GetTagManager(), nullptr);
    // The table outlives the fixture; clearing it keeps the class identifiers filled in here from
    // reaching later tests.
    GetManagerTable() = ManagerTable();
}

TEST_F(TagManagerTest, UserTagsSkipEmptyNamesWhenNumbered)
{
    // The empty name uses up no number: "B" becomes 20001, not 20002.
    m_Manager->RegisterUserTags({"A", "", "B"});
    EXPECT_EQ(m_Manager->StringToTag("A"), 20000);
    EXPECT_EQ(m_Manager->StringToTag("B"), 20001);
    EXPECT_EQ(m_Manager->TagToString(20001), "B");
    EXPECT_EQ(m_Manager->GetUserTagNames(), (std::vector<std::string>{"A", "B"}));
}

TEST_F(TagManagerTest, DuplicateTagNameKeepsTheFirstNumberAndIsNotedOnce)
{
    LogCapture capture;
    m_Manager->RegisterUserTags({"Enemy", "Enemy"});
    EXPECT_EQ(m_Manager->StringToTag("Enemy"), 20000);
    EXPECT_EQ(m_Manager->TagToString(20000), "Enemy");
    // The second entry still takes number 20001 and can be read back by it, while the name leads
    // to 20000.
    EXPECT_EQ(m_Manager->TagToString(20001), "Enemy");
    EXPECT_EQ(capture.CountMessage("Default GameObject Tag: Enemy already registered"), 1u);
    EXPECT_EQ(capture.GetMessages().size(), 1u);
}

TEST_F(TagManagerTest, UserLayerWithABuiltInNameKeepsTheBuiltInLookup)
{
    LogCapture capture;
    m_Manager->RegisterDefaultLayer(9, "Water");
    EXPECT_EQ(m_Manager->LayerToString(9), "Water");
    EXPECT_EQ(m_Manager->StringToLayer("Water"), 4);
    EXPECT_EQ(CountMessagesEndingWith(capture, "Default GameObject BitMask: ", " already registered"), 1u);

    // A second name for an occupied index keeps the first one.
    m_Manager->RegisterDefaultLayer(9, "Lava");
    EXPECT_EQ(m_Manager->LayerToString(9), "Water");
    EXPECT_EQ(capture.CountMessage("Default GameObject BitMask for name: Lava already registered"), 1u);
}

TEST_F(TagManagerTest, LayerIndexOutOfBoundsLogsAndAnswersEmpty)
{
    LogCapture capture;
    EXPECT_EQ(m_Manager->LayerToString(32), "");
    // Asserted rather than expected, because the next line reads the first message.
    ASSERT_EQ(capture.CountMessage("Layer index out of bounds"), 1u);
    EXPECT_EQ(capture.GetMessages()[0].type, kLogTypeError);
}

TEST_F(TagManagerTest, SortingLayerValuesAreRelativeToTheDefaultLayer)
{
    // A value is the position minus the position of "Default": A is at 0, Default at 1 and B at 2,
    // which gives -1, 0 and 1.
    m_Manager->SetSortingLayers({{"A", 5}, {"Default", 0}, {"B", 7}});
    EXPECT_EQ(m_Manager->SortingLayerValueFromID(5), -1);
    EXPECT_EQ(m_Manager->SortingLayerValueFromID(0), 0);
    EXPECT_EQ(m_Manager->SortingLayerValueFromID(7), 1);
    // An unknown identifier gets the same value as the default layer, so IsSortingLayerIDValid is
    // needed to tell them apart.
    EXPECT_EQ(m_Manager->SortingLayerValueFromID(99), 0);
    EXPECT_TRUE(m_Manager->IsSortingLayerIDValid(0));
    EXPECT_TRUE(m_Manager->IsSortingLayerIDValid(7));
    EXPECT_FALSE(m_Manager->IsSortingLayerIDValid(99));
}

TEST_F(TagManagerTest, SortingLayersWithoutTheDefaultGetItInFront)
{
    m_Manager->SetSortingLayers({{"A", 5}, {"B", 7}});
    ASSERT_EQ(m_Manager->GetSortingLayers().size(), 3u);
    EXPECT_EQ(m_Manager->GetSortingLayers()[0], (SortingLayerEntry{"Default", 0}));
    EXPECT_EQ(m_Manager->GetDefaultSortingLayerIndex(), 0);
    // With the default put in front the order is Default, A, B, so B is two places after it.
    EXPECT_EQ(m_Manager->SortingLayerValueFromID(7), 2);
}
