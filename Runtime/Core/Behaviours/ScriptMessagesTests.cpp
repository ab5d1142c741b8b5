/*
 * These tests drive twins, method searches and message delivery against a bridge double. The
 * fixture adds script behaviours with twins and builds child objects; a test puts an entry in
 * m_Actions to make a method destroy or change objects in the middle of a delivery. TakeLog then
 * gives the calls in order, so a missed, extra or reordered call fails the comparison. A derived
 * fixture sets up three linked classes for the searches.
 */
#include "Runtime/Core/Behaviours/ScriptMessages.h"

#include <functional>

#include "Runtime/Core/Behaviours/BehaviourTestSupport.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Testing/ScriptMessageBridgeDouble.h"
#include "Testing/ScriptingTwinDouble.h"

class ScriptMessagesTest : public BehaviourTest
{
protected:
    // A script behaviour with a twin, logging "<name>.<method>" for each method.
    UserBehaviour& AddScripted(GameObject& gameObject, const std::string& name, std::vector<std::string> methods)
    {
        UserBehaviour& behaviour = StandIn::AddScriptBehaviour(gameObject, MakeScript(name, 0, std::move(methods)));
        // The twin is set by hand because GetOrCreateScriptingObject makes none for a script
        // behaviour; without it a send passes the behaviour over.
        behaviour.SetScriptingObject(m_Twins.CreateTwin(&behaviour, behaviour.GetInstanceID()));
        m_Behaviours[name] = &behaviour;
        return behaviour;
    }
    GameObject& MakeChild(const char* name, GameObject& parent)
    {
        GameObject& child = CreateGameObject(name, {"Transform"});
        child.QueryTransform()->SetParent(parent.QueryTransform(), kLocalPositionStays);
        return child;
    }
    // Destroys a game object the fixture might also hold, so TearDown skips it.
    void Destroy(GameObject& gameObject)
    {
        m_GameObjects.erase(std::remove(m_GameObjects.begin(), m_GameObjects.end(), &gameObject), m_GameObjects.end());
        DestroyGameObjectHierarchy(gameObject);
    }

    ScriptingTwinDouble m_Twins;
    // Declared after m_Twins, as members are built in this order and the bridge takes m_Twins when
    // it is constructed.
    ScriptMessageBridgeDouble m_Bridge{m_Twins};
};

TEST_F(ScriptMessagesTest, ATwinIsMadeOnceOnFirstDemandAndBoundToItsObject)
{
    m_Bridge.AddScriptedClass(kClassID_GameObject);
    GameObject& gameObject = MakeGameObject("A");
    EXPECT_EQ(GetOrCreateScriptingObject(nullptr), nullptr);
    ScriptingObjectPtr twin = GetOrCreateScriptingObject(&gameObject);
    ASSERT_NE(twin, nullptr);
    EXPECT_EQ(gameObject.GetScriptingObject(), twin);
    EXPECT_EQ(m_Twins.GetTwin(twin).instanceID, gameObject.GetInstanceID());
    EXPECT_EQ(m_Twins.GetTwin(twin).nativePointer, &gameObject);
    EXPECT_EQ(m_Twins.GetLiveHandles().size(), 1u);
    EXPECT_EQ(GetOrCreateScriptingObject(&gameObject), twin);
    EXPECT_EQ(m_Bridge.GetCreatedTwinCount(), 1);
}

TEST_F(ScriptMessagesTest, ClassesWithoutAScriptingClassAndUnboundScriptBehavioursGetNoTwin)
{
    m_Bridge.AddScriptedClass(kClassID_GameObject);
    m_Bridge.AddScriptedClass(kClassID_Behaviour);
    GameObject& gameObject = MakeGameObject("A");
    // Only GameObject and Behaviour are registered, and a transform is neither, so the bridge has
    // nothing to create.
    EXPECT_EQ(GetOrCreateScriptingObject(gameObject.QueryTransform()), nullptr);
    UserBehaviour& behaviour = StandIn::AddScriptBehaviour(gameObject, MakeScript("S", 0));
    // Behaviour is registered, yet the class test in GetOrCreateScriptingObject returns before the
    // bridge is asked to create anything, which the created count of 0 confirms.
    EXPECT_EQ(GetOrCreateScriptingObject(&behaviour), nullptr);
    EXPECT_EQ(m_Bridge.GetCreatedTwinCount(), 0);
}

TEST_F(ScriptMessagesTest, ASubclassGetsTheTwinOfItsNearestScriptedBase)
{
    m_Bridge.AddScriptedClass(kClassID_Component);
    GameObject& gameObject = MakeGameObject("A");
    // Only Component is registered, so a twin for the transform shows that a base class was used.
    EXPECT_NE(GetOrCreateScriptingObject(gameObject.QueryTransform()), nullptr);
}

