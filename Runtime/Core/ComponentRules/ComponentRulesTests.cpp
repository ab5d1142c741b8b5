#include "Runtime/Core/ComponentRules/ComponentRules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/InstanceIDMap.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Testing/ComponentStandIns.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"

using Kolvi::Component;
using Kolvi::GameObject;

namespace
{
// Runs an action once when its game object's destruction reaches it.
class DestroyNoticeComponent : public Component
{
    KV_DECLARE_OBJECT_CLASS_WITH_ID(DestroyNoticeComponent, Component, 38, false)
public:
    DestroyNoticeComponent(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}
    void WillDestroyComponent() override
    {
        if (auto action = s_Action)
        {
            s_Action = nullptr;
            action(*this);
        }
    }
    static inline void (*s_Action)(DestroyNoticeComponent&) = nullptr;

protected:
    ~DestroyNoticeComponent() override = default;
};

void RegisterRuleTestClasses(ClassRegistry& registry)
{
    RegisterComponentStandIns(registry);
    RegisterClassCallbacksOf<Rigidbody2D>(registry);
    RegisterClassCallbacksOf<DestroyNoticeComponent>(registry);
}

class ComponentRulesTest : public ::testing::Test
{
protected:
    ComponentRulesTest() : m_Environment(&RegisterRuleTestClasses) {}
    ~ComponentRulesTest() override
    {
        SetDestroyImmediateForbidden(false);
        DestroyNoticeComponent::s_Action = nullptr;
        DestroyAllLiveObjects();
    }

    static std::vector<int32_t> ClassesOf(const GameObject& gameObject)
    {
        std::vector<int32_t> classes;
        for (int32_t i = 0; i < gameObject.GetComponentCount(); ++i)
            classes.push_back(gameObject.GetComponentClassIDAtIndex(i));
        return classes;
    }

    // Adds through the rules and expects a refusal with exactly this text and no change.
    static void ExpectRefused(GameObject& gameObject, int32_t classID, const std::string& message)
    {
        const std::vector<int32_t> before = ClassesOf(gameObject);
        const uint32_t liveBefore = GetInstanceIDMap()->Size();
        LogCapture capture;
        std::string error;
        EXPECT_EQ(nullptr, AddComponentWithRequirements(gameObject, classID, &error));
        EXPECT_EQ(message, error);
        EXPECT_EQ(before, ClassesOf(gameObject));
        EXPECT_EQ(liveBefore, GetInstanceIDMap()->Size());
        EXPECT_TRUE(capture.GetMessages().empty()) << "adding reports through the error text only";
    }

