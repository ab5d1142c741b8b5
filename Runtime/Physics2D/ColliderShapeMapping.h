#pragma once
// What the shape classes share: a local point mapped into the body's space by the build matrix,
// the meta flags of their vector and point fields, the paths "OnUpdateCollider2D" carries, and
// the offset older box and circle data kept under "m_Center". Main thread.
#include <cmath>
#include <type_traits>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Serialize/Managers/StoredField.h"
#include "Runtime/Serialize/ObjectModel/MathTransfers.h"
#include "Runtime/Serialize/Transfer/CheckedReadTransfer.h"

constexpr uint32_t kShapeVectorMetaFlags = 0x200000;
constexpr uint32_t kPointsMetaFlags = 0x10;

// The data of "OnUpdateCollider2D": paths of local points.
using ColliderPaths = dynamic_array<dynamic_array<Vector2f>>;

inline Vector2f MapToBody(const Matrix4x4f& matrix, const Vector2f& point)
{
    const Vector3f mapped = matrix.MultiplyPoint3(Vector3f(point.x, point.y, 0.0f));
    return Vector2f(mapped.x, mapped.y);
}

// Version 1 and older: "m_Center" is the offset (a non-finite one becomes (0, 0)).
template <class TransferFunction>
void TransferOldCenter(TransferFunction& transfer, Collider2D& collider)
{
    if constexpr (std::is_same_v<TransferFunction, CheckedReadTransfer>)
    {
        if (!transfer.IsVersionAtMost(1))
            return;
        StoredField<Vector2f> center;
        transfer.Transfer(center, "m_Center");
        if (!center.present)
            return;
        const bool finite = std::isfinite(center.value.x) && std::isfinite(center.value.y);
        collider.SetOffset(finite ? center.value : Vector2f(0.0f, 0.0f));
    }
}
