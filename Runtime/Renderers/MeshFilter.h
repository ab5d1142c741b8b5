#pragma once
// MeshFilter (class 33): the reference to the mesh its game object's mesh renderer and mesh
// particle emitter use, passed on to them when it changes, at the filter's wake-up and whenever a
// component joins the game object ("OnDidAddComponent").
#include <cstdint>

#include "Runtime/Core/GameObjects/Component.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Meshes/Mesh.h"

class ClassRegistry;

// How the filter reads and sets the mesh of a mesh particle emitter (class 87 or derived), which
// lives in the particles module above the renderers; the particles module installs it. Without
// it the filter reaches no emitter.
struct MeshParticleEmitterMeshAccess
{
    int32_t (*getMesh)(Kolvi::Component& emitter) = nullptr;
    void (*setMesh)(Kolvi::Component& emitter, int32_t meshInstanceID) = nullptr;
};
void SetMeshParticleEmitterMeshAccess(const MeshParticleEmitterMeshAccess& access);

class MeshFilter : public Kolvi::Component
{
    KV_DECLARE_OBJECT_CLASS(MeshFilter, Kolvi::Component)
    KV_DECLARE_OBJECT_TRANSFER
public:
    MeshFilter(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    // Installs the handler of "OnDidAddComponent" and reads the old field name "m_LodMesh".
    static void InitializeClass();

    int32_t GetSharedMeshInstanceID() const { return m_Mesh.GetInstanceID(); }
    Mesh* GetSharedMesh() const { return m_Mesh.Dereference(); }
    // Stores the identifier and hands it to the renderer (of exactly class 23) and the first mesh
    // particle emitter of the game object.
    void SetInstanceID(int32_t meshInstanceID);
    void SetSharedMesh(Mesh* mesh) { SetInstanceID(mesh ? mesh->GetInstanceID() : 0); }
    // The filter's own mesh (InstantiateMeshForFilter); the filter refers to it afterwards.
    Mesh* GetInstantiatedMesh();
    // Hands the mesh to the renderer and the emitter where they hold another.
    void AssignMeshToRenderer();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;

protected:
    ~MeshFilter() override = default;

private:
    PPtr<Mesh> m_Mesh;
};
