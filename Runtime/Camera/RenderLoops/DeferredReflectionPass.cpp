/*
 * Fills a buffer with the default reflection and the probes blended over it, and in a second step
 * blends that buffer into the light accumulation target. Probes are first copied into plain
 * records, then sorted, and each is planned and drawn in turn. Shader inputs travel through the
 * device's built-in values, the global property sheet and the material's blend floats, which are
 * written before the material pass that draws with them is set. Stencil, raster and depth states
 * that a draw needs for itself are set after its pass.
 */
#include "Runtime/Camera/RenderLoops/DeferredReflectionPass.h"

#include <algorithm>
#include <limits>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CommandBuffers/CommandBufferEventLists.h"
#include "Runtime/Camera/DeviceMatrices.h"
#include "Runtime/Camera/RenderLoops/DeferredLightPass.h"
#include "Runtime/Camera/RenderLoops/DeferredLightSetup.h"
#include "Runtime/Camera/RenderLoops/DeferredLightShapes.h"
#include "Runtime/Camera/RenderLoops/DeferredReflectionSetup.h"
#include "Runtime/Camera/RenderLoops/DeferredShadingLoop.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Lighting/ReflectionProbe.h"
#include "Runtime/Lighting/ReflectionProbes.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLang/RuntimeShader.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Texture.h"

namespace
{
constexpr int32_t kReflectionsSlot = 14;
constexpr float kQuadNearMargin = 1.001f;

// Looked up for each pass: the property name table is made again with each object model.
struct ReflectionNames
{
    int32_t lightAsQuad = PropertyNameToId("_LightAsQuad");
    int32_t srcBlend = PropertyNameToId("_SrcBlend");
    int32_t dstBlend = PropertyNameToId("_DstBlend");
    int32_t reflections = PropertyNameToId("_CameraReflectionsTexture");
};

// The device's built-in values of the first probe slot, and the second slot's position.
struct ProbeValueSlots
{
    int32_t texture = 0, decode = 0, boxMin = 0, boxMax = 0, position = 0, blendPosition = 0;

