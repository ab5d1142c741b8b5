#pragma once
// SendMouseEvents: once a frame the engine calls DoSendMouseEvents by name; it finds what the
// pointer is over for every camera under it, in the camera's GUI layer, among 3D colliders and
// among 2D colliders, and sends the objects found the mouse messages "OnMouseEnter",
// "OnMouseOver", "OnMouseExit", "OnMousePress", "OnMouseDrag", "OnMouseClick" and
// "OnMouseRelease". SetMouseMoved tells it the pointer was used elsewhere this frame.
//
// The engine's once-a-frame DoSendMouseEvents (called by the player loop when the build uses mouse
// events, skipping cameras that render into a texture; the seven message names in kMouseMessages)
// (every camera under the pointer, its GUI layer, 3D and 2D hits; later cameras overwrite, a camera
// clearing with flags 1 or 2 hides earlier hits) sends "OnMouseEnter", "OnMouseOver",
// "OnMouseExit", "OnMousePress", "OnMouseDrag", "OnMouseClick" and "OnMouseRelease" by SendMessage
// (each name a script string made once; the button read once a frame; the camera list refilled only
// when Camera::GetAllCamerasVersion changed; each camera asked once by Camera::MouseEventRay for
// its texture check, pixel rectangle, masks, clip depth and ray; a camera's GUI layer kept while
// its object's component-set version is unchanged; its clear flags read only where a cast missed
// over an earlier camera's hit); a ray with no z (along the screen plane) reaches an infinite
// distance; SetMouseMoved skips the next detection. RectTransform's static event
// reapplyDrivenProperties runs when the engine calls SendReapplyDrivenProperties.
#include <cstdint>

#include "Host/ScriptRuntime/Core/Reflect.h"
#include "ScriptAPI/ScriptTypes.h"

namespace KolviEngine {

// The method names of the mouse messages.
struct MouseMessageNames
{
    const char* enter;
    const char* over;
    const char* exit;
    const char* press;
    const char* drag;
    const char* click;
    const char* release;
};
inline constexpr MouseMessageNames kMouseMessages{"OnMouseEnter", "OnMouseOver",  "OnMouseExit",   "OnMousePress",
                                                  "OnMouseDrag",  "OnMouseClick", "OnMouseRelease"};

class SendMouseEvents : public sr::Object
{
    KV_CLASS(SendMouseEvents, sr::Object)
public:
    // skipRenderTextureCameras non-zero: cameras that render into a texture are left out.
    static void DoSendMouseEvents(int32_t skipRenderTextureCameras);
    static void SetMouseMoved();
    // Back to the state of the class's set-up (tests, and the runtime's end, which must not
    // leave script objects behind).
    static void ResetState();
};

} // namespace KolviEngine
