#pragma once
// Camera (class 20): a behaviour with its projection settings, viewport, masks, target texture
// and stereo settings; its stored form (version 2); the view, projection and clip matrices, each
// cached behind a dirty flag and following the settings (or the VR device) while implicit; the
// pixel viewport, aspect, validity and rendering path; the conversions between world, screen and
// viewport space and the culling parameters; its cull and render with their re-entry guards, the
// render set-up (HDR, target, viewport, matrices, built-in camera values), the clears and the
// target texture or buffers. An enabled camera is listed in the camera manager. Main thread only.
//
// Settings, reset, repair and life cycle (Camera.cpp): a reset gives field of view 60, near 0.3,
// far 1000, orthographic size 5, aspect 1, background (49, 77, 121, 5) / 255, clear flags 1, path
// -1, target display 0 and eye 3; CheckConsistency clamps the path to -1..3, raises a perspective
// near plane to 0.01 and the far plane to near + 0.01. The aspect is stored: while implicit it is
// reset from the pixel viewport when the camera joins the manager, loads, or gets a new viewport.
// Setters only store and mark what depends on them dirty; no setter validates.
#include <cstdint>
#include <memory>

#include "Runtime/Camera/CommandBuffers/CommandBufferEventLists.h"
#include "Runtime/Camera/SceneCullingParameters.h"
#include "Runtime/Core/Behaviours/Behaviour.h"
#include "Runtime/Core/Math/BitField.h"
#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Ray.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Core/Utilities/PictureChanges.h"
#include "Runtime/Textures/RenderTexture.h"

class ClassRegistry;
class CullResults;
class IntermediateRenderers;
class ShadowMapCache;
class Transform;
struct MessageData;
struct PassApplyContext;
struct RenderSurfaceBase;
struct RenderLoop;

// What a render set-up takes of a camera.
struct ImageFilter;

struct CameraRenderMatrices
{
    Matrix4x4f worldToCamera;
    Matrix4x4f projection;
    Vector3f position;
};

// What SaveMatrices copies out and RestoreMatrices puts back.
struct CameraMatricesState
{
    Matrix4x4f worldToCamera;
    Matrix4x4f projection;
    Matrix4x4f nonObliqueProjection;
    bool implicitWorldToCamera = true;
    bool implicitProjection = true;
    bool implicitNonObliqueProjection = true;
};

// Flags of one camera render, handed on to its set-up.
enum CameraRenderFlags : uint32_t
{
    // Runs the per-camera extras even for a disabled camera.
    kRenderFlagStandalone = 1 << 0,
    kRenderFlagSetViewport = 1 << 1,
    kRenderFlagPrepareImageFilters = 1 << 2,
    kRenderFlagNoRenderStateSave = 1 << 3,
    kRenderFlagImageFilterTarget = 1 << 4,
    // No "OnPreRender"/"OnPostRender" messages.
    kRenderFlagReplacementShader = 1 << 5,
    // Another render of the same camera follows and draws them too.
    kRenderFlagKeepIntermediateRenderers = 1 << 6,
    kRenderFlagNoTargetCopy = 1 << 7,
};

// Bits of a cull's flags.
enum CameraCullFlags : int32_t
{
    // Culls even for a disabled camera or an inactive game object.
    kCullFlagForceEvenIfDisabled = 1 << 0,
    kCullFlagOcclusion = 1 << 1,
    kCullFlagShadowCasters = 1 << 2,
};

// What one cull is asked to do.
struct CullParameters
{
    int32_t cullFlags = kCullFlagShadowCasters;
    // Extra per-node test (null: none) and the value handed to it.
    CustomCullFunction customCull = nullptr;
    void* customCullUserData = nullptr;
};

// The device state a stand-alone render saves and puts back.
struct RenderStateBackup
{
    int32_t viewport[4] = {};
    int32_t currentCamera = 0;
    // 0: the back buffer.
    int32_t activeRenderTexture = 0;
    bool sRGBWrite = false;
    Matrix4x4f world;
    Matrix4x4f view;
    Matrix4x4f projection;
};

class Camera : public Behaviour
{
    KV_DECLARE_OBJECT_CLASS(Camera, Behaviour)
    KV_DECLARE_OBJECT_TRANSFER
public:
    static constexpr int kLayerCount = SceneCullingParameters::kLayerCount;
    enum RenderingPath : int32_t
    {
        kRenderPathUsePlayerSettings = -1,
        kRenderPathVertexLit = 0,
        kRenderPathForward = 1,
        kRenderPathLightPrePass = 2,
        kRenderPathDeferredShading = 3,
    };

