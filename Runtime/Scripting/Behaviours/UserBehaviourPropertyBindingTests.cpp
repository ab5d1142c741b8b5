// Curves of scripts bound through the animation module's cache: the enabled flag of the
// behaviour of a script's class, and the script object's own float, bool and engine-object fields.
#include "Runtime/Scripting/Behaviours/UserBehaviourPropertyBinding.h"

#include <gtest/gtest.h>

#include "Host/ScriptRuntime/Core/Reflect.h"
#include "Runtime/Animation/Binding/PropertyBindingCache.h"
#include "Runtime/Animation/Events/EventScriptsTestSupport.h"
#include "Runtime/Animator/AnimationModule.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Hashing/CRC32.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/GlobalCallbacks.h"
#include "Runtime/Scripting/UserScript.h"
#include "Runtime/Textures/Texture2D.h"
#include "ScriptAPI/ScriptTypes.h"

namespace ScriptCurveScripts
{
constexpr const char* kScriptCurveAssembly = "ScriptCurveTestAssembly.dll";

// Nested in Dial as a value type, so its members are reached by dotted paths such as "tilt.angle"
// and "tilt.level".
struct Tilt
{
    KV_VALUE_TYPE(Tilt)
    float angle = 0;
    bool level = false;
};
KV_STRUCT(Tilt, "Tests", "Tilt", kScriptCurveAssembly)
{
    KV_F(angle);
    KV_F(level);
    b.Flags(sr::kTypeSerializable);
}

// Offers one field for each binding outcome: the float and the bool bind to float curves, the int
// does not, the struct binds through its members, the game object takes reference curves, and the
// reference to another script behaviour takes none.
class Dial : public KolviEngine::UserBehaviour
{
    KV_CLASS(Dial, KolviEngine::UserBehaviour)
public:
    float speed = 0;
    bool lit = false;
    int32_t count = 0;
    Tilt tilt;
    sr::Ref<KolviEngine::GameObject> target;
    sr::Ref<Dial> partner;
};
KV_REFLECT(Dial, "Tests", "Dial", kScriptCurveAssembly)
{
    KV_F(speed);
    KV_F(lit);
    KV_F(count);
    KV_F(tilt);
    KV_F(target);
    KV_F(partner);
}

// Derives from Dial, so a curve made for Dial's script may also land on it. Its own field is there
// to make the cache build a second field table.
class FastDial : public Dial
{
    KV_CLASS(FastDial, Dial)
public:
    float boost = 0;
};
KV_REFLECT(FastDial, "Tests", "FastDial", kScriptCurveAssembly)
{
    KV_F(boost);
}

// Unrelated to Dial but with a field of the same name, "speed", so a bind that matched by
// attribute alone would pick the wrong behaviour.
class Gauge : public KolviEngine::UserBehaviour
{
    KV_CLASS(Gauge, KolviEngine::UserBehaviour)
public:
    float speed = 0;
};
KV_REFLECT(Gauge, "Tests", "Gauge", kScriptCurveAssembly)
{
    KV_F(speed);
}
} // namespace ScriptCurveScripts

