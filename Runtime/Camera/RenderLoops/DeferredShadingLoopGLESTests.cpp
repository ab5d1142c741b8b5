// The deferred shading loop on the OpenGL ES device (Mesa's software rasteriser): one lit scene
// through the forward and the deferred path, LDR and HDR, compared pixel by pixel; the camera
// events the loop runs; objects without a deferred pass drawn forward; and the forward fallback
// when the pool cannot make the G-buffer. The device's caps allow path 3 before the shaders
// compile (the shader language drops "Deferred" passes otherwise) and are put back after.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Content/Tool/BuiltinRenderPathResources.h"
#include "Runtime/Camera/CommandBuffers/CommandBufferEventLists.h"
#include "Runtime/Camera/CommandBuffers/CommandBufferRecorder.h"
#include "Runtime/Camera/CommandBuffers/RenderingCommandBuffer.h"
#include "Runtime/Camera/MeshDrawing.h"
#include "Runtime/Camera/PooledRenderTexturesTestSupport.h"
#include "Runtime/Camera/RenderLoops/DeferredReflectionPass.h"
#include "Runtime/Camera/RenderLoops/DeferredShadingLoop.h"
#include "Runtime/Camera/RenderLoops/ForwardRenderLoopGLESTestSupport.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/Shadows/ShadowMapCache.h"
#include "Runtime/Camera/Shadows/ShadowMaps.h"
#include "Runtime/Camera/Shadows/SharedLightData.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/GfxDevice/GLES/GLESTestSupport.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Lighting/ReflectionProbe.h"
#include "Runtime/Lighting/ReflectionProbes.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Player/Settings/GraphicsSettings.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TemporaryRenderTexturePool.h"
#include "Testing/GoldenImage/GoldenImage.h"
#include "Testing/LogCapture.h"
#include "Testing/VRDeviceDouble.h"

