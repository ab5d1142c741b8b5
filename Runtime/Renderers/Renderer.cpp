#include "Runtime/Renderers/Renderer.h"

#include "Runtime/Core/GameManagers/TagManager.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/GameObjects/Messages.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Transform/RectTransform.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Meshes/Geometry/BoundingVolumes.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Renderers/SpriteRenderer.h"
#include "Runtime/Shaders/Material.h"

PPtr<Material> Renderer::GetMaterial(int32_t index) const
{
    return index >= 0 && index < GetMaterialCount() ? m_Materials[index] : PPtr<Material>();
}

void Renderer::SetMaterialCount(int32_t count)
{
    m_Materials.resize(size_t(std::max(count, 0)));
}

void Renderer::SetMaterial(PPtr<Material> material, int32_t index)
{
    if (index >= 0 && index < GetMaterialCount())
        m_Materials[index] = material;
}

Material* Renderer::InstantiateMaterialAt(int32_t index)
{
    Material* own = Material::GetInstantiatedMaterial(GetMaterial(index).Dereference(), *this);
    if (index >= GetMaterialCount())
        SetMaterialCount(index + 1);
    m_Materials[index] = own;
    return own;
}

void Renderer::SetSortingOrder(int16_t order)
{
    if (order == m_SortingOrder)
        return;
    m_SortingOrder = order;
    UpdateSortingKey();
}

void Renderer::UpdateSortingKey()
{
    const TagManager* tags = GetTagManager();
    const int32_t layerValue = tags ? tags->SortingLayerValueFromID(uint32_t(m_SortingLayerID)) : 0;
    m_SortingKey = (uint32_t(uint16_t(int16_t(layerValue)) ^ 0x8000u) << 16) | (uint16_t(m_SortingOrder) ^ 0x8000u);
}

void Renderer::SetLocalAABB(const AABB& bounds)
{
    m_TransformInfo.localAABB = bounds;
    m_BoundsOutOfDate = 1;
}

void Renderer::UpdateTransformInfo()
{
    if (Transform* transform = GetGameObjectPtr() ? GetGameObjectPtr()->QueryTransform() : nullptr)
        m_TransformInfo.worldMatrix = transform->GetLocalToWorldMatrix();
    TransformAABB(m_TransformInfo.localAABB, m_TransformInfo.worldMatrix, m_TransformInfo.worldAABB);
    m_TransformOutOfDate = 0;
    m_BoundsOutOfDate = 0;
}

void Renderer::InitializeClass()
{
    RegisterMessageHandler(kClassID, kOnTransformChanged, &HandleTransformChanged, kOnTransformChanged.parameterType);
}

void Renderer::HandleTransformChanged(Object& receiver, int32_t, MessageData&)
{
    static_cast<Renderer&>(receiver).m_TransformOutOfDate = 1;
}

void MeshRenderer::SetSharedMesh(int32_t meshInstanceID)
{
    m_Mesh = PPtr<Mesh>(meshInstanceID);
    Mesh* mesh = m_Mesh.Dereference();
    if (mesh == GetMeshInUse())
        return;
    m_MeshUser.Unlink();
    m_MeshInUse = mesh;
    if (mesh)
        mesh->AddUser(m_MeshUser);
    SetLocalAABB(mesh ? mesh->GetLocalAABB() : AABB::zero);
}

void SkinnedMeshRenderer::BakeMesh(Mesh& target) const
{
    const Mesh* source = GetSharedMesh();
    if (!source)
    {
        target.Clear(false);
        return;
    }
    target.CopyGeometryFrom(*source);
}

namespace
{
// What a rect transform's reset takes from its sprite renderer's sprite.
bool ReadSpriteShape(Kolvi::Component& spriteRenderer, UI::SpriteShape& out)
{
    const Sprite* sprite = static_cast<SpriteRenderer&>(spriteRenderer).GetSprite();
    if (!sprite)
        return false;
    const AABB bounds = sprite->GetBounds();
    out.rectSizeInPixels = sprite->GetRect().GetSize();
    out.pixelsPerUnit = sprite->GetPixelsToUnits();
    out.boundsMin = Vector2f(bounds.m_Center.x - bounds.m_Extent.x, bounds.m_Center.y - bounds.m_Extent.y);
    return true;
}
} // namespace

void RegisterRendererClasses(ClassRegistry& registry)
{
    RegisterClassCallbacksOf<MeshFilter>(registry, &MeshFilter::InitializeClass);
    RegisterClassCallbacksOf<Renderer>(registry, &Renderer::InitializeClass);
    RegisterClassCallbacksOf<MeshRenderer>(registry);
    RegisterClassCallbacksOf<SkinnedMeshRenderer>(registry);
    RegisterClassCallbacksOf<LineRenderer>(registry);
    RegisterClassCallbacksOf<TrailRenderer>(registry);
    RegisterClassCallbacksOf<SpriteRenderer>(registry);
    UI::SetSpriteRendererSpriteReader(&ReadSpriteShape);
}
