// Copies, destruction, type searches, component searches, messages by name, AddComponent and the
// remaining object, game-object and transform calls, through their script-side slots, with script
// behaviours of a test assembly and twins made through the installed script-message bridge.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Host/ScriptRuntime/ClassLib/List.h"
#include "Host/ScriptRuntime/ClassLib/RuntimeType.h"
#include "Host/ScriptRuntime/Core/RaisedForTests.h"
#include "Runtime/Core/Behaviours/DelayedCallManager.h"
#include "Runtime/Core/Behaviours/ScriptMessages.h"
#include "Runtime/Core/ComponentRules/ComponentRules.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Objects/InstanceIDMap.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Scripting/AssemblyManager.h"
#include "Runtime/Scripting/Behaviours/UserBehaviour.h"
#include "Runtime/Scripting/Bindings/BindingTargets.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "Runtime/Scripting/Bindings/ScriptObjectServices.h"
#include "Runtime/Scripting/ScriptingTestAssembly.h"
#include "Runtime/Scripting/Behaviours/UserBehaviourTestSupport.h"
#include "Runtime/Scripting/ScriptingTestBridges.h"
#include "Runtime/Scripting/ScriptingTwins.h"
#include "Runtime/Serialize/Scenes/RuntimeSceneManager.h"
#include "ScriptAPI/InternalCalls.h"
#include "Testing/FrameDriver.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"

namespace ObjectBindingScripts {

namespace Calls = KolviEngine::InternalCalls;
// Ties the reflection entries below to the fixture's LoadAssemblies call. Both sides have to use
// the same name for the test scripts to be loaded.
constexpr const char* kObjectBindingTestAssembly = "ObjectBindingTestAssembly.dll";

// "<game object>:<method>" of every message heard, in order.
std::vector<std::string> g_Heard;
// The game object whose listener destroys it on hearing "Leave".
std::string g_LeavingObject;

// Gives the searches a type that is neither an engine class nor a base script class: asking for it
// has to find Listener and, through inheritance, LoudListener.
class IHearing
{
    KV_INTERFACE_CLASS(IHearing)
    virtual void Hear(sr::Object* value) = 0;
};

// Writes down what reaches it, so that tests can check who received a message and in which order,
// and can destroy its own game object in the middle of a delivery.
class Listener : public KolviEngine::UserBehaviour, public IHearing
{
    KV_CLASS(Listener, KolviEngine::UserBehaviour)
public:
    // Takes the script-side way to the name instead of engine pointers. The references keep the
    // game object's twin and the string alive until the text has been copied out.
    std::string OwnerName()
    {
        sr::Ref<KolviEngine::Object> owner = Calls::Component_get_gameObject(this);
        return sr::Ref<sr::String>(Calls::Object_get_name(owner.Get()))->ToUtf8();
    }
    void Hear(sr::Object* value) override
    {
        // The cast is unchecked, so tests may send Hear a string or null and nothing else. Null is
        // recorded as a word, as in leaf:Hear(null).
        const std::string text = value ? static_cast<sr::String*>(value)->ToUtf8() : "null";
        g_Heard.push_back(OwnerName() + ":Hear(" + text + ")");
    }
    void Leave()
    {
        // The name is read and recorded before the object can be destroyed, because afterwards
        // there is no owner left to ask.
        const std::string owner = OwnerName();
        g_Heard.push_back(owner + ":Leave");
        if (owner == g_LeavingObject)
        {
            sr::Ref<KolviEngine::Object> gameObject = Calls::Component_get_gameObject(this);
            // This destroys the very component whose method is running, together with its game
            // object, so nothing may use the component or its owner after this line.
            Calls::Object_DestroyImmediate(gameObject.Get(), false);
        }
    }
};

// Adds no members. It lets searches show that asking for Listener also finds a subclass, while
// asking for LoudListener leaves plain Listeners out. Messages reach it through the methods it
// inherits.
class LoudListener : public Listener
{
    KV_CLASS(LoudListener, Listener)
};

// A script type that is not a component although it maps to the same engine class ID as the script
// behaviours. Component searches for it have to come back empty.
class Settings : public KolviEngine::ScriptableObject
{
    KV_CLASS(Settings, KolviEngine::ScriptableObject)
};

KV_INTERFACE(IHearing, "Tests", "IHearing", kObjectBindingTestAssembly)
{
    KV_M(Hear);
}
// The message tests reach Hear and Leave by their names, and the searches reach the class by its
// interface, so both are registered here. LoudListener needs no entries of its own, since it gets
// them from this class.
KV_REFLECT(Listener, "Tests", "Listener", kObjectBindingTestAssembly)
{
    b.Implements<IHearing>();
    KV_M(Hear);
    KV_M(Leave);
}
KV_REFLECT(LoudListener, "Tests", "LoudListener", kObjectBindingTestAssembly) {}
KV_REFLECT(Settings, "Tests", "Settings", kObjectBindingTestAssembly) {}

} // namespace ObjectBindingScripts

namespace {

namespace Calls = KolviEngine::InternalCalls;
namespace Scripts = ObjectBindingScripts;
using Names = std::vector<std::string>;

// Loads the engine's and the test's script assemblies and offers helpers that lead from engine
// objects to their script twins and from twins back to names. Expectations can thus be written as
// short lists of owner names instead of pointers.
class ScriptObjectBindingsTest : public ::testing::Test
{
protected:
    ScriptObjectBindingsTest()
    {
        InstallScriptBridgesForTest();
        GetAssemblyManager().LoadAssemblies({kEngineScriptAssembly, Scripts::kObjectBindingTestAssembly});
        // These globals outlive a test, so what an earlier test left in them would turn up in the
        // next one's expectations.
        Scripts::g_Heard.clear();
        Scripts::g_LeavingObject.clear();
    }
    ~ScriptObjectBindingsTest() override
    {
        // A test may end with delayed destructions still waiting. They are dropped before the
        // objects they are meant for disappear.
        GetDelayedCallManager().ClearQueue();
        DestroyAllLiveObjects();
        UninstallScriptBridgesForTest();
    }

    static Kolvi::GameObject& NewObject(const char* name, Kolvi::GameObject* parent = nullptr)
    {
        Kolvi::GameObject& gameObject = CreateGameObjectWithTransform(name);
        if (parent)
            gameObject.QueryTransform()->SetParent(parent->QueryTransform(), kWorldPositionStays);
        return gameObject;
    }
    template <class T>
    static T* Twin(Object* object)
    {
        // The cast checks nothing, so the caller has to name the twin's own class or a base of it.
        return reinterpret_cast<T*>(ToScriptObject(object));
    }
    static KolviEngine::GameObject* Twin(Kolvi::GameObject& gameObject) { return Twin<KolviEngine::GameObject>(&gameObject); }
    static KolviEngine::Component* TransformTwin(Kolvi::GameObject& gameObject)
    {
        return Twin<KolviEngine::Component>(gameObject.QueryTransform());
    }
    template <class T>
    static sr::Type* TypeOf()
    {
        return sr::TypeOf<T>();
    }
    template <class T>
    static T* Kept(sr::Ref<T> result)
    {
        // Hands the reference to the pool and returns a bare pointer. That keeps a result usable
        // past the expression that produced it, until the pool scope closes.
        return sr::Autorelease(std::move(result));
    }
    static sr::String* Text(const char* text) { return sr::Autorelease(sr::String::FromUtf8(text)); }

