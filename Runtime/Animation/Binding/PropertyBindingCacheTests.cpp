/*
 * Checks how curves bind to targets and what reads and writes through those targets do, using a
 * component made for the purpose, real renderers and a recording custom binding. Each test gets a
 * fresh fixture with its own cache, so registrations and table counts start from zero. The usual
 * path is a holder object, a binding built by hand or by CreateGenericBinding, a bind call, and
 * then checks on the returned class, the target and the fields behind it. Script fields are not
 * exercised here.
 */
#include "Runtime/Animation/Binding/PropertyBindingCache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/Animator/Director/DirectorPlayer.h"
#include "Runtime/Animator/Evaluation/HumanoidCurveTable.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Hashing/CRC32.h"
#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Serialize/ObjectModel/MathTransfers.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
// A component with one field of every animatable kind, one marked not animatable and one that
// no float curve takes.
class AnimatedFields : public Kolvi::Component
{
    // The class number has to lie below kClassIDCount, because the cache indexes its native tables
    // by it.
    KV_DECLARE_OBJECT_CLASS_WITH_ID(AnimatedFields, Kolvi::Component, 40, false)
    KV_DECLARE_OBJECT_TRANSFER
public:
    AnimatedFields(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    float m_Speed = 1;
    bool m_Flag = false;
    uint8_t m_ByteFlag = 0;
    float m_Hidden = 0;
    int32_t m_Count = 0;
    ColorRGBAf m_Tint{0, 0, 0, 1};

protected:
    ~AnimatedFields() override = default;
};

// The names given here are the attribute texts the tests hash, with members of a nested value
// reached by a dot, as in m_Tint.g. The flags decide two cases: m_ByteFlag is a byte that binds as
// a bool, and m_Hidden is a float that must not bind.
template <class TransferFunction>
void AnimatedFields::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Speed, "m_Speed");
    transfer.Transfer(m_Flag, "m_Flag");
    transfer.Transfer(m_ByteFlag, "m_ByteFlag", kByteAsBoolFieldFlag);
    transfer.Align();
    transfer.Transfer(m_Hidden, "m_Hidden", kNotAnimatableFieldFlag);
    transfer.Transfer(m_Count, "m_Count");
    transfer.Transfer(m_Tint, "m_Tint");
}
KV_IMPLEMENT_OBJECT_TRANSFER(AnimatedFields)

// Accepts the attributes that begin with its prefix; binds them with its word.
class PrefixBinding final : public IAnimationBinding
{
public:
    PrefixBinding(std::string prefix, uint32_t word) : m_Prefix(std::move(prefix)), m_Word(word) {}
    // Reads give back the bound word, so a test can see which word the target carries.
    float GetFloatValue(const BoundCurve& bound) const override { return float(bound.attribute); }
    void SetFloatValue(const BoundCurve& bound, float value) const override { written.push_back({bound.attribute, value}); }
    void SetPPtrValue(const BoundCurve&, int32_t instanceID) const override { reference = instanceID; }
    int32_t GetPPtrValue(const BoundCurve&) const override { return reference; }
    bool GenerateBinding(const std::string& attribute, bool, GenericBinding& binding) const override
    {
        // Written before the prefix is checked, so a refusal leaves a spoiled attribute behind. If
        // the cache passed its own binding instead of a copy, 0xDEAD would show up in place of the
        // hash.
        binding.attribute = 0xDEAD;
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test.
        if (attribute.rfind(m_Prefix, 0) != 0)
            return false;
        binding.attribute = m_Word;
        return true;
    }
    int32_t BindValue(Object&, const GenericBinding& binding, BoundCurve& bound) const override
    {
        // Refuses words other than its own, which gives the tests a bind that fails after the
        // component was found.
        if (binding.attribute != m_Word)
            return kUnboundValueClass;
        // One more than the word in the generic binding, so a test can tell the bound word from
        // the one it was asked for: 100 binds as 101.
        bound.attribute = m_Word + 1;
        return kFloatValueClass;
    }
    std::string PropertyPathToAttribute(Object&, const char*) const override { return {}; }
    std::string AttributeToPropertyPath(const BoundCurve&) const override { return {}; }

