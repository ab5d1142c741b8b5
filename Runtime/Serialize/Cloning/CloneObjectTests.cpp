/*
 * Checks that copies of game objects, components and assets come out complete and separate from
 * their sources, using three small classes defined here: an asset, a component that links to
 * others, and a script behaviour. Each clone test builds its sources through the fixture, copies
 * them with InstantiateObject, or with InstantiateUnawake and a later WakeClones, and compares the
 * two sides. Wake-ups of the component and the script append to one static record, so tests can
 * judge their order and what each copy saw. Tests that read the record clear it after building
 * their sources. The last test exercises the block memory writer alone.
 */
#include "Runtime/Serialize/Cloning/CloneObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/InstanceIDMap.h"
#include "Runtime/Core/Transform/RectTransform.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Serialize/ObjectModel/BehaviourTransfer.h"
#include "Runtime/Serialize/ObjectModel/GameObjectTransfer.h"
#include "Runtime/Serialize/ObjectModel/NamedObjectTransfer.h"
#include "Testing/ObjectModelEnvironment.h"
#include "Testing/ScriptBehaviourStandIn.h"

using Kolvi::Component;
using Kolvi::GameObject;

namespace
{
// An asset the components refer to; cloning a component never copies it.
class CloneTestAsset : public NamedObject
{
    // The three test classes carry distinct identifiers, 37, 36 and 38, because the helpers below
    // produce components by class ID alone.
    KV_DECLARE_OBJECT_CLASS_WITH_ID(CloneTestAsset, NamedObject, 37, false)
    KV_DECLARE_OBJECT_TRANSFER
public:
    CloneTestAsset(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}
    // Starts at 0, so a copy that reads 42 can only have got it from its source.
    int32_t m_Payload = 0;

protected:
    ~CloneTestAsset() override = default;
};

// A component with a value, a reference to another component and one to an asset. Its wake-up
// records what it sees of its partner then, so a test can tell that every copy had its data.
class CloneLinkComponent : public Component
{
    KV_DECLARE_OBJECT_CLASS_WITH_ID(CloneLinkComponent, Component, 36, false)
    KV_DECLARE_OBJECT_TRANSFER
public:
    CloneLinkComponent(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    void AwakeFromLoad(AwakeFromLoadMode mode) override
    {
        // The base class wakes first, so the record is written after its part of the wake-up is
        // done.
        Super::AwakeFromLoad(mode);
        CloneLinkComponent* partner = m_Partner.Dereference();
        // A missing partner is recorded as -1, which differs from a partner that exists but has no
        // data yet, recorded as 0.
        s_Wakes.push_back({GetInstanceID(), int32_t(mode), m_Value, partner ? partner->m_Value : -1});
    }

    // One wake-up, held as plain numbers and not as pointers, so an entry can still be read after
    // its object is destroyed.
    struct Wake
    {
        int32_t instanceID;
        int32_t mode;
        int32_t value;
        int32_t partnerValue;
    };
    // Shared by the component and the script behaviour, in the order they wake. Being static it
    // outlives a test, so the fixture's constructor empties it.
    static inline std::vector<Wake> s_Wakes;

    int32_t m_Value = 0;
    // A partner inside the copied hierarchy must become that partner's copy; one outside it must
    // stay the same object.
    PPtr<CloneLinkComponent> m_Partner;
    PPtr<CloneTestAsset> m_Asset;

protected:
    ~CloneLinkComponent() override = default;
};

// A script behaviour whose stored execution order travels with its copies; its wake-up joins the
// component wakes' record.
class OrderedScriptBehaviour : public StandIn::UserBehaviour
{
    KV_DECLARE_OBJECT_CLASS_WITH_ID(OrderedScriptBehaviour, StandIn::UserBehaviour, 38, false)
    KV_DECLARE_OBJECT_TRANSFER
public:
    OrderedScriptBehaviour(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    // The order comes from a field of the instance, so one test can give several scripts of the
    // same class different orders.
    int32_t GetScriptExecutionOrder() const override { return m_Order; }
    void AwakeFromLoad(AwakeFromLoadMode mode) override
    {
        Super::AwakeFromLoad(mode);
        // The execution order takes the place of the value, and -1 stands for the partner a script
        // does not have.
        CloneLinkComponent::s_Wakes.push_back({GetInstanceID(), int32_t(mode), m_Order, -1});
    }

    int32_t m_Order = 0;

protected:
    ~OrderedScriptBehaviour() override = default;
};

// A copy takes m_Order from this transfer; without the line for it, a copied script would keep
// order 0 and wake in the wrong place.
template <class TransferFunction>
void OrderedScriptBehaviour::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Order, "m_Order");
}

template <class TransferFunction>
void CloneTestAsset::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Payload, "m_Payload");
}