    // The name of the game object of each component twin (or of each game object twin), in order.
    static Names OwnerNames(sr::ArrayBase* array)
    {
        Names names;
        // A missing array gets an entry of its own, so a test that expects an empty result does
        // not pass when the call gave null.
        if (!array)
            return {"no array"};
        auto& elements = *static_cast<sr::RefArray*>(array);
        for (uintptr_t i = 0; i < elements.Length(); ++i)
            names.push_back(OwnerName(elements.Slots()[i]));
        return names;
    }
    // Goes from the twin back to the engine object; a null twin and a twin without an engine
    // object both give "null". A component answers with the name of its game object, so "first"
    // may stand for the object itself or for a component on it.
    static std::string OwnerName(sr::Object* twin)
    {
        Object* object = twin ? EngineObjectOrNull<Object>(reinterpret_cast<KolviEngine::Object*>(twin)) : nullptr;
        if (!object)
            return "null";
        if (auto* component = dynamic_cast<Kolvi::Component*>(object))
            return component->GetGameObject().GetName();
        return object->GetName();
    }

    static void RegisterClasses(ClassRegistry& registry)
    {
        RegisterScriptingClasses(registry);
        RegisterUserBehaviourClass(registry);
    }
    // Members are torn down from the last to the first: the pool releases the script objects it
    // holds while the assembly manager and the object environment still exist.
    ObjectModelEnvironment m_Environment{&RegisterClasses};
    BridgeTestAssembly::ScopedAssemblyManager m_AssemblyManager;
    FrameDriver m_Frames;
    sr::PoolScope m_Pool;
    LogCapture m_Log;
};

// root (Listener) -> first (LoudListener) -> leaf (Listener); root -> asleep (own flag off, Listener).
struct Hierarchy
{
    Kolvi::GameObject* root;
    Kolvi::GameObject* first;
    Kolvi::GameObject* leaf;
    Kolvi::GameObject* asleep;
};

// Builds the tree drawn above. The Transform comes first on each object and the listener second,
// so tests can take the listener with GetComponentAtIndex(1).
class ScriptObjectHierarchyTest : public ScriptObjectBindingsTest
{
protected:
    ScriptObjectHierarchyTest()
    {
        m_Tree.root = &NewObject("root");
        m_Tree.first = &NewObject("first", m_Tree.root);
        m_Tree.leaf = &NewObject("leaf", m_Tree.first);
        // Attached after first, so a walk that goes down parent before children gives root, first,
        // leaf, asleep.
        m_Tree.asleep = &NewObject("asleep", m_Tree.root);
        AddScriptBehaviour(*m_Tree.root, Scripts::Listener::Class());
        AddScriptBehaviour(*m_Tree.first, Scripts::LoudListener::Class());
        AddScriptBehaviour(*m_Tree.leaf, Scripts::Listener::Class());
        AddScriptBehaviour(*m_Tree.asleep, Scripts::Listener::Class());
        // Just asleep's own flag goes off, while its parent stays active. It is the one object
        // that separates searches with inactive objects from those without.
        m_Tree.asleep->Deactivate(kNormalDeactivate);
    }
    Hierarchy m_Tree{};
};

TEST_F(ScriptObjectBindingsTest, EngineMadeObjectsGetOneTwinOfTheirNearestScriptClassThroughTheBridge)
{
    Kolvi::GameObject& gameObject = NewObject("engine made");
    ScriptingObjectPtr twin = GetOrCreateScriptingObject(&gameObject);
    ASSERT_NE(twin, nullptr);
    EXPECT_EQ(reinterpret_cast<sr::Object*>(twin)->GetClass(), &KolviEngine::GameObject::Class());
    // The second request has to give the same pointer. An engine object keeps one twin, so twins
    // can be compared by identity.
    EXPECT_EQ(GetOrCreateScriptingObject(&gameObject), twin);
    EXPECT_EQ(reinterpret_cast<KolviEngine::Object*>(twin)->m_InstanceID, gameObject.GetInstanceID());
    EXPECT_EQ(ToScriptObject(gameObject.QueryTransform())->GetClass(), &KolviEngine::Transform::Class());

    auto& scriptless = *CreateObject<UserBehaviour>(kMemBaseObject);
    EXPECT_EQ(GetOrCreateScriptingObject(&scriptless), nullptr) << "a behaviour without a script has no twin";
}

TEST_F(ScriptObjectBindingsTest, ScriptClassesMapToTheEngineClassTheyStandFor)
{
    struct Case
    {
        const char* name;
        const sr::ClassInfo* scriptClass;
        int32_t expected;
    };
    // A script class takes the ID of the engine class it stands for. Listener, LoudListener and
    // Settings share one ID, so the ID alone can't tell them apart and a search has to compare
    // script classes too. Classes outside the engine's object tree give -1.
    const Case cases[] = {
        {"an engine class", &KolviEngine::Transform::Class(), kClassID_Transform},
        {"the game object", &KolviEngine::GameObject::Class(), kClassID_GameObject},
        {"a script behaviour", &Scripts::Listener::Class(), kClassID_UserBehaviour},
        {"a script behaviour's subclass", &Scripts::LoudListener::Class(), kClassID_UserBehaviour},
        {"a scriptable object", &Scripts::Settings::Class(), kClassID_UserBehaviour},
        {"the object root", &KolviEngine::Object::Class(), kClassID_Object},
        {"a class outside the engine's objects", &sr::String::Class(), -1},
        {"no class", nullptr, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GetEngineClassIDForScriptClass(c.scriptClass), c.expected);
    }
}

TEST_F(ScriptObjectHierarchyTest, TypeSearchesKeepSceneObjectsOfTheType)
{
    Kolvi::GameObject& hidden = NewObject("hidden");
    // The object is active and of the searched type, so its hide flags alone have to keep it out
    // of both game-object searches.
    hidden.SetHideFlags(4);
    struct Case
    {
        const char* name;
        std::function<sr::Ref<sr::ArrayBase>()> call;
        // In instance-identifier order, as the search returns them.
        std::vector<Object*> expected;
    };
    Kolvi::GameObject& root = *m_Tree.root;
    Kolvi::GameObject& first = *m_Tree.first;
    Kolvi::GameObject& leaf = *m_Tree.leaf;
    // asleep is missing from the plain search because it is inactive, and the search with assets
    // brings it back. The listeners are taken from component index 1, behind the Transform at 0.
    const Case cases[] = {
        {"game objects of the scene: active ones",
         [&] { return Calls::Object_FindObjectsOfType(TypeOf<KolviEngine::GameObject>()); }, {&root, &first, &leaf}},
        {"assets too: inactive ones as well, hidden ones not",
         [&] { return Calls::Object_FindObjectsOfTypeIncludingAssets(TypeOf<KolviEngine::GameObject>()); },
         {&root, &first, &leaf, m_Tree.asleep}},
        {"a script class and its subclasses, on active objects",
         [&] { return Calls::Object_FindSceneObjectsOfType(TypeOf<Scripts::Listener>()); },
         {&root.GetComponentAtIndex(1), &first.GetComponentAtIndex(1), &leaf.GetComponentAtIndex(1)}},
        {"a script subclass alone", [&] { return Calls::Object_FindObjectsOfType(TypeOf<Scripts::LoudListener>()); },
         {&first.GetComponentAtIndex(1)}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<Object*> expected = c.expected;
        // The expected objects are sorted by identifier here instead of being listed in order, so
        // the test does not depend on how identifiers are handed out.
        std::sort(expected.begin(), expected.end(),
                  [](Object* a, Object* b) { return a->GetInstanceID() < b->GetInstanceID(); });
        Names expectedNames;
        for (Object* object : expected)
            expectedNames.push_back(OwnerName(reinterpret_cast<sr::Object*>(ToScriptObject(object))));
        EXPECT_EQ(OwnerNames(Kept(c.call())), expectedNames);
    }
    sr::ArrayBase* listeners = Kept(Calls::Object_FindObjectsOfType(TypeOf<Scripts::Listener>()));
    EXPECT_EQ(&listeners->ElementClass(), &Scripts::Listener::Class()) << "the array is of the searched type";

    // A type that can't be searched for gives null, not an empty array, and logs one message. A
    // missing type and a type outside the engine's objects have different texts.
    EXPECT_EQ(Kept(Calls::Object_FindObjectsOfType(nullptr)), nullptr);
    EXPECT_EQ(m_Log.CountMessage("FindAllObjectsOfType: Invalid Type"), 1u);
    EXPECT_EQ(Kept(Calls::Object_FindObjectsOfType(TypeOf<sr::String>())), nullptr);
    EXPECT_EQ(m_Log.CountMessage(
                  "FindAllObjectsOfType: The type has to be derived from KolviEngine.Object. Type is String."),
              1u);
}

TEST_F(ScriptObjectHierarchyTest, ComponentSearchesWalkTheHierarchyInTheirOrder)
{
    KolviEngine::GameObject* root = Twin(*m_Tree.root);
    KolviEngine::GameObject* leaf = Twin(*m_Tree.leaf);
    struct Case
    {
        const char* name;
        std::function<sr::Ref<sr::ArrayBase>()> call;
        Names expected;
    };
    // Leaves open just what the cases vary. With true as the third argument and no list, the
    // matches come back as an array; the list test further down passes false and a list instead.
    auto all = [](KolviEngine::GameObject* self, sr::Type* type, bool recursive, bool includeInactive, bool up) {
        return Calls::GameObject_GetComponentsInternal(self, type, true, recursive, includeInactive, up, nullptr);
    };
    // Downward walks give a parent before its children, upward walks start at the object and end
    // at the root. Asking for Behaviour finds each listener once, since a Transform is not a
    // Behaviour. The empty answer for Settings shows that script classes are compared, because its
    // engine class ID equals that of the listeners.
    const Case cases[] = {
        {"the object alone", [&] { return all(root, TypeOf<Scripts::Listener>(), false, false, false); }, {"root"}},
        {"children, active ones", [&] { return all(root, TypeOf<Scripts::Listener>(), true, false, false); },
         {"root", "first", "leaf"}},
        {"children, inactive too", [&] { return all(root, TypeOf<Scripts::Listener>(), true, true, false); },
         {"root", "first", "leaf", "asleep"}},
        {"by interface", [&] { return all(root, TypeOf<Scripts::IHearing>(), true, true, false); },
         {"root", "first", "leaf", "asleep"}},
        {"a script subclass", [&] { return all(root, TypeOf<Scripts::LoudListener>(), true, true, false); },
         {"first"}},
        {"an engine class", [&] { return all(root, TypeOf<KolviEngine::Transform>(), true, false, false); },
         {"root", "first", "leaf"}},
        {"parents", [&] { return all(leaf, TypeOf<Scripts::Listener>(), true, false, true); },
         {"leaf", "first", "root"}},
        {"an engine base class of script behaviours",
         [&] { return all(root, TypeOf<KolviEngine::Behaviour>(), true, true, false); },
         {"root", "first", "leaf", "asleep"}},
        {"a type nobody has", [&] { return all(root, TypeOf<Scripts::Settings>(), true, true, false); }, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OwnerNames(Kept(c.call())), c.expected);
    }

    struct SingleCase
    {
        const char* name;
        std::function<sr::Ref<KolviEngine::Object>()> call;
        std::string expected;
    };
    // A search for one component answers null when there is no match, it does not raise. By name,
    // the engine class goes by its bare name, Transform, and the script class is asked for with
    // its namespace, Tests.LoudListener.
    const SingleCase singles[] = {
        {"GetComponent by engine class", [&] { return Calls::GameObject_GetComponent(leaf, TypeOf<KolviEngine::Transform>()); }, "leaf"},
        {"GetComponent by a base script class",
         [&] { return Calls::GameObject_GetComponent(Twin(*m_Tree.first), TypeOf<Scripts::Listener>()); }, "first"},
        {"GetComponent of a missing type",
         [&] { return Calls::GameObject_GetComponent(leaf, TypeOf<Scripts::LoudListener>()); }, "null"},
        {"in children", [&] { return Calls::GameObject_GetComponentInChildren(Twin(*m_Tree.first), TypeOf<Scripts::Listener>(), false); }, "first"},
        {"in parents", [&] { return Calls::GameObject_GetComponentInParent(leaf, TypeOf<Scripts::LoudListener>()); }, "first"},
        {"by engine class name", [&] { return Calls::Component_GetComponent(TransformTwin(*m_Tree.leaf), Text("Transform")); }, "leaf"},
        {"by script class name", [&] { return Calls::Component_GetComponent(TransformTwin(*m_Tree.first), Text("Tests.LoudListener")); }, "first"},
        {"by an unknown name", [&] { return Calls::Component_GetComponent(TransformTwin(*m_Tree.leaf), Text("Nope")); }, "null"},
        {"by an empty name", [&] { return Calls::Component_GetComponent(TransformTwin(*m_Tree.leaf), Text("")); }, "null"},
    };
    for (const SingleCase& c : singles)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OwnerName(Kept(c.call())), c.expected);
    }
}

