// The small records: the hash's text, equality and hash, the hit records' bodies and transforms,
// the native-pointer records' comparison, the keyframe constructors, the attribute records and the
// skeleton bone's native form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Host/ScriptRuntime/Core/RaisedForTests.h"
#include "Host/ScriptRuntime/Core/String.h"
#include "ScriptAPI/Attributes.h"
#include "ScriptAPI/EngineTestFixture.h"
#include "ScriptAPI/Records.h"

namespace {

using KolviEngine::Hash128;
using KolviEngine::NativeReferenceBase;

// The pointers these makers store are plain numbers with nothing behind them. A case may compare
// them or test them for null, but must not make a call that reads through them.
class RecordsTest : public ScriptApiTesting::EngineTest
{
protected:
    // Every call makes a new record, so two results for one number are different objects with
    // equal pointers. That tells comparison by pointer from comparison by object. Native(0) gives
    // a record that exists and still counts as null.
    static sr::Ref<NativeReferenceBase> Native(intptr_t pointer)
    {
        sr::Ref<NativeReferenceBase> record = sr::New<NativeReferenceBase>();
        record->m_Ptr = sr::IntPtr(pointer);
        return record;
    }
    // A collider handle that counts as alive without an engine object behind it.
    template <class C>
    static sr::Ref<C> LiveHandle()
    {
        sr::Ref<C> handle = sr::New<C>();
        // Both fields are nonzero here. A case that needs a dead collider clears the pointer alone
        // and leaves the 7, so the pointer decides whether the handle is alive.
        handle->m_InstanceID = 7;
        handle->m_CachedPtr = sr::IntPtr(0x7000);
        return handle;
    }
};

TEST_F(RecordsTest, AHashPrintsItsWordsInMemoryOrderThroughTheEngine)
{
    // Leading zeros stay: sixteen zero bytes give 32 digits.
    EXPECT_EQ(Hash128().ToString()->ToUtf8(), std::string(32, '0'));
    // The word 1 lies in little-endian memory as the bytes 01 00 00 00, so the text starts with
    // 01000000 and not with 00000001.
    EXPECT_EQ((Hash128{1, 0, 0, 0}.ToString()->ToUtf8()), "01000000" + std::string(24, '0'));
    // The first word, 0x04030201, prints as 01020304. All sixteen bytes differ, so a swap of words
    // or of bytes within a word would show in the text.
    EXPECT_EQ((Hash128{0x04030201u, 0x08070605u, 0x0c0b0a09u, 0x100f0e0du}.ToString()->ToUtf8()),
              "0102030405060708090a0b0c0d0e0f10");
}

TEST_F(RecordsTest, HashesCompareTheirFourWordsAndOnlyWithABoxedHash)
{
    const Hash128 hash{1, 2, 3, 4};
    struct Case
    {
        const char* what;
        sr::Ref<sr::Object> other;
        bool equal;
    };
    // One row differs in the last word and one in the first, so a comparison that leaves out
    // either end fails. The colour is built from the same four numbers and the boxed 1 matches the
    // first word, yet neither is a hash, so both must be unequal.
    const Case cases[] = {
        {"the same words, boxed", sr::BoxValue(Hash128{1, 2, 3, 4}), true},
        {"another last word", sr::BoxValue(Hash128{1, 2, 3, 5}), false},
        {"another first word", sr::BoxValue(Hash128{0, 2, 3, 4}), false},
        {"a boxed colour", sr::BoxValue(KolviEngine::Color(1, 2, 3, 4)), false},
        {"a number", sr::BoxValue(int32_t(1)), false},
        {"null", nullptr, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(hash.Equals(c.other.Get()), c.equal);
    }
    EXPECT_TRUE(hash == (Hash128{1, 2, 3, 4}));
    // The same words in reverse order have the same exclusive or, so this pair would hash alike
    // and must still be unequal.
    EXPECT_FALSE(hash == (Hash128{4, 3, 2, 1}));
    // 1 ^ 2 is 3, 3 ^ 3 is 0 and 0 ^ 4 leaves 4.
    EXPECT_EQ(hash.GetHashCode(), 1 ^ 2 ^ 3 ^ 4);
    // The result has its top bit set, so as a signed number the hash is negative; the bits are
    // kept as they are.
    EXPECT_EQ((Hash128{0x80000000u, 0, 0, 1}.GetHashCode()), int32_t(0x80000001u));
}

TEST_F(RecordsTest, AHitWithoutALiveColliderHasNoBodyAndNoTransformAndAsksNothing)
{
    // This handle is not a null reference, but its engine object is gone. The hit must treat it
    // just like a missing collider.
    sr::Ref<KolviEngine::Collider> dead = LiveHandle<KolviEngine::Collider>();
    dead->m_CachedPtr = sr::IntPtr{};
    KolviEngine::RaycastHit none;
    KolviEngine::RaycastHit toDead;
    toDead.m_Collider = dead;
    KolviEngine::RaycastHit2D none2D;
    // Read after the handles are made, so only the getters below could move the count.
    const int callsBefore = ScriptApiTesting::g_EngineCalls;
    for (const KolviEngine::RaycastHit* hit : {&none, &toDead})
    {
        EXPECT_EQ(hit->get_rigidbody(), nullptr);
        EXPECT_EQ(hit->get_transform(), nullptr);
    }
    EXPECT_EQ(none2D.get_rigidbody(), nullptr);
    EXPECT_EQ(none2D.get_transform(), nullptr);
    EXPECT_EQ(ScriptApiTesting::g_EngineCalls, callsBefore);
}

TEST_F(RecordsTest, AHitOnAGoneColliderHasNoBodyAndA2DHitAsksItsCollider)
{
    // The 3D collider's body is the engine's to answer (the physics bindings' tests ask it of a
    // real collider); a handle whose engine object is gone has none, without a call.
    KolviEngine::RaycastHit hit;
    hit.m_Collider = LiveHandle<KolviEngine::Collider>();
    hit.m_Collider->m_CachedPtr = sr::IntPtr(0);
    const int callsBefore = ScriptApiTesting::g_EngineCalls;
    EXPECT_EQ(hit.get_rigidbody(), nullptr);
    EXPECT_EQ(ScriptApiTesting::g_EngineCalls, callsBefore);

    // A 2D hit asks its collider through the collider's call; the 2D physics module that answers
    // it (its own tests ask a real collider) is not linked here, so the row's default answers.
    std::string message;

    KolviEngine::RaycastHit2D hit2D;
    hit2D.m_Collider = LiveHandle<KolviEngine::Collider2D>();
    // The live handle gets past the check for a collider, so the call is really made and raises. A
    // getter that gave up early would return null and raise nothing.
    EXPECT_EQ(sr::RaisedClassName([&] { hit2D.get_rigidbody(); }, &message), "KolviEngine.KolviException");
    EXPECT_NE(message.find("not implemented"), std::string::npos) << message;
}

TEST_F(RecordsTest, HitRecordsReadTheFieldsTheEngineFilled)
{
    KolviEngine::RaycastHit hit;
    // Each vector gets a single nonzero component at an index of its own, so a getter that reads
    // the wrong field or mixes up the axes gives a different vector.
    hit.m_Point[2] = 3;
    hit.m_Normal[1] = 1;
    hit.m_Distance = 2.5f;
    EXPECT_TRUE(hit.get_point().Equals(KolviEngine::Vector3(0, 0, 3)));
    EXPECT_TRUE(hit.get_normal().Equals(KolviEngine::Vector3(0, 1, 0)));
    EXPECT_EQ(hit.get_distance(), 2.5f);

    KolviEngine::RaycastHit2D hit2D;
    // The 9 is a decoy: a getter that took the centroid for the point would give (9, 0) instead of
    // (4, 0).
    hit2D.m_Centroid[0] = 9;
    hit2D.m_Point[0] = 4;
    hit2D.m_Normal[1] = -1;
    hit2D.m_Fraction = 0.25f;
    EXPECT_TRUE(hit2D.get_point().Equals(KolviEngine::Vector2(4, 0))) << "the engine's first vector is not the point";
    EXPECT_TRUE(hit2D.get_normal().Equals(KolviEngine::Vector2(0, -1)));
    EXPECT_EQ(hit2D.get_fraction(), 0.25f);
}

TEST_F(RecordsTest, NativeRecordsAreEqualByPointerAndAPointerlessOneEqualsNull)
{
    // A null reference, unlike Native(0), which refers to a record that has no pointer.
    const sr::Ref<NativeReferenceBase> none;
    struct Case
    {
        const char* what;
        sr::Ref<NativeReferenceBase> a, b;
        bool equal;
    };
    // The mixed rows stand in both orders because the operator must give the same answer whichever
    // side is null.
    const Case cases[] = {
        {"null and null", none, none, true},
        {"null and no pointer", none, Native(0), true},
        {"no pointer and null", Native(0), none, true},
        {"null and a pointer", none, Native(5), false},
        {"a pointer and null", Native(5), none, false},
        {"two records of one pointer", Native(5), Native(5), true},
        {"two pointers", Native(5), Native(6), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.a == c.b, c.equal);
        // Equals is a member call and needs a record on its left, so rows with a null left side go
        // through the operator alone.
        if (c.a.Get())
        {
            EXPECT_EQ(c.a->Equals(c.b.Get()), c.equal);
        }
    }
    EXPECT_TRUE(Native(0) == nullptr);
    EXPECT_TRUE(Native(0)->Equals(Text("another class"))) << "another class counts as null";
    EXPECT_FALSE(Native(5)->Equals(Text("another class")));
    // 0x100000007 is bit 32 plus 7, and cutting it to 32 bits leaves 7. The number needs a 64-bit
    // intptr_t to reach the record whole.
    EXPECT_EQ(Native(intptr_t(0x100000007))->GetHashCode(), 7) << "the pointer's low 32 bits";
}

TEST_F(RecordsTest, AKeyframeOfTimeAndValueHasFlatTangents)
{
    const KolviEngine::Keyframe flat(1.5f, 2.0f);
    EXPECT_EQ(flat.time, 1.5f);
    EXPECT_EQ(flat.value, 2.0f);
    EXPECT_EQ(flat.inTangent, 0.0f);
    EXPECT_EQ(flat.outTangent, 0.0f);
    // Four different numbers, one of them negative, so swapped tangents or a lost sign would be
    // seen.
    const KolviEngine::Keyframe sloped(1, 2, -3, 4);
    EXPECT_EQ(sloped.inTangent, -3.0f);
    EXPECT_EQ(sloped.outTangent, 4.0f);
}

TEST_F(RecordsTest, ADefaultArgumentEqualsOnlyAnotherWithAnEqualValue)
{
    using KolviEngine::DefaultArgumentAttribute;
    auto with = [](sr::Ref<sr::Object> value) { return sr::New<DefaultArgumentAttribute>(std::move(value)); };
    sr::Ref<DefaultArgumentAttribute> empty = sr::New<DefaultArgumentAttribute>(nullptr);
    sr::Ref<DefaultArgumentAttribute> three = with(sr::BoxValue(int32_t(3)));
    struct Case
    {
        const char* what;
        sr::Ref<DefaultArgumentAttribute> self;
        sr::Ref<sr::Object> other;
        bool equal;
    };
    // The equal row boxes a second 3, so the values must be compared by content and not by box.
    // The bare boxed 3 equals the attribute's value but is no attribute, and so is unequal.
    const Case cases[] = {
        {"two null values", empty, with(nullptr), true},
        {"null and a value", empty, three, false},
        {"a value and null", three, empty, false},
        {"equal values", three, with(sr::BoxValue(int32_t(3))), true},
        {"other values", three, with(sr::BoxValue(int32_t(4))), false},
        {"not an attribute", three, sr::BoxValue(int32_t(3)), false},
        {"null", three, nullptr, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.self->Equals(c.other.Get()), c.equal);
    }
    // An attribute with a value hashes as that value, so two attributes holding equal values also
    // hash alike.
    EXPECT_EQ(three->get_Value()->GetHashCode(), three->GetHashCode());
    EXPECT_EQ(three->GetHashCode(), sr::BoxValue(int32_t(3))->GetHashCode());
    // The qualified name bypasses the override and gives the base class's hash to measure against.
    EXPECT_EQ(empty->GetHashCode(), empty->sr::Object::GetHashCode()) << "without a value, the object's own hash";
}

TEST_F(RecordsTest, TheAttributeRecordsKeepWhatTheirConstructorsSet)
{
    sr::Ref<KolviEngine::ValueRangeAttribute> range = sr::New<KolviEngine::ValueRangeAttribute>(-1.0f, 5.0f);
    EXPECT_EQ(range->m_Min, -1.0f);
    EXPECT_EQ(range->m_Max, 5.0f);
    EXPECT_TRUE(sr::IsSubclassOf(&KolviEngine::ValueRangeAttribute::Class(), &KolviEngine::PropertyAttribute::Class()));
    sr::Ref<KolviEngine::FieldTextAttribute> text = sr::New<KolviEngine::FieldTextAttribute>(Text("Seat"));
    EXPECT_EQ(text->m_Text->ToUtf8(), "Seat");
    EXPECT_TRUE(sr::IsSubclassOf(&KolviEngine::FieldTextAttribute::Class(), &KolviEngine::PropertyAttribute::Class()));
    // Made without an argument, so the 1 is the record's own starting value.
    EXPECT_EQ(sr::New<KolviEngine::AlignmentAttribute>()->m_Alignment, 1);
    EXPECT_TRUE(KolviEngine::MarkerAttribute::Class().fields.empty());
    EXPECT_TRUE(KolviEngine::HideInInspector::Class().fields.empty());
}

TEST_F(RecordsTest, HostDataHasItsTenFieldsInOrderEachWithAGetterAndASetter)
{
    using StringArray = sr::Ref<sr::Array<sr::Ref<sr::String>>>;
    // Types in the order HostData declares its fields, without names. Adding, removing or retyping
    // a field there means changing this list too.
    const std::vector<const sr::ClassInfo*> expected = {
        sr::TypeRefOf<bool>().cls,    sr::TypeRefOf<sr::Ref<sr::String>>().cls, sr::TypeRefOf<sr::Ref<sr::String>>().cls,
        sr::TypeRefOf<int32_t>().cls, sr::TypeRefOf<int32_t>().cls,             sr::TypeRefOf<StringArray>().cls,
        sr::TypeRefOf<int32_t>().cls, sr::TypeRefOf<bool>().cls,                sr::TypeRefOf<sr::Ref<sr::String>>().cls,
        sr::TypeRefOf<sr::Ref<sr::String>>().cls,
    };
    std::vector<const sr::ClassInfo*> actual;
    // Class descriptions are compared by address, so a type must lead to the same ClassInfo object
    // on both sides.
    for (const sr::FieldInfo* field : KolviEngine::HostData::Class().fields)
        actual.push_back(field->type.cls);
    EXPECT_EQ(actual, expected);

    sr::Ref<KolviEngine::HostData> host = sr::New<KolviEngine::HostData>();
    host->set_title(Text("Table 3"));
    host->set_capacity(4);
    host->set_locked(true);
    EXPECT_EQ(host->get_title()->ToUtf8(), "Table 3");
    EXPECT_EQ(host->get_capacity(), 4);
    EXPECT_TRUE(host->get_locked());
    // The note was never set: a text starts as null, not as an empty string.
    EXPECT_EQ(host->get_note(), nullptr);

    KolviEngine::HumanBone bone;
    bone.set_skeletonName(Text("spine_01"));
    bone.set_bodyPartName(Text("Spine"));
    EXPECT_EQ(bone.get_skeletonName()->ToUtf8(), "spine_01");
    EXPECT_EQ(bone.get_bodyPartName()->ToUtf8(), "Spine");
}

TEST_F(RecordsTest, ASkeletonBoneCrossesWithItsNameAsANativeTextOfItsOwn)
{
    struct Case
    {
        const char* name; // null: no name
    };
    // The second name has characters of several UTF-8 bytes. The empty name and the missing one
    // are separate cases because each must come back as what it was.
    for (const Case& c : {Case{"spine_01"}, Case{"骨 02"}, Case{""}, Case{nullptr}})
    {
        SCOPED_TRACE(c.name ? c.name : "(null)");
        KolviEngine::SkeletonBone bone;
        bone.name = c.name ? sr::String::FromUtf8(c.name) : nullptr;
        bone.position = KolviEngine::Vector3(1, 2, 3);
        // The squares add up to 0.25 + 0.5625 = 0.8125, so this is no unit quaternion, and a
        // normalising step on the way would change it.
        bone.rotation = KolviEngine::Quaternion(0, 0.5f, 0, 0.75f);
        bone.scale = KolviEngine::Vector3(2, 2, 2);
        bone.engineValue = -9;

        // The native form owns its name from here until CleanUpNative; FromNative makes a string
        // of it and leaves it in place.
        KolviEngine::SkeletonBoneNative native = KolviEngine::SkeletonBoneNative::ToNative(bone);
        if (c.name)
        {
            ASSERT_NE(native.name, nullptr);
            EXPECT_STREQ(native.name, c.name);
        }
        else
            EXPECT_EQ(native.name, nullptr);
        const KolviEngine::SkeletonBone back = native.FromNative();
        if (c.name)
        {
            // Ends the test on a null name, because the next check calls through it.
            ASSERT_NE(back.name, nullptr);
            EXPECT_EQ(back.name->ToUtf8(), c.name);
            // Only a name with characters is asked to be a new object. For the empty one it stays
            // open whether both sides share a string.
            if (c.name[0])
            {
                EXPECT_NE(back.name.Get(), bone.name.Get()) << "a new string of the native text";
            }
        }
        else
            EXPECT_EQ(back.name, nullptr);
        EXPECT_TRUE(back.position.Equals(bone.position));
        EXPECT_EQ(std::vector<float>({back.rotation.x, back.rotation.y, back.rotation.z, back.rotation.w}),
                  std::vector<float>({0, 0.5f, 0, 0.75f}));
        EXPECT_TRUE(back.scale.Equals(bone.scale));
        EXPECT_EQ(back.engineValue, -9);

        native.CleanUpNative();
        EXPECT_EQ(native.name, nullptr) << "freed once, never twice";
        // A second clean-up must do no harm, and the null name left by the first is what makes
        // that possible.
        native.CleanUpNative();
    }
}

} // namespace
