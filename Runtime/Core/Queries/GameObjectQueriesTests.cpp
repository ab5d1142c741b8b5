/*
 * Checks the hierarchy queries against small scenes built from real game objects and recording
 * test components. The fixture registers the test classes, and Make builds one named object,
 * optionally parented and carrying a recorder. Tests then compare owner names, so both the choice
 * of components and their order are verified. Recorded events and hooks are static and outlive a
 * test, so the fixture clears the events on the way in and the hooks on the way out.
 */
#include "Runtime/Core/Queries/GameObjectQueries.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Core/GameManagers/GameManager.h"
#include "Runtime/Core/GameManagers/TagManager.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/MessageIdentifiers.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Testing/ComponentStandIns.h"
#include "Testing/LogCapture.h"
#include "Testing/ScriptBehaviourStandIn.h"
#include "Testing/ObjectModelEnvironment.h"
#include "Testing/TestComponents.h"

using Kolvi::Component;
using Kolvi::GameObject;

namespace
{
void RegisterQueryTestClasses(ClassRegistry& registry)
{
    RegisterTestComponents(registry);
    RegisterComponentStandIns(registry);
    RegisterScriptBehaviourStandIn(registry);
}

class GameObjectQueriesTest : public ::testing::Test
{
protected:
    // The event list is static, so entries left by an earlier test would otherwise show up in
    // ReceiversOf.
    GameObjectQueriesTest() : m_Environment(&RegisterQueryTestClasses) { RecordingComponent::s_Events.clear(); }
    // The test classes include one whose wrong parameter type the message tables report.
    LogCapture m_Quiet;
    // The hooks are reset before the objects go, so destruction cannot run an action set by the
    // test. The body runs before the members are destroyed, so m_Environment still exists while
    // the objects are torn down.
    ~GameObjectQueriesTest() override
    {
        RecordingComponent::s_OnLayersChangedAction = nullptr;
        SetScriptFullNameHook(nullptr);
        DestroyAllLiveObjects();
    }

    // Pass withRecorder as false when a test needs an object that a search for the recorder class
    // must pass over.
    GameObject& Make(const char* name, GameObject* parent = nullptr, bool withRecorder = true)
    {
        GameObject& object = CreateGameObject(name, {"Transform"});
        if (withRecorder)
        {
            std::string error;
            ProduceAndAttachComponent(object, RecordingComponent::kClassID, error);
        }
        if (parent)
            object.QueryTransform()->SetParent(parent->QueryTransform());
        return object;
    }

    static std::vector<std::string> Owners(const dynamic_array<Component*>& components)
    {
        std::vector<std::string> owners;
        for (Component* component : components)
            owners.emplace_back(component->GetName());
        return owners;
    }

    // Names come back in the order the events were recorded, with one entry per event, so a
    // repeated delivery would appear twice.
    std::vector<std::string> ReceiversOf(const char* message) const
    {
        std::vector<std::string> receivers;
        for (const ComponentEvent& event : RecordingComponent::s_Events)
            if (event.what == message)
                receivers.push_back(event.owner);
        return receivers;
    }