TEST_F(ScriptMessagesTest, BindingKeepsATwinTheObjectAlreadyHas)
{
    GameObject& gameObject = MakeGameObject("A");
    ScriptingObjectPtr first = m_Twins.CreateTwin(nullptr, 0);
    ScriptingObjectPtr second = m_Twins.CreateTwin(nullptr, 0);
    EXPECT_EQ(BindScriptingObject(first, gameObject), first);
    // The second bind returns before it writes anything, so the unused twin keeps its null address
    // and only the first one has a live handle.
    EXPECT_EQ(BindScriptingObject(second, gameObject), first);
    EXPECT_EQ(m_Twins.GetTwin(second).nativePointer, nullptr);
    EXPECT_EQ(m_Twins.GetLiveHandles().size(), 1u);
}

TEST_F(ScriptMessagesTest, SendCallsTheMethodOnEachScriptBehaviourWithATwinInComponentOrder)
{
    GameObject& gameObject = MakeGameObject("A");
    AddScripted(gameObject, "First", {"OnHit"});
    AddScript("Elsewhere", 0, {"OnHit"});
    // Having the method is not enough: this behaviour has no twin, so the send skips it before any
    // lookup.
    StandIn::AddScriptBehaviour(gameObject, MakeScript("NoTwin", 0, {"OnHit"}));
    AddScripted(gameObject, "WithoutMethod", {"Update"});
    AddScripted(gameObject, "Second", {"OnHit"});
    EXPECT_TRUE(SendMessageToBehaviours(gameObject, "OnHit", nullptr));
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"First.OnHit", "Second.OnHit"}));
    EXPECT_FALSE(SendMessageToBehaviours(gameObject, "OnMiss", nullptr));
}

TEST_F(ScriptMessagesTest, TheArgumentReachesTheMethod)
{
    GameObject& gameObject = MakeGameObject("A");
    AddScripted(gameObject, "S", {});
    ScriptingObjectPtr received = nullptr;
    // The method is put in after the behaviour exists and is still found, because the lookup
    // happens at send time.
    m_Scripts.back().methods["Take"] = [&received](UserBehaviour&, ScriptingObjectPtr argument) { received = argument; };
    ScriptingObjectPtr argument = m_Twins.CreateTwin(nullptr, 0);
    EXPECT_TRUE(SendMessageToBehaviours(gameObject, "Take", argument));
    EXPECT_EQ(received, argument);
}

TEST_F(ScriptMessagesTest, AnInactiveGameObjectReceivesNothing)
{
    GameObject& gameObject = MakeGameObject("A");
    AddScripted(gameObject, "S", {"OnHit"});
    gameObject.Deactivate(kNormalDeactivate);
    EXPECT_FALSE(SendMessageToBehaviours(gameObject, "OnHit", nullptr));
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(ScriptMessagesTest, AMethodThatDestroysItsGameObjectEndsTheDeliveryWithTrue)
{
    // Made with CreateGameObject because the action destroys it during the test, so the fixture
    // must not be left holding it.
    GameObject& gameObject = CreateGameObject("Doomed", {"Transform"});
    AddScripted(gameObject, "Destroyer", {"OnHit"});
    AddScripted(gameObject, "Later", {"OnHit"});
    m_Actions["Destroyer.OnHit"] = [](UserBehaviour& self) { DestroyGameObjectHierarchy(self.GetGameObject()); };
    // The result is true because the destroying call itself counts; the walk ends before Later,
    // which has gone with its object.
    EXPECT_TRUE(SendMessageToBehaviours(gameObject, "OnHit", nullptr));
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"Destroyer.OnHit"}));
}

