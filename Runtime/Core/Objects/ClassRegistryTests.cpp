/*
 * Checks the registry in three setups: local registries fed by hand, a fixture that loads the
 * whole class table without factories, and a fixture that runs the process-wide class system to
 * produce real objects. The table fixture asks only about hierarchy and names, so the expected
 * values are the table's own identifiers. The production fixture follows objects from factory to
 * identifier counter to instance map, and destroys them before the system is taken down.
 */
#include "Runtime/Core/Objects/ClassRegistry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Core/Objects/InstanceIDMap.h"
#include "Runtime/Core/Objects/ObjectTestClasses.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Testing/LogCapture.h"

namespace
{
// The listed game-manager base, declared here through the class table as its own code will be.
class GameManager : public Object
{
    KV_DECLARE_OBJECT_CLASS(GameManager, Object)
public:
    GameManager(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

protected:
    ~GameManager() override = default;
};
static_assert(GameManager::kClassID == 9 && GameManager::kIsAbstract);

std::vector<int32_t> ToVector(const dynamic_array<int32_t>& array)
{
    return std::vector<int32_t>(array.begin(), array.end());
}

// A private registry holding the whole class table.
class ListedClassesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // One callback at Object's position fills all records, and InitializeClasses then builds
        // the matrix. Calling RegisterListedClassRecords alone would leave the matrix empty and
        // every derivation test false.
        registry.RegisterClassCallbacks(kClassID_Object, &RegisterListedClassRecords, nullptr, nullptr, nullptr);
        registry.InitializeClasses();
    }
    ClassRegistry registry;
};
} // namespace

TEST(ClassTable, ListsTheEngineClasses)
{
    EXPECT_EQ(kClassTableSize, 181);
    EXPECT_STREQ(FindClassTableEntry(kClassID_RectTransform)->name, "RectTransform");
    EXPECT_EQ(FindClassTableEntry(kClassID_RectTransform)->baseClassID, kClassID_Transform);
    EXPECT_EQ(FindClassTableEntry("Animator")->baseClassID, kClassID_DirectorPlayer);
    EXPECT_TRUE(FindClassTableEntry(kClassID_Texture)->isAbstract);
    EXPECT_FALSE(FindClassTableEntry(kClassID_Texture2D)->isAbstract);
    // The test classes need identifiers the table leaves free; TestObject uses 7.
    for (int32_t freeID : {7, 10, 14, 16, 17})
        EXPECT_EQ(FindClassTableEntry(freeID), nullptr) << freeID;
}

TEST_F(ListedClassesTest, DerivationFollowsTheBaseChain)
{
    EXPECT_TRUE(registry.IsDerivedFrom(kClassID_Camera, kClassID_Behaviour));
    EXPECT_FALSE(registry.IsDerivedFrom(kClassID_Behaviour, kClassID_Camera));
    EXPECT_TRUE(registry.IsDerivedFrom(kClassID_Camera, kClassID_Object));
    EXPECT_TRUE(registry.IsDerivedFrom(kClassID_Cubemap, kClassID_NamedObject));
    EXPECT_FALSE(registry.IsDerivedFrom(kClassID_Cubemap, kClassID_Component));
    for (const ClassTableEntry& entry : kClassTable)
        EXPECT_TRUE(registry.IsDerivedFrom(entry.classID, entry.classID)) << entry.name;
}

TEST_F(ListedClassesTest, DerivationOfUnknownOrOutOfRangeIdentifiersIsNo)
{
    // 7 is in range but unregistered, so its row and column are empty. Negative values turn into
    // huge unsigned ones and fail the range check. {0, 327} shows why the column is checked too:
    // its bit, 0 * 327 + 327, is the one for class 1 with base 0, which is set.
    const std::pair<int32_t, int32_t> cases[] = {{7, 0}, {0, 7}, {-1, 0}, {20, -1}, {327, 0}, {0, 327}, {2047, 2047}};
    for (auto [derived, base] : cases)
        EXPECT_FALSE(registry.IsDerivedFrom(derived, base)) << derived << " " << base;
}