TEST_F(ScriptObjectHierarchyTest, ADownwardSearchFromAnInactiveObjectStillSearchesItAndItsSelfActiveChildren)
{
    // With root switched off, nothing in the tree is active in the hierarchy, but first and leaf
    // keep their own flags on. The downward search takes its start object regardless and judges
    // the children by their own flags, so just asleep drops out.
    m_Tree.root->Deactivate(kNormalDeactivate);
    sr::Object* found = Kept(Calls::GameObject_GetComponentsInternal(
        Twin(*m_Tree.root), TypeOf<Scripts::Listener>(), true, true, false, false, nullptr));
    EXPECT_EQ(OwnerNames(static_cast<sr::ArrayBase*>(found)), (Names{"root", "first", "leaf"}));
    // The upward search asks for activity in the hierarchy instead. leaf, first and root all fail
    // that, and the answer is an empty array, not null.
    sr::Object* upwards = Kept(Calls::GameObject_GetComponentsInternal(
        Twin(*m_Tree.leaf), TypeOf<Scripts::Listener>(), true, true, false, true, nullptr));
    EXPECT_EQ(OwnerNames(static_cast<sr::ArrayBase*>(upwards)), Names{}) << "the inactive chain is skipped to the root";
}

TEST_F(ScriptObjectHierarchyTest, SearchesIntoAListReuseItsArrayWhenItIsLongEnough)
{
    using ComponentList = sr::List<sr::Ref<KolviEngine::Component>>;
    // Eight null entries give the list an array that is longer than the four matches to come.
    sr::Ref<ComponentList> list = sr::New<ComponentList>();
    for (int i = 0; i < 8; ++i)
        list->Add(nullptr);
    auto* const eightSlots = list->_items.Get();
    const int32_t version = list->_version;

    // Inactive objects are included, so root, first, leaf and asleep match: four entries go into
    // an array with room for eight.
    Calls::GameObject_GetComponentsInternal(Twin(*m_Tree.root), TypeOf<Scripts::Listener>(), false, true, true,
                                            false, list.Get());
    EXPECT_EQ(list->Count(), 4);
    EXPECT_EQ(list->_items.Get(), eightSlots) << "a long enough array stays";
    // The version moves by one for the whole refill, not by one for each entry. As in the .NET
    // list, a changed version is how a running enumeration notices the change.
    EXPECT_EQ(list->_version, version + 1);
    // Slots 4 to 7 lie beyond the count and must not hold a stray component.
    for (int i = 4; i < 8; ++i)
        EXPECT_EQ((*list->_items)[uintptr_t(i)].Get(), nullptr) << i;

    // leaf already has one listener, and nine more make ten. That is more than the eight slots
    // hold, so the array has to be replaced, by one of exactly ten and not of a rounded-up size.
    for (int extra = 0; extra < 9; ++extra)
        AddScriptBehaviour(*m_Tree.leaf, Scripts::Listener::Class());
    Calls::Component_GetComponentsForListInternal(TransformTwin(*m_Tree.leaf), TypeOf<Scripts::IHearing>(),
                                                  list.Get());
    EXPECT_EQ(list->Count(), 10);
    EXPECT_EQ(list->_items->Count(), 10) << "a short array is replaced by one of the match count";
    EXPECT_EQ(OwnerName((*list->_items)[9].Get()), "leaf");

    Calls::Component_GetComponentsForListInternal(TransformTwin(*m_Tree.leaf), TypeOf<Scripts::Settings>(),
                                                  list.Get());
    EXPECT_EQ(list->Count(), 0) << "no match fills the list with nothing";
}