// The object keeps its list of scripts between sends; a method that changes the components is
// followed by component index over the components as they are after it.
TEST_F(ScriptMessagesTest, ASendCallsDisabledScriptsAndFollowsTheComponentsAMethodChanges)
{
    struct Case
    {
        const char* name;
        std::function<void(GameObject&)> change;
        std::vector<std::string> expected;
    };
    // Each change runs inside Second's method, at component index 2, since the transform has 0 and
    // First has 1. The walk then goes on at index 3, so an added script at index 4 is still
    // reached.
    const std::vector<Case> cases = {
        {"nothing changed", nullptr, {"First.OnHit", "Second.OnHit", "Third.OnHit"}},
        {"a script added is called in the same send",
         [this](GameObject& gameObject) { AddScripted(gameObject, "Added", {"OnHit"}); },
         {"First.OnHit", "Second.OnHit", "Third.OnHit", "Added.OnHit"}},
        {"a later script removed is not called",
         [this](GameObject& gameObject) {
             gameObject.RemoveComponentAtIndex(gameObject.GetComponentIndex(m_Behaviours["Third"]));
         },
         {"First.OnHit", "Second.OnHit"}},
        {"an earlier one removed: the walk goes on one index past the caller's",
         [this](GameObject& gameObject) {
             // Second moves to index 1 and Third to 2, but the walk goes on at 3, so Third is
             // missed.
             gameObject.RemoveComponentAtIndex(gameObject.GetComponentIndex(m_Behaviours["First"]));
         },
         {"First.OnHit", "Second.OnHit"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GameObject& gameObject = CreateGameObject(c.name, {"Transform"});
        AddScripted(gameObject, "First", {"OnHit"});
        // Disabled, yet expected in every log: a send does not look at the enabled state.
        AddScripted(gameObject, "Second", {"OnHit"}).SetEnabled(false);
        AddScripted(gameObject, "Third", {"OnHit"});
        // The list is made again only for another component set: the set it was made for stays.
        const uint64_t listedSet = gameObject.GetComponentSetVersion();
        EXPECT_FALSE(SendMessageToBehaviours(gameObject, "OnMiss", nullptr));
        EXPECT_EQ(gameObject.GetComponentSetVersion(), listedSet) << "kept between sends";
        EXPECT_EQ(gameObject.GetScriptBehaviours().size(), 3u);
        m_Actions["Second.OnHit"] = [&gameObject, &c](UserBehaviour&) {
            // The first case holds an empty function, and calling that would throw.
            if (c.change)
                c.change(gameObject);
        };
        EXPECT_TRUE(SendMessageToBehaviours(gameObject, "OnHit", nullptr));
        EXPECT_EQ(TakeLog(), c.expected);
        // The action refers to this round's game object and case, so it must not stay for the next
        // round.
        m_Actions.clear();
    }
}

TEST_F(ScriptMessagesTest, ABroadcastReachesTheSubtreeAndSkipsAChildDestroyedOnTheWay)
{
    GameObject& root = MakeGameObject("Root");
    GameObject& doomed = MakeChild("Doomed", root);
    GameObject& grandChild = MakeChild("GrandChild", doomed);
    GameObject& sibling = MakeChild("Sibling", root);
    AddScripted(root, "Root", {"Ping"});
    AddScripted(doomed, "Doomed", {"Ping"});
    AddScripted(grandChild, "GrandChild", {"Ping"});
    AddScripted(sibling, "Sibling", {"Ping"});
    // Destroys Doomed together with GrandChild. The inner broadcast finds Doomed gone and returns,
    // and the outer one goes on to Sibling, whose identifier it had already collected.
    m_Actions["Doomed.Ping"] = [](UserBehaviour& self) { DestroyGameObjectHierarchy(self.GetGameObject()); };
    EXPECT_TRUE(BroadcastToBehaviours(root, "Ping", nullptr));
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"Root.Ping", "Doomed.Ping", "Sibling.Ping"}));
}

TEST_F(ScriptMessagesTest, ABroadcastFromAnInactiveGameObjectReachesNobody)
{
    GameObject& root = MakeGameObject("Root");
    GameObject& child = MakeChild("Child", root);
    AddScripted(root, "Root", {"Ping"});
    AddScripted(child, "Child", {"Ping"});
    // Only the root is deactivated. The broadcast still visits the child, which gets nothing
    // because its parent's state makes it inactive as well.
    root.Deactivate(kNormalDeactivate);
    EXPECT_FALSE(BroadcastToBehaviours(root, "Ping", nullptr));
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(ScriptMessagesTest, ABroadcastWhoseMethodDestroysTheRootStopsThere)
{
    GameObject& root = CreateGameObject("Root", {"Transform"});
    AddScripted(MakeChild("Child", root), "Child", {"Ping"});
    AddScripted(root, "Root", {"Ping"});
    // The child is destroyed with the root, so the broadcast has to return before it asks for the
    // root's transform.
    m_Actions["Root.Ping"] = [](UserBehaviour& self) { DestroyGameObjectHierarchy(self.GetGameObject()); };
    EXPECT_TRUE(BroadcastToBehaviours(root, "Ping", nullptr));
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"Root.Ping"}));
}

TEST_F(ScriptMessagesTest, SendMessageUpwardsWalksFromTheObjectToTheRoot)
{
    GameObject& root = MakeGameObject("Root");
    GameObject& middle = MakeChild("Middle", root);
    GameObject& leaf = MakeChild("Leaf", middle);
    AddScripted(root, "Root", {"Ping"});
    // Middle lacks the method, and the walk must still pass through it to Root.
    AddScripted(middle, "Middle", {"Other"});
    AddScripted(leaf, "Leaf", {"Ping"});
    EXPECT_TRUE(SendMessageUpwards(leaf, "Ping", nullptr));
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"Leaf.Ping", "Root.Ping"}));
    EXPECT_FALSE(SendMessageUpwards(middle, "Missing", nullptr));
}

