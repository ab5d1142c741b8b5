/*
 * Makes draw requests that act as renderers and hands them to lists that expose them as scene
 * nodes. CreateMeshIntermediateRenderer sets the mesh, then calls Initialize, then Add; that order
 * matters because Add copies the layer and world bounds into the list's arrays and later changes
 * would not reach them. From then on the list owns the renderer until Clear deletes it. Property
 * sheets are shared with render nodes by reference count, so a sheet held elsewhere is replaced,
 * not overwritten.
 */
#include "Runtime/Camera/IntermediateRenderer.h"

#include <mutex>
#include <new>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/MeshDrawing.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Memory/MemoryPool.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Meshes/Geometry/BoundingVolumes.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Shaders/ShaderLang/PassState.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
// The blocks of every one-frame mesh draw. Never freed: a renderer may be destroyed as late as
// the process's end.
struct MeshRendererBlocks
{
    std::mutex lock;
    // One block size is enough because MeshIntermediateRenderer is final: no larger derived class
    // can reach its operator new.
    MemoryPool pool{false, "MeshIntermediateRenderer", int32_t(sizeof(MeshIntermediateRenderer)), 16 * 1024,
                    kMemRenderer, int32_t(alignof(MeshIntermediateRenderer))};
};

MeshRendererBlocks& GetMeshRendererBlocks()
{
    static MeshRendererBlocks* blocks = new MeshRendererBlocks;
    return *blocks;
}

// 0 unit scale, 1 uniform, 2 non-uniform; +4 when the matrix mirrors.
int32_t ComputeTransformType(const Matrix4x4f& m)
{
    constexpr float kScaleTolerance = 1e-5f;
    int32_t type = ClassifyScale(m, kScaleTolerance);
    // The determinant of the upper 3x3 part is negative when an odd number of axes is mirrored:
    // scale (2, -2, 2) gives -8 and sets the bit, while (-1, -1, 1) gives 1, a plain half turn,
    // and does not.
    const float determinant = m.Get(0, 0) * (m.Get(1, 1) * m.Get(2, 2) - m.Get(1, 2) * m.Get(2, 1)) -
                              m.Get(0, 1) * (m.Get(1, 0) * m.Get(2, 2) - m.Get(1, 2) * m.Get(2, 0)) +
                              m.Get(0, 2) * (m.Get(1, 0) * m.Get(2, 1) - m.Get(1, 1) * m.Get(2, 0));
    if (determinant < 0.0f)
        type |= 4;
    return type;
}
} // namespace

IntermediateRenderer::IntermediateRenderer()
    : BaseRenderer(kRendererTypeIntermediate), m_Properties(KV_NEW(ShaderPropertySheet, kMemRenderer, kMemRenderer))
{
}

IntermediateRenderer::~IntermediateRenderer()
{
    // Drops the base class's hold on the sheet first, then the renderer's own reference is
    // released; render nodes that still hold the sheet keep it alive.
    SetCustomProperties(nullptr);
    m_Properties->Release(kMemRenderer);
}

void IntermediateRenderer::SetPropertyBlock(const ShaderPropertySheet& sheet)
{
    if (sheet.GetHash() != m_Properties->GetHash())
    {
        // Render nodes of this frame may hold the current sheet: they keep it, the renderer
        // writes a copy of its own. The renderer itself holds it once more while drawing with it.
        const int32_t ownReferences = GetCustomProperties() == m_Properties ? 2 : 1;
        // With the sheet in use for drawing, the renderer accounts for 2 references; a count of 3
        // means a render node holds it too, and writing into it would change a draw already
        // queued.
        if (m_Properties->GetRefCount() != ownReferences)
        {
            ShaderPropertySheet* copy = KV_NEW(ShaderPropertySheet, kMemRenderer, kMemRenderer, *m_Properties);
            m_Properties->Release(kMemRenderer);
            m_Properties = copy;
        }
        m_Properties->CopyFrom(sheet);
    }
    // Runs even when the stamps match, and after a copy it moves the base class from the old sheet
    // to the new one.
    SetCustomProperties(m_Properties);
}

void IntermediateRenderer::Initialize(const Matrix4x4f& worldMatrix, const AABB& localBounds, int32_t materialID,
                                      int32_t layer, uint8_t castShadows, bool receiveShadows)
{
    m_MaterialID = materialID;
    m_Layer = layer >= 0 && layer < 32 ? layer : 0;
    m_CastShadows = castShadows;
    m_ReceiveShadows = receiveShadows;
    m_TransformInfo.worldMatrix = worldMatrix;
    m_TransformInfo.transformType = ComputeTransformType(worldMatrix);
    m_TransformInfo.localAABB = localBounds;
    TransformAABB(localBounds, worldMatrix, m_TransformInfo.worldAABB);
    RendererBecameVisible();
    m_TransformDirty = false;
    m_BoundsDirty = false;
}

