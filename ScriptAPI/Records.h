#pragma once
// Small records of the engine's script assembly: HostData (a host listing the engine's class
// table names; nothing of the system makes one), the HumanBone and SkeletonBone value types and
// NativeReferenceBase, the base of records known by a native pointer.
//
// HostData (ten values with getters and setters; the engine's class table looks it up by name), the
// HumanBone value type, the SkeletonBone value type with its native form SkeletonBoneNative (the
// name a native UTF-8 text ToNative allocates and CleanUpNative frees, FromNative a new string of
// it) and NativeReferenceBase (equal by native pointer through the runtime's ScriptEquals, a
// pointerless record equals null). Hash128 (four words; text from the engine, equality of the
// words, hash their exclusive or) and the hit records RaycastHit (48 bytes) and RaycastHit2D (40
// bytes: the body is asked of a live collider only; the transform is the body's, else the
// collider's, else null; Collider, Collider2D, Rigidbody and Rigidbody2D are components in their
// least form) grow in ScriptTypes.h because the internal-call slots name them; their bodies are in
// Records.cpp.
#include <cstdint>

#include "Host/ScriptRuntime/Core/Reflect.h"
#include "ScriptAPI/ScriptTypes.h"

namespace KolviEngine {

// A host of a game listing: ten plain values with a getter and a setter each.
class HostData final : public sr::Object
{
    KV_CLASS(HostData, sr::Object)
public:
    bool get_relayed() const { return m_Relayed; }
    void set_relayed(bool value) { m_Relayed = value; }
    sr::Ref<sr::String> get_kind() const { return m_Kind; }
    void set_kind(sr::String* value) { m_Kind = value; }
    sr::Ref<sr::String> get_title() const { return m_Title; }
    void set_title(sr::String* value) { m_Title = value; }
    int32_t get_occupants() const { return m_Occupants; }
    void set_occupants(int32_t value) { m_Occupants = value; }
    int32_t get_capacity() const { return m_Capacity; }
    void set_capacity(int32_t value) { m_Capacity = value; }
    sr::Ref<sr::Array<sr::Ref<sr::String>>> get_addresses() const { return m_Addresses; }
    void set_addresses(sr::Array<sr::Ref<sr::String>>* value) { m_Addresses = value; }
    int32_t get_portNumber() const { return m_PortNumber; }
    void set_portNumber(int32_t value) { m_PortNumber = value; }
    bool get_locked() const { return m_Locked; }
    void set_locked(bool value) { m_Locked = value; }
    sr::Ref<sr::String> get_note() const { return m_Note; }
    void set_note(sr::String* value) { m_Note = value; }
    sr::Ref<sr::String> get_identifier() const { return m_Identifier; }
    void set_identifier(sr::String* value) { m_Identifier = value; }

    bool m_Relayed = false;
    sr::Ref<sr::String> m_Kind;
    sr::Ref<sr::String> m_Title;
    int32_t m_Occupants = 0;
    int32_t m_Capacity = 0;
    sr::Ref<sr::Array<sr::Ref<sr::String>>> m_Addresses;
    int32_t m_PortNumber = 0;
    bool m_Locked = false;
    sr::Ref<sr::String> m_Note;
    sr::Ref<sr::String> m_Identifier;
};

// The movement range of a bone: three vectors, a length and a switch.
struct HumanBoneLimit
{
    Vector3 m_Lowest;
    Vector3 m_Highest;
    Vector3 m_Middle;
    float m_AxisSpan = 0;
    int32_t m_UsesDefaults = 0;
};

// A bone of a model's skeleton paired with the body part it stands for.
struct HumanBone
{
    KV_VALUE_TYPE(HumanBone)

    sr::Ref<sr::String> get_skeletonName() const { return m_SkeletonName; }
    void set_skeletonName(sr::String* value) { m_SkeletonName = value; }
    sr::Ref<sr::String> get_bodyPartName() const { return m_BodyPartName; }
    void set_bodyPartName(sr::String* value) { m_BodyPartName = value; }

    sr::Ref<sr::String> m_SkeletonName;
    sr::Ref<sr::String> m_BodyPartName;
    HumanBoneLimit limit;
};

// A bone of a model's skeleton in its rest pose, as the engine takes it.
struct SkeletonBone
{
    KV_VALUE_TYPE(SkeletonBone)

    sr::Ref<sr::String> name;
    Vector3 position;
    Quaternion rotation;
    Vector3 scale;
    // Kept for the engine; no script reads it.
    int32_t engineValue = 0;
};

// A skeleton bone as it crosses to the engine: the name as a native text of its own, the rest
// copied. ToNative allocates the text and CleanUpNative frees it; FromNative copies it back.
struct SkeletonBoneNative
{
    char* name = nullptr;
    Vector3 position;
    Quaternion rotation;
    Vector3 scale;
    int32_t engineValue = 0;

    static SkeletonBoneNative ToNative(const SkeletonBone& bone);
    SkeletonBone FromNative() const;
    void CleanUpNative();
};

// A record of the engine known by its native pointer. Ref's == follows ScriptEquals: two records
// are equal when their pointers are, and a record without a pointer equals null.
class NativeReferenceBase : public sr::Object
{
    KV_CLASS(NativeReferenceBase, sr::Object)
public:
    bool IsScriptNull() const { return m_Ptr == sr::IntPtr{}; }
    static bool ScriptEquals(const sr::Object* a, const sr::Object* b);
    // Another class counts as null.
    bool Equals(sr::Object* other) override;
    // The pointer's low 32 bits.
    int32_t GetHashCode() override { return int32_t(uint32_t(uintptr_t(m_Ptr))); }

    sr::IntPtr m_Ptr{};
};

} // namespace KolviEngine