namespace
{
using namespace ScriptCurveScripts;
using animationevents::testing::EventScriptsEnvironment;

// The animation module's start comes before the class initialisers, as in the engine's start.
struct AnimationModuleScope
{
    AnimationModuleScope() { InitializeAnimationModule(); }
    ~AnimationModuleScope() { CleanupAnimationModule(); }
};

// Hashes the characters without the terminating null. It lets a test put an attribute into a
// finished binding directly, past the choices CreateGenericBinding makes from the text.
uint32_t AttributeHash(const char* text)
{
    return ComputeCRC32(text, std::strlen(text));
}

// The tests share one route: ScriptCurve makes a generic binding, the cache binds it from the
// holder's transform into a CurveTarget, and the free read and write functions then work on that
// target.
struct UserBehaviourPropertyBindingTest : ::testing::Test
{
    // A game object with behaviours of the classes, in order.
    Kolvi::GameObject& Holder(std::initializer_list<const sr::ClassInfo*> classes)
    {
        Kolvi::GameObject& holder = CreateGameObject("Holder", {"Transform"});
        for (const sr::ClassInfo* scriptClass : classes)
            EventScriptsEnvironment::AddScript(holder, *scriptClass);
        return holder;
    }
    static UserBehaviour& BehaviourAt(Kolvi::GameObject& holder, int32_t index)
    {
        // The transform created with the holder is component 0, so the first script sits at index
        // 1. The cast is unchecked; index 0 would treat the transform as a behaviour.
        return static_cast<UserBehaviour&>(holder.GetComponentAtIndex(index));
    }
    // Unchecked cast: it holds for a Dial or FastDial instance, not for a Gauge.
    static Dial& DialOf(UserBehaviour& behaviour) { return *static_cast<Dial*>(behaviour.GetInstance()); }

    GenericBinding ScriptCurve(const sr::ClassInfo& scriptClass, const char* attribute, bool isReferenceCurve)
    {
        GenericBinding binding;
        // The empty path means the object whose transform is later given to the bind. The script
        // is passed as the instance identifier of a script asset made for the class.
        cache.CreateGenericBinding("", kClassID_UserBehaviour, CreateUserScriptForClass(scriptClass)->GetInstanceID(),
                                   attribute, isReferenceCurve, binding);
        return binding;
    }
    // The reference curve of the Dial behaviour's "target" field, bound on the holder.
    CurveTarget BoundDialTarget(Kolvi::GameObject& holder)
    {
        CurveTarget target;
        // EXPECT is used because gtest's ASSERT macros need a function returning void. The callers
        // therefore assert the target's kind themselves before they go on.
        EXPECT_EQ(cache.BindObjectReferenceCurve(ScriptCurve(Dial::Class(), "target", true), *holder.QueryTransform(),
                                                 target),
                  kClassID_GameObject);
        return target;
    }