    ProbeValueSlots()
    {
        // Comes before the lookups, which search the built-in names by string.
        InitializeBuiltinShaderParamNames();
        FindBuiltinTexture("kolvi_SpecCube0", texture);
        FindBuiltinVector("kolvi_SpecCube0_HDR", decode);
        FindBuiltinVector("kolvi_SpecCube0_BoxMin", boxMin);
        FindBuiltinVector("kolvi_SpecCube0_BoxMax", boxMax);
        FindBuiltinVector("kolvi_SpecCube0_ProbePosition", position);
        FindBuiltinVector("kolvi_SpecCube1_ProbePosition", blendPosition);
    }
};

ShaderVector4 ToShaderVector(const Vector4f& v)
{
    return {v.x, v.y, v.z, v.w};
}

// Writes straight into the device's shared values, which stay until something overwrites them.
// Each draw therefore supplies the full set, so that nothing of the previous probe is left in it.
void SetProbeValues(GfxDevice& device, const ProbeValueSlots& slots, TextureID texture, const ShaderVector4& decode,
                    const Vector4f& boxMin, const Vector4f& boxMax, const Vector4f& position,
                    const Vector4f& blendPosition)
{
    BuiltinValuesBlock& values = device.GetBuiltinValues();
    values.textures[slots.texture].texture = texture;
    // Written even for texture 0, so the slot's dimension does not depend on whether a probe has a
    // texture.
    values.textures[slots.texture].textureDimension = kTexDimCube;
    values.vectors[slots.decode] = decode;
    values.vectors[slots.boxMin] = ToShaderVector(boxMin);
    values.vectors[slots.boxMax] = ToShaderVector(boxMax);
    values.vectors[slots.position] = ToShaderVector(position);
    values.vectors[slots.blendPosition] = ToShaderVector(blendPosition);
}

// Copies what sorting and planning need, so that neither has to reach back to the probe object.
DeferredReflectionProbe ReadProbe(const ReflectionProbe& probe)
{
    DeferredReflectionProbe read;
    read.bounds = probe.GetBounds();
    read.importance = probe.m_Importance;
    read.blendDistance = probe.m_BlendDistance;
    read.boxProjection = probe.m_BoxProjection;
    // Without a game object or transform the position stays at the record's default of zero, while
    // the bounds still come from the probe.
    if (const Kolvi::GameObject* object = probe.GetGameObjectPtr())
        if (const Transform* transform = object->QueryTransform())
            read.position = transform->GetPosition();
    const Texture* texture = probe.GetProbeTexture();
    read.texture = texture ? texture->GetTextureID() : 0;
    const ShaderVector4 decode = probe.GetDecodeValues();
    read.decodeValues = Vector4f(decode.x, decode.y, decode.z, decode.w);
    return read;
}

// Without culling or a depth test: the quad's winding depends on whether the device flips the
// target, and it stands at the near plane.
void DrawFullScreenQuad(GfxDevice& device, const Camera& camera, const ChannelAssignments& channels)
{
    device.SetRasterState(device.CreateRasterState(GfxRasterState{kCullOff, 0, 0.0f}));
    device.SetDepthState(device.CreateDepthState(GfxDepthState{0, kFuncAlways}));
    DrawDeferredQuad(device, camera, channels, 0.0f, 1.0f, 0.0f, 1.0f, camera.GetProjectionNear() * kQuadNearMargin);
}

// Carries out one probe's plan. A marked probe takes two draws of the same box: the first sets the
// mark bit in the stencil, the second draws the reflection where both the object and mark bits are
// set, and zeroes the mark as it goes so that the next probe does not meet it. Other probes take a
// single draw.
void DrawProbe(GfxDevice& device, const Camera& camera, Material& material, const DeferredReflectionProbe& probe,
               const DeferredReflectionView& view, Mesh* cube, const ProbeValueSlots& slots,
               const ReflectionNames& names)
{
    PassApplyContext& context = *GetGlobalPassApplyContext();
    DeferredProbePlan plan = PlanDeferredReflectionProbe(probe, view);
    // Without the cube every probe covers the screen, restricted to object pixels.
    if (!cube)
    {
        // Both uses of the cube are ruled out here: the quad branch returns before the box draw,
        // and an unmarked plan skips the marking draw.
        plan.asQuad = true;
        plan.marked = false;
        plan.cameraInside = false;
        // The mark bit is left out of the read mask and the reference, because no marking draw
        // will set it and an equal test that included it would reject the pixels.
        plan.stencil.readMask = kDeferredStencilObject;
        plan.stencil.writeMask = 0xFF;
        plan.stencil.front = GfxStencilFaceState{kFuncEqual, kStencilKeep, kStencilKeep, kStencilKeep};
        plan.stencil.back = plan.stencil.front;
        plan.stencilReference = kDeferredStencilObject;
    }
    const ShaderVector4 decode{probe.decodeValues.x, probe.decodeValues.y, probe.decodeValues.z, probe.decodeValues.w};
    SetProbeValues(device, slots, probe.texture, decode, plan.boxMin, plan.boxMax, plan.probePosition,
                   plan.blendPosition);
    // Set for each probe, since the sheet is shared and the draw before may have left the other
    // value.
    context.globalSheet.SetFloat(names.lightAsQuad, plan.asQuad ? 1.0f : 0.0f);
    if (plan.marked)
    {
        if (Material* mark = Material::GetDefaultMaterial())
            if (SetDeferredMaterialPass(*mark, 0, context))
            {
                ApplyStencilMarkPassState(device, MakeStencilMarkPassState(0, kDeferredStencilObject));
                DrawDeferredVolumeMesh(*cube, plan.boxMatrix);
            }
        // The marking draw is not meant to write colour, so colour writes are put back before the
        // reflection pass is set.
        ApplyOpaqueWriteBlendState(device);
    }
    // The quad needs the channels themselves, while for the box a non-null result only tells that
    // the pass was set.
    const ChannelAssignments* channels = SetDeferredMaterialPass(material, 0, context);
    if (!channels)
        return;
    // Follows the pass, so that the planned stencil state is the one in force for the draw.
    device.SetStencilState(device.CreateStencilState(plan.stencil), plan.stencilReference);
    if (plan.asQuad)
    {
        DrawFullScreenQuad(device, camera, *channels);
        return;
    }
    // The near plane may cut away the box's front faces, so the back faces are drawn instead, and
    // the greater test keeps the pixels whose surface lies in front of them. A box that is not in
    // this case keeps the raster and depth states it already has.
    if (plan.cameraInside)
    {
        device.SetRasterState(device.CreateRasterState(GfxRasterState{kCullFront, 0, 0.0f}));
        device.SetDepthState(device.CreateDepthState(GfxDepthState{0, kFuncGreater}));
    }
    DrawDeferredVolumeMesh(*cube, plan.boxMatrix);
}
} // namespace

