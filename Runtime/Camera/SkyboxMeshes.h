#pragma once
// The unit cube of six-sided skyboxes and the tessellated unit sphere of procedural skies, built
// once on first use into device vertex buffers that live until the device goes away (the device's
// before-destroy list releases them; the next request builds them again). Main thread only.
#include <cstdint>

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Memory/DynamicArray.h"

class MeshVertexFormat;
struct VertexBuffer;

// Position, colour 0xffffffff, texture coordinate (u, v).
struct SkyboxCubeVertex
{
    float position[3];
    uint32_t color;
    float texCoord[2];
};
static_assert(sizeof(SkyboxCubeVertex) == 24);

// Position, colour 0xffffffff, texture coordinate equal to the unit direction.
struct SkySphereVertex
{
    float position[3];
    uint32_t color;
    float texCoord[3];
};
static_assert(sizeof(SkySphereVertex) == 28);

inline constexpr int32_t kSkyboxCubeVertexCount = 36;

// The cube's 36 vertices: six faces (+z, -z, +x, -x, +y, -y), two triangles each.
dynamic_array<SkyboxCubeVertex> GenerateSkyboxCubeVertices();
// The octahedron's triangles subdivided three times (512 triangles), as a triangle list, into the
// array (emptied first; its memory is reused).
void GenerateSubdividedOctahedron(dynamic_array<Vector3f>& points);
// The subdivided octahedron refined twice near the horizon, as a triangle list, into the array
// (emptied first; its memory is reused; left empty when it cannot grow).
void GenerateSkySphereVertices(dynamic_array<SkySphereVertex>& vertices);

VertexBuffer* GetSkyboxCubeVertexBuffer();
const MeshVertexFormat* GetSkyboxCubeVertexFormat();
VertexBuffer* GetSkySphereVertexBuffer();
const MeshVertexFormat* GetSkySphereVertexFormat();
// 0 before the sphere is generated.
int32_t GetSkySphereVertexCount();
// With a device: deletes both buffers; the next request builds them again.
void ReleaseSkyboxMeshes();