// Both references go through the transfer like the value does, which exposes them to the remapping
// that HierarchyCopyRemapsInternalReferencesAndKeepsOutsideOnes checks.
template <class TransferFunction>
void CloneLinkComponent::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Value, "m_Value");
    transfer.Transfer(m_Partner, "m_Partner");
    transfer.Transfer(m_Asset, "m_Asset");
}
} // namespace

KV_IMPLEMENT_OBJECT_TRANSFER(CloneTestAsset)
KV_IMPLEMENT_OBJECT_TRANSFER(CloneLinkComponent)
KV_IMPLEMENT_OBJECT_TRANSFER(OrderedScriptBehaviour)

namespace
{
void RegisterCloneTestClasses(ClassRegistry& registry)
{
    RegisterClassCallbacksOf<CloneTestAsset>(registry);
    RegisterClassCallbacksOf<CloneLinkComponent>(registry);
    RegisterScriptBehaviourStandIn(registry);
    RegisterClassCallbacksOf<OrderedScriptBehaviour>(registry);
}

class CloneObjectTest : public ::testing::Test
{
protected:
    CloneObjectTest() : m_Environment(&RegisterCloneTestClasses) { CloneLinkComponent::s_Wakes.clear(); }
    // This body runs before m_Environment is destroyed, so the objects go while the classes
    // registered for them are still there.
    ~CloneObjectTest() override { DestroyAllLiveObjects(); }

    // The object always gets a Transform, which the parenting here and the tests' QueryTransform
    // calls rely on.
    GameObject& MakeObject(const char* name, GameObject* parent = nullptr)
    {
        GameObject& object = CreateGameObject(name, {"Transform"});
        if (parent)
            object.QueryTransform()->SetParent(parent->QueryTransform());
        return object;
    }

    // The value is set after attaching, so a wake-up run during the attachment would see 0. The
    // static cast holds because the class ID asked for is the component's own.
    CloneLinkComponent& AddLink(GameObject& object, int32_t value)
    {
        std::string error;
        auto* link = static_cast<CloneLinkComponent*>(ProduceAndAttachComponent(object, CloneLinkComponent::kClassID, error));
        link->m_Value = value;
        return *link;
    }

    static void AddOrderedScript(GameObject& object, int32_t order)
    {
        std::string error;
        static_cast<OrderedScriptBehaviour*>(ProduceAndAttachComponent(object, OrderedScriptBehaviour::kClassID, error))
            ->m_Order = order;
    }

    // The identifiers in waking order, components and scripts mixed, ready to be compared with an
    // expected list.
    static std::vector<int32_t> WokenIDs()
    {
        std::vector<int32_t> woken;
        for (const CloneLinkComponent::Wake& wake : CloneLinkComponent::s_Wakes)
            woken.push_back(wake.instanceID);
        return woken;
    }

