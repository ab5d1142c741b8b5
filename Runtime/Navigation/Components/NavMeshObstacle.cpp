/*
 * Turns edits, loads and transform messages into change flags, and once a frame turns those flags
 * into a moving state and a carve version. The shape and carving setters, loading and registration
 * raise the forced flag, while the transform handler raises one flag per kind of change.
 * UpdateState measures the transform against the last snapshot. TakeSnapshot clears the flags, so
 * a move too small to count stays pending and adds up with later ones. GetCarveShape builds the
 * world shape from the current transform, not from the snapshot.
 */
#include "Runtime/Navigation/Components/NavMeshObstacle.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/GameObjects/Messages.h"
#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Transform/TransformChangeMask.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Navigation/NavigationManager.h"
#include "Runtime/Navigation/Obstacles/ObstacleHulls.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Runtime/Renderers/RendererAABB.h"
#include "Runtime/Serialize/ObjectModel/MathTransfers.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"

namespace
{
float RoundToThousandths(float v)
{
    // Rounds to the nearest step by flooring after adding a half: 1.2346 becomes floor(1235.1) =
    // 1235 steps, so 1.235. Floor, unlike a cast, also works below zero: -1.2346 gives -1.235.
    return std::floor(v / 0.001f + 0.5f) * 0.001f;
}
Vector3f RoundToThousandths(const Vector3f& v)
{
    return Vector3f(RoundToThousandths(v.x), RoundToThousandths(v.y), RoundToThousandths(v.z));
}
Vector3f AbsPerAxis(const Vector3f& v)
{
    return Vector3f(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z));
}
} // namespace

NavMeshObstacle::~NavMeshObstacle() = default;

void NavMeshObstacle::InitializeClass()
{
    RegisterMessageHandler(kClassID, kOnTransformChanged, &HandleTransformChanged, kOnTransformChanged.parameterType);
    RegisterMessageHandler(kClassID, kOnDidVelocityChange, &HandleVelocityChange, kOnDidVelocityChange.parameterType);
}

template <class TransferFunction>
void NavMeshObstacle::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    // The fields below are plain values and hold no reference to another object, so a remap pass
    // has nothing to visit here.
    if constexpr (std::is_same_v<TransferFunction, RemapTransfer>)
        return;
    else
    {
        transfer.Transfer(m_Shape, "m_Shape");
        transfer.Transfer(m_Extents, "m_Extents");
        transfer.Transfer(m_MoveThreshold, "m_MoveThreshold");
        transfer.Transfer(m_Carve, "m_Carve");
        transfer.Transfer(m_CarveOnlyStationary, "m_CarveOnlyStationary");
        // Pads after the two bools so that the vector starts aligned. The order of the fields and
        // this call are part of the stored layout.
        transfer.Align();
        transfer.Transfer(m_Center, "m_Center");
        transfer.Transfer(m_TimeToStationary, "m_TimeToStationary");
        if constexpr (std::is_same_v<TransferFunction, CheckedReadTransfer>)
        {
            // Older layouts: a field missing from them leaves the converted values as they are.
            if (transfer.IsVersion(1))
            {
                // Both locals start from the current extents, so if just one of the two fields is
                // present, the other dimension keeps its value.
                float radius = m_Extents.x;
                float height = m_Extents.y * 2.0f;
                transfer.Transfer(radius, "m_Radius");
                const bool hasRadius = transfer.DidReadLastField();
                transfer.Transfer(height, "m_Height");
                if (hasRadius || transfer.DidReadLastField())
                {
                    // Extents hold half the height, and the centre rises by the same half so that
                    // the capsule stands on its pivot: radius 0.5 and height 2 give extents (0.5,
                    // 1, 0.5) and a centre y of 1.
                    m_Extents = Vector3f(radius, height * 0.5f, radius);
                    m_Center.y = height * 0.5f;
                }
                m_Shape = kShapeCapsule;
                m_CarveOnlyStationary = false;
            }
            else if (transfer.IsVersion(2))
            {
                Vector3f size;
                transfer.Transfer(size, "m_Size");
                if (transfer.DidReadLastField())
                {
                    // A box stores half sizes: a size of (1, 2, 1) becomes extents (0.5, 1, 0.5),
                    // and the centre stays as read.
                    if (m_Shape == kShapeBox)
                        m_Extents = size * 0.5f;
                    else
                    {
                        m_Extents = Vector3f(size.x, size.y * 0.5f, size.z);
                        m_Center.y = size.y * 0.5f;
                    }
                }
                m_CarveOnlyStationary = false;
            }
        }
    }
}
KV_IMPLEMENT_OBJECT_TRANSFER(NavMeshObstacle)

