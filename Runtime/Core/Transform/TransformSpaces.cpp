// World-space values of a transform, derived from the local values of it and its ancestors,
// and the cached local-to-world matrix.
#include "Runtime/Core/Transform/Transform.h"

namespace
{
constexpr float kZeroScaleEpsilon = 1e-5f;
// Degrees to radians and back: one unit in the last place above the single-precision value
// nearest pi/180, and one below the one nearest 180/pi.
constexpr float kDegreesToRadians = 0.01745329424738884f;
constexpr float kRadiansToDegrees = 57.2957763671875f;
constexpr float kTwoPi = 6.2831855f;

// A scale too close to zero inverts to 0 instead of a huge or infinite factor: 0.5 gives 2, while
// 0.000001 gives 0. Inverse transforms thus collapse a flattened axis to 0.
float InverseSafe(float s)
{
    return Abs(s) <= kZeroScaleEpsilon ? 0.0f : 1.0f / s;
}

Vector3f InverseScaleSafe(const Vector3f& s)
{
    return Vector3f(InverseSafe(s.x), InverseSafe(s.y), InverseSafe(s.z));
}

// Rows 0-2 of m multiplied by s.x, s.y, s.z: diag(s) times m.
void ScaleRows(Matrix4x4f& m, const Vector3f& s)
{
    // Column 3 is included, so the translation is scaled as well; the inverse matrix needs this
    // because its scale acts after its translation.
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 3; ++row)
            m.Get(row, column) *= s[row];
}

// The point in the parent's space: rotation and scale of the transform, then its position.
Vector3f ApplyLocal(const Quaternionf& rotation, const Vector3f& position, const Vector3f& scale, const Vector3f& p)
{
    // The order is scale, rotate, translate. With no rotation, scale 2 and position x = 1, a point
    // at x = 3 lands at 2 * 3 + 1 = 7.
    return RotateVectorByQuat(rotation, Scale(scale, p)) + position;
}
} // namespace

Vector3f Transform::GetPosition() const
{
    // The walk starts at the parent because a transform's own rotation and scale do not move its
    // origin.
    Vector3f position = m_LocalPosition;
    for (const Transform* a = GetParent(); a; a = a->GetParent())
        position = ApplyLocal(a->m_LocalRotation, a->m_LocalPosition, a->m_LocalScale, position);
    return position;
}

Quaternionf Transform::GetRotation() const
{
    Quaternionf rotation = m_LocalRotation;
    // Each ancestor multiplies from the left, so the child's rotation is applied first. Scales
    // take no part, not even mirroring ones.
    for (const Transform* a = GetParent(); a; a = a->GetParent())
        rotation = a->m_LocalRotation * rotation;
    return rotation;
}

void Transform::GetPositionAndRotation(Vector3f& position, Quaternionf& rotation) const
{
    GetPositionRotationAndKind(position, rotation);
}

uint8_t Transform::GetPositionRotationAndKind(Vector3f& position, Quaternionf& rotation) const
{
    position = m_LocalPosition;
    rotation = m_LocalRotation;
    uint8_t kind = m_LocalScaleKind;
    for (const Transform* a = GetParent(); a; a = a->GetParent())
    {
        position = ApplyLocal(a->m_LocalRotation, a->m_LocalPosition, a->m_LocalScale, position);
        rotation = a->m_LocalRotation * rotation;
        // The ancestor's kind is the first argument, matching the parent-times-child order of the
        // matrices.
        kind = CombineScaleKinds(a->m_LocalScaleKind, kind);
    }
    return kind;
}

Vector3f Transform::TransformPoint(const Vector3f& point) const
{
    Vector3f p = point;
    // Unlike GetPosition, this walk includes the transform itself, so the local point zero yields
    // its world position.
    for (const Transform* t = this; t; t = t->GetParent())
        p = ApplyLocal(t->m_LocalRotation, t->m_LocalPosition, t->m_LocalScale, p);
    return p;
}

Vector3f Transform::TransformVector(const Vector3f& vector) const
{
    Vector3f v = vector;
    for (const Transform* t = this; t; t = t->GetParent())
        v = RotateVectorByQuat(t->m_LocalRotation, Scale(t->m_LocalScale, v));
    return v;
}

