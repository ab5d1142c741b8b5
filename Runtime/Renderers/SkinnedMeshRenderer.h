#pragma once
// SkinnedMeshRenderer (class 137): draws its mesh deformed by its bones. This is its least form:
// the mesh it deforms and the bake of its current shape; bones, skinning and animation come with
// the skinning pipeline, until which the current shape is the mesh's own.
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Renderers/Renderer.h"

class SkinnedMeshRenderer : public Renderer
{
    KV_DECLARE_OBJECT_CLASS(SkinnedMeshRenderer, Renderer)
public:
    SkinnedMeshRenderer(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode, kRendererSkinnedMesh) {}
    void Render(int32_t, const ChannelAssignments&) override { ReportRenderUnsupported("SkinnedMeshRenderer"); }

    Mesh* GetSharedMesh() const { return m_Mesh.Dereference(); }
    void SetSharedMesh(PPtr<Mesh> mesh) { m_Mesh = mesh; }
    // Writes the current shape into the mesh (its name and readability stay); without a mesh of
    // its own the target is cleared.
    void BakeMesh(Mesh& target) const;

protected:
    ~SkinnedMeshRenderer() override = default;

private:
    PPtr<Mesh> m_Mesh;
};