    // Member order matters: the module starts before the script environment runs the class
    // start-up, which registers the flag's binding only if an animation module is present.
    // Destruction runs in reverse, so the module is cleaned up last. The cache reference is taken
    // after both have started.
    AnimationModuleScope module;
    EventScriptsEnvironment scripts{kScriptCurveAssembly};
    sr::PoolScope pool;
    PropertyBindingCache& cache = *GetPropertyBindingCache();
};

TEST_F(UserBehaviourPropertyBindingTest, AnEnabledCurveSwitchesTheBehaviourOfItsScript)
{
    // Shows that class start-up found the module and registered the binding; without it the
    // remaining checks would have nothing to exercise, hence the ASSERT.
    ASSERT_NE(cache.GetCustomBinding(UserBehaviourPropertyBinding::kBindingKind), nullptr);
    const GenericBinding binding = ScriptCurve(Dial::Class(), "m_Enabled", false);
    EXPECT_EQ(binding.customType, UserBehaviourPropertyBinding::kBindingKind);
    // GenerateBinding refuses reference curves, so the same attribute gets no custom type here.
    EXPECT_EQ(ScriptCurve(Dial::Class(), "m_Enabled", true).customType, 0) << "reference curves are not the flag's";

    Kolvi::GameObject& holder = Holder({&Dial::Class()});
    UserBehaviour& behaviour = BehaviourAt(holder, 1);
    CurveTarget target;
    EXPECT_EQ(cache.BindFloatCurve(binding, *holder.QueryTransform(), target), kDiscreteValueClass);
    EXPECT_EQ(target.bound.targetObject, &behaviour);

    // 0.0005 lies within 0.001 of zero and disables; 0.002 below lies outside and enables. Both
    // writes return false although the second surely changes the flag, so for this binding the
    // result does not tell whether anything changed.
    EXPECT_FALSE(WriteFloatValue(target, 0.0005f));
    EXPECT_FALSE(behaviour.GetEnabled());
    EXPECT_EQ(ReadFloatValue(target), 0.0f);
    EXPECT_FALSE(WriteFloatValue(target, 0.002f));
    EXPECT_TRUE(behaviour.GetEnabled());
    // The read gives the flag as 1, not the 0.002 that was written.
    EXPECT_EQ(ReadFloatValue(target), 1.0f);
}

TEST_F(UserBehaviourPropertyBindingTest, AScriptCurveBindsTheFirstBehaviourOfItsScriptsClassOrADerivedOne)
{
    // Behaviours 1, 2, 3 of the holder: a gauge, a fast dial, a dial.
    Kolvi::GameObject& holder = Holder({&Gauge::Class(), &FastDial::Class(), &Dial::Class()});
    // Dial's curves expect index 2, not 3: the FastDial there derives from Dial and comes first.
    // The gauge at index 1 is passed over for Dial's "speed" although it has a field of that name.
    const struct
    {
        const sr::ClassInfo* script;
        const char* attribute;
        int32_t behaviour;
    } cases[] = {
        {&Dial::Class(), "m_Enabled", 2},     {&FastDial::Class(), "m_Enabled", 2}, {&Gauge::Class(), "m_Enabled", 1},
        {&Dial::Class(), "speed", 2},         {&Gauge::Class(), "speed", 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.script->name) + " " + c.attribute);
        CurveTarget target;
        // Compared with the unbound class because the bound cases differ in value class:
        // "m_Enabled" is discrete and "speed" is a float.
        EXPECT_NE(cache.BindFloatCurve(ScriptCurve(*c.script, c.attribute, false), *holder.QueryTransform(), target),
                  kUnboundValueClass);
        EXPECT_EQ(target.bound.targetObject, &BehaviourAt(holder, c.behaviour));
    }
}

TEST_F(UserBehaviourPropertyBindingTest, AScriptCurveWithoutABehaviourOfItsScriptStaysUnbound)
{
    Kolvi::GameObject& holder = Holder({&Gauge::Class()});
    GenericBinding enabled = ScriptCurve(Dial::Class(), "m_Enabled", false);
    GenericBinding field = ScriptCurve(Dial::Class(), "speed", false);
    CurveTarget target;
    // A mark set before the bind, to show whether the bind writes the kind. The flag's failed bind
    // leaves it, while the script field's failed bind below resets it to unbound.
    target.kind = 3;
    EXPECT_EQ(cache.BindFloatCurve(enabled, *holder.QueryTransform(), target), kUnboundValueClass);
    EXPECT_EQ(target.kind, 3) << "a custom binding without its component leaves the target";
    EXPECT_EQ(cache.BindFloatCurve(field, *holder.QueryTransform(), target), kUnboundValueClass);
    EXPECT_EQ(target.kind, kCurveTargetUnbound);

    // A script reference that names no script asset, and none at all.
    for (const PPtr<Object> script : {PPtr<Object>(holder.GetInstanceID()), PPtr<Object>()})
    {
        enabled.script = field.script = script;
        // The mark is set again on each pass, since the previous field bind left the kind unbound
        // and would hide a bind that wrote nothing.
        target.kind = 3;
        EXPECT_EQ(cache.BindFloatCurve(enabled, *holder.QueryTransform(), target), kUnboundValueClass);
        EXPECT_EQ(cache.BindFloatCurve(field, *holder.QueryTransform(), target), kUnboundValueClass);
        // Checked after both binds, so it speaks for the field's bind, the last one to run.
        EXPECT_EQ(target.kind, kCurveTargetUnbound);
    }
}