    Camera(MemoryLabel label, ObjectCreationMode mode);

    void Reset() override;
    // Rendering path within -1..3; near at least 0.01 for a perspective camera; far at least
    // near + 0.01.
    void CheckConsistency() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    static void InitializeClass();
    static void CleanupClass();

    // While implicit, the VR device's field of view when it supplies one for a stereo camera.
    float GetFov() const;
    // Ends the VR device's field of view.
    void SetFov(float degrees);
    float GetNear() const { return m_NearClip; }
    void SetNear(float distance);
    float GetFar() const { return m_FarClip; }
    void SetFar(float distance);
    float GetOrthographicSize() const { return m_OrthographicSize; }
    void SetOrthographicSize(float size);
    bool GetOrthographic() const { return m_Orthographic; }
    void SetOrthographic(bool orthographic);
    float GetDepth() const { return m_Depth; }
    // Takes effect in the camera manager's order when the camera is filed again.
    void SetDepth(float depth)
    {
        NotePictureChange();
        m_Depth = depth;
    }
    // While implicit: the pixel viewport's width over its height (1 for a zero height), or the
    // VR device's aspect when it supplies one for a stereo camera.
    float GetAspect() const;
    // Ends the implicit aspect.
    void SetAspect(float aspect);
    // Makes the aspect implicit again, from the pixel viewport.
    void ResetAspect();
    bool IsAspectImplicit() const { return m_ImplicitAspect; }
    // The layers the camera renders.
    uint32_t GetCullingMask() const { return m_CullingMask.m_Bits; }
    void SetCullingMask(uint32_t mask)
    {
        NotePictureChange();
        m_CullingMask.m_Bits = mask;
    }
    // The layers whose objects receive the camera's pointer events.
    uint32_t GetEventMask() const { return m_EventMask; }
    void SetEventMask(uint32_t mask) { m_EventMask = mask; }
    // 1 skybox, 2 solid colour, 3 depth only, 4 nothing (0 behaves as solid colour).
    uint32_t GetClearFlags() const { return m_ClearFlags; }
    // The deferred paths clear the stencil after their lights, for later passes of their own.
    bool GetClearStencilAfterLighting() const { return m_ClearStencilAfterLighting; }
    void SetClearStencilAfterLighting(bool clear) { m_ClearStencilAfterLighting = clear; }
    void SetClearFlags(uint32_t flags)
    {
        NotePictureChange();
        m_ClearFlags = flags;
    }
    const ColorRGBAf& GetBackgroundColor() const { return m_BackGroundColor; }
    void SetBackgroundColor(const ColorRGBAf& color)
    {
        NotePictureChange();
        m_BackGroundColor = color;
    }
    const Rectf& GetNormalizedViewportRect() const { return m_NormalizedViewPortRect; }
    void SetNormalizedViewportRect(const Rectf& rect);
    int32_t GetTargetDisplay() const { return m_TargetDisplay; }
    void SetTargetDisplay(int32_t display)
    {
        NotePictureChange();
        m_TargetDisplay = display;
    }
    int32_t GetTargetEye() const { return m_TargetEye; }
    void SetTargetEye(int32_t eyes) { m_TargetEye = eyes; }
    // The distance between the eyes of a stereo pair the device takes from the camera.
    void SetStereoSeparation(float separation) { m_StereoSeparation = separation; }
    int32_t GetStoredRenderingPath() const { return m_RenderingPath; }
    void SetRenderingPath(int32_t path)
    {
        NotePictureChange();
        m_RenderingPath = path;
    }
    void SetLayerCullDistances(const float (&distances)[kLayerCount]);
    void SetLayerCullSpherical(bool spherical) { m_LayerCullSpherical = spherical; }
    bool GetHDR() const { return m_HDR; }
    void SetHDR(bool hdr)
    {
        NotePictureChange();
        m_HDR = hdr;
    }
    // 0 default, 1 front to back, 2 no distance sort.
    int32_t GetOpaqueSortMode() const { return m_OpaqueSortMode; }
    // 0 by the projection, 1 perspective distance, 2 orthographic depth.
    int32_t GetTransparencySortMode() const { return m_TransparencySortMode; }
    bool GetOcclusionCulling() const { return m_OcclusionCulling; }
    void SetOcclusionCulling(bool on) { m_OcclusionCulling = on; }
    float GetStereoConvergence() const { return m_StereoConvergence; }
    bool GetStereoMirrorMode() const { return m_StereoMirrorMode; }
    void SetStereoMirrorMode(bool mirror) { m_StereoMirrorMode = mirror; }

