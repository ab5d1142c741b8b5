/*
 * Checks how a behaviour's enabled switch is laid out in the type tree and in the stream, and that
 * the three read kinds restore it. The fixture owns a game object with one disabled script
 * behaviour, which the tests write out, while ReadEnabled reads the bytes into a separate
 * behaviour. Writes and reads have to agree on kTransferSkipHierarchy, since that flag decides
 * whether the game object reference precedes the switch.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "Runtime/Core/Behaviours/DelayedCallManager.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Serialize/ObjectModel/ObjectModelTestSupport.h"
#include "Testing/ObjectModelEnvironment.h"
#include "Testing/ScriptBehaviourStandIn.h"

namespace
{
// Lists the root's direct children only, so the parts of a reference such as m_GameObject do not
// appear.
std::vector<std::string> StoredFieldNames(const TypeTree& tree)
{
    std::vector<std::string> names;
    for (TypeTreeCursor child = tree.Root().FirstChild(); !child.IsNull(); child = child.NextSibling())
        names.push_back(child.Name());
    return names;
}
} // namespace

class BehaviourTransferTest : public ::testing::Test
{
protected:
    BehaviourTransferTest()
    {
        m_GameObject = &CreateGameObject("Owner", {"Transform"});
        m_Behaviour = &StandIn::AddScriptBehaviour(*m_GameObject, m_Script);
        // Off is the opposite of what a new behaviour starts with, so a restored false can only
        // have come from the bytes.
        m_Behaviour->SetEnabled(false);
    }
    ~BehaviourTransferTest() override { DestroyGameObjectHierarchy(*m_GameObject); }

    // A detached behaviour that reads the stored bytes (the hierarchy link left out); the
    // streamed reads end on the padding after the switch.
    template <class Kind>
    bool ReadEnabled(const std::vector<uint8_t>& bytes, const TypeTree* tree = nullptr)
    {
        StandIn::UserBehaviour& read = *CreateObject<StandIn::UserBehaviour>(kMemBaseObject);
        EXPECT_TRUE(read.GetEnabled());
        // The flag must match the one used for writing; without it the read would expect the owner
        // reference first and take the switch's bytes for it.
        const uint64_t end = ReadObjectBytes<Kind>(read, bytes, kTransferSkipHierarchy, nullptr, tree);
        // The checked read takes positions from the stored tree and stops after the last field.
        if constexpr (!std::is_same_v<Kind, CheckedReadTransfer>)
        {
            EXPECT_EQ(end, bytes.size());
        }
        const bool enabled = read.GetEnabled();
        Object::DestroySingle(&read);
        return enabled;
    }

    // Declared first, so it exists before the constructor body creates objects and outlasts the
    // destructor body that destroys them.
    ObjectModelEnvironment m_Environment{&RegisterScriptBehaviourStandIn};
    StandIn::ScriptClass m_Script;
    Kolvi::GameObject* m_GameObject;
    StandIn::UserBehaviour* m_Behaviour;
};

TEST_F(BehaviourTransferTest, TheTreeAddsTheSwitchAsOneAlignedByteAfterTheComponentPart)
{
    const TypeTree tree = TreeOf(*m_Behaviour);
    EXPECT_STREQ(tree.Root().Name(), "Base");
    EXPECT_STREQ(tree.Root().Type(), "Behaviour");
    EXPECT_EQ(StoredFieldNames(tree), (std::vector<std::string>{"m_GameObject", "m_Enabled"}));
    const TypeTreeNode& enabled = tree.Root().FindChildByPath("m_Enabled").GetNode();
    EXPECT_STREQ(tree.Root().FindChildByPath("m_Enabled").Type(), "UInt8");
    EXPECT_EQ(enabled.m_ByteSize, 1);
    // 0x101 is passed with the field, while the alignment flag comes from the Align call that
    // follows it in Behaviour::Transfer.
    EXPECT_EQ(enabled.m_MetaFlag, 0x101u | kMetaAlignAfter);
    EXPECT_EQ(StoredFieldNames(TreeOf(*m_Behaviour, kTransferSkipHierarchy)), (std::vector<std::string>{"m_Enabled"}));
}

TEST_F(BehaviourTransferTest, TheStreamHoldsTheGameObjectThenTheSwitchPaddedToFourBytes)
{
    // The reference takes 12 bytes, the instance ID in the first four and zeros in the other
    // eight. The switch follows at byte 12, zero for off, with three bytes of padding.
    std::vector<uint8_t> expected(16, 0);
    const int32_t owner = m_GameObject->GetInstanceID();
    std::memcpy(expected.data(), &owner, sizeof(owner));
    EXPECT_EQ(WriteObjectBytes(*m_Behaviour), expected);
    EXPECT_EQ(WriteObjectBytes(*m_Behaviour, kTransferSkipHierarchy), (std::vector<uint8_t>{0, 0, 0, 0}));
    m_Behaviour->SetEnabled(true);
    EXPECT_EQ(WriteObjectBytes(*m_Behaviour, kTransferSkipHierarchy), (std::vector<uint8_t>{1, 0, 0, 0}));
}

TEST_F(BehaviourTransferTest, EveryReadKindRestoresTheSwitch)
{
    const std::vector<uint8_t> bytes = WriteObjectBytes(*m_Behaviour, kTransferSkipHierarchy);
    const TypeTree tree = TreeOf(*m_Behaviour, kTransferSkipHierarchy);
    EXPECT_FALSE(ReadEnabled<ReadTransfer>(bytes));
    // A single byte reads the same in both orders, so this exercises the swapped kind's path and
    // its alignment, not a reversal.
    EXPECT_FALSE(ReadEnabled<SwappedReadTransfer>(OtherByteOrder(tree, bytes)));
    EXPECT_FALSE(ReadEnabled<CheckedReadTransfer>(bytes, &tree));
}

TEST_F(BehaviourTransferTest, TheDelayedCallManagerStoresNothingOfItsOwn)
{
    DelayedCallManager& manager = *CreateObject<DelayedCallManager>(kMemManager);
    const TypeTree tree = TreeOf(manager);
    EXPECT_STREQ(tree.Root().Type(), "DelayedCallManager");
    // No children at all: the manager does not even store a name or an owner.
    EXPECT_TRUE(tree.Root().FirstChild().IsNull());
    EXPECT_TRUE(WriteObjectBytes(manager).empty());
    Object::DestroySingle(&manager);
}
