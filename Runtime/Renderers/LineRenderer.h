#pragma once
// LineRenderer (class 120): a fixed polyline drawn as a camera-facing ribbon whose width and
// colour run from a start to an end value. The ribbon depends on the camera, so it is built per
// camera: after culling, PrepareLineRenderers writes every visible line's strip into one chunk of
// the dynamic vertex buffer through geometry jobs and each renderer remembers where its strip lies
// and for which view; drawing then only issues ranges of that chunk. The cached fields are written
// on the main thread; the jobs work on copies, and on the line's own parameters, points and world
// matrix while PrepareLineRenderers waits for them.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Renderers/CameraFacingStripBatch.h"
#include "Runtime/Renderers/Renderer.h"

class Camera;

class LineRenderer : public Renderer
{
    KV_DECLARE_OBJECT_CLASS(LineRenderer, Renderer)
    KV_DECLARE_OBJECT_TRANSFER
public:
    LineRenderer(MemoryLabel label, ObjectCreationMode mode);

    // The old field name "m_WorldSpace" and the preparation callback of line renderers.
    static void InitializeClass();
    static void CleanupClass();

    const ColorRGBA32& GetStartColor() const { return m_Parameters.startColor; }
    const ColorRGBA32& GetEndColor() const { return m_Parameters.endColor; }
    void SetColors(const ColorRGBA32& start, const ColorRGBA32& end)
    {
        m_Parameters.startColor = start;
        m_Parameters.endColor = end;
    }
    float GetStartWidth() const { return m_Parameters.startWidth; }
    float GetEndWidth() const { return m_Parameters.endWidth; }
    void SetWidths(float start, float end)
    {
        m_Parameters.startWidth = start;
        m_Parameters.endWidth = end;
    }
    bool GetUseWorldSpace() const { return m_UseWorldSpace; }
    void SetUseWorldSpace(bool worldSpace);
    const std::vector<Vector3f>& GetPositions() const { return m_Positions; }
    // Renderable with two or more points; the bounds follow.
    void SetPositions(std::vector<Vector3f> positions);

    // Where the last strip lies and for which view.
    const CachedStrip& GetCachedStrip() const { return m_Strip; }

    void Render(int32_t subsetIndex, const ChannelAssignments& channels) override;
    bool CanRenderMultiple() const override { return true; }
    void RenderMultiple(const BatchDescription& batch, const ChannelAssignments& channels) override;
    void UpdateTransformInfo() override;
    void UpdateSceneRegistration() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void ResetHook() override;

protected:
    ~LineRenderer() override = default;

private:
    friend void PrepareLineRenderers(BaseRenderer* const* renderers, int32_t count, Camera& camera);

    bool m_UseWorldSpace = false;
    LineParameters m_Parameters;
    std::vector<Vector3f> m_Positions;
    CachedStrip m_Strip;
};

// Builds the strips of the given line renderers for the camera into one dynamic-buffer chunk,
// skipping those whose strip is still valid for this camera view. Main thread; waits for its jobs.
void PrepareLineRenderers(BaseRenderer* const* renderers, int32_t count, Camera& camera);
