#pragma once
// The render manager's two camera lists: cameras that render to the display and cameras that
// render into a texture. A camera is listed while it is enabled in an active game object, in the
// order it was enabled. Main thread only.
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Memory/DynamicArray.h"

class Camera;

class RenderManager
{
public:
    using CameraList = dynamic_array<Camera*>;

    void AddCamera(Camera& camera, bool rendersToTexture);
    void RemoveCamera(Camera& camera);

    const CameraList& GetOnscreenCameras() const { return m_OnscreenCameras; }
    const CameraList& GetOffscreenCameras() const { return m_OffscreenCameras; }
    size_t GetCameraCount() const { return m_OnscreenCameras.size() + m_OffscreenCameras.size(); }

    // The display's size in pixels, which the screen's owner keeps current (0 x 0 before).
    const Vector2f& GetDisplaySize() const { return m_DisplaySize; }
    void SetDisplaySize(const Vector2f& size) { m_DisplaySize = size; }

private:
    CameraList m_OnscreenCameras;
    CameraList m_OffscreenCameras;
    Vector2f m_DisplaySize{0.0f, 0.0f};
};

RenderManager& GetRenderManager();
