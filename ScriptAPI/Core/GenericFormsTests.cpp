// The typed forms of the component queries, the type search, the finds up the parents and the
// loads, over script behaviours in the running engine.
#include <functional>
#include <string>
#include <vector>

#include "Host/ScriptRuntime/ClassLib/List.h"
#include "Host/ScriptRuntime/Core/RaisedForTests.h"
#include "Runtime/Core/ComponentRules/ComponentRules.h"
#include "Runtime/Serialize/Resources/ResourceManager.h"
#include "ScriptAPI/Core/Services.h"
#include "ScriptAPI/EngineTestFixture.h"

namespace GenericFormsTestTypes {

// The one spelling of the assembly name, shared by both class registrations and the fixture's
// assembly list, so that they cannot drift apart.
constexpr const char* kGenericFormsAssembly = "GenericFormsTests.dll";

// The behaviour the queries look for, and one they must pass over.
class Marker : public KolviEngine::UserBehaviour
{
    // Marker adds no members, so the tests tell its instances apart by pointer alone.
    KV_CLASS(Marker, KolviEngine::UserBehaviour)
};
// Shares its base class with Marker, so a query that matched on the base class would return it too
// and fail the comparison.
class Bystander : public KolviEngine::UserBehaviour
{
    KV_CLASS(Bystander, KolviEngine::UserBehaviour)
};

// The bodies are empty because neither class has fields or methods to expose; the class entry
// alone is what the typed queries need.
KV_REFLECT(Marker, "Tests", "Marker", kGenericFormsAssembly) {}
KV_REFLECT(Bystander, "Tests", "Bystander", kGenericFormsAssembly) {}

namespace {

using KolviEngine::ArrayOf;
using KolviEngine::GameObject;
using KolviEngine::Transform;
using MarkerList = sr::List<sr::Ref<Marker>>;

// Runs the typed calls against real engine objects, with helpers that build hierarchies, attach
// markers and turn results into plain pointers that can be compared in order.
class GenericFormsTest : public ScriptApiTesting::EngineTest
{
protected:
    GenericFormsTest() : EngineTest(&RegisterClasses, {kGenericFormsAssembly}) {}

