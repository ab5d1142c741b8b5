/*
 * Follows objects from creation to destruction: their packed flag fields, instance identifiers,
 * event listeners and scripting twins, with the identifier counter and the identifier map also
 * tested on their own. The fixture builds the class system before each object test and tears it
 * down afterwards; the counter and map tests run without it. Listeners append to the shared
 * g_Calls, which a test clears just before the event it wants to observe, while the static counts
 * in TestObject are reset by the fixture.
 */
#include "Runtime/Core/Objects/BaseObject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/InstanceIDMap.h"
#include "Runtime/Core/Objects/ObjectTestClasses.h"
#include "Testing/ScriptingTwinDouble.h"

namespace
{
class ObjectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The order matters: the registry is fetched once the class system is up, and classes are
        // registered before InitializeClasses runs over them.
        InitializeClassSystem();
        RegisterCoreClasses(*GetClassRegistry());
        RegisterClassCallbacksOf<TestDerivedObject>(*GetClassRegistry());
        GetClassRegistry()->InitializeClasses();
        // These counts are static and would carry over from the previous test, spoiling the exact
        // values of 0 and 1 expected below.
        TestObject::s_Cleanups = 0;
        TestObject::s_Destroyed = 0;
    }
    void TearDown() override { CleanupClassSystem(); }
};

struct ListenerCall
{
    void* userData;
    Object* sender;
    int32_t kind;
};
// Keeps raw pointers only. After a destruction the recorded sender may be compared but not
// dereferenced.
std::vector<ListenerCall> g_Calls;

void RecordingListener(void* userData, Object* sender, int32_t kind)
{
    g_Calls.push_back({userData, sender, kind});
}

void SelfRemovingListener(void* userData, Object* sender, int32_t kind)
{
    g_Calls.push_back({userData, sender, kind});
    // Changes the listener list while the sender is still calling its listeners. The same userData
    // has to be passed back, because removal matches on callback and userData together.
    sender->RemoveEvent(&SelfRemovingListener, userData);
}
} // namespace

TEST(RuntimeInstanceIDCounter, HandsOutNegativeEvenIdentifiersAndReservesTheStartUpRange)
{
    RuntimeInstanceIDCounter counter;
    EXPECT_EQ(counter.Allocate(), -12);
    EXPECT_EQ(counter.Allocate(), -14);
    counter.Reserve();
    // Reserve makes -10002 the next identifier. If the second Reserve moved the counter there
    // again, -10002 would be handed out twice instead of being followed by -10004.
    EXPECT_EQ(counter.Allocate(), -10002);
    counter.Reserve(); // already past the range: left alone
    EXPECT_EQ(counter.Allocate(), -10004);
}

TEST(InstanceIDMap, ShrinksAfterManyErasesButNeverBelow32Buckets)
{
    InstanceIDMap map;
    EXPECT_EQ(map.BucketCount(), 131072u);
    RuntimeInstanceIDCounter counter;
    std::vector<int32_t> identifiers;
    for (int i = 0; i < 5000; ++i)
    {
        identifiers.push_back(counter.Allocate());
        // The addresses are made up: distinct, non-null multiples of 16 (16, 32, 48 and so on)
        // that the test never dereferences.
        ASSERT_TRUE(map.Insert(identifiers.back(), reinterpret_cast<Object*>(uintptr_t(16 * (i + 1)))));
    }
    for (int32_t identifier : identifiers)
        ASSERT_TRUE(map.Erase(identifier));
    // The bucket count is read after one more insert, so the test does not depend on whether an
    // erase or the next insert does the shrinking. With 5000 in, 5000 out and one in, one entry
    // remains.
    map.Insert(counter.Allocate(), reinterpret_cast<Object*>(uintptr_t(16)));
    EXPECT_EQ(map.BucketCount(), 32u);
    EXPECT_EQ(map.Size(), 1u);
}

TEST(InstanceIDMap, RefusesIdentifierZeroAndTakenIdentifiers)
{
    InstanceIDMap map(32);
    Object* first = reinterpret_cast<Object*>(uintptr_t(16));
    Object* second = reinterpret_cast<Object*>(uintptr_t(32));
    EXPECT_FALSE(map.Insert(0, first));
    EXPECT_TRUE(map.Insert(-12, first));
    EXPECT_FALSE(map.Insert(-12, second));
    // A refused insert must leave the earlier entry as it was, not overwrite it and then report
    // failure.
    EXPECT_EQ(map.Find(-12), first);
    EXPECT_EQ(map.Find(0), nullptr);
}

TEST_F(ObjectTest, ConstructionSetsTheLabelAndClearsTheOtherBits)
{
    TestObject* object = CreateObject<TestObject>(kMemAudio);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetMemoryLabel(), kMemAudio);
    EXPECT_EQ(object->GetTemporaryFlags(), 0u);
    EXPECT_EQ(object->GetHideFlags(), 0u);
    EXPECT_FALSE(object->IsPersistent());
    // The test class uses 7, an identifier that the engine's class table leaves free.
    EXPECT_EQ(object->GetCachedClassID(), 7);
    EXPECT_STREQ(object->GetClassName(), "TestObject");
    EXPECT_LT(object->GetInstanceID(), 0);
    EXPECT_EQ(object->GetInstanceID() % 2, 0);
    EXPECT_EQ(InstanceIDToObject(object->GetInstanceID(), kInstanceIDLookupLocked), object);
    Object::DestroySingle(object);
}

