/*
 * Keeps a frame's draw nodes in one array and their variable-size records in a byte array, and
 * gives back the references the nodes hold when Cleanup runs.
 */
#include "Runtime/Camera/RenderNodes.h"

#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

uint32_t RenderNodeQueue::AllocateFrameData(size_t bytes)
{
    constexpr size_t kRecordAlignment = alignof(RenderNodeMaterial);
    // Rounds the size up to the power-of-two alignment: with an alignment of 8, a size of 20 gives
    // offset 24.
    const size_t offset = (m_FrameData.size() + kRecordAlignment - 1) & ~(kRecordAlignment - 1);
    m_FrameData.resize_uninitialized(offset + bytes);
    return uint32_t(offset);
}

RenderNode& RenderNodeQueue::AppendNode()
{
    m_Nodes.emplace_back();
    return m_Nodes.back();
}

void RenderNodeQueue::Cleanup()
{
    for (size_t index = 0; index < m_Nodes.size(); ++index)
    {
        RenderNode& node = m_Nodes[index];
        // Runs first, while the node's property sheet and material records are still held.
        if (node.cleanup != nullptr)
            node.cleanup(*this, int32_t(index));
        if (node.propertySheet != nullptr)
            node.propertySheet->Release(kMemRenderer);
        RenderNodeMaterial* materials = GetMaterials(node);
        for (int32_t slot = 0; slot < node.materialCount; ++slot)
        {
            if (materials[slot].sharedData != nullptr)
                materials[slot].sharedData->Release(kMemMaterial);
        }
    }
    m_Nodes.clear();
    m_FrameData.clear();
}