    PPtr<RenderTexture> GetTargetTexture() const { return m_TargetTexture; }
    // Draws into the texture's surfaces (the back buffer's for none).
    void SetTargetTexture(PPtr<RenderTexture> texture);
    // Draws into up to eight colour surfaces and a depth surface, each with its owning texture
    // (null entries for the back buffer); a listed camera moves to the list its target puts it in.
    void SetTargetBuffers(RenderTexture* texture, int32_t colorCount, RenderSurfaceBase* const* colors,
                          RenderSurfaceBase* depth, RenderTexture* const* owners);
    int32_t GetTargetColorSurfaceCount() const { return m_TargetColorSurfaceCount; }
    RenderSurfaceBase* GetTargetColorSurface(int32_t index) const { return m_TargetColorSurfaces[index]; }
    RenderSurfaceBase* GetTargetDepthSurface() const { return m_TargetDepthSurface; }
    // What the current render draws into; none for the back buffer.
    RenderTexture* GetCurrentTargetTexture() const { return m_CurrentTargetTexture; }
    // The render loop moves the render on to the image filters' output.
    void SetCurrentTargetTexture(RenderTexture* texture) { m_CurrentTargetTexture = texture; }
    // A surface or texture went away: the camera drops it (with an error when it was its target).
    void OnRenderSurfaceDestroyed(const RenderSurfaceBase* surface, const RenderTexture* texture);
    void OnRenderTextureReleased(const RenderTexture& texture);

    // The cull of an ordinary render: shadow casters, and occlusion when the camera uses it.
    void Cull(CullResults& results);
    // Fills the results; refused with an error while this camera already culls.
    void CustomCull(const CullParameters& parameters, CullResults& results);
    // Renders culled results (matrices null: the camera's own); refused with a warning while this
    // camera already renders.
    void Render(CullResults& results, PassApplyContext& context, const CameraRenderMatrices* matrices,
                uint32_t renderFlags);
    // A render asked for outside the frame's walks: the renderers' pending registrations, the
    // device state saved unless flag 8 says not to, a cull even for a disabled camera, the render
    // with flag 1 added, the state put back. Nothing renders on a device in an invalid state.
    void StandaloneRender(uint32_t renderFlags);
    // One render per eye of the target eyes (eye 0 alone in mirror mode) with the eye's matrices,
    // culled once for both with the device's combined matrices when they share culling, else
    // once per eye; the VR device is told as the camera and each eye begin and end. The shadow
    // cache, which the eyes share, is cleared after the last; the matrices and viewport are put
    // back. Nothing without a VR device.
    void StereoRender(uint32_t renderFlags);
    // Renders the faces of the mask (bit f: face f, 0 +x .. 5 -z) from the camera's position with
    // a 90-degree square view into a cube render texture (each face drawn into a pooled square
    // texture, then copied) or a readable ARGB32 or RGB24 cubemap (read back); false, with an
    // error, for any other texture or without a pooled texture.
    bool RenderToCubemap(Texture* texture, uint32_t faceMask, CustomCullFunction customCull = nullptr,
                         void* customCullUserData = nullptr);
    // After a render: the lights' and the camera's command buffer temporaries and the loop's
    // textures go back to the pool.
    void CleanupAfterRender(CullResults& results);
    // Bit 0 asks for a depth texture, bit 1 for a depth-normals texture, drawn before the render
    // loop and published as "_CameraDepthTexture" and "_CameraDepthNormalsTexture".
    int32_t GetDepthTextureMode() const { return m_DepthTextureMode; }
    void SetDepthTextureMode(int32_t mode)
    {
        NotePictureChange();
        m_DepthTextureMode = mode;
    }
    // Draws the textures the mode and the path ask for (a deferred path draws no depth normals).
    void UpdateDepthTextures(CullResults& results, PassApplyContext& context);
    // Shadows are on and the projection's depth does not depend on x or y.
    bool SupportsScreenSpaceShadows() const;
    void RenderDepthTexture(CullResults& results, PassApplyContext& context);
    void RenderDepthNormalsTexture(CullResults& results, PassApplyContext& context);
    // Both textures go back to the pool.
    void ReleaseDepthTextures();
    RenderTexture* GetDepthTexture() const { return m_DepthTexture; }
    RenderTexture* GetDepthNormalsTexture() const { return m_DepthNormalsTexture; }
    // Flares are shown by cameras whose game object has an enabled flare layer.
    bool HasEnabledFlareLayer() const;
    bool IsCulling() const { return m_IsCulling; }
    bool IsRendering() const { return m_IsRendering; }
    bool IsRenderingStereo() const { return m_IsRenderingStereo; }
    // The position change of the last render per second.
    const Vector3f& GetVelocity() const { return m_Velocity; }

