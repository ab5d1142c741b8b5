// Scriptable objects through their script-side calls: made by type, by name and with `new`, each
// bound to an engine object of its own and awoken; and the refusals of classes that are none,
// abstract or no scriptable object's, which leave no engine object behind.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Host/ScriptRuntime/ClassLib/RuntimeType.h"
#include "Host/ScriptRuntime/Core/RaisedForTests.h"
#include "Runtime/Core/Objects/InstanceIDMap.h"
#include "Runtime/Scripting/AssemblyManager.h"
#include "Runtime/Scripting/Behaviours/UserBehaviour.h"
#include "Runtime/Scripting/Bindings/BindingTargets.h"
#include "Runtime/Scripting/Bindings/ScriptObjectServices.h"
#include "Runtime/Scripting/ScriptingTestAssembly.h"
#include "Runtime/Scripting/ScriptingTestBridges.h"
#include "Runtime/Scripting/UserScript.h"
#include "ScriptAPI/InternalCalls.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"

namespace ScriptableObjectScripts {

// The three KV_REFLECT entries below and the fixture's LoadAssemblies call share this name, so the
// test classes belong to the assembly that the fixture loads.
constexpr const char* kScriptableObjectTestAssembly = "ScriptableObjectTestAssembly.dll";

// "<method> <instance identifier>" of every life-cycle call, in order.
std::vector<std::string> g_Calls;

// The accepted class. Each call records the identifier the object has at that moment, so an entry
// that matches the object's final identifier shows that it was bound before Awake ran, not merely
// by the time creation returned.
class Deck : public KolviEngine::ScriptableObject
{
    KV_CLASS(Deck, KolviEngine::ScriptableObject)
public:
    void Awake() { g_Calls.push_back("Awake " + std::to_string(m_InstanceID)); }
    void OnEnable() { g_Calls.push_back("OnEnable " + std::to_string(m_InstanceID)); }
};

// Derives from ScriptableObject like Deck, so the pure virtual Shuffle is the one thing that can
// get it refused.
class AbstractDeck : public KolviEngine::ScriptableObject
{
    KV_CLASS(AbstractDeck, KolviEngine::ScriptableObject)
public:
    virtual void Shuffle() = 0;
};

// A script class that the engine knows but that is a behaviour, which separates the "needs to
// derive from ScriptableObject" refusal from the one for classes outside the engine's hierarchy,
// such as System.String.
class Dealer : public KolviEngine::UserBehaviour
{
    KV_CLASS(Dealer, KolviEngine::UserBehaviour)
};

KV_REFLECT(Deck, "Tests", "Deck", kScriptableObjectTestAssembly)
{
    // Both life-cycle methods are listed for reflection. The two classes reflected below have none
    // to list, since their creation must fail before any such call.
    KV_M(Awake);
    KV_M(OnEnable);
}
KV_REFLECT(AbstractDeck, "Tests", "AbstractDeck", kScriptableObjectTestAssembly) {}
KV_REFLECT(Dealer, "Tests", "Dealer", kScriptableObjectTestAssembly) {}

} // namespace ScriptableObjectScripts

namespace {

namespace Calls = KolviEngine::InternalCalls;
namespace Decks = ScriptableObjectScripts;
using KolviEngine::ScriptableObject;
using Names = std::vector<std::string>;

// Loads the engine and test script assemblies for each test and clears the recorded calls and the
// log, so a test sees only what it caused itself. The members are built before the constructor
// body runs and are destroyed, in reverse order, after the destructor body.
class ScriptableObjectBindingsTest : public ::testing::Test
{
protected:
    ScriptableObjectBindingsTest()
    {
        InstallScriptBridgesForTest();
        GetAssemblyManager().LoadAssemblies({kEngineScriptAssembly, Decks::kScriptableObjectTestAssembly});
        // Creation by name goes through script assets, so Deck and Dealer need one each.
        // AbstractDeck is only asked for by type and gets none.
        CreateUserScriptForClass(Decks::Deck::Class());
        CreateUserScriptForClass(Decks::Dealer::Class());
        // g_Calls is a global and keeps its entries between tests. The log is emptied last, so
        // that messages from the loading above don't count towards the exact totals the tests
        // expect.
        Decks::g_Calls.clear();
        m_Log.Clear();
    }
    ~ScriptableObjectBindingsTest() override
    {
        // Engine objects go first, while the bridges to their script objects are still installed
        // and the assembly manager and the pool, which are members, still exist.
        DestroyAllLiveObjects();
        UninstallScriptBridgesForTest();
    }