void NavMeshObstacle::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Transfer writes the fields directly and raises no flag, so the loaded shape reaches the
    // carve version through this one.
    m_ChangeFlags |= kChangeForced;
}

void NavMeshObstacle::CheckConsistency()
{
    Super::CheckConsistency();
    // Any value other than the box, such as 7, falls back to the capsule, so code after this may
    // treat "not a box" as a capsule.
    if (m_Shape != kShapeBox)
        m_Shape = kShapeCapsule;
    // The comparison is written so that a NaN fails it and takes the floor as well, which std::max
    // would not ensure for either argument order.
    m_Extents.x = m_Extents.x > 1e-5f ? m_Extents.x : 1e-5f;
    m_Extents.y = m_Extents.y > 1e-5f ? m_Extents.y : 1e-5f;
    m_Extents.z = m_Extents.z > 1e-5f ? m_Extents.z : 1e-5f;
    m_MoveThreshold = m_MoveThreshold > 0.0f ? m_MoveThreshold : 0.0f;
    m_TimeToStationary = m_TimeToStationary > 0.0f ? m_TimeToStationary : 0.0f;
}

void NavMeshObstacle::Reset()
{
    Super::Reset();
    // These repeat the member initialisers in the header. Change both together, or a reset
    // obstacle will differ from a new one.
    m_Shape = kShapeBox;
    m_Center = Vector3f::zero;
    m_Extents = Vector3f(0.5f, 1.0f, 0.5f);
    m_Carve = false;
    m_CarveOnlyStationary = true;
    m_MoveThreshold = 0.1f;
    m_TimeToStationary = 0.5f;
}

void NavMeshObstacle::SetShape(int32_t shape)
{
    m_Shape = shape;
    CheckConsistency();
    m_ChangeFlags |= kChangeForced;
}
void NavMeshObstacle::SetCenter(const Vector3f& center)
{
    m_Center = center;
    m_ChangeFlags |= kChangeForced;
}
void NavMeshObstacle::SetExtents(const Vector3f& extents)
{
    m_Extents = extents;
    CheckConsistency();
    m_ChangeFlags |= kChangeForced;
}
void NavMeshObstacle::SetCarving(bool carve)
{
    m_Carve = carve;
    m_ChangeFlags |= kChangeForced;
}
void NavMeshObstacle::SetCarveOnlyStationary(bool onlyStationary)
{
    m_CarveOnlyStationary = onlyStationary;
    m_ChangeFlags |= kChangeForced;
}
void NavMeshObstacle::SetMoveThreshold(float threshold)
{
    // No forced flag here: the threshold does not alter the shape, and UpdateState reads it afresh
    // on each call.
    m_MoveThreshold = threshold;
    CheckConsistency();
}
void NavMeshObstacle::SetTimeToStationary(float seconds)
{
    m_TimeToStationary = seconds;
    CheckConsistency();
}

void NavMeshObstacle::AddToManager()
{
    if (NavigationManager* manager = GetNavigationManager())
        manager->RegisterObstacle(*this);
    // Makes the next UpdateState take a new snapshot, so a transform changed while the obstacle
    // was unregistered is not measured against an old one.
    m_ChangeFlags |= kChangeForced;
}

void NavMeshObstacle::RemoveFromManager()
{
    if (NavigationManager* manager = GetNavigationManager())
        manager->UnregisterObstacle(*this);
}