// The event handlers of a type: its components on the first object active in the hierarchy that
// has any, from the start up when the parents are searched, a behaviour only while enabled, in
// component order.
TEST_F(ScriptObjectHierarchyTest, EventHandlersAreTheEnabledComponentsOfTheFirstActiveObjectWithAny)
{
    using ComponentList = sr::List<sr::Ref<KolviEngine::Component>>;
    // leaf now carries Listener, Listener and LoudListener in component order. This middle one is
    // disabled below to show that it drops out while its neighbours keep their order.
    UserBehaviour& second = AddScriptBehaviour(*m_Tree.leaf, Scripts::Listener::Class());
    AddScriptBehaviour(*m_Tree.leaf, Scripts::LoudListener::Class());
    const sr::Ref<ComponentList> handlers = sr::New<ComponentList>();
    Names found;
    // Returns the owner of the answered object and leaves the handlers in found as owner:class, so
    // one call checks both results. The same list serves all the calls, so entries left over from
    // an earlier search would show.
    auto find = [&](Kolvi::GameObject& start, sr::Type* type, bool parents) {
        const std::string owner =
            OwnerName(Kept(Calls::GameObject_FindEventHandlers(Twin(start), type, parents, handlers.Get())));
        found.clear();
        for (const sr::Ref<KolviEngine::Component>& handler : *handlers)
            found.push_back(OwnerName(handler.Get()) + ":" + handler->GetClass()->name);
        return owner;
    };

    EXPECT_EQ(find(*m_Tree.leaf, TypeOf<Scripts::IHearing>(), false), "leaf");
    EXPECT_EQ(found, (Names{"leaf:Listener", "leaf:Listener", "leaf:LoudListener"}));
    second.SetEnabled(false);
    EXPECT_EQ(find(*m_Tree.leaf, TypeOf<Scripts::IHearing>(), false), "leaf");
    EXPECT_EQ(found, (Names{"leaf:Listener", "leaf:LoudListener"})) << "a disabled behaviour is passed over";
    // Parents may be searched here, but the walk stops at leaf because leaf has a match. The
    // LoudListener on first is not added to it.
    EXPECT_EQ(find(*m_Tree.leaf, TypeOf<Scripts::LoudListener>(), true), "leaf");
    EXPECT_EQ(found, Names{"leaf:LoudListener"}) << "script behaviours of another class are passed over";
    EXPECT_EQ(find(*m_Tree.first, TypeOf<KolviEngine::Transform>(), false), "first");
    EXPECT_EQ(found, Names{"first:Transform"}) << "an engine class";

    // An inactive leaf is passed over. With parents the walk goes on to first, whose LoudListener
    // counts as IHearing through its base class; without parents nothing is left to ask.
    m_Tree.leaf->Deactivate(kNormalDeactivate);
    EXPECT_EQ(find(*m_Tree.leaf, TypeOf<Scripts::IHearing>(), false), "null");
    EXPECT_EQ(found, Names{}) << "an inactive object has none; the list is emptied";
    EXPECT_EQ(find(*m_Tree.leaf, TypeOf<Scripts::IHearing>(), true), "first");
    EXPECT_EQ(found, Names{"first:LoudListener"});
    // asleep is inactive itself, so its parent root answers although asleep has a listener.
    EXPECT_EQ(find(*m_Tree.asleep, TypeOf<Scripts::IHearing>(), true), "root");
    EXPECT_EQ(find(*m_Tree.first, TypeOf<Scripts::Settings>(), true), "null");
    EXPECT_EQ(found, Names{});

    EXPECT_EQ(OwnerName(Kept(Calls::GameObject_FindEventHandlers(Twin(*m_Tree.first), TypeOf<Scripts::IHearing>(),
                                                                 true, nullptr))),
              "first")
        << "without a list only the object is answered";
    // The two missing arguments raise different classes: no type is a bad argument, no game object
    // a null reference.
    EXPECT_EQ(sr::RaisedClassName([&] { Calls::GameObject_FindEventHandlers(Twin(*m_Tree.first), nullptr, true, nullptr); }),
              "System.ArgumentException");
    EXPECT_EQ(sr::RaisedClassName([&] {
                  Calls::GameObject_FindEventHandlers(nullptr, TypeOf<Scripts::IHearing>(), true, nullptr);
              }),
              "System.NullReferenceException");
}