namespace
{
using forwardtest::ForwardRenderLoopGLESTest;
using forwardtest::kTarget;
using glestest::ExpectPixelNear;
using glestest::Pixel;

// RGB are 0.25, 0.5 and 0.75 times 255, rounded. Alpha is 255 because PixelAt and FloorPixel
// replace the alpha they read by 255, so a whole Pixel can be compared with this one.
const Pixel kBackground = {64, 128, 191, 255};
// In the cube's shadow on the floor of the shadow scene (the sun's rays leave the cube's top right
// edge 1.33 to the right of it), and on the lit floor left of the cube.
const Vector3f kShadowedFloor(1.1f, -0.95f, 0.9f);
const Vector3f kLitFloor(-1.6f, -0.95f, 0.9f);

// Event numbers in the order they fired, over as many frames as are rendered until someone clears
// the list. It is a global because the plugin event callbacks are plain functions that receive
// nothing but an integer. SetUp clears it, and a body that compares the exact list must clear it
// between the frames it wants to tell apart.
std::vector<int32_t> g_DeferredLoopEvents;
// The G-buffer slots (10-13) of the camera's loop textures as the lights began.
Camera* g_WatchedCamera = nullptr;
// Four entries for slots 10 to 13, in that order, replaced whenever kCameraEventBeforeLighting
// fires with a watched camera, so they describe the latest such frame.
std::vector<bool> g_GBufferSlotsFilled;
// The default callback of RecordEvents, also called first by several capture callbacks so that
// their events enter the same list.
void RecordDeferredLoopEvent(int32_t eventID)
{
    g_DeferredLoopEvents.push_back(eventID);
    // The slots are sampled in the middle of the frame because the loop's textures go back to the
    // pool with the camera's render; after RenderFrame returns they could no longer show what the
    // lights had.
    if (eventID == kCameraEventBeforeLighting && g_WatchedCamera)
    {
        g_GBufferSlotsFilled.clear();
        for (int32_t slot = 10; slot <= 13; ++slot)
            g_GBufferSlotsFilled.push_back(g_WatchedCamera->GetRenderLoop().loopTextures[slot] != nullptr);
    }
}

// The reflections buffer as it stands when its pass ends (it is then the active target).
std::vector<uint8_t> g_ReflectionsBuffer;
// Stands in for RecordDeferredLoopEvent at the event that ends the reflections pass: it keeps the
// event order complete and reads the buffer as well.
void CaptureReflectionsBuffer(int32_t eventID)
{
    RecordDeferredLoopEvent(eventID);
    // Refilled with zeros before the read, so a failed capture cannot leave an earlier frame's
    // pixels to be checked.
    g_ReflectionsBuffer.assign(size_t(kTarget) * kTarget * 4, 0);
    EXPECT_TRUE(GetGfxDevice().CaptureScreenshot(0, 0, kTarget, kTarget, g_ReflectionsBuffer.data()));
}

// Takes tightly packed rows of kTarget pixels, four bytes each, with row 0 at the bottom, so (0,
// kTarget - 1) is the top left corner. The coordinates are not range-checked. Alpha is reported as
// 255 whatever was stored; code that cares for alpha must read the bytes itself.
Pixel PixelAt(const std::vector<uint8_t>& rgba, int32_t x, int32_t y)
{
    const size_t at = 4 * (size_t(y) * kTarget + size_t(x));
    return {rgba[at], rgba[at + 1], rgba[at + 2], 255};
}

// The pre-pass light buffer (slot 8) as the lights end: its name, size and first pixel.
std::string g_LightBufferName;
int32_t g_LightBufferWidth = 0;
Pixel g_LightBufferPixel = {};
// Meant for kCameraEventAfterLighting of the pre-pass. Name and width come from slot 8 but the
// pixel comes from the active target, so the two describe one texture only while the light buffer
// is still bound.
void CaptureLightBuffer(int32_t eventID)
{
    RecordDeferredLoopEvent(eventID);
    const RenderTexture* buffer = g_WatchedCamera ? g_WatchedCamera->GetRenderLoop().loopTextures[8] : nullptr;
    g_LightBufferName = buffer ? buffer->GetName() : "";
    g_LightBufferWidth = buffer ? buffer->GetWidth() : 0;
    // One pixel is enough where the buffer is a uniform clear. Unlike PixelAt this keeps the
    // alpha, since "no light" is checked in all four channels.
    uint8_t rgba[4] = {};
    EXPECT_TRUE(GetGfxDevice().CaptureScreenshot(0, 0, 1, 1, rgba));
    g_LightBufferPixel = {rgba[0], rgba[1], rgba[2], rgba[3]};
}

// Whether the soft-shadow keyword was on as the light's shadow map began.
std::vector<bool> g_SoftKeywordAtShadowMap;
// Appends rather than overwrites, so the vector's length also tells how many times the event fired
// since the last clear.
void CaptureShadowKeywords(int32_t)
{
    g_SoftKeywordAtShadowMap.push_back(GetGlobalPassApplyContext()->keywords.IsEnabled(kKeywordShadowsSoft));
}

// The sun's mask collection drawn into the left half of the mask only, and the mask as it ends.
void NarrowMaskViewport(int32_t)
{
    // Runs as the light's BeforeScreenspaceMask event, after the mask was cleared and before the
    // collection quad is drawn. The narrowed viewport confines that quad, leaving the right half
    // with nothing but the clear colour.
    GetGfxDevice().SetViewport(GfxRect{0, 0, kTarget / 2, kTarget});
}
std::vector<uint8_t> g_Mask;
// Reads the active target, which at the light's AfterScreenspaceMask event is the mask. All four
// channels are kept because the clear colour is checked with its alpha.
void CaptureMask(int32_t)
{
    g_Mask.assign(size_t(kTarget) * kTarget * 4, 0);
    EXPECT_TRUE(GetGfxDevice().CaptureScreenshot(0, 0, kTarget, kTarget, g_Mask.data()));
}

// The Rec. 601 luma weights add up to 1, so the result stays in 0 to 255: white gives 255 and pure
// green about 150. Alpha is ignored. The shadow checks compare these values as ratios, not as
// fixed levels.
float Luminance(const Pixel& pixel)
{
    return 0.299f * float(pixel[0]) + 0.587f * float(pixel[1]) + 0.114f * float(pixel[2]);
}

// What the pre-pass's final pass reads as "_LightBuffer", and what slot 8 holds, as it begins.
TextureID g_FinalPassLightBuffer = 0;
bool g_LightSlotFilled = false;
// Looks at the property from the shader's side: the texture bound in the global sheet is what a
// pass would sample, whichever slot of the loop it came from, or none.
void CaptureFinalPassLightBuffer(int32_t eventID)
{
    RecordDeferredLoopEvent(eventID);
    const ShaderPropertySheet& sheet = GetGlobalPassApplyContext()->globalSheet;
    // A negative offset means the global sheet has no such property. That is reported as texture
    // 0, which the callers keep distinct from a real texture by comparing with a known identifier.
    const int32_t offset = sheet.FindProperty(PropertyNameToId("_LightBuffer"));
    g_FinalPassLightBuffer = offset >= 0 ? sheet.GetTexture(offset).textureID : 0;
    g_LightSlotFilled = g_WatchedCamera && g_WatchedCamera->GetRenderLoop().loopTextures[8] != nullptr;
}

// The depth-normals texture as the forward objects begin: the deferred loops' combined one in
// slot 4, or the forward path's replacement pass.
std::vector<uint8_t> g_DepthNormals;
// Does not record its event in g_DeferredLoopEvents. Slot 4 is asked first and the camera's own
// texture second, so one callback serves the deferred paths and the forward path.
void CaptureDepthNormals(int32_t)
{
    RenderTexture* texture = nullptr;
    if (g_WatchedCamera)
        texture = g_WatchedCamera->GetRenderLoop().loopTextures[4] ? g_WatchedCamera->GetRenderLoop().loopTextures[4]
                                                                   : g_WatchedCamera->GetDepthNormalsTexture();
    // Emptied before the early return, so a frame without a depth-normals texture leaves a size of
    // 0, which the callers' size assertions catch.
    g_DepthNormals.clear();
    if (!texture)
        return;
    // The event fires in the middle of the camera's render, so the target that was active has to
    // be put back after the read; otherwise the objects that follow would be drawn into the
    // depth-normals texture.
    RenderTexture* active = RenderTexture::GetActive();
    RenderTexture::SetActive(texture);
    g_DepthNormals.assign(size_t(texture->GetWidth()) * texture->GetHeight() * 4, 0);
    EXPECT_TRUE(GetGfxDevice().CaptureScreenshot(0, 0, texture->GetWidth(), texture->GetHeight(), g_DepthNormals.data()));
    RenderTexture::SetActive(active);
}

// What the lights read as the depth texture as they begin, and the depth slots of the loop then:
// 6 the OpenGL ES 2.0 base pass depth, 5 a resolved depth.
std::string g_BasePassDepthName;
TextureID g_BasePassDepthTexture = 0;
TextureID g_LightPassDepthTexture = 0;
bool g_ResolvedDepthSlotFilled = false;
TextureID g_CameraTargetDepthTexture = 0;
// Gathers three texture identifiers at one moment: the depth of the camera's target, the OpenGL ES
// 2.0 base pass depth, and what the lights will sample. Comparing the last with the other two
// tells which depth the loop chose.
void CaptureLightPassDepth(int32_t eventID)
{
    const RenderTexture* target = g_WatchedCamera ? g_WatchedCamera->GetCurrentTargetTexture() : nullptr;
    // Here the secondary texture is the target's depth texture. Without a target or without a
    // depth texture the identifier is 0, so a caller comparing two identifiers must also check
    // that they are not both 0.
    g_CameraTargetDepthTexture = target && target->HasDepthTexture() ? target->GetSecondaryTextureID() : 0;
    RecordDeferredLoopEvent(eventID);
    const RenderTexture* baseDepth = g_WatchedCamera ? g_WatchedCamera->GetRenderLoop().loopTextures[6] : nullptr;
    g_BasePassDepthName = baseDepth ? baseDepth->GetName() : "";
    g_BasePassDepthTexture = baseDepth ? baseDepth->GetTextureID() : 0;
    g_ResolvedDepthSlotFilled = g_WatchedCamera && g_WatchedCamera->GetRenderLoop().loopTextures[5] != nullptr;
    const ShaderPropertySheet& sheet = GetGlobalPassApplyContext()->globalSheet;
    const int32_t offset = sheet.FindProperty(PropertyNameToId("_CameraDepthTexture"));
    // Taken from the global sheet as the lights begin, so it is the binding the light shaders read
    // and not merely the texture the loop holds in a slot.
    g_LightPassDepthTexture = offset >= 0 ? sheet.GetTexture(offset).textureID : 0;
}

// The active target as each recorded event ran, by event.
std::map<int32_t, std::vector<uint8_t>> g_TargetAtEvent;
// Registered for several events at once, since the argument picks the entry to fill. A second
// frame overwrites the first one's images, and the number of entries tells how many different
// events fired.
void CaptureTargetAtEvent(int32_t eventID)
{
    std::vector<uint8_t>& frame = g_TargetAtEvent[eventID];
    frame.assign(size_t(kTarget) * kTarget * 4, 0);
    EXPECT_TRUE(GetGfxDevice().CaptureScreenshot(0, 0, kTarget, kTarget, frame.data()));
}

// Answers only whether the event is in the list, not how often or in what order. Where the order
// matters, compare the whole list.
bool FiredEvent(int32_t event)
{
    return std::find(g_DeferredLoopEvents.begin(), g_DeferredLoopEvents.end(), event) != g_DeferredLoopEvents.end();
}

// Adds to the forward fixture what the deferred paths need: device caps that allow them, a
// temporary texture pool, the graphics settings and a Lambert shader with deferred passes. The
// body builds a scene, records the events it wants to look at and calls RenderFrame, and SetUp and
// TearDown set and undo the global state around it.
class DeferredShadingLoopGLESTest : public ForwardRenderLoopGLESTest
{
protected:
    // The content tool's light volume meshes and graphics settings join the built-in shaders.
    DeferredShadingLoopGLESTest()
    {
        // Both members are set in the constructor because the base SetUp, which runs after it, has
        // to find them in place.
        m_EditPlayerData = &AddBuiltinRenderPathResources;
        m_ManagerSlots |= 1u << kGraphicsSettingsSlot;
    }
    void SetUp() override
    {
        ForwardRenderLoopGLESTest::SetUp();
        // A fatal assertion inside the base SetUp returns from that function only. Without this
        // check the lines below would go on with a device or camera that was never made.
        if (HasFatalFailure())
            return;
        GraphicsCaps& caps = GetGraphicsCaps();
        // A full copy, taken before the first change, because the caps are global to the process
        // and TearDown puts them back as a whole.
        m_SavedCaps = caps;
        caps.allowsRenderPath2 = true;
        caps.allowsRenderPath3 = true;
        caps.allowsHDRPath3 = true;
        // The G-buffer's wide formats; the OpenGL ES 2.0 level runs the pre-pass only.
        if (m_RenderingAPI != 2)
        {
            // Asserted up front because without these formats a pool failure would send the scene
            // to the forward loop, where the picture could still match and hide that nothing was
            // drawn deferred.
            ASSERT_TRUE(caps.renderTextureFormatSupported[2] && caps.renderTextureFormatSupported[8]);
        }
        CreateTemporaryRenderTexturePool(GetPooledRenderTextures());
        m_Settings = GetGraphicsSettingsPtr();
        ASSERT_NE(m_Settings, nullptr);
        const Shader* deferred = m_Settings->GetBuiltinShaderSettings(GraphicsSettings::kDeferred).shader.Dereference();
        ASSERT_NE(deferred, nullptr);
        // The settings' shader must be the very object the script mapper finds by name, which
        // shows that the content tool's graphics settings refer to the built-in shader and not to
        // another copy.
        EXPECT_EQ(deferred, GetScriptMapper()->FindShader("Hidden/Internal-DeferredShading"));
        // Has to stay below the caps changes above, since compiling under the old caps would lose
        // the shader's "Deferred" passes. The index check that follows fails at once if that
        // happens; a negative index means no such sub-shader.
        m_Lambert = CompileShader(DeferredLambertShaderText());
        ASSERT_NE(m_Lambert, nullptr);
        ASSERT_GE(m_Lambert->GetRuntimeShader()->GetPathSubShaderIndex(ShaderLang::kPassTypeDeferred), 0);
        // The globals outlive a fixture, so events left by an earlier one in the same process are
        // dropped here. The camera is watched from this point until TearDown.
        g_DeferredLoopEvents.clear();
        g_WatchedCamera = m_Camera;
    }
    void TearDown() override
    {
        // Cleared first, so the callbacks no longer point to a camera the base fixture is about to
        // destroy.
        g_WatchedCamera = nullptr;
        // Gives back the reference that came with creating each buffer; RecordEvents and the
        // bodies that make their own buffers put them in this list for that purpose.
        for (RenderingCommandBuffer* buffer : m_Buffers)
            buffer->ReleaseReference();
        m_Buffers.clear();
        // Some bodies destroy the pool themselves and end without one, so it may be null here. A
        // pool that is left has its textures destroyed before it goes, while the device still
        // exists.
        if (TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool())
        {
            pool->DestroyAll();
            DestroyTemporaryRenderTexturePool();
        }
        GetGraphicsCaps() = m_SavedCaps;
        ForwardRenderLoopGLESTest::TearDown();
    }
    // Makes one command buffer for each event and attaches it to the camera. The event number is
    // used twice, as the place where the buffer runs and as the callback's argument, which is how
    // one callback can tell the events apart. Can be called repeatedly with different callbacks in
    // one body.
    void RecordEvents(std::initializer_list<int32_t> events, void (*callback)(int32_t) = &RecordDeferredLoopEvent)
    {
        for (const int32_t event : events)
        {
            m_Buffers.push_back(KV_NEW(RenderingCommandBuffer, RenderingCommandBuffer::kLabel, "Events"));
            CommandBufferRecorder recorder(*m_Buffers.back());
            recorder.IssuePluginEvent(callback, event);
            m_Camera->GetCommandBuffers().AddCommandBuffer(event, *m_Buffers.back());
        }
    }
    // A cube texture of one colour on every face.
    static Cubemap& NewSolidCube(const ColorRGBAf& color)
    {
        // The object is referred to by its instance identifier from here on: SetDefaultReflection
        // and the custom probe texture both store that and not the reference.
        Cubemap& cube = *CreateObject<Cubemap>(kMemBaseObject);
        cube.Reset();
        EXPECT_TRUE(cube.InitTexture(4, 4, kTexFormatARGB32, 0));
        for (int32_t face = 0; face < 6; ++face)
            for (int32_t y = 0; y < 4; ++y)
                for (int32_t x = 0; x < 4; ++x)
                    cube.SetPixel(face, x, y, color);
        cube.Apply(false, false);
        return cube;
    }
    static void SetDefaultReflection(const ColorRGBAf& color)
    {
        // A failed assertion leaves only this helper, not the body that called it. ASSERT macros
        // also require the void return type.
        ASSERT_NE(GetReflectionProbes(), nullptr);
        GetReflectionProbes()->SetDefaultReflection(NewSolidCube(color).GetInstanceID(), 1.0f);
    }
    // Mode 0 turns the reflections pass and its composite off. The setting is read again for a
    // later frame, so it may be switched between two calls of RenderFrame.
    void SetReflectionsMode(int32_t mode)
    {
        m_Settings->GetBuiltinShaderSettings(GraphicsSettings::kDeferredReflections).mode = mode;
    }
    // A floor, a turned box and a sphere under a tilted directional light and two point lights.
    void BuildScene()
    {
        Mesh& cube = NewCube();
        // Kept in a member so that a body can change the floor afterwards, for example give it a
        // specular colour, without building the scene again.
        m_FloorMaterial = &NewMaterial(m_Lambert, ColorRGBAf(0.8f, 0.8f, 0.8f, 1.0f));
        Kolvi::GameObject& floor = NewRenderer(cube, *m_FloorMaterial, Vector3f(0.0f, -1.0f, 1.0f));
        floor.QueryTransform()->SetLocalScale(Vector3f(6.0f, 0.1f, 6.0f));
        Kolvi::GameObject& box = NewRenderer(cube, NewMaterial(m_Lambert, ColorRGBAf(0.2f, 0.6f, 1.0f, 1.0f)),
                                             Vector3f(-0.9f, -0.45f, 0.5f));
        box.QueryTransform()->SetRotation(AxisAngleToQuaternion(Vector3f(0.0f, 1.0f, 0.0f), 0.6f));
        NewRenderer(NewSphere(), NewMaterial(m_Lambert, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f)), Vector3f(0.9f, -0.4f, 0.3f));
        Light& sun = NewLight(kLightDirectional, ColorRGBAf(0.7f, 0.65f, 0.55f, 1.0f), Vector3f::zero);
        Transform& sunTransform = *sun.GetGameObject().QueryTransform();
        sunTransform.SetRotation(AxisAngleToQuaternion(Vector3f(1.0f, 0.0f, 0.0f), 0.9f) *
                                 AxisAngleToQuaternion(Vector3f(0.0f, 1.0f, 0.0f), 0.5f));
        // The light's shared data is handed the turned transform explicitly, through a const_cast
        // because the accessor is const. Keep the order: turn the Transform, then SetTransform,
        // then Precalc, so that whatever Precalc derives starts from the final direction.
        const_cast<SharedLightData&>(sun.GetLightData()).SetTransform(sunTransform);
        sun.Precalc();
        NewLight(kLightPoint, ColorRGBAf(1.0f, 0.2f, 0.1f, 1.0f), Vector3f(0.0f, 0.2f, -0.8f), 3.0f);
        NewLight(kLightPoint, ColorRGBAf(0.1f, 0.4f, 1.0f, 1.0f), Vector3f(1.2f, 0.3f, 0.0f), 2.5f);
    }
    // Shadows of the given kind (0 none) over 20 units in the current quality level, one cascade.
    void UseShadows(int32_t shadows, bool screenSpace)
    {
        UseQuality(4);
        // This is a copy of the levels. Changing it has no effect until SetLevels hands the whole
        // vector back.
        std::vector<QualitySetting> levels = m_Quality->GetLevels();
        QualitySetting& level = levels[size_t(m_Quality->GetCurrentIndex())];
        level.shadows = shadows;
        level.shadowDistance = 20.0f;
        level.shadowCascades = 1;
        m_Quality->SetLevels(levels);
        // This switch belongs to the graphics settings and not to the quality level, so it is set
        // separately. With it off, shadows are sampled from the map itself and no mask is
        // collected.
        m_Settings->useScreenSpaceShadows = screenSpace;
    }
    // A grey floor (top at y = -0.95) and a white unit cube on it seen from above the front, under
    // a white sun with shadows of the given type travelling along +x and down. The floor's shader
    // is the deferred Lambert unless another is given.
    Light& BuildShadowScene(Shader* floorShader = nullptr, int32_t shadowType = 1, int32_t lightType = kLightDirectional)
    {
        Transform& eye = *m_Camera->GetGameObject().QueryTransform();
        eye.SetPosition(Vector3f(0.0f, 2.0f, -4.0f));
        Quaternionf look;
        // From the eye at (0, 2, -4) the direction (0, -2.5, 5) leads to (0, -0.5, 1), which is
        // almost the cube's centre at (0, -0.45, 1), so the cube and the floor on both sides of it
        // are in view.
        EXPECT_TRUE(LookRotation(Vector3f(0.0f, -2.5f, 5.0f), Vector3f(0.0f, 1.0f, 0.0f), look));
        eye.SetRotation(look);
        Mesh& cube = NewCube();
        Kolvi::GameObject& floor = NewRenderer(
            cube, NewMaterial(floorShader ? floorShader : m_Lambert, ColorRGBAf(0.8f, 0.8f, 0.8f, 1.0f)),
            Vector3f(0.0f, -1.0f, 1.0f));
        // The unit cube flattened to 0.1 around y = -1 has its top at -0.95. The shadow cube,
        // centred at y = -0.45 with half a unit below that, therefore stands exactly on it, with
        // no gap for light to show through.
        floor.QueryTransform()->SetLocalScale(Vector3f(8.0f, 0.1f, 8.0f));
        // The renderer is kept so that a body can stop the cube from receiving shadows while it
        // goes on casting them.
        m_ShadowCube = NewRenderer(cube, NewMaterial(m_Lambert, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f)),
                                   Vector3f(0.0f, -0.45f, 1.0f))
                           .QueryComponent<MeshRenderer>();
        // A spot light stands up and left of the cube, looking down to the right.
        const bool directional = lightType == kLightDirectional;
        Light& sun = NewLight(lightType, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f),
                              directional ? Vector3f::zero : Vector3f(-2.0f, 2.5f, 1.0f), 10.0f);
        Transform& transform = *sun.GetGameObject().QueryTransform();
        Quaternionf rotation;
        // The sun moves 1.33 to the right per unit of fall. The local light at (-2, 2.5, 1) has
        // its axis 45 degrees down: its ray over the cube's top right edge meets the floor near x
        // = 1.5, so kShadowedFloor at x = 1.1 is in shadow for both.
        EXPECT_TRUE(LookRotation(directional ? Vector3f(0.8f, -0.6f, 0.0f) : Vector3f(1.0f, -1.0f, 0.0f),
                                 Vector3f(0.0f, 1.0f, 0.0f), rotation));
        transform.SetRotation(rotation);
        SharedLightData& data = const_cast<SharedLightData&>(sun.GetLightData());
        data.SetTransform(transform);
        data.m_Shadows.m_Type = shadowType;
        data.m_Shadows.m_Resolution = 3;
        // Half of it, 60 degrees, is the cone around the 45 degree axis. Seen from the spot light,
        // kLitFloor is about 38 degrees off that axis and so inside the cone; a much narrower
        // angle would leave it dark.
        data.m_SpotAngle = 120.0f;
        // Comes last, after the transform, the shadow settings and the angle are all in place, as
        // in BuildScene.
        sun.Precalc();
        return sun;
    }
    // Scales the viewport position, 0 to 1 with y upwards, to a pixel and cuts off the fraction;
    // PixelAt's rows run upwards too, so nothing is flipped. The point must be inside the view: a
    // viewport coordinate of 1.0 would give kTarget, one past the last pixel. Nothing checks that
    // the point is not hidden behind something else.
    Pixel FramePixel(const std::vector<uint8_t>& frame, const Vector3f& world)
    {
        const Vector3f viewport = m_Camera->WorldToViewportPoint(world);
        return PixelAt(frame, int32_t(viewport.x * kTarget), int32_t(viewport.y * kTarget));
    }
    // The target is filled with magenta first, so a frame that never reaches it shows.
    std::vector<uint8_t> RenderFrame(int32_t path)
    {
        RenderTexture::SetActive(m_Target);
        Device().SetViewport(GfxRect{0, 0, kTarget, kTarget});
        const float magenta[4] = {1.0f, 0.0f, 1.0f, 1.0f};
        // Colour, depth and stencil are all reset, the depth to the far plane, so nothing of the
        // last frame can influence this one even when the camera itself clears little.
        ClearRenderTarget(kGfxClearAll, magenta, 1.0f, 0);
        m_Camera->SetRenderingPath(path);
        m_Camera->StandaloneRender(CameraManager::kManagerRenderFlags);
        // The camera's render may end with another target active, and CaptureScreenshot reads the
        // active one, so m_Target is made active again before the read.
        RenderTexture::SetActive(m_Target);
        std::vector<uint8_t> rgba(size_t(kTarget) * kTarget * 4);
        EXPECT_TRUE(Device().CaptureScreenshot(0, 0, kTarget, kTarget, rgba.data()));
        return rgba;
    }
    // A pixel of the floor in front of the objects, rows counted from the bottom.
    static Pixel FloorPixel(const std::vector<uint8_t>& frame)
    {
        const size_t at = 4 * (size_t(18) * kTarget + kTarget / 2);
        return {frame[at], frame[at + 1], frame[at + 2], 255};
    }
    // Averages over the red, green and blue bytes, skipping alpha, in levels of 0 to 255. If one
    // pixel differs by 9 in red alone, that pixel's mean is 9 / 3 = 3. The average allows small
    // differences at edges but can also hide a small region that is wrong, so callers check single
    // pixels as well. Empty input gives 0.
    static double MeanAbsoluteDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
    {
        double sum = 0.0;
        size_t count = 0;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i)
            if (i % 4 != 3)
            {
                sum += std::abs(int32_t(a[i]) - int32_t(b[i]));
                ++count;
            }
        return count ? sum / double(count) : 0.0;
    }

    // A local light's shadow on both deferred paths: the spot compares against its map, the point
    // light against the distances its cube keeps.
    void ExpectLocalLightShadowsTheFloor(int32_t lightType)
    {
        BuildShadowScene(nullptr, 1, lightType);
        for (const int32_t path : {Camera::kRenderPathDeferredShading, Camera::kRenderPathLightPrePass})
        {
            SCOPED_TRACE(path);
            UseShadows(0, false);
            const std::vector<uint8_t> unshadowed = RenderFrame(path);
            UseShadows(1, false);
            // The device's counter goes on from frame to frame, so only the difference across one
            // frame says that casters were drawn.
            const int32_t castersBefore = Device().GetFrameStats().shadowCasters;
            const std::vector<uint8_t> shadowed = RenderFrame(path);
            EXPECT_GT(Device().GetFrameStats().shadowCasters, castersBefore) << "the light's map is drawn";
            const Pixel lit = FramePixel(unshadowed, kLitFloor);
            const Pixel inShadow = FramePixel(unshadowed, kShadowedFloor);
            // A local light is not equally bright at both floor points. The shadowed point is
            // therefore compared with itself in the unshadowed frame, after a check that enough
            // light reaches it there for a drop to 0.4 to mean something.
            EXPECT_GT(Luminance(inShadow), 0.3f * Luminance(lit)) << "the light reaches it";
            EXPECT_LE(Luminance(FramePixel(shadowed, kShadowedFloor)), 0.4f * Luminance(inShadow));
            ExpectPixelNear(FramePixel(shadowed, kLitFloor), lit, 2);
            // A count of 0 shows that the loop returned its G-buffer, light buffer and shadow map
            // to the pool; a leak on the first path would fail before the second one runs.
            EXPECT_EQ(GetTemporaryRenderTexturePool()->GetLentCount(), 0u);
        }
    }

    // The forward Lambert with the "RenderType" tag the depth-normals replacement matches, and no
    // pass of either deferred path.
    static Shader* CompileForwardOnlyLambert()
    {
        std::string text = LambertShaderText();
        const std::string subShader = " SubShader {\n";
        // The tag goes right behind the line that opens the sub-shader. The search text must match
        // the spelling in LambertShaderText, spaces and line break included, because the result of
        // find is used without a check.
        text.insert(text.find(subShader) + subShader.size(), "  Tags { \"RenderType\" = \"Opaque\" }\n");
        Shader* shader = CompileShader(text);
        // Negative indices show that neither deferred path can take the shader, so its objects
        // have to come back in the forward list.
        EXPECT_LT(shader->GetRuntimeShader()->GetPathSubShaderIndex(ShaderLang::kPassTypeDeferred), 0);
        EXPECT_LT(shader->GetRuntimeShader()->GetPathSubShaderIndex(ShaderLang::kPassTypeLightPrePass), 0);
        return shader;
    }

    GraphicsCaps m_SavedCaps;
    GraphicsSettings* m_Settings = nullptr;
    Shader* m_Lambert = nullptr;
    Material* m_FloorMaterial = nullptr;
    // Holds one reference to each buffer until TearDown. Buffers attached to a light's own lists
    // are kept here too.
    std::vector<RenderingCommandBuffer*> m_Buffers;
    MeshRenderer* m_ShadowCube = nullptr;
};