    // Declared after m_Quiet, so it is constructed later and destroyed earlier: the log capture
    // covers the environment's whole lifetime.
    ObjectModelEnvironment m_Environment;
};

TEST_F(GameObjectQueriesTest, ChildrenCollectionSkipsInactiveObjectsButVisitsTheirChildren)
{
    GameObject& root = Make("Root");
    GameObject& hidden = Make("Hidden", &root);
    Make("UnderHidden", &hidden);
    Make("Second", &root);
    // UnderHidden is not switched off itself, but it counts as inactive because its parent is, so
    // the first collection leaves out both.
    hidden.SetActive(false);

    dynamic_array<Component*> found(kMemTempAlloc);
    CollectComponentsInChildren(root, false, RecordingComponent::kClassID, found);
    EXPECT_EQ((std::vector<std::string>{"Root", "Second"}), Owners(found));

    // The collecting calls append, so without this the earlier matches would be counted again.
    found.clear();
    CollectComponentsInChildren(root, true, RecordingComponent::kClassID, found);
    EXPECT_EQ((std::vector<std::string>{"Root", "Hidden", "UnderHidden", "Second"}), Owners(found));

    found.clear();
    CollectComponentsInHierarchy(root, kClassID_Component, found);
    EXPECT_EQ(8u, found.size()) << "a transform and a recorder on each of the four";
}

TEST_F(GameObjectQueriesTest, ParentSearchTakesTheExactClassFromTheObjectUpwards)
{
    GameObject& root = Make("Root");
    // Middle and Leaf carry no recorder, so the search has to climb two levels to find the one on
    // Root.
    GameObject& middle = Make("Middle", &root, false);
    GameObject& leaf = Make("Leaf", &middle, false);
    EXPECT_EQ(root.QueryComponentExact(RecordingComponent::kClassID),
              FindComponentInParents(leaf, RecordingComponent::kClassID));
    // Leaf has a Transform of its own, which must win over those of its parents.
    EXPECT_EQ(leaf.QueryTransform(), FindComponentInParents(leaf, kClassID_Transform));
    EXPECT_EQ(nullptr, FindComponentInParents(leaf, kClassID_Component)) << "exact class only";
}

TEST_F(GameObjectQueriesTest, BroadcastReachesActiveObjectsAndSkipsOnesDestroyedMeanwhile)
{
    GameObject& first = Make("First");
    GameObject& second = Make("Second");
    Make("Off").SetActive(false);
    // Static storage lets the lambda below reach the pair without a capture.
    static GameObject* s_Pair[2];
    s_Pair[0] = &first;
    s_Pair[1] = &second;
    // Whichever of the two receives first destroys the other.
    RecordingComponent::s_OnLayersChangedAction = [](RecordingComponent& receiver) {
        DestroyGameObjectHierarchy(receiver.GetGameObjectPtr() == s_Pair[0] ? *s_Pair[1] : *s_Pair[0]);
    };
    MessageData none;
    SendMessageToAllGameObjects(kOnLayersChanged, none);
    const std::vector<std::string> receivers = ReceiversOf("OnLayersChanged");
    // One receiver proves two things: the object destroyed by the first receiver was skipped when
    // its turn came, and the inactive one got nothing. Which of the pair comes first is left open.
    ASSERT_EQ(1u, receivers.size());
    EXPECT_NE("Off", receivers[0]);
}

TEST_F(GameObjectQueriesTest, HierarchyPathReadsRootFirst)
{
    GameObject& root = Make("Root");
    GameObject& child = Make("Child", &root);
    GameObject& leaf = Make("Leaf", &child);
    EXPECT_EQ("Root/Child/Leaf", GetHierarchyPath(&leaf));
    // A component stands for its game object, and a root yields its bare name without a slash.
    EXPECT_EQ("Root", GetHierarchyPath(root.QueryTransform()));
    EXPECT_EQ("Scene hierarchy path \"Root/Child/Leaf\"", GetHierarchyPathForMessage(leaf.QueryTransform()));
    // A tag manager is an Object but neither a game object nor a component, so it has no path; the
    // message form must then stay empty too, without its prefix.
    TagManager* asset = CreateObject<TagManager>(kMemBaseObject);
    EXPECT_EQ("", GetHierarchyPath(asset));
    EXPECT_EQ("", GetHierarchyPathForMessage(asset));
    EXPECT_EQ("", GetHierarchyPath(nullptr));
}

TEST_F(GameObjectQueriesTest, DisplayStringNamesTheEngineClass)
{
    GameObject& player = Make("Player");
    EXPECT_EQ("Player (KolviEngine.GameObject)", ObjectToDisplayString(&player));
    EXPECT_EQ("Player (KolviEngine.Transform)", ObjectToDisplayString(player.QueryTransform()));
    EXPECT_EQ("null", ObjectToDisplayString(nullptr));
    // A game object does not derive from the script behaviour class, so the filter gives null.
    EXPECT_EQ(nullptr, AsUserBehaviour(&player));
}

TEST_F(GameObjectQueriesTest, MainCameraIsTheFirstEnabledCameraOfAnActiveTaggedObject)
{
    constexpr uint16_t kMainCameraTag = 5;
    auto makeCamera = [](const char* name, bool enabled, bool active) {
        GameObject& object = CreateGameObject(name, {"Transform", "Camera"});
        object.SetTag(kMainCameraTag);
        static_cast<Behaviour*>(object.QueryComponentExact(kClassID_Camera))->SetEnabled(enabled);
        object.SetActive(active);
        return static_cast<Behaviour*>(object.QueryComponentExact(kClassID_Camera));
    };
    // The scene grows step by step: no camera, then one that is disabled, one on an inactive
    // object and one without the tag. The result must stay null until a camera meets every
    // condition.
    EXPECT_EQ(nullptr, FindMainCamera());
    makeCamera("Disabled", false, true);
    makeCamera("Inactive", true, false);
    GameObject& untagged = CreateGameObject("Untagged", {"Transform", "Camera"});
    EXPECT_EQ(nullptr, FindMainCamera()) << untagged.GetName() << " has no tag";
    Behaviour* main = makeCamera("Main", true, true);
    EXPECT_EQ(main, FindMainCamera());
}

TEST_F(GameObjectQueriesTest, ScriptBehaviourShowsItsScriptClassName)
{
    GameObject& lobby = Make("Lobby", nullptr, false);
    StandIn::ScriptClass script;
    script.name = "LobbyPanel";
    StandIn::UserBehaviour& panel = StandIn::AddScriptBehaviour(lobby, script);
    // The returned name differs from script.name, so the expectation shows that the text comes
    // from the hook. The fixture's destructor removes the hook again.
    SetScriptFullNameHook([](Object&) { return std::string("Game.Hall.LobbyPanel"); });
    EXPECT_EQ("Lobby (Game.Hall.LobbyPanel)", ObjectToDisplayString(&panel));
    EXPECT_EQ(&panel, AsUserBehaviour(&panel));
}

TEST_F(GameObjectQueriesTest, TagNamesTurnIntoNumbersOrTheScriptErrors)
{
    TagManager* tags = CreateObject<TagManager>(kMemBaseObject);
    tags->Reset();
    // TagFromString reaches the manager through this slot, so it must be filled before the cases
    // run.
    SetManagerAt(kTagManagerSlot, tags);
    struct Case
    {
        const char* name;
        int32_t tag;
        const char* error;
    };
    const Case cases[] = {
        {"MainCamera", 5, ""},
        {"Player", 6, ""},
        {"Enemy", -1, "Tag: Enemy is not defined."},
        {nullptr, -1, "Tag: tag name is null."},
    };
    for (const Case& test : cases)
    {
        // A fresh string for each case matters because a successful lookup does not write to it; a
        // reused one would still hold the previous error.
        std::string error;
        EXPECT_EQ(test.tag, TagFromString(test.name, error));
        EXPECT_EQ(test.error, error);
    }
    // The slot is emptied before the fixture destroys the manager, so it is not left pointing to a
    // dead object.
    SetManagerAt(kTagManagerSlot, nullptr);
}
} // namespace