TEST_F(ScriptObjectHierarchyTest, TheComponentSetVersionIsTheObjectsAndChangesWithItsList)
{
    // A version can stand for a remembered component list only if it changes when a component is
    // added and differs from that of other objects. Both are checked here.
    const int64_t before = Calls::Component_GetComponentSetVersion(TransformTwin(*m_Tree.leaf));
    EXPECT_EQ(before, int64_t(m_Tree.leaf->GetComponentSetVersion()));
    EXPECT_NE(before, Calls::Component_GetComponentSetVersion(TransformTwin(*m_Tree.first))) << "another object's";
    AddScriptBehaviour(*m_Tree.leaf, Scripts::Listener::Class());
    EXPECT_NE(Calls::Component_GetComponentSetVersion(TransformTwin(*m_Tree.leaf)), before);
    EXPECT_EQ(sr::RaisedClassName([] { Calls::Component_GetComponentSetVersion(nullptr); }),
              "System.NullReferenceException");
}

TEST_F(ScriptObjectHierarchyTest, TheHierarchyStateVersionIsTheEnginesAndMovesWhenAScriptClassIsBound)
{
    const int64_t before = Calls::GameObject_GetHierarchyStateVersion();
    EXPECT_EQ(before, int64_t(Kolvi::GetHierarchyStateVersion()));
    // Adding a behaviour moves the version. The value is taken again afterwards, so that the
    // change of class below is measured by itself.
    UserBehaviour& behaviour = AddScriptBehaviour(*m_Tree.leaf, Scripts::Listener::Class());
    const int64_t added = Calls::GameObject_GetHierarchyStateVersion();
    EXPECT_GT(added, before);
    // Which event handlers an object has depends on its behaviours' script classes.
    behaviour.SetClass(&Scripts::LoudListener::Class(), nullptr);
    EXPECT_EQ(behaviour.GetScriptClass(), &Scripts::LoudListener::Class());
    EXPECT_GT(Calls::GameObject_GetHierarchyStateVersion(), added);
    const int64_t bound = Calls::GameObject_GetHierarchyStateVersion();
    // A name affects neither activity nor components, so the version has to stay. If it moved
    // here, results remembered under it would be thrown away for nothing.
    m_Tree.leaf->SetName("renamed");
    EXPECT_EQ(Calls::GameObject_GetHierarchyStateVersion(), bound);
}

TEST_F(ScriptObjectHierarchyTest, AComponentAnswersItsObjectsActiveStateInTheHierarchyInOneCall)
{
    auto activeInOneCall = [](Kolvi::GameObject& gameObject) {
        return Calls::Component_IsGameObjectActiveInHierarchy(TransformTwin(gameObject));
    };
    EXPECT_TRUE(activeInOneCall(*m_Tree.leaf));
    EXPECT_FALSE(activeInOneCall(*m_Tree.asleep));
    // leaf keeps its own flag on while its parent goes off. The two states now differ, and the
    // call has to give the one of the hierarchy.
    m_Tree.first->Deactivate(kNormalDeactivate);
    EXPECT_FALSE(activeInOneCall(*m_Tree.leaf)) << "its parent is inactive";
    EXPECT_TRUE(m_Tree.leaf->IsSelfActive());
    // The single call must agree with the longer way through the game object, here in the case
    // where the own flag and the hierarchy disagree.
    EXPECT_EQ(activeInOneCall(*m_Tree.leaf), Calls::GameObject_get_activeInHierarchy(Twin(*m_Tree.leaf)));
    m_Tree.first->Activate();
    EXPECT_TRUE(activeInOneCall(*m_Tree.leaf));
    EXPECT_EQ(sr::RaisedClassName([] { Calls::Component_IsGameObjectActiveInHierarchy(nullptr); }),
              "System.NullReferenceException");
}

TEST_F(ScriptObjectHierarchyTest, TheFastPathWritesTheCallersVariable)
{
    // A filler that is not null, so a call that wrote nothing would be noticed. It points to no
    // script object, so the call has to overwrite it without treating it as one.
    sr::Object* variable = reinterpret_cast<sr::Object*>(this);
    // The calls are given the address one pointer past the variable and write into the slot before
    // it. With eight-byte pointers, a variable at 0x1000 is passed as 0x1008.
    auto end = [&] { return sr::IntPtr(reinterpret_cast<intptr_t>(&variable + 1)); };
    Calls::GameObject_GetComponentFastPath(Twin(*m_Tree.leaf), TypeOf<Scripts::Listener>(), end());
    EXPECT_EQ(OwnerName(variable), "leaf");
    Calls::Component_GetComponentFastPath(TransformTwin(*m_Tree.first), TypeOf<KolviEngine::Transform>(), end());
    EXPECT_EQ(OwnerName(variable), "first");
    sr::Object* const firstAnswer = variable;
    Calls::Component_GetComponentFastPath(TransformTwin(*m_Tree.first), TypeOf<KolviEngine::Transform>(), end());
    EXPECT_EQ(variable, firstAnswer) << "an engine component keeps its one twin";

    EXPECT_EQ(sr::RaisedClassName([&] { Calls::GameObject_GetComponentFastPath(nullptr, TypeOf<KolviEngine::Transform>(), end()); }),
              "System.NullReferenceException");
    EXPECT_EQ(variable, nullptr) << "the variable is cleared before the exception";

    // Object, type and address are all missing here, and the message is the one about the address.
    // It is therefore checked first, before anything could be written through it.
    for (auto fastPath : {+[](sr::IntPtr at) { Calls::GameObject_GetComponentFastPath(nullptr, nullptr, at); },
                          +[](sr::IntPtr at) { Calls::Component_GetComponentFastPath(nullptr, nullptr, at); }})
    {
        std::string addressMessage;
        EXPECT_EQ(sr::RaisedClassName([&] { fastPath(sr::IntPtr{}); }, &addressMessage),
                  "System.NullReferenceException");
        EXPECT_EQ(addressMessage, "result variable address is null") << "a zero address names no variable";
    }

    std::string message;
    EXPECT_EQ(sr::RaisedClassName([&] { Calls::GameObject_GetComponent(Twin(*m_Tree.leaf), nullptr); }, &message),
              "System.ArgumentException");
    EXPECT_EQ(message, "Type cannot be null.");
}