void NavMeshObstacle::FitToRenderer()
{
    if (m_Shape != kShapeBox && m_Shape != kShapeCapsule)
    {
        LogMessage("Unknown NavMeshObstacle shape", 0, nullptr, 0, kLogModeError, GetInstanceID());
        return;
    }
    AABB box;
    const Kolvi::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && CalculateRendererAABB(*gameObject, box))
    {
        m_Center = RoundToThousandths(box.m_Center);
        const Vector3f extents = RoundToThousandths(box.m_Extent);
        if (m_Shape == kShapeBox)
            m_Extents = extents;
        else
        {
            // A capsule has one radius, so the wider horizontal side is used: half sizes (0.3, 1,
            // 0.5) give (0.5, 1, 0.5).
            const float radius = std::max(extents.x, extents.z);
            m_Extents = Vector3f(radius, extents.y, radius);
        }
    }
    else
    {
        m_Center = Vector3f::zero;
        m_Extents = m_Shape == kShapeBox ? Vector3f(0.5f, 0.5f, 0.5f) : Vector3f(0.5f, 1.0f, 0.5f);
    }
    m_ChangeFlags |= kChangeForced;
}

const Transform* NavMeshObstacle::GetTransform() const
{
    return GetGameObjectPtr() != nullptr ? GetGameObject().QueryTransform() : nullptr;
}

Vector3f NavMeshObstacle::GetScaledExtents() const
{
    const Transform* transform = GetTransform();
    // A mirrored transform has a negative scale, which would otherwise turn the extents negative.
    const Vector3f scale = transform != nullptr ? AbsPerAxis(transform->GetLossyScale()) : Vector3f(1, 1, 1);
    if (m_Shape == kShapeBox)
        return Vector3f(m_Extents.x * scale.x, m_Extents.y * scale.y, m_Extents.z * scale.z);
    // The larger horizontal scale keeps the capsule round: extents (0.5, 1, 0.5) under scale (2,
    // 1, -3) become (1.5, 1, 1.5). The stored z extent is not read.
    const float radius = m_Extents.x * std::max(scale.x, scale.z);
    return Vector3f(radius, m_Extents.y * scale.y, radius);
}

void NavMeshObstacle::GetWorldCenterAndAxes(Vector3f& center, Vector3f axes[3]) const
{
    const Transform* transform = GetTransform();
    if (transform == nullptr)
    {
        center = m_Center;
        axes[0] = Vector3f::xAxis;
        axes[1] = Vector3f::yAxis;
        axes[2] = Vector3f::zAxis;
        return;
    }
    // Scale enters the centre here, but the axes come from rotation alone and carry none;
    // GetScaledExtents brings it in for the size.
    center = transform->TransformPoint(m_Center);
    Matrix3x3f rotation;
    QuaternionToMatrix(transform->GetRotation(), rotation);
    for (int column = 0; column < 3; ++column)
        axes[column] = rotation.GetColumn(column);
}

void NavMeshObstacle::GetCarveShape(CarveShape& outShape) const
{
    Vector3f axes[3];
    outShape.kind = m_Shape;
    GetWorldCenterAndAxes(outShape.center, axes);
    outShape.extents = GetScaledExtents();
    outShape.xAxis = axes[0];
    outShape.yAxis = axes[1];
    outShape.zAxis = axes[2];
    // A capsule is round about its own y axis, so that axis alone decides its world box, while a
    // box needs all three.
    const Vector3f half = m_Shape == kShapeBox ? BoxWorldExtents(outShape.extents, axes[0], axes[1], axes[2])
                                               : CapsuleWorldExtents(outShape.extents, axes[1]);
    outShape.bounds.m_Min = outShape.center - half;
    outShape.bounds.m_Max = outShape.center + half;
}

void NavMeshObstacle::TakeSnapshot()
{
    const Transform* transform = GetTransform();
    if (transform != nullptr)
    {
        m_SnapshotPosition = transform->GetPosition();
        m_SnapshotRotation = transform->GetRotation();
        m_SnapshotScale = transform->GetLossyScale();
    }
    // Kept squared, for the squared comparisons in HasMoved: scaled extents (0.5, 1, 0.5) give
    // 0.25 + 1 + 0.25 = 1.5.
    m_SnapshotSize = SqrMagnitude(GetScaledExtents());
    m_ChangeFlags = 0;
}