    static void RegisterClasses(ClassRegistry& registry)
    {
        RegisterScriptingClasses(registry);
        RegisterUserBehaviourClass(registry);
    }
    static sr::String* Text(const char* text) { return sr::Autorelease(sr::String::FromUtf8(text)); }
    // The engine object behind a script object: a UserBehaviour of the object's class without a
    // game object.
    static void ExpectBound(ScriptableObject* object)
    {
        // A failed ASSERT leaves only this helper. The calling test goes on with its next
        // statement.
        ASSERT_NE(object, nullptr);
        ASSERT_TRUE(KolviEngine::Object::IsTruthy(object));
        auto* behaviour = EngineObjectOrNull<UserBehaviour>(object);
        ASSERT_NE(behaviour, nullptr);
        // Checks the link in both directions: the behaviour was found from the script object, and
        // it must point back to that same object.
        EXPECT_EQ(behaviour->GetInstance(), object);
        EXPECT_EQ(behaviour->GetScriptClass(), object->GetClass());
        EXPECT_EQ(behaviour->GetGameObjectPtr(), nullptr);
        EXPECT_EQ(behaviour->GetScriptType(), kScriptTypeScriptableObject);
    }
    // The exact call list for one creation: an object with identifier 12 must have recorded "Awake
    // 12" and then "OnEnable 12", nothing more.
    static Names Awoken(const ScriptableObject* object)
    {
        const std::string id = std::to_string(object->m_InstanceID);
        return {"Awake " + id, "OnEnable " + id};
    }