// A VR device that renders no stereo pair and records what the render loops hand it.
class LoopHooksVRDevice final : public VRDeviceDouble
{
public:
    // Counts calls only. The matrices and ambient colours below are copied, so they can be
    // compared after the frame is over.
    void AfterDepthTexture(Camera&) override { ++depthTextures; }
    void SetBasePassViewMatrix(const Matrix4x4f& worldToCamera) override { basePassViews.push_back(worldToCamera); }
    void SetForwardAmbient(const ColorRGBAf& ambient) override { ambients.push_back(ambient); }

    int32_t depthTextures = 0;
    std::vector<Matrix4x4f> basePassViews;
    std::vector<ColorRGBAf> ambients;
};

// The same fixture with the device at OpenGL ES 2.0's level (renderer 8) on a context asked for
// OpenGL ES 2 (Mesa answers with its latest, so the programs compile as before): what differs is
// what the loops do for the level.
class LightPrepassGLES2Test : public DeferredShadingLoopGLESTest
{
protected:
    // Runs after the base class's constructor and before SetUp, which reads the value to decide
    // which formats to demand.
    LightPrepassGLES2Test() { m_RenderingAPI = 2; }
    // GoogleTest calls this once before the suite's first test, so its tests share one context,
    // asked for with version 2.
    static void SetUpTestSuite() { s_Context = new glestest::PlatformContext(2); }
    // The pool from now on, until the fixture ends, without textures of the format.
    void RemoveFromPool(int32_t colorFormat)
    {
        GetTemporaryRenderTexturePool()->DestroyAll();
        DestroyTemporaryRenderTexturePool();
        // The new pool is built on this wrapper by reference, so the wrapper has to stay alive as
        // long as the pool does; the member keeps it beyond the end of this function.
        m_Refusing = std::make_unique<RenderTexturesWithoutFormat>(GetPooledRenderTextures(), colorFormat);
        CreateTemporaryRenderTexturePool(*m_Refusing);
    }
    void TearDown() override
    {
        // The order matters: the base TearDown destroys the pool, and only then may the texture
        // source it draws from be released.
        DeferredShadingLoopGLESTest::TearDown();
        m_Refusing.reset();
    }