    ObjectModelEnvironment m_Environment;
};

TEST_F(ComponentRulesTest, AScriptsGameObjectHasATransformAndTheDefaultNameWhenNoneIsGiven)
{
    const std::pair<const char*, std::string> cases[] = {{nullptr, "New Game Object"}, {"Table", "Table"}};
    for (const auto& [name, expected] : cases)
    {
        GameObject& created = CreateGameObjectWithTransform(name);
        EXPECT_EQ(expected, created.GetName());
        EXPECT_EQ((std::vector<int32_t>{kClassID_Transform}), ClassesOf(created));
        EXPECT_TRUE(created.IsActive());
    }
}

TEST_F(ComponentRulesTest, TextMeshBringsItsRendererFirstAndThenRefusesAMeshFilter)
{
    GameObject& label = CreateGameObject("Label", {"Transform"});
    std::string error;
    Component* textMesh = AddComponentWithRequirements(label, kClassID_TextMesh, &error);
    ASSERT_NE(nullptr, textMesh);
    EXPECT_EQ(kClassID_TextMesh, textMesh->GetClassID());
    EXPECT_EQ((std::vector<int32_t>{kClassID_Transform, kClassID_MeshRenderer, kClassID_TextMesh}), ClassesOf(label));
    EXPECT_EQ("", error);
    ExpectRefused(label, kClassID_MeshFilter,
                  "Can't add component 'MeshFilter' to Label because it conflicts with the existing 'TextMesh' derived "
                  "component!");
}

TEST_F(ComponentRulesTest, RequirementsOfAFreshObjectComeFirstDepthFirst)
{
    GameObject& bare = *CreateObject<GameObject>(kMemBaseObject);
    bare.Reset();
    bare.SetName("Bare");
    bare.AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    ASSERT_NE(nullptr, AddComponentWithRequirements(bare, kClassID_TextMesh));
    EXPECT_EQ((std::vector<int32_t>{kClassID_Transform, kClassID_MeshRenderer, kClassID_TextMesh}), ClassesOf(bare));
}

TEST_F(ComponentRulesTest, OnlyListedClassesMayComeTwice)
{
    GameObject& body = CreateGameObject("Body", {"Transform"});
    ASSERT_NE(nullptr, AddComponentWithRequirements(body, kClassID_Rigidbody));
    ExpectRefused(body, kClassID_Rigidbody,
                  "Can't add component 'Rigidbody' to Body because such a component is already added to the game "
                  "object!");
    ASSERT_NE(nullptr, AddComponentWithRequirements(body, kClassID_BoxCollider));
    EXPECT_NE(nullptr, AddComponentWithRequirements(body, kClassID_BoxCollider));
    EXPECT_NE(nullptr, AddComponentWithRequirements(body, kClassID_SphereCollider));
    EXPECT_EQ(2, body.CountComponentsDerivedFrom(kClassID_BoxCollider));
}

TEST_F(ComponentRulesTest, TwoDimensionalPhysicsConflictsWithExistingThreeDimensionalOnes)
{
    GameObject& crate = CreateGameObject("Crate", {"Transform"});
    ASSERT_NE(nullptr, AddComponentWithRequirements(crate, kClassID_BoxCollider));
    ExpectRefused(crate, kClassID_Rigidbody2D,
                  "Can't add component 'Rigidbody2D' to Crate because it conflicts with the existing 'BoxCollider' "
                  "derived component!");

    GameObject& sprite = CreateGameObject("Sprite", {"Transform"});
    ASSERT_NE(nullptr, AddComponentWithRequirements(sprite, kClassID_Rigidbody2D));
    EXPECT_NE(nullptr, sprite.QueryComponent<Rigidbody2D>());
    ExpectRefused(sprite, kClassID_Rigidbody,
                  "Can't add component 'Rigidbody' to Sprite because it conflicts with the existing 'Rigidbody2D' "
                  "derived component!");
}

TEST_F(ComponentRulesTest, AudioFilterWithoutAnAudioComponentNamesTheConcreteOnes)
{
    GameObject& speaker = CreateGameObject("Speaker", {"Transform"});
    ExpectRefused(speaker, kClassID_AudioLowPassFilter,
                  "Adding component failed. Add required component of type 'AudioListener' or 'AudioSource' to the "
                  "game object 'Speaker' first.");
    ASSERT_NE(nullptr, AddComponentWithRequirements(speaker, kClassID_AudioSource));
    EXPECT_NE(nullptr, AddComponentWithRequirements(speaker, kClassID_AudioLowPassFilter));
    EXPECT_EQ((std::vector<int32_t>{kClassID_Transform, kClassID_AudioSource, kClassID_AudioLowPassFilter}),
              ClassesOf(speaker));
}

TEST_F(ComponentRulesTest, TransformsAndAbstractClassesAreRefused)
{
    GameObject& holder = CreateGameObject("Holder", {"Transform"});
    ExpectRefused(holder, kClassID_Transform,
                  "Can't add component 'Transform' to Holder because such a component is already added to the game "
                  "object!");
    ExpectRefused(holder, kClassID_Collider,
                  "Cannot add component of type 'Collider' because it is abstract. Add component of type that is "
                  "derived from 'Collider' instead.");
    ExpectRefused(holder, kClassID_GameObject, "Can't add component because 'GameObject' is not derived from Component.");
    std::string error;
    EXPECT_EQ(nullptr, ProduceAndAttachComponent(holder, kClassID_Transform, error));
    EXPECT_EQ("Can't add a Transform component because one is already added.", error);
}

TEST_F(ComponentRulesTest, ComponentsAddedByName)
{
    struct Case
    {
        const char* name;
        bool added;
        const char* error;
    };
    const Case cases[] = {
        {"KolviEngine.BoxCollider", true, ""},
        {"SphereCollider", true, ""},
        {"NoSuchComponent", false, "Can't add component because class 'NoSuchComponent' doesn't exist!"},
        {"KolviEngine.GameObject", false, "Can't add component because 'GameObject' is not derived from Component."},
    };
    GameObject& holder = CreateGameObject("Holder", {"Transform"});
    for (const Case& test : cases)
    {
        std::string error;
        EXPECT_EQ(test.added, AddComponentByName(holder, test.name, error) != nullptr) << test.name;
        EXPECT_EQ(test.error, error) << test.name;
    }
    LogCapture capture;
    AddComponentsByName(holder, {"MeshFilter", "Nothing"});
    EXPECT_EQ(1u, capture.CountMessage("Can't add component because class 'Nothing' doesn't exist!"));
    EXPECT_NE(nullptr, holder.QueryComponentExact(kClassID_MeshFilter));
}

TEST_F(ComponentRulesTest, CreatedGameObjectTakesItsHideFlagsAndComponentsUnderTheRules)
{
    GameObject& label = CreateGameObjectWithHideFlags("Label", true, 1, {"Transform", "TextMesh"});
    EXPECT_EQ(1u, label.GetHideFlags());
    EXPECT_TRUE(label.IsActive());
    EXPECT_EQ((std::vector<int32_t>{kClassID_Transform, kClassID_MeshRenderer, kClassID_TextMesh}), ClassesOf(label));
    GameObject& hidden = CreateGameObjectWithHideFlags("Hidden", false, 0, {"Transform"});
    EXPECT_FALSE(hidden.IsActive());
    EXPECT_NE(nullptr, hidden.QueryTransform());
}

TEST_F(ComponentRulesTest, RequiredComponentStaysUnlessAnotherOfItsClassRemains)
{
    GameObject& label = CreateGameObject("Label", {"Transform"});
    AddComponentWithRequirements(label, kClassID_TextMesh);
    Component& renderer = *label.QueryComponentExact(kClassID_MeshRenderer);
    {
        LogCapture capture;
        DestroyObjectChecked(&renderer);
        EXPECT_EQ(1u, capture.CountMessage("Can't remove MeshRenderer because TextMesh depends on it"));
        EXPECT_EQ(&renderer, label.QueryComponentExact(kClassID_MeshRenderer));
    }
    std::string error;
    ASSERT_NE(nullptr, ProduceAndAttachComponent(label, kClassID_MeshRenderer, error));
    EXPECT_TRUE(CanRemoveComponent(renderer, error));
    EXPECT_EQ("", error);
    DestroyObjectChecked(&renderer);
    EXPECT_EQ(1, label.CountComponentsDerivedFrom(kClassID_MeshRenderer));
}

TEST_F(ComponentRulesTest, TransformsCannotBeRemovedOnTheirOwn)
{
    GameObject& holder = CreateGameObject("Holder", {"Transform"});
    std::string error;
    EXPECT_FALSE(CanRemoveComponent(*holder.QueryTransform(), error));
    EXPECT_EQ("Can't destroy Transform component of 'Holder'. If you want to destroy the game object, please call "
              "'Destroy' on the game object instead. Destroying the transform component is not allowed.",
              error);
    LogCapture capture;
    DestroyObjectChecked(holder.QueryTransform());
    EXPECT_EQ(1u, capture.GetMessages().size());
    EXPECT_NE(nullptr, holder.QueryTransform());
}

TEST_F(ComponentRulesTest, ForbiddenWindowRefusesGameObjectsAndComponentsButNotAssets)
{
    GameObject& body = CreateGameObject("Body", {"Transform", "Rigidbody"});
    Component& rigidbody = *body.QueryComponentExact(kClassID_Rigidbody);
    EditorExtension& asset = *CreateObject<EditorExtension>(kMemBaseObject);
    const int32_t assetID = asset.GetInstanceID();
    const uint32_t liveBefore = GetInstanceIDMap()->Size();
    SetDestroyImmediateForbidden(true);
    LogCapture capture;
    DestroyObjectChecked(&body);
    DestroyObjectChecked(&rigidbody);
    EXPECT_EQ(1u, capture.CountMessage("Destroying GameObjects immediately is not permitted during physics "
                                       "trigger/contact, animation event callbacks or OnValidate. You must use "
                                       "Destroy instead."));
    EXPECT_EQ(1u, capture.CountMessage("Destroying components immediately is not permitted during physics "
                                       "trigger/contact, animation event callbacks or OnValidate. You must use "
                                       "Destroy instead."));
    EXPECT_EQ(liveBefore, GetInstanceIDMap()->Size());
    EXPECT_EQ(&rigidbody, body.QueryComponentExact(kClassID_Rigidbody));
    DestroyObjectChecked(&asset);
    EXPECT_EQ(nullptr, InstanceIDToObject(assetID, kInstanceIDLookupLocked));
}

TEST_F(ComponentRulesTest, DestroyingAGameObjectTakesItsSubtreeChildrenFirst)
{
    GameObject& root = CreateGameObject("Root", {"Transform", "Rigidbody"});
    GameObject& child = CreateGameObject("Child", {"Transform"});
    child.QueryTransform()->SetParent(root.QueryTransform());
    static std::vector<int32_t> s_Order;
    s_Order.clear();
    auto record = [](void*, Object* sender, int32_t kind) {
        if (kind == kWillDestroyEvent)
            s_Order.push_back(sender->GetInstanceID());
    };
    const std::vector<int32_t> expected = {child.QueryTransform()->GetInstanceID(), child.GetInstanceID(),
                                           root.QueryComponentExact(kClassID_Rigidbody)->GetInstanceID(),
                                           root.QueryTransform()->GetInstanceID(), root.GetInstanceID()};
    for (int32_t id : expected)
        InstanceIDToObject(id, kInstanceIDLookupLocked)->AddEvent(record, nullptr);
    const uint32_t liveBefore = GetInstanceIDMap()->Size();
    DestroyObjectChecked(&root);
    EXPECT_EQ(liveBefore - 5, GetInstanceIDMap()->Size());
    EXPECT_EQ(expected, s_Order);
}

TEST_F(ComponentRulesTest, SecondDestructionDuringTheFirstIsRefused)
{
    GameObject& doomed = CreateGameObject("Doomed", {"Transform"});
    std::string error;
    ProduceAndAttachComponent(doomed, DestroyNoticeComponent::kClassID, error);
    DestroyNoticeComponent::s_Action = [](DestroyNoticeComponent& self) { DestroyObjectChecked(self.GetGameObjectPtr()); };
    const uint32_t liveBefore = GetInstanceIDMap()->Size();
    LogCapture capture;
    DestroyObjectChecked(&doomed);
    EXPECT_EQ(1u, capture.CountMessage("Destroying object multiple times. Don't use DestroyImmediate on the same object "
                                       "in OnDisable or OnDestroy."));
    EXPECT_EQ(liveBefore - 3, GetInstanceIDMap()->Size()) << "the first destruction still completes";
}

TEST_F(ComponentRulesTest, AddingToAGameObjectBeingDestroyedIsRefused)
{
    GameObject& doomed = CreateGameObject("Doomed", {"Transform"});
    std::string error;
    ProduceAndAttachComponent(doomed, DestroyNoticeComponent::kClassID, error);
    static std::string s_Error;
    s_Error.clear();
    DestroyNoticeComponent::s_Action = [](DestroyNoticeComponent& self) {
        AddComponentWithRequirements(self.GetGameObject(), kClassID_Rigidbody, &s_Error);
    };
    DestroyObjectChecked(&doomed);
    EXPECT_EQ("Can't add component to object that is being destroyed.", s_Error);
}
} // namespace