    // Registers the resource classes next to the scripting and behaviour ones, since the last test
    // creates a ResourceManager.
    static void RegisterClasses(ClassRegistry& registry)
    {
        RegisterScriptingClasses(registry);
        RegisterUserBehaviourClass(registry);
        RegisterResourceClasses(registry);
    }
    // With a null parent the object stays at the top level. Siblings keep the order of these
    // calls, which the expected lists rely on.
    GameObject* Child(const char* name, GameObject* parent)
    {
        GameObject* object = NewGameObject(name);
        if (parent)
            TransformOf(object)->SetParent(TransformOf(parent));
        return object;
    }
    // The autorelease pool holds the returned reference, so the plain pointer can be used for
    // comparison throughout the test.
    Marker* Mark(GameObject* object) { return sr::Autorelease(object->AddComponent<Marker>()); }
    // Keeps order and null elements as they are, so comparing two vectors checks the count, the
    // order and the identity of the components at once.
    static std::vector<Marker*> Elements(ArrayOf<Marker>* array)
    {
        std::vector<Marker*> elements;
        for (const sr::Ref<Marker>& element : *array)
            elements.push_back(element.Get());
        return elements;
    }
    static std::vector<Marker*> Elements(MarkerList* list)
    {
        std::vector<Marker*> elements;
        for (const sr::Ref<Marker>& element : *list)
            elements.push_back(element.Get());
        return elements;
    }
};

// root (Marker, Bystander) -> branch (Marker) -> leaf (Marker); root -> hidden (Marker, inactive).
TEST_F(GenericFormsTest, EveryComponentsFormAnswersTheSameComponentsAsAnArrayOfTAndIntoAList)
{
    GameObject* root = NewGameObject("root");
    GameObject* branch = Child("branch", root);
    GameObject* leaf = Child("leaf", branch);
    GameObject* hidden = Child("hidden", root);
    Marker* atRoot = Mark(root);
    // Puts a second behaviour on the root, so every query that visits the root has something to
    // pass over.
    root->AddComponent<Bystander>();
    Marker* atBranch = Mark(branch);
    Marker* atLeaf = Mark(leaf);
    Marker* atHidden = Mark(hidden);
    // Switched off only after its marker is attached. The marker can still be reached through the
    // object itself, and from the root only when inactive objects are asked for.
    hidden->SetActive(false);
    Transform* leafTransform = TransformOf(leaf);
    Transform* rootTransform = TransformOf(root);

    // One query in its two forms, with the single result both must give, so the array form and the
    // list form cannot come to differ unnoticed.
    struct Case
    {
        const char* form;
        std::function<sr::Ref<ArrayOf<Marker>>()> asArray;
        std::function<void(MarkerList*)> intoList;
        std::vector<Marker*> expected;
    };
    // Searches downwards list the root, then branch and leaf, then hidden, which was parented
    // after branch. Searches upwards start at the object itself, so from leaf the order is leaf,
    // branch, root.
    const Case cases[] = {
        {"game object, on the object", [&] { return root->GetComponents<Marker>(); },
         [&](MarkerList* list) { root->GetComponents<Marker>(list); }, {atRoot}},
        {"game object, on an inactive object", [&] { return hidden->GetComponents<Marker>(); },
         [&](MarkerList* list) { hidden->GetComponents<Marker>(list); }, {atHidden}},
        {"game object, children", [&] { return root->GetComponentsInChildren<Marker>(); },
         [&](MarkerList* list) { root->GetComponentsInChildren<Marker>(false, list); }, {atRoot, atBranch, atLeaf}},
        {"game object, children with inactive", [&] { return root->GetComponentsInChildren<Marker>(true); },
         [&](MarkerList* list) { root->GetComponentsInChildren<Marker>(true, list); },
         {atRoot, atBranch, atLeaf, atHidden}},
        {"game object, parents", [&] { return leaf->GetComponentsInParent<Marker>(); },
         [&](MarkerList* list) { leaf->GetComponentsInParent<Marker>(false, list); }, {atLeaf, atBranch, atRoot}},
        {"component, on the object", [&] { return leafTransform->GetComponents<Marker>(); },
         [&](MarkerList* list) { leafTransform->GetComponents<Marker>(list); }, {atLeaf}},
        {"component, children", [&] { return rootTransform->GetComponentsInChildren<Marker>(); },
         [&](MarkerList* list) { rootTransform->GetComponentsInChildren<Marker>(false, list); },
         {atRoot, atBranch, atLeaf}},
        {"component, children with inactive", [&] { return rootTransform->GetComponentsInChildren<Marker>(true); },
         [&](MarkerList* list) { rootTransform->GetComponentsInChildren<Marker>(true, list); },
         {atRoot, atBranch, atLeaf, atHidden}},
        {"component, parents", [&] { return leafTransform->GetComponentsInParent<Marker>(true); },
         [&](MarkerList* list) { leafTransform->GetComponentsInParent<Marker>(true, list); },
         {atLeaf, atBranch, atRoot}},
    };
    for (const Case& c : cases)
    {
        // Adds the name of the form to any failure in this pass; without it a failed comparison
        // would not say which row it came from.
        SCOPED_TRACE(c.form);
        const sr::Ref<ArrayOf<Marker>> array = c.asArray();
        ASSERT_NE(array.Get(), nullptr);
        EXPECT_EQ(&array->ElementClass(), &Marker::Class()) << "an array of T, not of Component";
        EXPECT_EQ(Elements(array.Get()), c.expected);

        const sr::Ref<MarkerList> list = sr::New<MarkerList>();
        // The stale entry is atHidden, which also covers the row that expects exactly {atHidden}:
        // a form that appended would return it twice there.
        list->Add(sr::Ref<Marker>(atHidden)); // what the list held before is replaced
        c.intoList(list.Get());
        EXPECT_EQ(Elements(list.Get()), c.expected);
    }
}

TEST_F(GenericFormsTest, AComponentWithoutAGameObjectRaisesNullReferenceInEveryForwardedForm)
{
    // Created directly and not through AddComponent, so it has no game object for the queries to
    // be forwarded to.
    const sr::Ref<Marker> unbound = sr::New<Marker>();
    const sr::Ref<MarkerList> list = sr::New<MarkerList>();
    // One form each for the object, its children and its parents, with the list variant among
    // them. All must raise, not answer an empty result.
    const std::function<void()> forms[] = {
        [&] { unbound->GetComponents<Marker>(); },
        [&] { unbound->GetComponentsInChildren<Marker>(true, list.Get()); },
        [&] { unbound->GetComponentsInParent<Marker>(); },
    };
    for (const auto& form : forms)
        EXPECT_EQ(sr::RaisedClassName(form), "System.NullReferenceException");
}

TEST_F(GenericFormsTest, TheTypeSearchAnswersAnArrayOfTOfTheActiveObjects)
{
    GameObject* shown = NewGameObject("shown");
    GameObject* hidden = NewGameObject("hidden");
    Marker* visible = Mark(shown);
    // This marker must be missing from the result: its object is switched off next, and the search
    // answers active objects only.
    Mark(hidden);
    hidden->SetActive(false);

    const sr::Ref<ArrayOf<Marker>> found = KolviEngine::Object::FindObjectsOfType<Marker>();
    ASSERT_NE(found.Get(), nullptr);
    EXPECT_EQ(&found->ElementClass(), &Marker::Class());
    EXPECT_EQ(Elements(found.Get()), std::vector<Marker*>{visible});
    // A valid type without instances gives an array of length 0, so callers can read the length
    // without a null check.
    EXPECT_EQ(KolviEngine::Object::FindObjectsOfType<Bystander>()->Length(), 0u);

    // A type outside the engine's object hierarchy is different: the answer is null, not an empty
    // array, and exactly one message is logged.
    const sr::Ref<ArrayOf<sr::Object>> notAnEngineType = KolviEngine::Object::FindObjectsOfType<sr::Object>();
    EXPECT_EQ(notAnEngineType.Get(), nullptr) << "the engine refuses the type and logs why";
    EXPECT_EQ(m_Log.CountMessage("FindAllObjectsOfType: The type has to be derived from KolviEngine.Object. Type is "
                                 "Object."),
              1u);
}

TEST_F(GenericFormsTest, TheArrayConversionCastsEachElementAndTreatsANullArrayAsAsked)
{
    GameObject* gameObject = NewGameObject("converted");
    Marker* marker = Mark(gameObject);
    // Only element 0 is filled at first, so the first conversion meets one marker and one null.
    const sr::Ref<ArrayOf<KolviEngine::Object>> objects = ArrayOf<KolviEngine::Object>::New(2);
    (*objects)[0] = sr::Ref<KolviEngine::Object>(marker);

    const sr::Ref<ArrayOf<Marker>> converted = KolviEngine::ConvertObjects<Marker>(objects.Get());
    ASSERT_EQ(converted->Length(), 2u);
    EXPECT_EQ((*converted)[0].Get(), marker);
    EXPECT_EQ((*converted)[1].Get(), nullptr) << "a null element stays null";

    (*objects)[1] = sr::Ref<KolviEngine::Object>(gameObject);
    std::string message;
    // A game object is not a Marker, so the whole conversion raises. One element that does not fit
    // is not turned into null, and the message names both types in full.
    EXPECT_EQ(sr::RaisedClassName([&] { KolviEngine::ConvertObjects<Marker>(objects.Get()); }, &message),
              "System.InvalidCastException");
    EXPECT_EQ(message, "Unable to cast object of type 'KolviEngine.GameObject' to type 'Tests.Marker'.");

    // A null array answers null by default. The caller has to pass kRaise to get an exception
    // instead.
    EXPECT_EQ(KolviEngine::ConvertObjects<Marker>(nullptr).Get(), nullptr);
    EXPECT_EQ(sr::RaisedClassName([] { KolviEngine::ConvertObjects<Marker>(nullptr, KolviEngine::NullArray::kRaise); }),
              "System.NullReferenceException");
}

TEST_F(GenericFormsTest, FindingInParentsAnswersTheNearestObjectWithAT)
{
    GameObject* root = NewGameObject("root");
    GameObject* branch = Child("branch", root);
    GameObject* leaf = Child("leaf", branch);
    Marker* atRoot = Mark(root);

    // Neither leaf nor branch has a marker yet, so the search climbs to the root.
    EXPECT_EQ(KolviEngine::FindInParents<Marker>(TransformOf(leaf)).Get(), atRoot) << "two levels up";
    // Now leaf and root both have one, and the nearer must win.
    Marker* atLeaf = Mark(leaf);
    EXPECT_EQ(KolviEngine::FindInParents<Marker>(TransformOf(leaf)).Get(), atLeaf) << "the object itself first";
    EXPECT_EQ(KolviEngine::FindInParents<Bystander>(TransformOf(leaf)).Get(), nullptr) << "none up the chain";
    EXPECT_EQ(KolviEngine::FindInParents<Marker>(nullptr).Get(), nullptr);
    Transform* doomed = TransformOf(NewGameObject("doomed"));
    // The pointer to the script transform is still not null after this, so a plain pointer check
    // would let the search go on with an object whose engine side is gone.
    KolviEngine::Object::DestroyImmediate(doomed->get_gameObject().Get());
    EXPECT_EQ(KolviEngine::FindInParents<Marker>(doomed).Get(), nullptr) << "a dead transform compares to null";
}

TEST_F(GenericFormsTest, ATypedResourceLoadAnswersTheResourceAsTOrNull)
{
    auto* resources = CreateObject<ResourceManager>(kMemResource);
    // Resources::Load looks in the manager installed in this slot, so it has to be in place before
    // the first load.
    SetManagerAt(kResourceManagerSlot, resources);
    Kolvi::GameObject& prefab = CreateGameObjectWithTransform("prefab");
    resources->AddResource("prefabs/table", PPtr<::Object>(prefab.GetInstanceID()));

    // The path is registered in lower case and asked for with capitals, so the lookup ignores
    // case. The resource is a game object, and asking for a Transform answers the one attached to
    // it.
    const sr::Ref<Transform> transform = KolviEngine::Resources::Load<Transform>(Text("Prefabs/Table"));
    ASSERT_NE(transform.Get(), nullptr);
    EXPECT_EQ(transform->GetClass(), &Transform::Class());
    const sr::Ref<GameObject> gameObject = KolviEngine::Resources::Load<GameObject>(Text("prefabs/table"));
    ASSERT_NE(gameObject.Get(), nullptr);
    // Compared by instance ID, because the load answers a script object while prefab is the
    // engine's own object.
    EXPECT_EQ(gameObject->m_InstanceID, prefab.GetInstanceID());
    EXPECT_EQ(KolviEngine::Resources::Load<GameObject>(Text("prefabs/missing")).Get(), nullptr);
    // Empties the slot again, so the manager does not stay installed after the test.
    SetManagerAt(kResourceManagerSlot, nullptr);
}

} // namespace
} // namespace GenericFormsTestTypes
