/*
 * Tests the path from the manager's stored lists through the installed invoker to a bridge double
 * that records each static call by name. The fixture fills the lists with one method each, so the
 * recorded names show which lists ran and in what order. Some tests go through the global scene
 * callbacks, others run the lists directly. The string array tests need no manager and use the
 * bridge double alone.
 */
#include "Runtime/Player/Initialization/RuntimeInitializeCalls.h"

#include <gtest/gtest.h>

#include "Runtime/Core/GameManagers/GameManager.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Utilities/GlobalCallbacks.h"
#include "Runtime/Serialize/Managers/RuntimeInitializeOnLoadManager.h"
#include "Testing/ObjectModelEnvironment.h"
#include "Testing/ScriptMessageBridgeDouble.h"
#include "Testing/ScriptingTwinDouble.h"

namespace
{
using Manager = RuntimeInitializeOnLoadManager;
using Double = ScriptMessageBridgeDouble;

// A manager in slot 19 whose four lists each name one method: the engine's in "KolviEngine.dll",
// the game's in "Game.dll" (the game's before-method defined on a base class), and the script
// classes of the bridge double that answer them.
class RuntimeInitializeCallsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Manager = CreateObject<Manager>(kMemBaseObject);
        m_Manager->m_AssemblyNames = {"KolviEngine.dll", "Game.dll"};
        m_Manager->m_NamespaceNames = {"KolviEngine", "Hall"};
        m_Manager->m_ClassInfos = {ClassInfo(0, 0, "Boot"), ClassInfo(1, 1, "Lobby")};
        // Each entry starts with an index into the class infos, and the order lists below hold
        // indices into this table. The 2 in the game's before-list picks "GameBefore" of class 1,
        // which is "Lobby" in namespace "Hall" of "Game.dll".
        m_Manager->m_ClassMethodInfos = {{0, "EngineBefore", 0}, {0, "EngineAfter", 0}, {1, "GameBefore", 0},
                                         {1, "GameAfter", 0}};
        m_Manager->m_BeforeKolviMethodExecutionOrders = {0};
        m_Manager->m_AfterKolviMethodExecutionOrders = {1};
        m_Manager->m_BeforeMethodExecutionOrders = {2};
        m_Manager->m_AfterMethodExecutionOrders = {3};
        SetManagerAt(kRuntimeInitializeOnLoadManagerSlot, m_Manager);

        m_Boot = &m_Bridge.AddClass("KolviEngine.dll", "KolviEngine", "Boot", nullptr);
        m_Boot->methods = {{"EngineBefore", 0}, {"EngineAfter", 0}};
        Double::Class& base = m_Bridge.AddClass("Game.dll", "Hall", "Screen", nullptr);
        // "GameBefore" exists only on "Screen", so calling it through "Lobby" succeeds only if the
        // base classes are searched too.
        base.methods = {{"GameBefore", 1}};
        m_Bridge.AddClass("Game.dll", "Hall", "Lobby", &base).methods = {{"GameAfter", 0}};
        RegisterRuntimeInitializeCalls();
    }
    void TearDown() override
    {
        // The invoker and the manager slot are global, so both are cleared before the manager is
        // destroyed; otherwise the slot would keep a dangling pointer.
        UnregisterRuntimeInitializeCalls();
        SetManagerAt(kRuntimeInitializeOnLoadManagerSlot, nullptr);
        Object::DestroySingle(m_Manager);
    }

    static Manager::ClassInfo ClassInfo(int32_t assembly, int32_t nameSpace, const char* name)
    {
        Manager::ClassInfo info;
        info.m_AssemblyNameIndex = assembly;
        info.m_NamespaceIndex = nameSpace;
        info.m_ClassName = name;
        return info;
    }
    // The scene loader's two wake-up callbacks around the scene's own wake-up.
    void LoadSceneWithMode(int32_t mode)
    {
        GlobalCallbacks::Get().beforeSceneAwake.Invoke(-2, nullptr, mode);
        // Taken between the two callbacks, where the real loader would wake the objects; the
        // number of calls so far is the number made by the before-lists.
        m_Woken = m_Bridge.GetStaticCalls().size();
        GlobalCallbacks::Get().afterSceneAwake.Invoke(-2, nullptr, mode);
    }

    // Members are built in this order and destroyed in reverse: the bridge is constructed from the
    // twins, so it has to come after them and goes before them.
    ObjectModelEnvironment m_Environment{&RegisterSerializeManagerClasses};
    ScriptingTwinDouble m_Twins;
    Double m_Bridge{m_Twins};
    Manager* m_Manager = nullptr;
    Double::Class* m_Boot = nullptr;
    // The calls made before the scene's objects were woken.
    size_t m_Woken = 0;
};
} // namespace

// Besides the split around the wake-up, the expected order shows the engine's method ahead of the
// game's on each side.
TEST_F(RuntimeInitializeCallsTest, TheFirstSceneLoadRunsTheListsAroundTheWakeUp)
{
    LoadSceneWithMode(2);
    const std::vector<std::string> expected{"EngineBefore", "GameBefore", "EngineAfter", "GameAfter"};
    EXPECT_EQ(m_Bridge.GetStaticCalls(), expected);
    // Both before-lists ran before the scene's objects were woken.
    EXPECT_EQ(m_Woken, 2u);
}