    // Mutable because the interface's write methods are const, yet the double has to record what
    // they receive.
    mutable std::vector<std::pair<uint32_t, float>> written;
    mutable int32_t reference = 0;

private:
    std::string m_Prefix;
    uint32_t m_Word;
};

void RegisterBindingTestClasses(ClassRegistry& registry)
{
    RegisterAnimatorClasses(registry);
    RegisterRendererClasses(registry);
    RegisterClassCallbacksOf<AnimatedFields>(registry);
}

uint32_t Hash(const char* text)
{
    return ComputeCRC32(text, std::strlen(text));
}

// Sets no custom type, so such a binding takes the path of plain fields, the active flag or the
// animator. The path number is not looked up; for these binds it matters only whether it is 0, and
// only for the active flag.
GenericBinding Binding(uint32_t path, int32_t classID, const char* attribute)
{
    GenericBinding binding;
    binding.path = path;
    binding.classID = uint16_t(classID);
    binding.attribute = Hash(attribute);
    return binding;
}

struct PropertyBindingCacheTest : ::testing::Test
{
    // The destructor body runs before the members are destroyed, so the objects go while the
    // environment and the cache still exist.
    ~PropertyBindingCacheTest() override { DestroyAllLiveObjects(); }

    Transform& Holder(const char* component)
    {
        return *CreateGameObject("Holder", {"Transform", component}).QueryTransform();
    }

    // Declared before the cache, so it is built first and destroyed last.
    ObjectModelEnvironment environment{&RegisterBindingTestClasses};
    PropertyBindingCache cache;
};
} // namespace

TEST_F(PropertyBindingCacheTest, TheActiveFlagBindsBelowTheAnimatedRootOnly)
{
    Transform& transform = Holder("AnimatedFields");
    CurveTarget target;
    // Path 0 is the animated root, whose curves may not switch it off. The same transform binds
    // below as soon as the path is not 0, so the path alone makes the difference.
    EXPECT_EQ(cache.BindFloatCurve(Binding(0, kClassID_GameObject, "m_IsActive"), transform, target), -1);
    EXPECT_EQ(target.kind, kCurveTargetUnbound);

    EXPECT_EQ(cache.BindFloatCurve(Binding(7, kClassID_GameObject, "m_IsActive"), transform, target),
              kDiscreteValueClass);
    EXPECT_EQ(target.kind, kCurveTargetActiveFlag);
    EXPECT_EQ(target.bound.targetObject, &transform.GetGameObject());
    EXPECT_EQ(ReadFloatValue(target), 1.0f);
    // The write takes effect but never reports a change.
    EXPECT_FALSE(WriteFloatValue(target, 0.0005f));
    EXPECT_FALSE(transform.GetGameObject().IsSelfActive());
    EXPECT_EQ(ReadFloatValue(target), 0.0f);
    // The sign does not matter: -0.5 lies outside the band around zero and activates the object
    // again, while 0.0005 above lay inside it and switched it off.
    EXPECT_FALSE(WriteFloatValue(target, -0.5f));
    EXPECT_TRUE(transform.GetGameObject().IsSelfActive());

    // The active flag is the one attribute of a game object that binds; others are refused without
    // trying a field table.
    EXPECT_EQ(cache.BindFloatCurve(Binding(7, kClassID_GameObject, "m_Layer"), transform, target), -1);
}

TEST_F(PropertyBindingCacheTest, AnimatorCurvesFeedTheAnimatorAndLeaveTheTarget)
{
    Transform& transform = Holder("AnimatedFields");
    CurveTarget target;
    // 42 is a marker: it lies above the custom types 0 to 25 and is no built-in kind, so finding
    // it afterwards shows that the bind wrote nothing to the kind.
    target.kind = 42;
    EXPECT_EQ(cache.BindFloatCurve(Binding(0, kClassID_Animator, "Speed"), transform, target), kFloatValueClass);
    EXPECT_EQ(target.kind, 42);
}