    std::unique_ptr<RenderTexturesWithoutFormat> m_Refusing;
};
} // namespace

TEST_F(DeferredShadingLoopGLESTest, TheLitSceneDrawnDeferredMatchesTheForwardPathInLDRAndHDR)
{
    UseQuality(4);
    BuildScene();
    // These are attached before both kinds of frame are drawn, so the forward frame would record
    // them too if its loop ran a deferred event.
    RecordEvents({kCameraEventBeforeGBuffer, kCameraEventBeforeLighting, kCameraEventBeforeFinalPass,
                  kCameraEventAfterFinalPass});
    for (const bool hdr : {false, true})
    {
        SCOPED_TRACE(hdr ? "HDR" : "LDR");
        m_Camera->SetHDR(hdr);
        // The forward frame is the reference and comes first; the event list must still be empty
        // after it, which holds for the second round only because the list is cleared at the end
        // of the first.
        const std::vector<uint8_t> forward = RenderFrame(Camera::kRenderPathForward);
        EXPECT_TRUE(g_DeferredLoopEvents.empty()) << "the forward path runs no deferred event";
        const std::vector<uint8_t> deferred = RenderFrame(Camera::kRenderPathDeferredShading);
        EXPECT_EQ(m_Camera->IsUsingHDR(), hdr);
        EXPECT_TRUE(FiredEvent(kCameraEventBeforeGBuffer) && FiredEvent(kCameraEventBeforeLighting));
        // HDR takes three temporaries: the camera's own target is G-buffer 3.
        EXPECT_EQ(g_GBufferSlotsFilled, (std::vector<bool>{true, true, true, !hdr}));
        // HDR has no final pass, yet both of its events fire.
        EXPECT_TRUE(FiredEvent(kCameraEventBeforeFinalPass) && FiredEvent(kCameraEventAfterFinalPass));
        // A mean difference under 3 of 255 levels allows for the rounding of normals and light in
        // the G-buffer. A missing light or object would exceed it or show in the floor check
        // below.
        EXPECT_LT(MeanAbsoluteDifference(forward, deferred), 3.0);
        EXPECT_NE(FloorPixel(deferred), kBackground) << "the floor is drawn";
        g_DeferredLoopEvents.clear();
    }
}

TEST_F(DeferredShadingLoopGLESTest, TheLitSceneDrawnDeferredMatchesTheGolden)
{
    UseQuality(4);
    BuildScene();
    std::vector<uint8_t> frame = RenderFrame(Camera::kRenderPathDeferredShading);
    // The read-back starts with the bottom row and the golden image with the top one, hence the
    // flip.
    ExpectMatchesGolden("DeferredScene", FlipRows(frame.data(), kTarget, kTarget).data(), kTarget, kTarget);
}

TEST_F(DeferredShadingLoopGLESTest, AnEmptyOpaqueListStillRunsTheGBufferAndTheLightsOverTheBackground)
{
    NewLight(kLightPoint, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), Vector3f(0.0f, 0.0f, -1.0f), 4.0f);
    RecordEvents({kCameraEventBeforeGBuffer, kCameraEventAfterGBuffer, kCameraEventBeforeLighting,
                  kCameraEventAfterLighting});
    const std::vector<uint8_t> frame = RenderFrame(Camera::kRenderPathDeferredShading);
    // The exact list, not just membership: with no object to draw, the four events must still fire
    // once each and in this order.
    EXPECT_EQ(g_DeferredLoopEvents, (std::vector<int32_t>{kCameraEventBeforeGBuffer, kCameraEventAfterGBuffer,
                                                    kCameraEventBeforeLighting, kCameraEventAfterLighting}));
    ExpectPixelNear(Pixel{frame[0], frame[1], frame[2], frame[3]}, kBackground);
}

TEST_F(DeferredShadingLoopGLESTest, AShaderWithoutADeferredPassIsDrawnByTheForwardLoopAfterTheGBuffer)
{
    UseQuality(4);
    Material& forwardOnly = NewMaterial(CompileShader(LambertShaderText()), ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
    NewRenderer(NewCube(), forwardOnly, Vector3f(-0.8f, 0.0f, 0.0f));
    NewRenderer(NewCube(), NewMaterial(m_Lambert, ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f)), Vector3f(0.8f, 0.0f, 0.0f));
    NewLight(kLightDirectional, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), Vector3f::zero);
    RecordEvents({kCameraEventBeforeForwardOpaque});
    const std::vector<uint8_t> forward = RenderFrame(Camera::kRenderPathForward);
    // The forward frame fires BeforeForwardOpaque too. Without this clear the check after the
    // deferred frame would pass on the forward one's entry.
    g_DeferredLoopEvents.clear();
    const std::vector<uint8_t> deferred = RenderFrame(Camera::kRenderPathDeferredShading);
    EXPECT_TRUE(FiredEvent(kCameraEventBeforeForwardOpaque));
    EXPECT_LT(MeanAbsoluteDifference(forward, deferred), 3.0);
    // Ten pixels left of the centre in the middle row, on the front of the left cube, which spans
    // x = -1.3 to -0.3. The byte at this offset is red.
    const size_t left = 4 * (size_t(kTarget / 2) * kTarget + size_t(kTarget / 2 - 10));
    EXPECT_GT(deferred[left], 200) << "the forward-only cube is drawn red";
}

TEST_F(DeferredShadingLoopGLESTest, WithoutAPoolTheCameraWarnsOnceAndRendersForward)
{
    UseQuality(4);
    BuildScene();
    GetTemporaryRenderTexturePool()->DestroyAll();
    // From here on the camera can get no temporary texture. TearDown copes with the missing pool.
    DestroyTemporaryRenderTexturePool();
    RecordEvents({kCameraEventBeforeGBuffer, kCameraEventBeforeForwardOpaque});
    // The G-buffer, and the pre-pass's "Deferred NormalsSpec".
    for (const int32_t path : {Camera::kRenderPathDeferredShading, Camera::kRenderPathLightPrePass})
    {
        SCOPED_TRACE(path);
        // The warning is given once until this reset, so without it the second path would be
        // silent and its count 0 instead of 1.
        ResetDeferredShadingMaterial();
        g_DeferredLoopEvents.clear();
        LogCapture log;
        const std::vector<uint8_t> first = RenderFrame(path);
        const std::vector<uint8_t> second = RenderFrame(path);
        // Counted over two frames that both fail: the second failure must not log again.
        EXPECT_EQ(log.CountMessage("Failed to create RenderTexture with format 0"), 1u);
        EXPECT_FALSE(FiredEvent(kCameraEventBeforeGBuffer));
        EXPECT_TRUE(FiredEvent(kCameraEventBeforeForwardOpaque));
        // Both frames take the fallback, so they must agree byte for byte; anything left over by
        // the first failed attempt would show here.
        EXPECT_EQ(first, second);
        // The forward loop cleared the target and drew the scene (the cull made no per-object light
        // lists for the deferred paths, so the objects are lit by the main light alone).
        for (size_t i = 0; i < first.size(); i += 4)
            ASSERT_FALSE(first[i] == 255 && first[i + 1] == 0 && first[i + 2] == 255) << "pixel " << i / 4 << " not drawn";
        EXPECT_NE(FloorPixel(first), kBackground);
    }
}

