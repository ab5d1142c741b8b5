// The small records: the hash's text form and equality, the hit records' bodies and transforms,
// and the native-pointer records' comparison.
#include "ScriptAPI/Records.h"

#include "Host/ScriptRuntime/Core/Marshal.h"

#include "ScriptAPI/InternalCalls.h"
#include "ScriptAPI/Math/ValueSupport.h"

namespace KolviEngine {

KV_STRUCT(Hash128, "KolviEngine", "Hash128", kEngineAssembly)
{
    KV_F(u0);
    KV_F(u1);
    KV_F(u2);
    KV_F(u3);
}

KV_REFLECT(HostData, "KolviEngine", "HostData", kEngineAssembly)
{
    KV_F(m_Relayed).Private();
    KV_F(m_Kind).Private();
    KV_F(m_Title).Private();
    KV_F(m_Occupants).Private();
    KV_F(m_Capacity).Private();
    KV_F(m_Addresses).Private();
    KV_F(m_PortNumber).Private();
    KV_F(m_Locked).Private();
    KV_F(m_Note).Private();
    KV_F(m_Identifier).Private();
}

// The limit record is plain floats and integers; only the two names are references.
KV_STRUCT(HumanBone, "KolviEngine", "HumanBone", kEngineAssembly)
{
    KV_F(m_SkeletonName).Private();
    KV_F(m_BodyPartName).Private();
}

KV_STRUCT(SkeletonBone, "KolviEngine", "SkeletonBone", kEngineAssembly)
{
    KV_F(name);
    KV_F(position);
    KV_F(rotation);
    KV_F(scale);
    KV_F(engineValue);
}

KV_REFLECT(NativeReferenceBase, "KolviEngine", "NativeReferenceBase", kEngineAssembly)
{
    KV_F(m_Ptr).Private();
}

SkeletonBoneNative SkeletonBoneNative::ToNative(const SkeletonBone& bone)
{
    sr::CheckStructureMarshalling(SkeletonBone::Class());
    return {sr::StringToNativeText(bone.name.Get()), bone.position, bone.rotation, bone.scale, bone.engineValue};
}

SkeletonBone SkeletonBoneNative::FromNative() const
{
    SkeletonBone bone;
    bone.name = sr::NativeTextToString(name);
    bone.position = position;
    bone.rotation = rotation;
    bone.scale = scale;
    bone.engineValue = engineValue;
    return bone;
}

void SkeletonBoneNative::CleanUpNative()
{
    sr::FreeNativeText(name);
    name = nullptr;
}

sr::Ref<sr::String> Hash128::ToString() const
{
    return InternalCalls::Hash128_Internal_Hash128ToString(u0, u1, u2, u3);
}

bool Hash128::Equals(sr::Object* other) const
{
    const Hash128* theirs = BoxedValueOf<Hash128>(other);
    return theirs && *this == *theirs;
}

namespace {

// The body's transform when the body is live, else the collider's when it is live, else null.
template <class Hit>
sr::Ref<Transform> TransformOfHit(const Hit& hit)
{
    if (auto body = hit.get_rigidbody())
        return body->get_transform();
    if (hit.m_Collider)
        return hit.m_Collider->get_transform();
    return nullptr;
}

} // namespace

// Only what a name is needed for: the collider (which the tracer must see) and the plain values.
KV_STRUCT(RaycastHit, "KolviEngine", "RaycastHit", kEngineAssembly)
{
    KV_F(m_FaceID).Private();
    KV_F(m_Distance).Private();
    KV_F(m_Collider).Private();
}

KV_STRUCT(RaycastHit2D, "KolviEngine", "RaycastHit2D", kEngineAssembly)
{
    KV_F(m_Distance).Private();
    KV_F(m_Fraction).Private();
    KV_F(m_Collider).Private();
}
// The physics queries answer with arrays of hits of the engine's layouts.
static_assert(sizeof(RaycastHit) == 48 && sizeof(RaycastHit2D) == 40);

Vector3 RaycastHit::get_point() const
{
    return {m_Point[0], m_Point[1], m_Point[2]};
}

Vector3 RaycastHit::get_normal() const
{
    return {m_Normal[0], m_Normal[1], m_Normal[2]};
}

sr::Ref<Rigidbody> RaycastHit::get_rigidbody() const
{
    if (!m_Collider)
        return nullptr;
    return InternalCalls::Collider_get_attachedRigidbody(m_Collider.Get());
}

sr::Ref<Transform> RaycastHit::get_transform() const
{
    return TransformOfHit(*this);
}

Vector2 RaycastHit2D::get_point() const
{
    return {m_Point[0], m_Point[1]};
}

Vector2 RaycastHit2D::get_normal() const
{
    return {m_Normal[0], m_Normal[1]};
}

sr::Ref<Rigidbody2D> RaycastHit2D::get_rigidbody() const
{
    if (!m_Collider)
        return nullptr;
    return InternalCalls::Collider2D_get_attachedRigidbody(m_Collider.Get());
}

sr::Ref<Transform> RaycastHit2D::get_transform() const
{
    return TransformOfHit(*this);
}

static_assert(sizeof(RaycastHit) == 48 && offsetof(RaycastHit, m_Collider) == 40);
static_assert(sizeof(RaycastHit2D) == 40 && offsetof(RaycastHit2D, m_Collider) == 32);
static_assert(sizeof(Hash128) == 16);

bool NativeReferenceBase::ScriptEquals(const sr::Object* a, const sr::Object* b)
{
    auto pointerOf = [](const sr::Object* record) {
        const auto* native = sr::As<NativeReferenceBase>(const_cast<sr::Object*>(record));
        return native ? native->m_Ptr : sr::IntPtr{};
    };
    return pointerOf(a) == pointerOf(b);
}

bool NativeReferenceBase::Equals(sr::Object* other)
{
    return ScriptEquals(this, other);
}

} // namespace KolviEngine
