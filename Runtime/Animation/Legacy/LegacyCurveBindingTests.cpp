/*
 * Checks how legacy curve keys turn into targets and how sampled floats are written through them.
 * Keys go into a LegacyCurveKeySet, and the index each one gets there is its place in the targets
 * array that BindLegacyCurves fills; ApplyLegacyFloatValue then writes through an entry of that
 * array. The hash and key set tests need no objects, while the others share a fixture holding the
 * class environment, a type tree cache and the results of the last bind. Targets hold raw
 * addresses into live objects, so they are good only while those objects exist.
 */
#include "Runtime/Animation/Legacy/LegacyCurveBinding.h"

#include <gtest/gtest.h>

#include <string>

#include "Runtime/Animator/Director/DirectorPlayer.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Serialize/Transfer/ObjectReferenceTraits.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
// A float, a bool, a byte stored as a bool and a material reference.
class LegacyFields : public Kolvi::Component
{
    // The keys in the field test pass this 42 as their classID, so both must change together.
    KV_DECLARE_OBJECT_CLASS_WITH_ID(LegacyFields, Kolvi::Component, 42, false)
    KV_DECLARE_OBJECT_TRANSFER
public:
    LegacyFields(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    float m_Speed = 1;
    bool m_Flag = false;
    // One byte in memory, yet the field test expects the same kLegacyBoolField kind as for m_Flag.
    uint8_t m_ByteFlag = 0;
    PPtr<Material> m_Material;

protected:
    ~LegacyFields() override = default;
};

// The names given here are what a key's attribute is matched against; a key with another name,
// such as m_Missing, stays unbound.
template <class TransferFunction>
void LegacyFields::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Speed, "m_Speed");
    transfer.Transfer(m_Flag, "m_Flag");
    transfer.Transfer(m_ByteFlag, "m_ByteFlag", 0x100);
    transfer.Align();
    transfer.Transfer(m_Material, "m_Material");
}
KV_IMPLEMENT_OBJECT_TRANSFER(LegacyFields)

void RegisterBindingTestClasses(ClassRegistry& registry)
{
    RegisterAnimatorClasses(registry);
    RegisterRendererClasses(registry);
    RegisterClassCallbacksOf<LegacyFields>(registry);
}

// Stores the two text pointers without copying, so the texts must outlive the key. targetIndex
// stays 0, and tests take the index from InsertLegacyCurveKey instead.
LegacyCurveKey Key(const char* path, int32_t classID, const char* attribute, int32_t script = 0)
{
    LegacyCurveKey key;
    key.path = path;
    key.classID = classID;
    key.attribute = attribute;
    key.script = script;
    // Must be filled in here, because LegacyCurveKeyHash just returns this field. Class and script
    // take no part in it.
    key.hash = LegacyCurveHash(path, attribute);
    return key;
}

struct LegacyCurveBindingTest : ::testing::Test
{
    LegacyCurveBindingTest() { InitializeFastPropertyNames(); }
    ~LegacyCurveBindingTest() override
    {
        // Objects go first, while the property names and the environment still exist; members are
        // destroyed only after this body has run.
        DestroyAllLiveObjects();
        CleanupFastPropertyNames();
    }

    Transform& Child(Transform& parent, const char* name, std::initializer_list<const char*> components)
    {
        Transform& child = *CreateGameObject(name, components).QueryTransform();
        child.SetParent(&parent);
        return child;
    }

    // Each call replaces the results of the one before, so targets[i] belongs to the key inserted
    // with index i in the latest set.
    void Bind(const LegacyCurveKeySet& keys, Transform& root)
    {
        BindLegacyCurves(cache, keys, root, targets, animated, mask);
    }

    ObjectModelEnvironment environment{&RegisterBindingTestClasses};
    // A cache of the fixture's own rather than the process-wide one, so each test counts trees
    // from zero.
    LegacyTypeTreeCache cache;
    dynamic_array<LegacyCurveTarget> targets{kMemAnimation};
    std::vector<Transform*> animated;
    uint32_t mask = 0;
};
} // namespace