TEST_F(UserBehaviourPropertyBindingTest, ScriptFloatAndBoolFieldsBindInTheScriptObject)
{
    Kolvi::GameObject& holder = Holder({&Dial::Class()});
    UserBehaviour& behaviour = BehaviourAt(holder, 1);
    Dial& dial = DialOf(behaviour);
    // Each row gives the value class the bind returns, the target's kind and the address it should
    // point to; a null address marks a row that must stay unbound.
    const struct
    {
        const char* attribute;
        int32_t valueClass;
        int32_t kind;
        void* field;
    } cases[] = {
        {"speed", kFloatValueClass, kCurveTargetFloatField, &dial.speed},
        {"lit", kDiscreteValueClass, kCurveTargetBoolField, &dial.lit},
        {"tilt.angle", kFloatValueClass, kCurveTargetFloatField, &dial.tilt.angle},
        {"tilt.level", kDiscreteValueClass, kCurveTargetBoolField, &dial.tilt.level},
        // Not animatable, not a field, and the behaviour's own flag (not of the script object).
        {"count", kUnboundValueClass, kCurveTargetUnbound, nullptr},
        {"tilt", kUnboundValueClass, kCurveTargetUnbound, nullptr},
        {"m_Enabled", kUnboundValueClass, kCurveTargetUnbound, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.attribute);
        // Made with an empty attribute and given the hash afterwards. Passing "m_Enabled" as text
        // would let GenerateBinding claim it as the custom flag binding; as a bare hash it is
        // looked up among the script's fields, where it does not exist.
        GenericBinding binding = ScriptCurve(Dial::Class(), "", false);
        binding.attribute = AttributeHash(c.attribute);
        CurveTarget target;
        EXPECT_EQ(cache.BindFloatCurve(binding, *holder.QueryTransform(), target), c.valueClass);
        EXPECT_EQ(target.kind, c.kind);
        if (c.field)
        {
            // The target points straight into the script object's memory, also for members of the
            // nested struct, while targetObject names the behaviour that owns the object.
            EXPECT_EQ(target.value, c.field);
            EXPECT_EQ(target.bound.targetObject, &behaviour);
        }
    }

    GenericBinding speed = ScriptCurve(Dial::Class(), "speed", false);
    GenericBinding lit = ScriptCurve(Dial::Class(), "lit", false);
    CurveTarget speedTarget, litTarget;
    cache.BindFloatCurve(speed, *holder.QueryTransform(), speedTarget);
    cache.BindFloatCurve(lit, *holder.QueryTransform(), litTarget);
    // Field writes report a change: going from 0 to 2.5 returns true, and writing 2.5 again
    // returns false.
    EXPECT_TRUE(WriteFloatValue(speedTarget, 2.5f));
    EXPECT_FALSE(WriteFloatValue(speedTarget, 2.5f));
    EXPECT_EQ(dial.speed, 2.5f);
    // A negative value also counts as true for a bool field, and the read then gives 1, not
    // -0.002.
    EXPECT_TRUE(WriteFloatValue(litTarget, -0.002f));
    EXPECT_TRUE(dial.lit);
    EXPECT_EQ(ReadFloatValue(litTarget), 1.0f);
}