TEST_F(DeferredShadingLoopGLESTest, TheContentToolsVolumeMeshesHaveTheShapesTheLightAndProbePassesAssume)
{
    struct Case
    {
        const char* name;
        // The least distance of a face plane from the origin, and how far the corners may reach.
        float nearestFaceAtLeast;
        float farthestCornerAtMost;
    };
    // A volume must enclose the shape it stands for, so its faces may not cut inside the unit
    // sphere. A regular icosahedron with face planes at distance 1 has its corners at about
    // 1.2584. The finer icosphere fits closer, within 1.03. The cube of side 1 has faces at 0.5
    // and corners at half the square root of 3, about 0.8660.
    const Case cases[] = {
        {"icosahedron.fbx", 1.0f, 1.2585f},
        {"icosphere.fbx", 1.0f, 1.03f},
        {"Cube.fbx", 0.5f, 0.8661f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Mesh* mesh = dynamic_cast<Mesh*>(GetBuiltinResources()->GetResource(kClassID_Mesh, c.name));
        ASSERT_NE(mesh, nullptr);
        std::vector<Vector3f> positions(mesh->GetVertexCount());
        mesh->GetVertices(positions.data());
        std::vector<uint32_t> indices;
        mesh->GetIndices(indices, 0);
        ASSERT_FALSE(indices.empty());
        float nearest = 1e9f, farthest = 0.0f;
        for (size_t i = 0; i + 2 < indices.size(); i += 3)
        {
            const Vector3f& a = positions[indices[i]];
            // The cross product of two edges follows the winding, so the dot product with a corner
            // is both the sign test for outward faces and the distance of the face's plane from
            // the origin.
            const Vector3f normal = Normalize(Cross(positions[indices[i + 1]] - a, positions[indices[i + 2]] - a));
            // Faces wind outwards: the normal points away from the centre.
            EXPECT_GT(Dot(normal, a), 0.0f) << "face " << i / 3;
            nearest = std::min(nearest, Dot(normal, a));
        }
        for (const Vector3f& p : positions)
            farthest = std::max(farthest, Magnitude(p));
        EXPECT_GE(nearest, c.nearestFaceAtLeast - 1e-5f);
        EXPECT_LE(farthest, c.farthestCornerAtMost);
    }
    const Mesh* pyramid = dynamic_cast<Mesh*>(GetBuiltinResources()->GetResource(kClassID_Mesh, "pyramid.fbx"));
    ASSERT_NE(pyramid, nullptr);
    std::vector<Vector3f> corners(pyramid->GetVertexCount());
    pyramid->GetVertices(corners.data());
    // The tip is at the origin and the square base, 2 wide, at z = 1. The order of the corners is
    // compared as well as their positions.
    EXPECT_EQ(corners, (std::vector<Vector3f>{{0, 0, 0}, {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}}));
}

TEST_F(DeferredShadingLoopGLESTest, TheReflectionsBufferHoldsTheDefaultReflectionAndProbesBlendOverObjectPixelsOnly)
{
    UseQuality(4);
    BuildScene();
    ASSERT_NE(m_Settings->GetBuiltinShaderSettings(GraphicsSettings::kDeferredReflections).shader.Dereference(), nullptr);
    SetDefaultReflection(ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f));
    RecordEvents({kCameraEventAfterGBuffer, kCameraEventBeforeReflections, kCameraEventBeforeLighting});
    // The capture callback also records its event, so AfterReflections still appears in its place
    // in the list below although it is registered separately.
    RecordEvents({kCameraEventAfterReflections}, &CaptureReflectionsBuffer);
    // The default reflection (0.2, 0.4, 0.6) times 255.
    const Pixel defaultReflection = {51, 102, 153, 255};

    RenderFrame(Camera::kRenderPathDeferredShading);
    EXPECT_EQ(g_DeferredLoopEvents, (std::vector<int32_t>{kCameraEventAfterGBuffer, kCameraEventBeforeReflections,
                                                    kCameraEventAfterReflections, kCameraEventBeforeLighting}));
    ASSERT_EQ(g_ReflectionsBuffer.size(), size_t(kTarget) * kTarget * 4);
    // No probes: the default pass alone wrote every pixel, background and objects alike.
    ExpectPixelNear(PixelAt(g_ReflectionsBuffer, 0, kTarget - 1), defaultReflection, 2);
    ExpectPixelNear(FloorPixel(g_ReflectionsBuffer), defaultReflection, 2);
    ExpectPixelNear(PixelAt(g_ReflectionsBuffer, kTarget / 2, kTarget / 2), defaultReflection, 2);

    // A red probe boxing the sphere, wholly inside the depth range: marked, then blended over it.
    Kolvi::GameObject& holder = CreateGameObject("Probe", {"Transform", "ReflectionProbe"});
    holder.QueryTransform()->SetPosition(Vector3f(0.9f, -0.4f, 0.3f));
    ReflectionProbe& probe = *holder.QueryComponent<ReflectionProbe>();
    probe.m_Mode = ReflectionProbe::kModeCustom;
    probe.m_CustomBakedTexture = PPtr<Texture>(NewSolidCube(ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f)).GetInstanceID());
    // Reaches 0.6 from the probe's position, so downwards to y = -1.0: the floor right under the
    // sphere, at -0.95, is inside too and may turn red. The floor pixel checked below is in front
    // of the box.
    probe.m_BoxSize = Vector3f(1.2f, 1.2f, 1.2f);
    probe.m_BlendDistance = 0.0f;
    ASSERT_TRUE(GetReflectionProbes()->IsListed(probe));
    g_DeferredLoopEvents.clear();
    RenderFrame(Camera::kRenderPathDeferredShading);
    size_t red = 0;
    // Counts nearly pure red only, so pixels where the probe is mixed with the default reflection
    // are left out. The lower limit shows that the probe was drawn, the upper one that it did not
    // spill over the whole picture.
    for (size_t i = 0; i < g_ReflectionsBuffer.size(); i += 4)
        if (g_ReflectionsBuffer[i] > 240 && g_ReflectionsBuffer[i + 1] < 15 && g_ReflectionsBuffer[i + 2] < 15)
            ++red;
    EXPECT_GT(red, size_t(100)) << "the sphere's pixels take the probe";
    EXPECT_LT(red, size_t(kTarget) * kTarget / 4) << "only pixels whose surface lies in the box";
    ExpectPixelNear(PixelAt(g_ReflectionsBuffer, 0, kTarget - 1), defaultReflection, 2);
    ExpectPixelNear(FloorPixel(g_ReflectionsBuffer), defaultReflection, 2);
}

TEST_F(DeferredShadingLoopGLESTest, TheCompositeAddsTheSpecularScaledReflectionToTheLightInLDRAndHDR)
{
    UseQuality(4);
    BuildScene();
    // The floor reflects half of the default reflection.
    m_FloorMaterial->SetColor(PropertyNameToId("_SpecColor"), ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f));
    SetDefaultReflection(ColorRGBAf(0.1f, 0.2f, 0.3f, 1.0f));
    for (const bool hdr : {false, true})
    {
        SCOPED_TRACE(hdr ? "HDR" : "LDR");
        m_Camera->SetHDR(hdr);
        SetReflectionsMode(0);
        // The same scene with the pass off gives the light alone, so the difference to the next
        // frame is the composite's contribution and nothing else.
        const std::vector<uint8_t> unreflected = RenderFrame(Camera::kRenderPathDeferredShading);
        SetReflectionsMode(1);
        const std::vector<uint8_t> reflected = RenderFrame(Camera::kRenderPathDeferredShading);
        const Pixel before = FloorPixel(unreflected), after = FloorPixel(reflected);
        // The red point light saturates the floor's red; green and blue have room.
        ASSERT_LT(std::max(before[1], before[2]), 200) << "room above the floor's light";
        // Specular 0.5 times the reflection (0.1, 0.2, 0.3) times 255 is 12.75, 25.5 and 38.25,
        // rounded to 13, 26 and 38. Red is clamped because it may already be full; green and blue
        // stay below 200 before the addition, so they need no clamp.
        const Pixel expected = {uint8_t(std::min(255, before[0] + 13)), uint8_t(before[1] + 26), uint8_t(before[2] + 38), 255};
        ExpectPixelNear(after, expected, 4);
        // The background has no specular and must come out the same with the pass on and off.
        ExpectPixelNear(PixelAt(reflected, 0, kTarget - 1), PixelAt(unreflected, 0, kTarget - 1), 2);
    }
}

TEST_F(DeferredShadingLoopGLESTest, WithoutAReflectionsTextureTheEventsStaySilentAndTheCompositeStillRuns)
{
    // Fetched through the settings, so it also shows that the reflections are on by default. The
    // two functions are then called directly, without rendering a frame.
    Material* material = GetDeferredReflectionsMaterial();
    ASSERT_NE(material, nullptr);
    GetTemporaryRenderTexturePool()->DestroyAll();
    DestroyTemporaryRenderTexturePool();
    RecordEvents({kCameraEventBeforeReflections, kCameraEventAfterReflections});
    LogCapture log;
    RenderLoop& loop = m_Camera->GetRenderLoop();
    EXPECT_EQ(RenderDeferredReflections(loop, *material, *m_Target), nullptr);
    EXPECT_EQ(log.CountMessage("Failed to create RenderTexture with format 8"), 1u);
    EXPECT_TRUE(g_DeferredLoopEvents.empty());
    EXPECT_EQ(GetLoopTexture(loop, 14), nullptr);

    const int32_t srcBlend = PropertyNameToId("_SrcBlend"), dstBlend = PropertyNameToId("_DstBlend");
    // A value the composite is not expected to choose, so finding 2 afterwards proves that the
    // call set the factor itself.
    material->SetFloat(srcBlend, 5.0f);
    // The reflections buffer is null here, as the failed pass above returned it. The composite has
    // to accept that and still set up its blending.
    CompositeDeferredReflections(loop, *material, nullptr, *m_Target, *m_Target);
    // An LDR camera multiplies the encoded light.
    EXPECT_EQ(material->GetFloat(srcBlend), 2.0f);
    EXPECT_EQ(material->GetFloat(dstBlend), 0.0f);
}

TEST_F(DeferredShadingLoopGLESTest, ClearFlagsNothingClearsOnlyTheGBufferColourAndKeepsTheTargetsDepth)
{
    UseQuality(4);
    BuildScene();
    // The target's depth at the near plane hides every object unless the G-buffer clears it.
    const auto renderOverNearDepth = [this](uint32_t clearFlags) {
        m_Camera->SetClearFlags(clearFlags);
        RenderTexture::SetActive(m_Target);
        Device().SetViewport(GfxRect{0, 0, kTarget, kTarget});
        const float magenta[4] = {1.0f, 0.0f, 1.0f, 1.0f};
        ClearRenderTarget(kGfxClearAll, magenta, 0.0f, 0);
        m_Camera->SetRenderingPath(Camera::kRenderPathDeferredShading);
        m_Camera->StandaloneRender(CameraManager::kManagerRenderFlags);
        RenderTexture::SetActive(m_Target);
        std::vector<uint8_t> rgba(size_t(kTarget) * kTarget * 4);
        EXPECT_TRUE(Device().CaptureScreenshot(0, 0, kTarget, kTarget, rgba.data()));
        return rgba;
    };
    // With flags 4 the depth of 0 stays, so no fragment passes the depth test and no pixel is
    // marked as an object. The final pass then has nothing to write, and the magenta remains.
    const std::vector<uint8_t> kept = renderOverNearDepth(4);
    for (size_t i = 0; i < kept.size(); i += 4)
        ASSERT_TRUE(kept[i] == 255 && kept[i + 1] == 0 && kept[i + 2] == 255)
            << "pixel " << i / 4 << ": nothing passes the kept depth and the target's colour is not cleared";
    const std::vector<uint8_t> cleared = renderOverNearDepth(2);
    EXPECT_NE(FloorPixel(cleared), (Pixel{255, 0, 255, 255})) << "a solid-colour clear clears the depth too";
    ExpectPixelNear(PixelAt(cleared, 0, kTarget - 1), kBackground);
}

TEST_F(DeferredShadingLoopGLESTest, TheLitSceneThroughTheLightPrepassMatchesTheForwardPathInLDRAndHDR)
{
    UseQuality(4);
    BuildScene();
    RecordEvents({kCameraEventBeforeGBuffer, kCameraEventBeforeLighting, kCameraEventBeforeFinalPass});
    for (const bool hdr : {false, true})
    {
        SCOPED_TRACE(hdr ? "HDR" : "LDR");
        m_Camera->SetHDR(hdr);
        const std::vector<uint8_t> forward = RenderFrame(Camera::kRenderPathForward);
        const std::vector<uint8_t> prepass = RenderFrame(Camera::kRenderPathLightPrePass);
        // The exact list for one pre-pass frame. The forward frame before it must have added
        // nothing, which this comparison covers too.
        EXPECT_EQ(g_DeferredLoopEvents, (std::vector<int32_t>{kCameraEventBeforeGBuffer, kCameraEventBeforeLighting,
                                                        kCameraEventBeforeFinalPass}));
        EXPECT_LT(MeanAbsoluteDifference(forward, prepass), 3.0);
        EXPECT_NE(FloorPixel(prepass), kBackground) << "the floor is drawn";
        g_DeferredLoopEvents.clear();
    }
}