TEST_F(ObjectTest, PackedWordFieldsAreIndependent)
{
    // All the fields are set first and read afterwards, so a setter that spills into a neighbour's
    // bits shows up in the later reads.
    TestObject* object = CreateObject<TestObject>(kMemFirstCustomLabel + 400);
    object->SetHideFlags(0xFF); // only the low 6 bits are kept
    object->SetTemporaryFlags(2);
    object->SetPersistent(true);
    EXPECT_EQ(object->GetHideFlags(), 0x3Fu);
    EXPECT_EQ(object->GetTemporaryFlags(), 2u);
    EXPECT_TRUE(object->IsPersistent());
    EXPECT_EQ(object->GetMemoryLabel(), kMemFirstCustomLabel + 400);
    EXPECT_EQ(object->GetCachedClassID(), 7);
    object->SetPersistent(false);
    // Going from 0x3F down to 5 works only if the old bits are cleared first; merely OR-ing 5 in
    // would leave 0x3F.
    object->SetHideFlags(5);
    EXPECT_EQ(object->GetHideFlags(), 5u);
    EXPECT_EQ(object->GetTemporaryFlags(), 2u);
    EXPECT_FALSE(object->IsPersistent());
    Object::DestroySingle(object);
}

namespace
{
// Reports any class identifier, so that every bit of the class field is exercised.
class WideClassObject : public TestObject
{
public:
    WideClassObject(MemoryLabel label, ObjectCreationMode mode) : TestObject(label, mode) {}
    int32_t GetClassID() const override { return s_ClassID; }
    // Static, so that the test can change what one existing object reports between two calls of
    // CacheClassID.
    static inline int32_t s_ClassID = 0;

protected:
    ~WideClassObject() override = default;
};
} // namespace

TEST_F(ObjectTest, ClassFieldKeepsEveryIdentifierUpTo2047)
{
    WideClassObject* object = CreateObject<WideClassObject>(kMemBaseObject);
    object->SetHideFlags(0x3F);
    // 2047 sets all eleven low bits and 1024 the highest of them alone; 326 is the largest
    // identifier below kClassIDCount. The neighbouring hide flags and label are read again after
    // each change.
    for (int32_t classID : {0, 1, 326, 1024, 2047})
    {
        WideClassObject::s_ClassID = classID;
        object->CacheClassID();
        EXPECT_EQ(object->GetCachedClassID(), classID);
        EXPECT_EQ(object->GetHideFlags(), 0x3Fu);
        EXPECT_EQ(object->GetMemoryLabel(), kMemBaseObject);
    }
    Object::DestroySingle(object);
}

TEST_F(ObjectTest, DestroyingFiresKindTwoOnceForEachListenerEvenWhenOneRemovesItself)
{
    ScriptingTwinDouble scripting;
    TestObject* object = CreateObject<TestObject>(kMemBaseObject);
    // Read up front, because the object is gone by the time the identifier is looked up again.
    const int32_t instanceID = object->GetInstanceID();
    int first = 0, second = 0;
    object->AddEvent(&RecordingListener, &first);
    // Added last and therefore called first, so its removal happens while the older listener is
    // still waiting for its call.
    object->AddEvent(&SelfRemovingListener, &second);
    ScriptingObjectPtr twin = scripting.CreateTwin(object, instanceID);
    object->SetScriptingObject(twin);
    EXPECT_EQ(scripting.GetLiveHandles().size(), 1u);

    g_Calls.clear();
    Object::DestroySingle(object);

    ASSERT_EQ(g_Calls.size(), 2u);
    EXPECT_EQ(g_Calls[0].userData, &second); // newest first
    EXPECT_EQ(g_Calls[1].userData, &first);
    for (const ListenerCall& call : g_Calls)
    {
        EXPECT_EQ(call.sender, object);
        EXPECT_EQ(call.kind, kWillDestroyEvent);
    }
    // The twin outlives the native object, so it has to be cut loose: identifier and native
    // pointer cleared and its handle freed.
    EXPECT_EQ(scripting.GetTwin(twin).instanceID, 0);
    EXPECT_EQ(scripting.GetTwin(twin).nativePointer, nullptr);
    EXPECT_TRUE(scripting.GetLiveHandles().empty());
    EXPECT_EQ(InstanceIDToObject(instanceID, kInstanceIDLookupLocked), nullptr);
    EXPECT_EQ(TestObject::s_Cleanups.load(), 1);
    EXPECT_EQ(TestObject::s_Destroyed.load(), 1);
}

