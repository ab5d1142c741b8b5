// Game objects, components, behaviours, transforms and random numbers through their internal
// calls: each call goes from the script-side slot to the engine object and back.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "Host/ScriptRuntime/Core/RaisedForTests.h"
#include "Runtime/Core/Behaviours/DelayedCallManager.h"
#include "Runtime/Core/ComponentRules/ComponentRules.h"
#include "Runtime/Core/GameManagers/TagManager.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Objects/InstanceIDMap.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/ProcessRandom.h"
#include "Runtime/Scripting/AssemblyManager.h"
#include "Runtime/Scripting/ScriptingTestAssembly.h"
#include "Runtime/Scripting/Bindings/BindingTargets.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "Runtime/Scripting/ScriptingTestBridges.h"
#include "Runtime/Scripting/ScriptingTwins.h"
#include "ScriptAPI/InternalCalls.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"

namespace {

namespace Calls = KolviEngine::InternalCalls;

// Fixture for the tests below. The members bring up the object model, the assembly manager and a
// reference pool before the constructor body runs, and the helpers turn call results into raw
// pointers that tests can compare.
class CoreObjectBindingsTest : public ::testing::Test
{
protected:
    // The body relies on the members being built already. The tag manager is reset and put in its
    // manager slot so that the tag calls work; tests use Player, Finish and Untagged after this
    // reset alone, while other tags have to be registered first.
    CoreObjectBindingsTest()
    {
        InstallScriptBridgesForTest();
        GetAssemblyManager().LoadAssemblies({kEngineScriptAssembly});
        m_Tags = CreateObject<TagManager>(kMemBaseObject);
        m_Tags->Reset();
        SetManagerAt(kTagManagerSlot, m_Tags);
    }
    // Engine objects are destroyed while the bridges are still installed and the pool still holds
    // the twins. The members follow only after this body, in reverse order of declaration.
    ~CoreObjectBindingsTest() override
    {
        DestroyAllLiveObjects();
        UninstallScriptBridgesForTest();
    }

    // A game object made the way script code makes one: a new twin, then the engine object.
    KolviEngine::GameObject* NewGameObject(const char* name)
    {
        // The twin has to exist first, because the create call takes it as an argument and binds
        // the new engine object to it. A null name is passed on as null, which gives the default
        // name.
        sr::Ref<KolviEngine::GameObject> twin = sr::New<KolviEngine::GameObject>();
        Calls::GameObject_Internal_CreateGameObject(twin.Get(), name ? Text(name) : nullptr);
        // The reference moves into the pool, so the raw pointer stays usable after the local Ref
        // is gone.
        return sr::Autorelease(std::move(twin));
    }
    // Call results hold a reference; the pool keeps them for the test.
    template <class T>
    static T* Kept(sr::Ref<T> result)
    {
        return sr::Autorelease(std::move(result));
    }
    // The string belongs to the pool, so it can be passed inline or stored in a case table without
    // a Ref beside it.
    static sr::String* Text(const char* text) { return sr::Autorelease(sr::String::FromUtf8(text)); }
    static KolviEngine::Transform* TransformOf(KolviEngine::GameObject* gameObject)
    {
        // The downcast fits because a game object's transform call yields a Transform twin. The
        // result is pooled by Kept, so repeated calls may be compared by address.
        return static_cast<KolviEngine::Transform*>(Kept(Calls::GameObject_get_transform(gameObject)));
    }
    // Finds the engine object by the twin's instance ID, not by its cached address. The result is
    // dereferenced unchecked, so call it only while the engine object is alive.
    static Kolvi::GameObject& EngineOf(KolviEngine::GameObject* twin)
    {
        return *static_cast<Kolvi::GameObject*>(LookUpLiveObject(twin->m_InstanceID));
    }

