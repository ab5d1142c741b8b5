/*
 * Stores a polyline with its ribbon parameters, keeps its boxes in both spaces and has its strip
 * built and drawn. Changes to the points or their space report the bounds as changed, and
 * UpdateTransformInfo works the boxes out later. PrepareLineRenderers, registered as the hook for
 * line renderers, fills m_Strip for one camera; Render calls that hook for itself alone, while
 * RenderMultiple draws strips that were prepared before. A line needs two points to be built or
 * drawn, and each point gives two vertices.
 */
#include "Runtime/Renderers/LineRenderer.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/GlobalCallbacks.h"
#include "Runtime/Meshes/Geometry/BoundingVolumes.h"
#include "Runtime/Serialize/ObjectModel/MathTransfers.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"
#include "Runtime/Serialize/Transfer/TypeConverters.h"

namespace
{
constexpr uint32_t kStoredLineMetaFlags = 0x800;
// How many renderers ahead the preparation fetches what it copies.
constexpr int32_t kPrefetchDistance = 8;
} // namespace

// These four values are all that is stored of the parameters; matrices, output pointers and the
// colour table are set for a build. The strings are the stored names, so changing one needs a
// registered rename, as InitializeClass does for m_UseWorldSpace.
template <class TransferFunction>
void LineParameters::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(startWidth, "startWidth", kStoredLineMetaFlags);
    transfer.Transfer(endWidth, "endWidth", kStoredLineMetaFlags);
    transfer.Transfer(startColor, "m_StartColor", kStoredLineMetaFlags);
    transfer.Transfer(endColor, "m_EndColor", kStoredLineMetaFlags);
}

LineRenderer::LineRenderer(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode, kRendererLine)
{
    // There are no points yet; SetPositions, AwakeFromLoad or ResetHook turns this on.
    m_Renderable = 0;
}

template <class TransferFunction>
void LineRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Positions, "m_Positions", kStoredLineMetaFlags);
    transfer.Transfer(m_Parameters, "m_Parameters", kStoredLineMetaFlags);
    transfer.Transfer(m_UseWorldSpace, "m_UseWorldSpace");
}

KV_IMPLEMENT_OBJECT_TRANSFER(LineRenderer)

void LineRenderer::InitializeClass()
{
    GetRenameRegistry().RegisterFieldRename(kClassName, "m_WorldSpace", "m_UseWorldSpace");
    GlobalCallbacks::Get().rendererTypeHooks[kRendererLine].Register(&PrepareLineRenderers);
}

void LineRenderer::CleanupClass()
{
    GlobalCallbacks::Get().rendererTypeHooks[kRendererLine].Unregister(&PrepareLineRenderers);
}

void LineRenderer::SetUseWorldSpace(bool worldSpace)
{
    m_UseWorldSpace = worldSpace;
    BoundsChanged();
}

void LineRenderer::SetPositions(std::vector<Vector3f> positions)
{
    m_Positions = std::move(positions);
    SetRenderable(m_Positions.size() >= 2);
    BoundsChanged();
}

void LineRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Transfer fills m_Positions without going through SetPositions, so the flag has to be worked
    // out from the points here.
    SetRenderable(m_Positions.size() >= 2);
    if ((mode & 1) == 0)
        BoundsChanged();
}

void LineRenderer::ResetHook()
{
    Super::ResetHook();
    m_UseWorldSpace = true;
    m_Positions = {Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 1.0f)};
    m_Parameters.startColor = m_Parameters.endColor = ColorRGBA32(255, 255, 255, 255);
    SetRenderable(true);
}

void LineRenderer::UpdateSceneRegistration()
{
    Super::UpdateSceneRegistration();
    if (m_BoundsDirty)
        BoundsChanged();
}

