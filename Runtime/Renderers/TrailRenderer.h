#pragma once
// TrailRenderer (class 96): a fading ribbon behind a moving object. Each pass over the pending
// registrations (once a frame) it drops points older than m_Time game seconds and, after a
// transform change, records the object's position once it has moved far enough; the ring of
// points only grows when full. The ribbon runs from the object's position back to the oldest point
// and is built per camera exactly as a line's (CameraFacingStripBatch). An armed trail with
// m_Autodestruct destroys its game object once fewer than two points remain. Main thread.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Meshes/Geometry/MinMaxAABB.h"
#include "Runtime/Renderers/CameraFacingStripBatch.h"
#include "Runtime/Renderers/Renderer.h"

class Camera;
struct MessageData;

struct TrailPoint
{
    Vector3f position;
    float time = 0.0f;
};

// The ribbon's five colours (t = 0 at the object), stored as "Gradient" with "m_Color[0]".."[4]".
struct TrailColors
{
    static const char* GetTypeString() { return "Gradient"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    ColorRGBA32 colors[5] = {};
};

class TrailRenderer : public Renderer
{
    KV_DECLARE_OBJECT_CLASS(TrailRenderer, Renderer)
    KV_DECLARE_OBJECT_TRANSFER
public:
    TrailRenderer(MemoryLabel label, ObjectCreationMode mode);

    // The transform handler and the preparation callback of trail renderers.
    static void InitializeClass();
    static void CleanupClass();

    float GetTime() const { return m_Time; }
    void SetTime(float seconds) { m_Time = seconds; }
    float GetStartWidth() const { return m_Parameters.startWidth; }
    void SetStartWidth(float width) { m_Parameters.startWidth = width; }
    float GetEndWidth() const { return m_Parameters.endWidth; }
    void SetEndWidth(float width) { m_Parameters.endWidth = width; }
    float GetMinVertexDistance() const { return m_MinVertexDistance; }
    void SetMinVertexDistance(float distance) { m_MinVertexDistance = distance; }
    const ColorRGBA32 (&GetColors() const)[5] { return m_Colors.colors; }
    void SetColor(int32_t index, const ColorRGBA32& color) { m_Colors.colors[index] = color; }
    bool GetAutodestruct() const { return m_Autodestruct; }
    void SetAutodestruct(bool autodestruct) { m_Autodestruct = autodestruct; }

    // The live points, oldest first.
    std::vector<TrailPoint> GetPoints() const;
    int32_t GetPointCount() const { return m_Count; }
    // Slots of the ring, live or not.
    size_t GetRingSize() const { return m_Points.size(); }
    const TrailPoint& GetRingSlot(size_t slot) const { return m_Points[slot]; }
    const CachedStrip& GetCachedStrip() const { return m_Strip; }

    void Render(int32_t subsetIndex, const ChannelAssignments& channels) override;
    bool CanRenderMultiple() const override { return true; }
    void RenderMultiple(const BatchDescription& batch, const ChannelAssignments& channels) override;
    void UpdateTransformInfo() override;
    // The point update; the trail queues itself again for the next pass.
    void UpdateSceneRegistration() override;
    void ResetHook() override;

protected:
    ~TrailRenderer() override = default;

private:
    friend void PrepareTrailRenderers(BaseRenderer* const* renderers, int32_t count, Camera& camera);
    static void HandleTransformChanged(Object& receiver, int32_t messageID, MessageData& data);
    void ExpirePoints(float now);
    void RecordPoint(const Vector3f& position, float now);
    const TrailPoint& Tail() const { return m_Points[size_t(m_Tail)]; }

    bool m_Moved = false;
    bool m_Armed = false;
    std::vector<TrailPoint> m_Points;
    int32_t m_Tail = 0;
    int32_t m_Head = 0;
    int32_t m_Count = 0;
    MinMaxAABB m_Bounds{Vector3f::zero, Vector3f::zero};
    TrailColors m_Colors;
    LineParameters m_Parameters;
    float m_Time = 0.0f;
    float m_MinVertexDistance = 0.0f;
    bool m_Autodestruct = false;
    CachedStrip m_Strip;
};

// Builds the strips of the given trails with two or more points for the camera, as the line
// renderers' are built. Main thread; waits for its jobs.
void PrepareTrailRenderers(BaseRenderer* const* renderers, int32_t count, Camera& camera);