TEST_F(ScriptMessagesTest, SendMessageUpwardsStopsWhenACallDestroysTheAncestorsOnTheWay)
{
    GameObject& root = CreateGameObject("Root", {"Transform"});
    GameObject& leaf = MakeChild("Leaf", root);
    AddScripted(root, "Root", {"Ping"});
    AddScripted(leaf, "Leaf", {"Ping"});
    // Leaf is destroyed with its root, so its identifier leads nowhere after the call and the walk
    // ends without reading a parent.
    m_Actions["Leaf.Ping"] = [&root](UserBehaviour&) { DestroyGameObjectHierarchy(root); };
    EXPECT_TRUE(SendMessageUpwards(leaf, "Ping", nullptr));
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"Leaf.Ping"}));
}

// Three classes in a chain: RoomPanel derives from ListPanel, and that from PanelBase. Refresh is
// in both PanelBase and ListPanel, Show only in PanelBase, and RoomPanel has no methods, so the
// method found tells where a search stopped.
class ScriptMethodSearchTest : public ScriptMessagesTest
{
protected:
    void SetUp() override
    {
        m_Base = &m_Bridge.AddClass("Game.dll", "Hall", "PanelBase", nullptr);
        m_Base->methods.push_back({"Show", 0});
        m_Base->methods.push_back({"Refresh", 1});
        m_Middle = &m_Bridge.AddClass("Game.dll", "Hall", "ListPanel", m_Base);
        m_Middle->passesSkipTest = true;
        m_Middle->methods.push_back({"Refresh", 0});
        m_Leaf = &m_Bridge.AddClass("Game.dll", "Hall", "RoomPanel", m_Middle);
        m_Leaf->passesSkipTest = true;
    }
    static ScriptingClassPtr H(const ScriptMessageBridgeDouble::Class* scriptClass)
    {
        return ScriptMessageBridgeDouble::Handle(*scriptClass);
    }

    ScriptMessageBridgeDouble::Class* m_Base = nullptr;
    ScriptMessageBridgeDouble::Class* m_Middle = nullptr;
    ScriptMessageBridgeDouble::Class* m_Leaf = nullptr;
};

TEST_F(ScriptMethodSearchTest, FindMethodLooksTheClassUpByItsThreeNames)
{
    EXPECT_EQ(FindMethod("Game.dll", "Hall", "PanelBase", "Refresh"), ScriptMessageBridgeDouble::Handle(m_Base->methods[1]));
    // The class name matches but the namespace does not, so the search fails at the class; with
    // Hide it fails at the method.
    EXPECT_EQ(FindMethod("Game.dll", "Lobby", "PanelBase", "Refresh"), nullptr);
    EXPECT_EQ(FindMethod("Game.dll", "Hall", "PanelBase", "Hide"), nullptr);
}

TEST_F(ScriptMethodSearchTest, TheHierarchySearchGoesUpUnlessKeptInTheClass)
{
    // RoomPanel has no Refresh, so the first match going up is ListPanel's, and PanelBase's is not
    // reached.
    EXPECT_EQ(FindMethodInHierarchy(H(m_Leaf), "Refresh", kSearchAnyMethod),
              ScriptMessageBridgeDouble::Handle(m_Middle->methods[0]));
    EXPECT_EQ(FindMethodInHierarchy(H(m_Leaf), "Show", kSearchAnyMethod), ScriptMessageBridgeDouble::Handle(m_Base->methods[0]));
    EXPECT_EQ(FindMethodInHierarchy(H(m_Leaf), "Show", kSearchOnlyThisClass), nullptr);
}

TEST_F(ScriptMethodSearchTest, TheSearchBelowStopsBeforeTheStopClass)
{
    // Show is only in the stop class, which is not searched; with a null stop class the same
    // search gets to it.
    EXPECT_EQ(FindMethodBelow("Show", H(m_Leaf), H(m_Base)), nullptr);
    EXPECT_EQ(FindMethodBelow("Refresh", H(m_Leaf), H(m_Base)), ScriptMessageBridgeDouble::Handle(m_Middle->methods[0]));
    EXPECT_EQ(FindMethodBelow("Show", H(m_Leaf), nullptr), ScriptMessageBridgeDouble::Handle(m_Base->methods[0]));
}

TEST_F(ScriptMethodSearchTest, SkippingWalksUpWhileTheClassTestHolds)
{
    // RoomPanel and ListPanel pass the test and PanelBase does not, so the walk ends there.
    EXPECT_EQ(SkipClassesWhile(H(m_Leaf), nullptr), H(m_Base));
    // ListPanel would pass, but the stop class ends the walk before it is tested.
    EXPECT_EQ(SkipClassesWhile(H(m_Leaf), H(m_Middle)), H(m_Middle));
    EXPECT_EQ(SkipClassesWhile(H(m_Base), nullptr), H(m_Base));
}
