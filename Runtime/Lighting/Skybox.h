#pragma once
// Skybox (class 45): a camera's own skybox material, which a camera clearing with the skybox
// draws in place of the scene's. The drawing: a six-pass material draws each pass with one face
// of the unit cube, any other material every eligible pass with the sky sphere (both meshes from
// Runtime/Camera/SkyboxMeshes), around the camera with no far plane and with the sun but no
// ambient light. Main thread only.
#include <cstdint>

#include "Runtime/Core/Behaviours/Behaviour.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Objects/PPtr.h"

class Camera;
class GfxDevice;
class Material;
struct PassApplyContext;

class Skybox : public Behaviour
{
    KV_DECLARE_OBJECT_CLASS(Skybox, Behaviour)
    KV_DECLARE_OBJECT_TRANSFER
public:
    Skybox(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    // The material m_CustomSkybox resolves to, or none.
    Material* GetMaterial() const { return m_CustomSkybox.Dereference(); }

    PPtr<Material> m_CustomSkybox;

protected:
    ~Skybox() override = default;
    // A skybox takes part in no update list: the camera looks it up when it draws.
    void AddToManager() override {}
    void RemoveFromManager() override {}
};

// The material drawn by a camera clearing with the skybox: its game object's enabled skybox's
// when that resolves, else the active scene's; none without either.
Material* GetCameraSkyboxMaterial(const Camera& camera);

// The projection the sky is drawn with: the camera's (the identity for an orthographic camera)
// at a hundredth of its near plane, with the far plane pushed to infinity.
Matrix4x4f CalculateSkyboxProjection(const Camera& camera);

// Whether the material's active sub-shader draws the sky face by face (exactly six passes).
bool IsSixSidedSkybox(const Material& material);
// Draws the material around the camera (nothing without one); the device's matrices are kept.
void RenderSkybox(Material* material, const Camera& camera);
// The sun's direction and colour (black while a reflection probe is captured), no vertex lights
// and no ambient light.
void SetupSkyboxLighting(GfxDevice& device, PassApplyContext& context);
// Pass face of the active sub-shader with face face (0..5: +z, -z, +x, -x, +y, -y) of the cube.
void DrawSkyboxFace(Material& material, int32_t face, PassApplyContext& context);
// Every normal pass of light mode always, vertex or forward base with the sky sphere.
void DrawSkyboxSphere(Material& material, PassApplyContext& context);