TEST_F(DeferredShadingLoopGLESTest, WithoutLightsThePrepassReadsASixteenSquareFakeLightBufferOfNoLight)
{
    NewRenderer(NewCube(), NewMaterial(m_Lambert, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f)), Vector3f::zero);
    RecordEvents({kCameraEventAfterLighting}, &CaptureLightBuffer);
    for (const bool hdr : {false, true})
    {
        SCOPED_TRACE(hdr ? "HDR" : "LDR");
        m_Camera->SetHDR(hdr);
        // Emptied before the frame, so the name checked below must come from this frame's capture
        // and not from the round before.
        g_LightBufferName.clear();
        RenderFrame(Camera::kRenderPathLightPrePass);
        EXPECT_EQ(g_LightBufferName, "Fake Light Buffer");
        EXPECT_EQ(g_LightBufferWidth, 16);
        // No light is 1 in the LDR encoding, where light darkens the buffer, and 0 in HDR, where
        // it adds up.
        const uint8_t none = hdr ? 0 : 255;
        ExpectPixelNear(g_LightBufferPixel, Pixel{none, none, none, none});
    }
}

TEST_F(DeferredShadingLoopGLESTest, WithoutThePrepassLightingShaderTheFinalPassReadsNoLightInLDRAndHDR)
{
    NewRenderer(NewCube(), NewMaterial(m_Lambert, ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f)), Vector3f::zero);
    NewLight(kLightDirectional, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), Vector3f::zero);
    // Taken while the lighting shader is still in place, as the reference for how bright the cube
    // is with its light.
    const std::vector<uint8_t> lit = RenderFrame(Camera::kRenderPathLightPrePass);
    m_Settings->GetBuiltinShaderSettings(GraphicsSettings::kLegacyDeferred).shader = PPtr<Shader>();
    // The material is held across frames, so taking the shader out of the settings is followed by
    // a reset to make the loop forget the one it already has.
    ResetDeferredShadingMaterial();
    // The fixture's device came after the texture classes' start-up, which makes the built-in black.
    InitializeBuiltinTextures();
    ASSERT_TRUE(GetWhiteTexture() && GetBlackTexture());
    RecordEvents({kCameraEventBeforeLighting, kCameraEventAfterLighting});
    RecordEvents({kCameraEventBeforeFinalPass}, &CaptureFinalPassLightBuffer);
    const size_t centre = 4 * (size_t(kTarget / 2) * kTarget + kTarget / 2);
    for (const bool hdr : {false, true})
    {
        SCOPED_TRACE(hdr ? "HDR" : "LDR");
        m_Camera->SetHDR(hdr);
        g_DeferredLoopEvents.clear();
        g_FinalPassLightBuffer = 0;
        const std::vector<uint8_t> unlit = RenderFrame(Camera::kRenderPathLightPrePass);
        EXPECT_EQ(GetLegacyDeferredMaterial(), nullptr);
        // No material: the light pass returns at once, without its events, a light buffer or the
        // substitute, and "_LightBuffer" is white for LDR, black for HDR: no light in either encoding.
        EXPECT_EQ(g_DeferredLoopEvents, std::vector<int32_t>{kCameraEventBeforeFinalPass});
        EXPECT_FALSE(g_LightSlotFilled);
        EXPECT_EQ(g_FinalPassLightBuffer, (hdr ? GetBlackTexture() : GetWhiteTexture())->GetTextureID());
        // The byte after the centre pixel's first is green. The difference is taken as signed
        // integers, so a brighter unlit frame fails instead of wrapping round.
        EXPECT_GT(int32_t(lit[centre + 1]) - int32_t(unlit[centre + 1]), 30) << "the light is gone";
        ExpectPixelNear(Pixel{unlit[centre], unlit[centre + 1], unlit[centre + 2], 255}, Pixel{0, 0, 0, 255}, 3);
    }
}

TEST_F(DeferredShadingLoopGLESTest, AOnePassPrepassLightingShaderIsRefusedAndTheMaterialKept)
{
    NewRenderer(NewCube(), NewMaterial(m_Lambert, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f)), Vector3f::zero);
    // One ordinary frame, so that the material exists with the built-in shader before the settings
    // change.
    RenderFrame(Camera::kRenderPathLightPrePass);
    Material* kept = GetLegacyDeferredMaterial();
    ASSERT_NE(kept, nullptr);
    const Shader* builtin = kept->GetShader();
    Shader* single = CompileShader("Shader \"Test/OnePass\" { SubShader { Pass {\n  " +
                                   ProgramPair(LambertAddProgram()) + " } } }");
    ASSERT_NE(single, nullptr);
    m_Settings->GetBuiltinShaderSettings(GraphicsSettings::kLegacyDeferred).shader = PPtr<Shader>(single->GetInstanceID());
    LogCapture log;
    // Pointer equality: the refused shader neither replaces the material nor makes the function
    // return null. The check on its shader below shows that the material was not altered either.
    EXPECT_EQ(GetLegacyDeferredMaterial(), kept);
    EXPECT_EQ(log.CountMessage("This custom render path shader needs to have at least 2 passes."), 1u);
    EXPECT_EQ(kept->GetShader(), builtin);
}

TEST_F(DeferredShadingLoopGLESTest, TheLightPassShadowsTheFloorUnderTheCubeOnBothDeferredPaths)
{
    BuildShadowScene();
    // The scene is built once; only the quality settings change between frames, so the shadowed
    // and unshadowed pictures differ by nothing but the shadow.
    for (const int32_t path : {Camera::kRenderPathDeferredShading, Camera::kRenderPathLightPrePass})
        for (const bool screenSpace : {false, true})
        {
            SCOPED_TRACE(testing::Message() << "path " << path << (screenSpace ? ", screen space" : ""));
            UseShadows(0, screenSpace);
            const std::vector<uint8_t> unshadowed = RenderFrame(path);
            UseShadows(1, screenSpace);
            const int32_t castersBefore = Device().GetFrameStats().shadowCasters;
            const std::vector<uint8_t> shadowed = RenderFrame(path);
            EXPECT_GT(Device().GetFrameStats().shadowCasters, castersBefore) << "the sun's map is drawn";
            const Pixel lit = FramePixel(unshadowed, kLitFloor);
            // A directional light falls on both floor points alike, so the two must be about
            // equally bright before the shadow is switched on. That is why the shadowed point may
            // be compared with the lit one below.
            EXPECT_GT(Luminance(FramePixel(unshadowed, kShadowedFloor)), 0.8f * Luminance(lit));
            EXPECT_LE(Luminance(FramePixel(shadowed, kShadowedFloor)), 0.4f * Luminance(lit));
            ExpectPixelNear(FramePixel(shadowed, kLitFloor), lit, 2);
            // The map and its mask went back to the pool; the camera's cache is empty again.
            EXPECT_EQ(GetTemporaryRenderTexturePool()->GetLentCount(), 0u);
            EXPECT_EQ(m_Camera->GetShadowCache().GetCount(), 0u);
        }
}

TEST_F(DeferredShadingLoopGLESTest, AForwardOnlyReceiverWidensTheBoundsAndReadsTheMaskTheLightPassCached)
{
    // The floor has no deferred pass: the forward loop draws it after the lights.
    Shader* forwardOnly = CompileShader(ShadowedLambertShaderText());
    ASSERT_NE(forwardOnly, nullptr);
    BuildShadowScene(forwardOnly);
    // The floor alone receives: the receiver bounds the shadow map is fitted to are its own,
    // widened by the G-buffer pass as it hands the floor to the forward list.
    m_ShadowCube->m_ReceiveShadows = false;
    // Renders one frame and returns how many casters were drawn in it, as the change in the
    // device's running counter. The picture comes back through the second argument.
    const auto castersOfFrame = [this](bool screenSpace, std::vector<uint8_t>& frame) {
        UseShadows(1, screenSpace);
        const int32_t before = Device().GetFrameStats().shadowCasters;
        frame = RenderFrame(Camera::kRenderPathDeferredShading);
        return Device().GetFrameStats().shadowCasters - before;
    };
    std::vector<uint8_t> cached, redrawn;
    const int32_t castersCached = castersOfFrame(true, cached);
    // Without screen-space shadows the forward loop samples the map itself: the light pass keeps
    // nothing, and the forward loop draws the sun's map again.
    const int32_t castersRedrawn = castersOfFrame(false, redrawn);
    EXPECT_GT(castersCached, 0);
    // Twice the same number: the light pass draws the map once and the forward loop once more.
    // With the cached mask a single drawing serves both.
    EXPECT_EQ(castersRedrawn, 2 * castersCached);
    UseShadows(0, true);
    const std::vector<uint8_t> unshadowed = RenderFrame(Camera::kRenderPathDeferredShading);
    const float lit = Luminance(FramePixel(unshadowed, kLitFloor));
    EXPECT_GT(Luminance(FramePixel(unshadowed, kShadowedFloor)), 0.8f * lit);
    // The floor's depth joined the camera's before the mask was collected, so the mask shadows it.
    EXPECT_LE(Luminance(FramePixel(cached, kShadowedFloor)), 0.4f * lit);
    EXPECT_LE(Luminance(FramePixel(redrawn, kShadowedFloor)), 0.4f * lit);
    EXPECT_EQ(GetTemporaryRenderTexturePool()->GetLentCount(), 0u);
    EXPECT_EQ(m_Camera->GetShadowCache().GetCount(), 0u) << "the camera clears its cache at the render's end";
}

TEST_F(DeferredShadingLoopGLESTest, TheScreenSpaceMaskKeepsItsClearColourWhereTheCollectionQuadDoesNotReach)
{
    Light& sun = BuildShadowScene();
    SharedLightData& data = const_cast<SharedLightData&>(sun.GetLightData());
    // These run from the light's own command buffer lists, not the camera's, so RecordEvents
    // cannot attach them. The callbacks ignore their argument, hence the 0.
    for (const auto& [event, callback] : {std::pair{kLightEventBeforeScreenspaceMask, &NarrowMaskViewport},
                                          std::pair{kLightEventAfterScreenspaceMask, &CaptureMask}})
    {
        m_Buffers.push_back(KV_NEW(RenderingCommandBuffer, RenderingCommandBuffer::kLabel, "Mask"));
        CommandBufferRecorder(*m_Buffers.back()).IssuePluginEvent(callback, 0);
        data.m_CommandBuffers.AddCommandBuffer(event, *m_Buffers.back());
    }
    UseShadows(1, true);
    g_Mask.clear();
    RenderFrame(Camera::kRenderPathDeferredShading);
    // Taken off the light before the assertions, because a fatal one leaves the body at once and
    // the narrowed viewport must not stay attached.
    data.m_CommandBuffers.RemoveAll();
    ASSERT_EQ(g_Mask.size(), size_t(kTarget) * kTarget * 4) << "the mask was collected";
    const int32_t row = kTarget / 2;
    // The right half keeps (1, 0, 1, 0) exactly, alpha included; the left half holds the collection.
    const size_t right = 4 * (size_t(row) * kTarget + size_t(kTarget * 3 / 4));
    EXPECT_EQ((std::vector<uint8_t>(g_Mask.begin() + right, g_Mask.begin() + right + 4)),
              (std::vector<uint8_t>{255, 0, 255, 0}));
    const size_t left = 4 * (size_t(row) * kTarget + size_t(kTarget / 4));
    EXPECT_NE((std::vector<uint8_t>(g_Mask.begin() + left, g_Mask.begin() + left + 4)),
              (std::vector<uint8_t>{255, 0, 255, 0}));
}