TEST_F(ScriptObjectHierarchyTest, MessagesReachTheScriptBehavioursOfTheirWalk)
{
    // The message calls take a plain object; Hear casts it back to a string.
    auto word = [](const char* text) { return static_cast<sr::Object*>(Text(text)); };
    struct Case
    {
        const char* name;
        std::function<void()> send;
        Names expected;
    };
    // Broadcasts reach a parent before its children and leave out asleep, and upward messages run
    // from the start to the root. A different letter as the value in each case shows that a
    // recorded message belongs to the case being checked.
    const Case cases[] = {
        {"one game object", [&] { Calls::GameObject_SendMessage(Twin(*m_Tree.first), Text("Hear"), word("a"), {}); },
         {"first:Hear(a)"}},
        {"from a component", [&] { Calls::Component_SendMessage(TransformTwin(*m_Tree.leaf), Text("Hear"), word("e"), {}); },
         {"leaf:Hear(e)"}},
        {"down the active subtree",
         [&] { Calls::GameObject_BroadcastMessage(Twin(*m_Tree.root), Text("Hear"), word("b"), {}); },
         {"root:Hear(b)", "first:Hear(b)", "leaf:Hear(b)"}},
        {"from a component down",
         [&] { Calls::Component_BroadcastMessage(TransformTwin(*m_Tree.first), Text("Hear"), word("c"), {}); },
         {"first:Hear(c)", "leaf:Hear(c)"}},
        {"up to the root",
         [&] { Calls::Component_SendMessageUpwards(TransformTwin(*m_Tree.leaf), Text("Hear"), word("d"), {}); },
         {"leaf:Hear(d)", "first:Hear(d)", "root:Hear(d)"}},
        {"an inactive object receives nothing",
         [&] { Calls::GameObject_SendMessage(Twin(*m_Tree.asleep), Text("Hear"), word("f"), {}); }, {}},
        {"nobody has the method", [&] { Calls::GameObject_BroadcastMessage(Twin(*m_Tree.root), Text("Nope"), nullptr, {}); },
         {}},
    };
    // Messages logged while the tree was built must not count, because the loop after the cases
    // fails on whatever was logged. A name that no behaviour has must thus pass quietly too.
    m_Log.Clear();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Scripts::g_Heard.clear();
        c.send();
        EXPECT_EQ(Scripts::g_Heard, c.expected);
    }
    for (const CapturedLogMessage& logged : m_Log.GetMessages())
        ADD_FAILURE() << "logged: " << logged.message;

    EXPECT_EQ(sr::RaisedClassName([&] { Calls::GameObject_SendMessage(nullptr, Text("Hear"), nullptr, {}); }),
              "System.NullReferenceException");
}

TEST_F(ScriptObjectHierarchyTest, MessageNamesAreToldApartByTheirWholeTextHoweverManyThereAre)
{
    // Far more distinct names than are kept converted, each sent twice; then the receiver's own.
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 200; ++i)
            Calls::GameObject_SendMessage(Twin(*m_Tree.first), Text(("Hea" + std::to_string(i)).c_str()), nullptr, {});
    // Hea0 to Hea199 share their first three letters with Hear, so a lookup that mixed names up by
    // a prefix or a reused entry could have called it.
    EXPECT_EQ(Scripts::g_Heard, Names{}) << "no receiver has any of these";
    // Heat differs in its last letter, Hea is shorter and HearX is longer. Just one of the four
    // names may arrive.
    for (const char* name : {"Heat", "Hear", "Hea", "HearX"})
        Calls::GameObject_SendMessage(Twin(*m_Tree.first), Text(name), Text("z"), {});
    EXPECT_EQ(Scripts::g_Heard, Names{"first:Hear(z)"});
}

TEST_F(ScriptObjectHierarchyTest, AReceiverThatDestroysItsGameObjectEndsTheDelivery)
{
    // leaf now has two listeners. The first destroys the game object while the message is still
    // being delivered, so the walk must not go on to the second, which is gone with it.
    AddScriptBehaviour(*m_Tree.leaf, Scripts::Listener::Class());
    Scripts::g_LeavingObject = "leaf";
    // The identifier is taken beforehand because the object's pointer is no longer valid after the
    // send.
    const int32_t leafID = m_Tree.leaf->GetInstanceID();
    Calls::GameObject_SendMessage(Twin(*m_Tree.leaf), Text("Leave"), nullptr, {});
    EXPECT_EQ(Scripts::g_Heard, Names{"leaf:Leave"}) << "the second behaviour of the destroyed object hears nothing";
    EXPECT_EQ(LookUpLiveObject(leafID), nullptr);
}

TEST_F(ScriptObjectBindingsTest, AddComponentAddsScriptBehavioursAndRefusesWhatIsNoEngineComponent)
{
    Kolvi::GameObject& gameObject = NewObject("host");
    KolviEngine::GameObject* twin = Twin(gameObject);
    // The Transform is already there, so a successful call brings the component count to 2.
    KolviEngine::Object* added = Kept(sr::Ref<KolviEngine::Object>(
        Calls::GameObject_Internal_AddComponentWithType(twin, TypeOf<Scripts::LoudListener>())));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->GetClass(), &Scripts::LoudListener::Class());
    EXPECT_EQ(gameObject.GetComponentCount(), 2);
    // Adding by type starts from a class and not from a script asset, so the assembly manager must
    // be able to give one for the class afterwards.
    EXPECT_NE(GetAssemblyManager().FindScriptByClass(&Scripts::LoudListener::Class()), nullptr)
        << "the class gets its script asset";
    Calls::GameObject_SendMessage(twin, Text("Hear"), Text("hi"), {});
    EXPECT_EQ(Scripts::g_Heard, Names{"host:Hear(hi)"});

    struct Refusal
    {
        const char* name;
        sr::Type* type;
        const char* message;
    };
    // A refusal answers null, logs exactly one message and leaves the component count at 2. The
    // last case names an ordinary component type and is refused because the game object already
    // has its Transform.
    const Refusal refusals[] = {
        {"no type", nullptr, "AddComponent asking for invalid type"},
        {"not an engine type", TypeOf<sr::String>(), "AddComponent asking for \"String\" which is not a Kolvi engine type."},
        {"a second transform", TypeOf<KolviEngine::Transform>(),
         "Can't add component 'Transform' to host because such a component is already added to the game object!"},
    };
    for (const Refusal& refusal : refusals)
    {
        SCOPED_TRACE(refusal.name);
        m_Log.Clear();
        EXPECT_EQ(Kept(Calls::GameObject_Internal_AddComponentWithType(twin, refusal.type)),
                  nullptr);
        EXPECT_EQ(m_Log.CountMessage(refusal.message), 1u);
        EXPECT_EQ(m_Log.GetMessages().size(), 1u);
        EXPECT_EQ(gameObject.GetComponentCount(), 2);
    }
}

TEST_F(ScriptObjectBindingsTest, ABehaviourAddedByTypeIsCopiedWithItsScript)
{
    Kolvi::GameObject& gameObject = NewObject("host");
    KolviEngine::GameObject* twin = Twin(gameObject);
    ASSERT_NE(Kept(sr::Ref<KolviEngine::Object>(
                  Calls::GameObject_Internal_AddComponentWithType(twin, TypeOf<Scripts::LoudListener>()))),
              nullptr);
    // Cleared so that messages from adding the component are not blamed on the copy.
    m_Log.Clear();
    KolviEngine::Object* copy = Kept(Calls::Object_Internal_CloneSingle(twin));
    ASSERT_NE(copy, nullptr);
    auto& copied = RequireEngineObject<Kolvi::GameObject>(copy);
    ASSERT_EQ(copied.GetComponentCount(), 2);
    // Index 0 is the Transform and index 1 the copied behaviour. It must keep the script class but
    // have an instance of its own; if it shared the source's, both game objects would work on one
    // script object.
    auto& behaviour = static_cast<UserBehaviour&>(copied.GetComponentAtIndex(1));
    EXPECT_EQ(behaviour.GetScriptClass(), &Scripts::LoudListener::Class());
    ASSERT_NE(behaviour.GetInstance(), nullptr);
    EXPECT_NE(behaviour.GetInstance(), static_cast<UserBehaviour&>(gameObject.GetComponentAtIndex(1)).GetInstance());
    for (const CapturedLogMessage& logged : m_Log.GetMessages())
        ADD_FAILURE() << "logged while copying: " << logged.message;
}