TEST_F(UserBehaviourPropertyBindingTest, EachScriptClassGetsOneTableUntilTheTablesAreCleared)
{
    Kolvi::GameObject& first = Holder({&Dial::Class()});
    Kolvi::GameObject& second = Holder({&Dial::Class(), &FastDial::Class()});
    const GenericBinding speed = ScriptCurve(Dial::Class(), "speed", false);
    const GenericBinding boost = ScriptCurve(FastDial::Class(), "boost", false);
    CurveTarget target;
    // Other tables may have been counted already, so the later checks are made relative to this
    // number.
    const int32_t before = cache.GetFieldTableCount();
    EXPECT_EQ(cache.BindFloatCurve(speed, *first.QueryTransform(), target), kFloatValueClass);
    EXPECT_EQ(cache.BindFloatCurve(speed, *second.QueryTransform(), target), kFloatValueClass);
    // The second holder's Dial uses the table built for the first, yet the target points into its
    // own object, so the result depends on the instance and not just on the class.
    EXPECT_EQ(target.value, &DialOf(BehaviourAt(second, 1)).speed);
    EXPECT_EQ(cache.GetScriptFieldTableCount(), 1);
    EXPECT_EQ(cache.BindFloatCurve(boost, *second.QueryTransform(), target), kFloatValueClass);
    EXPECT_EQ(target.value, &static_cast<FastDial&>(DialOf(BehaviourAt(second, 2))).boost);
    // "boost" is bound through FastDial's script, and that class gets a table of its own beside
    // Dial's.
    EXPECT_EQ(cache.GetScriptFieldTableCount(), 2);
    EXPECT_EQ(cache.GetFieldTableCount(), before + 2);

    // A replacing scene load drops them; the next curve builds its class's table again.
    GlobalCallbacks::Get().resetAfterSceneLoad.Invoke();
    EXPECT_EQ(cache.GetScriptFieldTableCount(), 0);
    EXPECT_EQ(cache.BindFloatCurve(speed, *first.QueryTransform(), target), kFloatValueClass);
    // This count does not fall when tables are dropped: two were built before the reset and Dial's
    // was built again after it, which makes before + 3, while the script table count had gone back
    // to 0.
    EXPECT_EQ(cache.GetFieldTableCount(), before + 3);

    // Without the scripting module's access, no script field binds and no table is left.
    IScriptFieldAccess* access = GetScriptFieldAccess();
    // Taking the access away clears the tables at once, before any further bind. The checks up to
    // the restore are EXPECTs, so a failing one cannot leave the test with the access still null.
    SetScriptFieldAccess(nullptr);
    EXPECT_EQ(cache.GetScriptFieldTableCount(), 0);
    EXPECT_EQ(cache.BindFloatCurve(speed, *first.QueryTransform(), target), kUnboundValueClass);
    EXPECT_EQ(target.kind, kCurveTargetUnbound);
    SetScriptFieldAccess(access);
}

TEST_F(UserBehaviourPropertyBindingTest, EngineObjectFieldsTakeReferenceCurvesAndStoreTheObjectsTwins)
{
    Kolvi::GameObject& holder = Holder({&Dial::Class()});
    Dial& dial = DialOf(BehaviourAt(holder, 1));
    Kolvi::GameObject& other = CreateGameObject("Other", {"Transform"});
    auto* texture = CreateObject<Texture2D>(kMemTexture);

    CurveTarget target;
    // The bind returns the class of the object the field holds. The later writes depend on this
    // target, so a failure ends the test here.
    ASSERT_EQ(cache.BindObjectReferenceCurve(ScriptCurve(Dial::Class(), "target", true), *holder.QueryTransform(),
                                             target),
              kClassID_GameObject);
    EXPECT_EQ(target.kind, kCurveTargetObjectField);
    EXPECT_EQ(ReadObjectReferenceValue(target), 0);
    EXPECT_TRUE(WriteObjectReferenceValue(target, other.GetInstanceID()));
    ASSERT_NE(dial.target.Get(), nullptr);
    // The field holds the game object's script twin, not the engine object, so the pointers are
    // compared on the script side; reading the curve turns it back into the instance identifier.
    EXPECT_EQ(reinterpret_cast<ScriptingObjectPtr>(dial.target.Get()), other.GetScriptingObject());
    EXPECT_EQ(ReadObjectReferenceValue(target), other.GetInstanceID());
    EXPECT_FALSE(WriteObjectReferenceValue(target, other.GetInstanceID()));
    // An object of another type is none for the field; so is an identifier of no object.
    EXPECT_TRUE(WriteObjectReferenceValue(target, texture->GetInstanceID()));
    // The texture is no game object, so the write stored null. It still returned true, because the
    // field held the other game object before.
    EXPECT_EQ(dial.target.Get(), nullptr);
    // The field is already null, so writing another identifier that resolves to nothing is no
    // change and returns false.
    EXPECT_FALSE(WriteObjectReferenceValue(target, 987654));
    EXPECT_EQ(ReadObjectReferenceValue(target), 0);
}

