/*
 * Draws terrain patches through nodes that live in a shared block pool. Create constructs a node
 * in a pool block, Initialize and SetLightmap fill it, and Render refreshes the patch's buffers
 * before issuing the draw. The buffers, draw range and dirty flags are kept in the patch and not
 * in the node, so a later node for the same patch finds them ready.
 */
#include "Runtime/Terrain/QuadTreeNodeRenderer.h"

#include <new>

#include "Runtime/Core/Memory/MemoryPool.h"
#include "Runtime/Core/Utilities/InitCleanupCallbacks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Meshes/MeshVertexFormat.h"
#include "Runtime/Shaders/ShaderLang/PassState.h"
#include "Runtime/Terrain/TerrainRenderer.h"

namespace
{
MemoryPool* g_NodePool = nullptr;

// Nothing reads this constant; its initializer is there for the call, which registers the pool
// functions during static initialization.
[[maybe_unused]] const int g_NodePoolRegistration =
    RegisterInitCleanupCallbacksStatic(0, &InitializeQuadTreeNodePool, &CleanupQuadTreeNodePool, 0, nullptr);
} // namespace

void InitializeQuadTreeNodePool(void*)
{
    // A second call keeps the existing pool, since replacing it would strand the nodes already
    // allocated from it.
    if (!g_NodePool)
        g_NodePool = new MemoryPool(false, "QuadTreeNodeRenderer", int32_t(sizeof(QuadTreeNodeRenderer)), 7200,
                                    kMemTerrain, 16);
}

void CleanupQuadTreeNodePool(void*)
{
    delete g_NodePool;
    // Create and operator delete test this pointer, and a null here also lets a later
    // initialization build a new pool.
    g_NodePool = nullptr;
}

QuadTreeNodeRenderer* QuadTreeNodeRenderer::Create()
{
    void* block = g_NodePool ? g_NodePool->Allocate() : nullptr;
    return block ? new (block) QuadTreeNodeRenderer() : nullptr;
}

void QuadTreeNodeRenderer::operator delete(void* block)
{
    // The destructor has already run here; with the pool gone there is nothing to give the block
    // back to.
    if (g_NodePool)
        g_NodePool->Deallocate(block);
}

void QuadTreeNodeRenderer::Initialize(TerrainRenderer* terrain, QuadTreeNode* patch, uint32_t reflectionProbeUsage,
                                      int32_t probeAnchor)
{
    m_Terrain = terrain;
    m_Patch = patch;
    m_ReflectionProbeUsage = reflectionProbeUsage;
    m_ProbeAnchor = probeAnchor;
}

void QuadTreeNodeRenderer::SetLightmap(uint16_t index, const Vector4f& scaleOffset, int32_t which)
{
    if (which == 0)
    {
        m_LightmapIndex = index;
        m_LightmapTilingOffset = scaleOffset;
    }
    else
    {
        m_LightmapIndexDynamic = index;
        m_LightmapTilingOffsetDynamic = scaleOffset;
    }
}

void QuadTreeNodeRenderer::Render(int32_t, const ChannelAssignments& channels)
{
    if (!m_Terrain || !m_Patch)
        return;
    GfxDevice& device = GetGfxDevice();
    if (const ShaderPropertySheet* sheet = GetCustomProperties())
        device.SetShaderPropertiesCopied(ShaderLang::PropertySheetValues(device, sheet));
    QuadTreeNode& patch = *m_Patch;
    // The stale buffer goes back to the terrain first; the null pointer then makes the next test
    // fetch a new one.
    if (patch.flags & kPatchVerticesDirty && patch.vertexBuffer)
    {
        m_Terrain->ReturnVertexBuffer(patch.vertexBuffer);
        patch.vertexBuffer = nullptr;
    }
    if (!patch.vertexBuffer)
    {
        int32_t vertexCount = 0;
        patch.vertexBuffer = m_Terrain->GetVertexBuffer(patch.x, patch.z, patch.level, vertexCount, patch.vertexStride);
        patch.drawRange.vertexCount = uint32_t(vertexCount);
        patch.drawRange.firstVertex = 0;
        // Clearing the flag even after a failed fetch is harmless: the pointer is still null, so
        // the next Render tries again.
        patch.flags &= uint8_t(~kPatchVerticesDirty);
    }
    // The index buffer depends only on the edge mask, so new heights alone do not replace it.
    if (patch.flags & kPatchEdgeMaskChanged || !patch.indexBuffer)
    {
        int32_t indexCount = 0;
        patch.indexBuffer = m_Terrain->GetIndexBuffer(patch.edgeMask, indexCount);
        patch.drawRange.indexCount = uint32_t(indexCount);
        patch.drawRange.topology = kPrimitiveTriangles;
        patch.drawRange.firstIndexByte = 0;
        patch.flags &= uint8_t(~kPatchEdgeMaskChanged);
    }
    if (!patch.vertexBuffer || !patch.indexBuffer)
        return;
    const VertexStream stream{patch.vertexBuffer, uint32_t(patch.vertexStride)};
    const VertexDeclaration* declaration =
        m_Terrain->GetVertexFormat()->GetVertexDeclaration(device, channels.channelMask, nullptr);
    device.DrawBuffers(patch.indexBuffer, &stream, 1, &patch.drawRange, 1, declaration, channels);
}
