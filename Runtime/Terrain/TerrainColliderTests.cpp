// The terrain collider's class registration (its base entered first when missing), its stored
// switch under the current and the former field name, and its "OnTerrainChanged" handler.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/GameObjects/MessageIdentifiers.h"
#include "Runtime/Core/GameObjects/Messages.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Serialize/ObjectModel/ObjectModelTestSupport.h"
#include "Runtime/Terrain/TerrainCollider.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
// Walks the class IDs upward, so the result is in ascending order whatever the order of
// registration. The comparisons below depend on that.
std::vector<int32_t> RegisteredClasses(const ClassRegistry& registry)
{
    std::vector<int32_t> classes;
    for (int32_t id = 0; id < kClassIDCount; ++id)
        if (registry.FindClassRecord(id))
            classes.push_back(id);
    return classes;
}

// Returns nothing because a gtest ASSERT can only be used in a void function. A missing record
// ends this helper, not the calling test.
void ExpectTerrainColliderRecord(const ClassRegistry& registry)
{
    const ClassRecord* record = registry.FindClassRecord(kClassID_TerrainCollider);
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(record->name, "TerrainCollider");
    EXPECT_FALSE(record->isAbstract);
    EXPECT_NE(record->factory, nullptr);
    // The registry's size has to match the real type, since it describes the instances the factory
    // makes.
    EXPECT_EQ(record->instanceSize, int32_t(sizeof(TerrainCollider)));
    // The base link is set only when the base's record exists at the entry.
    EXPECT_EQ(record->base, registry.FindClassRecord(kClassID_Collider));
}

TEST(TerrainColliderRegistration, WithTheColliderRegisteredOnlyTheTerrainColliderIsEntered)
{
    ClassRegistry registry;
    Collider::RegisterClass(registry);
    std::vector<int32_t> expected = RegisteredClasses(registry);
    // Appending keeps the expected list ascending only because the terrain collider's ID, 154, is
    // above those that Collider's registration enters.
    expected.push_back(kClassID_TerrainCollider);
    TerrainCollider::RegisterClass(registry);
    EXPECT_EQ(RegisteredClasses(registry), expected);
    ExpectTerrainColliderRecord(registry);
}

TEST(TerrainColliderRegistration, WithoutTheColliderItsAbstractBaseIsEnteredFirst)
{
    ClassRegistry registry;
    TerrainCollider::RegisterClass(registry);
    const ClassRecord* collider = registry.FindClassRecord(kClassID_Collider);
    ASSERT_NE(collider, nullptr);
    EXPECT_TRUE(collider->isAbstract);
    EXPECT_STREQ(collider->name, "Collider");
    // Compared with a lookup because the link depends on what is registered: without a Component
    // record both sides are null.
    EXPECT_EQ(collider->base, registry.FindClassRecord(kClassID_Component));
    ExpectTerrainColliderRecord(registry);
}

class TerrainColliderTest : public ::testing::Test
{
protected:
    // The body of the destructor runs before m_Environment is destroyed, so the objects go while
    // their class registration still stands.
    ~TerrainColliderTest() override { DestroyAllLiveObjects(); }
    // Stored with the switch off, the reverse of a new collider's.
    TerrainCollider& NewStoredCollider()
    {
        TerrainCollider& collider = *CreateObject<TerrainCollider>(kMemBaseObject);
        collider.SetEnableTreeColliders(false);
        return collider;
    }
    ObjectModelEnvironment m_Environment{&RegisterTerrainColliderClass};
};

TEST_F(TerrainColliderTest, TheSwitchIsReadUnderItsOwnAndItsFormerName)
{
    TerrainCollider& written = NewStoredCollider();
    const std::vector<uint8_t> bytes = WriteObjectBytes(written);
    const TypeTree current = TreeOf(written);
    // A second tree of its own, so that renaming the field leaves the current one as it was.
    TypeTree former = TreeOf(written);
    const TypeTreeCursor field = former.Root().FindChildByPath("m_EnableTreeColliders");
    ASSERT_FALSE(field.IsNull());
    former.SetName(field, "m_CreateTreeColliders");
    // Makes sure the current name is really gone. The second read can then find the switch only
    // through the rename that InitializeClass sets up.
    ASSERT_TRUE(former.Root().FindChildByPath("m_EnableTreeColliders").IsNull());

    // The same bytes are read under both trees, which differ only in the field's name. The cast
    // gives both list elements one pointer type, which the loop needs.
    for (const TypeTree* stored : {&current, static_cast<const TypeTree*>(&former)})
    {
        TerrainCollider& read = *CreateObject<TerrainCollider>(kMemBaseObject);
        // A new collider starts with the switch on and the stored value is off, so a field that is
        // not matched leaves true and fails the check below.
        ASSERT_TRUE(read.GetEnableTreeColliders());
        ReadObjectBytes<CheckedReadTransfer>(read, bytes, 0, nullptr, stored);
        EXPECT_FALSE(read.GetEnableTreeColliders()) << (stored == &former ? "former name" : "current name");
    }
}

TEST_F(TerrainColliderTest, OnTerrainChangedReachesTheHandlerWithItsFlags)
{
    // The collider has no terrain data, so the flags have to be stored even when there is no shape
    // to act on.
    Kolvi::GameObject& terrain = CreateGameObject("Terrain", {"Transform", "TerrainCollider"});
    auto* collider = static_cast<TerrainCollider*>(terrain.QueryComponentExact(kClassID_TerrainCollider));
    ASSERT_NE(collider, nullptr);
    const int32_t messageID = GetMessageTable()->FindMessageID("OnTerrainChanged");
    // The ID is used to look into the table next, so a message that was not found has to end the
    // test here.
    ASSERT_GE(messageID, 0);
    EXPECT_EQ(GetMessageTable()->GetMessageParameterType(messageID), 100000);
    EXPECT_TRUE(GetMessageTable()->IsSupported(kClassID_TerrainCollider, messageID));

    // 5 is not 256, so this message only leaves its flags behind.
    MessageData flags = MessageData::Int(0x5);
    terrain.SendMessageAny(kOnTerrainChanged, flags);
    EXPECT_EQ(collider->GetTerrainChangedFlags(), 0x5);
}
} // namespace
