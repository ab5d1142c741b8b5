#pragma once
// What the batch renderer's tests and benchmark share: a renderer that draws one null-geometry
// call per Render (and notes what it was asked, with the device's world matrix at the time),
// and a queue of render nodes over such renderers.
#include <cstdint>
#include <memory>
#include <vector>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/RenderNodes.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"

// One call a stand-in renderer received.
struct BatchTestDraw
{
    const BaseRenderer* renderer = nullptr;
    // 1 for Render, the instance count for RenderMultiple.
    int32_t count = 0;
    bool multiple = false;
    int32_t subsetIndex = 0;
    const ChannelAssignments* channels = nullptr;
    // The device's world matrix's translation x when Render ran.
    float worldX = 0.0f;
};

class BatchTestRenderer final : public BaseRenderer
{
public:
    BatchTestRenderer(uint8_t type, bool canRenderMultiple, std::vector<BatchTestDraw>* draws)
        : BaseRenderer(type), m_CanRenderMultiple(canRenderMultiple), m_Draws(draws)
    {
    }
    void Render(int32_t subsetIndex, const ChannelAssignments& channels) override
    {
        GfxDevice& device = GetGfxDevice();
        if (m_Draws)
            m_Draws->push_back({this, 1, false, subsetIndex, &channels, device.GetWorldMatrix()[12]});
        device.DrawNullGeometry(kPrimitiveTriangles, 3, 1);
    }
    // Draws through the base's one-by-one path after noting the batch.
    void RenderMultiple(const BatchDescription& batch, const ChannelAssignments& channels) override
    {
        if (m_Draws)
            m_Draws->push_back({this, batch.count, true, batch.instances[0].subsetIndex, &channels, 0.0f});
        if (m_DrawInstances)
            BaseRenderer::RenderMultiple(batch, channels);
    }
    bool CanRenderMultiple() const override { return m_CanRenderMultiple; }
    int32_t GetLayer() const override { return 0; }
    int32_t GetMaterialCount() const override { return 1; }
    int32_t GetMaterialID(int32_t) const override { return 0; }
    void UpdateTransformInfo() override {}

    void SetDrawInstances(bool draw) { m_DrawInstances = draw; }

private:
    bool m_CanRenderMultiple;
    bool m_DrawInstances = true;
    std::vector<BatchTestDraw>* m_Draws;
};

// A channel set whose pass allows batching, or not.
inline ChannelAssignments MakeBatchTestChannels(bool canBatch)
{
    ChannelAssignments channels;
    channels.Bind(0, 0);
    channels.flags = canBatch ? kChannelAssignmentsCanBatch : 0;
    return channels;
}

// Appends a node of the renderer at x = worldX with the batch key; it may join batches when the
// renderer can render multiple.
inline int32_t AppendBatchTestNode(RenderNodeQueue& queue, BaseRenderer& renderer, uint32_t batchKey, float worldX)
{
    const int32_t index = int32_t(queue.GetNodeCount());
    RenderNode& node = queue.AppendNode();
    node.renderer = &renderer;
    node.batchKey = batchKey;
    node.worldMatrix.SetIdentity();
    node.worldMatrix[12] = worldX;
    node.flags = renderer.CanRenderMultiple() ? kRenderNodeCanRenderMultiple : 0;
    return index;
}
