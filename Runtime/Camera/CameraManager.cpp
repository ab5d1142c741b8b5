/*
 * Decides which cameras draw in a frame and in what order, and keeps that order steady while
 * cameras come and go. AddCamera and RemoveCamera either edit the two sorted lists at once or,
 * while m_ListsLocked is set, queue the change. RenderOffscreenCameras and RenderCameras set that
 * lock, pass their cameras to CullAndRender (or to the stereo render), unlock, and then let
 * ApplyPendingChanges replay the queue through the same two methods. The display records filter
 * which cameras RenderCameras draws, and the other walks pass events on to the listed cameras.
 */
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Core/Utilities/PictureChanges.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"

#include <algorithm>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Lighting/ReflectionProbes.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
// Removes every copy of the entry and keeps the order of the rest, so a list sorted by depth stays
// sorted.
void EraseAll(CameraManager::CameraList& list, const PPtr<Camera>& camera)
{
    list.erase(std::remove(list.begin(), list.end(), camera), list.end());
}

// The cameras of the list that still exist, in order; the walk reads this copy, so cameras that
// enable or disable others only change the pending lists.
template <class Visit>
void ForEachLiveCamera(const CameraManager::CameraList& list, Visit&& visit)
{
    // Each entry is looked up just before its visit, so a camera destroyed by an earlier visit is
    // skipped.
    for (const PPtr<Camera>& entry : list)
        if (Camera* camera = entry.Dereference())
            visit(*camera);
}
} // namespace

void CameraManager::AddCamera(Camera& camera)
{
    NotePictureChange();
    const PPtr<Camera> entry(&camera);
    if (m_ListsLocked)
    {
        // The last request wins: adding cancels a waiting removal, and RemoveCamera cancels a
        // waiting addition, so no camera waits in both lists.
        EraseAll(m_PendingRemovals, entry);
        m_PendingAdditions.push_back(entry);
        return;
    }
    // Taking the camera out of all four lists first lets a second add re-file it after its depth
    // or target changed, without a duplicate entry.
    for (CameraList* list : {&m_PendingAdditions, &m_PendingRemovals, &m_OnscreenCameras, &m_OffscreenCameras})
        EraseAll(*list, entry);
    CameraList& target = camera.GetTargetTexture().IsNull() ? m_OnscreenCameras : m_OffscreenCameras;
    // Behind every camera of equal depth, so equal depths keep the order they were added in.
    auto deeper = std::find_if(target.begin(), target.end(), [&](const PPtr<Camera>& listed) {
        // An entry whose camera is gone never counts as deeper, so the search passes over it.
        // Adding depth 1 to depths 0, 1, 2 stops at the 2 and gives 0, 1, 1, 2.
        const Camera* other = listed.Dereference();
        return other && other->GetDepth() > camera.GetDepth();
    });
    target.insert(deeper, entry);
    CameraListsChanged();
}

void CameraManager::RemoveCamera(Camera& camera)
{
    NotePictureChange();
    const PPtr<Camera> entry(&camera);
    EraseAll(m_PendingAdditions, entry);
    EraseAll(m_PendingRemovals, entry);
    if (m_ListsLocked)
        m_PendingRemovals.push_back(entry);
    else
    {
        EraseAll(m_OnscreenCameras, entry);
        EraseAll(m_OffscreenCameras, entry);
        CameraListsChanged();
    }
    if (m_CurrentCamera == entry)
        m_CurrentCamera = m_OnscreenCameras.empty() ? PPtr<Camera>() : m_OnscreenCameras.front();
}

void CameraManager::ApplyPendingChanges()
{
    // The queues are swapped into locals because RemoveCamera and AddCamera erase from the member
    // queues, which would disturb a loop over them. The lock must already be off, or each call
    // would only queue its change again.
    CameraList removals(kMemDynamicArray), additions(kMemDynamicArray);
    removals.swap(m_PendingRemovals);
    for (const PPtr<Camera>& entry : removals)
        if (Camera* camera = entry.Dereference())
            RemoveCamera(*camera);
    additions.swap(m_PendingAdditions);
    for (const PPtr<Camera>& entry : additions)
        if (Camera* camera = entry.Dereference())
            AddCamera(*camera);
}

void CameraManager::CullAndRender(Camera& camera)
{
    CullResults results;
    if (camera.GetEnabled())
    {
        camera.Cull(results);
        // Asked again because the camera may have been disabled while it was culled.
        if (camera.GetEnabled())
            camera.Render(results, *GetGlobalPassApplyContext(), nullptr, kManagerRenderFlags);
    }
    // Reached on every path, so the local results are not destroyed before their jobs are waited
    // for.
    results.WaitForJobs();
}

void CameraManager::RenderOffscreenCameras()
{
    // Runs first in every rendered frame: a suspended frame is one that renders nothing.
    if (m_RenderingSuspended)
    {
        ClearCameraIntermediateRenderers();
        return;
    }
    m_ListsLocked = true;
    const CameraList walk(m_OffscreenCameras);
    for (const PPtr<Camera>& entry : walk)
    {
        m_CurrentCamera = entry;
        if (Camera* camera = entry.Dereference())
            CullAndRender(*camera);
        else
            m_CurrentCamera = PPtr<Camera>();
    }
    // Once a frame, before the cameras of the displays.
    if (ReflectionProbes* probes = GetReflectionProbes())
        probes->Update();
    // Unlocked only after the probes' update, so cameras added or removed during it wait too.
    m_ListsLocked = false;
    ApplyPendingChanges();
}