TEST_F(ScriptObjectHierarchyTest, DestroyWithoutDelayDisablesBehavioursAtOnceAndDestroysInTheNextRun)
{
    struct Case
    {
        const char* name;
        float delay;
        // Behaviours of root and of its direct children disabled right after the call.
        bool disabledAtOnce;
        // Frames of 0.02 seconds after which it is still there, and after which it is gone.
        int framesAlive;
        int framesGone;
    };
    // Without a delay one frame is enough. Two seconds at 0.02 seconds a frame are 100 frames:
    // after 90, or 1.8 seconds, the object must still exist, and after 110, or 2.2 seconds, it
    // must be gone. Ten frames on either side leave room for rounding.
    const Case cases[] = {
        {"no delay", 0.0f, true, 0, 1},
        {"two seconds", 2.0f, false, 90, 110},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A case destroys its tree, so the next one needs a new one. Three levels are needed to
        // show how far the disabling reaches: the object and its direct children.
        Kolvi::GameObject& root = NewObject("doomed");
        Kolvi::GameObject& child = NewObject("child", &root);
        Kolvi::GameObject& grandchild = NewObject("grandchild", &child);
        UserBehaviour& own = AddScriptBehaviour(root, Scripts::Listener::Class());
        UserBehaviour& childs = AddScriptBehaviour(child, Scripts::Listener::Class());
        UserBehaviour& grandchilds = AddScriptBehaviour(grandchild, Scripts::Listener::Class());
        // The pointers are invalid once the destruction has run, so the checks after the frames go
        // by identifier.
        const int32_t rootID = root.GetInstanceID();

        Calls::Object_Destroy(Twin(root), c.delay);
        EXPECT_EQ(!own.GetEnabled(), c.disabledAtOnce);
        EXPECT_EQ(!childs.GetEnabled(), c.disabledAtOnce);
        EXPECT_TRUE(grandchilds.GetEnabled()) << "children of children are not visited";
        ASSERT_NE(LookUpLiveObject(rootID), nullptr) << "the destruction waits for the delayed-call run";
        int frame = 0;
        for (; frame < c.framesAlive; ++frame)
            m_Frames.RunFrame(0.02);
        EXPECT_NE(LookUpLiveObject(rootID), nullptr);
        EXPECT_EQ(!own.GetEnabled(), c.disabledAtOnce) << "a delayed destruction disables nothing before it";
        // frame goes on counting from the first loop, so framesGone is measured from the Destroy
        // call: with the delay, 20 more frames run here.
        for (; frame < c.framesGone; ++frame)
            m_Frames.RunFrame(0.02);
        EXPECT_EQ(LookUpLiveObject(rootID), nullptr);
    }
}

TEST_F(ScriptObjectBindingsTest, NullAndDestroyedObjectsAreAllowedWhereTheCallsSaySo)
{
    Kolvi::GameObject& gameObject = NewObject("gone");
    KolviEngine::GameObject* twin = Twin(gameObject);
    const int32_t instanceID = gameObject.GetInstanceID();
    EXPECT_TRUE(Calls::Object_DoesObjectWithInstanceIDExist(instanceID));
    // The engine object is destroyed and the script twin stays behind. The two lists below try
    // this leftover twin next to a plain null.
    DestroyObjectChecked(&gameObject);

    // Destroying an object, or keeping it over scene loads, quietly does nothing when there is no
    // object, whether the script passes null or a twin whose engine object is gone.
    const std::function<void()> allowed[] = {
        [] { Calls::Object_DestroyImmediate(nullptr, false); },
        [] { Calls::Object_DestroyImmediate(nullptr, true); },
        [&] { Calls::Object_DestroyImmediate(twin, false); },
        [] { Calls::Object_Destroy(nullptr, 0.0f); },
        [&] { Calls::Object_DestroyObject(twin, 1.0f); },
        [] { Calls::Object_DontDestroyOnLoad(nullptr); },
        [&] { Calls::Object_DontDestroyOnLoad(twin); },
    };
    for (size_t i = 0; i < std::size(allowed); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(sr::RaisedClassName(allowed[i]), "");
    }
    EXPECT_EQ(GetDelayedCallManager().GetQueuedCallCount(), 0u) << "nothing is queued for a missing object";
    EXPECT_FALSE(Calls::Object_DoesObjectWithInstanceIDExist(instanceID));
    EXPECT_FALSE(Calls::Object_DoesObjectWithInstanceIDExist(0));
    // A twin without its engine object describes itself as null and does not raise.
    EXPECT_EQ(Kept(Calls::Object_ToString(twin))->ToUtf8(), "null");

    // These calls need the engine object to give an answer, so null and a destroyed object both
    // raise.
    const std::function<void()> refused[] = {
        [] { Calls::Object_Internal_CloneSingle(nullptr); },
        [&] { Calls::Object_Internal_CloneSingle(twin); },
        [&] { Calls::Object_get_hideFlags(twin); },
        [&] { Calls::GameObject_GetComponent(twin, TypeOf<KolviEngine::Transform>()); },
        [&] { Calls::GameObject_Internal_AddComponentWithType(twin, TypeOf<Scripts::Listener>()); },
    };
    for (size_t i = 0; i < std::size(refused); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(sr::RaisedClassName(refused[i]), "System.NullReferenceException");
    }
}

