/*
 * Draws an emitter's particles as quads already in view space, and keeps the renderer's bounds and
 * scene membership in step with the ParticleEmitter on the same game object. The particle count
 * decides m_Renderable, and UpdateLocalAABB derives both boxes, leaving the world one in
 * m_WorldBounds for UpdateTransformInfo to copy. Render gathers camera and settings into a
 * LegacyQuadFrame, sorts if the shape asks for it, fills a dynamic buffer chunk and draws it under
 * an identity view matrix. The tile table the frame points into is built in AwakeFromLoad.
 */
#include "Runtime/Particles/Legacy/ParticleRenderer.h"

#include <cmath>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Camera/DeviceMatrices.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Meshes/Geometry/BoundingVolumes.h"
#include "Runtime/Meshes/MeshVertexFormat.h"
#include "Runtime/Particles/Legacy/ParticleEmitter.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"

namespace
{
// Position, normal, colour and the first texture coordinates.
constexpr uint32_t kLegacyQuadChannels = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) |
                                         (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
// Half the square root of 2: a corner of a square of size 1 lies this far from its centre, so
// padding by it holds the quad at any rotation.
constexpr float kHalfDiagonal = 0.70710677f;

ParticleEmitter* EmitterOf(const Renderer& renderer)
{
    const Kolvi::GameObject* gameObject = renderer.GetGameObjectPtr();
    return gameObject ? gameObject->QueryComponent<ParticleEmitter>() : nullptr;
}
} // namespace

ParticleRenderer::ParticleRenderer(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode, kRendererLegacyParticle)
{
    // Out of the renderer scene until the emitter has particles.
    m_Renderable = 0;
}

template <class TransferFunction>
void ParticleRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_CameraVelocityScale, "m_CameraVelocityScale");
    transfer.Transfer(m_StretchParticles, "m_StretchParticles");
    transfer.Transfer(m_LengthScale, "m_LengthScale");
    transfer.Transfer(m_VelocityScale, "m_VelocityScale");
    transfer.Transfer(m_MaxParticleSize, "m_MaxParticleSize");
    // The first version had one tile count across and no cycles.
    if (transfer.IsVersionAtMost(1) && !transfer.IsCurrentVersion())
        transfer.Transfer(uvAnimation.xTile, "m_AnimatedTextureCount");
    else
        transfer.Transfer(uvAnimation, "UV Animation");
}

KV_IMPLEMENT_OBJECT_TRANSFER(ParticleRenderer)

void ParticleRenderer::Reset()
{
    Super::Reset();
    m_StretchParticles = kLegacyQuadFacing;
    m_LengthScale = 2.0f;
    m_VelocityScale = 0.0f;
    m_MaxParticleSize = 0.25f;
    uvAnimation = UVAnimation();
    m_CameraVelocityScale = 0.0f;
}

void ParticleRenderer::CheckConsistency()
{
    Super::CheckConsistency();
    // Written as a negated comparison so that NaN, which fails every ordered comparison, ends at 0
    // along with negative values.
    if (!(m_MaxParticleSize > 0.0f))
        m_MaxParticleSize = 0.0f;
    uvAnimation.xTile = std::max(uvAnimation.xTile, 1);
    uvAnimation.yTile = std::max(uvAnimation.yTile, 1);
    if (!(uvAnimation.cycles > 0.0f))
        uvAnimation.cycles = 0.0f;
}

void ParticleRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // MakeQuadFrame reads this table and not the counts, so changed counts show only after this
    // runs again. 2 by 2 tiles give four entries; 1 by 1 gives an empty table.
    m_TileRects = BuildLegacyTileRects(uvAnimation.xTile, uvAnimation.yTile);
}

void ParticleRenderer::UpdateSceneRegistration()
{
    if (ParticleEmitter* emitter = EmitterOf(*this))
    {
        m_Renderable = emitter->GetParticleCount() > 0 ? 1 : 0;
        if (m_Renderable)
            BoundsChanged();
    }
    Super::UpdateSceneRegistration();
}

void ParticleRenderer::UpdateLocalAABB()
{
    const ParticleEmitter* emitter = EmitterOf(*this);
    if (!emitter || emitter->GetParticleCount() == 0)
    {
        m_TransformInfo.localAABB = m_WorldBounds = AABB{};
        return;
    }
    const ParticleEmitterInfo& info = emitter->GetInfo();
    ParticleEmitterInfo box;
    box.boundsLow = info.boundsLow;
    box.boundsHigh = info.boundsHigh;
    if (m_StretchParticles == kLegacyQuadTrailingStretch)
    {
        for (const LegacyParticle& p : emitter->GetParticles())
        {
            // The tail is the speed times m_VelocityScale plus m_LengthScale sizes long: speed 4
            // and size 0.5 with scales 0.1 and 2 give 0.4 + 1 = 1.4 units. Particles almost at
            // rest are passed over, which also keeps the division away from 0.
            const float squared = SqrMagnitude(p.velocity);
            if (squared > 0.00001f)
                box.Encapsulate(p.position -
                                p.velocity * (m_VelocityScale + m_LengthScale * p.size / std::sqrt(squared)));
        }
    }
    const Vector3f pad = Vector3f::one * (info.grownSizeLimit * kHalfDiagonal);
    const Vector3f low = box.boundsLow - pad, high = box.boundsHigh + pad;
    const AABB bounds{(low + high) * 0.5f, (high - low) * 0.5f};
    const Transform& transform = *GetGameObject().QueryTransform();
    Vector3f position;
    Quaternionf rotation;
    transform.GetPositionAndRotation(position, rotation);
    // The box is in the particles' own space, so one of the two results is the box itself and the
    // other comes from turning and moving it. Scale is left out, as in the matrix MakeQuadFrame
    // uses.
    if (info.worldSpace)
    {
        m_WorldBounds = bounds;
        InverseTransformAABB(bounds, position, rotation, m_TransformInfo.localAABB);
    }
    else
    {
        m_TransformInfo.localAABB = bounds;
        TransformAABBPositionRotation(bounds, position, rotation, m_WorldBounds);
    }
}

