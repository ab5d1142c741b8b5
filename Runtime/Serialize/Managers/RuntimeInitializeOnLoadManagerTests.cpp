/*
 * Checks the manager's exact bytes, its reading of a layout without order lists, and the calls it
 * makes around scene events. The fixture fills the tables with one engine class and one game
 * class, and each test sets only the order lists it needs. A recording function takes the place of
 * the script invoker and appends each call as text to a global list, which the tests compare in
 * order. A last test follows the listeners through the life of the class registration.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Utilities/GlobalCallbacks.h"
#include "Runtime/Serialize/Managers/ManagersTestSupport.h"
#include "Runtime/Serialize/Managers/RuntimeInitializeOnLoadManager.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
using Manager = RuntimeInitializeOnLoadManager;

// Global because the invoker is a plain function pointer that cannot carry state. It outlives a
// test, so SetUp clears it.
std::vector<std::string> g_LoadCalls;

// Joins the four names as assembly:namespace.class::method. An empty namespace leaves nothing
// between colon and dot, as in "Engine.dll:.Boot::Start".
void RecordCall(const std::string& assembly, const std::string& nameSpace, const std::string& className,
                const std::string& method)
{
    g_LoadCalls.push_back(assembly + ":" + nameSpace + "." + className + "::" + method);
}

// An older layout without the four order lists.
struct ListsOnlyLayout
{
    static constexpr const char* kClassName = "RuntimeInitializeOnLoadManager";
    std::vector<std::string> m_AssemblyNames;
    std::vector<std::string> m_NamespaceNames;
    std::vector<Manager::ClassInfo> m_ClassInfos;
    std::vector<Manager::ClassMethodInfo> m_ClassMethodInfos;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// Builds tables in which method 0 is Boot::Start, 1 is Lobby::Prepare and 2 is Lobby::Open. For
// example, order index 2 finds {1, "Open", 2}, then class 1, then assembly 1 "Game.dll" and
// namespace 1 "Hall".
class RuntimeInitializeOnLoadManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_LoadCalls.clear();
        SetScriptStaticMethodInvoker(&RecordCall);
        m_Manager = CreateObject<Manager>(kMemBaseObject);
        m_Manager->m_AssemblyNames = {"Engine.dll", "Game.dll"};
        m_Manager->m_NamespaceNames = {"", "Hall"};
        Manager::ClassInfo engineClass;
        engineClass.m_ClassName = "Boot";
        engineClass.m_NumOfMethods = 1;
        engineClass.m_IsKolviClass = true;
        Manager::ClassInfo gameClass;
        gameClass.m_AssemblyNameIndex = 1;
        gameClass.m_NamespaceIndex = 1;
        gameClass.m_ClassName = "Lobby";
        gameClass.m_NumOfMethods = 2;
        // Method 0 belongs to Boot, so Lobby's two methods start at 1.
        gameClass.m_MethodIndex = 1;
        m_Manager->m_ClassInfos = {engineClass, gameClass};
        m_Manager->m_ClassMethodInfos = {{0, "Start", 0}, {1, "Prepare", 1}, {1, "Open", 2}};
        // The listeners find the manager only through its slot; the tests that call it directly do
        // not need this.
        SetManagerAt(kRuntimeInitializeOnLoadManagerSlot, m_Manager);
    }
    void TearDown() override
    {
        Object::DestroySingle(m_Manager);
        // The invoker is process-wide and would otherwise stay installed for later tests.
        SetScriptStaticMethodInvoker(nullptr);
    }

    // As a member, it is built before SetUp and destroyed after TearDown, so the class is
    // registered for as long as the manager exists.
    ObjectModelEnvironment m_Environment{&RegisterSerializeManagerClasses};
    Manager* m_Manager = nullptr;
};
} // namespace

// Repeats the manager's own fields, names and alignment up to the method list and then ends, so
// the order lists are the only thing that the stored data lacks.
template <class TransferFunction>
void ListsOnlyLayout::Transfer(TransferFunction& transfer)
{
    // The same version as the manager's current one, so the missing fields have to be noticed from
    // the type tree, not from a version number.
    transfer.SetVersion(1);
    transfer.Transfer(m_AssemblyNames, "m_AssemblyNames");
    transfer.Transfer(m_NamespaceNames, "m_NamespaceNames");
    transfer.Align();
    // The element bodies are the manager's own, reached through the vector's element transfer.
    transfer.Transfer(m_ClassInfos, "m_ClassInfos");
    transfer.Align();
    transfer.Transfer(m_ClassMethodInfos, "m_ClassMethodInfos");
    transfer.Align();
}

// Eight empty lists of one four-byte count each give 8 * 4 = 32 bytes. Neither the version nor the
// base classes add any bytes.
TEST(RuntimeInitializeOnLoadManagerLayout, EmptyManagerWritesEightZeroCounts)
{
    ObjectModelEnvironment environment(&RegisterSerializeManagerClasses);
    Manager* manager = CreateObject<Manager>(kMemBaseObject);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToMemory(*manager, bytes, 0);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), std::vector<uint8_t>(32, 0));
    EXPECT_STREQ(manager->GetName(), "RuntimeInitializeOnLoadManager");
    Object::DestroySingle(manager);
}

// The name takes four bytes of length, one character and three of padding, so the method count
// starts on a multiple of four. The bool is padded in the same way. The indices point into empty
// name lists, which writing does not check.
TEST_F(RuntimeInitializeOnLoadManagerTest, OneCharacterClassNameIsPaddedBeforeTheMethodCount)
{
    Manager::ClassInfo info;
    info.m_AssemblyNameIndex = 1;
    info.m_NamespaceIndex = 2;
    info.m_ClassName = "X";
    info.m_NumOfMethods = 3;
    info.m_MethodIndex = 4;
    info.m_IsKolviClass = true;
    m_Manager->m_AssemblyNames.clear();
    m_Manager->m_NamespaceNames.clear();
    m_Manager->m_ClassInfos = {info};
    m_Manager->m_ClassMethodInfos.clear();
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToMemory(*m_Manager, bytes, 0);
    const std::vector<uint8_t> expected = {
        0, 0, 0, 0,                     // m_AssemblyNames
        0, 0, 0, 0,                     // m_NamespaceNames
        1, 0, 0, 0,                     // m_ClassInfos count
        1, 0, 0, 0, 2, 0, 0, 0,         // assembly and namespace indices
        1, 0, 0, 0, 'X', 0, 0, 0,       // "X" and its padding
        3, 0, 0, 0, 4, 0, 0, 0,         // method count and first method
        1, 0, 0, 0,                     // m_IsKolviClass and its padding
        0, 0, 0, 0,                     // m_ClassMethodInfos
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // the four order lists
    };
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), expected);
}

TEST_F(RuntimeInitializeOnLoadManagerTest, WriteThenReadKeepsEveryList)
{
    m_Manager->m_BeforeKolviMethodExecutionOrders = {0};
    // Kept in descending order, so that a read which sorted the list would be noticed.
    m_Manager->m_AfterMethodExecutionOrders = {2, 1};
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToMemory(*m_Manager, bytes, 0);
    Manager* copy = CreateObject<Manager>(kMemBaseObject);
    ReadObjectFromMemory(*copy, bytes, 0);
    EXPECT_EQ(copy->m_AssemblyNames, m_Manager->m_AssemblyNames);
    ASSERT_EQ(copy->m_ClassInfos.size(), 2u);
    EXPECT_EQ(copy->m_ClassInfos[1].m_ClassName, "Lobby");
    EXPECT_TRUE(copy->m_ClassInfos[0].m_IsKolviClass);
    ASSERT_EQ(copy->m_ClassMethodInfos.size(), 3u);
    EXPECT_EQ(copy->m_ClassMethodInfos[2].m_MethodName, "Open");
    EXPECT_EQ(copy->m_ClassMethodInfos[2].m_OrderNumber, 2);
    EXPECT_EQ(copy->m_BeforeKolviMethodExecutionOrders, (std::vector<int32_t>{0}));
    EXPECT_EQ(copy->m_AfterMethodExecutionOrders, (std::vector<int32_t>{2, 1}));
    Object::DestroySingle(copy);
}

// Fields that the stored tree lacks keep the values of the new object, here empty lists, while the
// fields that it has are still read in full.
TEST_F(RuntimeInitializeOnLoadManagerTest, CheckedReadOfDataWithoutOrderListsLeavesThemEmpty)
{
    ListsOnlyLayout stored;
    stored.m_AssemblyNames = {"Game.dll"};
    stored.m_NamespaceNames = {"Hall"};
    stored.m_ClassInfos.resize(1);
    stored.m_ClassInfos[0].m_ClassName = "Lobby";
    stored.m_ClassMethodInfos = {{0, "Open", 5}};
    Manager* read = CreateObject<Manager>(kMemBaseObject);
    ReadCheckedFromStoredLayout(*read, stored);
    EXPECT_EQ(read->m_AssemblyNames, stored.m_AssemblyNames);
    EXPECT_EQ(read->m_NamespaceNames, stored.m_NamespaceNames);
    ASSERT_EQ(read->m_ClassInfos.size(), 1u);
    EXPECT_EQ(read->m_ClassInfos[0].m_ClassName, "Lobby");
    ASSERT_EQ(read->m_ClassMethodInfos.size(), 1u);
    EXPECT_EQ(read->m_ClassMethodInfos[0].m_OrderNumber, 5);
    EXPECT_TRUE(read->m_BeforeKolviMethodExecutionOrders.empty());
    EXPECT_TRUE(read->m_AfterMethodExecutionOrders.empty());
    Object::DestroySingle(read);
}

TEST_F(RuntimeInitializeOnLoadManagerTest, SceneListenersCallTheEngineListThenTheProjectList)
{
    m_Manager->m_BeforeKolviMethodExecutionOrders = {0};
    // Open comes before Prepare although its m_OrderNumber is higher (2 against 1), which shows
    // that the list alone sets the sequence.
    m_Manager->m_BeforeMethodExecutionOrders = {2, 1};
    m_Manager->m_AfterKolviMethodExecutionOrders = {};
    m_Manager->m_AfterMethodExecutionOrders = {1};
    // The listeners ignore the first two arguments, so any number and a null queue will do. The
    // load mode is what counts: 2 here and 4 below cover both modes that call methods.
    GlobalCallbacks::Get().beforeSceneAwake.Invoke(-12, nullptr, 2);
    EXPECT_EQ(g_LoadCalls, (std::vector<std::string>{"Engine.dll:.Boot::Start", "Game.dll:Hall.Lobby::Open",
                                                 "Game.dll:Hall.Lobby::Prepare"}));
    g_LoadCalls.clear();
    GlobalCallbacks::Get().afterSceneAwake.Invoke(-12, nullptr, 4);
    EXPECT_EQ(g_LoadCalls, (std::vector<std::string>{"Game.dll:Hall.Lobby::Prepare"}));
}

TEST_F(RuntimeInitializeOnLoadManagerTest, OtherLoadModesCallNothing)
{
    // Index 0 is a valid method, so only the load mode can be what holds the call back.
    m_Manager->m_BeforeMethodExecutionOrders = {0};
    for (const int32_t mode : {0, 1, 3})
        m_Manager->CallBeforeSceneAwakeMethods(mode);
    EXPECT_TRUE(g_LoadCalls.empty());
}

TEST_F(RuntimeInitializeOnLoadManagerTest, IndicesOutsideTheListsAreSkipped)
{
    m_Manager->m_ClassMethodInfos.push_back({7, "Dangling", 0});
    m_Manager->m_ClassInfos[1].m_NamespaceIndex = 9;
    // With four methods in the list, -1 and 5 name none. Index 3 is "Dangling", whose class 7 does
    // not exist, and index 1 is Prepare, whose class now has namespace 9 of two. Only 0 resolves,
    // and being last it shows that the bad entries do not end the loop.
    m_Manager->m_BeforeMethodExecutionOrders = {-1, 3, 5, 1, 0};
    m_Manager->CallBeforeSceneAwakeMethods(2);
    EXPECT_EQ(g_LoadCalls, (std::vector<std::string>{"Engine.dll:.Boot::Start"}));
}

TEST(RuntimeInitializeOnLoadManagerClass, ListenersLiveFromClassInitialiseToCleanup)
{
    // Other code may have listeners on these process-wide events, so the test compares with the
    // count at the start and not with zero.
    const uint32_t before = GlobalCallbacks::Get().beforeSceneAwake.GetCount();
    {
        // The inner scope ends the environment before the last check, which is what runs the
        // class's clean-up callback.
        ObjectModelEnvironment environment(&RegisterSerializeManagerClasses);
        EXPECT_EQ(GlobalCallbacks::Get().beforeSceneAwake.GetCount(), before + 1);
        // Measured against the starting count of the other event, so it relies on both events
        // beginning with equally many listeners.
        EXPECT_EQ(GlobalCallbacks::Get().afterSceneAwake.GetCount(), before + 1);
        EXPECT_EQ(NameToClassID("RuntimeInitializeOnLoadManager"), 300);
    }
    EXPECT_EQ(GlobalCallbacks::Get().beforeSceneAwake.GetCount(), before);
}