void CameraManager::RenderCameras(int32_t display)
{
    if (m_RenderingSuspended)
        return;
    // The request is used up by the first display walk that is not suspended; walks for further
    // displays do not clear again.
    if (m_ClearDisplayFirst)
    {
        static constexpr float kTransparentBlack[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        if (IsGfxDevice())
            GetGfxDevice().Clear(kGfxClearAll, kTransparentBlack, 1.0f, 0);
        m_ClearDisplayFirst = false;
    }
    m_ListsLocked = true;
    RendererScene* scene = GetRendererScenePtr();
    ForEachLiveCamera(CameraList(m_OnscreenCameras), [&](Camera& camera) {
        if (camera.GetTargetDisplay() != display || !IsDisplayActive(display))
            return;
        if (camera.GetStereoEnabled() && m_SkipStereoCameras)
            return;
        if (scene)
            scene->ApplyPendingOcclusion();
        // Set after the skips above, so a camera that is passed over does not become the current
        // one.
        m_CurrentCamera = &camera;
        // A screen in stereo without a VR device has no eyes to render: the camera renders once.
        if (camera.GetEnabled() && camera.GetStereoEnabled() && GetIVRDevice())
            camera.StereoRender(kManagerRenderFlags);
        else
            CullAndRender(camera);
        if (scene)
            scene->ApplyDeferredRemovals();
    });
    m_ListsLocked = false;
    ApplyPendingChanges();
}

void CameraManager::ClearCameraIntermediateRenderers()
{
    if (RendererScene* scene = GetRendererScenePtr())
        scene->UpdateDirtyBounds();
    for (const CameraList* list : {&m_OffscreenCameras, &m_OnscreenCameras})
        ForEachLiveCamera(*list, [](Camera& camera) { camera.ClearIntermediateRenderers(0); });
}

void CameraManager::OnGraphicsCleanup()
{
    if (RendererScene* scene = GetRendererScenePtr())
        scene->GetIntermediateRenderers().Clear(0);
    for (const CameraList* list : {&m_OffscreenCameras, &m_OnscreenCameras})
        ForEachLiveCamera(*list, [](Camera& camera) { camera.ClearIntermediateRenderers(0); });
}

void CameraManager::SetSkipStereoCameras(bool clearDisplayFirst)
{
    // Passing false also withdraws an earlier clear request that no walk has used yet.
    m_SkipStereoCameras = true;
    m_ClearDisplayFirst = clearDisplayFirst;
}

void CameraManager::UpdateImplicitAspects()
{
    ForEachLiveCamera(m_OnscreenCameras, [](Camera& camera) {
        if (camera.IsAspectImplicit())
            camera.ResetAspect();
    });
}

void CameraManager::OnRenderSurfaceDestroyed(const RenderSurfaceBase* surface, const RenderTexture* texture)
{
    // The lists are not locked here, so each is copied when its turn comes, and a visit may
    // re-file its camera.
    for (const CameraList* list : {&m_OffscreenCameras, &m_OnscreenCameras})
        ForEachLiveCamera(CameraList(*list),
                          [&](Camera& camera) { camera.OnRenderSurfaceDestroyed(surface, texture); });
}

void CameraManager::OnRenderTextureReleased(const RenderTexture& texture)
{
    // Dropping the target re-files the camera, so the walk reads a copy.
    ForEachLiveCamera(CameraList(m_OffscreenCameras), [&](Camera& camera) { camera.OnRenderTextureReleased(texture); });
}

const DisplayInfo* CameraManager::GetDisplayInfo(int display) const
{
    // The pointer leads into the manager's own array, so it shows later SetDisplayInfo changes.
    return display >= 0 && display < kMaxDisplays ? &m_Displays[display] : nullptr;
}

void CameraManager::SetDisplayInfo(int display, const DisplayInfo& info)
{
    if (display >= 0 && display < kMaxDisplays)
        m_Displays[display] = info;
}

// Out of line: the reference needs the whole camera type, which this header only declares.
Camera* CameraManager::GetCurrentCamera() const
{
    return m_CurrentCamera;
}

void CameraManager::SetCurrentCamera(Camera* camera)
{
    m_CurrentCamera = camera;
}

bool CameraManager::IsDisplayActive(int display) const
{
    const DisplayInfo* info = GetDisplayInfo(display);
    // An index outside the range counts as inactive, so no camera renders for it.
    return info && info->active;
}

void CameraManager::RemoveRenderQueueHook(const Renderable& hook)
{
    // Hooks are matched by address whatever their queue. The map holds plain pointers, so a hook
    // must be removed before it is destroyed.
    std::erase_if(m_RenderQueueHooks, [&](const auto& entry) { return entry.second == &hook; });
}

CameraManager& GetCameraManager()
{
    static CameraManager manager;
    return manager;
}

void PrepareRenderersForRendering()
{
    // Particle renderers take their bounds from the finished particle update.
    if (IParticleSystem* particles = GetIParticleSystem())
        particles->SyncAllParticleSystems();
    Renderer::ProcessPendingRegistrations(true);
}
