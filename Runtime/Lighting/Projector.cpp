/*
 * Draws a projector's material over the visible renderers whose world bounds touch its frustum.
 * Adding the projector to the camera manager hooks it at a queue taken from its material. When the
 * hook is rendered, RenderRenderable builds world-space matrices from the clip planes, lens fields
 * and transform, then multiplies them by each renderer's object-to-world matrix and draws that
 * renderer again with the projector's passes. The matrices divide by values that come from the
 * stored fields, so CheckConsistency has to run after those fields change.
 */
#include "Runtime/Lighting/Projector.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/DeviceMatrices.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Meshes/Geometry/Intersection.h"
#include "Runtime/Serialize/ObjectModel/BehaviourTransfer.h"
#include "Runtime/Serialize/ObjectModel/MathTransfers.h"
#include "Runtime/Serialize/Transfer/ObjectReferenceTraits.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"
#include "Runtime/Serialize/Transfer/TypeConverters.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLang/RuntimeShader.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
constexpr uint32_t kProjectorFieldMetaFlags = 0x800;
constexpr float kMinClipSeparation = 0.01f;
constexpr float kMinProjectionValue = 1e-8f;

struct ProjectorMatrixSlots
{
    int32_t projector = 0, distance = 0, clip = 0;
};

// The slot indices are looked up on the first call and kept in a function-local static, so the
// per-frame draw does no name lookups. The names are initialized before the three searches that
// depend on them.
const ProjectorMatrixSlots& GetProjectorMatrixSlots()
{
    static const ProjectorMatrixSlots slots = [] {
        InitializeBuiltinShaderParamNames();
        ProjectorMatrixSlots s;
        FindBuiltinMatrix("_Projector", s.projector);
        FindBuiltinMatrix("_ProjectorDistance", s.distance);
        FindBuiltinMatrix("_ProjectorClip", s.clip);
        return s;
    }();
    return slots;
}

// Keeps the sign of a tiny value while moving it off zero: -1e-9 becomes -1e-8, while 0 becomes
// +1e-8. Larger values pass through unchanged, negative ones included.
float AwayFromZero(float value)
{
    if (std::fabs(value) >= kMinProjectionValue)
        return value;
    return value < 0.0f ? -kMinProjectionValue : kMinProjectionValue;
}

Matrix4x4f Scaling(float x, float y, float z)
{
    Matrix4x4f matrix;
    matrix.SetScale(Vector3f(x, y, z));
    return matrix;
}

Matrix4x4f Translation(float x, float y, float z)
{
    Matrix4x4f matrix;
    matrix.SetTranslate(Vector3f(x, y, z));
    return matrix;
}

// The renderer's own material in the slot ignores projectors.
bool SlotIgnoresProjectors(const BaseRenderer& renderer, int32_t slot)
{
    const Material* own = PPtr<Material>(renderer.GetMaterialID(slot)).Dereference();
    // An empty slot has nothing to opt out with, so it still receives the projection.
    if (!own)
        return false;
    const Shader* shader = own->GetShader();
    const ShaderLang::RuntimeShader* runtime = shader ? shader->GetRuntimeShader() : nullptr;
    return runtime && runtime->IgnoresProjector();
}
} // namespace

void Projector::InitializeClass()
{
    // Data stored under the first name loads into the field that Transfer now calls by the second.
    // The second name must match the string in Transfer exactly.
    GetRenameRegistry().RegisterFieldRename(kClassName, "m_IsOrthoGraphic", "m_Orthographic");
    GetRenameRegistry().RegisterFieldRename(kClassName, "m_OrthoGraphicSize", "m_OrthographicSize");
}

template <class TransferFunction>
void Projector::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    if constexpr (std::is_same_v<TransferFunction, RemapTransfer>)
    {
        // A remap pass is only concerned with object references, and the material is the one
        // reference declared here.
        transfer.Transfer(m_Material, "m_Material", kProjectorFieldMetaFlags);
        return;
    }
    else
    {
        // The order of these calls is the stored byte order, so moving, adding or removing one
        // changes the format.
        transfer.Transfer(m_NearClipPlane, "m_NearClipPlane", kProjectorFieldMetaFlags);
        transfer.Transfer(m_FarClipPlane, "m_FarClipPlane", kProjectorFieldMetaFlags);
        transfer.Transfer(m_FieldOfView, "m_FieldOfView", kProjectorFieldMetaFlags);
        transfer.Transfer(m_AspectRatio, "m_AspectRatio");
        transfer.Transfer(m_Orthographic, "m_Orthographic");
        // The flag takes one byte; aligning pads it to four, so the following float starts on a
        // four-byte boundary.
        transfer.Align();
        transfer.Transfer(m_OrthographicSize, "m_OrthographicSize");
        transfer.Transfer(m_Material, "m_Material", kProjectorFieldMetaFlags);
        transfer.Transfer(m_IgnoreLayers, "m_IgnoreLayers");
    }
}
KV_IMPLEMENT_OBJECT_TRANSFER(Projector)

