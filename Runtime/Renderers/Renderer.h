#pragma once
// Renderer (class 25, abstract): the component that draws its game object with its materials,
// ordered by sorting layer and order. This is the renderer's least form: the enabled byte, the
// material references and the sorting values scripts read and write; drawing and the render
// scene's registration come with the renderers subsystem itself.
#include <cstdint>
#include <vector>

#include "Runtime/Core/GameObjects/Component.h"
#include "Runtime/Core/GameObjects/IntrusiveList.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Objects/PPtr.h"

class ClassRegistry;
struct MessageData;
class Material;
class Mesh;

class Renderer : public Kolvi::Component
{
    KV_DECLARE_OBJECT_CLASS(Renderer, Kolvi::Component)
public:
    Renderer(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    bool GetEnabled() const { return m_Enabled != 0; }
    void SetEnabled(bool enabled) { m_Enabled = enabled ? 1 : 0; }

    int32_t GetMaterialCount() const { return int32_t(m_Materials.size()); }
    // The reference at the index; none outside the materials.
    PPtr<Material> GetMaterial(int32_t index) const;
    // Grows with empty slots or cuts.
    void SetMaterialCount(int32_t count);
    // Stores the reference at an index inside the materials, nothing else.
    void SetMaterial(PPtr<Material> material, int32_t index);
    // Makes the material at the index this renderer's own copy (of the default material when the
    // slot holds none), growing the materials to cover the index, and returns it.
    Material* InstantiateMaterialAt(int32_t index);

    int32_t GetSortingLayerID() const { return m_SortingLayerID; }
    int16_t GetSortingOrder() const { return m_SortingOrder; }
    // A different order recomputes the sorting key.
    void SetSortingOrder(int16_t order);
    // Sorting layer value in the high half, order in the low half, both offset so that the key
    // orders as unsigned: lower layers first, then lower orders.
    uint32_t GetSortingKey() const { return m_SortingKey; }

    // Where the renderer stands: the world matrix and bounds of the last update and the local
    // bounds (an extent of zero on every axis: no bounds). A transform change or new local
    // bounds mark it out of date until UpdateTransformInfo.
    struct TransformInfo
    {
        Matrix4x4f worldMatrix = Matrix4x4f::identity;
        AABB worldAABB = AABB::zero;
        AABB localAABB = AABB::zero;
    };
    const TransformInfo& GetTransformInfo() const { return m_TransformInfo; }
    bool IsTransformInfoOutOfDate() const { return m_TransformOutOfDate != 0 || m_BoundsOutOfDate != 0; }
    void SetLocalAABB(const AABB& bounds);
    // The world matrix from the game object's transform and the world bounds from the local
    // bounds; clears both marks.
    void UpdateTransformInfo();
    // Registers the handler of "OnTransformChanged".
    static void InitializeClass();

protected:
    ~Renderer() override = default;
    bool AreLocalBoundsOutOfDate() const { return m_BoundsOutOfDate != 0; }

private:
    void UpdateSortingKey();
    static void HandleTransformChanged(Object& receiver, int32_t messageID, MessageData& data);

    TransformInfo m_TransformInfo;
    uint8_t m_TransformOutOfDate = 1;
    uint8_t m_BoundsOutOfDate = 0;

    uint8_t m_Enabled = 1;
    std::vector<PPtr<Material>> m_Materials;
    int32_t m_SortingLayerID = 0;
    int16_t m_SortingOrder = 0;
    uint32_t m_SortingKey = 0x80008000u;
};

// MeshRenderer (class 23): draws the mesh its game object's mesh filter hands it.
class MeshRenderer : public Renderer
{
    KV_DECLARE_OBJECT_CLASS(MeshRenderer, Renderer)
public:
    MeshRenderer(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    int32_t GetSharedMeshInstanceID() const { return m_Mesh.GetInstanceID(); }
    // Stores the reference; when it names another mesh than the one in use, the renderer moves
    // to that mesh's users and marks its bounds for update.
    void SetSharedMesh(int32_t meshInstanceID);
    Mesh* GetMeshInUse() const { return m_MeshUser.IsLinked() ? m_MeshInUse : nullptr; }
    bool AreBoundsOutOfDate() const { return AreLocalBoundsOutOfDate(); }

protected:
    ~MeshRenderer() override = default;

private:
    PPtr<Mesh> m_Mesh;
    // The mesh whose users list holds m_MeshUser; a destroyed mesh unlinks its users.
    Mesh* m_MeshInUse = nullptr;
    ListNode<Object> m_MeshUser{this};
};

// LineRenderer (class 120): its start and end colours, plain values.
class LineRenderer : public Renderer
{
    KV_DECLARE_OBJECT_CLASS(LineRenderer, Renderer)
public:
    LineRenderer(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    const ColorRGBA32& GetStartColor() const { return m_StartColor; }
    const ColorRGBA32& GetEndColor() const { return m_EndColor; }
    void SetColors(const ColorRGBA32& start, const ColorRGBA32& end)
    {
        m_StartColor = start;
        m_EndColor = end;
    }

protected:
    ~LineRenderer() override = default;

private:
    ColorRGBA32 m_StartColor{255, 255, 255, 255};
    ColorRGBA32 m_EndColor{255, 255, 255, 255};
};

// TrailRenderer (class 96): the trail's time and widths, plain values.
class TrailRenderer : public Renderer
{
    KV_DECLARE_OBJECT_CLASS(TrailRenderer, Renderer)
public:
    TrailRenderer(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    float GetTime() const { return m_Time; }
    void SetTime(float seconds) { m_Time = seconds; }
    float GetStartWidth() const { return m_StartWidth; }
    void SetStartWidth(float width) { m_StartWidth = width; }
    float GetEndWidth() const { return m_EndWidth; }
    void SetEndWidth(float width) { m_EndWidth = width; }

protected:
    ~TrailRenderer() override = default;

private:
    float m_Time = 5.0f;
    float m_StartWidth = 1.0f;
    float m_EndWidth = 1.0f;
};

// Registers the renderers and the mesh filter, and installs the sprite reader of the rect
// transform's reset.
void RegisterRendererClasses(ClassRegistry& registry);
