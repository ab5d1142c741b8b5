/*
 * Draws one billboard asset per renderer, alone or in batches, and keeps the values the drawing
 * needs cached between frames. Taking up an asset links the renderer into that asset's user list,
 * through which the deletion and bounds messages arrive. A dirty transform leads to an update that
 * splits it into a matrix of position and scale and a separate heading. Both render paths read
 * only these cached values, so the transform update has to run before drawing. Scale reaches the
 * shader either through the world matrix or through the vertices, not both.
 */
#include "Runtime/Renderers/BillboardRenderer.h"

#include <cmath>

#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Core/GameObjects/Messages.h"
#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Meshes/Geometry/BoundingVolumes.h"
#include "Runtime/Renderers/BillboardAsset.h"
#include "Runtime/Renderers/BillboardDrawing.h"
#include "Runtime/Serialize/Transfer/ObjectReferenceTraits.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"
#include "Runtime/Shaders/ShaderLang/PassState.h"

namespace
{
void ApplyBillboardCustomProperties(GfxDevice& device, const ShaderPropertySheet* sheet)
{
    // A renderer without a property sheet leaves the device's shared values untouched.
    if (sheet)
        device.SetShaderPropertiesShared(ShaderLang::PropertySheetValues(device, sheet));
}
} // namespace

BillboardRenderer::BillboardRenderer(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode, kRendererBillboard)
{
    // The base constructor has already run, so these assignments have the last word on the
    // lighting settings.
    m_CastShadows = 0;
    m_ReceiveShadows = false;
    m_LightProbeUsage = 0;
    m_ReflectionProbeUsage = 0;
}

template <class TransferFunction>
void BillboardRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The reference follows the base class fields in the stored layout, so this order is part of
    // the format.
    transfer.Transfer(m_Billboard, "m_Billboard");
}

KV_IMPLEMENT_OBJECT_TRANSFER(BillboardRenderer)

void BillboardRenderer::InitializeClass()
{
    RegisterMessageHandler(kClassID, kOnDidDeleteBillboard, &HandleBillboardDeleted,
                           kOnDidDeleteBillboard.parameterType);
    RegisterMessageHandler(kClassID, kOnDidModifyBillboardBounds, &HandleBillboardBoundsChanged,
                           kOnDidModifyBillboardBounds.parameterType);
}

void BillboardRenderer::HandleBillboardDeleted(Object& receiver, int32_t, MessageData&)
{
    // The asset drops the user link itself.
    static_cast<BillboardRenderer&>(receiver).m_CachedAsset = nullptr;
}

void BillboardRenderer::HandleBillboardBoundsChanged(Object& receiver, int32_t, MessageData&)
{
    // Nothing is recomputed here; the dirty flag makes the next transform update rebuild the boxes
    // from the asset's new bounds.
    static_cast<BillboardRenderer&>(receiver).SetTransformDirty();
}

void BillboardRenderer::SetBillboard(PPtr<BillboardAsset> billboard)
{
    m_Billboard = billboard;
    UpdateCachedAsset();
}

void BillboardRenderer::UpdateCachedAsset()
{
    // A reference that no longer resolves gives null, which then counts as having no asset.
    BillboardAsset* asset = m_Billboard.Dereference();
    if (asset == m_CachedAsset)
        return;
    m_CachedAsset = asset;
    // An id of 0 stands for no material and makes GetMaterialCount report 0.
    m_CachedMaterial = asset ? asset->GetMaterial().GetInstanceID() : 0;
    SetTransformDirty();
    // The node can sit in one list at a time, so it leaves the old asset's users before joining
    // the new one's.
    m_AssetUser.Unlink();
    if (asset)
        asset->AddUser(m_AssetUser);
}

void BillboardRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // The asset is resolved before BoundsChanged, so that the bounds are announced with the loaded
    // asset in place.
    UpdateCachedAsset();
    BoundsChanged();
}

void BillboardRenderer::Cleanup()
{
    m_AssetUser.Unlink();
    Super::Cleanup();
}

