#pragma once
// The unit cube of six-sided skyboxes and the tessellated unit sphere of procedural skies, built
// once on first use into device vertex buffers that live until the device goes away (the device's
// before-destroy list releases them; the next request builds them again). Main thread only.
//
// The skybox cube (36 vertices of 24 bytes: position, white, uv) and the sky sphere (the octahedron
// subdivided three times, then split twice near the horizon; 28-byte vertices whose texture
// coordinate is the direction; every midpoint is Normalize((a + b) * 0.5f) bit for bit, made with
// SSE lanes in the scalar order). The subdivided octahedron's connectivity is the same for every
// build, so it is a table made at compile time: 258 vertices (the six corners, then each level's
// edge midpoints, one an edge) and the 512 triangles as vertex indices in the order of whole-list
// levels. The sphere makes each vertex's position once, four to a batch, then goes face by face,
// which lists the triangles in the order of whole-list passes. Every face is cut alike, so a face's
// 64 triangles are one compile-time table over 45 face points, their corners held as byte offsets
// into the face's point table (16-byte points with the colour in the fourth lane, always stored and
// loaded whole). Faces whose corners lie on the same axes in the same order (two kinds of four) are
// reflections of one another: a reflection negates coordinates exactly and the horizon tests read
// only |y|, magnitudes of y differences and squared distances, so the two horizon passes run once
// per kind, on its first face; a pass decides every triangle, then makes the splits' midpoints two
// splits to a four-lane batch and fills their slots. The other faces take their own subdivided
// points and the refined face's midpoints with the reflecting sign bits flipped; a zero coordinate
// (on a face edge) gets the sign the midpoint arithmetic would give it, -0 only when both corners
// of that edge are negative. Each face's records are then written from its triangles, two plain
// 16-byte stores a record (the texture coordinate's spills onto the next record, the face's last
// record's is kept within it); the array grows by doubling to hold a face's records, and a failed
// growth leaves it empty. GenerateSubdividedOctahedron lists the same table's triangles from the
// same points; the benchmark's peer subdivides plainly on its own, depth first, every triangle
// making its three midpoints) as device vertex buffers built on first request (an empty sphere
// makes no buffer, so the next request tries again); ReleaseSkyboxMeshes deletes them when a device
// exists and runs from the device's before-destroy list (GlobalCallbacks::beforeGfxDeviceDestroy,
// registered through the start-up list); the next request builds them again.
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