void Projector::Reset()
{
    // The values below repeat the member initializers in the header, so a default has to be
    // changed in both places. The material reference is left as it was.
    Super::Reset();
    m_NearClipPlane = 0.1f;
    m_FarClipPlane = 100.0f;
    m_FieldOfView = 60.0f;
    m_AspectRatio = 1.0f;
    m_Orthographic = false;
    m_OrthographicSize = 10.0f;
    m_IgnoreLayers.m_Bits = 0;
}

void Projector::CheckConsistency()
{
    Super::CheckConsistency();
    if (m_Orthographic)
    {
        // An orthographic frustum may start behind the projector or run backwards, so only the gap
        // is enforced and the direction is kept. Near 10 with far 9.995 gives far 9.99, while near
        // 10 with far 10 gives 10.01.
        if (std::fabs(m_FarClipPlane - m_NearClipPlane) < kMinClipSeparation)
            m_FarClipPlane = m_FarClipPlane < m_NearClipPlane ? m_NearClipPlane - kMinClipSeparation
                                                              : m_NearClipPlane + kMinClipSeparation;
    }
    else
    {
        // Perspective needs a positive near plane with far beyond it. Near is fixed first because
        // far is measured from the corrected value: near -3, far 0 becomes 0.01 and 0.02.
        m_NearClipPlane = std::max(m_NearClipPlane, kMinClipSeparation);
        m_FarClipPlane = std::max(m_FarClipPlane, m_NearClipPlane + kMinClipSeparation);
    }
    m_FieldOfView = AwayFromZero(m_FieldOfView);
    m_AspectRatio = AwayFromZero(m_AspectRatio);
    m_OrthographicSize = AwayFromZero(m_OrthographicSize);
}

Matrix4x4f Projector::GetProjectionMatrix() const
{
    Matrix4x4f projection;
    if (m_Orthographic)
    {
        // The size is half the height, and the aspect ratio widens it: size 2 with aspect 2 spans
        // x from -4 to 4 and y from -2 to 2.
        const float s = m_OrthographicSize, a = m_AspectRatio;
        projection.SetOrtho(-s * a, s * a, -s, s, m_NearClipPlane, m_FarClipPlane);
    }
    else
        projection.SetPerspective(m_FieldOfView, m_AspectRatio, m_NearClipPlane, m_FarClipPlane);
    return projection;
}

ProjectorRenderData Projector::CalculateProjectorMatrices(Material& material) const
{
    const Kolvi::GameObject* gameObject = GetGameObjectPtr();
    const Transform* transform = gameObject ? gameObject->QueryTransform() : nullptr;
    // Scale is left out so that the clip planes stay in world units whatever the object's scale.
    // Without a transform, world space serves as local space.
    const Matrix4x4f worldToLocal = transform ? transform->GetWorldToLocalMatrixNoScale() : Matrix4x4f::identity;
    const Matrix4x4f projection = GetProjectionMatrix();
    // The projector looks along its local +z, whereas the projection expects the view direction
    // along -z.
    const Matrix4x4f flipZ = Scaling(1.0f, 1.0f, -1.0f);
    const float near = m_NearClipPlane, far = m_FarClipPlane;
    // Picks the local depth (z) into x.
    Matrix4x4f depthToX = Matrix4x4f::identity;
    // Row 0 becomes (0, 0, 1, 0), so the local point (7, 8, 5) yields x = 5.
    depthToX.Get(0, 0) = 0.0f;
    depthToX.Get(0, 2) = 1.0f;

    ProjectorRenderData data;
    // Read from right to left. Halving x and y before the projection turns -1..1 into -0.5..0.5.
    // The offset comes after the projection, where it is multiplied by w, so it is still exactly
    // 0.5 once the shader divides by w.
    data.textureMatrix = Translation(0.5f, 0.5f, 0.0f) * projection * flipZ * Scaling(0.5f, 0.5f, 1.0f) * worldToLocal;
    data.distanceMatrix = depthToX * Scaling(1.0f / far, 1.0f / far, 1.0f / far) * worldToLocal;
    const float range = 1.0f / (far - near);
    // Near is subtracted before scaling: with planes 2 and 10, depth 6 gives (6 - 2) / 8 = 0.5.
    data.clipMatrix = depthToX * Scaling(range, range, range) * Translation(-near, -near, -near) * worldToLocal;
    data.viewProjection = projection * flipZ * worldToLocal;
    data.material = &material;
    const Shader* shader = material.GetShader();
    const ShaderLang::RuntimeShader* runtime = shader ? shader->GetRuntimeShader() : nullptr;
    // Only the first subshader is counted, matching the default subShaderIndex of 0 that is handed
    // to SetPass. A missing shader or subshader gives 0, which makes RenderRenderable return
    // early.
    data.passCount = runtime && runtime->GetSubShaderCount() > 0 ? runtime->GetSubShader(0).GetPassCount() : 0;
    return data;
}