    ObjectModelEnvironment m_Environment{&RegisterClasses};
    BridgeTestAssembly::ScopedAssemblyManager m_AssemblyManager;
    // Holds the strings that Text autoreleases, so they outlive the statement that made them.
    sr::PoolScope m_Pool;
    LogCapture m_Log;
};

TEST_F(ScriptableObjectBindingsTest, AnInstanceByTypeOrByNameIsBoundToItsOwnEngineObjectAndAwoken)
{
    struct Form
    {
        const char* name;
        std::function<sr::Ref<ScriptableObject>()> create;
    };
    // The typed form is converted to a ScriptableObject reference so that the three ways of
    // creation share one signature and run through the same checks.
    const Form forms[] = {
        {"typed", [] { return sr::Ref<ScriptableObject>(ScriptableObject::CreateInstance<Decks::Deck>()); }},
        {"by type", [] { return ScriptableObject::CreateInstance(sr::TypeOf<Decks::Deck>()); }},
        {"by name", [] { return ScriptableObject::CreateInstance(Text("Deck")); }},
    };
    // Starting at 0 makes the first pass check that the identifier is not zero. Each later pass
    // compares with the object made just before it.
    int32_t previous = 0;
    for (const Form& form : forms)
    {
        SCOPED_TRACE(form.name);
        // Without this the second pass would find four entries, two of them from the first object.
        Decks::g_Calls.clear();
        const sr::Ref<ScriptableObject> deck = form.create();
        ExpectBound(deck.Get());
        EXPECT_EQ(deck->GetClass(), &Decks::Deck::Class());
        EXPECT_NE(deck->m_InstanceID, previous) << "a new engine object each time";
        previous = deck->m_InstanceID;
        EXPECT_EQ(Decks::g_Calls, Awoken(deck.Get())) << "bound before Awake, then OnEnable";
        EXPECT_TRUE(m_Log.GetMessages().empty()) << "the engine made it: no warning";
    }
}

TEST_F(ScriptableObjectBindingsTest, AClassThatIsNoneAbstractOrNoScriptableObjectsGivesNullAndItsMessage)
{
    struct Refusal
    {
        const char* name;
        std::function<sr::Ref<ScriptableObject>()> create;
        const char* message;
    };
    // Refusals by type name the class with its namespace (Tests.Dealer), while those by name
    // repeat the text that was asked for (Dealer, Missing).
    const Refusal refusals[] = {
        {"a behaviour by type", [] { return ScriptableObject::CreateInstance(sr::TypeOf<Decks::Dealer>()); },
         "Instance of Tests.Dealer couldn't be created. The the script class needs to derive from ScriptableObject."},
        {"a behaviour by name", [] { return ScriptableObject::CreateInstance(Text("Dealer")); },
         "Instance of Dealer couldn't be created. The the script class needs to derive from ScriptableObject."},
        {"no script of the name", [] { return ScriptableObject::CreateInstance(Text("Missing")); },
         "Instance of Missing couldn't be created because there is no script with that name."},
        {"an abstract class", [] { return ScriptableObject::CreateInstance(sr::TypeOf<Decks::AbstractDeck>()); },
         "The class named 'Tests.AbstractDeck' is abstract. The script class can't be abstract!"},
        {"no engine object's class", [] { return ScriptableObject::CreateInstance(sr::TypeOf<sr::String>()); },
         "The class named 'System.String' is not derived from UserBehaviour or ScriptableObject!"},
    };
    for (const Refusal& refusal : refusals)
    {
        SCOPED_TRACE(refusal.name);
        m_Log.Clear();
        // Taken anew for each case, so an engine object that a refused creation left registered
        // would show as a larger count afterwards.
        const size_t objectsBefore = GetInstanceIDMap()->Size();
        sr::Ref<ScriptableObject> made;
        EXPECT_EQ(sr::RaisedClassName([&] { made = refusal.create(); }), "") << "logged, never raised";
        EXPECT_EQ(made.Get(), nullptr);
        EXPECT_EQ(m_Log.CountMessage(refusal.message), 1u);
        // Together with the line above, this means the expected message is the only one logged.
        EXPECT_EQ(m_Log.GetMessages().size(), 1u);
        EXPECT_EQ(GetInstanceIDMap()->Size(), objectsBefore) << "no engine object is left behind";
    }
    // The cast picks the overload that takes a type, since a bare nullptr would fit the string
    // overload as well.
    EXPECT_EQ(ScriptableObject::CreateInstance(static_cast<sr::Type*>(nullptr)).Get(), nullptr) << "no type";
    EXPECT_TRUE(Decks::g_Calls.empty());
}

TEST_F(ScriptableObjectBindingsTest, OneMadeWithNewWarnsOnceAndStillGetsAnEngineObject)
{
    // Allocation and constructor are run as two steps here, because binding happens inside the
    // constructor and the test wants to see the object on both sides of it.
    const sr::Ref<Decks::Deck> deck = sr::New<Decks::Deck>();
    EXPECT_FALSE(KolviEngine::Object::IsTruthy(deck.Get())) << "unbound before its constructor runs";
    sr::RunObjectConstructor(deck.Get());
    ExpectBound(deck.Get());
    EXPECT_EQ(m_Log.CountMessage(
                  "Tests.Deck must be instantiated using the ScriptableObject.CreateInstance method instead of new Deck."),
              1u);
    EXPECT_EQ(Decks::g_Calls, Awoken(deck.Get()));

    // Running the constructor a second time must take the early way out for a bound object: same
    // identifier, no further engine object, and still one message in total.
    const int32_t bound = deck->m_InstanceID;
    const size_t objectsBefore = GetInstanceIDMap()->Size();
    sr::RunObjectConstructor(deck.Get());
    EXPECT_EQ(deck->m_InstanceID, bound) << "a bound object is left as it is";
    EXPECT_EQ(GetInstanceIDMap()->Size(), objectsBefore);
    EXPECT_EQ(m_Log.GetMessages().size(), 1u) << "warned once";
}

} // namespace
