#pragma once
// A mesh as collision data (welded positions, a 16-bit triangle list), checked on the way with
// messages naming the mesh, and cooked by the kit's cooking object into a stream. Calling thread.
#include <cstdint>
#include <string>

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Memory/DynamicArray.h"

class Matrix4x4f;
class Mesh;
namespace physicskit
{
class OutputStream;
}

// "Mesh asset path \"<path>\"" (the path is empty in the player); "" without a mesh.
std::string DescribeMeshAssetPath(const Mesh* mesh);
// The mesh's asset path and name texts ("Mesh name \"<name>\""), joined by " ".
std::string DescribeMeshForLog(const Mesh& mesh);
// Joins two message texts with the separator, only when both are non-empty.
std::string JoinMessageTexts(const std::string& first, const char* separator, const std::string& second);

// False, after an error naming the mesh, for an unreadable mesh, a sub-mesh without indices or of
// a topology other than triangles and strips (strips become triangle lists without their
// degenerate triangles); false without a message for a mesh without vertices. The first vertex
// that is not finite is warned about once; the data are still made. Equal positions are welded.
bool ExtractCollisionMeshData(const Mesh& mesh, dynamic_array<Vector3f>& vertices, dynamic_array<uint16_t>& indices,
                              dynamic_array<uint16_t>& vertexMap);

// The mesh's data (moved by the matrix when flags is not 0; flags bit 2 flips the triangles) cooked
// as a convex hull of at most 256 points or a triangle mesh.
bool CookMesh(const Mesh& mesh, bool convex, const Matrix4x4f& transform, uint32_t flags,
              physicskit::OutputStream& stream);