RenderTexture* RenderDeferredReflections(RenderLoop& loop, Material& material, RenderTexture& cameraTarget)
{
    Camera& camera = *loop.camera;
    const int32_t format = GetDeferredReflectionsFormat(camera.IsUsingHDR(), GetGraphicsCaps());
    RenderTexture* buffer = GetDeferredTemporary("Deferred Reflections", format, 0);
    if (!buffer)
    {
        WarnDeferredTargetFailed(format);
        return nullptr;
    }
    SetLoopTexture(loop, kReflectionsSlot, buffer);
    GfxDevice& device = GetGfxDevice();
    PassApplyContext& context = *GetGlobalPassApplyContext();
    // Both sets of lookups are made once here and shared by all the probe draws below.
    const ReflectionNames names;
    const ProbeValueSlots slots;

    RenderSurfaceBase* color = buffer->GetColorSurface();
    // The depth surface is the camera target's because the probe draws test against the scene's
    // depth and its object stencil bit.
    RenderTexture::SetActiveTargets(1, &color, cameraTarget.GetDepthSurface(), &buffer, 0, -1,
                                    RenderTexture::kActiveKeepViewport);
    const float clearColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // Clears colour only: the bound depth and stencil belong to the camera target and are still
    // needed by the probes.
    ClearRenderTarget(kGfxClearColor, clearColor, 1.0f, 0);
    // Box matrices only translate and scale, so a flipped winding left by mirrored geometry must
    // not carry over.
    device.SetNegativeScaleWinding(false);
    // These commands start with the cleared buffer bound. The default reflection comes after them
    // and, with One and Zero, replaces colour instead of blending with it.
    camera.GetCommandBuffers().ExecuteEvent(kCameraEventBeforeReflections, context);

    const DeferredReflectionView view = MakeDeferredReflectionView(
        camera.GetCameraToWorldMatrix(), camera.GetProjectionNear(), camera.GetProjectionFar());
    // Set after the event, so the default reflection starts from a known stencil state and reaches
    // background pixels as well as objects.
    const DeviceStencilState* noStencil = device.CreateStencilState(GfxStencilState{});
    device.SetStencilState(noStencil, 0);
    Mesh* cube = FindBuiltinCubeMesh();

    // The default reflection over the whole buffer, reaching without bound.
    const ReflectionProbes* manager = GetReflectionProbes();
    const Texture* defaultTexture = manager ? manager->GetDefaultReflectionTexture() : nullptr;
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    // A position w of 0 is what a probe without box projection gets. With no manager the texture
    // is 0 and the decode values are those of a default record.
    SetProbeValues(device, slots, defaultTexture ? defaultTexture->GetTextureID() : 0,
                   manager ? manager->GetDefaultReflectionDecodeValues() : ShaderVector4{1.0f, 1.0f, 0.0f, 0.0f},
                   Vector4f(-kInfinity, -kInfinity, -kInfinity, 1.0f), Vector4f(kInfinity, kInfinity, kInfinity, 1.0f),
                   Vector4f(0.0f, 0.0f, 0.0f, 0.0f), Vector4f(0.0f, 0.0f, 0.0f, 1.0f));
    context.globalSheet.SetFloat(names.lightAsQuad, 1.0f);
    // The factors stay in the material until changed, so the default reflection, the probes and
    // the composite each set their own pair.
    material.SetFloat(names.srcBlend, float(kBlendOne));
    material.SetFloat(names.dstBlend, float(kBlendZero));
    {
        // Holds the device's matrices until this scope closes, so the event after the reflections
        // does not see the identity world matrix or a box's.
        DeviceMatricesState saved(device);
        device.SetWorldMatrix(Matrix4x4f::identity);
        if (const ChannelAssignments* channels = SetDeferredMaterialPass(material, 0, context))
            DrawFullScreenQuad(device, camera, *channels);

        dynamic_array<DeferredReflectionProbe> probes(kMemTempAlloc);
        if (manager)
            for (const ReflectionProbe* probe : manager->GetProbes())
                if (probe)
                    probes.push_back(ReadProbe(*probe));
        // Probes equal in both importance and size may end up in either order, as std::sort is not
        // stable.
        std::sort(probes.begin(), probes.end(), [](const DeferredReflectionProbe& a, const DeferredReflectionProbe& b) {
            return CompareReflectionProbesForDeferred(&a, &b);
        });
        // The result is source * a + buffer * (1 - a): an output alpha of 0.25 keeps three
        // quarters of what earlier draws left.
        material.SetFloat(names.srcBlend, float(kBlendSrcAlpha));
        material.SetFloat(names.dstBlend, float(kBlendOneMinusSrcAlpha));
        for (const DeferredReflectionProbe& probe : probes)
            DrawProbe(device, camera, material, probe, view, cube, slots, names);
    }
    // The last probe leaves its object test in force, which the event's commands must not inherit.
    device.SetStencilState(noStencil, 0);
    camera.GetCommandBuffers().ExecuteEvent(kCameraEventAfterReflections, context);
    return buffer;
}