Vector3f Transform::TransformDirection(const Vector3f& direction) const
{
    return RotateVectorByQuat(GetRotation(), direction);
}

Vector3f Transform::InverseTransformDirection(const Vector3f& direction) const
{
    // The conjugate equals the inverse only for a rotation of unit length.
    return RotateVectorByQuat(Conjugate(GetRotation()), direction);
}

Vector3f Transform::InverseTransformPoint(const Vector3f& point) const
{
    // The recursion reaches the root first, then each level undoes ApplyLocal in reverse:
    // position, rotation, scale. In the example there, 7 becomes 6, then 3.
    Vector3f p = GetParent() ? GetParent()->InverseTransformPoint(point) : point;
    p = RotateVectorByQuat(Conjugate(m_LocalRotation), p - m_LocalPosition);
    // The kind alone decides whether the scale is undone, so m_LocalScaleKind must be kept in step
    // with m_LocalScale.
    if (m_LocalScaleKind != kNoScaleTransform)
        p = Scale(p, InverseScaleSafe(m_LocalScale));
    return p;
}

Vector3f Transform::ToLocalPosition(const Vector3f& worldPosition) const
{
    return GetParent() ? GetParent()->InverseTransformPoint(worldPosition) : worldPosition;
}

Quaternionf Transform::ToLocalRotation(const Quaternionf& worldRotation) const
{
    return GetParent() ? Conjugate(GetParent()->GetRotation()) * worldRotation : worldRotation;
}

void Transform::SetPosition(const Vector3f& position)
{
    SetLocalPosition(ToLocalPosition(position));
}

void Transform::SetRotation(const Quaternionf& rotation)
{
    // The product of the ancestors' rotations can drift from unit length, so the result is
    // normalized here and the setter need not do it again.
    SetLocalRotationUnnormalized(NormalizeSafe(ToLocalRotation(rotation)));
}

void Transform::SetRotationUnnormalized(const Quaternionf& rotation)
{
    SetLocalRotationUnnormalized(ToLocalRotation(rotation));
}

void Transform::SetPositionAndRotation(const Vector3f& position, const Quaternionf& rotation)
{
    const Vector3f localPosition = ToLocalPosition(position);
    const Quaternionf localRotation = NormalizeSafe(ToLocalRotation(rotation));
    // Writing the same pose again ends here, which spares the subtree a cache invalidation and its
    // listeners a message.
    if (localPosition == m_LocalPosition && localRotation == m_LocalRotation)
        return;
    m_LocalPosition = localPosition;
    m_LocalRotation = localRotation;
    SendTransformChanged(kPositionAndRotationChanged);
}

void Transform::SetPositionAndRotationWithoutNotification(const Vector3f& position, const Quaternionf& rotation)
{
    // Only the fields change. m_WorldCacheValid stays as it was, so a matrix cached earlier is
    // still returned until a change is announced.
    m_LocalPosition = ToLocalPosition(position);
    m_LocalRotation = NormalizeSafe(ToLocalRotation(rotation));
}

void Transform::SetPositionWithoutNotification(const Vector3f& position)
{
    m_LocalPosition = ToLocalPosition(position);
}

void Transform::SetRotationWithoutNotification(const Quaternionf& rotation)
{
    m_LocalRotation = ToLocalRotation(rotation);
}

Vector3f Transform::CalculatePositionPlacingLocalPointAt(const Vector3f& worldPoint, const Vector3f& localPoint) const
{
    // TransformPoint minus GetPosition is the point's offset from the origin, which moving the
    // transform does not alter. With the origin at 10, the point at 12 and the target at 20, the
    // result is 20 - 12 + 10 = 18.
    return worldPoint - TransformPoint(localPoint) + GetPosition();
}

void Transform::PlaceLocalPointAt(const Vector3f& worldPoint, const Vector3f& localPoint)
{
    SetPosition(CalculatePositionPlacingLocalPointAt(worldPoint, localPoint));
}

Matrix3x3f Transform::GetWorldRotationAndScale() const
{
    Matrix3x3f local;
    QuaternionToMatrix(m_LocalRotation, local);
    // Scaling the columns applies the scale before the rotation, as ApplyLocal does.
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            local.Get(row, column) *= m_LocalScale[column];
    return GetParent() ? GetParent()->GetWorldRotationAndScale() * local : local;
}

