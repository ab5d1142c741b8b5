#pragma once
// Where every mesh draw ends: a mesh's device buffers and one sub-mesh become one device draw.
// Beside it the small drawing services the render loops share: a mesh drawn at once with a
// matrix, through the dynamic vertex buffer, draws without geometry, clears (drawn as a quad
// where the device clear cannot keep to the viewport) and a textured full-screen quad.
// Main thread only.
//
// DrawMeshBuffers clamps the sub-mesh index as unsigned (index -1 and indices past the end draw the
// last sub-mesh; a mesh without sub-meshes draws nothing), takes the mesh's GetDrawRange with
// strips as triangles while stage 4 or 5 has a program, and calls the device only for a range with
// vertices; DrawMesh gets the buffers first. DrawMeshWithDynamicBuffer copies the mesh into one
// triangle chunk of the dynamic buffer in the mask's default layout on renderer types 0 and 18
// (channels of the mask the mesh lacks are zero) and is DrawMesh of sub-mesh 0 elsewhere.
// DrawMeshRenderNode and CleanupMeshRenderNode are a mesh render node's draw and clean-up
// callbacks: the draw takes the node's MeshRenderNodeData buffers for the channels' mask (a
// replacement buffer standing for stream 0), the sub-mesh clamped as above, the node's world
// matrix, transform type and own property sheet (handed over shared), and draws nothing when the
// buffers cannot be had; the clean-up gives back the references on both meshes' shared and
// rendering records. DrawMeshImmediate sets the world matrix (and the current camera's view when
// the camera manager has one), draws one sub-mesh or all for -1, and puts both matrices back.
// DrawProcedural and DrawProceduralIndirect refuse what the capabilities cannot do with their fixed
// messages and count the draw. ClearRenderTarget draws the clear as a quad (ClearWithQuad) when the
// viewport leaves part of the target out and clearRespectsViewport is off (as on OpenGL ES), or
// when clearSwitch asks; the quad uses the clear shader's pass (flags AND 7) only when its
// sub-shader has eight passes, gives it the colour as "_Color" (the built-in clear programs read
// the property) and in the vertices, and draws with an identity world under the full-screen
// projection at depth -100 with the device's user backface mode at 0; matrices and that mode are
// put back. DrawFullScreenQuad is a white unit quad at depth 0.1 with its texture coordinates over
// (0..u, 0..v), v turned round by flip. SetRenderTargetsFromSurfaces hands the device up to eight
// colour surfaces and the depth surface with the load actions they carry (stores 0: surfaces carry
// no store action yet) and sets each surface's pending load action back to 0.
#include <cstdint>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/GfxDevice/GfxDevice.h"

class Mesh;
class RenderNodeQueue;
struct MeshBuffers;

// The sub-mesh index is clamped to the last sub-mesh as unsigned (so -1 also picks the last);
// quads draw from their triangle-list copy, and strips too while a tessellation stage (4, else 5)
// has a program. A range without vertices makes no device call, nor does a mesh without
// sub-meshes.
void DrawMeshBuffers(const MeshBuffers& buffers, const Mesh& mesh, const ChannelAssignments& channels,
                     int32_t subMeshIndex);
// The mesh's buffers for the channels' mask (uploaded first when dirty), with the streams of
// another mesh after its own when given; nothing without an index buffer.
void DrawMesh(const ChannelAssignments& channels, Mesh& mesh, int32_t subMeshIndex,
              const Mesh* additionalStreams = nullptr);
// The callbacks of a mesh render node, whose frame data holds its `MeshRenderNodeData`. The draw
// takes the node's buffers for the channels' mask (a replacement buffer standing for stream 0),
// the sub-mesh as DrawMeshBuffers picks it, the node's world matrix and transform type and its
// property sheet; nothing is drawn when the buffers cannot be had. The clean-up gives back the
// record's references on the meshes' shared and rendering records.
void DrawMeshRenderNode(RenderNodeQueue& queue, int32_t nodeIndex, const ChannelAssignments& channels,
                        int32_t subsetIndex);
void CleanupMeshRenderNode(RenderNodeQueue& queue, int32_t nodeIndex);
// On the renderer types that cannot draw a mesh's own buffers (0 and 18) the mesh's channels of
// the mask and its indices go into one chunk of the dynamic vertex buffer, drawn as triangles;
// on the others DrawMesh of sub-mesh 0.
void DrawMeshWithDynamicBuffer(const ChannelAssignments& channels, Mesh& mesh, uint32_t channelMask);

// Transform type 0 for a position and rotation, 1 for a caller's matrix.
constexpr uint32_t kImmediateMeshPositionRotation = 0;
constexpr uint32_t kImmediateMeshMatrix = 1;
// Draws the sub-mesh (every sub-mesh in order for -1) with the matrix as world matrix, under the
// current camera's view when there is one; the device's view and world matrices are put back.
void DrawMeshImmediate(const ChannelAssignments& channels, Mesh& mesh, const Matrix4x4f& matrix,
                       int32_t subMeshIndex, uint32_t transformType);
void DrawMeshImmediate(const ChannelAssignments& channels, Mesh& mesh, const Vector3f& position,
                       const Quaternionf& rotation, int32_t subMeshIndex);
void DrawMeshImmediate(const ChannelAssignments& channels, Mesh& mesh, const Matrix4x4f& matrix,
                       int32_t subMeshIndex);

// Draws without vertex buffers; more than one instance needs instancing.
void DrawProcedural(GfxPrimitiveType topology, int32_t vertexCount, int32_t instanceCount);
// The draw's arguments come from a compute buffer; it needs instancing and indirect draws.
void DrawProceduralIndirect(GfxPrimitiveType topology, ComputeBufferID arguments, uint32_t argumentOffset);

// A clear of the current target: drawn as a quad when the viewport leaves part of the target out
// and the device clear would not keep to it, or when the capabilities ask for quad clears.
void ClearRenderTarget(uint32_t clearFlags, const float color[4], float depth, int32_t stencil);
// Draws the clear shader's pass (flags AND 7) as a unit quad at depth -100 over the viewport,
// culling state 0; only a clear shader of exactly eight passes draws.
void ClearWithQuad(uint32_t clearFlags, const float color[4]);
// A white unit quad at depth 0.1 with texture coordinates over (0..u, 0..v); flip turns v round.
void DrawFullScreenQuad(GfxDevice& device, const ChannelAssignments& channels, bool flip, float u, float v);

// Makes the surfaces the device's render targets with the load actions they carry (surfaces
// carry no store action yet: stores are 0), and sets every surface's pending load action back to
// 0, as the change consumes it. At most eight colour surfaces are taken.
void SetRenderTargetsFromSurfaces(GfxDevice& device, int32_t colorCount, RenderSurfaceBase* const* colorSurfaces,
                                  RenderSurfaceBase* depthSurface, int32_t mipLevel, int32_t cubeFace,
                                  uint32_t flags);