TEST_F(PropertyBindingCacheTest, NativeFieldsBindByTheirPathsAndKinds)
{
    Transform& transform = Holder("AnimatedFields");
    auto& fields = *transform.GetGameObject().QueryComponent<AnimatedFields>();
    // The expected outcome of one bind; value is the address the target must hold, or null when
    // nothing binds.
    struct Case
    {
        const char* attribute;
        int32_t valueClass;
        int32_t kind;
        void* value;
    };
    // The last four cases fail for different reasons: a field marked not animatable, an integer, a
    // whole colour rather than one of its channels, and a name that does not exist. Each starts
    // from a new target, so its value stays null.
    const Case cases[] = {
        {"m_Speed", kFloatValueClass, kCurveTargetFloatField, &fields.m_Speed},
        {"m_Flag", kDiscreteValueClass, kCurveTargetBoolField, &fields.m_Flag},
        {"m_ByteFlag", kDiscreteValueClass, kCurveTargetBoolField, &fields.m_ByteFlag},
        {"m_Tint.g", kFloatValueClass, kCurveTargetFloatField, &fields.m_Tint.g},
        {"m_Hidden", -1, kCurveTargetUnbound, nullptr},
        {"m_Count", -1, kCurveTargetUnbound, nullptr},
        {"m_Tint", -1, kCurveTargetUnbound, nullptr},
        {"m_Missing", -1, kCurveTargetUnbound, nullptr},
    };
    for (const Case& c : cases)
    {
        CurveTarget target;
        EXPECT_EQ(cache.BindFloatCurve(Binding(3, AnimatedFields::kClassID, c.attribute), transform, target),
                  c.valueClass)
            << c.attribute;
        EXPECT_EQ(target.kind, c.kind) << c.attribute;
        EXPECT_EQ(target.value, c.value) << c.attribute;
        if (c.kind != kCurveTargetUnbound)
        {
            EXPECT_EQ(target.bound.targetObject, &fields) << c.attribute;
        }
    }
    // Eight binds, four of them failed, share the table that the first one built.
    EXPECT_EQ(cache.GetFieldTableCount(), 1);

    // No component of the class: the target stays as it was.
    CurveTarget untouched;
    untouched.kind = 42;
    // The holder has no light, so the bind stops before any table is looked up and the marker
    // survives.
    EXPECT_EQ(cache.BindFloatCurve(Binding(3, kClassID_Light, "m_Intensity"), transform, untouched), -1);
    EXPECT_EQ(untouched.kind, 42);
}