TEST_F(ListedClassesTest, FindDerivedClassesListsInAscendingOrder)
{
    dynamic_array<int32_t> concrete;
    registry.FindDerivedClasses(kClassID_Renderer, concrete, true);
    // 25 is absent here and present in the full list below, so it is the abstract one that
    // skipAbstract drops.
    EXPECT_EQ(ToVector(concrete), (std::vector<int32_t>{23, 26, 96, 120, 137, 199, 212, 227}));

    dynamic_array<int32_t> all;
    registry.FindDerivedClasses(kClassID_Renderer, all, false);
    EXPECT_EQ(ToVector(all), (std::vector<int32_t>{23, 25, 26, 96, 120, 137, 199, 212, 227}));

    // Results are appended: 99 stays in front, and the base itself is part of what follows it.
    dynamic_array<int32_t> appended{99};
    registry.FindDerivedClasses(kClassID_Texture2D, appended, true);
    EXPECT_EQ(ToVector(appended), (std::vector<int32_t>{99, 28, 89}));
}

TEST_F(ListedClassesTest, NamesMapBothWays)
{
    EXPECT_EQ(registry.NameToClassID("Camera"), 20);
    EXPECT_EQ(registry.NameToClassID("GameObject"), 1);
    EXPECT_EQ(registry.NameToClassID("ClusterInputManager"), -1);
    EXPECT_EQ(registry.NameToClassID(""), -1);
    EXPECT_STREQ(registry.ClassIDToName(224), "RectTransform");
    EXPECT_STREQ(registry.ClassIDToName(7), "");
    EXPECT_STREQ(registry.ClassIDToName(-5), "");
    EXPECT_EQ(registry.GetSuperClassID(kClassID_Camera), kClassID_Behaviour);
    // Object has no base and answers itself, while the unregistered 7 answers -1; the two cases
    // stay distinct.
    EXPECT_EQ(registry.GetSuperClassID(kClassID_Object), kClassID_Object);
    EXPECT_EQ(registry.GetSuperClassID(7), -1);
}

TEST_F(ListedClassesTest, EveryRecordButObjectHasItsBase)
{
    // Pointers are compared, not identifiers: a base registered after its derived class would have
    // left a null link.
    for (const ClassTableEntry& entry : kClassTable)
    {
        const ClassRecord* record = registry.FindClassRecord(entry.classID);
        ASSERT_NE(record, nullptr) << entry.name;
        if (entry.classID == kClassID_Object)
            EXPECT_EQ(record->base, nullptr);
        else
            EXPECT_EQ(record->base, registry.FindClassRecord(entry.baseClassID)) << entry.name;
    }
}

TEST(ClassRegistry, RegisteringAnIdentifierTwiceIsReportedAndTheLaterCallbacksWin)
{
    ClassRegistry registry;
    registry.RegisterClassCallbacks(TestObject::kClassID, &RegisterClassWithBase<TestObject>, nullptr, nullptr,
                                    nullptr);
    // Created after the first registration, so the only message it may hold belongs to the second.
    LogCapture log;
    // A different callback under the same identifier makes the winner visible: the one for
    // TestObject would register that class and its bases, but not TestDerivedObject.
    registry.RegisterClassCallbacks(TestObject::kClassID, &RegisterClassWithBase<TestDerivedObject>, nullptr, nullptr,
                                    nullptr);
    ASSERT_EQ(log.GetMessages().size(), 1u);
    EXPECT_EQ(log.GetMessages()[0].message, "ClassID: 7 is already registered. ClassID's have to be unique");
    EXPECT_EQ(log.GetMessages()[0].type, kLogTypeError);
    registry.InitializeClasses();
    EXPECT_NE(registry.FindClassRecord(TestDerivedObject::kClassID), nullptr);
}

TEST(ClassRegistry, IdentifiersOutsideTheTableRangeAreRefused)
{
    ClassRegistry registry;
    for (int32_t classID : {-1, 327, 2047})
    {
        LogCapture log;
        registry.RegisterClassCallbacks(classID, &RegisterClassWithBase<TestObject>, nullptr, nullptr, nullptr);
        EXPECT_EQ(log.CountMessage(FormatString("ClassID: %d is out of range. ClassID's have to be below 327", classID)),
                  1u);
    }
    // RegisterClass refuses before it writes anything, so neither the record nor the name appears.
    registry.RegisterClass(400, kNoClassID, "Outside", 8, nullptr, false);
    EXPECT_EQ(registry.FindClassRecord(400), nullptr);
    EXPECT_EQ(registry.NameToClassID("Outside"), -1);
}

