#pragma once
// SendMouseEvents: once a frame the engine calls DoSendMouseEvents by name; it finds what the
// pointer is over for every camera under it, in the camera's GUI layer, among 3D colliders and
// among 2D colliders, and sends the objects found the mouse messages "OnMouseEnter",
// "OnMouseOver", "OnMouseExit", "OnMousePress", "OnMouseDrag", "OnMouseClick" and
// "OnMouseRelease". SetMouseMoved tells it the pointer was used elsewhere this frame.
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
