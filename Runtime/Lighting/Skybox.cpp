/*
 * Picks the material for a camera's sky and draws it around that camera. RenderSkybox saves the
 * device's matrices, replaces world and projection, sets the lighting values, and then the pass
 * count of the active sub-shader decides between cube faces and sphere. Both paths apply a pass
 * first and draw with the channel assignments it returns, so a pass that returns none draws
 * nothing. The matrices are put back at the end, but the lighting values stay as the sky left
 * them.
 */
#include "Runtime/Lighting/Skybox.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLoops/ForwardRenderLoop.h"
#include "Runtime/Camera/SkyboxMeshes.h"
#include "Runtime/Core/Application/CommandLine.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Lighting/ForwardLights.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/ReflectionProbes.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Meshes/MeshVertexFormat.h"
#include "Runtime/Serialize/ObjectModel/BehaviourTransfer.h"
#include "Runtime/Serialize/Transfer/ObjectReferenceTraits.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLang/RuntimeShader.h"

namespace
{
// The sky's reference is an editor-facing field.
constexpr uint32_t kCustomSkyboxMetaFlags = 0x800;
// Serves both as the pass count that selects the cube and as the bound of the face loop, so each
// face index has a pass of its own.
constexpr int32_t kSkyboxFaceCount = 6;
// Two triangles without shared vertices: face 2 starts at vertex 12, and the cube takes 36 in all.
constexpr int32_t kVerticesPerFace = 6;
// Depth and w of a projection without a far plane.
constexpr float kInfiniteDepthScale = -0.99999899f;
// Multiplied by the near distance n. At view distance n, clip depth is about 1n - 2n = -n with w =
// n, which is depth -1; with growing distance the ratio approaches 0.999999 and stays below 1, so
// nothing is clipped as too far.
constexpr float kInfiniteDepthOffset = -1.99999905f;

// Applied on the sphere path only; the cube path checks a pass's kind but not its light mode.
bool IsSphereLightMode(int32_t lightMode)
{
    return lightMode == ShaderLang::kLightModeAlways || lightMode == ShaderLang::kLightModeVertex ||
           lightMode == ShaderLang::kLightModeForwardBase;
}

void DrawSkyboxVertices(GfxDevice& device, VertexBuffer* buffer, uint32_t stride, const MeshVertexFormat* format,
                        const ChannelAssignments& channels, uint32_t firstVertex, uint32_t vertexCount)
{
    if (!buffer || !format)
        return;
    const VertexStream stream{buffer, stride};
    DrawBuffersRange range;
    range.topology = kPrimitiveTriangles;
    range.firstVertex = firstVertex;
    range.vertexCount = vertexCount;
    // The declaration depends on the channels the applied pass reads, so it is looked up for each
    // draw and not once per mesh.
    const VertexDeclaration* declaration = format->GetVertexDeclaration(device, channels.channelMask, nullptr);
    device.DrawBuffers(nullptr, &stream, 1, &range, 1, declaration, channels);
}

// Writes index even when it returns null (0 without a shader). Callers hand that index to SetPass,
// so the passes they inspect and the pass they apply belong to the same sub-shader.
ShaderLang::SubShader* ActiveSubShader(const Material& material, int32_t& index)
{
    Shader* shader = material.GetShader();
    const ShaderLang::RuntimeShader* runtime = shader ? shader->GetRuntimeShader() : nullptr;
    index = shader ? shader->GetActiveSubShaderIndex() : 0;
    return runtime ? runtime->GetActiveSubShader() : nullptr;
}
} // namespace

template <class TransferFunction>
void Skybox::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_CustomSkybox, "m_CustomSkybox", kCustomSkyboxMetaFlags);
}
KV_IMPLEMENT_OBJECT_TRANSFER(Skybox)

Material* GetCameraSkyboxMaterial(const Camera& camera)
{
    const Kolvi::GameObject* gameObject = camera.GetGameObjectPtr();
    const Skybox* skybox = gameObject ? gameObject->QueryComponent<Skybox>() : nullptr;
    // A disabled component and a reference that does not resolve both fall through to the scene's
    // material.
    if (skybox && skybox->GetEnabled())
    {
        if (Material* material = skybox->GetMaterial())
            return material;
    }
    const RenderSettings* settings = GetRenderSettings();
    return settings ? PPtr<Material>(settings->m_SkyboxMaterial).Dereference() : nullptr;
}

Matrix4x4f CalculateSkyboxProjection(const Camera& camera)
{
    // A camera with near 0.5 gets 0.005 here, and so about -0.01 in element (2, 3).
    const float nearPlane = camera.GetNear() * 0.01f;
    Matrix4x4f projection =
        camera.GetOrthographic() ? Matrix4x4f::identity : camera.GetProjectionWithNearPlane(nearPlane);
    projection.Get(2, 2) = kInfiniteDepthScale;
    // Makes w grow with view distance, which turns even the identity into a perspective. The
    // identity keeps its 1 in element (3, 3), so for an orthographic camera w is the distance plus
    // one.
    projection.Get(3, 2) = -1.0f;
    projection.Get(2, 3) = nearPlane * kInfiniteDepthOffset;
    return projection;
}

bool IsSixSidedSkybox(const Material& material)
{
    int32_t subShaderIndex = 0;
    const ShaderLang::SubShader* subShader = ActiveSubShader(material, subShaderIndex);
    // Counts passes of every kind and light mode. A six-pass material with a shadow-caster pass
    // therefore still takes the cube path.
    return subShader && subShader->GetPassCount() == kSkyboxFaceCount;
}

