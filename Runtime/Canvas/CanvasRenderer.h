#pragma once
// CanvasRenderer (class 222): how an interface element hands its geometry to its canvas. Setters
// only record dirty bits and enter the renderer in the registry's changed set; once a frame,
// before its canvas is batched, SyncToElements copies what changed into the renderer's elements.
// Main thread only.
#include <cstdint>
#include <vector>

#include "Runtime/Canvas/CanvasElement.h"
#include "Runtime/Canvas/ComponentTransform.h"
#include "Runtime/Core/GameObjects/Component.h"

class Canvas;
class ClassRegistry;
class Material;
class Mesh;
class Texture;
class Transform;
struct UIVertexChannels;

class CanvasRenderer : public Kolvi::Component
{
    KV_DECLARE_OBJECT_CLASS(CanvasRenderer, Kolvi::Component)
public:
    enum DirtyBits : uint16_t
    {
        kDirtyBounds = 0x001,
        kDirtyMatrix = 0x002,
        kDirtyLocalBounds = 0x004,
        kDirtyMaterials = 0x008,
        kDirtyClip = 0x010,
        kDirtyMesh = 0x020,
        kDirtyColor = 0x040,
        kDirtyGroupAlpha = 0x080,
        kDirtyIndex = 0x100,
        kDirtyCull = 0x200,
        kDirtyForced = 0x400,
        kDirtyRebuild = 0x800,
    };
    static constexpr int32_t kAlphaOnlyTextureFormat = 1;

    CanvasRenderer(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}
    static void InitializeClass();

    void SetColor(const ColorRGBAf& color);
    const ColorRGBAf& GetColor() const { return m_Color; }
    // x, y, width, height in canvas space.
    void EnableRectClipping(const float rect[4]);
    void DisableRectClipping();
    void SetHasPopInstruction(bool pop);
    bool GetHasPopInstruction() const { return m_HasPopInstruction; }
    int32_t GetMaterialCount() const { return int32_t(m_Materials.size()); }
    // A negative count changes nothing.
    void SetMaterialCount(int32_t count);
    void SetMaterial(Material* material, int32_t index);
    int32_t GetPopMaterialCount() const { return int32_t(m_PopMaterials.size()); }
    void SetPopMaterialCount(int32_t count);
    void SetPopMaterial(Material* material, int32_t index);
    void SetTexture(Texture* texture);
    void SetMesh(Mesh* mesh);
    void Clear();
    // Moves on with every call that replaces the geometry (SetMesh, Clear), drawn from one
    // sequence for every renderer: a version seen on one renderer never names another's geometry.
    // 0 before the first.
    uint64_t GetGeometryVersion() const { return m_GeometryVersion; }
    // Whether the geometry is still the version's and holds exactly these interface channels
    // (every vertex of all six, in one stream in the formats of the widget layer's lists) and
    // indices, byte for byte: a widget whose refill would hand over the same mesh leaves the
    // renderer as it is.
    bool ShowsInterfaceGeometry(uint64_t version, const UIVertexChannels& channels, const int32_t* indices,
                                int32_t indexCount) const;
    bool GetCull() const { return m_Cull; }
    void SetCull(bool cull);
    int32_t GetAbsoluteDepth() const { return m_MainHandle.IsAttached() ? m_MainHandle.absoluteDepth : -1; }
    bool HasMoved() const { return (m_Dirty & (kDirtyBounds | kDirtyMatrix | kDirtyLocalBounds | kDirtyForced)) != 0; }
    uint16_t GetDirtyBits() const { return m_Dirty; }
    int32_t GetVertexContribution() const { return m_VertexContribution; }
    int32_t GetIndexContribution() const { return m_IndexContribution; }
    // Null once the canvas is destroyed: the renderer holds it by identifier.
    Canvas* GetCanvas() const;
    const CanvasElementHandle& GetMainHandle() const { return m_MainHandle; }
    const CanvasElementHandle& GetPopHandle() const { return m_PopHandle; }

    // For the canvas while it orders its elements: links the main (or pop) handle to a new element.
    void AttachToCanvas(Canvas& canvas, bool pop);
    // Detaches both handles and leaves the changed set.
    void DetachFromCanvas();
    void SyncToElements();
    void SetCanvasMoved() { m_CanvasMoved = true; }
    // Enters the canvas's list in the registry's changed set, once; leaves it, wherever the
    // renderer stands there. Nothing outside the canvas manager's life.
    void EnterChangedSet(const Canvas& canvas);
    void LeaveChangedSet(const Canvas& canvas);
    // Leaves the changed set and forgets the canvas.
    void UnlinkFromCanvas();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Cleanup() override;

protected:
    ~CanvasRenderer() override = default;

private:
    static void HandleTransformChanged(Object& receiver, int32_t, MessageData& data);
    static void HandleCanvasGroupChanged(Object& receiver, int32_t, MessageData& data);
    // A new rectangle size moves no vertex, but it moves the rectangle raycasts test.
    static void HandleDimensionsChanged(Object& receiver, int32_t, MessageData& data);
    static void HandleCanvasHierarchyChanged(Object& receiver, int32_t, MessageData& data);
    void OnTransformChanged(uint32_t mask);
    void SetDirty(uint16_t bits);
    void RecountContributions();
    // The record SetMesh fills: the renderer's own, kept while only it and its elements hold it.
    SharedMeshData& GeometryToRefill();
    void CopyToElement(CanvasElement& element, bool pop, uint16_t dirty);
    // Marks the canvas and its ancestors, up to and including the first with elements, for
    // re-ordering.
    static void MarkCanvasesForReordering(Canvas* canvas);

    ColorRGBAf m_Color{1.0f, 1.0f, 1.0f, 1.0f};
    // The renderer's copy of its mesh's vertices and indices (the sub-meshes are m_SubMeshes),
    // shared by reference with its elements and the batching jobs.
    SharedMeshData* m_MeshData = nullptr;
    MinMaxAABB m_LocalBounds;
    std::vector<SubMesh> m_SubMeshes;
    // Bit i: sub-mesh i fits m_MeshData, ranges and indices (set by SetMesh, copied into the elements).
    uint8_t m_SubMeshesInRange = 0;
    uint64_t m_GeometryVersion = 0;
    std::vector<int32_t> m_Materials;
    std::vector<int32_t> m_PopMaterials;
    int32_t m_TextureID = 0;
    float m_TextureSampling[4] = {};
    bool m_AlphaTexture = false;
    uint16_t m_Dirty = 0;
    bool m_Cull = false;
    bool m_Clipping = false;
    float m_ClipRect[4] = {};
    bool m_HasPopInstruction = false;
    int32_t m_CanvasID = 0;
    int32_t m_VertexContribution = 0;
    int32_t m_IndexContribution = 0;
    bool m_CanvasMoved = false;
    // The place in the changed list the renderer entered last (stale once that list is emptied,
    // so checked against the list before it is trusted).
    int32_t m_ChangedSlot = -1;
    CanvasElementHandle m_MainHandle;
    CanvasElementHandle m_PopHandle;
};