Matrix3x3f Transform::GetWorldScaleMatrix() const
{
    Matrix3x3f inverseRotation;
    QuaternionToMatrix(Conjugate(GetRotation()), inverseRotation);
    // Removing the pure world rotation leaves the scale, plus skew in the off-diagonal cells when
    // a rotated child sits under a non-uniform scale.
    return inverseRotation * GetWorldRotationAndScale();
}

Vector3f Transform::GetLossyScale() const
{
    const Matrix3x3f m = GetWorldScaleMatrix();
    // Only the diagonal is kept, so any skew is lost. A child turned 90 degrees about z under a
    // parent scaled (2, 1, 1) reports (1, 2, 1).
    return Vector3f(m.Get(0, 0), m.Get(1, 1), m.Get(2, 2));
}

void Transform::SetWorldRotationAndScale(const Matrix3x3f& m)
{
    // With its own scale at one, the matrix read next holds just the ancestors and the own
    // rotation. Its inverse times m is then the missing local scale: under a parent scaled 2, a
    // wanted 6 gives 3.
    m_LocalScale = Vector3f::one;
    Matrix3x3f inverse = GetWorldRotationAndScale();
    inverse.Invert();
    const Matrix3x3f local = inverse * m;
    SetLocalScaleNoNotify(Vector3f(local.Get(0, 0), local.Get(1, 1), local.Get(2, 2)));
}

uint8_t Transform::GetLocalMatrix(Matrix4x4f& out) const
{
    if (m_LocalScaleKind != kNoScaleTransform)
        out.SetTRS(m_LocalPosition, m_LocalRotation, m_LocalScale);
    else
        out.SetTR(m_LocalPosition, m_LocalRotation);
    return m_LocalScaleKind;
}

// Folds the ancestors into one running matrix, so the depth needs no array and no recursion. Only
// this transform's cache is filled; uncached ancestors passed on the way stay uncached.
void Transform::ComputeDeepChainMatrix()
{
    Matrix4x4f matrix;
    uint8_t kind = GetLocalMatrix(matrix);
    for (const Transform* a = GetParent(); a; a = a->GetParent())
    {
        // A valid cached matrix already contains everything above that ancestor, so the walk can
        // stop.
        if (a->m_WorldCacheValid)
        {
            MultiplyMatrices3x4(a->m_CachedLocalToWorld, matrix, matrix);
            kind = CombineScaleKinds(a->m_CachedWorldScaleKind, kind);
            break;
        }
        Matrix4x4f local;
        kind = CombineScaleKinds(a->GetLocalMatrix(local), kind);
        MultiplyMatrices3x4(local, matrix, matrix);
    }
    m_CachedLocalToWorld = matrix;
    m_CachedWorldScaleKind = kind;
    m_WorldCacheValid = 1;
}

uint8_t Transform::GetLocalToWorldMatrix(Matrix4x4f& out)
{
    if (!m_WorldCacheValid)
    {
        // Bounded so that the chain lives on the stack; a longer one is cut by computing the
        // next ancestor's matrix on its own.
        Transform* chain[kMaxCachedChain];
        int32_t count = 0;
        Transform* top = this;
        // Afterwards top is null if the root was passed, an ancestor with a valid cache, or the
        // first one that did not fit. With 40 uncached levels, 31 go into the chain and the 32nd
        // is computed from itself and the 8 above it.
        while (top && !top->m_WorldCacheValid && count < kMaxCachedChain)
        {
            chain[count++] = top;
            top = top->GetParent();
        }
        if (top && !top->m_WorldCacheValid)
            top->ComputeDeepChainMatrix();
        // Runs from the highest entry down to this transform at index 0, since each matrix needs
        // its parent's finished one. Every transform in the chain ends up cached, so siblings
        // asked later reuse the work.
        for (int32_t i = count - 1; i >= 0; --i)
        {
            Transform& t = *chain[i];
            Matrix4x4f local;
            uint8_t kind = t.GetLocalMatrix(local);
            if (top)
            {
                MultiplyMatrices3x4(top->m_CachedLocalToWorld, local, t.m_CachedLocalToWorld);
                kind = CombineScaleKinds(top->m_CachedWorldScaleKind, kind);
            }
            else
            {
                t.m_CachedLocalToWorld = local;
            }
            t.m_CachedWorldScaleKind = kind;
            t.m_WorldCacheValid = 1;
            top = &t;
        }
    }
    out = m_CachedLocalToWorld;
    return m_CachedWorldScaleKind;
}