void BillboardRenderer::UpdateLocalAABB()
{
    m_TransformInfo.localAABB = m_CachedAsset ? m_CachedAsset->GetBounds() : AABB::zero;
}

void BillboardRenderer::UpdateTransformInfo()
{
    // The flag is read ahead of the base update, so the decision below rests on the state at
    // entry.
    const bool transformChanged = m_TransformDirty;
    Super::UpdateTransformInfo();
    if (!transformChanged)
        return;
    const Transform* transform = GetRenderTransform();
    if (!transform)
        return;
    const Vector3f scale = transform->GetLossyScale();
    m_ScaleX = scale.x;
    m_ScaleY = scale.y;
    const float heading = QuaternionToEuler(transform->GetRotation(), kRotationOrderZXY).y;
    // Subtracting whole turns brings the heading into one turn: -pi/2 gives floor(-0.25) = -1,
    // hence -pi/2 + 2 pi = 3 pi/2.
    m_Rotation = heading - std::floor(heading / kBillboardTwoPi) * kBillboardTwoPi;
    // The shader turns the billboard: the matrix keeps only the position and the scale.
    Matrix4x4f matrix;
    // The x scale also serves as depth, because the turning shape sweeps its width in z: a scale
    // of (2, 3, 4) becomes (2, 3, 2).
    matrix.SetScale(Vector3f(m_ScaleX, m_ScaleY, m_ScaleX));
    matrix.SetPosition(transform->GetPosition());
    m_TransformInfo.worldMatrix = matrix;
    TransformAABB(m_TransformInfo.localAABB, m_TransformInfo.worldMatrix, m_TransformInfo.worldAABB);
}

void BillboardRenderer::Render(int32_t, const ChannelAssignments& channels)
{
    if (!m_CachedAsset)
        return;
    GfxDevice& device = GetGfxDevice();
    ApplyBillboardCustomProperties(device, m_CustomProperties);
    // The loop's world matrix already carries the position and scale.
    DrawBillboard(channels, m_CachedAsset->GetData(), 1.0f, 1.0f, m_Rotation, m_Extra);
}

void BillboardRenderer::RenderMultiple(const BatchDescription& batch, const ChannelAssignments& channels)
{
    if (batch.count <= 0)
        return;
    GfxDevice& device = GetGfxDevice();
    // The first instance's sheet is applied once for the whole batch, so the instances have to
    // agree on their custom properties.
    ApplyBillboardCustomProperties(device, batch.instances[0].renderer->GetCustomProperties());
    if (batch.dynamicBatching)
    {
        BeginBillboardBatch(uint32_t(batch.count));
        for (int32_t i = 0; i < batch.count; ++i)
        {
            // The position comes from the instance's matrix, while scales and heading come from
            // the renderer's cached values.
            const BatchInstance& instance = batch.instances[i];
            const auto& renderer = static_cast<const BillboardRenderer&>(*instance.renderer);
            if (renderer.m_CachedAsset)
                AddBillboardToBatch(renderer.m_CachedAsset->GetData(), instance.worldMatrix.GetPosition(),
                                    renderer.m_ScaleX, renderer.m_ScaleY, renderer.m_Rotation, renderer.m_Extra);
        }
        DrawBillboardBatch(channels);
        return;
    }
    for (int32_t i = 0; i < batch.count; ++i)
    {
        const BatchInstance& instance = batch.instances[i];
        const auto& renderer = static_cast<const BillboardRenderer&>(*instance.renderer);
        if (!renderer.m_CachedAsset)
            continue;
        // Here the matrix carries the scale, so the vertices get scales of 1 and it is not applied
        // twice.
        device.SetWorldMatrixAndType(instance.worldMatrix, uint32_t(instance.transformType));
        DrawBillboard(channels, renderer.m_CachedAsset->GetData(), 1.0f, 1.0f, renderer.m_Rotation, renderer.m_Extra);
    }
}
