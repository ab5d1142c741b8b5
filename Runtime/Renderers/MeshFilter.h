#pragma once
// MeshFilter (class 33): the reference to the mesh its game object's renderer draws.
#include "Runtime/Core/GameObjects/Component.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Meshes/Mesh.h"

class MeshFilter : public Kolvi::Component
{
    KV_DECLARE_OBJECT_CLASS(MeshFilter, Kolvi::Component)
public:
    MeshFilter(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    Mesh* GetSharedMesh() const { return m_Mesh.Dereference(); }
    PPtr<Mesh> GetSharedMeshReference() const { return m_Mesh; }
    void SetSharedMesh(PPtr<Mesh> mesh) { m_Mesh = mesh; }
    // The filter's own mesh (InstantiateMeshForFilter); the filter refers to it afterwards.
    Mesh* GetInstantiatedMesh();

protected:
    ~MeshFilter() override = default;

private:
    PPtr<Mesh> m_Mesh;
};