TEST(ClassRegistry, ASecondRecordForAnIdentifierIsIgnored)
{
    ClassRegistry registry;
    registry.RegisterClass(7, kNoClassID, "First", 8, nullptr, false);
    registry.RegisterClass(7, kNoClassID, "Second", 16, nullptr, true);
    EXPECT_STREQ(registry.ClassIDToName(7), "First");
    EXPECT_EQ(registry.FindClassRecord(7)->instanceSize, 8);
    // The refused name must not reach the lookup either, or Second would lead to a record called
    // First.
    EXPECT_EQ(registry.NameToClassID("Second"), -1);
}

TEST(ClassRegistry, RegistrationOfAClassRegistersItsBasesFirst)
{
    ClassRegistry registry;
    // Only the derived class is listed; RegisterClassWithBase recurses through Super until it
    // reaches Object, then registers on the way back.
    RegisterClassCallbacksOf<TestDerivedObject>(registry);
    registry.InitializeClasses();
    const ClassRecord* derived = registry.FindClassRecord(TestDerivedObject::kClassID);
    ASSERT_NE(derived, nullptr);
    EXPECT_STREQ(derived->name, "TestDerivedObject");
    EXPECT_EQ(derived->instanceSize, int32_t(sizeof(TestDerivedObject)));
    EXPECT_NE(derived->factory, nullptr);
    ASSERT_EQ(derived->base, registry.FindClassRecord(TestObject::kClassID));
    ASSERT_EQ(derived->base->base, registry.FindClassRecord(kClassID_Object));
    EXPECT_EQ(derived->base->base->factory, nullptr);
    EXPECT_EQ(derived->base->base->base, nullptr);
    EXPECT_TRUE(registry.IsDerivedFrom(TestDerivedObject::kClassID, TestObject::kClassID));
}

namespace
{
// The class callbacks are plain function pointers without arguments, so they report through this
// global.
std::vector<std::string> g_CallbackLog;
void InitializeSeven() { g_CallbackLog.push_back("initialize 7"); }
void InitializeTen() { g_CallbackLog.push_back("initialize 10"); }
void PostInitializeTen() { g_CallbackLog.push_back("post 10"); }
void CleanupSeven() { g_CallbackLog.push_back("cleanup 7"); }
void CleanupTen() { g_CallbackLog.push_back("cleanup 10"); }
} // namespace

TEST(ClassRegistry, ClassCallbacksRunInAscendingIdentifierOrder)
{
    ClassRegistry registry;
    // Listed with the derived class first, so the expected order can only come from the
    // identifiers.
    RegisterClassCallbacksOf<TestDerivedObject>(registry, &InitializeTen, &PostInitializeTen, &CleanupTen);
    RegisterClassCallbacksOf<TestObject>(registry, &InitializeSeven, nullptr, &CleanupSeven);
    registry.InitializeClasses();
    g_CallbackLog.clear();
    registry.CallClassInitializers();
    registry.CallClassPostInitializers();
    registry.CleanupClasses();
    registry.CleanupClasses(); // the entries are gone: nothing runs twice
    // Each phase covers all classes before the next begins. TestObject has no post-initializer and
    // is passed over in that phase.
    EXPECT_EQ(g_CallbackLog, (std::vector<std::string>{"initialize 7", "initialize 10", "post 10", "cleanup 7",
                                                        "cleanup 10"}));
}

namespace
{
class ProduceObjectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeClassSystem();
        registry = GetClassRegistry();
        RegisterCoreClasses(*registry);
        RegisterClassCallbacksOf<GameManager>(*registry);
        RegisterClassCallbacksOf<TestDerivedObject>(*registry);
        // Last, because classes listed after it would get no record until it ran again.
        registry->InitializeClasses();
    }
    void TearDown() override
    {
        // Objects go first, while the map and registry still exist.
        for (int32_t instanceID : created)
            Object::DestroyByInstanceID(instanceID);
        CleanupClassSystem();
    }
    Object* Produce(int32_t classID, int32_t instanceID, ObjectCreationMode mode)
    {
        Object* object = ProduceObject(classID, instanceID, kMemBaseObject, mode);
        // The identifier is read back from the object, because a request with 0 is given one at
        // run time.
        if (object)
            created.push_back(object->GetInstanceID());
        return object;
    }
    ClassRegistry* registry = nullptr;
    std::vector<int32_t> created;
};
} // namespace