TEST_F(ObjectTest, PrepareForDestroyRunsInOrderAndDeletePreparedFinishes)
{
    TestObject* object = CreateObject<TestObject>(kMemBaseObject);
    const int32_t instanceID = object->GetInstanceID();
    // Does everything short of freeing: the cleanup has run and the identifier is unregistered and
    // zeroed, but the destructor runs only in DeletePrepared.
    object->PrepareForDestroy();
    EXPECT_EQ(object->GetInstanceID(), 0);
    EXPECT_EQ(InstanceIDToObject(instanceID, kInstanceIDLookupUnlocked), nullptr);
    EXPECT_EQ(TestObject::s_Cleanups.load(), 1);
    EXPECT_EQ(TestObject::s_Destroyed.load(), 0);
    Object::DeletePrepared(object);
    EXPECT_EQ(TestObject::s_Destroyed.load(), 1);
}

TEST_F(ObjectTest, RemoveEventNeedsBothCallbackAndUserData)
{
    TestObject* object = CreateObject<TestObject>(kMemBaseObject);
    int mine = 0, other = 0;
    object->AddEvent(&RecordingListener, &mine);
    // Each of these two calls matches only one half of the registration, so neither may remove it.
    object->RemoveEvent(&RecordingListener, &other);
    object->RemoveEvent(&SelfRemovingListener, &mine);
    EXPECT_TRUE(object->HasEvent(&RecordingListener, &mine));
    object->RemoveEvent(&RecordingListener, &mine);
    EXPECT_FALSE(object->HasEvent(&RecordingListener, &mine));

    g_Calls.clear();
    Object::DestroySingle(object);
    EXPECT_TRUE(g_Calls.empty());
}

TEST_F(ObjectTest, InvokeEventCallsEveryListenerWithTheKind)
{
    TestObject* object = CreateObject<TestObject>(kMemBaseObject);
    int a = 0, b = 0;
    object->AddEvent(&RecordingListener, &a);
    object->AddEvent(&RecordingListener, &b);
    g_Calls.clear();
    object->InvokeEvent(kBecameInvisibleEvent);
    ASSERT_EQ(g_Calls.size(), 2u);
    EXPECT_EQ(g_Calls[0].userData, &b);
    EXPECT_EQ(g_Calls[1].kind, kBecameInvisibleEvent);
    Object::DestroySingle(object);
}

TEST_F(ObjectTest, ReplacingTheTwinLetsTheOldOneGo)
{
    ScriptingTwinDouble scripting;
    TestObject* object = CreateObject<TestObject>(kMemBaseObject);
    ScriptingObjectPtr first = scripting.CreateTwin(object, object->GetInstanceID());
    ScriptingObjectPtr second = scripting.CreateTwin(object, object->GetInstanceID());
    object->SetScriptingObject(first);
    // Replacing frees the first twin's handle and clears its native pointer, leaving a single live
    // handle, the second twin's.
    object->SetScriptingObject(second);
    EXPECT_EQ(scripting.GetTwin(first).nativePointer, nullptr);
    ASSERT_EQ(scripting.GetLiveHandles().size(), 1u);
    EXPECT_EQ(scripting.GetLiveHandles().begin()->second, second);
    EXPECT_EQ(object->GetScriptingGCHandle(), scripting.GetLiveHandles().begin()->first);

    object->SetScriptingObject(nullptr);
    EXPECT_EQ(object->GetScriptingObject(), nullptr);
    EXPECT_EQ(object->GetScriptingGCHandle(), 0u);
    EXPECT_EQ(scripting.GetTwin(second).nativePointer, nullptr);
    // One handle was freed by the replacement and one by setting null.
    EXPECT_EQ(scripting.GetFreedHandleCount(), 2);
    Object::DestroySingle(object);
}

TEST_F(ObjectTest, DestroyAcceptsNullAndUnknownIdentifiers)
{
    TestObject* object = CreateObject<TestObject>(kMemBaseObject);
    Object::DestroySingle(nullptr);
    Object::DestroyByInstanceID(0);
    // Object identifiers are negative and even, so -1 belongs to no object; the next call tries an
    // even one that is not in use.
    Object::DestroyByInstanceID(-1);
    Object::DestroyByInstanceID(object->GetInstanceID() - 1000);
    EXPECT_EQ(TestObject::s_Destroyed.load(), 0);
    Object::DestroyByInstanceID(object->GetInstanceID());
    EXPECT_EQ(TestObject::s_Destroyed.load(), 1);
}

TEST_F(ObjectTest, ClearLoadedInstanceIDsZeroesOnlyLiveIdentifiers)
{
    TestObject* object = CreateObject<TestObject>(kMemBaseObject);
    // Only the first entry belongs to a live object; 4 and -2 are well-formed but unknown and must
    // survive.
    int32_t identifiers[] = {object->GetInstanceID(), 4, 0, -2};
    ClearLoadedInstanceIDs(identifiers, 4);
    EXPECT_EQ(identifiers[0], 0);
    EXPECT_EQ(identifiers[1], 4);
    EXPECT_EQ(identifiers[3], -2);
    ClearLoadedInstanceIDs(identifiers, 0);
    // A null array is accepted even with a count above zero.
    ClearLoadedInstanceIDs(nullptr, 5);
    EXPECT_TRUE(IsInstanceIDAvailable(object->GetInstanceID()));
    Object::DestroySingle(object);
}
