#include "Runtime/Camera/RenderLoops/DeferredLightShapes.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/DeviceMatrices.h"
#include "Runtime/Camera/MeshDrawing.h"
#include "Runtime/Camera/Shadows/SharedLightData.h"
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Serialize/Resources/BuiltinResources.h"

namespace
{
constexpr const char* kVolumeMeshNames[] = {"icosahedron.fbx", "icosphere.fbx", "pyramid.fbx"};
// Instance identifiers of the three meshes, 0 for none.
int32_t g_VolumeMeshes[3] = {};

int32_t SlotOf(LightShape shape)
{
    switch (shape)
    {
        case LightShape::kIcosahedron: return 0;
        case LightShape::kIcosphere: return 1;
        case LightShape::kPyramid: return 2;
        default: return -1;
    }
}

// Position to input 0, normal to input 2, whatever the pass's own set says.
ChannelAssignments VolumeMeshChannels()
{
    ChannelAssignments channels;
    channels.Bind(kVertexChannelPosition, 0);
    channels.Bind(kVertexChannelNormal, 2);
    return channels;
}
} // namespace

void LoadLightVolumeMeshes()
{
    for (int32_t slot = 0; slot < 3; ++slot)
    {
        if (PPtr<Mesh>(g_VolumeMeshes[slot]).Dereference() != nullptr)
            continue;
        g_VolumeMeshes[slot] = 0;
        BuiltinResources* resources = GetBuiltinResources();
        if (Object* mesh = resources ? resources->GetResource(kClassID_Mesh, kVolumeMeshNames[slot]) : nullptr)
            g_VolumeMeshes[slot] = mesh->GetInstanceID();
    }
}

void ResetLightVolumeMeshes()
{
    for (int32_t& slot : g_VolumeMeshes)
        slot = 0;
}

Mesh* GetLightVolumeMesh(LightShape shape)
{
    const int32_t slot = SlotOf(shape);
    return slot < 0 ? nullptr : PPtr<Mesh>(g_VolumeMeshes[slot]).Dereference();
}

void FitPlanToDrawnShape(DeferredLightPlan& plan)
{
    if (plan.shape != LightShape::kQuad && GetLightVolumeMesh(plan.shape) != nullptr)
        return;
    const bool fallsBack = plan.shape != LightShape::kQuad;
    const bool wasMarked = plan.marked;
    plan.shape = LightShape::kQuad;
    plan.marked = false;
    for (int32_t i = 0; i < plan.passCount; ++i)
    {
        DeferredLightPassState& pass = plan.passes[i];
        if (wasMarked)
        {
            pass.stencil.readMask = uint8_t(pass.stencil.readMask & ~kDeferredStencilVolumeMark);
            pass.stencil.writeMask = 0xFF;
            pass.stencil.front = GfxStencilFaceState{kFuncEqual, kStencilKeep, kStencilKeep, kStencilKeep};
            pass.stencil.back = pass.stencil.front;
            pass.stencilReference &= ~int32_t(kDeferredStencilVolumeMark);
        }
        if (fallsBack)
            pass.depth = GfxDepthState{0, kFuncLessEqual};
        pass.raster.cullMode = kCullOff;
    }
}

Matrix4x4f GetLightVolumeMatrix(const SharedLightData& light)
{
    Matrix4x4f matrix;
    const float range = light.m_Range;
    if (light.m_Type == kLightSpot)
    {
        const float side = light.m_SpotCotangent != 0.0f ? range / light.m_SpotCotangent : 0.0f;
        Matrix4x4f scale;
        scale.SetScale(Vector3f(side, side, range));
        return light.m_LocalToWorld * scale;
    }
    matrix.SetTranslate(light.m_LocalToWorld.GetPosition());
    matrix.Get(0, 0) = matrix.Get(1, 1) = matrix.Get(2, 2) = range;
    return matrix;
}

void DrawDeferredQuad(GfxDevice& device, const Camera& camera, const ChannelAssignments& channels, float x0, float x1,
                      float y0, float y1, float z)
{
    DeviceMatricesState saved(device);
    LoadFullScreenOrthoMatrix(true, device, 0.0f, camera.GetProjectionFar());
    device.ImmediateBegin(kPrimitiveQuads, &channels);
    const float corners[4][2] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
    for (const auto& [x, y] : corners)
    {
        const Vector3f ray = camera.ViewportToCameraPoint(Vector3f(x, y, z));
        device.ImmediateNormal(ray.x, ray.y, ray.z);
        device.ImmediateVertex(x, y, 0.0f);
    }
    device.ImmediateEnd();
}

void DrawDeferredVolumeMesh(Mesh& mesh, const Matrix4x4f& matrix)
{
    DrawMeshImmediate(VolumeMeshChannels(), mesh, matrix, -1);
}

Mesh* FindBuiltinCubeMesh()
{
    BuiltinResources* resources = GetBuiltinResources();
    return static_cast<Mesh*>(resources ? resources->GetResource(kClassID_Mesh, "Cube.fbx") : nullptr);
}

void DrawLightShape(GfxDevice& device, const Camera& camera, const ActiveLight& light, LightShape shape,
                    const ChannelAssignments& passChannels)
{
    if (Mesh* mesh = GetLightVolumeMesh(shape))
    {
        DrawDeferredVolumeMesh(*mesh, GetLightVolumeMatrix(*light.light));
        return;
    }
    const Rectf& rect = light.screenRect;
    DrawDeferredQuad(device, camera, passChannels, rect.x, rect.x + rect.width, rect.y, rect.y + rect.height,
                     camera.GetProjectionNear() * 1.001f);
}