TEST(LegacyCurveHashTest, ElfHashesCombineWithFourAndAvoidTheReservedKeys)
{
    // Two empty texts both hash to 0, which leaves just the 4.
    EXPECT_EQ(LegacyCurveHash("", ""), 4u);
    EXPECT_EQ(LegacyCurveHash("a", ""), 0x61u ^ 4u);
    // "ab": (0x61 << 4) + 0x62.
    EXPECT_EQ(LegacyCurveHash("ab", "a"), (0x610u + 0x62u) ^ 4u ^ 0x61u);
    // The combination is 0 here: raised to 2, off the empty key.
    EXPECT_EQ(LegacyCurveHash("", "\x04"), 2u);
    // Bytes are taken signed.
    EXPECT_EQ(LegacyCurveHash("\xFF", ""), 0x0FFFFF0Fu ^ 4u);
}

TEST(LegacyCurveKeySetTest, EqualCurvesShareOneKeyAndAnotherScriptGetsItsOwn)
{
    LegacyCurveKeySet keys;
    EXPECT_EQ(InsertLegacyCurveKey(keys, Key("Arm", 4, "m_LocalPosition")), 0);
    EXPECT_EQ(InsertLegacyCurveKey(keys, Key("Arm", 114, "m_Speed", 7)), 1);
    // Texts compared by content, not by address.
    const std::string samePath = "Arm";
    EXPECT_EQ(InsertLegacyCurveKey(keys, Key(samePath.c_str(), 4, "m_LocalPosition")), 0);
    EXPECT_EQ(InsertLegacyCurveKey(keys, Key("Arm", 114, "m_Speed", 7)), 1);
    // Same hash as the key at index 1, since the script is not hashed; only the equality test
    // keeps the two apart. The next key collides with index 0 in the same way and differs by
    // class.
    EXPECT_EQ(InsertLegacyCurveKey(keys, Key("Arm", 114, "m_Speed", 8)), 2);
    EXPECT_EQ(InsertLegacyCurveKey(keys, Key("Arm", 23, "m_LocalPosition")), 3);
    // Six inserts, two of them repeats.
    EXPECT_EQ(keys.size(), 4u);
}

TEST_F(LegacyCurveBindingTest, MaterialAttributesChooseSlotKindAndComponent)
{
    Transform& root = *CreateGameObject("Root", {"Transform", "MeshRenderer"}).QueryTransform();
    // Material properties are bound on the renderer that holds the slots, though the class passed
    // is the material's.
    Object& renderer = *root.GetGameObject().QueryComponentDerivedFrom(kClassID_Renderer);
    struct Case
    {
        const char* attribute;
        bool bound;
        uint32_t kind, slot, component;
        const char* property;
    };
    // The suffix picks the component: a is 3, sy is 1 and ox is 2. Without a bracketed number the
    // slot is 0, and the bracket needs a dot after it, so [2]_Color does not bind.
    const Case cases[] = {
        {"[2]._Color.a", true, kLegacyMaterialColorComponent, 2, 3, "_Color"},
        {"_MainTex.sy", true, kLegacyMaterialScaleOffsetComponent, 0, 1, "_MainTex"},
        {"_MainTex.ox", true, kLegacyMaterialScaleOffsetComponent, 0, 2, "_MainTex"},
        {"_Glossiness", true, kLegacyMaterialFloat, 0, 0, "_Glossiness"},
        {"_Color.r", true, kLegacyMaterialColorComponent, 0, 0, "_Color"},
        {"_Color.gx", true, kLegacyMaterialColorComponent, 0, 1, "_Color"},
        {"_Color.rg", false, 0, 0, 0, nullptr},
        {"_Color.q", false, 0, 0, 0, nullptr},
        {"[2]_Color", false, 0, 0, 0, nullptr},
    };
    for (const Case& c : cases)
    {
        // A start value other than 0 shows that a failed bind clears it.
        uintptr_t value = 99;
        uint32_t kind = 0;
        EXPECT_EQ(BindLegacyProperty(cache, kClassID_Material, renderer, c.attribute, value, kind), c.bound)
            << c.attribute;
        if (!c.bound)
        {
            EXPECT_EQ(kind, 0u) << c.attribute;
            EXPECT_EQ(value, 0u) << c.attribute;
            continue;
        }
        // For [2]._Color.a the kind packs 13 in the low four bits, the property identifier in the
        // next 24 and component 3 in the top four, while the slot 2 goes into value.
        EXPECT_EQ(LegacyKindOf(kind), c.kind) << c.attribute;
        EXPECT_EQ(value, c.slot) << c.attribute;
        EXPECT_EQ(kind >> 28, c.component) << c.attribute;
        EXPECT_EQ(int32_t((kind >> 4) & 0xFFFFFF), PropertyNameToId(c.property)) << c.attribute;
    }
}