void RenderSkybox(Material* material, const Camera& camera)
{
    if (!material)
        return;
    GfxDevice& device = GetGfxDevice();
    // Only world and projection are replaced below; the view matrix is used as the caller left it
    // on the device.
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedProjection = device.GetProjectionMatrix();

    const float farScale = camera.GetFar() * 10.0f;
    Matrix4x4f world;
    world.SetTranslate(camera.GetPosition());
    Matrix4x4f scale;
    scale.SetScale(Vector3f(farScale, farScale, farScale));
    // Scale applies first, then translation, so a mesh point p lands at the camera position plus p
    // * farScale. With far 100, a point one unit out ends up 1000 units away, beyond the camera's
    // own far plane, which is why the projection must not have one.
    device.SetWorldMatrix(world * scale);
    device.SetProjectionMatrix(CalculateSkyboxProjection(camera));

    PassApplyContext& context = *GetGlobalPassApplyContext();
    SetupSkyboxLighting(device, context);
    if (IsSixSidedSkybox(*material))
    {
        for (int32_t face = 0; face < kSkyboxFaceCount; ++face)
            DrawSkyboxFace(*material, face, context);
    }
    else
        DrawSkyboxSphere(*material, context);

    device.SetWorldMatrix(savedWorld);
    device.SetViewMatrix(savedView);
    device.SetProjectionMatrix(savedProjection);
}

void SetupSkyboxLighting(GfxDevice& device, PassApplyContext& context)
{
    const RenderSettings* settings = GetRenderSettings();
    const Light* sun = settings ? settings->GetSunLight() : nullptr;
    // Kept when there are no settings, no sun, or a sun without a transform.
    Vector3f direction(0.0f, 0.0f, -1.0f);
    Vector4Values color{0.0f, 0.0f, 0.0f, 0.0f};
    if (sun)
    {
        const Kolvi::GameObject* gameObject = sun->GetGameObjectPtr();
        if (const Transform* transform = gameObject ? gameObject->QueryTransform() : nullptr)
            direction = transform->TransformDirection(Vector3f(0.0f, 0.0f, -1.0f));
        // Only the colour depends on the capture count; the direction above is already set, so
        // shaders can still place the sun.
        if (GetReflectionProbeCaptureCount() == 0)
        {
            const float* record = sun->GetLightData().m_VertexLight.values + VertexLightRecord::kColor;
            color = {record[0], record[1], record[2], record[3]};
        }
    }
    SetMainLightValues(device, direction, color);
    SetupVertexLitLights(device, 0, nullptr, context);
    // Nine coefficients for each of three colour channels. The device keeps its built-in values
    // between draws, so the zeros have to be written to displace the previous ambient light.
    const float noAmbient[27] = {};
    ApplySphericalHarmonics(device, noAmbient);
}

void DrawSkyboxFace(Material& material, int32_t face, PassApplyContext& context)
{
    int32_t subShaderIndex = 0;
    const ShaderLang::SubShader* subShader = ActiveSubShader(material, subShaderIndex);
    // The range check must come before GetPass, since callers may pass a face the material has no
    // pass for.
    if (!subShader || face < 0 || face >= subShader->GetPassCount())
        return;
    if (subShader->GetPass(face).GetKind() != ShaderLang::Pass::kNormal)
        return;
    VertexBuffer* buffer = GetSkyboxCubeVertexBuffer();
    const ChannelAssignments* channels = material.SetPass(face, context, subShaderIndex);
    // Gives up this face only; the loop in RenderSkybox goes on with the next.
    if (!channels)
        return;
    // Face 5 draws vertices 30 to 35.
    DrawSkyboxVertices(GetGfxDevice(), buffer, sizeof(SkyboxCubeVertex), GetSkyboxCubeVertexFormat(), *channels,
                       uint32_t(face * kVerticesPerFace), kVerticesPerFace);
}

void DrawSkyboxSphere(Material& material, PassApplyContext& context)
{
    int32_t subShaderIndex = 0;
    const ShaderLang::SubShader* subShader = ActiveSubShader(material, subShaderIndex);
    if (!subShader)
        return;
    VertexBuffer* buffer = GetSkySphereVertexBuffer();
    const uint32_t vertexCount = uint32_t(GetSkySphereVertexCount());
    GfxDevice& device = GetGfxDevice();
    // Passes run in sub-shader order over the same mesh, so a later opaque pass covers an earlier
    // one.
    for (int32_t i = 0; i < subShader->GetPassCount(); ++i)
    {
        const ShaderLang::Pass& pass = subShader->GetPass(i);
        if (pass.GetKind() != ShaderLang::Pass::kNormal || !IsSphereLightMode(pass.GetLightMode()))
            continue;
        // i is the index among all passes, skipped ones included, because SetPass numbers them
        // that way.
        if (const ChannelAssignments* channels = material.SetPass(i, context, subShaderIndex))
            DrawSkyboxVertices(device, buffer, sizeof(SkySphereVertex), GetSkySphereVertexFormat(), *channels, 0,
                               vertexCount);
    }
    // The native test runner checks for leaks after each test: the meshes are built again on use.
    if (HasCommandLineArgument("runNativeTests"))
        ReleaseSkyboxMeshes();
}
