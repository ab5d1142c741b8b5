// The object handle: name resolution of its calls, the null and equality rules, and the checks
// made before the engine is called.
#include <functional>
#include <string>

#include "Host/ScriptRuntime/Core/RaisedForTests.h"
#include "ScriptAPI/EngineTestFixture.h"

namespace {

using ScriptApiTesting::EngineTest;
using KolviEngine::Object;

// Each function has its own counter, so the test can tell which registration a call reached.
int g_FirstDestroyCalls = 0;
int g_SecondDestroyCalls = 0;
void FirstDestroy(Object*, float)
{
    ++g_FirstDestroyCalls;
}
void SecondDestroy(Object*, float)
{
    ++g_SecondDestroyCalls;
}

TEST(InternalCallSlotTest, AFullNameResolvesAgainstItsShortNameAndFollowsANewRegistrationAndAnUnknownNameRaisesEveryTime)
{
    // A slot of its own under the table's name, so the counts belong to this test alone (and to
    // this run of it: the counters start again on a repeat).
    g_FirstDestroyCalls = 0;
    g_SecondDestroyCalls = 0;
    // The slot's name carries a parameter list while the functions are registered without one, so
    // resolving has to fall back to the part before the bracket.
    sr::ICallSlot<void(Object*, float)> destroy{"KolviEngine.Object::Destroy(KolviEngine.Object,System.Single)"};
    sr::RegisterInternalCall("KolviEngine.Object::Destroy", &FirstDestroy);
    for (int i = 0; i < 10; ++i)
        destroy(nullptr, 0.0f);
    // A new registration reaches the slot that has resolved already.
    sr::RegisterInternalCall("KolviEngine.Object::Destroy", &SecondDestroy);
    for (int i = 0; i < 990; ++i)
        destroy(nullptr, 0.0f);
    // Exact counts: the 10 calls before the second registration went to the first function, and
    // all 990 after it to the second, with none going to a stale address.
    EXPECT_EQ(g_FirstDestroyCalls, 10);
    EXPECT_EQ(g_SecondDestroyCalls, 990);
    // Registrations are shared by the whole process. This puts back the fixture's counting
    // function, on which the tests reading g_DestroyCalls rely.
    sr::RegisterInternalCall("KolviEngine.Object::Destroy", &ScriptApiTesting::CountDestroy);

    const char* unknownName = "KolviEngine.Object::NotAnEngineCall(System.Int32)";
    // Making a slot for an unknown name raises nothing; only calling it does.
    sr::ICallSlot<void(int32_t)> unknown{unknownName};
    // Repeated so that a failed lookup can't be remembered as done: the second and third calls
    // must raise just like the first.
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        std::string message;
        EXPECT_EQ(sr::RaisedClassName([&] { unknown(attempt); }, &message), "System.MissingMethodException");
        // The message is the full name with its parameter list, not the short form used for
        // lookup.
        EXPECT_EQ(message, unknownName);
    }
}

class ObjectHandleTest : public EngineTest
{
protected:
    // A handle whose engine object has been destroyed.
    Object* DestroyedHandle(const char* name)
    {
        // Goes through the engine, unlike DeadHandle, which only imitates the resulting state. The
        // script object outlives its engine object, so the pointer can still be returned.
        KolviEngine::GameObject* gameObject = NewGameObject(name);
        Object::DestroyImmediate(gameObject);
        return gameObject;
    }
    // A handle in the state its engine object leaves it in when it goes: the identifier kept, the
    // address cleared.
    static Object* DeadHandle(int32_t instanceID)
    {
        // A new handle has no engine object yet, so only the identifier has to be set. Autorelease
        // keeps the handle alive after this function's own reference is gone.
        Object* handle = sr::Autorelease(sr::New<KolviEngine::GameObject>());
        handle->m_InstanceID = instanceID;
        return handle;
    }
    // Differs from DeadHandle only in the identifier, which stays as New left it.
    static Object* Unbound() { return sr::Autorelease(sr::New<KolviEngine::GameObject>()); }
};

