#pragma once
// How the deferred light pass draws a light's shape: the built-in volume meshes ("icosahedron.fbx",
// "icosphere.fbx", "pyramid.fbx") remembered by instance identifier in process-wide slots and
// looked up again when their object is gone, their world matrices, and the screen-aligned quad of
// lights that no volume fits, whose normals carry the view rays the light shaders reconstruct
// positions from. Main thread.
//
// LoadLightVolumeMeshes resolves the built-in "icosahedron.fbx", "icosphere.fbx" and "pyramid.fbx"
// into process-wide instance-identifier slots again whenever their mesh is gone
// (ResetLightVolumeMeshes empties them); GetLightVolumeMatrix (point: position with the range on
// the diagonal; spot: local-to-world times S(range / cot, range / cot, range)); DrawDeferredQuad:
// the viewport rectangle under the full-screen orthographic projection to the far plane, each
// corner's normal the camera-space point of its viewport position at the quad's depth, the matrices
// put back; DrawLightShape: the volume mesh (position to input 0, normal to input 2) or, for quads
// and for a mesh that cannot be found, the light's screen rectangle at near x 1.001;
// FitPlanToDrawnShape turns a plan whose mesh is missing into an unmarked quad and draws quads
// unculled. The meshes themselves are written by the content tool
// (Content/Tool/BuiltinRenderPathResources.h).
#include <cstdint>

#include "Runtime/Camera/RenderLoops/DeferredLightSetup.h"
#include "Runtime/Core/Math/Matrix4x4.h"

class Camera;
class GfxDevice;
class Mesh;
struct ActiveLight;
struct ChannelAssignments;

// Resolves every slot whose mesh is gone by its built-in name; a missing resource leaves it empty.
void LoadLightVolumeMeshes();
// Empties the slots (the camera class start-up and clean-up).
void ResetLightVolumeMeshes();
// The mesh of a volume shape; null for the quad or a mesh that could not be found.
Mesh* GetLightVolumeMesh(LightShape shape);

// A plan whose volume mesh is missing draws the light's quad instead: nothing to mark with and the
// depth tested less-or-equal. A quad is drawn without culling: its winding on screen depends on
// whether the device flips the target, and it has no back to cull.
void FitPlanToDrawnShape(DeferredLightPlan& plan);

// Point: the light's position with the range on the diagonal; spot: the light's local-to-world
// matrix times S(range / cot, range / cot, range), the pyramid's base reaching the cone's end.
Matrix4x4f GetLightVolumeMatrix(const SharedLightData& light);

// A quad over the viewport rectangle (x0, y0)-(x1, y1) at view depth z, under the full-screen
// orthographic projection from 0 to the camera's far plane; each corner's normal is the
// camera-space position of its viewport point at that depth. The device's matrices are put back.
void DrawDeferredQuad(GfxDevice& device, const Camera& camera, const ChannelAssignments& channels, float x0, float x1,
                      float y0, float y1, float z);

// A closed volume mesh (a light's, or a probe's "Cube.fbx") with position to input 0 and normal to
// input 2.
void DrawDeferredVolumeMesh(Mesh& mesh, const Matrix4x4f& matrix);
// "Cube.fbx" of the built-in resources, looked up each time; null without one.
Mesh* FindBuiltinCubeMesh();

// Draws the light's shape: a volume mesh with position to input 0 and normal to input 2, or the
// quad of its screen rectangle at the near plane times 1.001 (also when its mesh is missing).
void DrawLightShape(GfxDevice& device, const Camera& camera, const ActiveLight& light, LightShape shape,
                    const ChannelAssignments& passChannels);