bool NavMeshObstacle::HasMoved(float threshold) const
{
    if (m_ChangeFlags == 0)
        return false;
    if ((m_ChangeFlags & kChangeForced) != 0)
        return true;
    const Transform* transform = GetTransform();
    if (transform == nullptr)
        return false;
    // Squared to avoid a root. Distances run from the snapshot, not from the last frame: with a
    // threshold of 0.1, steps of 0.04 along a line pass at the third, as 0.12 squared is 0.0144,
    // above 0.01.
    const float limit = threshold * threshold;
    if ((m_ChangeFlags & kChangedPosition) != 0 && SqrMagnitude(m_SnapshotPosition - transform->GetPosition()) > limit)
        return true;
    if ((m_ChangeFlags & kChangedRotation) != 0)
    {
        // The absolute value treats q and -q as the same rotation. The clamp keeps rounding from
        // pushing the dot product above 1, where acos returns NaN.
        const float angle = 2.0f * std::acos(std::min(std::fabs(Dot(m_SnapshotRotation, transform->GetRotation())), 1.0f));
        if (angle * angle * m_SnapshotSize * SqrMagnitude(m_SnapshotScale) > limit)
            return true;
    }
    if ((m_ChangeFlags & kChangedScale) != 0 && m_SnapshotSize * SqrMagnitude(m_SnapshotScale - transform->GetLossyScale()) > limit)
        return true;
    return false;
}

void NavMeshObstacle::UpdateState()
{
    // The snapshot clears every flag, so HasMoved is false for the rest of this call: a forced
    // change raises the version without starting a move, even if the transform changed in the same
    // frame.
    if ((m_ChangeFlags & kChangeForced) != 0)
    {
        ++m_CarveVersion;
        TakeSnapshot();
    }
    const float threshold = std::max(m_MoveThreshold, 1e-5f);
    // Leaving the moving state is judged ten times as strictly as entering it: with a threshold of
    // 0.1, a shift above 0.01 restarts the wait. The floor keeps a threshold of zero from counting
    // rounding noise.
    const float fineThreshold = std::max(0.1f * m_MoveThreshold, 1e-5f);
    const TimeManager* time = GetTimeManagerPtr();
    const float dt = time != nullptr ? time->GetDeltaTime() : 0.0f;
    if (m_CarveOnlyStationary)
    {
        if (m_IsMoving != 0)
        {
            if (HasMoved(fineThreshold))
            {
                m_StationaryTime = 0.0f;
                TakeSnapshot();
            }
            else
            {
                // No snapshot is taken while waiting, so slow creep adds up and can still restart
                // the timer. A delta of zero leaves the wait where it is.
                m_StationaryTime += dt;
                if (m_StationaryTime > m_TimeToStationary)
                {
                    m_IsMoving = 0;
                    ++m_CarveVersion;
                }
            }
        }
        else if (HasMoved(threshold))
        {
            // The version rises on entering and on leaving the moving state, but not for the moves
            // in between.
            m_IsMoving = 1;
            m_StationaryTime = 0.0f;
            ++m_CarveVersion;
            TakeSnapshot();
        }
        return;
    }
    if (HasMoved(threshold))
    {
        ++m_CarveVersion;
        TakeSnapshot();
    }
    // Clears what may be left from a time when the stationary option was on.
    m_IsMoving = 0;
    m_StationaryTime = 0.0f;
}

void NavMeshObstacle::HandleTransformChanged(Object& receiver, int32_t, MessageData& data)
{
    auto& obstacle = static_cast<NavMeshObstacle&>(receiver);
    // Just notes what changed; the measuring waits for UpdateState, so several changes in one
    // frame cost one comparison.
    const uint32_t mask = uint32_t(data.GetInt());
    if ((mask & kPositionChanged) != 0)
        obstacle.m_ChangeFlags |= kChangedPosition;
    if ((mask & kRotationChanged) != 0)
        obstacle.m_ChangeFlags |= kChangedRotation;
    if ((mask & kScaleChanged) != 0)
        obstacle.m_ChangeFlags |= kChangedScale;
}

void NavMeshObstacle::HandleVelocityChange(Object& receiver, int32_t, MessageData& data)
{
    // Copies the vector, so the pointer need not outlive the message. A null pointer keeps the
    // last velocity.
    if (data.value.pointer != nullptr)
        static_cast<NavMeshObstacle&>(receiver).m_Velocity = *static_cast<const Vector3f*>(data.value.pointer);
}
