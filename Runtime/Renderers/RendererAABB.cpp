/*
 * Carries a renderer's local bounds into its game object's space by way of world space.
 */
#include "Runtime/Renderers/RendererAABB.h"

#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Meshes/Geometry/BoundingVolumes.h"
#include "Runtime/Renderers/Renderer.h"

bool CalculateRendererAABB(const Kolvi::GameObject& gameObject, AABB& out)
{
    Renderer* renderer = gameObject.QueryComponent<Renderer>();
    if (!renderer)
    {
        out = AABB::zero;
        return false;
    }
    const TransformInfo& info = renderer->GetTransformInfo();
    if (info.localAABB.m_Extent == Vector3f::zero)
    {
        out = AABB::zero;
        return false;
    }
    const Transform* transform = gameObject.QueryTransform();
    const Matrix4x4f worldToLocal = transform ? transform->GetWorldToLocalMatrix() : Matrix4x4f::identity;
    // The world matrix applies first, then the object's inverse. They cancel unless the renderer
    // draws with another transform, as a statically batched one does with its batch root's.
    TransformAABB(info.localAABB, worldToLocal * info.worldMatrix, out);
    return true;
}