TEST_F(LegacyCurveBindingTest, FieldsBindThroughTheTypeTreeOncePerClass)
{
    Transform& root = *CreateGameObject("Root", {"Transform", "LegacyFields"}).QueryTransform();
    LegacyFields& fields = *root.GetGameObject().QueryComponent<LegacyFields>();
    LegacyCurveKeySet keys;
    InsertLegacyCurveKey(keys, Key("", 42, "m_Speed"));
    InsertLegacyCurveKey(keys, Key("", 42, "m_Flag"));
    InsertLegacyCurveKey(keys, Key("", 42, "m_ByteFlag"));
    InsertLegacyCurveKey(keys, Key("", 42, "m_Material"));
    InsertLegacyCurveKey(keys, Key("", 42, "m_Missing"));
    // Another game object property than the active flag is a type-tree field (an unsigned int
    // here, which no float curve takes).
    InsertLegacyCurveKey(keys, Key("", kClassID_GameObject, "m_Layer"));
    Bind(keys, root);
    // Unbound keys keep their entry too, or later indices would shift.
    ASSERT_EQ(targets.size(), 6u);
    EXPECT_EQ(targets[0].kind, uint32_t(kLegacyFloatField));
    EXPECT_EQ(targets[0].value, reinterpret_cast<uintptr_t>(&fields.m_Speed));
    EXPECT_EQ(targets[0].targetInstance, fields.GetInstanceID());
    EXPECT_EQ(targets[1].kind, uint32_t(kLegacyBoolField));
    EXPECT_EQ(targets[2].kind, uint32_t(kLegacyBoolField));
    EXPECT_EQ(targets[3].kind, uint32_t(kLegacyMaterialField));
    EXPECT_EQ(targets[4].kind, uint32_t(kLegacyUnbound));
    EXPECT_EQ(targets[5].kind, uint32_t(kLegacyUnbound));
    EXPECT_NE(cache.Find(kClassID_GameObject), nullptr);
    // The five keys of class 42 share one tree; the game object's is the second, kept even though
    // m_Layer did not bind.
    EXPECT_EQ(cache.GetTreeCount(), 2);

    EXPECT_TRUE(ApplyLegacyFloatValue(targets[0], 2.5f));
    EXPECT_EQ(fields.m_Speed, 2.5f);
    EXPECT_TRUE(ApplyLegacyFloatValue(targets[1], 0.002f));
    EXPECT_TRUE(fields.m_Flag);
    // Not zero, but below a thousandth, so it counts as false.
    EXPECT_TRUE(ApplyLegacyFloatValue(targets[1], 0.0005f));
    EXPECT_FALSE(fields.m_Flag);
    // A material reference takes no float.
    fields.m_Material = PPtr<Material>(1234);
    EXPECT_FALSE(ApplyLegacyFloatValue(targets[3], 1.0f));
    EXPECT_EQ(fields.m_Material.GetInstanceID(), 1234);
    fields.m_Material = PPtr<Material>();

    Bind(keys, root);
    // The second bind finds both trees in the cache and adds none.
    EXPECT_EQ(cache.GetTreeCount(), 2);
}

TEST_F(LegacyCurveBindingTest, TheActiveFlagFollowsTheThousandthRule)
{
    Transform& root = *CreateGameObject("Root", {"Transform"}).QueryTransform();
    Transform& child = Child(root, "Child", {"Transform"});
    LegacyCurveKeySet keys;
    InsertLegacyCurveKey(keys, Key("Child", kClassID_GameObject, "m_IsActive"));
    Bind(keys, root);
    ASSERT_EQ(targets[0].kind, uint32_t(kLegacyActiveFlag));
    EXPECT_TRUE(ApplyLegacyFloatValue(targets[0], 0.0005f));
    EXPECT_FALSE(child.GetGameObject().IsSelfActive());
    EXPECT_TRUE(ApplyLegacyFloatValue(targets[0], 0.002f));
    EXPECT_TRUE(child.GetGameObject().IsSelfActive());
}