TEST_F(ProduceObjectTest, ClassesThatCannotBeMadeGiveNullAndUseNoIdentifier)
{
    // Taken before any attempt, so the comparison at the end shows that no failed production used
    // up an identifier.
    const int32_t before = GetRuntimeInstanceIDCounter().GetLastAllocated();
    // This class has a factory but is abstract, whereas Object has none.
    EXPECT_EQ(Produce(kClassID_GameManager, 0, kCreateObjectDefault), nullptr);
    EXPECT_EQ(Produce(kClassID_Object, 0, kCreateObjectDefault), nullptr);
    EXPECT_EQ(Produce(kClassID_Camera, 0, kCreateObjectDefault), nullptr); // listed, no code yet
    EXPECT_EQ(Produce(-3, 0, kCreateObjectDefault), nullptr);
    EXPECT_EQ(Produce(5000, 0, kCreateObjectDefault), nullptr);
    EXPECT_EQ(GetRuntimeInstanceIDCounter().GetLastAllocated(), before);
    EXPECT_EQ(GetInstanceIDMap()->Size(), 0u);
}

TEST_F(ProduceObjectTest, NewObjectsGetTheNextRuntimeIdentifierAndJoinTheMap)
{
    for (ObjectCreationMode mode : {kCreateObjectDefault, kCreateObjectFromNonMainThread, kCreateObjectDefaultNoLock})
    {
        // Run-time identifiers count down in steps of two, so each pass expects the last one minus
        // 2.
        const int32_t expected = GetRuntimeInstanceIDCounter().GetLastAllocated() - 2;
        Object* object = Produce(TestDerivedObject::kClassID, 0, mode);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->GetInstanceID(), expected);
        EXPECT_EQ(object->GetCachedClassID(), TestDerivedObject::kClassID);
        EXPECT_STREQ(object->GetClassName(), "TestDerivedObject");
        EXPECT_EQ(InstanceIDToObject(expected, kInstanceIDLookupLocked), object);
    }
}

TEST_F(ProduceObjectTest, AGivenIdentifierOffTheMainThreadStaysOutOfTheMapUntilRegistered)
{
    Object* loaded = Produce(TestObject::kClassID, 4, kCreateObjectFromNonMainThread);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetInstanceID(), 4);
    EXPECT_EQ(loaded->GetCachedClassID(), TestObject::kClassID);
    // With a given identifier this mode leaves the object out of the map, unlike the same mode
    // with identifier 0 in the test above.
    EXPECT_EQ(InstanceIDToObject(4, kInstanceIDLookupLocked), nullptr);
    LockInstanceIDMap();
    loaded->RegisterLoadedObject();
    UnlockInstanceIDMap();
    EXPECT_EQ(InstanceIDToObject(4, kInstanceIDLookupLocked), loaded);

    // Shows that 6 was absent, so that the next lookup can only succeed through the production
    // between them.
    EXPECT_EQ(InstanceIDToObject(6, kInstanceIDLookupLocked), nullptr);
    Object* immediate = Produce(TestObject::kClassID, 6, kCreateObjectDefault);
    EXPECT_EQ(InstanceIDToObject(6, kInstanceIDLookupLocked), immediate);
    // This mode leaves locking to the caller, so the lock is held around the call.
    LockInstanceIDMap();
    Object* underLock = Produce(TestObject::kClassID, 8, kCreateObjectDefaultNoLock);
    UnlockInstanceIDMap();
    EXPECT_EQ(InstanceIDToObject(8, kInstanceIDLookupUnlocked), underLock);
}

TEST_F(ProduceObjectTest, ObjectsOfAClassAreFoundThroughTheMap)
{
    // Made in the order 20, 2, run-time identifier, so the sorted result differs from the order of
    // creation. The run-time identifier is below 2 and comes first.
    Object* base = Produce(TestObject::kClassID, 20, kCreateObjectDefault);
    Object* derived = Produce(TestDerivedObject::kClassID, 2, kCreateObjectDefault);
    Object* runtime = Produce(TestDerivedObject::kClassID, 0, kCreateObjectDefault);

    dynamic_array<Object*> objects;
    FindObjectsOfClass(TestObject::kClassID, objects, true);
    EXPECT_EQ(std::vector<Object*>(objects.begin(), objects.end()), (std::vector<Object*>{runtime, derived, base}));

    dynamic_array<int32_t> identifiers;
    // Asking for the derived class leaves out 20, whose class is the base.
    FindInstanceIDsOfClass(TestDerivedObject::kClassID, identifiers, true);
    EXPECT_EQ(ToVector(identifiers), (std::vector<int32_t>{runtime->GetInstanceID(), 2}));

    dynamic_array<int32_t> none;
    FindInstanceIDsOfClass(kClassID_GameManager, none, false);
    EXPECT_TRUE(none.empty());
}
