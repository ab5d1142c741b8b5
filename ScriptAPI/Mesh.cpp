// The script side of meshes: wrappers of the mesh calls; lists pass as they are, read in place.
//
// Mesh (Create makes an empty engine mesh; Clear keeps the vertex layout; the channels and the
// triangles of a sub-mesh are set from arrays or from lists read in place, a null list clearing the
// channel; SetUVs passes the list's backing array, two components and the list's count, a null list
// raising NullReferenceException; SetInterfaceGeometry ("SetInterfaceGeometryInternal") hands the
// six vertex lists and the triangles of the widget layer's fill over at once: what Clear, the six
// setters and SetTriangles of sub-mesh 0 leave, in the engine's one step; the arrays read back).
// Transform.GetChild takes the engine's child twin without a class check (the engine hands out
// transforms only), and so does Component.gameObject (game objects only): each hands on the
// reference the engine call returned. Rendering/Renderers.cpp: MeshFilter (own and shared mesh),
// Renderer (enabled, own and shared materials, the array setters' "material array is null" from the
// engine, sorting), SkinnedMeshRenderer.BakeMesh, LineRenderer.SetColors, TrailRenderer (time,
// widths) and SpriteRenderer (sprite, colour).
#include "Host/ScriptRuntime/ClassLib/List.h"
#include "ScriptAPI/InternalCalls.h"
#include "ScriptAPI/ScriptTypes.h"

namespace KolviEngine {

sr::Ref<Mesh> Mesh::Create()
{
    sr::Ref<Mesh> mesh = sr::New<Mesh>();
    InternalCalls::Mesh_Internal_Create(mesh.Get());
    return mesh;
}

void Mesh::Clear()
{
    InternalCalls::Mesh_Clear(this, true);
}

void Mesh::set_vertices(sr::Array<Vector3>* positions)
{
    InternalCalls::Mesh_set_vertices(this, positions);
}

void Mesh::set_uv(sr::Array<Vector2>* uvs)
{
    InternalCalls::Mesh_set_uv(this, uvs);
}

void Mesh::set_triangles(sr::Array<int32_t>* triangles)
{
    InternalCalls::Mesh_set_triangles(this, triangles);
}

void Mesh::RecalculateNormals()
{
    InternalCalls::Mesh_RecalculateNormals(this);
}

void Mesh::SetVertices(sr::List<Vector3>* positions)
{
    InternalCalls::Mesh_SetVerticesInternal(this, positions);
}

void Mesh::SetColors(sr::List<Color32>* colors)
{
    InternalCalls::Mesh_SetColors32Internal(this, colors);
}

void Mesh::SetUVs(int32_t channel, sr::List<Vector2>* uvs)
{
    if (!uvs)
        sr::Throw<sr::NullReferenceException>();
    InternalCalls::Mesh_SetUVsInternal(this, InternalCalls::Mesh_ExtractListData(uvs).Get(), channel, 2, uvs->Count());
}

void Mesh::SetNormals(sr::List<Vector3>* normals)
{
    InternalCalls::Mesh_SetNormalsInternal(this, normals);
}

void Mesh::SetTangents(sr::List<Vector4>* tangents)
{
    InternalCalls::Mesh_SetTangentsInternal(this, tangents);
}

void Mesh::SetTriangles(sr::List<int32_t>* triangles, int32_t subMesh)
{
    InternalCalls::Mesh_SetTrianglesInternal(this, triangles, subMesh);
}

void Mesh::SetInterfaceGeometry(sr::List<Vector3>* positions, sr::List<Color32>* colors, sr::List<Vector2>* uv0,
                                sr::List<Vector2>* uv1, sr::List<Vector3>* normals, sr::List<Vector4>* tangents,
                                sr::List<int32_t>* triangles)
{
    InternalCalls::Mesh_SetInterfaceGeometryInternal(this, positions, colors, uv0, uv1, normals, tangents, triangles);
}

void Mesh::RecalculateBounds()
{
    InternalCalls::Mesh_RecalculateBounds(this);
}

sr::Ref<sr::Array<Vector3>> Mesh::get_vertices()
{
    return InternalCalls::Mesh_get_vertices(this);
}

sr::Ref<sr::Array<Color32>> Mesh::get_colors32()
{
    return InternalCalls::Mesh_get_colors32(this);
}

sr::Ref<sr::Array<Vector2>> Mesh::get_uv()
{
    return InternalCalls::Mesh_get_uv(this);
}

sr::Ref<sr::Array<Vector2>> Mesh::get_uv2()
{
    return InternalCalls::Mesh_get_uv2(this);
}

sr::Ref<sr::Array<Vector3>> Mesh::get_normals()
{
    return InternalCalls::Mesh_get_normals(this);
}

sr::Ref<sr::Array<Vector4>> Mesh::get_tangents()
{
    return InternalCalls::Mesh_get_tangents(this);
}

sr::Ref<sr::Array<int32_t>> Mesh::GetIndices(int32_t subMesh)
{
    return InternalCalls::Mesh_GetIndices(this, subMesh);
}

} // namespace KolviEngine
