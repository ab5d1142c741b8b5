#pragma once
// The camera manager: the enabled cameras in two lists sorted by depth (cameras that render to a
// display, cameras that render into a texture), the per-frame walks that cull and render them,
// the current camera, and the record of the displays a camera can show on, which the screen's
// owner keeps current. While a walk runs, additions and removals wait and are applied after it,
// removals first. Lists hold instance identifiers, so a camera destroyed meanwhile reads as none.
// Main thread only.
//
// The enabled cameras in two depth-sorted lists of instance identifiers (display cameras; cameras
// with a target texture), a camera added behind those of equal or lower depth, and the display
// record: displays 0-7 (0 the screen) with their rendering sizes and whether they are in use, and
// the screen's stereo flag, which the screen's owner keeps current. GetCameraListVersion takes a
// new number at every change of either list, so copies of the lists (the script side's camera
// array) stay valid while it stands. RenderOffscreenCameras and RenderCameras (display) cull and
// render each listed camera with its own cull results (render flags 2), the display walk only the
// cameras of an active display; the off-screen walk ends with the reflection probes' update
// (ReflectionProbes::Update), once a frame before the displays' cameras; while a walk runs the
// lists are locked and additions and removals wait, applied after it (removals first), so a camera
// enabled during a render renders from the next walk on. The current camera is held by identifier;
// removing it makes the first display camera current. A frame that renders nothing drops every
// camera's intermediate renderers; the graphics clean-up drops the scene's and then every camera's.
// A released render texture that a texture camera targets sends the camera back to the back buffer
// with "Releasing render texture that is set as Camera.targetTexture!" (the texture's release
// callbacks). While rendering is suspended the walks render nothing and the off-screen walk drops
// the cameras' intermediate renderers instead. PrepareRenderersForRendering runs the renderers' pending registrations (the particle
// module has no hook here).
#include <cstdint>
#include <map>

#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Core/Objects/PPtr.h"

class Camera;
class CullResults;
struct ShaderKeywordSet;
class RenderTexture;
struct RenderSurfaceBase;

// One display's rendering size in pixels and whether it is in use.
// What the forward loop draws when it reaches a render queue: halos, projectors.
class Renderable
{
public:
    virtual ~Renderable() = default;
    virtual void RenderRenderable(const CullResults& results, ShaderKeywordSet& keywords) = 0;
};
// Hooks by queue, lowest first; hooks of one queue in the order they were added.
using RenderQueueHooks = std::multimap<int32_t, Renderable*>;

struct DisplayInfo
{
    Vector2f renderingSize{0.0f, 0.0f};
    bool active = false;
};

class CameraManager
{
public:
    using CameraList = dynamic_array<PPtr<Camera>>;
    // Display 0 is the screen; 1-7 are further displays.
    static constexpr int kMaxDisplays = 8;
    // What the manager's walks hand to a camera's render: the viewport is set in set-up.
    static constexpr uint32_t kManagerRenderFlags = 2;

    // Files the camera by its target texture, behind the cameras of equal or lower depth.
    void AddCamera(Camera& camera);
    // Removing the current camera makes the first display camera current.
    void RemoveCamera(Camera& camera);

    // Culls and renders every camera with a target texture, in depth order.
    void RenderOffscreenCameras();
    // Culls and renders the display cameras of the display, in depth order.
    void RenderCameras(int32_t display);
    // For a frame that renders nothing: every camera drops its intermediate renderers.
    void ClearCameraIntermediateRenderers();
    // The graphics layer's clean-up: the scene's intermediate renderers, then every camera's.
    void OnGraphicsCleanup();

    // While set, stereo cameras are left to the VR layer; the next display walk first clears the
    // whole target when asked.
    void SetSkipStereoCameras(bool clearDisplayFirst);
    void ClearSkipStereoCameras() { m_SkipStereoCameras = false; }
    // While suspended both walks render nothing (a headset out of focus with the player running on
    // in the background); the frame's cameras drop their intermediate renderers as in a frame that
    // renders nothing, so they do not pile up.
    void SetRenderingSuspended(bool suspended) { m_RenderingSuspended = suspended; }
    bool IsRenderingSuspended() const { return m_RenderingSuspended; }
    // Every display camera with an implicit aspect takes it again from its viewport.
    void UpdateImplicitAspects();
    // A render texture's surfaces went away (texture cameras first, then display cameras).
    void OnRenderSurfaceDestroyed(const RenderSurfaceBase* surface, const RenderTexture* texture);
    // A render texture was released: a texture camera targeting it falls back to the back buffer.
    void OnRenderTextureReleased(const RenderTexture& texture);

    const CameraList& GetOnscreenCameras() const { return m_OnscreenCameras; }
    const CameraList& GetOffscreenCameras() const { return m_OffscreenCameras; }
    size_t GetCameraCount() const { return m_OnscreenCameras.size() + m_OffscreenCameras.size(); }
    // Names the two lists' contents and order: every change of either takes a new number, never
    // handed out before, so a copy of the lists made at a version stays right while it is current.
    uint64_t GetCameraListVersion() const { return m_CameraListVersion; }
    bool AreListsLocked() const { return m_ListsLocked; }

    // The display's record; null for an index outside 0-7.
    const DisplayInfo* GetDisplayInfo(int display) const;
    // Ignored for an index outside 0-7.
    void SetDisplayInfo(int display, const DisplayInfo& info);
    // The screen's size in pixels (0 x 0 before its owner sets it).
    const Vector2f& GetDisplaySize() const { return m_Displays[0].renderingSize; }
    void SetDisplaySize(const Vector2f& size) { m_Displays[0].renderingSize = size; }
    bool IsDisplayActive(int display) const;
    // Whether the screen itself shows a stereo pair.
    bool IsScreenStereo() const { return m_ScreenStereo; }
    void SetScreenStereo(bool stereo) { m_ScreenStereo = stereo; }
    // The camera being rendered or rendered last; none once that camera is gone.
    Camera* GetCurrentCamera() const;
    void SetCurrentCamera(Camera* camera);

    void AddRenderQueueHook(int32_t queue, Renderable& hook) { m_RenderQueueHooks.emplace(queue, &hook); }
    // Every entry of the hook.
    void RemoveRenderQueueHook(const Renderable& hook);
    const RenderQueueHooks& GetRenderQueueHooks() const { return m_RenderQueueHooks; }

private:
    void ApplyPendingChanges();
    void CameraListsChanged() { ++m_CameraListVersion; }
    // Culls and renders one camera of a walk with its own cull results.
    void CullAndRender(Camera& camera);

    PPtr<Camera> m_CurrentCamera;
    CameraList m_OnscreenCameras;
    CameraList m_OffscreenCameras;
    CameraList m_PendingAdditions;
    CameraList m_PendingRemovals;
    uint64_t m_CameraListVersion = 1;
    bool m_ListsLocked = false;
    bool m_SkipStereoCameras = false;
    bool m_RenderingSuspended = false;
    bool m_ClearDisplayFirst = false;
    DisplayInfo m_Displays[kMaxDisplays] = {{{0.0f, 0.0f}, true}};
    bool m_ScreenStereo = false;
    RenderQueueHooks m_RenderQueueHooks;
};

CameraManager& GetCameraManager();

// Before the frame's rendering and before a stand-alone render: the renderers' pending scene
// registrations, the deferred ones included (the particle module has no pre-render hook here).
void PrepareRenderersForRendering();