int32_t Projector::GetRenderQueue() const
{
    const Material* material = m_Material.Dereference();
    if (!material)
        return kQueueForDefault;
    const int32_t queue = material->GetActualRenderQueue();
    // Only the exact default queue is moved; a material at 2450 stays at 2450.
    return queue == kDefaultMaterialQueue ? kQueueForDefault : queue;
}

void Projector::AddToManager()
{
    CameraManager& manager = GetCameraManager();
    // Removing first keeps a repeated add from leaving two entries, which would draw the
    // projection twice. The queue is read at this moment, so a later material change takes effect
    // only after the projector is removed and added again.
    manager.RemoveRenderQueueHook(*this);
    manager.AddRenderQueueHook(GetRenderQueue(), *this);
}

void Projector::RemoveFromManager()
{
    GetCameraManager().RemoveRenderQueueHook(*this);
}

void Projector::RenderRenderable(const CullResults& results, ShaderKeywordSet&)
{
    Material* material = m_Material.Dereference();
    const Camera* camera = GetCameraManager().GetCurrentCamera();
    const Kolvi::GameObject* gameObject = GetGameObjectPtr();
    if (!material || results.replacementShaderInUse || !camera || !gameObject || !IsGfxDevice())
        return;
    // The projector's own layer is tested here, so a camera that hides that layer shows no
    // projection from it. Masking with 31 keeps the shift inside the 32-bit mask.
    if ((camera->GetCullingMask() & (1u << (gameObject->GetLayer() & 31))) == 0)
        return;
    const ProjectorRenderData data = CalculateProjectorMatrices(*material);
    if (data.passCount == 0)
        return;

    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    Plane planes[kFrustumPlaneCount];
    // The matrix starts from world space, so the planes are in world space too and can be tested
    // directly against each node's world bounds.
    ExtractProjectionPlanes(data.viewProjection, planes);
    const ProjectorMatrixSlots& slots = GetProjectorMatrixSlots();
    PassApplyContext& context = *GetGlobalPassApplyContext();
    for (const VisibleRenderNode& node : results.renderNodes)
    {
        BaseRenderer& renderer = *node.renderer;
        if (!IntersectAABBFrustum(node.transformInfo.worldAABB, planes))
            continue;
        if (m_IgnoreLayers.m_Bits & (1u << (renderer.GetLayer() & 31)))
            continue;
        const Matrix4x4f& objectToWorld = node.transformInfo.worldMatrix;
        BuiltinValuesBlock& values = device.GetBuiltinValues();
        // Appending the object-to-world matrix lets the shader apply these to object-space
        // vertices. They differ for each node and so are rewritten before its passes.
        values.matrices[slots.projector] = data.textureMatrix * objectToWorld;
        values.matrices[slots.distance] = data.distanceMatrix * objectToWorld;
        values.matrices[slots.clip] = data.clipMatrix * objectToWorld;
        device.SetWorldMatrixAndType(objectToWorld, uint32_t(node.transformInfo.transformType));
        for (int32_t pass = 0; pass < data.passCount; ++pass)
        {
            const ChannelAssignments* channels = material->SetPass(pass, context, data.subShaderIndex);
            if (!channels)
                continue;
            // The projector's pass stays bound while the slots are drawn; each slot supplies only
            // its geometry and its own material's right to opt out.
            for (int32_t slot = 0; slot < renderer.GetMaterialCount(); ++slot)
                if (!SlotIgnoresProjectors(renderer, slot))
                    renderer.Render(renderer.GetSubsetIndex(slot), *channels);
        }
    }
    // The loop leaves the last drawn node's world matrix on the device, so the state saved before
    // it is put back for whatever renders next.
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
}