TEST_F(ObjectHandleTest, NullUnboundAndDeadHandlesFollowTheEqualityRule)
{
    // The two numbers only have to differ: it is the identifiers that make the two dead handles
    // unequal.
    Object* dead = DeadHandle(-7);
    Object* otherDead = DeadHandle(-9);
    Object* live = NewGameObject("live");
    Object* unbound = Unbound();

    struct Case
    {
        const char* what;
        Object* a;
        Object* b;
        bool equal;
    };
    // The rule is not transitive: -7 and -9 both equal null but not each other, because
    // identifiers are compared as soon as both references are there.
    const Case cases[] = {
        {"null == null", nullptr, nullptr, true},
        {"dead == null", dead, nullptr, true},
        {"null == dead", nullptr, dead, true},
        {"dead == itself", dead, dead, true},
        {"two dead handles", dead, otherDead, false},
        {"unbound == null", unbound, nullptr, true},
        {"live == null", live, nullptr, false},
        {"live == itself", live, live, true},
        {"live == dead", live, dead, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Object::CompareObjects(c.a, c.b), c.equal);
        // Ref must use the same rule as CompareObjects. Comparing plain addresses would give false
        // for a dead handle against null.
        EXPECT_EQ(sr::Ref<Object>(c.a) == sr::Ref<Object>(c.b), c.equal) << "Ref's == follows the rule";
    }
    EXPECT_FALSE(!(sr::Ref<Object>(dead) == nullptr)) << "dead != null is false";

    EXPECT_FALSE(Object::IsTruthy(nullptr)) << "the bool of null raises nothing";
    EXPECT_FALSE(Object::IsTruthy(dead));
    EXPECT_FALSE(Object::IsTruthy(unbound));
    EXPECT_TRUE(Object::IsTruthy(live));
    // The Ref holds a real pointer here, yet it converts to false: its bool asks about the engine
    // object, not about the pointer.
    EXPECT_FALSE(bool(sr::Ref<Object>(unbound)));

    // Equals casts its argument to a handle, which turns a string into null. The dead and the
    // unbound handle therefore equal it, and the live one does not.
    sr::Object* text = sr::Autorelease(sr::String::FromUtf8("x"));
    EXPECT_TRUE(dead->Equals(text)) << "anything that is no handle counts as null";
    EXPECT_TRUE(unbound->Equals(text));
    EXPECT_FALSE(live->Equals(text));
    // Equality goes by the identifier, so the hash does too: two handles that compare equal by
    // identifier also hash alike.
    EXPECT_EQ(live->GetHashCode(), live->GetInstanceID());
}

TEST_F(ObjectHandleTest, CloningANullReferenceRaisesBeforeTheEngineAndADeadHandleReachesIt)
{
    // The counter is global and other tests raise it as well, so only the difference from this
    // starting value means anything.
    const int before = ScriptApiTesting::g_CloneCalls;
    std::string message;
    EXPECT_EQ(sr::RaisedClassName([] { Object::Instantiate(nullptr); }, &message), "System.ArgumentException");
    EXPECT_EQ(message, "The object to instantiate is null.");
    // The form with a position makes its own check, so it is tested apart from the short one.
    EXPECT_EQ(sr::RaisedClassName([] {
                  Object::Instantiate(nullptr, KolviEngine::Vector3::get_zero(), KolviEngine::Quaternion::get_identity());
              }),
              "System.ArgumentException");
    EXPECT_EQ(ScriptApiTesting::g_CloneCalls, before) << "no engine call for a null original";

    // The handle is dead but its reference is not null, so it gets past the check and the engine
    // is called once.
    Object::Instantiate(DestroyedHandle("dead original"));
    EXPECT_EQ(ScriptApiTesting::g_CloneCalls, before + 1) << "only the reference is checked";
}