void* MeshIntermediateRenderer::operator new(size_t size)
{
    MeshRendererBlocks& blocks = GetMeshRendererBlocks();
    std::lock_guard<std::mutex> hold(blocks.lock);
    void* block = blocks.pool.Allocate(uint32_t(size));
    // The pool reports failure with null, but a throwing operator new must not return null: the
    // constructor would run on it.
    if (!block)
        throw std::bad_alloc();
    return block;
}

// Clear deletes through an IntermediateRenderer pointer; the virtual destructor is what makes that
// delete end up here, so the block returns to the pool it came from.
void MeshIntermediateRenderer::operator delete(void* block)
{
    MeshRendererBlocks& blocks = GetMeshRendererBlocks();
    std::lock_guard<std::mutex> hold(blocks.lock);
    blocks.pool.Deallocate(block);
}

void MeshIntermediateRenderer::SetMesh(Mesh* mesh, int32_t subMeshIndex)
{
    m_Mesh = mesh;
    const int32_t subMeshCount = mesh ? int32_t(mesh->GetSubMeshCount()) : 0;
    m_SubMeshIndex = subMeshIndex >= 0 && subMeshIndex < subMeshCount ? subMeshIndex : 0;
}

Mesh* MeshIntermediateRenderer::GetMesh() const
{
    return m_Mesh.Dereference();
}

int32_t MeshIntermediateRenderer::AddAsRenderNode(RenderNodeQueue& queue, int32_t rendererList, int32_t visibleIndex,
                                                  int32_t materialScheme)
{
    if (!GetMesh())
        return -1;
    return BaseRenderer::AddAsRenderNode(queue, rendererList, visibleIndex, materialScheme);
}

void MeshIntermediateRenderer::Render(int32_t, const ChannelAssignments& channels)
{
    // Looked up again although AddAsRenderNode tested it, since the mesh may be destroyed between
    // queueing and drawing.
    Mesh* mesh = GetMesh();
    if (!mesh)
        return;
    // The one-frame draw's own values (a terrain's detail distances, a tree's bend) as a mesh
    // renderer's go with its draw.
    if (const ShaderPropertySheet* properties = GetCustomProperties(); properties && IsGfxDevice())
    {
        GfxDevice& device = GetGfxDevice();
        device.SetShaderPropertiesShared(ShaderLang::PropertySheetValues(device, properties));
    }
    DrawMesh(channels, *mesh, m_SubMeshIndex);
}

void IntermediateRenderers::Add(std::unique_ptr<IntermediateRenderer> renderer)
{
    SceneNode node;
    node.layer = renderer->GetLayer();
    // Not a static object of the occlusion data, and in no LOD group, so no LOD set hides it.
    node.occlusionObjectIndex = -1;
    node.lodMask = 0;
    AABB bounds;
    renderer->GetWorldAABB(bounds);
    node.renderer = renderer.release();
    // Both arrays grow together: entry i of the bounds belongs to node i.
    m_Nodes.push_back(node);
    m_Bounds.push_back(bounds);
}

void IntermediateRenderers::Clear(size_t firstIndex)
{
    // With five nodes, Clear(2) deletes entries 2, 3 and 4 and keeps 0 and 1; an index at or past
    // the count changes nothing.
    for (size_t i = firstIndex; i < m_Nodes.size(); ++i)
        delete static_cast<IntermediateRenderer*>(m_Nodes[i].renderer);
    if (firstIndex < m_Nodes.size())
    {
        m_Nodes.resize_uninitialized(firstIndex);
        m_Bounds.resize_uninitialized(firstIndex);
    }
}

MeshIntermediateRenderer& CreateMeshIntermediateRenderer(const Matrix4x4f& worldMatrix, Mesh* mesh, int32_t materialID,
                                                         int32_t layer, uint8_t castShadows, bool receiveShadows,
                                                         int32_t subMeshIndex, Camera* camera)
{
    auto renderer = std::make_unique<MeshIntermediateRenderer>();
    // Taken before the pointer is moved into the list. The reference stays valid only until that
    // list is cleared from this entry or an earlier one.
    MeshIntermediateRenderer& created = *renderer;
    renderer->SetMesh(mesh, subMeshIndex);
    const AABB bounds = mesh ? mesh->GetLocalAABB() : AABB::zero;
    renderer->Initialize(worldMatrix, bounds, materialID, layer, castShadows, receiveShadows);
    IntermediateRenderers& list = camera ? camera->GetIntermediateRenderers() : GetRendererScene().GetIntermediateRenderers();
    list.Add(std::move(renderer));
    return created;
}