// Relies on UpdateLocalAABB having run since the particles last changed, because m_WorldBounds is
// written there.
void ParticleRenderer::UpdateTransformInfo()
{
    Super::UpdateTransformInfo();
    // The bounds are the particles' own, not the local box scaled by the transform.
    m_TransformInfo.worldAABB = m_WorldBounds;
}

LegacyQuadFrame ParticleRenderer::MakeQuadFrame(const Camera& camera, const Matrix4x4f& viewMatrix,
                                                bool worldSpace) const
{
    LegacyQuadFrame frame;
    if (m_StretchParticles == kLegacyQuadUpright)
    {
        // The camera's heading laid flat and turned a quarter about y: forward (0, 0, 1) gives
        // right (1, 0, 0). Looking straight up or down leaves no heading, and the axis becomes
        // zero instead of a division by almost nothing.
        const Vector3f forward = camera.GetGameObject().QueryTransform()->TransformDirection(Vector3f(0, 0, 1));
        const Vector3f right(forward.z, 0.0f, -forward.x);
        const float length = Magnitude(right);
        frame.right = length > 0.00001f ? right / length : Vector3f::zero;
        frame.up = Vector3f(0, 1, 0);
    }
    if (worldSpace)
    {
        frame.toView = viewMatrix;
        frame.cameraVelocity = camera.GetVelocity();
    }
    else
    {
        const Transform& transform = *GetGameObject().QueryTransform();
        frame.toView = viewMatrix * transform.GetLocalToWorldMatrixNoScale();
        // Turned into the particles' axes, since their velocities are local here.
        frame.cameraVelocity = transform.InverseTransformDirection(camera.GetVelocity());
    }
    frame.widthLimit = camera.CalculateFarPlaneWidth() * m_MaxParticleSize;
    frame.farClip = camera.GetFar();
    frame.orthographic = camera.GetOrthographic();
    frame.shape = m_StretchParticles;
    frame.lengthScale = m_LengthScale;
    frame.velocityScale = m_VelocityScale;
    frame.cameraVelocityScale = m_CameraVelocityScale;
    frame.tiles = m_TileRects.data();
    frame.tileCount = int32_t(m_TileRects.size());
    // Whole tile steps in a life: 8 tiles at 1.5 cycles give 12. The cap is the largest float
    // below 2^31, so the result still fits an int32_t, and NaN or an empty table ends at 0.
    const float frames = float(frame.tileCount) * uvAnimation.cycles;
    frame.frames = frames > 0.0f ? std::trunc(std::min(frames, 2147483520.0f)) : 0.0f;
    return frame;
}

void ParticleRenderer::Render(int32_t, const ChannelAssignments& channels)
{
    ParticleEmitter* emitter = EmitterOf(*this);
    Camera* camera = GetCameraManager().GetCurrentCamera();
    if (!emitter || emitter->GetParticleCount() == 0 || !camera)
        return;
    GfxDevice& device = GetGfxDevice();
    DynamicVBO* vbo = device.GetDynamicVBO();
    if (!vbo)
        return;
    const LegacyQuadFrame frame = MakeQuadFrame(*camera, device.GetViewMatrix(), emitter->GetInfo().worldSpace);
    // This reorders the emitter's own array, so particle indices taken before a draw may not hold
    // after it. It must come before the vertices are written.
    if (m_StretchParticles == kLegacyQuadSortedFacing)
        SortLegacyParticlesFarthestFirst(emitter->GetParticles(), frame.toView);

    const LegacyParticleArray& particles = emitter->GetParticles();
    const uint32_t vertexCount = uint32_t(particles.size()) * 4;
    DynamicVBOChunkHandle chunk;
    if (!vbo->GetChunk(sizeof(LegacyQuadVertex), vertexCount, 0, kPrimitiveQuads, chunk))
        return;
    WriteLegacyQuads(particles.data(), particles.size(), frame, reinterpret_cast<LegacyQuadVertex*>(chunk.vertices));
    vbo->ReleaseChunk(chunk, vertexCount, 0);

    DeviceMatricesState savedMatrices(device);
    // The vertices already carry the view transform; drawing them with the camera's matrix would
    // apply it twice.
    device.SetViewMatrix(Matrix4x4f::identity);
    const VertexDeclaration* declaration = GetMeshVertexFormatManager()
                                               .GetMeshVertexFormat(kLegacyQuadChannels)
                                               ->GetVertexDeclaration(device, kLegacyQuadChannels, nullptr);
    vbo->DrawChunk(chunk, channels, kLegacyQuadChannels, declaration);
}
