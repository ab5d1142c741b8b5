#pragma once
// One visible terrain patch handed to the render loop for one frame: an intermediate renderer that,
// when drawn, makes sure its patch has current vertex and index buffers from the terrain renderer
// and issues one indexed draw. Nodes come from one block pool made and freed by the start-up list.
// Main thread only.
#include <cstdint>

#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Core/Math/Vector4.h"

class TerrainRenderer;
struct QuadTreeNode;

class QuadTreeNodeRenderer final : public IntermediateRenderer
{
public:
    // A block of the pool; null once the pool is gone or out of memory.
    static QuadTreeNodeRenderer* Create();
    static void operator delete(void* block);

    using IntermediateRenderer::Initialize;
    void Initialize(TerrainRenderer* terrain, QuadTreeNode* patch, uint32_t reflectionProbeUsage, int32_t probeAnchor);
    // Slot 0 baked, 1 real-time.
    void SetLightmap(uint16_t index, const Vector4f& scaleOffset, int32_t which);
    void Render(int32_t subsetIndex, const ChannelAssignments& channels) override;

    TerrainRenderer* GetTerrainRenderer() const { return m_Terrain; }
    QuadTreeNode* GetPatch() const { return m_Patch; }

private:
    QuadTreeNodeRenderer() = default;

    TerrainRenderer* m_Terrain = nullptr;
    QuadTreeNode* m_Patch = nullptr;
};

// The node pool's life, for the start-up list (and tests that run without it).
void InitializeQuadTreeNodePool(void* = nullptr);
void CleanupQuadTreeNodePool(void* = nullptr);