TEST_F(RuntimeInitializeCallsTest, OnlyLoadModesTwoAndFourRunMethods)
{
    for (const int32_t mode : {0, 1, 2, 3, 4, 5})
    {
        // The bridge keeps its calls across the loop, so each mode is judged by the difference:
        // four calls, one from each list, or none.
        const size_t before = m_Bridge.GetStaticCalls().size();
        LoadSceneWithMode(mode);
        const bool runs = mode == 2 || mode == 4;
        EXPECT_EQ(m_Bridge.GetStaticCalls().size() - before, runs ? 4u : 0u) << "load mode " << mode;
    }
}

TEST_F(RuntimeInitializeCallsTest, AMissingClassOrMethodIsSkippedAndTheNextStillRuns)
{
    m_Manager->m_ClassInfos.push_back(ClassInfo(1, 1, "RemovedFromTheBuild"));
    m_Manager->m_ClassMethodInfos.push_back({2, "Gone", 0});
    m_Manager->m_ClassMethodInfos.push_back({1, "NoSuchMethod", 0});
    // Entry 4 names class 2, which the bridge does not know, and entry 5 names a method "Lobby"
    // does not have. Entry 2 is valid and comes last, so its call proves that neither miss ended
    // the list.
    m_Manager->m_BeforeMethodExecutionOrders = {4, 5, 2};
    ExecuteRuntimeInitializeMethods(*m_Manager, true);
    EXPECT_EQ(m_Bridge.GetStaticCalls(), (std::vector<std::string>{"EngineBefore", "GameBefore"}));
}

TEST_F(RuntimeInitializeCallsTest, TheRecordedAssemblyDoesNotNarrowTheClassSearch)
{
    // The build recorded the game's class in the engine's assembly: it is found all the same.
    m_Manager->m_ClassInfos[1].m_AssemblyNameIndex = 0;
    // "Lobby" is now asked for under "KolviEngine.dll" although the double registered it under
    // "Game.dll", and "GameAfter" is still reached.
    ExecuteRuntimeInitializeMethods(*m_Manager, false);
    EXPECT_EQ(m_Bridge.GetStaticCalls(), (std::vector<std::string>{"EngineAfter", "GameAfter"}));
}

TEST_F(RuntimeInitializeCallsTest, AMethodThatRaisesDoesNotStopTheList)
{
    // Index 1 is "EngineAfter". Listing it twice shows that the list goes on after the first
    // raise, and "GameAfter" shows that the next list runs as well. The raising calls are recorded
    // like others.
    m_Boot->methods[1].raises = true;
    m_Manager->m_AfterKolviMethodExecutionOrders = {1, 1};
    ExecuteRuntimeInitializeMethods(*m_Manager, false);
    EXPECT_EQ(m_Bridge.GetStaticCalls(), (std::vector<std::string>{"EngineAfter", "EngineAfter", "GameAfter"}));
}

TEST_F(RuntimeInitializeCallsTest, AfterUnregisteringNothingIsCalled)
{
    // Both ways in are tried, the scene callbacks and the direct run. The tear-down unregisters a
    // second time, which only stores null again.
    UnregisterRuntimeInitializeCalls();
    LoadSceneWithMode(2);
    ExecuteRuntimeInitializeMethods(*m_Manager, true);
    EXPECT_TRUE(m_Bridge.GetStaticCalls().empty());
}

TEST(ScriptStringArrayFromTexts, HoldsOneStringForEachTextInOrder)
{
    ScriptingTwinDouble twins;
    Double bridge(twins);
    {
        // The third text has five characters with a zero in the middle; reading it as a C string
        // would cut it to "Go". The empty text checks that it becomes a real string and not a null
        // element.
        const ScriptingObjectReference array = ScriptStringArrayFromTexts({"Fastest", "", std::string("Go\0od", 5)});
        const Double::Value* value = bridge.FindValue(array.Get());
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->kind, Double::Value::kStringArray);
        ASSERT_EQ(value->elements.size(), 3u);
        std::vector<std::string> texts;
        for (ScriptingObjectPtr element : value->elements)
        {
            ASSERT_NE(bridge.FindValue(element), nullptr);
            texts.push_back(bridge.FindValue(element)->text);
        }
        EXPECT_EQ(texts, (std::vector<std::string>{"Fastest", "", std::string("Go\0od", 5)}));
        // The array holds the only reference to each string.
        for (ScriptingObjectPtr element : value->elements)
            EXPECT_EQ(bridge.FindValue(element)->references, 1);

        // No texts still give an array, one without elements, which differs from the empty
        // reference returned when there is no bridge.
        const ScriptingObjectReference empty = ScriptStringArrayFromTexts({});
        ASSERT_NE(bridge.FindValue(empty.Get()), nullptr);
        EXPECT_TRUE(bridge.FindValue(empty.Get())->elements.empty());
    }
    // Dropping the arrays freed them and their strings.
    EXPECT_EQ(bridge.GetLiveValueCount(), 0);
}

// No bridge double is created here, so the function returns its empty reference before it looks at
// the texts.
TEST(ScriptStringArrayFromTexts, WithoutABridgeThereIsNoArray)
{
    EXPECT_FALSE(ScriptStringArrayFromTexts({"a"}));
}