TEST_F(ObjectHandleTest, TheOneArgumentFormsPassTheirDefaults)
{
    const int before = ScriptApiTesting::g_DestroyCalls;
    // A value the call can't leave behind by accident: the 0.0f found afterwards must have come
    // from the default argument.
    ScriptApiTesting::g_LastDestroyDelay = -1;
    // Destroy makes no null check of its own, so even null counts as one engine call.
    Object::Destroy(nullptr);
    EXPECT_EQ(ScriptApiTesting::g_DestroyCalls, before + 1);
    EXPECT_EQ(ScriptApiTesting::g_LastDestroyDelay, 0.0f);

    KolviEngine::GameObject* doomed = NewGameObject("doomed");
    // Takes effect before the call returns, which is why the handle can be tested right after it.
    Object::DestroyImmediate(doomed);
    EXPECT_FALSE(Object::IsTruthy(doomed)) << "destroyed without the asset flag";
}

TEST_F(ObjectHandleTest, NamesCrossAsRuntimeStrings)
{
    KolviEngine::GameObject* gameObject = NewGameObject("Hero");
    EXPECT_EQ(gameObject->get_name()->ToUtf8(), "Hero");
    gameObject->set_name(Text("Villain"));
    EXPECT_EQ(gameObject->get_name()->ToUtf8(), "Villain");
    EXPECT_EQ(gameObject->get_gameObject(), gameObject);
}

} // namespace