TEST_F(DeferredShadingLoopGLESTest, ShadowQualityOneDrawsASoftShadowedLightWithHardShadowKeywords)
{
    // Shadow type 2 asks for soft shadows on the light itself, so a missing soft keyword can only
    // come from the quality level.
    Light& sun = BuildShadowScene(nullptr, 2);
    RenderingCommandBuffer& buffer = *KV_NEW(RenderingCommandBuffer, RenderingCommandBuffer::kLabel, "Keywords");
    m_Buffers.push_back(&buffer);
    CommandBufferRecorder(buffer).IssuePluginEvent(&CaptureShadowKeywords, 0);
    const_cast<SharedLightData&>(sun.GetLightData()).m_CommandBuffers.AddCommandBuffer(kLightEventBeforeShadowMap, buffer);
    for (const int32_t quality : {1, 2})
    {
        SCOPED_TRACE(quality);
        UseShadows(quality, true);
        g_SoftKeywordAtShadowMap.clear();
        RenderFrame(Camera::kRenderPathDeferredShading);
        // One entry exactly, so the light's map must also be begun once per frame. The soft
        // keyword is on only when the quality level is 2.
        EXPECT_EQ(g_SoftKeywordAtShadowMap, std::vector<bool>{quality == 2});
    }
    const_cast<SharedLightData&>(sun.GetLightData()).m_CommandBuffers.RemoveAll();
}

TEST_F(DeferredShadingLoopGLESTest, AskedToTheLightPassesClearTheStencilForWhatTheCameraDrawsLater)
{
    UseQuality(4);
    NewRenderer(NewCube(), NewMaterial(m_Lambert, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f)), Vector3f::zero);
    NewLight(kLightDirectional, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), Vector3f::zero);
    // A transparent screen-filling square drawn green where the stencil is 0.
    Shader* stencilZero = CompileShader(
        "Shader \"Test/WhereStencilIsZero\" {\n Properties { _Color (\"Color\", Color) = (1, 1, 1, 1) }\n"
        " SubShader {\n  Tags { \"Queue\" = \"Transparent\" }\n"
        "  Pass { ZTest Always ZWrite Off Cull Off Stencil { Ref 0 Comp Equal }\n  " +
        ProgramPair("\n#ifdef VERTEX\nattribute vec4 _glesVertex;\nuniform mat4 glstate_matrix_mvp;\n"
                    "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n"
                    "#ifdef FRAGMENT\nuniform lowp vec4 _Color;\nvoid main() { gl_FragColor = _Color; }\n#endif\n") +
        "  }\n }\n}\n");
    ASSERT_NE(stencilZero, nullptr);
    NewRenderer(NewSquare(), NewMaterial(stencilZero, ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f)), Vector3f(0.0f, 0.0f, -2.0f))
        .QueryTransform()
        ->SetLocalScale(Vector3f(10.0f, 10.0f, 1.0f));
    const Pixel green = {0, 255, 0, 255};
    for (const int32_t path : {Camera::kRenderPathDeferredShading, Camera::kRenderPathLightPrePass})
        for (const bool clear : {false, true})
        {
            SCOPED_TRACE(testing::Message() << "path " << path << (clear ? ", cleared" : ""));
            m_Camera->SetClearStencilAfterLighting(clear);
            const std::vector<uint8_t> frame = RenderFrame(path);
            // The background's stencil is 0 either way.
            ExpectPixelNear(PixelAt(frame, 0, 0), green);
            // The cube covers the centre. Its pixels carry the object bit 0x80 from the G-buffer
            // or base pass, which keeps the square out unless the stencil was cleared.
            const Pixel centre = PixelAt(frame, kTarget / 2, kTarget / 2);
            if (clear)
                ExpectPixelNear(centre, green);
            else
                EXPECT_NE(centre, green) << "the cube's pixels keep their object bit";
        }
}


TEST_F(DeferredShadingLoopGLESTest, BothDeferredPathsCombineTheDepthNormalsTheForwardReplacementPassDraws)
{
    UseQuality(4);
    BuildScene();
    // Mode 2 is bit 1, which asks for the depth-normals texture.
    m_Camera->SetDepthTextureMode(2);
    RecordEvents({kCameraEventBeforeForwardOpaque}, &CaptureDepthNormals);
    // A point of the floor's top in front of the objects, and what the encoding keeps of it: the
    // view-space normal (looking down -z) and the distance along the view over the far plane.
    const Vector3f floorPoint(0.0f, -0.95f, -1.5f);
    const Vector3f viewport = m_Camera->WorldToViewportPoint(floorPoint);
    const int32_t x = int32_t(viewport.x * kTarget), y = int32_t(viewport.y * kTarget);
    const Matrix4x4f& worldToCamera = m_Camera->GetWorldToCameraMatrix();
    // The floor's up direction turned into view space, where the encoding keeps normals. It is
    // compared by dot product, so only the direction counts.
    const Vector3f normal = Normalize(worldToCamera.MultiplyVector3(Vector3f(0.0f, 1.0f, 0.0f)));
    // View space looks down -z, so the sign is turned to get a positive distance, and dividing by
    // the far plane brings it to 0 to 1 as stored.
    const float depth = -worldToCamera.MultiplyPoint3(floorPoint).z / m_Camera->GetFar();
    for (const int32_t path :
         {Camera::kRenderPathForward, Camera::kRenderPathDeferredShading, Camera::kRenderPathLightPrePass})
    {
        SCOPED_TRACE(path);
        g_DepthNormals.clear();
        RenderFrame(path);
        ASSERT_EQ(g_DepthNormals.size(), size_t(kTarget) * kTarget * 4);
        EXPECT_EQ(GetLoopTexture(m_Camera->GetRenderLoop(), 4), nullptr) << "given back after the camera";
        // Nothing drawn: the clear value.
        ExpectPixelNear(PixelAt(g_DepthNormals, 0, kTarget - 1), Pixel{128, 128, 255, 255}, 1);
        const uint8_t* encoded = &g_DepthNormals[4 * (size_t(y) * kTarget + size_t(x))];
        // The stereographic normal and the two-byte depth, decoded.
        const float scale = 1.7777f;
        // Maps a byte from 0 to 255 onto -1.7777 to 1.7777. With both at 128, ex and ey are about
        // 0.007, g is about 2 and the decoded normal is close to (0, 0, 1), straight at the
        // camera.
        const float ex = (float(encoded[0]) / 255.0f * 2.0f - 1.0f) * scale;
        const float ey = (float(encoded[1]) / 255.0f * 2.0f - 1.0f) * scale;
        const float g = 2.0f / (ex * ex + ey * ey + 1.0f);
        const Vector3f decoded(g * ex, g * ey, g - 1.0f);
        // A dot product above 0.98 allows roughly 11 degrees between the two, room for the byte
        // precision of the encoding.
        EXPECT_GT(Dot(decoded, normal), 0.98f) << decoded.x << " " << decoded.y << " " << decoded.z;
        // The second byte refines the first by steps of 1 / 255 of its unit: 10 and 51 give
        // 0.03922 + 0.00078 = 0.0400.
        const float decodedDepth = float(encoded[2]) / 255.0f + float(encoded[3]) / (255.0f * 255.0f);
        EXPECT_NEAR(decodedDepth, depth, 0.0005f);
    }
}

TEST_F(DeferredShadingLoopGLESTest, ASpotLightsMapShadowsTheFloorUnderTheCubeOnBothDeferredPaths)
{
    ExpectLocalLightShadowsTheFloor(kLightSpot);
}

TEST_F(DeferredShadingLoopGLESTest, APointLightsCubeShadowsTheFloorUnderTheCubeOnBothDeferredPaths)
{
    ExpectLocalLightShadowsTheFloor(kLightPoint);
}

TEST_F(LightPrepassGLES2Test, TheLightsReadTheBasePassDepthAndTheSceneMatchesTheForwardPath)
{
    // Makes sure the fixture really runs at the lower level; otherwise the slot checks below would
    // examine the ordinary path.
    ASSERT_EQ(Device().GetRenderer(), kGfxRendererOpenGLES20);
    ASSERT_TRUE(GetGraphicsCaps().hasDepthTexture);
    UseQuality(4);
    BuildScene();
    RecordEvents({kCameraEventBeforeLighting}, &CaptureLightPassDepth);
    const std::vector<uint8_t> forward = RenderFrame(Camera::kRenderPathForward);
    const std::vector<uint8_t> prepass = RenderFrame(Camera::kRenderPathLightPrePass);
    EXPECT_EQ(g_BasePassDepthName, "Deferred BasePassDepth");
    EXPECT_NE(g_BasePassDepthTexture, TextureID(0));
    // The same texture object in both places. The non-zero check before it rules out that two
    // missing textures compare equal.
    EXPECT_EQ(g_LightPassDepthTexture, g_BasePassDepthTexture) << "the point lights find their pixels by it";
    EXPECT_FALSE(g_ResolvedDepthSlotFilled) << "no \"Deferred Depth\"";
    EXPECT_LT(MeanAbsoluteDifference(forward, prepass), 3.0);
    EXPECT_NE(FloorPixel(prepass), kBackground) << "the floor is drawn";
    EXPECT_EQ(GetLoopTexture(m_Camera->GetRenderLoop(), 6), nullptr) << "given back after the camera";
    EXPECT_EQ(GetTemporaryRenderTexturePool()->GetLentCount(), 0u);
}

TEST_F(LightPrepassGLES2Test, WithoutABasePassDepthTheCameraWarnsOnceAndRendersForward)
{
    UseQuality(4);
    BuildScene();
    // Format 1 is the one "Deferred BasePassDepth" needs. The other targets of the pre-pass can
    // still be made, so the failure comes after some textures were taken, and the last check shows
    // that these were returned.
    RemoveFromPool(1);
    RecordEvents({kCameraEventBeforeGBuffer, kCameraEventBeforeLighting, kCameraEventBeforeForwardOpaque});
    LogCapture log;
    const std::vector<uint8_t> first = RenderFrame(Camera::kRenderPathLightPrePass);
    const std::vector<uint8_t> second = RenderFrame(Camera::kRenderPathLightPrePass);
    EXPECT_EQ(log.CountMessage("Failed to create RenderTexture with format 1"), 1u);
    // The list is not cleared between the frames, so the two entries are one forward event from
    // each.
    EXPECT_EQ(g_DeferredLoopEvents, (std::vector<int32_t>{kCameraEventBeforeForwardOpaque, kCameraEventBeforeForwardOpaque}))
        << "no base pass and no lights";
    EXPECT_EQ(first, second);
    // The forward loop cleared the target and drew the scene (lit by the main light alone: the
    // cull made no per-object light lists for the pre-pass).
    for (size_t i = 0; i < first.size(); i += 4)
        ASSERT_FALSE(first[i] == 255 && first[i + 1] == 0 && first[i + 2] == 255) << "pixel " << i / 4 << " not drawn";
    EXPECT_NE(FloorPixel(first), kBackground);
    EXPECT_EQ(GetTemporaryRenderTexturePool()->GetLentCount(), 0u) << "the normals and the light buffer went back";
}

