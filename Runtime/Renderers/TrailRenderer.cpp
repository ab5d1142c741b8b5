/*
 * Keeps a ring of timed world positions for a moving object and turns it into a strip that faces
 * the camera. A transform message only sets flags; the registration pass then expires old points,
 * records the new position, grows the bounds and queues the next pass. While points are live,
 * m_Tail equals (m_Head + m_Count - 1) modulo the ring size, and the expiry, recording and drawing
 * code all depend on that. PrepareTrailRenderers fills m_Strip through the renderer-type hook:
 * Render invokes the hook itself, while RenderMultiple builds nothing and needs the strips to be
 * ready. Trails with fewer than two points are neither built nor drawn.
 */
#include "Runtime/Renderers/TrailRenderer.h"

#include <algorithm>
#include <iterator>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Core/ComponentRules/ComponentRules.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/GameObjects/Messages.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/GlobalCallbacks.h"
#include "Runtime/Meshes/Geometry/BoundingVolumes.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Runtime/Serialize/ObjectModel/MathTransfers.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"

namespace
{
constexpr uint32_t kStoredTrailMetaFlags = 0x800;
// The delay of a faded trail's destruction: the next delayed-call run.
constexpr float kAutodestructDelay = -100.0f;

float CurrentGameTime()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time ? float(time->GetCurTime()) : 0.0f;
}
} // namespace

template <class TransferFunction>
void TrailColors::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(colors[0], "m_Color[0]");
    transfer.Transfer(colors[1], "m_Color[1]");
    transfer.Transfer(colors[2], "m_Color[2]");
    transfer.Transfer(colors[3], "m_Color[3]");
    transfer.Transfer(colors[4], "m_Color[4]");
}

TrailRenderer::TrailRenderer(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode, kRendererTrail) {}

template <class TransferFunction>
void TrailRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Time, "m_Time", kStoredTrailMetaFlags);
    transfer.Transfer(m_Parameters.startWidth, "m_StartWidth", kStoredTrailMetaFlags);
    transfer.Transfer(m_Parameters.endWidth, "m_EndWidth", kStoredTrailMetaFlags);
    transfer.Transfer(m_Colors, "m_Colors", kStoredTrailMetaFlags);
    transfer.Transfer(m_MinVertexDistance, "m_MinVertexDistance");
    transfer.Transfer(m_Autodestruct, "m_Autodestruct");
    // Loading with the option off also disarms the trail, so switching it on later destroys
    // nothing until two points have been live again.
    if constexpr (TransferFunction::kIsReading)
        if (!m_Autodestruct)
            m_Armed = false;
}

KV_IMPLEMENT_OBJECT_TRANSFER(TrailRenderer)

void TrailRenderer::InitializeClass()
{
    RegisterMessageHandler(kClassID, kOnTransformChanged, &HandleTransformChanged, kOnTransformChanged.parameterType);
    GlobalCallbacks::Get().rendererTypeHooks[kRendererTrail].Register(&PrepareTrailRenderers);
}

void TrailRenderer::CleanupClass()
{
    GlobalCallbacks::Get().rendererTypeHooks[kRendererTrail].Unregister(&PrepareTrailRenderers);
}

void TrailRenderer::HandleTransformChanged(Object& receiver, int32_t, MessageData&)
{
    auto& trail = static_cast<TrailRenderer&>(receiver);
    // The position is not read here but in the next registration pass, so several moves between
    // two passes add at most one point.
    trail.SetTransformDirty();
    trail.m_Moved = true;
}

void TrailRenderer::ResetHook()
{
    Super::ResetHook();
    const ColorRGBA32 white(255, 255, 255, 255);
    // The end is moved back by one, so entries 0 to 3 become opaque white and entry 4, the far
    // end, is set transparent below: the ribbon fades out.
    std::fill(std::begin(m_Colors.colors), std::end(m_Colors.colors) - 1, white);
    m_Colors.colors[4] = ColorRGBA32(255, 255, 255, 0);
    m_Time = 5.0f;
    m_MinVertexDistance = 0.1f;
    // Lets the first pass record a point even if no transform message has arrived.
    m_Moved = true;
    // The ring and its indices are reset together: with size and count both 0, the next
    // RecordPoint takes its growing branch and never reaches the modulo by zero.
    m_Points = {};
    m_Head = m_Tail = m_Count = 0;
}

std::vector<TrailPoint> TrailRenderer::GetPoints() const
{
    std::vector<TrailPoint> points;
    points.reserve(size_t(m_Count));
    for (int32_t i = 0; i < m_Count; ++i)
        points.push_back(m_Points[(size_t(m_Head) + size_t(i)) % m_Points.size()]);
    return points;
}

void TrailRenderer::ExpirePoints(float now)
{
    // Points are stored in time order, so the loop can stop at the first one still young enough.
    // With m_Time 5, a point recorded at 10 survives at 15 and goes just after. Slots are not
    // freed, only released for reuse.
    while (m_Count > 0 && now > m_Points[size_t(m_Head)].time + m_Time)
    {
        m_Head = int32_t((size_t(m_Head) + 1) % m_Points.size());
        --m_Count;
    }
}

void TrailRenderer::RecordPoint(const Vector3f& position, float now)
{
    // Also true for an empty ring (0 == 0), which grows to one slot.
    if (size_t(m_Count) == m_Points.size())
    {
        // Full: made linear, oldest first, then one slot more at the end.
        std::vector<TrailPoint> linear = GetPoints();
        linear.emplace_back();
        m_Points = std::move(linear);
        m_Head = 0;
        // The old count is the index of the added slot: three live points move to slots 0 to 2 and
        // the new one goes into 3.
        m_Tail = m_Count;
    }
    else
        m_Tail = int32_t((size_t(m_Tail) + 1) % m_Points.size());
    ++m_Count;
    m_Points[size_t(m_Tail)] = TrailPoint{position, now};
}