TEST_F(ScriptObjectHierarchyTest, OnlyRootObjectsAndTheirComponentsSurviveSceneLoads)
{
    // The fixture has no scene manager, so the test makes one. The list of kept objects lives
    // there, and the manager is taken down again at the end.
    CreateRuntimeSceneManager();
    struct Case
    {
        const char* name;
        KolviEngine::Object* target;
        bool kept;
    };
    const Case cases[] = {
        {"a root game object", Twin(*m_Tree.root), true},
        {"a component of a root", TransformTwin(*m_Tree.root), true},
        {"a child", Twin(*m_Tree.leaf), false},
        {"no object", nullptr, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The list and the log are emptied so that a case is judged by its own call alone.
        GetRuntimeSceneManager()->ClearDontDestroyOnLoadList();
        m_Log.Clear();
        Calls::Object_DontDestroyOnLoad(c.target);
        const std::vector<int32_t>& kept = GetRuntimeSceneManager()->GetDontDestroyOnLoadList();
        // The list holds identifiers of game objects. For root's Transform it is root's identifier
        // that is stored, not the component's.
        EXPECT_EQ(kept, c.kept ? std::vector<int32_t>{m_Tree.root->GetInstanceID()} : std::vector<int32_t>{});
        const size_t warnings =
            m_Log.CountMessage("DontDestroyOnLoad only work for root GameObjects or components on root GameObjects.");
        // The warning is for an object that was refused. Passing null keeps nothing either, but
        // without a warning.
        EXPECT_EQ(warnings, c.target && !c.kept ? 1u : 0u);
    }
    DestroyRuntimeSceneManager();
}

TEST_F(ScriptObjectHierarchyTest, CopiesAreWholeHierarchiesNamedAsClones)
{
    Kolvi::GameObject& source = *m_Tree.first;
    // A position away from the origin, so a copy that lost its transform values would be noticed.
    source.QueryTransform()->SetLocalPosition(Vector3f(1, 2, 3));
    KolviEngine::Object* copy = Kept(Calls::Object_Internal_CloneSingle(Twin(source)));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, Twin(source));
    auto& copied = RequireEngineObject<Kolvi::GameObject>(copy);
    EXPECT_STREQ(copied.GetName(), "first(Clone)");
    EXPECT_EQ(copied.QueryTransform()->GetChildCount(), 1);
    EXPECT_EQ(copied.QueryTransform()->GetPosition(), source.QueryTransform()->GetPosition());
    // The child has to be copied along with its parent. Its name is unchanged, as just the top
    // object gets the (Clone) ending, and it must be a Transform other than the original leaf's.
    Transform& copiedChild = copied.QueryTransform()->GetChild(0);
    EXPECT_STREQ(copiedChild.GetGameObject().GetName(), "leaf");
    EXPECT_NE(&copiedChild, m_Tree.leaf->QueryTransform());
    EXPECT_EQ(copied.GetComponentCount(), source.GetComponentCount());

    KolviEngine::Vector3 position{5, 6, 7};
    // This quaternion has length 2. Scaled to unit length it is (0, 0, 0, 1), no rotation, so the
    // identity expected below shows that the call normalises what it is given.
    KolviEngine::Quaternion rotation{0, 0, 0, 2};
    KolviEngine::Object* placed = Kept(sr::Ref<KolviEngine::Object>(
        Calls::Object_INTERNAL_CALL_Internal_InstantiateSingle(TransformTwin(source), &position, &rotation)));
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->GetClass(), &KolviEngine::Transform::Class()) << "a component's copy is handed back";
    Transform& placedTransform = RequireEngineObject<Transform>(placed);
    EXPECT_EQ(placedTransform.GetPosition(), Vector3f(5, 6, 7));
    EXPECT_EQ(placedTransform.GetRotation(), Quaternionf::identity);
}

TEST_F(ScriptObjectHierarchyTest, DescriptionsFlagsAndPathsOfObjects)
{
    KolviEngine::GameObject* first = Twin(*m_Tree.first);
    struct DescriptionCase
    {
        KolviEngine::Object* object;
        const char* expected;
    };
    auto& loud = static_cast<UserBehaviour&>(m_Tree.first->GetComponentAtIndex(1));
    // A description is the name followed by the full class name in brackets. A component takes the
    // name of its game object, which is why the LoudListener is called first.
    const DescriptionCase descriptions[] = {
        {nullptr, "null"},
        {first, "first (KolviEngine.GameObject)"},
        {reinterpret_cast<KolviEngine::Object*>(loud.GetInstance()), "first (Tests.LoudListener)"},
    };
    for (const DescriptionCase& c : descriptions)
    {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(Kept(Calls::Object_ToString(c.object))->ToUtf8(), c.expected);
    }

    Calls::Object_set_hideFlags(first, KolviEngine::HideFlags(2));
    EXPECT_EQ(int32_t(Calls::Object_get_hideFlags(first)), 2);
    // Read from the engine object as well, to show that the flags are stored there and not just on
    // the twin.
    EXPECT_EQ(m_Tree.first->GetHideFlags(), 2u);

    // A leading slash ties the path to a root object: /root/first is found, but /first is not,
    // because first has a parent. root/asleep names an existing object and still gives null, as it
    // is inactive.
    const std::pair<const char*, const char*> paths[] = {
        {"root/first/leaf", "leaf"}, {"/root/first", "first"}, {"/first", "null"},
        {"root/asleep", "null"},     {"", "null"},             {"nowhere", "null"},
    };
    for (const auto& [path, expected] : paths)
    {
        SCOPED_TRACE(path);
        EXPECT_EQ(OwnerName(Kept(Calls::GameObject_Find(Text(path)))), expected);
    }
}

TEST_F(ScriptObjectBindingsTest, LookAtTurnsTheForwardAxisTowardsTheTarget)
{
    struct Case
    {
        const char* name;
        Vector3f target;
        Vector3f up;
        // The forward axis afterwards, or none when the rotation stays.
        Vector3f forward;
        bool unchanged;
    };
    // The object stands at (1, 0, 0), and the expected axis is the direction from there to the
    // target: (11, 0, 0) is ten units along x, which gives (1, 0, 0). In the third case that
    // direction is the up vector itself, so up can't settle the roll, yet the forward axis still
    // has to point at the target.
    const Case cases[] = {
        {"ahead to the right", Vector3f(11, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 0, 0), false},
        {"behind", Vector3f(1, 0, -5), Vector3f(0, 1, 0), Vector3f(0, 0, -1), false},
        {"straight up along the up vector", Vector3f(1, 9, 0), Vector3f(0, 1, 0), Vector3f(0, 1, 0), false},
        {"the transform's own position", Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(), true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Kolvi::GameObject& gameObject = NewObject("looker");
        Transform& transform = *gameObject.QueryTransform();
        transform.SetPosition(Vector3f(1, 0, 0));
        // The start is tilted about three axes, so a call that did nothing would fail the cases
        // that turn, and the case that must not turn has a rotation that could visibly be lost.
        const Quaternionf before = EulerToQuaternion(Vector3f(0.3f, 0.2f, 0.1f), kRotationOrderZXY);
        transform.SetRotation(before);
        KolviEngine::Vector3 target = ToScriptVector3(c.target);
        KolviEngine::Vector3 up = ToScriptVector3(c.up);
        Calls::Transform_INTERNAL_CALL_LookAt(Twin<KolviEngine::Transform>(&transform), &target, &up);
        // The forward axis is the local z axis, taken here into world space.
        const Vector3f forward = transform.TransformDirection(Vector3f(0, 0, 1));
        // A target at the transform's own position gives no direction to turn to, so the axis is
        // compared with the one of the starting rotation.
        const Vector3f expected = c.unchanged ? RotateVectorByQuat(before, Vector3f(0, 0, 1)) : c.forward;
        EXPECT_NEAR(forward.x, expected.x, 1e-5f);
        EXPECT_NEAR(forward.y, expected.y, 1e-5f);
        EXPECT_NEAR(forward.z, expected.z, 1e-5f);
    }
}

} // namespace