Matrix4x4f Transform::GetLocalToWorldMatrix()
{
    Matrix4x4f m;
    GetLocalToWorldMatrix(m);
    return m;
}

// Built from local values without reading or filling the cache, which lets it be const. A general
// matrix inversion would fail on a zero scale; here that axis just becomes a zero row in the local
// inverse.
Matrix4x4f Transform::GetWorldToLocalMatrix() const
{
    Matrix4x4f local;
    local.SetTRInverse(m_LocalPosition, m_LocalRotation);
    if (m_LocalScaleKind != kNoScaleTransform)
        ScaleRows(local, InverseScaleSafe(m_LocalScale));
    if (GetParent())
        MultiplyMatrices3x4(local, GetParent()->GetWorldToLocalMatrix(), local);
    return local;
}

Matrix4x4f Transform::GetLocalToWorldMatrixNoScale() const
{
    Vector3f position;
    Quaternionf rotation;
    // The ancestors' scales still affect this position; only the axes of the matrix are free of
    // scale.
    GetPositionAndRotation(position, rotation);
    Matrix4x4f m;
    m.SetTR(position, rotation);
    return m;
}

Matrix4x4f Transform::GetWorldToLocalMatrixNoScale() const
{
    Vector3f position;
    Quaternionf rotation;
    GetPositionAndRotation(position, rotation);
    Matrix4x4f m;
    m.SetTRInverse(position, rotation);
    return m;
}

uint8_t Transform::GetWorldScaleMatrix4x4(Matrix4x4f& out)
{
    Matrix4x4f localToWorld;
    const uint8_t kind = GetLocalToWorldMatrix(localToWorld);
    // Without a scale bit in the kind the product below would be identity apart from rounding, so
    // it is skipped.
    if (!(kind & (kUniformScaleTransform | kNonUniformScaleTransform)))
    {
        out.SetIdentity();
        return kind;
    }
    MultiplyMatrices3x4(GetWorldToLocalMatrixNoScale(), localToWorld, out);
    // Both matrices share one origin, so the translation should cancel; clearing it removes the
    // rounding residue.
    out.SetPosition(Vector3f::zero);
    return kind;
}

void Transform::SetLocalEulerAngles(const Vector3f& degrees, RotationOrder order)
{
    SetLocalRotation(EulerToQuaternion(degrees * kDegreesToRadians, order));
}

Vector3f Transform::GetLocalEulerAngles(RotationOrder order) const
{
    // The unnormalized setters can store a rotation that is not of unit length, so it is
    // normalized before the conversion.
    Vector3f radians = QuaternionToEuler(NormalizeSafe(m_LocalRotation), order);
    for (int axis = 0; axis < 3; ++axis)
    {
        // Angles are brought to the range from 0 to 360 degrees, so -90 reads as 270. The margin
        // of 1e-4 radians, about 0.006 degrees, keeps noise around zero from jumping to nearly
        // 360.
        if (radians[axis] < -1e-4f)
            radians[axis] += kTwoPi;
        else if (radians[axis] > 6.2830853f)
            radians[axis] -= kTwoPi;
    }
    return radians * kRadiansToDegrees;
}

void Transform::RotateAroundInternal(const Vector3f& worldAxis, float radians)
{
    // Multiplying on the right turns about a local axis, so the world axis is first brought into
    // local space. The position is untouched: the transform spins in place.
    const Vector3f axis = InverseTransformDirection(worldAxis);
    // An axis shorter than about 0.003 gives no reliable direction to normalize; nothing changes
    // and nothing is announced.
    if (SqrMagnitude(axis) <= 1e-5f)
        return;
    m_LocalRotation = NormalizeSafe(m_LocalRotation * AxisAngleToQuaternion(Normalize(axis), radians));
    SendTransformChanged(kRotationChanged);
}