void TrailRenderer::UpdateSceneRegistration()
{
    Super::UpdateSceneRegistration();
    const float now = CurrentGameTime();
    ExpirePoints(now);
    if (m_Moved)
        if (const Transform* transform = GetGameObjectPtr() ? GetGameObjectPtr()->QueryTransform() : nullptr)
        {
            const Vector3f position = transform->GetPosition();
            // The count test comes first because Tail() is not valid without points. Squared
            // lengths spare a root: a distance of 0.1 is compared as 0.01. Slow movement adds up,
            // since the tail stays put until a point is recorded.
            if (m_Count == 0 || SqrMagnitude(Tail().position - position) > m_MinVertexDistance * m_MinVertexDistance)
                RecordPoint(position, now);
            // Half of the larger width pads the box on every axis, as the ribbon may face any
            // direction: widths 1 and 3 give 1.5.
            const float half = std::max(m_Parameters.startWidth, m_Parameters.endWidth) * 0.5f;
            const Vector3f reach(half, half, half);
            m_Bounds.Encapsulate(Tail().position - reach);
            m_Bounds.Encapsulate(Tail().position + reach);
            BoundsChanged();
        }
    // Arming needs two live points, so a new trail that has not moved yet is not destroyed for
    // having too few.
    if (m_Count >= 2)
        m_Armed = true;
    else if (m_Autodestruct && m_Armed && GetGameObjectPtr())
        DestroyObjectDelayed(GetGameObject(), kAutodestructDelay);
    // Queued even when nothing moved, because points must go on ageing while the object stands
    // still.
    QueueSceneRegistrationUpdate();
    m_Moved = false;
}

void TrailRenderer::UpdateTransformInfo()
{
    Transform* transform = GetRenderTransform();
    if (!transform)
        return;
    Matrix4x4f matrix;
    m_TransformInfo.transformType = transform->GetLocalToWorldMatrix(matrix);
    m_TransformInfo.worldMatrix = matrix;
    // The points are world positions, so the world box comes straight from m_Bounds and the local
    // one is derived from it.
    m_TransformInfo.worldAABB = m_Bounds.ToAABB();
    InverseTransformAABB(m_TransformInfo.worldAABB, transform->GetPosition(), transform->GetRotation(),
                         m_TransformInfo.localAABB);
}

void PrepareTrailRenderers(BaseRenderer* const* renderers, int32_t count, Camera& camera)
{
    // Kept from call to call (main thread), so the same trails rewrite almost nothing of them.
    static CameraFacingStripRecords kept;
    CameraFacingStripBatch batch(camera, count, &kept);
    for (int32_t i = 0; i < count; ++i)
    {
        auto& trail = static_cast<TrailRenderer&>(*renderers[i]);
        if (trail.m_Count < 2 || batch.IsCurrent(trail.m_Strip))
            continue;
        const Transform* transform = trail.GetGameObjectPtr() ? trail.GetGameObjectPtr()->QueryTransform() : nullptr;
        if (!transform)
            continue;
        // Works on a copy, so the trail's own parameters keep their values.
        LineParameters parameters = trail.m_Parameters;
        std::copy(std::begin(trail.m_Colors.colors), std::end(trail.m_Colors.colors), parameters.colorTable);
        parameters.gradient = true;
        // The object's position, then the ring from newest to oldest.
        Vector3f* points = batch.AddToFill(trail.m_Strip, uint32_t(trail.m_Count) + 1, parameters, nullptr);
        if (!points)
            continue;
        points[0] = transform->GetPosition();
        const size_t ringSize = trail.m_Points.size();
        // Adding ringSize before subtracting keeps the unsigned index from wrapping below zero:
        // with 4 slots and the tail at 1, k = 0, 1, 2 reads slots 1, 0, 3.
        for (int32_t k = 0; k < trail.m_Count; ++k)
            points[k + 1] = trail.m_Points[(size_t(trail.m_Tail) + ringSize - size_t(k)) % ringSize].position;
    }
    batch.Build();
}

void TrailRenderer::Render(int32_t, const ChannelAssignments& channels)
{
    if (m_Count < 2)
        return;
    Camera* camera = GetCameraManager().GetCurrentCamera();
    if (!camera)
        return;
    BaseRenderer* self = this;
    GlobalCallbacks::Get().rendererTypeHooks[kRendererTrail].Invoke(&self, 1, *camera);
    // The pair built for the oldest point is not drawn: the ribbon ends at the second-oldest.
    CameraFacingStripDraw draw;
    // Three live points make a strip of four points with the object's position, or eight vertices,
    // of which six are drawn.
    draw.Add(m_Strip, 2 * uint32_t(m_Count), m_CustomProperties);
    draw.Draw(channels);
}

void TrailRenderer::RenderMultiple(const BatchDescription& batch, const ChannelAssignments& channels)
{
    CameraFacingStripDraw draw;
    for (int32_t i = 0; i < batch.count; ++i)
    {
        const auto& trail = static_cast<const TrailRenderer&>(*batch.instances[i].renderer);
        if (trail.m_Count >= 2)
            draw.Add(trail.m_Strip, 2 * uint32_t(trail.m_Count), trail.m_CustomProperties);
    }
    draw.Draw(channels);
}