    // Render set-up: HDR, the target, the viewport when asked, the matrices and camera values.
    void SetupRender(PassApplyContext& context, const CameraRenderMatrices& matrices, uint32_t renderFlags);
    bool CalculateUsingHDR() const;
    bool IsUsingHDR() const { return m_UsingHDR; }
    bool ForcesIntermediateTarget() const;
    int32_t GetTargetAntiAliasing() const;
    bool RendersDirectlyToBackBuffer(bool force) const;
    // Activates the current target (or the explicit buffers); true when it is the back buffer.
    bool ApplyRenderTargets();
    void SetCameraShaderProps(PassApplyContext& context, const CameraRenderMatrices& matrices);
    // The clear of the render loops over the camera's rectangle; colour only keeps depth and
    // stencil.
    void Clear(bool colorOnly);
    // The device mask of the clear flags: 7 all, 6 depth and stencil, 0 nothing.
    uint32_t GetClearMask() const;

    // Renderers drawn by this camera alone, for its next render.
    IntermediateRenderers& GetIntermediateRenderers() { return *m_IntermediateRenderers; }
    void ClearIntermediateRenderers(size_t firstIndex = 0);

    // Matrices (column-major, depth -1..1; camera space looks down its negative z). Each is
    // recomputed when asked after what it depends on changed, while it is implicit.
    const Matrix4x4f& GetWorldToCameraMatrix() const;
    void SetWorldToCameraMatrix(const Matrix4x4f& matrix);
    void ResetWorldToCameraMatrix();
    bool IsWorldToCameraMatrixImplicit() const { return m_ImplicitWorldToCamera; }
    // The inverse of the world-to-camera matrix (all zeros when that one has none).
    const Matrix4x4f& GetCameraToWorldMatrix() const;
    const Matrix4x4f& GetProjectionMatrix() const;
    // Ends the implicit projection; a projection without an oblique near plane (elements 2 and 6
    // zero) is also kept as the non-oblique one.
    void SetProjectionMatrix(const Matrix4x4f& matrix);
    const Matrix4x4f& GetWorldToClipMatrix() const;
    // The projection without an oblique near plane, for the near distance given.
    Matrix4x4f GetProjectionWithNearPlane(float nearDistance) const;
    // The camera's kind of projection with the values given.
    Matrix4x4f CalculateProjectionMatrix(float nearDistance, float farDistance, float fov, float aspect) const;
    // The near and far distances of an explicit projection without skew; the settings otherwise.
    float GetProjectionNear() const;
    float GetProjectionFar() const;
    // The transform's world position (the origin without a transform).
    Vector3f GetPosition() const;
    CameraRenderMatrices GetRenderMatrices() const;
    CameraMatricesState SaveMatrices() const;
    void RestoreMatrices(const CameraMatricesState& state);
    // The smaller of the quality level's shadow distance and the far plane.
    float GetEffectiveShadowDistance() const;

    // The normalised viewport on the target, in pixels, cut to the target.
    Rectf GetScreenViewportRect() const;
    // The same rounded to whole pixels.
    RectInt GetPixelRect() const;
    // Divides by the target's size; an empty target gives an empty viewport.
    void SetScreenViewportRect(const Rectf& pixels);
    bool IsValidToRender() const;
    // The stored path (or the player settings' for -1), forward where the device, the
    // projection or an orthographic camera rules the deferred paths out.
    int32_t GetRenderingPath() const;

    bool GetStereoEnabled() const;
    bool UsesSharedStereoCulling() const;
    float GetStereoSeparation() const;
    // Eye 0 left, 1 right; while implicit, the VR device's matrix when it is active.
    const Matrix4x4f& GetStereoViewMatrix(int32_t eye) const;
    const Matrix4x4f& GetStereoProjectionMatrix(int32_t eye) const;
    // Makes the eye's matrices the camera's explicit view and projection.
    CameraRenderMatrices SetupStereoEye(int32_t eye);

