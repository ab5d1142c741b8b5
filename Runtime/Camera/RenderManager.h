#pragma once
// The render manager's two camera lists: cameras that render to the display and cameras that
// render into a texture. A camera is listed while it is enabled in an active game object, in the
// order it was enabled. Beside them the record of the displays a camera can show on, which the
// screen's owner keeps current. Main thread only.
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Memory/DynamicArray.h"

class Camera;

// One display's rendering size in pixels and whether it is in use.
struct DisplayInfo
{
    Vector2f renderingSize{0.0f, 0.0f};
    bool active = false;
};

class RenderManager
{
public:
    using CameraList = dynamic_array<Camera*>;
    // Display 0 is the screen; 1-7 are further displays.
    static constexpr int kMaxDisplays = 8;

    void AddCamera(Camera& camera, bool rendersToTexture);
    void RemoveCamera(Camera& camera);

    const CameraList& GetOnscreenCameras() const { return m_OnscreenCameras; }
    const CameraList& GetOffscreenCameras() const { return m_OffscreenCameras; }
    size_t GetCameraCount() const { return m_OnscreenCameras.size() + m_OffscreenCameras.size(); }

    // The display's record; null for an index outside 0-7.
    const DisplayInfo* GetDisplayInfo(int display) const;
    // Ignored for an index outside 0-7.
    void SetDisplayInfo(int display, const DisplayInfo& info);
    // The screen's size in pixels (0 x 0 before its owner sets it).
    const Vector2f& GetDisplaySize() const { return m_Displays[0].renderingSize; }
    void SetDisplaySize(const Vector2f& size) { m_Displays[0].renderingSize = size; }
    // Whether the screen itself shows a stereo pair.
    bool IsScreenStereo() const { return m_ScreenStereo; }
    void SetScreenStereo(bool stereo) { m_ScreenStereo = stereo; }
    // The camera that is rendering; none outside a camera's render.
    Camera* GetCurrentCamera() const { return m_CurrentCamera; }
    void SetCurrentCamera(Camera* camera) { m_CurrentCamera = camera; }

private:
    CameraList m_OnscreenCameras;
    CameraList m_OffscreenCameras;
    DisplayInfo m_Displays[kMaxDisplays] = {{{0.0f, 0.0f}, true}};
    bool m_ScreenStereo = false;
    Camera* m_CurrentCamera = nullptr;
};

RenderManager& GetRenderManager();
