// The transform's script side: value properties through zeroed locals, and the movement
// operations composed from them in closed form.
#include <string_view>

#include "ScriptAPI/Core/Logging.h"
#include "ScriptAPI/Core/TransformChangeFlag.h"
#include "ScriptAPI/Core/TransformEnumerator.h"
#include "ScriptAPI/InternalCalls.h"

namespace KolviEngine {

namespace Calls = InternalCalls;

namespace {

// Reads a value property: the engine fills a zeroed local.
template <class T, class Slot>
T ReadValue(Slot& slot, Transform* self)
{
    // The value starts zeroed, so a slot that returns without writing yields zeros rather than
    // stack garbage.
    T value{};
    slot(self, &value);
    return value;
}

// Writes a value property from a copy.
template <class T, class Slot>
void WriteValue(Slot& slot, Transform* self, const T& value)
{
    // The engine gets the address of this local, so nothing it does through the pointer can reach
    // the caller's const value.
    T copy = value;
    slot(self, &copy);
}

} // namespace

Vector3 Transform::get_position()
{
    return ReadValue<Vector3>(Calls::Transform_INTERNAL_get_position, this);
}

void Transform::set_position(const Vector3& value)
{
    WriteValue(Calls::Transform_INTERNAL_set_position, this, value);
}

Vector3 Transform::get_localPosition()
{
    return ReadValue<Vector3>(Calls::Transform_INTERNAL_get_localPosition, this);
}

void Transform::set_localPosition(const Vector3& value)
{
    WriteValue(Calls::Transform_INTERNAL_set_localPosition, this, value);
}

Quaternion Transform::get_rotation()
{
    return ReadValue<Quaternion>(Calls::Transform_INTERNAL_get_rotation, this);
}

void Transform::set_rotation(const Quaternion& value)
{
    WriteValue(Calls::Transform_INTERNAL_set_rotation, this, value);
}

Quaternion Transform::get_localRotation()
{
    return ReadValue<Quaternion>(Calls::Transform_INTERNAL_get_localRotation, this);
}

void Transform::set_localRotation(const Quaternion& value)
{
    WriteValue(Calls::Transform_INTERNAL_set_localRotation, this, value);
}

// These angles are worked out from the world quaternion on each read, and the setter likewise
// stores only a quaternion. The triple read back may therefore differ from the one set while
// meaning the same turn.
Vector3 Transform::get_eulerAngles()
{
    return get_rotation().get_eulerAngles();
}

void Transform::set_eulerAngles(const Vector3& degrees)
{
    set_rotation(Quaternion::Euler(degrees));
}

// Unlike the world angles, the local ones have engine calls of their own in both directions; no
// quaternion is converted on this side.
Vector3 Transform::get_localEulerAngles()
{
    return ReadValue<Vector3>(Calls::Transform_INTERNAL_get_localEulerAngles, this);
}

void Transform::set_localEulerAngles(const Vector3& degrees)
{
    WriteValue(Calls::Transform_INTERNAL_set_localEulerAngles, this, degrees);
}

Vector3 Transform::get_localScale()
{
    return ReadValue<Vector3>(Calls::Transform_INTERNAL_get_localScale, this);
}

void Transform::set_localScale(const Vector3& value)
{
    WriteValue(Calls::Transform_INTERNAL_set_localScale, this, value);
}

Vector3 Transform::get_lossyScale()
{
    return ReadValue<Vector3>(Calls::Transform_INTERNAL_get_lossyScale, this);
}

Matrix4x4 Transform::get_worldToLocalMatrix()
{
    return ReadValue<Matrix4x4>(Calls::Transform_INTERNAL_get_worldToLocalMatrix, this);
}

// Turns the world's unit x axis by the world rotation, at the cost of one engine read per call.
// After a quarter turn about y the result is (0, 0, -1). The up and forward properties work the
// same way.
Vector3 Transform::get_right()
{
    return get_rotation() * Vector3::get_right();
}

Vector3 Transform::get_up()
{
    return get_rotation() * Vector3::get_up();
}

Vector3 Transform::get_forward()
{
    return get_rotation() * Vector3::get_forward();
}

sr::Ref<Transform> Transform::get_parent()
{
    return sr::Cast<Transform>(Calls::Transform_get_parentInternal(this));
}

// Compares the class's own name and namespace, so a class derived from RectTransform does not
// match. The string_view wrappers make == compare characters, not pointers.
bool Transform::IsExactlyRectTransform() const
{
    const sr::ClassInfo* cls = GetClass();
    return std::string_view(cls->name) == "RectTransform" && std::string_view(cls->ns) == "KolviEngine";
}

void Transform::set_parent(Transform* parent)
{
    // The warning is advice only: the parent is changed below whether or not it was logged.
    if (IsExactlyRectTransform())
        Debug::LogWarning(KV_STR(u"A rectangle transform keeps its layout only when reparented with SetParent; "
                                 u"use SetParent(parent, false) to change its parent."),
                          this);
    Calls::Transform_set_parentInternal(this, parent);
}

int32_t Transform::get_childCount()
{
    return Calls::Transform_get_childCount(this);
}

bool TransformHasChanged(Transform* transform)
{
    return Calls::Transform_get_hasChanged(transform);
}

void SetTransformHasChanged(Transform* transform, bool changed)
{
    Calls::Transform_set_hasChanged(transform, changed);
}

int64_t WatchedTransformChangeCount()
{
    return Calls::Transform_get_watchedChangeCount();
}

int32_t TransformsHaveChanged(sr::Array<sr::Ref<Transform>>* transforms, int32_t count, sr::Array<bool>* changed)
{
    return Calls::Transform_INTERNAL_CALL_GetChangedFlags(transforms, count, changed);
}

void Transform::SetParent(Transform* parent, bool worldPositionStays)
{
    Calls::Transform_SetParent(this, parent, worldPositionStays);
}

// Composed from a separate read and write of the world position. Self space needs one more engine
// call, to turn the translation into world axes; world space adds the translation as given.
void Transform::Translate(const Vector3& translation, Space space)
{
    const Vector3 position = get_position();
    set_position(space == Space::Self ? position + TransformDirection(translation) : translation + position);
}

void Transform::Translate(float x, float y, float z, Space space)
{
    Translate(Vector3(x, y, z), space);
}

// Takes Euler angles in degrees. Quaternion products do not commute, so the side on which the turn
// is multiplied decides whether it acts about the object's own axes or the world's.
void Transform::Rotate(const Vector3& eulerAngles, Space space)
{
    const Quaternion turn = Quaternion::Euler(eulerAngles);
    if (space == Space::Self)
    {
        // Multiplying on the right applies the turn in the object's own frame, so only the local
        // rotation is read and written and the parent plays no part.
        set_localRotation(get_localRotation() * turn);
        return;
    }
    const Quaternion first = get_rotation();
    const Quaternion second = get_rotation();
    const Quaternion third = get_rotation();
    // With q for the rotation read, this is q * (inverse(q) * turn * q), which reduces to turn *
    // q: the turn applied about world axes after the present rotation. The reduction holds only
    // while the three reads agree. Regrouping the product would alter the rounding.
    set_rotation(first * ((Quaternion::Inverse(second) * turn) * third));
}

void Transform::Rotate(float xAngle, float yAngle, float zAngle, Space space)
{
    Rotate(Vector3(xAngle, yAngle, zAngle), space);
}

// The angle comes in degrees; the engine call behind it takes a world axis and radians, so both
// are converted here.
void Transform::Rotate(const Vector3& axis, float angle, Space space)
{
    Vector3 worldAxis = axis;
    // A self-space axis is turned into world space first, which costs two more engine calls: the
    // transform property and the direction.
    if (space == Space::Self)
        worldAxis = get_transform()->TransformDirection(axis);
    // The product stays in single precision: 180 degrees becomes 3.1415927f.
    RotateAroundInternal(worldAxis, angle * Mathf::Deg2Rad);
}

void Transform::RotateAroundInternal(const Vector3& axis, float radians)
{
    Vector3 axisCopy = axis;
    Calls::Transform_INTERNAL_CALL_RotateAroundInternal(this, &axisCopy, radians);
}

void Transform::LookAt(const Vector3& worldPosition)
{
    LookAt(worldPosition, Vector3::get_up());
}

void Transform::LookAt(const Vector3& worldPosition, const Vector3& worldUp)
{
    Vector3 positionCopy = worldPosition, upCopy = worldUp;
    Calls::Transform_INTERNAL_CALL_LookAt(this, &positionCopy, &upCopy);
}

// The cases with a target read its position once, at the time of the call; a target that moves
// later is not followed.
void Transform::LookAt(Transform* target)
{
    LookAt(target, Vector3::get_up());
}

void Transform::LookAt(Transform* target, const Vector3& worldUp)
{
    // A null or destroyed target is ignored without an exception and before any engine call, so
    // the rotation stays as it was.
    if (Object::IsTruthy(target))
        LookAt(target->get_position(), worldUp);
}

Vector3 Transform::TransformDirection(const Vector3& direction)
{
    Vector3 copy = direction;
    return sr::CallWithResult<Calls::Transform_INTERNAL_CALL_TransformDirection>(this, &copy);
}

Vector3 Transform::TransformPoint(const Vector3& position)
{
    Vector3 copy = position;
    return sr::CallWithResult<Calls::Transform_INTERNAL_CALL_TransformPoint>(this, &copy);
}

Vector3 Transform::TransformPoint(float x, float y, float z)
{
    return TransformPoint(Vector3(x, y, z));
}

Vector3 Transform::InverseTransformPoint(const Vector3& position)
{
    Vector3 copy = position;
    return sr::CallWithResult<Calls::Transform_INTERNAL_CALL_InverseTransformPoint>(this, &copy);
}

void Transform::DetachChildren()
{
    Calls::Transform_DetachChildren(this);
}

void Transform::SetAsFirstSibling()
{
    Calls::Transform_SetAsFirstSibling(this);
}

void Transform::SetAsLastSibling()
{
    Calls::Transform_SetAsLastSibling(this);
}

sr::Ref<Transform> Transform::Find(sr::String* name)
{
    return sr::Cast<Transform>(Calls::Transform_Find(this, name));
}

bool Transform::IsChildOf(Transform* parent)
{
    return Calls::Transform_IsChildOf(this, parent);
}

sr::Ref<Transform> Transform::GetChild(int32_t index)
{
    // The engine hands out only transforms' twins: no class check is needed, and the reference
    // the call returned is handed on as it is (no second count taken and dropped).
    sr::Ref<Object> child = Calls::Transform_GetChild(this, index);
    // Detach gives up the reference without dropping its count and Adopt takes that count over, so
    // the two must stay paired. The static_cast is unchecked and relies on the engine returning
    // nothing but transforms here.
    return sr::Ref<Transform>::Adopt(static_cast<Transform*>(child.Detach()));
}

// Each call makes a fresh enumerator that holds a reference to this transform and stands before
// the first child, at index -1.
sr::Ref<Transform::Enumerator> Transform::GetEnumerator()
{
    return sr::New<Enumerator>(this);
}

// The index advances even when the answer is false. With two children it goes 0, 1, then 2 and
// stops; a child added after that makes the count 3, but the next call moves to 3 and misses it.
// Likewise, removing the current child shifts its successors down, and the next step passes over
// one of them.
bool Transform::Enumerator::MoveNext()
{
    const int32_t count = m_Outer->get_childCount();
    ++m_CurrentIndex;
    return m_CurrentIndex < count;
}

// Valid only after MoveNext has returned true: before the first step the index passed on would be
// -1. The child is fetched anew on each call, so two reads can differ if the children change
// between them.
sr::Ref<Transform> Transform::Enumerator::get_Current()
{
    return m_Outer->GetChild(m_CurrentIndex);
}

KV_REFLECT(Transform::Enumerator, "KolviEngine", "Enumerator", kEngineAssembly)
{
    KV_F(m_Outer).Private();
    KV_F(m_CurrentIndex).Private();
}

} // namespace KolviEngine