    // Screen space is pixels of the target with the origin bottom left and z the distance in front
    // of the camera; viewport space is 0..1 over the pixel viewport. A conversion that fails (a
    // point on the camera plane, an empty viewport, settings with no projection) gives all zeros.
    Vector3f WorldToScreenPoint(const Vector3f& world, bool* inFront = nullptr) const;
    // The same for many points at once (inFront, when given, holds one flag a point).
    void WorldToScreenPoints(const Vector3f* world, Vector3f* screen, size_t count, bool* inFront = nullptr) const;
    Vector3f ScreenToWorldPoint(const Vector3f& screen) const;
    Vector3f ScreenToViewportPoint(const Vector3f& screen) const;
    Vector3f WorldToViewportPoint(const Vector3f& world) const;
    // Many points with the camera's state read once.
    void WorldToViewportPoints(const Vector3f* world, Vector3f* viewport, size_t count) const;
    Vector3f ViewportToWorldPoint(const Vector3f& viewport) const;
    Vector3f ViewportToCameraPoint(const Vector3f& viewport) const;
    // Starts at the near plane and points away from the camera (an orthographic camera's rays are
    // all along its viewing direction); when the point has no ray, from the camera's position
    // along (0, 0, 1).
    Ray ScreenPointToRay(const Vector2f& screen) const;
    // The width of the far plane across the bottom of the viewport.
    float CalculateFarPlaneWidth() const;

    // The six planes (left, right, bottom, top, near, far) of the clip matrix, with near and far
    // perpendicular to the viewing direction unless the view is explicit and force is false;
    // farTerm is what the far clip distance is added to for per-layer far planes.
    void CalculateFrustumPlanes(Plane (&planes)[kFrustumPlaneCount], const Matrix4x4f& worldToClip,
                                float& farTerm, bool force) const;
    void CalculateCullingParameters(SceneCullingParameters& parameters) const;

    // Set by every projection setter; cleared when the projection is rebuilt.
    bool IsProjectionDirty() const { return m_DirtyProjection; }

    // The command buffers attached to the 23 camera events; the camera's render runs them.
    CommandBufferEventLists& GetCommandBuffers() { return m_CommandBuffers; }
    const CommandBufferEventLists& GetCommandBuffers() const { return m_CommandBuffers; }
    // The camera's own render loop, made and destroyed with it.
    RenderLoop& GetRenderLoop() { return *m_RenderLoop; }
    // A script's image effect joins or leaves the render loop's filters (the removal matches the
    // component and the callback).
    void AddImageFilter(const ImageFilter& filter);
    void RemoveImageFilter(const ImageFilter& filter);
    // The shadow maps of the render under way, by light; emptied at the render's end.
    ShadowMapCache& GetShadowCache() { return *m_ShadowCache; }

protected:
    ~Camera() override;
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    // Files the camera again when listed, so a new target or depth takes effect.
    void RefileInManager();
    // The LOD managers' selections for this camera into the results' parameters.
    void CullLevelsOfDetail(CullResults& results);
    // The size of what the camera renders into: the target texture, else the target display,
    // else the screen.
    Vector2f GetRenderTargetSize() const;
    const Transform* GetTransform() const;
    // The world point of a screen point at a distance in front of the camera; false on failure.
    bool Unproject(const Vector3f& screen, Vector3f& world) const;
    // True when the VR device's value may replace the camera's own.
    bool UsesVRDeviceFrustum() const;
    // The orthographic or perspective matrix of the camera's settings with the planes given.
    Matrix4x4f BuildProjection(float nearDistance, float farDistance, float fov, float aspect) const;
    void MarkProjectionDirty();
    static void HandleTransformChanged(Object& receiver, int32_t messageID, MessageData& data);
    static void HandleRenderTextureReleased(RenderTexture& texture);
    static void HandleRenderSurfaceReleased(RenderSurfaceBase* surface);
    // The rendering camera's pixel viewport on the back buffer, for a target set while it renders.
    static bool CurrentCameraBackBufferViewport(GfxRect& viewport);