namespace {

class GameObjectScriptTest : public ScriptApiTesting::EngineTest
{
};

TEST_F(GameObjectScriptTest, TheConstructorWithComponentsMakesTheObjectFirst)
{
    // With an empty array the loop over the components does nothing, and the result is still a
    // live, named object.
    sr::Ref<KolviEngine::GameObject::TypeArray> none = KolviEngine::GameObject::TypeArray::New(0);
    sr::Ref<KolviEngine::GameObject> bare = KolviEngine::GameObject::Create(Text("bare"), none.Get());
    EXPECT_TRUE(KolviEngine::Object::IsTruthy(bare.Get()));
    EXPECT_EQ(bare->get_name()->ToUtf8(), "bare");

    // Create raises before it can return the object, so the growth of the identifier map is the
    // only sign that one was made.
    const size_t before = GetInstanceIDMap()->Size();
    EXPECT_EQ(sr::RaisedClassName([] { KolviEngine::GameObject::Create(Text("no array"), nullptr); }),
              "System.NullReferenceException");
    EXPECT_GT(GetInstanceIDMap()->Size(), before) << "the object exists before the array is read";
}

TEST_F(GameObjectScriptTest, AComponentReadsItsTagThroughItsGameObject)
{
    KolviEngine::GameObject* gameObject = NewGameObject("tagged");
    KolviEngine::Transform* transform = TransformOf(gameObject);
    // Set through the component and read back through the game object: both names lead to the same
    // tag.
    transform->set_tag(Text("Player"));
    EXPECT_EQ(gameObject->get_tag()->ToUtf8(), "Player");
    EXPECT_EQ(transform->get_tag()->ToUtf8(), "Player");
    // CompareTag has an engine call of its own, while get_tag first fetches the game object, so
    // both ways are tried.
    EXPECT_TRUE(transform->CompareTag(Text("Player")));
    EXPECT_EQ(transform->get_gameObject().Get(), gameObject);
}

// Each read holds one reference to the game object and gives it back when dropped.
TEST_F(GameObjectScriptTest, AComponentsGameObjectReadHoldsOneReference)
{
    KolviEngine::GameObject* gameObject = NewGameObject("owner");
    KolviEngine::Transform* transform = TransformOf(gameObject);
    // Other holders may already count, so the test works from this baseline. Two live reads must
    // add exactly two, and the end of the inner block must take both away again.
    const int32_t before = sr::GetReferenceCount(gameObject);
    {
        const sr::Ref<KolviEngine::GameObject> first = transform->get_gameObject();
        const sr::Ref<KolviEngine::GameObject> second = transform->get_gameObject();
        EXPECT_EQ(first.Get(), gameObject);
        EXPECT_EQ(sr::GetReferenceCount(gameObject), before + 2);
    }
    EXPECT_EQ(sr::GetReferenceCount(gameObject), before);
}

TEST_F(GameObjectScriptTest, AComponentReadsItsObjectsActiveStateInTheHierarchy)
{
    KolviEngine::GameObject* parent = NewGameObject("parent");
    KolviEngine::GameObject* child = NewGameObject("child");
    const sr::Ref<KolviEngine::Transform> childTransform(TransformOf(child)); // held past the destruction
    childTransform->SetParent(TransformOf(parent));
    EXPECT_TRUE(childTransform->IsGameObjectActiveInHierarchy());
    parent->SetActive(false);
    EXPECT_FALSE(childTransform->IsGameObjectActiveInHierarchy());
    // The two sides use different engine calls, one taking the component and one the game object,
    // and they must agree.
    EXPECT_EQ(childTransform->IsGameObjectActiveInHierarchy(), child->get_activeInHierarchy());
    // The child's own flag stays true; only the state in the hierarchy follows the inactive
    // parent.
    EXPECT_TRUE(child->get_activeSelf());
    KolviEngine::Object::DestroyImmediate(child);
    // The Ref still keeps the script object of the transform, so the call itself is valid and the
    // exception comes from the missing engine side.
    EXPECT_EQ(sr::RaisedClassName([&] { childTransform->IsGameObjectActiveInHierarchy(); }),
              "System.NullReferenceException")
        << "a component whose object is gone";
}

TEST_F(GameObjectScriptTest, TypedLookupsAnswerTheComponentOrNull)
{
    KolviEngine::GameObject* gameObject = NewGameObject("typed");
    KolviEngine::Transform* transform = TransformOf(gameObject);
    EXPECT_EQ(gameObject->GetComponent<KolviEngine::Transform>().Get(), transform);
    EXPECT_EQ(transform->GetComponent<KolviEngine::Transform>().Get(), transform) << "the component's form";
    EXPECT_EQ(gameObject->GetComponent<KolviEngine::Component>().Get(), transform) << "a base class finds it too";
    EXPECT_FALSE(gameObject->GetComponent<KolviEngine::Camera>()) << "no camera on the object";
    // The object has no parent here, so the answer shows that the upward search begins with the
    // object itself. The downward search on the next line does the same.
    EXPECT_EQ(gameObject->GetComponentInParent<KolviEngine::Transform>().Get(), transform);
    EXPECT_EQ(transform->GetComponentInChildren<KolviEngine::Transform>().Get(), transform);
}

TEST_F(GameObjectScriptTest, TheTypedCastPassesNullAndSubclassesAndNamesBothTypesOtherwise)
{
    KolviEngine::GameObject* gameObject = NewGameObject("cast");
    const sr::Ref<KolviEngine::Object> transform(TransformOf(gameObject));
    // A null reference comes back as null and raises nothing.
    EXPECT_FALSE(KolviEngine::CastTo<KolviEngine::GameObject>(sr::Ref<KolviEngine::Object>()));
    EXPECT_EQ(KolviEngine::CastTo<KolviEngine::Component>(transform).Get(), transform.Get());
    std::string message;
    EXPECT_EQ(sr::RaisedClassName([&] { KolviEngine::CastTo<KolviEngine::GameObject>(transform); }, &message),
              "System.InvalidCastException");
    // The first name is the object's run-time class, although the reference is typed as Object;
    // both names include their namespace.
    EXPECT_EQ(message, "Unable to cast object of type 'KolviEngine.Transform' to type 'KolviEngine.GameObject'.");
}

} // namespace