// Refreshes what the two dirty flags ask for, the matrix first, because both branches below use it
// to carry the box into the other space. Neither flag is cleared here. Without a transform the
// previous matrix stays in use.
void LineRenderer::UpdateTransformInfo()
{
    if (m_TransformDirty)
        if (Transform* transform = GetRenderTransform())
        {
            Matrix4x4f matrix;
            m_TransformInfo.transformType = transform->GetLocalToWorldMatrix(matrix);
            m_TransformInfo.worldMatrix = matrix;
        }
    if (!m_BoundsDirty)
        return;
    // The box holds the points alone, so the ribbon can reach out of it by half its width.
    MinMaxAABB box;
    for (const Vector3f& position : m_Positions)
        box.Encapsulate(position);
    const AABB positions = box.IsValid() ? box.ToAABB() : AABB::zero;
    if (m_UseWorldSpace)
    {
        // The points are world positions already, so the transform shapes the local box alone:
        // under a scale of 2, a world maximum of 10 becomes a local 5.
        m_TransformInfo.worldAABB = positions;
        // A singular matrix inverts to zeros: the local box collapses to the origin.
        Matrix4x4f worldToLocal;
        InvertAffineMatrix(m_TransformInfo.worldMatrix, worldToLocal);
        TransformAABB(positions, worldToLocal, m_TransformInfo.localAABB);
    }
    else
    {
        m_TransformInfo.localAABB = positions;
        TransformAABB(positions, m_TransformInfo.worldMatrix, m_TransformInfo.worldAABB);
    }
}

// Queues every line that needs a new strip, then builds them all in one go. The casts are
// unchecked, so the array may hold nothing but LineRenderers. Add gets pointers to the points and
// the matrix, so neither may change or move until Build returns.
void PrepareLineRenderers(BaseRenderer* const* renderers, int32_t count, Camera& camera)
{
    // Kept from call to call (main thread), so the same lines rewrite almost nothing of them.
    static CameraFacingStripRecords kept;
    CameraFacingStripBatch batch(camera, count, &kept);
    for (int32_t i = 0; i < count; ++i)
    {
        // Renderers lie anywhere in memory, and reading them is all this thread does before the
        // workers can start: the renderer's fields are fetched a few renderers ahead. The
        // parameters and the points are the job's to read (Build waits for it), so this thread
        // never touches them.
        if (i + kPrefetchDistance < count)
        {
            // With 10 renderers this runs for i = 0 and 1 alone; beyond that the index would leave
            // the array.
            const auto& ahead = static_cast<const LineRenderer&>(*renderers[i + kPrefetchDistance]);
            __builtin_prefetch(&ahead.m_UseWorldSpace);
            __builtin_prefetch(&ahead.m_Positions);
            // The second argument 1 announces a write, since Add fills in the strip.
            __builtin_prefetch(&ahead.m_Strip, 1);
            __builtin_prefetch(&ahead.m_Strip.mask, 1);
        }
        auto& line = static_cast<LineRenderer&>(*renderers[i]);
        const uint32_t pointCount = uint32_t(line.m_Positions.size());
        if (batch.IsCurrent(line.m_Strip) || pointCount < 2)
            continue;
        // Null means the points need no transform because they are in the world already.
        const Matrix4x4f* objectToWorld = line.m_UseWorldSpace ? nullptr : &line.GetTransformInfo().worldMatrix;
        batch.Add(line.m_Strip, pointCount, line.m_Parameters, objectToWorld, line.m_Positions.data());
    }
    batch.Build();
}

void LineRenderer::Render(int32_t, const ChannelAssignments& channels)
{
    if (m_Positions.size() < 2)
        return;
    Camera* camera = GetCameraManager().GetCurrentCamera();
    if (!camera)
        return;
    // The hook takes an array of renderers, so a single line passes itself as an array of one; a
    // strip still current for this camera is reused.
    BaseRenderer* self = this;
    GlobalCallbacks::Get().rendererTypeHooks[kRendererLine].Invoke(&self, 1, *camera);
    CameraFacingStripDraw draw;
    draw.Add(m_Strip, 2 * uint32_t(m_Positions.size()), m_CustomProperties);
    draw.Draw(channels);
}

// Builds nothing itself: the strips must have been prepared for the current camera. The point
// check matches the one in PrepareLineRenderers, which gives shorter lines no strip.
void LineRenderer::RenderMultiple(const BatchDescription& batch, const ChannelAssignments& channels)
{
    CameraFacingStripDraw draw;
    for (int32_t i = 0; i < batch.count; ++i)
    {
        const auto& line = static_cast<const LineRenderer&>(*batch.instances[i].renderer);
        if (line.m_Positions.size() >= 2)
            draw.Add(line.m_Strip, 2 * uint32_t(line.m_Positions.size()), line.m_CustomProperties);
    }
    draw.Draw(channels);
}