TEST_F(DeferredShadingLoopGLESTest, AboveOpenGLES2ThePrepassLightsReadTheCameraTargetsOwnDepth)
{
    UseQuality(4);
    BuildScene();
    RecordEvents({kCameraEventBeforeLighting}, &CaptureLightPassDepth);
    RenderFrame(Camera::kRenderPathLightPrePass);
    // Equality alone would also hold if both were missing and 0, which the next check rules out.
    EXPECT_EQ(g_LightPassDepthTexture, g_CameraTargetDepthTexture);
    EXPECT_NE(g_CameraTargetDepthTexture, TextureID(0));
    EXPECT_EQ(g_BasePassDepthName, "");
    EXPECT_FALSE(g_ResolvedDepthSlotFilled);
}

TEST_F(DeferredShadingLoopGLESTest, ForwardOnlyAndTransparentObjectsJoinTheDeferredPathsDepthNormalsLate)
{
    UseQuality(4);
    Shader* forwardOnly = CompileForwardOnlyLambert();
    ASSERT_NE(forwardOnly, nullptr);
    Mesh& cube = NewCube();
    const ColorRGBAf white(1.0f, 1.0f, 1.0f, 1.0f);
    // Left the forward remainder, in the middle a G-buffer object, right a transparent-queue one.
    const float columns[] = {-1.5f, 0.0f, 1.5f};
    NewRenderer(cube, NewMaterial(forwardOnly, white), Vector3f(columns[0], 0.0f, 0.0f));
    NewRenderer(cube, NewMaterial(m_Lambert, white), Vector3f(columns[1], 0.0f, 0.0f));
    // Queue 3000 puts this cube among the transparent objects, so it is not in the G-buffer
    // although its shader has a deferred pass.
    NewRenderer(cube, NewMaterial(m_Lambert, white, 3000), Vector3f(columns[2], 0.0f, 0.0f));
    NewLight(kLightDirectional, white, Vector3f::zero);
    m_Camera->SetDepthTextureMode(2);
    // Captured later than the combined texture is made: the forward and transparent objects add
    // their depth and normals only after they are drawn, so at BeforeForwardOpaque the two outer
    // cubes would still be missing.
    RecordEvents({kCameraEventBeforeImageEffects}, &CaptureDepthNormals);
    // The cubes' front faces 4.5 in front of the camera, facing it.
    const float depth = 4.5f / m_Camera->GetFar();
    for (const int32_t path : {Camera::kRenderPathDeferredShading, Camera::kRenderPathLightPrePass})
    {
        SCOPED_TRACE(path);
        g_DepthNormals.clear();
        RenderFrame(path);
        ASSERT_EQ(g_DepthNormals.size(), size_t(kTarget) * kTarget * 4);
        ExpectPixelNear(PixelAt(g_DepthNormals, 0, kTarget - 1), Pixel{128, 128, 255, 255}, 1);
        for (const float column : columns)
        {
            SCOPED_TRACE(column);
            const Vector3f viewport = m_Camera->WorldToViewportPoint(Vector3f(column, 0.0f, -0.5f));
            const size_t at = 4 * (size_t(viewport.y * kTarget) * kTarget + size_t(viewport.x * kTarget));
            const uint8_t* encoded = &g_DepthNormals[at];
            // 128 in both channels is the encoded normal straight at the camera. Only the middle
            // cube would pass if the late pass left the others out.
            EXPECT_NEAR(encoded[0], 128, 2) << "a normal towards the camera";
            EXPECT_NEAR(encoded[1], 128, 2);
            EXPECT_NEAR(float(encoded[2]) / 255.0f + float(encoded[3]) / (255.0f * 255.0f), depth, 0.0005f);
        }
    }
}

TEST_F(DeferredShadingLoopGLESTest, TheLateDepthNormalsKeepWhatTheLoopDrewUnderADepthOnlyClear)
{
    UseQuality(4);
    Shader* forwardOnly = CompileForwardOnlyLambert();
    ASSERT_NE(forwardOnly, nullptr);
    Mesh& cube = NewCube();
    const ColorRGBAf white(1.0f, 1.0f, 1.0f, 1.0f);
    NewRenderer(cube, NewMaterial(forwardOnly, white), Vector3f(-1.5f, 0.0f, 0.0f));
    NewRenderer(cube, NewMaterial(m_Lambert, white), Vector3f::zero);
    NewLight(kLightDirectional, white, Vector3f::zero);
    m_Camera->SetDepthTextureMode(2);
    // The old image is copied into the deferred paths' intermediate target once, as the camera
    // begins; the set-up after the late pass must not copy it over the frame again.
    m_Camera->SetClearFlags(3);
    const Pixel magenta = {255, 0, 255, 255};
    for (const int32_t path : {Camera::kRenderPathDeferredShading, Camera::kRenderPathLightPrePass})
    {
        SCOPED_TRACE(path);
        const std::vector<uint8_t> frame = RenderFrame(path);
        EXPECT_EQ(PixelAt(frame, 0, kTarget - 1), magenta) << "the old image is kept";
        // If the old image were copied in again after the late pass, these two pixels would turn
        // magenta while the corner check above still passed.
        EXPECT_NE(FramePixel(frame, Vector3f(0.0f, 0.0f, -0.5f)), magenta) << "the G-buffer object";
        EXPECT_NE(FramePixel(frame, Vector3f(-1.5f, 0.0f, -0.5f)), magenta) << "the forward remainder";
    }
}

TEST_F(DeferredShadingLoopGLESTest, TheLoopsHandTheVRDeviceTheDepthTextureTheBasePassViewAndTheForwardAmbient)
{
    UseQuality(4);
    Shader* forwardOnly = CompileForwardOnlyLambert();
    ASSERT_NE(forwardOnly, nullptr);
    Mesh& cube = NewCube();
    const ColorRGBAf white(1.0f, 1.0f, 1.0f, 1.0f);
    NewRenderer(cube, NewMaterial(forwardOnly, white), Vector3f(-1.5f, 0.0f, 0.0f));
    NewRenderer(cube, NewMaterial(m_Lambert, white), Vector3f::zero);
    NewRenderer(cube, NewMaterial(m_Lambert, white, 3000), Vector3f(1.5f, 0.0f, 0.0f));
    NewLight(kLightDirectional, white, Vector3f::zero);
    m_Camera->SetDepthTextureMode(1);
    // Declared before the guard below and therefore destroyed after it, so the registered pointer
    // is withdrawn while the device still exists.
    LoopHooksVRDevice device;
    // Taken out again however the test ends.
    struct Installed
    {
        explicit Installed(IVRDevice& vr) { SetIVRDevice(&vr); }
        ~Installed() { SetIVRDevice(nullptr); }
    } installed(device);
    struct Case
    {
        int32_t path;
        int32_t depthTextures;
        size_t basePassViews;
        // Only the opaque forward pass of a forward camera hands over the ambient, not a deferred
        // path's forward remainder nor the transparent objects.
        size_t ambients;
    };
    // The camera draws its depth texture before the loop on every path.
    for (const Case& c : {Case{Camera::kRenderPathForward, 1, 0, 1}, Case{Camera::kRenderPathDeferredShading, 1, 1, 0},
                          Case{Camera::kRenderPathLightPrePass, 1, 1, 0}})
    {
        SCOPED_TRACE(c.path);
        // Starts the records afresh for each path by assigning to the installed object, without
        // registering it again.
        device = LoopHooksVRDevice();
        RenderFrame(c.path);
        EXPECT_EQ(device.depthTextures, c.depthTextures);
        // Fatal on a mismatch, because the first element is read below and must exist.
        ASSERT_EQ(device.basePassViews.size(), c.basePassViews);
        if (c.basePassViews)
        {
            EXPECT_EQ(device.basePassViews[0], m_Camera->GetWorldToCameraMatrix());
        }
        EXPECT_EQ(device.ambients.size(), c.ambients);
    }
}

TEST_F(DeferredShadingLoopGLESTest, APrepassObjectWithoutAPrepassSubShaderIsDrawnByNeitherPassButForward)
{
    UseQuality(4);
    Material& forwardOnly = NewMaterial(CompileShader(LambertShaderText()), ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
    NewRenderer(NewCube(), forwardOnly, Vector3f(-0.8f, 0.0f, 0.0f));
    NewRenderer(NewCube(), NewMaterial(m_Lambert, ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f)), Vector3f(0.8f, 0.0f, 0.0f));
    NewLight(kLightDirectional, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), Vector3f::zero);
    // "Deferred NormalsSpec" as the base pass ends, the camera target as the final pass ends.
    RecordEvents({kCameraEventAfterGBuffer, kCameraEventAfterFinalPass}, &CaptureTargetAtEvent);
    g_TargetAtEvent.clear();
    const std::vector<uint8_t> frame = RenderFrame(Camera::kRenderPathLightPrePass);
    ASSERT_EQ(g_TargetAtEvent.size(), 2u);
    const Vector3f forwardFace(-0.8f, 0.0f, -0.5f), prepassFace(0.8f, 0.0f, -0.5f);
    // The base pass target is cleared to black, and FramePixel sets the alpha to 255, so an
    // untouched pixel reads (0, 0, 0, 255). The neighbouring cube's normals must differ from that,
    // which shows that the capture saw a real picture.
    EXPECT_EQ(FramePixel(g_TargetAtEvent[kCameraEventAfterGBuffer], forwardFace), (Pixel{0, 0, 0, 255}))
        << "no normals from the base pass";
    EXPECT_NE(FramePixel(g_TargetAtEvent[kCameraEventAfterGBuffer], prepassFace), (Pixel{0, 0, 0, 255}));
    // As the final pass ends, the forward loop has not run yet: the left cube's place still shows
    // the background. The last check reads the finished frame, where the cube has appeared.
    ExpectPixelNear(FramePixel(g_TargetAtEvent[kCameraEventAfterFinalPass], forwardFace), kBackground);
    EXPECT_NE(FramePixel(g_TargetAtEvent[kCameraEventAfterFinalPass], prepassFace), kBackground);
    EXPECT_GT(FramePixel(frame, forwardFace)[0], 200) << "the forward loop draws it red";
}