TEST_F(UserBehaviourPropertyBindingTest, ACurveOfTheWrongSortForAFieldClearsTheTarget)
{
    Kolvi::GameObject& holder = Holder({&Dial::Class()});
    CurveTarget target;
    EXPECT_EQ(cache.BindFloatCurve(ScriptCurve(Dial::Class(), "target", false), *holder.QueryTransform(), target),
              kUnboundValueClass);
    // The holder does have a Dial with this field, so the bind fails on the sort of curve alone.
    // The target must then keep no pointer to the behaviour or into its script object.
    EXPECT_EQ(target.value, nullptr);
    EXPECT_EQ(target.kind, kCurveTargetUnbound);
    EXPECT_EQ(target.bound.targetObject, nullptr);
    EXPECT_EQ(cache.BindObjectReferenceCurve(ScriptCurve(Dial::Class(), "speed", true), *holder.QueryTransform(),
                                             target),
              kUnboundValueClass);
    EXPECT_EQ(target.value, nullptr);
    EXPECT_EQ(target.bound.targetObject, nullptr);
    // A field holding a script behaviour is no engine-object field.
    EXPECT_EQ(cache.BindObjectReferenceCurve(ScriptCurve(Dial::Class(), "partner", true), *holder.QueryTransform(),
                                             target),
              kUnboundValueClass);
}

TEST_F(UserBehaviourPropertyBindingTest, AReferenceWriteAfterTheBehaviourGotAnotherScriptObjectChangesNothing)
{
    Kolvi::GameObject& holder = Holder({&Dial::Class()});
    UserBehaviour& behaviour = BehaviourAt(holder, 1);
    CurveTarget target = BoundDialTarget(holder);
    ASSERT_EQ(target.kind, kCurveTargetObjectField);
    // Keeps the old script object alive across SetClass, so that its field can still be inspected
    // at the end.
    sr::Ref<sr::Object> previous(behaviour.GetInstance());
    behaviour.SetClass(&Gauge::Class());
    // The holder is a game object and would suit the field, so the refusal comes from the
    // behaviour now having a Gauge instance instead of the Dial the target was bound to.
    EXPECT_FALSE(WriteObjectReferenceValue(target, holder.GetInstanceID()));
    EXPECT_EQ(static_cast<Dial*>(previous.Get())->target.Get(), nullptr);
}

TEST_F(UserBehaviourPropertyBindingTest, AReferenceReadAfterTheBehaviourGotAnotherScriptObjectReadsNone)
{
    Kolvi::GameObject& holder = Holder({&Dial::Class()});
    UserBehaviour& behaviour = BehaviourAt(holder, 1);
    CurveTarget target = BoundDialTarget(holder);
    ASSERT_EQ(target.kind, kCurveTargetObjectField);
    // Stores a reference first and checks that it reads back, so that the 0 expected at the end
    // can only come from the change of script object.
    ASSERT_TRUE(WriteObjectReferenceValue(target, holder.GetInstanceID()));
    ASSERT_EQ(ReadObjectReferenceValue(target), holder.GetInstanceID());
    sr::Ref<sr::Object> previous(behaviour.GetInstance());
    behaviour.SetClass(&Gauge::Class());
    // The previous script object still holds the game object, but is not the behaviour's.
    ASSERT_NE(static_cast<Dial*>(previous.Get())->target.Get(), nullptr);
    // Reading 0 shows that the target is checked against the behaviour's present instance and does
    // not simply follow the old field.
    EXPECT_EQ(ReadObjectReferenceValue(target), 0);
}
} // namespace