    // Declaration order matters from here on: the environment is built first and destroyed last,
    // so the assembly manager, the pool and the log capture all live inside it.
    ObjectModelEnvironment m_Environment{&RegisterScriptingClasses};
    BridgeTestAssembly::ScopedAssemblyManager m_AssemblyManager;
    sr::PoolScope m_Pool;
    LogCapture m_Log;
    TagManager* m_Tags = nullptr;
};

// Checks the link from both ends: the name set at creation is read back through the twin, and the
// engine object points back to that same twin.
TEST_F(CoreObjectBindingsTest, AScriptMadeGameObjectIsBoundToItsNewEngineObject)
{
    KolviEngine::GameObject* named = NewGameObject("Hero");
    KolviEngine::GameObject* unnamed = NewGameObject(nullptr);
    EXPECT_EQ(Calls::Object_get_name(named)->ToUtf8(), "Hero");
    EXPECT_EQ(Calls::Object_get_name(unnamed)->ToUtf8(), "New Game Object");
    Kolvi::GameObject& engine = EngineOf(named);
    EXPECT_EQ(reinterpret_cast<sr::Object*>(engine.GetScriptingObject()), named);
    EXPECT_TRUE(Calls::GameObject_get_activeSelf(named));

    Calls::Object_set_name(named, Text("Villain"));
    // Read on the engine object itself, so a rename that only touched the script side would fail
    // here.
    EXPECT_STREQ(engine.GetName(), "Villain");
}

// Vectors and quaternions are passed as pointers to script-side structs. Each direction is checked
// against the engine transform, so a set and a get that share the same mistake cannot hide each
// other.
TEST_F(CoreObjectBindingsTest, TransformValuesCrossByAddressInBothDirections)
{
    KolviEngine::GameObject* gameObject = NewGameObject("moved");
    KolviEngine::Transform* transform = TransformOf(gameObject);
    ASSERT_NE(transform, nullptr);
    EXPECT_EQ(transform->GetClass(), &KolviEngine::Transform::Class());
    EXPECT_EQ(TransformOf(gameObject), transform) << "the transform keeps its one twin";
    // The unqualified Transform is the engine class; the twin's type is the one in KolviEngine.
    Transform& engine = *EngineOf(gameObject).QueryTransform();

    KolviEngine::Vector3 position{1, 2, 3};
    Calls::Transform_INTERNAL_set_position(transform, &position);
    // The object has no parent, so the world position written here equals its local position.
    EXPECT_EQ(engine.GetPosition(), Vector3f(1, 2, 3));
    KolviEngine::Vector3 scale{2, 2, 2};
    Calls::Transform_INTERNAL_set_localScale(transform, &scale);

    // Written on the engine side this time, so that the script-side read is tested alone.
    engine.SetLocalPosition(Vector3f(4, 5, 6));
    KolviEngine::Vector3 read{};
    Calls::Transform_INTERNAL_get_localPosition(transform, &read);
    EXPECT_EQ(ToVector3f(read), Vector3f(4, 5, 6));
    KolviEngine::Vector3 point{1, 0, 0};
    Calls::Transform_INTERNAL_CALL_TransformPoint(transform, &point, &read);
    // Scale is applied before translation: x is 1 * 2 + 4 = 6, while y and z are 0 * 2 plus 5 and
    // 6. No rotation has been set yet, so the axes stay as they are.
    EXPECT_EQ(ToVector3f(read), Vector3f(6, 5, 6));

    KolviEngine::Vector3 degrees{0, 90, 0};
    Calls::Transform_INTERNAL_set_localEulerAngles(transform, &degrees);
    Calls::Transform_INTERNAL_get_localEulerAngles(transform, &read);
    // A tolerance is needed because the angles are turned into a rotation and back in floating
    // point.
    EXPECT_NEAR(read.y, 90.0f, 1e-3f);
    // The transform is still turned by 90 degrees at this point, so a write that was merely
    // ignored would not leave the identity behind.
    KolviEngine::Quaternion zero{0, 0, 0, 0};
    Calls::Transform_INTERNAL_set_localRotation(transform, &zero);
    EXPECT_EQ(engine.GetLocalRotation(), Quaternionf::identity) << "a zero quaternion becomes the identity";
}

// Parents one child through each of the two parenting calls, then covers lookup by name, by index
// and by ancestry, sibling order and detaching.
TEST_F(CoreObjectBindingsTest, TheHierarchyIsReadAndChangedThroughTheTransformCalls)
{
    KolviEngine::Transform* parent = TransformOf(NewGameObject("parent"));
    KolviEngine::Transform* first = TransformOf(NewGameObject("first"));
    KolviEngine::Transform* second = TransformOf(NewGameObject("second"));
    Calls::Transform_SetParent(first, parent, true);
    Calls::Transform_set_parentInternal(second, parent);
    EXPECT_EQ(Calls::Transform_get_childCount(parent), 2);
    EXPECT_EQ(Kept(Calls::Transform_get_parentInternal(first)), parent);
    // A root has no parent, and the call answers null instead of raising.
    EXPECT_EQ(Kept(Calls::Transform_get_parentInternal(parent)), nullptr);
    EXPECT_TRUE(Calls::Transform_IsChildOf(first, parent));
    EXPECT_FALSE(Calls::Transform_IsChildOf(parent, first));
    EXPECT_EQ(Kept(Calls::Transform_Find(parent, Text("second"))), second);
    EXPECT_EQ(Kept(Calls::Transform_Find(parent, Text("none"))), nullptr);

    // Second was attached last, at index 1. Moving it to the front makes it child 0, which the
    // next check reads.
    Calls::Transform_SetAsFirstSibling(second);
    EXPECT_EQ(Kept(Calls::Transform_GetChild(parent, 0)), second);
    std::string message;
    // RaisedClassName runs the callable and gives the class name of the exception it raised, with
    // the text in message. Index 2 equals the child count, so it is the first index past the end.
    EXPECT_EQ(sr::RaisedClassName([&] { Calls::Transform_GetChild(parent, 2); }, &message),
              "KolviEngine.KolviException");
    EXPECT_EQ(message, "Transform child out of bounds");
    EXPECT_EQ(sr::RaisedClassName([&] { Calls::Transform_GetChild(parent, -1); }), "KolviEngine.KolviException");

    Calls::Transform_DetachChildren(parent);
    EXPECT_EQ(Calls::Transform_get_childCount(parent), 0);
}

// The flag belongs to the child, but the moves are made on the parent, so the change has to be
// carried down the hierarchy.
TEST_F(CoreObjectBindingsTest, TheChangedFlagIsSetByAnAncestorsMoveAndClearedOnlyByItsReader)
{
    KolviEngine::Transform* parent = TransformOf(NewGameObject("parent"));
    KolviEngine::Transform* child = TransformOf(NewGameObject("child"));
    Calls::Transform_SetParent(child, parent, true);
    // Cleared after parenting, so that nothing done during the setup can account for a flag seen
    // later.
    Calls::Transform_set_hasChanged(child, false);
    KolviEngine::Vector3 read{};
    Calls::Transform_INTERNAL_get_position(child, &read);
    EXPECT_FALSE(Calls::Transform_get_hasChanged(child)) << "a read changes nothing";

    KolviEngine::Vector3 position{1, 2, 3};
    Calls::Transform_INTERNAL_set_position(parent, &position);
    EXPECT_TRUE(Calls::Transform_get_hasChanged(child));
    EXPECT_TRUE(Calls::Transform_get_hasChanged(child)) << "reading the flag leaves it set";
    // Cleared again, otherwise the flag left by the move would satisfy the rotation check below.
    Calls::Transform_set_hasChanged(child, false);
    KolviEngine::Vector3 degrees{0, 0, 30};
    Calls::Transform_INTERNAL_set_localEulerAngles(parent, &degrees);
    EXPECT_TRUE(Calls::Transform_get_hasChanged(child)) << "a turn of the parent";
}

// The count works as a cheap signal that some watched transform changed. Clearing a transform's
// flag is what makes it watched; unread never has its flag cleared, so its move must not count.
TEST_F(CoreObjectBindingsTest, TheWatchedChangeCountMovesOnlyForTransformsWhoseFlagItsReaderCleared)
{
    KolviEngine::Transform* watched = TransformOf(NewGameObject("watched"));
    KolviEngine::GameObject* doomed = NewGameObject("doomed");
    KolviEngine::Transform* unread = TransformOf(NewGameObject("unread"));
    Calls::Transform_set_hasChanged(watched, false);
    Calls::Transform_set_hasChanged(TransformOf(doomed), false);
    // Taken after both flags are cleared. The checks compare with this value, so changes counted
    // earlier do not matter.
    const int64_t start = Calls::Transform_get_watchedChangeCount();

    KolviEngine::Vector3 position{1, 2, 3};
    Calls::Transform_INTERNAL_set_position(unread, &position);
    EXPECT_EQ(Calls::Transform_get_watchedChangeCount(), start);
    Calls::Transform_INTERNAL_set_position(watched, &position);
    EXPECT_EQ(Calls::Transform_get_watchedChangeCount(), start + 1);
    // Doomed never moved, yet its destruction raises the count by one, because its transform was
    // being watched.
    Calls::Object_DestroyImmediate(doomed, false);
    EXPECT_EQ(Calls::Transform_get_watchedChangeCount(), start + 2);
}

// The call fills one bool per slot and returns how many are true. A null slot answers false and a
// destroyed transform answers true.
TEST_F(CoreObjectBindingsTest, TheChangedFlagsOfManyTransformsAreAnsweredInOneCall)
{
    KolviEngine::Transform* parent = TransformOf(NewGameObject("parent"));
    KolviEngine::Transform* child = TransformOf(NewGameObject("child"));
    KolviEngine::Transform* still = TransformOf(NewGameObject("still"));
    KolviEngine::GameObject* doomed = NewGameObject("doomed");
    KolviEngine::Transform* gone = TransformOf(doomed);
    Calls::Transform_SetParent(child, parent, true);
    // All four start cleared, so each true answer below comes from the move or the destruction
    // that follows.
    for (KolviEngine::Transform* each : {parent, child, still, gone})
        Calls::Transform_set_hasChanged(each, false);
    KolviEngine::Vector3 position{1, 2, 3};
    Calls::Transform_INTERNAL_set_position(parent, &position);
    // The twin in gone is held by the pool and outlives its engine object, so it can still be put
    // in the array.
    Calls::Object_DestroyImmediate(doomed, false);

    // Slots: the moved parent, a null slot, its carried child, one left still, a destroyed one,
    // and one beyond the count that must not be read.
    const auto transforms = sr::Array<sr::Ref<KolviEngine::Transform>>::New(6);
    (*transforms)[0] = sr::Ref<KolviEngine::Transform>(parent);
    (*transforms)[2] = sr::Ref<KolviEngine::Transform>(child);
    (*transforms)[3] = sr::Ref<KolviEngine::Transform>(still);
    (*transforms)[4] = sr::Ref<KolviEngine::Transform>(gone);
    (*transforms)[5] = sr::Ref<KolviEngine::Transform>(parent);
    const auto changed = sr::Array<bool>::New(6);
    // Slots 0, 2 and 4 are true, which makes 3. Slot 5 holds the moved parent again: reading past
    // the count would return 4 and set the last flag.
    EXPECT_EQ(Calls::Transform_INTERNAL_CALL_GetChangedFlags(transforms.Get(), 5, changed.Get()), 3);
    EXPECT_EQ(std::vector<bool>(changed->begin(), changed->end()),
              (std::vector<bool>{true, false, true, false, true, false}));
    EXPECT_TRUE(Calls::Transform_get_hasChanged(child)) << "answering leaves the flags as they were";

    std::string message;
    // A count of 7 exceeds both arrays of 6, and the message reports the count together with both
    // lengths.
    EXPECT_EQ(sr::RaisedClassName([&] { Calls::Transform_INTERNAL_CALL_GetChangedFlags(transforms.Get(), 7, changed.Get()); },
                                  &message),
              "System.ArgumentException");
    EXPECT_EQ(message, "The count 7 is outside the arrays (6 transforms, 6 flags).");
    // Here the count of 3 fits the 6 transforms but not the 2 flags, so the flag array's length
    // must be checked in its own right.
    const auto fewFlags = sr::Array<bool>::New(2);
    EXPECT_EQ(sr::RaisedClassName([&] { Calls::Transform_INTERNAL_CALL_GetChangedFlags(transforms.Get(), 3, fewFlags.Get()); }),
              "System.ArgumentException");
    EXPECT_EQ(sr::RaisedClassName([&] { Calls::Transform_INTERNAL_CALL_GetChangedFlags(transforms.Get(), -1, changed.Get()); }),
              "System.ArgumentException");
    // The null array is refused even with a count of 0, where no slot would be read.
    EXPECT_EQ(sr::RaisedClassName([&] { Calls::Transform_INTERNAL_CALL_GetChangedFlags(nullptr, 0, changed.Get()); }),
              "System.NullReferenceException");
    // With real arrays, a count of 0 is valid and simply finds nothing.
    EXPECT_EQ(Calls::Transform_INTERNAL_CALL_GetChangedFlags(transforms.Get(), 0, changed.Get()), 0);
}

// Covers two ways of refusing: a bad layer is logged and ignored, while a bad tag raises an
// exception. In both cases the old value stays.
TEST_F(CoreObjectBindingsTest, LayersTagsAndActivityGoThroughTheGameObjectsChecks)
{
    KolviEngine::GameObject* gameObject = NewGameObject("tagged");
    Kolvi::GameObject& engine = EngineOf(gameObject);
    Calls::GameObject_set_layer(gameObject, 5);
    // Valid layers run from 0 to 31, so 32 is the first value past the end. Layer 5 was set
    // beforehand to make an unwanted change visible.
    Calls::GameObject_set_layer(gameObject, 32);
    EXPECT_EQ(Calls::GameObject_get_layer(gameObject), 5) << "an out-of-range layer keeps the layer";
    EXPECT_EQ(m_Log.CountMessage(
                  "A game object can only be in one layer. The layer needs to be in the range [0...31]"),
              1u);

    Calls::GameObject_set_tag(gameObject, Text("Player"));
    EXPECT_EQ(engine.GetTag(), 6);
    EXPECT_EQ(Calls::GameObject_get_tag(gameObject)->ToUtf8(), "Player");
    // Held as a Component so that the calls shared by all components can be tried on a transform.
    KolviEngine::Component* transform = TransformOf(gameObject);
    EXPECT_TRUE(Calls::Component_CompareTag(transform, Text("Player")));
    // Finish is a known tag that this object does not carry, so the answer is false. A name that
    // is not defined raises instead, as the cases below show.
    EXPECT_FALSE(Calls::Component_CompareTag(transform, Text("Finish")));
    EXPECT_EQ(Kept(Calls::Component_get_gameObject(transform)), gameObject);
    EXPECT_EQ(Kept(Calls::Component_get_transform(transform)), transform);

    struct TagCase
    {
        const char* name;
        std::function<void()> call;
        const char* exception;
        const char* message;
    };
    // The lambdas capture by reference and run only in the loop below, while gameObject and
    // transform are still in scope.
    const TagCase cases[] = {
        {"a null tag", [&] { Calls::GameObject_set_tag(gameObject, nullptr); }, "System.NullReferenceException",
         "Tag: tag name is null."},
        {"an unknown tag", [&] { Calls::GameObject_set_tag(gameObject, Text("Nope")); },
         "KolviEngine.KolviException", "Tag: Nope is not defined."},
        {"an unknown tag compared", [&] { Calls::Component_CompareTag(transform, Text("Nope")); },
         "KolviEngine.KolviException", "Tag: Nope is not defined."},
    };
    for (const TagCase& tagCase : cases)
    {
        SCOPED_TRACE(tagCase.name);
        std::string message;
        EXPECT_EQ(sr::RaisedClassName(tagCase.call, &message), tagCase.exception);
        EXPECT_EQ(message, tagCase.message);
        EXPECT_EQ(engine.GetTag(), 6) << "a refused tag changes nothing";
    }

    // The object is a root, so switching itself off also makes it inactive in the hierarchy.
    Calls::GameObject_SetActive(gameObject, false);
    EXPECT_FALSE(engine.IsSelfActive());
    EXPECT_FALSE(Calls::GameObject_get_activeInHierarchy(gameObject));
    Calls::GameObject_SetActive(gameObject, true);
    EXPECT_TRUE(Calls::GameObject_get_active(gameObject));
}

// Both searches are checked against the same cases: the one that returns all matches and the one
// that returns a single match. Inactive objects are left out.
TEST_F(CoreObjectBindingsTest, TagSearchesFindTheActiveGameObjectsOfATag)
{
    // Beacon is not among the tags present after the reset, and setting an undefined tag raises,
    // so it is registered before any object uses it.
    m_Tags->RegisterUserTags({"Beacon"});
    KolviEngine::GameObject* north = NewGameObject("north");
    KolviEngine::GameObject* south = NewGameObject("south");
    KolviEngine::GameObject* asleep = NewGameObject("asleep");
    KolviEngine::GameObject* player = NewGameObject("player");
    // Keeps the tag it was created with, which makes it the only match for Untagged.
    NewGameObject("plain");
    for (KolviEngine::GameObject* beacon : {north, south, asleep})
        Calls::GameObject_set_tag(beacon, Text("Beacon"));
    Calls::GameObject_set_tag(player, Text("Player"));
    // Still tagged Beacon, but inactive, so the search for Beacon must give only north and south.
    Calls::GameObject_SetActive(asleep, false);

    // Collects names into a multiset, so the search order does not matter but an object returned
    // twice would still show up. A null array is read as empty.
    auto names = [](sr::Array<sr::Ref<KolviEngine::GameObject>>* found) {
        std::multiset<std::string> result;
        for (uintptr_t i = 0; found && i < found->Length(); ++i)
            result.insert(Calls::Object_get_name((*found)[i].Get())->ToUtf8());
        return result;
    };
    struct Case
    {
        const char* tag;
        std::multiset<std::string> expected;
    };
    const Case cases[] = {
        {"Beacon", {"north", "south"}},
        {"Player", {"player"}},
        {"Finish", {}},
        {"Untagged", {"plain"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.tag);
        sr::Ref<sr::Array<sr::Ref<KolviEngine::GameObject>>> all = KolviEngine::GameObject::FindGameObjectsWithTag(Text(c.tag));
        ASSERT_NE(all.Get(), nullptr) << "no match gives an empty array, not null";
        // The array must have the exact element type that script code expects, not merely hold the
        // right objects.
        EXPECT_EQ(all->GetClass(), &sr::Array<sr::Ref<KolviEngine::GameObject>>::Class());
        EXPECT_EQ(names(all.Get()), c.expected);
        sr::Ref<KolviEngine::GameObject> first = KolviEngine::GameObject::FindWithTag(Text(c.tag));
        if (c.expected.empty())
            EXPECT_EQ(first.Get(), nullptr);
        else
            EXPECT_EQ(first.Get(), (*all)[0].Get()) << "the first of the search's order";
    }

    struct ErrorCase
    {
        // A raw pointer is enough here because Text leaves the string in the pool.
        sr::String* tag;
        const char* exception;
        const char* message;
    };
    const ErrorCase errors[] = {
        {nullptr, "System.NullReferenceException", "Tag: tag name is null."},
        {Text("Nope"), "KolviEngine.KolviException", "Tag: Nope is not defined."},
    };
    for (const ErrorCase& error : errors)
        for (const bool all : {false, true})
        {
            SCOPED_TRACE(error.message);
            std::string message;
            // Both searches must refuse a bad tag in the same way, so each error runs through each
            // of them.
            EXPECT_EQ(sr::RaisedClassName(
                          [&] {
                              if (all)
                                  KolviEngine::GameObject::FindGameObjectsWithTag(error.tag);
                              else
                                  KolviEngine::GameObject::FindWithTag(error.tag);
                          },
                          &message),
                      error.exception);
            EXPECT_EQ(message, error.message);
        }
}

// A destroyed twin still exists on the script side but has no engine object behind it. Calls on it
// must raise the same exception as calls on null.
TEST_F(CoreObjectBindingsTest, ANullOrDestroyedSelfRaisesNullReferenceException)
{
    KolviEngine::GameObject* gameObject = NewGameObject("doomed");
    // Fetched before the destruction, since asking a destroyed game object for its transform
    // raises.
    KolviEngine::Transform* transform = TransformOf(gameObject);
    // Destroying the game object takes its transform along, so both twins are without an engine
    // object in the calls below.
    DestroyObjectChecked(&EngineOf(gameObject));
    EXPECT_EQ(gameObject->m_CachedPtr, sr::IntPtr{}) << "destruction clears the twin's engine address";

    KolviEngine::Vector3 value{};
    // Each entry receives both twins and uses one of them, so a single loop can drive game object,
    // component and transform calls alike.
    const std::function<void(KolviEngine::GameObject*, KolviEngine::Transform*)> calls[] = {
        [](auto* g, auto*) { Calls::GameObject_get_layer(g); },
        [](auto* g, auto*) { Calls::GameObject_SetActive(g, true); },
        [](auto* g, auto*) { Calls::GameObject_get_transform(g); },
        [](auto* g, auto*) { Calls::Object_get_name(g); },
        [&](auto*, auto* t) { Calls::Transform_INTERNAL_get_position(t, &value); },
        [&](auto*, auto* t) { Calls::Transform_INTERNAL_set_localScale(t, &value); },
        [](auto*, auto* t) { Calls::Transform_get_childCount(t); },
        [](auto*, auto* t) { Calls::Component_get_gameObject(t); },
        [](auto*, auto* t) { Calls::Behaviour_get_enabled(reinterpret_cast<KolviEngine::Behaviour*>(t)); },
    };
    for (size_t i = 0; i < std::size(calls); ++i)
    {
        SCOPED_TRACE(i);
        // Starts with a non-empty text, so the empty message checked below must have been written
        // by the raise.
        std::string message = "unset";
        EXPECT_EQ(sr::RaisedClassName([&] { calls[i](gameObject, transform); }, &message),
                  "System.NullReferenceException");
        EXPECT_EQ(message, "");
        EXPECT_EQ(sr::RaisedClassName([&] { calls[i](nullptr, nullptr); }), "System.NullReferenceException");
    }
}

// The generator's step written out again, apart from the engine's.
struct IndependentXorshift
{
    uint32_t x, y, z, w;
    // Advances the state by one step and returns the new w. From x = 1 and y = z = w = 0, t is 1 ^
    // 2048 = 2049, and the result is 2049 ^ (2049 >> 8) = 2049 ^ 8 = 2057.
    uint32_t Next()
    {
        // Uses the old x, so it has to come before the words move down.
        uint32_t t = x ^ (x << 11);
        x = y;
        y = z;
        // The old w must be saved in z before the next line replaces it.
        z = w;
        w = w ^ (w >> 19) ^ t ^ (t >> 8);
        return w;
    }
};

// Compares the calls with a separate generator started from the same state. Each call must take
// exactly one step, or all later draws would disagree.
TEST_F(CoreObjectBindingsTest, RandomCallsFollowTheXorshiftFormulas)
{
    Rand& shared = GetProcessRandom();
    shared.SetSeed(12345);
    // Copied after seeding and before the first draw, so both generators start in step.
    IndependentXorshift expected{shared.x, shared.y, shared.z, shared.w};
    // 8388607 is 0x7FFFFF, the largest value the 23-bit mask leaves, so the scaled result runs
    // from 0 to 1 with both ends possible.
    const float inverse = 1.0f / 8388607.0f;
    for (int draw = 0; draw < 1000; ++draw)
    {
        const uint32_t step = expected.Next();
        // The three kinds of call take turns on one stream, which also shows that they share the
        // same generator.
        switch (draw % 3)
        {
        case 0:
            ASSERT_EQ(Calls::Random_get_value(), float(step & 0x7FFFFF) * inverse) << draw;
            break;
        case 1:
        {
            const float t = float(step & 0x7FFFFF) * inverse;
            // The weight t belongs to the lower bound: t = 1 gives -3 and t = 0 gives 7. Swapping
            // the bounds would give a different sequence. Equality is exact, so the order of the
            // float operations matters too.
            ASSERT_EQ(Calls::Random_Range(-3.0f, 7.0f), -3.0f * t + (1.0f - t) * 7.0f) << draw;
            break;
        }
        default:
            // The upper bound is excluded: step % 10 is 0 to 9, so the results are 10 to 19.
            ASSERT_EQ(Calls::Random_RandomRangeInt(10, 20), int32_t(10 + step % 10u)) << draw;
        }
    }

    const uint32_t before = shared.w;
    EXPECT_EQ(Calls::Random_RandomRangeInt(2, 2), 2);
    EXPECT_EQ(shared.w, before) << "an empty range does not step the generator";
    for (int draw = 0; draw < 100; ++draw)
    {
        // With the bounds reversed, the first is still included and the second still excluded, so
        // 5 and 1 give 2 to 5.
        const int32_t value = Calls::Random_RandomRangeInt(5, 1);
        ASSERT_GE(value, 2);
        ASSERT_LE(value, 5);
    }
    KolviEngine::Quaternion rotation{};
    Calls::Random_INTERNAL_get_rotation(&rotation);
    // A quaternion and its negative describe the same rotation; the call returns the one whose w
    // is not negative.
    EXPECT_GE(rotation.w, 0.0f);
    EXPECT_NEAR(std::sqrt(rotation.x * rotation.x + rotation.y * rotation.y + rotation.z * rotation.z +
                          rotation.w * rotation.w),
                1.0f, 1e-5f);
    KolviEngine::Vector3 onSphere{};
    Calls::Random_INTERNAL_get_onUnitSphere(&onSphere);
    // The squared length is compared directly, since a length of 1 has a square of 1.
    EXPECT_NEAR(onSphere.x * onSphere.x + onSphere.y * onSphere.y + onSphere.z * onSphere.z, 1.0f, 1e-5f);
}

} // namespace