    // Caches and the matrices set from outside (the mutable ones are rebuilt by const getters).
    mutable Matrix4x4f m_WorldToCameraMatrix = Matrix4x4f::identity;
    mutable Matrix4x4f m_ProjectionMatrix = Matrix4x4f::identity;
    mutable Matrix4x4f m_WorldToClipMatrix = Matrix4x4f::identity;
    mutable Matrix4x4f m_NonObliqueProjectionMatrix = Matrix4x4f::identity;
    // The inverse of the world-to-camera matrix, which every conversion reads.
    mutable Matrix4x4f m_CameraToWorldMatrix = Matrix4x4f::identity;
    mutable float m_FieldOfView = 60.0f;
    mutable Matrix4x4f m_StereoViewMatrices[2] = {Matrix4x4f::identity, Matrix4x4f::identity};
    mutable Matrix4x4f m_StereoProjectionMatrices[2] = {Matrix4x4f::identity, Matrix4x4f::identity};
    PPtr<RenderTexture> m_TargetTexture;
    CommandBufferEventLists m_CommandBuffers;
    static constexpr int kMaxTargetColorSurfaces = 8;
    RenderSurfaceBase* m_TargetColorSurfaces[kMaxTargetColorSurfaces] = {};
    RenderTexture* m_TargetSurfaceOwners[kMaxTargetColorSurfaces] = {};
    RenderSurfaceBase* m_TargetDepthSurface = nullptr;
    int32_t m_TargetColorSurfaceCount = 1;
    RenderTexture* m_CurrentTargetTexture = nullptr;
    // Temporaries of the pool, lent from the set-up to the end of the render.
    RenderTexture* m_DepthTexture = nullptr;
    RenderTexture* m_DepthNormalsTexture = nullptr;
    int32_t m_DepthTextureMode = 0;
    std::unique_ptr<IntermediateRenderers> m_IntermediateRenderers;
    RenderLoop* m_RenderLoop;
    std::unique_ptr<ShadowMapCache> m_ShadowCache;
    Vector3f m_Velocity = Vector3f::zero;
    Vector3f m_LastPosition = Vector3f::zero;
    bool m_IsCulling = false;
    bool m_IsRendering = false;
    bool m_UsingHDR = false;
    bool m_ClearStencilAfterLighting = false;
    int32_t m_TargetDisplay = 0;
    int32_t m_TargetEye = 3;
    uint32_t m_ClearFlags = 1;
    ColorRGBAf m_BackGroundColor{49.0f / 255.0f, 77.0f / 255.0f, 121.0f / 255.0f, 5.0f / 255.0f};
    Rectf m_NormalizedViewPortRect{0.0f, 0.0f, 1.0f, 1.0f};
    BitField m_CullingMask{0xFFFFFFFFu};
    uint32_t m_EventMask = 0xFFFFFFFFu;
    float m_Depth = 0.0f;
    float m_OrthographicSize = 5.0f;
    float m_NearClip = 0.3f;
    float m_FarClip = 1000.0f;
    int32_t m_RenderingPath = kRenderPathUsePlayerSettings;
    float m_LayerCullDistances[kLayerCount] = {};
    float m_Aspect = 1.0f;
    int32_t m_OpaqueSortMode = 0;
    int32_t m_TransparencySortMode = 0;
    mutable bool m_DirtyWorldToCamera = true;
    mutable bool m_DirtyProjection = true;
    mutable bool m_DirtyWorldToClip = true;
    mutable bool m_DirtyNonObliqueProjection = true;
    mutable bool m_DirtyCameraToWorld = true;
    bool m_ImplicitWorldToCamera = true;
    bool m_ImplicitProjection = true;
    bool m_ImplicitNonObliqueProjection = true;
    bool m_ImplicitStereoView = true;
    bool m_ImplicitStereoProjection = true;
    bool m_ImplicitAspect = true;
    bool m_ImplicitFieldOfView = true;
    bool m_Orthographic = false;
    bool m_OcclusionCulling = true;
    bool m_LayerCullSpherical = false;
    bool m_HDR = false;
    // Set while a stereo pair renders.
    bool m_IsRenderingStereo = false;
    float m_StereoSeparation = 0.022f;
    float m_StereoConvergence = 10.0f;
    // Only while it is 1 may the VR device set the field of view and the aspect.
    int32_t m_StereoFrustumMode = 1;
    bool m_StereoMirrorMode = false;
};

// Saves the device state, the current camera and the active render texture; restoring makes the
// saved camera current and sets it up again when it still exists.
void SaveRenderState(RenderStateBackup& backup);
void RestoreRenderState(const RenderStateBackup& backup, PassApplyContext& context);

// Enters the class into a registry's start-up list; the camera class start-up makes the halo
// manager and the camera manager's render-queue hook at 3000, and its clean-up frees it.
void RegisterCameraClasses(ClassRegistry& registry);
