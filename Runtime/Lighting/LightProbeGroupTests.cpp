// Light probe groups: the list of groups enabled on active game objects.
#include "Runtime/Lighting/LightProbeGroup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Player/Settings/PlayerManagerClasses.h"
#include "Runtime/Serialize/ObjectModel/ObjectModelTestSupport.h"
#include "Testing/ObjectModelEnvironment.h"

namespace probegroup
{
void RegisterProbeGroupTestClasses(ClassRegistry& registry)
{
    RegisterPlayerManagerClasses(registry);
    RegisterLightingClasses(registry);
}

class LightProbeGroupTest : public ::testing::Test
{
protected:
    // This body runs before m_Environment, a member, is destroyed, so the objects go while their
    // environment still stands. The ring's head is a static that the tests in one process share.
    ~LightProbeGroupTest() override { DestroyAllLiveObjects(); }

    static LightProbeGroup& NewGroup(const char* name)
    {
        return *CreateGameObject(name, {"Transform", "LightProbeGroup"}).QueryComponent<LightProbeGroup>();
    }

    // The listed groups, front first.
    static std::vector<const LightProbeGroup*> Listed()
    {
        std::vector<const LightProbeGroup*> groups;
        // The ring is circular and its head carries no group, so the walk starts after the head
        // and stops on coming back to it.
        ListNode<LightProbeGroup>& head = GetLightProbeGroups();
        for (ListNode<LightProbeGroup>* node = head.GetNext(); node != &head; node = node->GetNext())
            groups.push_back(node->GetOwner());
        return groups;
    }

    ObjectModelEnvironment m_Environment{&RegisterProbeGroupTestClasses};
};

TEST_F(LightProbeGroupTest, EnabledGroupsAreListedMostRecentFirstAndLeaveWhenDisabled)
{
    LightProbeGroup& first = NewGroup("First");
    LightProbeGroup& second = NewGroup("Second");
    // Each group is inserted right after the head, so the later one comes first.
    EXPECT_EQ(Listed(), (std::vector<const LightProbeGroup*>{&second, &first}));
    first.SetEnabled(false);
    EXPECT_EQ(Listed(), (std::vector<const LightProbeGroup*>{&second}));
    EXPECT_FALSE(first.IsListed());
    first.SetEnabled(true);
    EXPECT_EQ(Listed(), (std::vector<const LightProbeGroup*>{&first, &second})) << "back at the front";
    // The component itself stays enabled here: an inactive game object alone must take the group
    // off the list.
    second.GetGameObjectPtr()->SetActive(false);
    EXPECT_EQ(Listed(), (std::vector<const LightProbeGroup*>{&first}));
}

TEST_F(LightProbeGroupTest, AddingAListedGroupAgainKeepsItOnceAtTheFront)
{
    // Made first, so it starts behind the other group and a repeated add shows as a move to the
    // front.
    LightProbeGroup& group = NewGroup("Group");
    LightProbeGroup& other = NewGroup("Other");
    // The object model wakes a group that is already listed again when it reloads.
    group.AwakeFromLoad(kDefaultAwakeFromLoad);
    group.UpdateEnabledState(false);
    group.UpdateEnabledState(true);
    // Adds a group that is already linked: its node must move, not appear twice or break the ring.
    group.UpdateEnabledState(true);
    EXPECT_EQ(Listed(), (std::vector<const LightProbeGroup*>{&group, &other}));
}

TEST_F(LightProbeGroupTest, RemovingAGroupNeverAddedChangesNothing)
{
    LightProbeGroup& listed = NewGroup("Listed");
    // Created without a game object, so it never joins the ring and both calls below meet an
    // unlinked node.
    LightProbeGroup& loose = *CreateObject<LightProbeGroup>(kMemBaseObject);
    loose.UpdateEnabledState(false);
    loose.SetEnabled(false);
    EXPECT_FALSE(loose.IsListed());
    EXPECT_EQ(Listed(), (std::vector<const LightProbeGroup*>{&listed}));
}

TEST_F(LightProbeGroupTest, ADisabledGroupLoadsDisabledAndIsNeverListed)
{
    LightProbeGroup& stored = *CreateObject<LightProbeGroup>(kMemBaseObject);
    stored.SetEnabled(false);
    const std::vector<uint8_t> bytes = WriteObjectBytes(stored);
    EXPECT_EQ(bytes.size(), 16u) << "the behaviour's part only: game object reference, enabled byte, alignment";

    Kolvi::GameObject& gameObject = CreateGameObject("Loaded", {"Transform"});
    // Inactive before the component is attached, so that the group cannot be listed before its
    // stored disabled state is read.
    gameObject.SetActive(false);
    std::string error;
    auto& loaded = *static_cast<LightProbeGroup*>(ProduceAndAttachComponent(gameObject, LightProbeGroup::kClassID, error));
    ReadObjectBytes<ReadTransfer>(loaded, bytes);
    loaded.AwakeFromLoad(kDefaultAwakeFromLoad);
    // Activation is when an enabled group would join the list, so this shows that the loaded flag
    // is respected.
    gameObject.SetActive(true);
    EXPECT_FALSE(loaded.GetEnabled());
    EXPECT_FALSE(loaded.IsListed());
    EXPECT_TRUE(Listed().empty());
}
} // namespace probegroup
