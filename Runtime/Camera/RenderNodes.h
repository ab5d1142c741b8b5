#pragma once
// The per-frame draw records built from renderers: the visible entries of a cull and the render
// nodes every loop and pass draws from. A node's variable parts (material records, sub-mesh
// indices, renderer data) live in its queue's frame data, addressed by offset so that the data
// may grow while nodes are added.
#include <cstdint>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Core/Memory/DynamicArray.h"

class SharedMaterialData;
class ShaderPropertySheet;

struct VisibleRenderNode
{
    TransformInfo transformInfo;
    BaseRenderer* renderer = nullptr;
    float lodFade = 0.0f;
    bool litBySecondGroup = false;
};

// One material slot of a node: the material's shared data with one reference held, and the
// material's value of the requested tag (-1 without a material).
struct RenderNodeMaterial
{
    SharedMaterialData* sharedData = nullptr;
    int32_t tagValue = -1;
};

enum RenderNodeFlags : uint8_t
{
    kRenderNodeCanRenderMultiple = 1 << 0,
    kRenderNodeTwoSidedShadows = 1 << 1,
    kRenderNodeReceiveShadows = 1 << 2,
};

struct ChannelAssignments;
struct RenderNode;
// Draws one sub-mesh of the queue's node with the pass's channels.
using RenderNodeDrawCallback = void (*)(RenderNodeQueue& queue, int32_t nodeIndex, const ChannelAssignments& channels,
                                        int32_t subsetIndex);
using RenderNodeMultiDrawCallback = void (*)(const RenderNode* nodes, int32_t count);
using RenderNodeCleanupCallback = void (*)(RenderNodeQueue& queue, int32_t nodeIndex);

struct RenderNode
{
    int32_t rendererList = 0;
    int32_t visibleIndex = 0;
    Matrix4x4f worldMatrix;
    int32_t transformType = 0;
    int32_t materialCount = 0;
    int32_t propertyBlockValue = 0;
    int32_t meshValue1 = 0;
    int32_t meshValue2 = 0;
    Vector4f lightmapTilingOffset;
    Vector4f lightmapTilingOffsetDynamic;
    // The baked lightmap index in the low half, the real-time one in the high half.
    uint32_t lightmapIndices = 0;
    uint32_t reflectionProbeUsage = 0;
    // All bits set when no reflection probe anchors the renderer.
    int64_t probeAnchorValue = -1;
    int32_t probeAnchorIndex = -1;
    AABB worldAABB{};
    uint32_t materialsOffset = 0;
    uint32_t subsetIndicesOffset = 0;
    int32_t customDataOffset = -1;
    RenderNodeDrawCallback customDraw = nullptr;
    RenderNodeMultiDrawCallback customMultiDraw = nullptr;
    RenderNodeCleanupCallback cleanup = nullptr;
    uint8_t flags = 0;
    uint32_t batchKey = 0;
    uint32_t reserved = 0;
    BaseRenderer* renderer = nullptr;
    // One reference held; null when the renderer has no custom properties.
    ShaderPropertySheet* propertySheet = nullptr;
};

class RenderNodeQueue
{
public:
    RenderNodeQueue() = default;
    RenderNodeQueue(const RenderNodeQueue&) = delete;
    RenderNodeQueue& operator=(const RenderNodeQueue&) = delete;
    ~RenderNodeQueue() { Cleanup(); }

    // Offset of `bytes` new bytes in the frame data, aligned for any record kept there.
    uint32_t AllocateFrameData(size_t bytes);
    template <class T>
    T* GetFrameData(uint32_t offset)
    {
        return reinterpret_cast<T*>(m_FrameData.data() + offset);
    }

    RenderNode& AppendNode();
    size_t GetNodeCount() const { return m_Nodes.size(); }
    RenderNode& GetNode(size_t index) { return m_Nodes[index]; }
    const RenderNode& GetNode(size_t index) const { return m_Nodes[index]; }
    RenderNodeMaterial* GetMaterials(const RenderNode& node) { return GetFrameData<RenderNodeMaterial>(node.materialsOffset); }
    int32_t* GetSubsetIndices(const RenderNode& node) { return GetFrameData<int32_t>(node.subsetIndicesOffset); }

    // Runs each node's clean-up callback, releases its property sheet and material records, and
    // empties both arrays. Their memory stays for the next frame.
    void Cleanup();

private:
    dynamic_array<RenderNode> m_Nodes{kMemRenderer};
    dynamic_array<uint8_t> m_FrameData = dynamic_array<uint8_t>(kMemRenderer);
};