TEST_F(LegacyCurveBindingTest, TheAnimatedListHoldsTheTopmostAnimatedTransforms)
{
    Transform& root = *CreateGameObject("Root", {"Transform"}).QueryTransform();
    Transform& arm = Child(root, "Arm", {"Transform"});
    Transform& hand = Child(arm, "Hand", {"Transform"});
    Transform& leg = Child(root, "Leg", {"Transform"});
    LegacyCurveKeySet keys;
    // Inserted before its parent Arm, so the list must still leave Hand out whatever the key
    // order.
    InsertLegacyCurveKey(keys, Key("Arm/Hand", 4, "m_LocalPosition"));
    InsertLegacyCurveKey(keys, Key("Arm", 4, "m_LocalRotation"));
    InsertLegacyCurveKey(keys, Key("Leg", 4, "m_LocalEuler"));
    // Names no transform: nothing bound, the others still are.
    InsertLegacyCurveKey(keys, Key("Tail", 4, "m_LocalScale"));
    Bind(keys, root);
    EXPECT_EQ(animated, (std::vector<Transform*>{&arm, &leg}));
    // Position is 1 and rotation 2, with Euler angles counted as rotation, so the mask is 3. The
    // scale bit 8 is missing because Tail was not found.
    EXPECT_EQ(mask, uint32_t(kPositionChanged | kRotationChanged));
    EXPECT_EQ(targets[0].kind, uint32_t(kLegacyLocalPosition));
    EXPECT_EQ(targets[0].value, reinterpret_cast<uintptr_t>(&hand.GetLocalPosition()));
    EXPECT_EQ(targets[1].kind, uint32_t(kLegacyLocalRotation));
    EXPECT_EQ(targets[2].kind, uint32_t(kLegacyLocalEuler));
    EXPECT_EQ(targets[2].targetObject, &leg);
    EXPECT_EQ(targets[3].kind, uint32_t(kLegacyUnbound));
    EXPECT_EQ(targets[3].targetInstance, 0);
}

TEST_F(LegacyCurveBindingTest, MaterialWritesNeedAMaterialInTheSlot)
{
    Transform& root = *CreateGameObject("Root", {"Transform", "MeshRenderer"}).QueryTransform();
    Renderer& renderer = *static_cast<Renderer*>(root.GetGameObject().QueryComponentDerivedFrom(kClassID_Renderer));
    LegacyCurveKeySet keys;
    InsertLegacyCurveKey(keys, Key("", kClassID_Material, "_Glossiness"));
    InsertLegacyCurveKey(keys, Key("", kClassID_Material, "[3]._Color.g"));
    Bind(keys, root);
    // Binding succeeds with no material present; the slot is looked up only when a value is
    // written.
    ASSERT_EQ(LegacyKindOf(targets[0].kind), uint32_t(kLegacyMaterialFloat));
    // No material in slot 0, no slot 3.
    EXPECT_FALSE(ApplyLegacyFloatValue(targets[0], 0.5f));
    EXPECT_FALSE(ApplyLegacyFloatValue(targets[1], 0.5f));

    Material* material = CreateObject<Material>(kMemBaseObject);
    renderer.SetMaterialCount(1);
    renderer.SetMaterialPPtr(0, PPtr<Material>(material->GetInstanceID()));
    EXPECT_TRUE(ApplyLegacyFloatValue(targets[0], 0.5f));
    // Fetched again after the write, which put a different material into the slot; the one
    // assigned above is not the one that was changed.
    Material* own = renderer.GetMaterial(0).Dereference();
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, material);
    EXPECT_EQ(own->GetFloat(PropertyNameToId("_Glossiness")), 0.5f);
    // The renderer now has one slot, so slot 3 is still out of range.
    EXPECT_FALSE(ApplyLegacyFloatValue(targets[1], 0.5f));
}