void CompositeDeferredReflections(RenderLoop& loop, Material& material, RenderTexture* reflections,
                                  RenderTexture& lightAccumulation, RenderTexture& cameraTarget)
{
    const Shader* shader = material.GetShader();
    const ShaderLang::RuntimeShader* runtime = shader ? shader->GetRuntimeShader() : nullptr;
    // Pass index 1 needs at least two passes. The check comes before the material, the global
    // sheet or the targets are changed.
    if (!runtime || runtime->GetSubShaderCount() == 0 || runtime->GetSubShader(0).GetPassCount() <= 1)
        return;
    Camera& camera = *loop.camera;
    GfxDevice& device = GetGfxDevice();
    PassApplyContext& context = *GetGlobalPassApplyContext();
    const ReflectionNames names;
    const DeferredBlendFactors blend = GetReflectionsCompositeBlend(camera.IsUsingHDR());
    material.SetFloat(names.srcBlend, blend.source);
    material.SetFloat(names.dstBlend, blend.destination);
    context.globalSheet.SetTexture(names.reflections, reflections);
    // The composite is a quad too, and the last probe may have left this at 0 for a box.
    context.globalSheet.SetFloat(names.lightAsQuad, 1.0f);

    RenderTexture* accumulation = &lightAccumulation;
    RenderSurfaceBase* color = accumulation->GetColorSurface();
    // Moves rendering off the reflections buffer, which this draw samples and so must not also
    // write.
    RenderTexture::SetActiveTargets(1, &color, cameraTarget.GetDepthSurface(), &accumulation, 0, -1,
                                    RenderTexture::kActiveKeepViewport);
    DeviceMatricesState saved(device);
    device.SetWorldMatrix(Matrix4x4f::identity);
    if (const ChannelAssignments* channels = SetDeferredMaterialPass(material, 1, context))
        DrawFullScreenQuad(device, camera, *channels);
}