TEST_F(PropertyBindingCacheTest, WritesReportWhetherTheFieldChanged)
{
    Transform& transform = Holder("AnimatedFields");
    auto& fields = *transform.GetGameObject().QueryComponent<AnimatedFields>();
    CurveTarget flag, speed;
    cache.BindFloatCurve(Binding(1, AnimatedFields::kClassID, "m_Flag"), transform, flag);
    cache.BindFloatCurve(Binding(1, AnimatedFields::kClassID, "m_Speed"), transform, speed);

    // The flag starts false and 0.0005 counts as unset, so 0 is written over 0 and no change is
    // reported.
    EXPECT_FALSE(WriteFloatValue(flag, 0.0005f));
    EXPECT_FALSE(fields.m_Flag);
    // Just outside the band: -0.002 sets the flag, which changes it from 0 to 1. Writing 1.0
    // afterwards stores the same 1 and reports nothing.
    EXPECT_TRUE(WriteFloatValue(flag, -0.002f));
    EXPECT_TRUE(fields.m_Flag);
    EXPECT_EQ(ReadFloatValue(flag), 1.0f);
    EXPECT_FALSE(WriteFloatValue(flag, 1.0f));

    // The field starts at 1, so the first write changes it and the repeated one does not.
    EXPECT_TRUE(WriteFloatValue(speed, 2.5f));
    EXPECT_FALSE(WriteFloatValue(speed, 2.5f));
    EXPECT_EQ(fields.m_Speed, 2.5f);
    EXPECT_EQ(ReadFloatValue(speed), 2.5f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(WriteFloatValue(speed, nan));
    // Here the stored value is already a NaN, which is the case where an ordinary equality test
    // between old and new still fails.
    EXPECT_TRUE(WriteFloatValue(speed, nan)) << "a NaN always counts as a change";

    CurveTarget unbound;
    EXPECT_FALSE(WriteFloatValue(unbound, 1.0f));
}

// Both binds name the base class Renderer, though the components are of two different subclasses.
// The table built from the first must give the right place in the second as well.
TEST_F(PropertyBindingCacheTest, OneTableServesEveryRendererUnderTheBaseClass)
{
    Transform& mesh = Holder("MeshRenderer");
    Transform& skinned = Holder("SkinnedMeshRenderer");
    CurveTarget first, second;
    const GenericBinding shadows = Binding(2, kClassID_Renderer, "m_ReceiveShadows");
    EXPECT_EQ(cache.BindFloatCurve(shadows, mesh, first), kDiscreteValueClass);
    EXPECT_EQ(cache.BindFloatCurve(shadows, skinned, second), kDiscreteValueClass);
    EXPECT_EQ(first.bound.targetObject, mesh.GetGameObject().QueryComponentDerivedFrom(kClassID_Renderer));
    EXPECT_EQ(second.bound.targetObject, skinned.GetGameObject().QueryComponentDerivedFrom(kClassID_Renderer));
    EXPECT_EQ(cache.GetFieldTableCount(), 1);
    // Writing through the second target must not reach the first: they share the table's offset
    // but not the component it is applied to.
    EXPECT_TRUE(WriteFloatValue(second, 0.0f));
    EXPECT_EQ(ReadFloatValue(second), 0.0f);
    EXPECT_EQ(ReadFloatValue(first), 1.0f);
}

TEST_F(PropertyBindingCacheTest, CustomBindingsClassifyInRegistrationOrderAndBindTheirComponent)
{
    // The first two accept the same prefix, so registration order alone decides between them. They
    // are registered as 21 and then 20, which would expose a search by ascending type.
    PrefixBinding first("test.", 100), second("test.", 200), other("other.", 300);
    cache.RegisterBinding(AnimatedFields::kClassID, 21, &first);
    cache.RegisterBinding(AnimatedFields::kClassID, 20, &second);
    // This binding would accept the text other.value, but it is registered for lights. The refusal
    // below therefore also shows that the class is checked.
    cache.RegisterBinding(kClassID_Light, 22, &other);
    EXPECT_EQ(cache.GetRegistrationCount(), 3);

    GenericBinding binding;
    cache.CreateGenericBinding("Body/Arm", AnimatedFields::kClassID, 0, "test.value", false, binding);
    EXPECT_EQ(binding.path, Hash("Body/Arm"));
    EXPECT_EQ(binding.customType, 21);
    EXPECT_EQ(binding.attribute, 100u);
    // Refused by every binding of the class: the attribute's hash, no custom type.
    cache.CreateGenericBinding("", AnimatedFields::kClassID, 0, "other.value", true, binding);
    EXPECT_EQ(binding.customType, 0);
    EXPECT_EQ(binding.attribute, Hash("other.value"));
    EXPECT_EQ(binding.isPPtrCurve, 1);

    Transform& transform = Holder("AnimatedFields");
    cache.CreateGenericBinding("", AnimatedFields::kClassID, 0, "test.value", false, binding);
    CurveTarget target;
    EXPECT_EQ(cache.BindFloatCurve(binding, transform, target), kFloatValueClass);
    EXPECT_EQ(target.kind, 21);
    EXPECT_EQ(target.binding, &first);
    EXPECT_EQ(target.bound.attribute, 101u);
    EXPECT_EQ(target.bound.targetObject, transform.GetGameObject().QueryComponent<AnimatedFields>());
    EXPECT_EQ(ReadFloatValue(target), 101.0f);
    EXPECT_FALSE(WriteFloatValue(target, 0.5f));
    EXPECT_EQ(first.written, (std::vector<std::pair<uint32_t, float>>{{101u, 0.5f}}));
    // The same binding serves a reference curve as well. The custom binding names the value class
    // itself, hence a float class even here.
    EXPECT_EQ(cache.BindObjectReferenceCurve(binding, transform, target), kFloatValueClass);
    // False means only that no change is reported; the 77 did arrive, as the read shows.
    EXPECT_FALSE(WriteObjectReferenceValue(target, 77));
    EXPECT_EQ(ReadObjectReferenceValue(target), 77);

    // A refused bind leaves the target as it was.
    binding.attribute = 5;
    // The word 5 is not the binding's, so BindValue refuses after the component and the custom
    // binding were both found.
    CurveTarget untouched;
    EXPECT_EQ(cache.BindFloatCurve(binding, transform, untouched), -1);
    EXPECT_EQ(untouched.kind, kCurveTargetUnbound);
    EXPECT_EQ(untouched.binding, nullptr);
    // A transform's custom type is its rotation order, never a custom binding.
    cache.RegisterBinding(kClassID_Transform, 14, &first);
    GenericBinding euler = Binding(0, kClassID_Transform, "m_LocalEulerAngles");
    euler.customType = 14;
    euler.attribute = 100;
    // Type 14 is registered and 100 is a word that binding accepts, so it is the check for the
    // transform class, made ahead of the custom type, that refuses both calls.
    EXPECT_EQ(cache.BindFloatCurve(euler, transform, untouched), -1);
    EXPECT_EQ(cache.BindObjectReferenceCurve(euler, transform, untouched), -1);
    EXPECT_EQ(untouched.kind, kCurveTargetUnbound);
    // Without a custom type only custom bindings take reference curves.
    EXPECT_EQ(cache.BindObjectReferenceCurve(Binding(0, AnimatedFields::kClassID, "m_Speed"), transform, untouched), -1);
}

TEST_F(PropertyBindingCacheTest, HumanoidAttributesOfTheAnimatorBecomeMuscles)
{
    const pelvaro::animation::HumanoidCurveTable& table = pelvaro::animation::GetHumanoidCurveTable();
    GenericBinding binding;
    // The curve's position in the table, 20, replaces the hash as the attribute.
    cache.CreateGenericBinding("", kClassID_Animator, 0, table.names[20], false, binding);
    EXPECT_EQ(binding.attribute, 20u);
    EXPECT_EQ(binding.customType, kHumanoidMuscleCustomType);
    EXPECT_TRUE(IsMuscleBinding(binding));
    // Reference curves and other names stay name hashes.
    cache.CreateGenericBinding("", kClassID_Animator, 0, table.names[20], true, binding);
    // The same name on a reference curve skips the humanoid lookup, so no custom type is set.
    EXPECT_FALSE(IsMuscleBinding(binding));
    cache.CreateGenericBinding("", kClassID_Animator, 0, "Speed", false, binding);
    EXPECT_EQ(binding.attribute, Hash("Speed"));
    EXPECT_FALSE(IsMuscleBinding(binding));
}

TEST_F(PropertyBindingCacheTest, ACustomTypeOutsideTheSlotsIsRefused)
{
    PrefixBinding binding("x", 1);
    // Slots run from 0 to 25, so 26 is the first number past the end and -1 the first below. Both
    // are refused before the registry is touched, which keeps the count at 0.
    cache.RegisterBinding(AnimatedFields::kClassID, 26, &binding);
    cache.RegisterBinding(AnimatedFields::kClassID, -1, &binding);
    EXPECT_EQ(cache.GetRegistrationCount(), 0);
    // The getter checks the range itself and answers null instead of reading past the array.
    EXPECT_EQ(cache.GetCustomBinding(26), nullptr);
}