    ObjectModelEnvironment m_Environment;
};

// Root's link points to the child's link and to an asset, and the child's link points to an object
// outside the hierarchy. This covers a reference to redirect and two kinds to keep.
TEST_F(CloneObjectTest, HierarchyCopyRemapsInternalReferencesAndKeepsOutsideOnes)
{
    CloneTestAsset& asset = *CreateObject<CloneTestAsset>(kMemBaseObject);
    GameObject& outside = MakeObject("Outside");
    CloneLinkComponent& outsideLink = AddLink(outside, 99);
    GameObject& root = MakeObject("Root");
    GameObject& child = MakeObject("Child", &root);
    CloneLinkComponent& rootLink = AddLink(root, 1);
    CloneLinkComponent& childLink = AddLink(child, 2);
    rootLink.m_Partner = &childLink;
    rootLink.m_Asset = &asset;
    childLink.m_Partner = &outsideLink;
    // Taken once all sources exist, so the growth counts copies alone. Copying the asset or the
    // outside object as well would push it above 6.
    const uint32_t liveBefore = GetInstanceIDMap()->Size();

    auto* copy = static_cast<GameObject*>(InstantiateObject(root));
    ASSERT_NE(nullptr, copy);
    EXPECT_NE(&root, copy);
    EXPECT_EQ(liveBefore + 6, GetInstanceIDMap()->Size()) << "two game objects, two transforms, two components";

    auto* rootCopyLink = copy->QueryComponent<CloneLinkComponent>();
    ASSERT_NE(nullptr, rootCopyLink);
    ASSERT_EQ(1, copy->QueryTransform()->GetChildCount());
    GameObject* childCopy = copy->QueryTransform()->GetChild(0).GetGameObjectPtr();
    auto* childCopyLink = childCopy->QueryComponent<CloneLinkComponent>();
    // The partner was part of the copied hierarchy, so the root's copy must point to the new child
    // link and not to the source's.
    EXPECT_EQ(childCopyLink, rootCopyLink->m_Partner.Dereference());
    EXPECT_EQ(&asset, rootCopyLink->m_Asset.Dereference());
    EXPECT_EQ(&outsideLink, childCopyLink->m_Partner.Dereference());
    EXPECT_EQ(2, childCopyLink->m_Value);
    // Redirecting references in the copies must not write back into the source, whose partner is
    // still the original child link.
    EXPECT_EQ(&rootLink, root.QueryComponent<CloneLinkComponent>()) << "the source is unchanged";
    EXPECT_EQ(&childLink, rootLink.m_Partner.Dereference());
}

// The suffix goes on the object that is returned; objects below it keep their names.
TEST_F(CloneObjectTest, OnlyTheReturnedObjectIsNamedCloneAndTheRootKeepsNoParent)
{
    GameObject& parent = MakeObject("Parent");
    GameObject& root = MakeObject("Root", &parent);
    MakeObject("Leaf", &root);
    auto* copy = static_cast<GameObject*>(InstantiateObject(root));
    EXPECT_STREQ("Root(Clone)", copy->GetName());
    EXPECT_EQ(nullptr, copy->QueryTransform()->GetParent());
    EXPECT_STREQ("Leaf", copy->QueryTransform()->GetChild(0).GetGameObject().GetName());
    // Parent still has just Root below it. A copy placed beside its source would make the count 2.
    EXPECT_EQ(1, parent.QueryTransform()->GetChildCount());

    // The suffix is appended to whatever name the source has, so copying a copy gives it twice.
    auto* copyOfCopy = static_cast<GameObject*>(InstantiateObject(*copy));
    EXPECT_STREQ("Root(Clone)(Clone)", copyOfCopy->GetName());
}

// The two links refer to each other, so whichever copy wakes first looks at one that has not
// woken. It sees the right value only if all data was in place before the first wake-up.
TEST_F(CloneObjectTest, CopiesWakeOnlyAfterEveryCopyHasItsData)
{
    GameObject& root = MakeObject("Root");
    GameObject& child = MakeObject("Child", &root);
    CloneLinkComponent& rootLink = AddLink(root, 10);
    CloneLinkComponent& childLink = AddLink(child, 20);
    rootLink.m_Partner = &childLink;
    childLink.m_Partner = &rootLink;
    // Drops whatever was recorded while the sources were built; the count of 2 below is for the
    // copies alone.
    CloneLinkComponent::s_Wakes.clear();

    auto* copy = static_cast<GameObject*>(InstantiateObject(root));
    const int32_t rootCopyID = copy->QueryComponent<CloneLinkComponent>()->GetInstanceID();
    ASSERT_EQ(2u, CloneLinkComponent::s_Wakes.size());
    for (const CloneLinkComponent::Wake& wake : CloneLinkComponent::s_Wakes)
    {
        EXPECT_EQ(kInstantiateOrCreateFromCodeAwakeFromLoad, wake.mode);
        // Values are expected crosswise: the root's copy holds 10 and sees 20, the child's holds
        // 20 and sees 10. A partner without its data would show 0, and an unresolved one -1.
        EXPECT_EQ(wake.instanceID == rootCopyID ? 10 : 20, wake.value);
        EXPECT_EQ(wake.instanceID == rootCopyID ? 20 : 10, wake.partnerValue);
    }
}

// Uses InstantiateUnawake so that the table can be examined before anything wakes, and the
// expected order is worked out from it.
TEST_F(CloneObjectTest, CopiesWakeInTableOrderAndScriptsByExecutionOrderThenDescendingIdentifier)
{
    // The child is made first and copied last, so the table's order is not the copies' order.
    GameObject& child = MakeObject("Child");
    AddLink(child, 2);
    GameObject& root = MakeObject("Root");
    child.QueryTransform()->SetParent(root.QueryTransform());
    AddLink(root, 1);
    // The two equal orders force a decision by identifier, while -1 must come ahead of both
    // although it is attached between them.
    for (const int32_t order : {5, -1, 5})
        AddOrderedScript(root, order);
    CloneLinkComponent::s_Wakes.clear();
    CloneRemapTable table(kMemTempAlloc);
    ASSERT_NE(InstantiateUnawake(root, Vector3f(), Quaternionf::identity, table), nullptr);

    std::vector<int32_t> links, laterScripts;
    int32_t firstScript = 0;
    // Walking the table front to back leaves links in the order in which the components are
    // expected to wake.
    for (const CloneRemapPair& pair : table)
    {
        Object* copy = InstanceIDToObject(pair.copyID, kInstanceIDLookupLocked);
        // For a script the conditional picks the place to store to: the single variable for order
        // -1, else a fresh element, since emplace_back returns a reference to what it added.
        if (dynamic_cast<CloneLinkComponent*>(copy))
            links.push_back(pair.copyID);
        else if (auto* script = dynamic_cast<OrderedScriptBehaviour*>(copy))
            (script->m_Order == -1 ? firstScript : laterScripts.emplace_back()) = pair.copyID;
    }
    ASSERT_EQ(links.size(), 2u);
    // With the first link's identifier above the second's, waking by ascending identifier would
    // give the reverse of the expected list and be noticed.
    ASSERT_GT(links[0], links[1]) << "the copies' identifiers run against the table's order";
    ASSERT_EQ(laterScripts.size(), 2u);
    // Sorting through reverse iterators puts the largest identifier first.
    std::sort(laterScripts.rbegin(), laterScripts.rend());

    WakeClones(table);
    // Plain components come first in table order, then the scripts: order -1, then the two of
    // order 5 with the higher identifier leading.
    EXPECT_EQ(WokenIDs(), (std::vector<int32_t>{links[0], links[1], firstScript, laterScripts[0], laterScripts[1]}));
}

// Between the two calls the copies exist and are placed, but none has woken; the caller decides
// when that happens.
TEST_F(CloneObjectTest, UnawakeInstantiationWaitsForTheCallersWake)
{
    GameObject& root = MakeObject("Root");
    AddLink(root, 5);
    CloneLinkComponent::s_Wakes.clear();
    CloneRemapTable table(kMemTempAlloc);
    auto* copy = static_cast<GameObject*>(InstantiateUnawake(root, Vector3f(1, 2, 3), Quaternionf(0, 0, 0, 0), table));
    EXPECT_TRUE(CloneLinkComponent::s_Wakes.empty());
    // One entry each for the game object, its transform and its link component.
    EXPECT_EQ(3u, table.size());
    // Strictly ascending source identifiers mean that the table is sorted and holds no source
    // twice.
    for (size_t i = 1; i < table.size(); ++i)
        EXPECT_LT(table[i - 1].sourceID, table[i].sourceID);
    Transform* transform = copy->QueryTransform();
    EXPECT_EQ(Vector3f(1, 2, 3), transform->GetPosition());
    EXPECT_EQ(Quaternionf::identity, transform->GetRotation()) << "a zero rotation places with the identity";
    WakeClones(table);
    EXPECT_EQ(1u, CloneLinkComponent::s_Wakes.size());
}

// Copying a component copies its whole game object, and the result is the component that
// corresponds to the one passed in.
TEST_F(CloneObjectTest, ComponentCloneReturnsTheCopyOfThatComponent)
{
    GameObject& root = MakeObject("Holder");
    AddLink(root, 3);
    CloneLinkComponent& second = AddLink(root, 4);
    Object* copy = InstantiateObject(second);
    auto* link = dynamic_cast<CloneLinkComponent*>(copy);
    ASSERT_NE(nullptr, link);
    EXPECT_NE(&second, link);
    EXPECT_EQ(4, link->m_Value);
    GameObject& copyObject = link->GetGameObject();
    // The Transform and both links were copied, not just the link asked for.
    EXPECT_EQ(3, copyObject.GetComponentCount());
    // The source link sits at index 2, after the Transform at 0 and the first link at 1, and its
    // copy must sit there too. Returning the first link would also fail the value check, with 3
    // for 4.
    EXPECT_EQ(link, &copyObject.GetComponentAtIndex(2));
    EXPECT_STREQ("Holder(Clone)", copyObject.GetName());
}

// An asset has no hierarchy, so the live count grows by exactly one. The second half checks that
// copying does not switch an inactive object on.
TEST_F(CloneObjectTest, AssetCloneIsOneNewObjectAndInactiveSourceGivesInactiveCopy)
{
    CloneTestAsset& asset = *CreateObject<CloneTestAsset>(kMemBaseObject);
    asset.SetName("Material");
    asset.m_Payload = 42;
    const uint32_t liveBefore = GetInstanceIDMap()->Size();
    auto* copy = static_cast<CloneTestAsset*>(InstantiateObject(asset));
    EXPECT_EQ(liveBefore + 1, GetInstanceIDMap()->Size());
    EXPECT_EQ(42, copy->m_Payload);
    EXPECT_STREQ("Material(Clone)", copy->GetName());

    GameObject& hidden = MakeObject("Hidden");
    hidden.SetActive(false);
    auto* hiddenCopy = static_cast<GameObject*>(InstantiateObject(hidden));
    EXPECT_FALSE(hiddenCopy->IsSelfActive());
    EXPECT_FALSE(hiddenCopy->IsActive());
}

// Covers both ways of copying in one hierarchy: a plain Transform at the root and a RectTransform
// below it.
TEST_F(CloneObjectTest, TransformsAreCopiedDirectlyAndRectTransformsThroughTheStream)
{
    GameObject& root = MakeObject("Root");
    root.QueryTransform()->SetLocalPosition(Vector3f(4, 5, 6));
    root.QueryTransform()->SetLocalScale(Vector3f(2, 2, 2));
    GameObject& panel = CreateGameObject("Panel", {"RectTransform"});
    auto* rect = static_cast<UI::RectTransform*>(panel.QueryTransform());
    rect->SetParent(root.QueryTransform());
    rect->SetSizeDelta(Vector2f(30, 40));
    rect->SetAnchoredPosition(Vector2f(7, 8));

    auto* copy = static_cast<GameObject*>(InstantiateObject(root));
    EXPECT_EQ(Vector3f(4, 5, 6), copy->QueryTransform()->GetLocalPosition());
    EXPECT_EQ(Vector3f(2, 2, 2), copy->QueryTransform()->GetLocalScale());
    // The cast gives null if the child was copied as a plain Transform, so it proves that the
    // derived class was kept.
    auto* rectCopy = dynamic_cast<UI::RectTransform*>(&copy->QueryTransform()->GetChild(0));
    ASSERT_NE(nullptr, rectCopy);
    // Size and anchored position are set through RectTransform, so they show that its own data
    // came along and not just the base part.
    EXPECT_EQ(Vector2f(30, 40), rectCopy->GetSizeDelta());
    EXPECT_EQ(Vector2f(7, 8), rectCopy->GetAnchoredPosition());
}

// The block count follows the length written, and completing a write may shrink it as well as grow
// it.
TEST(BlockMemoryCacheWriterTest, KeepsOneBlockMoreThanTheWholeBlocksWritten)
{
    BlockMemoryCacheWriter writer(kMemTempAlloc);
    uint8_t* start;
    uint8_t* end;
    // Locking block 3 first brings blocks 0 to 3 into being, hence a count of 4, and the pointers
    // span one block of 256 bytes.
    writer.LockBlock(3, start, end);
    EXPECT_EQ(256, end - start);
    EXPECT_EQ(4, writer.GetBlockCount());
    EXPECT_EQ(1, writer.GetLockCount());
    writer.UnlockBlock(3);
    // 300 bytes fill one whole block of 256, and one more is kept, so the count falls from 4 to 2.
    EXPECT_TRUE(writer.CompleteWriting(300));
    EXPECT_EQ(2, writer.GetBlockCount());
    EXPECT_EQ(300u, writer.GetLength());
    // 1100 bytes fill four whole blocks, 1024 bytes, and one more is kept, which gives 5.
    EXPECT_TRUE(writer.CompleteWriting(1100));
    EXPECT_EQ(5, writer.GetBlockCount());
    // This writer does not take direct writes, so the call reports false.
    EXPECT_FALSE(writer.WriteDirect(start, 0, 1));
    EXPECT_STREQ("MemoryStream", writer.GetSourceName());
}
} // namespace
