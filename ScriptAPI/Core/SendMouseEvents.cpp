#include "ScriptAPI/Core/SendMouseEvents.h"

#include <array>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "Host/ScriptRuntime/Core/RefContainers.h"
#include "Host/ScriptRuntime/Core/String.h"
#include "ScriptAPI/InternalCalls.h"
#include "ScriptAPI/Math/Mathf.h"

namespace KolviEngine {

KV_REFLECT(SendMouseEvents, "KolviEngine", "SendMouseEvents", kEngineAssembly)
{
    KV_M(DoSendMouseEvents);
    KV_M(SetMouseMoved);
}

namespace {

// What the pointer is over in one layer, and through which camera.
struct MouseHit
{
    sr::Ref<GameObject> target;
    sr::Ref<Camera> camera;

    bool IsSet() const { return Object::IsTruthy(target.Get()) && Object::IsTruthy(camera.Get()); }
    bool IsSameAs(const MouseHit& other) const
    {
        return Object::CompareObjects(target.Get(), other.target.Get()) &&
               Object::CompareObjects(camera.Get(), other.camera.Get());
    }
    void Send(const char* message) const;
};

// Index 0 the GUI layer, 1 the 3D colliders, 2 the 2D colliders.
constexpr size_t kMouseLayers = 3;
using MouseHits = std::array<MouseHit, kMouseLayers>;

// A camera's GUI layer as found at a version of its object's component set: versions are never
// reused, so an unchanged version means the same object with the same components.
struct CameraLayer
{
    int64_t componentSetVersion = 0;
    sr::Ref<GUILayer> layer;
};

struct MouseState
{
    bool mouseUsed = false;
    MouseHits last;
    MouseHits down;
    MouseHits current;
    // The camera list as of its version (0: never filled); refilled only when the list changed.
    sr::Ref<sr::Array<sr::Ref<Camera>>> cameras;
    int64_t camerasVersion = 0;
    // By the camera's place in the list.
    sr::Vector<CameraLayer> layers;
    // One script string per message of the table, made on its first send: a hovered object gets a
    // message every frame.
    std::array<std::pair<const char*, sr::Ref<sr::String>>, sizeof(MouseMessageNames) / sizeof(const char*)> names;
};

MouseState& State()
{
    static MouseState& state = *new MouseState; // script objects it holds outlive static destruction
    return state;
}

sr::String* MessageName(const char* message)
{
    for (auto& [literal, name] : State().names)
    {
        if (literal == message)
            return name.Get();
        if (!literal)
        {
            literal = message;
            name = sr::String::FromUtf8(message);
            return name.Get();
        }
    }
    return sr::Autorelease(sr::String::FromUtf8(message));
}

void MouseHit::Send(const char* message) const
{
    target->SendMessage(MessageName(message), nullptr, SendMessageOptions::DontRequireReceiver);
}

// The primary button's state is the frame's, read once for all layers. The hit becomes the
// layer's last one.
void SendEvents(size_t layer, MouseHit& hit, bool pressed, bool held, MouseState& state)
{
    MouseHit& down = state.down[layer];
    if (pressed)
    {
        if (hit.IsSet())
        {
            down = hit;
            down.Send(kMouseMessages.press);
        }
    }
    else if (!held)
    {
        if (down.IsSet())
        {
            if (hit.IsSameAs(down))
                down.Send(kMouseMessages.click);
            down.Send(kMouseMessages.release);
            down = MouseHit{};
        }
    }
    else if (down.IsSet())
        down.Send(kMouseMessages.drag);

    MouseHit& last = state.last[layer];
    if (hit.IsSameAs(last))
    {
        if (hit.IsSet())
            hit.Send(kMouseMessages.over);
    }
    else
    {
        if (last.IsSet())
            last.Send(kMouseMessages.exit);
        if (hit.IsSet())
        {
            hit.Send(kMouseMessages.enter);
            hit.Send(kMouseMessages.over);
        }
    }
    last = std::move(hit);
}

// Searched again only when the camera's components changed (version 0: no object to version).
GUILayer* LayerOf(Camera& camera, CameraLayer& known)
{
    const int64_t version = camera.GetComponentSetVersion();
    if (version == 0 || version != known.componentSetVersion)
    {
        known.layer = camera.GetComponent<GUILayer>();
        known.componentSetVersion = version;
    }
    return known.layer.Get();
}

// A later camera's hit replaces an earlier one's: the hits' cameras are noted plainly (the camera
// list holds them) and referenced once, after the last camera.
void FindHits(const Vector3& pointer, int32_t skipRenderTextureCameras, MouseState& state)
{
    std::array<Camera*, kMouseLayers> through{};
    const auto note = [&state, &through](size_t layer, sr::Ref<GameObject> target, Camera* camera) {
        state.current[layer].target = std::move(target);
        through[layer] = camera;
    };
    state.layers.resize(state.cameras->Length());
    for (uintptr_t i = 0; i < state.cameras->Length(); ++i)
    {
        Camera* camera = (*state.cameras)[i].Get();
        int32_t eventMask = 0;
        int32_t mask = 0;
        float clipDepth = 0;
        Ray ray;
        if (!Object::IsTruthy(camera) ||
            !camera->MouseEventRay(pointer, skipRenderTextureCameras, eventMask, mask, clipDepth, ray))
            continue;
        if (GUILayer* layer = LayerOf(*camera, state.layers[i]); Object::IsTruthy(layer))
        {
            Vector3 position = pointer;
            sr::Ref<GUIElement> element(InternalCalls::GUILayer_INTERNAL_CALL_HitTest(layer, &position));
            if (Object::IsTruthy(element.Get()))
                note(0, element->get_gameObject(), camera);
            else
                note(0, nullptr, nullptr);
        }
        if (eventMask == 0)
            continue;
        const float directionZ = ray.m_Direction[2];
        const float distance = Mathf::Approximately(directionZ, 0.0f) ? std::numeric_limits<float>::infinity()
                                                                       : std::fabs(clipDepth / directionZ);
        // A camera that clears what lies behind it hides the hits of earlier cameras. Its clear
        // flags (never negative) are read once, and only where a cast missed over an earlier hit.
        int32_t clearFlags = -1;
        const auto hidesEarlierHit = [&clearFlags, camera, &state](size_t layer) {
            if (state.current[layer].target.Get() == nullptr)
                return false; // nothing to hide
            if (clearFlags < 0)
                clearFlags = camera->get_clearFlags();
            return clearFlags == 1 || clearFlags == 2;
        };
        if (sr::Ref<GameObject> hit = camera->RaycastTry(ray, distance, mask); Object::IsTruthy(hit.Get()))
            note(1, std::move(hit), camera);
        else if (hidesEarlierHit(1))
            note(1, nullptr, nullptr);
        if (sr::Ref<GameObject> hit = camera->RaycastTry2D(ray, distance, mask); Object::IsTruthy(hit.Get()))
            note(2, std::move(hit), camera);
        else if (hidesEarlierHit(2))
            note(2, nullptr, nullptr);
    }
    for (size_t layer = 0; layer < kMouseLayers; ++layer)
        state.current[layer].camera = sr::Ref<Camera>(through[layer]);
}

} // namespace

void SendMouseEvents::DoSendMouseEvents(int32_t skipRenderTextureCameras)
{
    MouseState& state = State();
    Vector3 pointer;
    InternalCalls::Input_INTERNAL_get_mousePosition(&pointer);
    if (const int64_t version = Camera::GetAllCamerasVersion(); version != state.camerasVersion)
    {
        const int32_t count = Camera::get_allCamerasCount();
        if (!state.cameras || state.cameras->Length() != uintptr_t(count))
            state.cameras = sr::Array<sr::Ref<Camera>>::New(uintptr_t(count));
        Camera::GetAllCameras(state.cameras.Get());
        state.camerasVersion = version;
    }
    state.current.fill(MouseHit{});
    if (!state.mouseUsed)
        FindHits(pointer, skipRenderTextureCameras, state);
    const bool pressed = InternalCalls::Input_GetMouseButtonDown(0);
    const bool held = InternalCalls::Input_GetMouseButton(0);
    for (size_t layer = 0; layer < kMouseLayers; ++layer)
        SendEvents(layer, state.current[layer], pressed, held, state);
    state.mouseUsed = false;
}

void SendMouseEvents::SetMouseMoved()
{
    State().mouseUsed = true;
}

void SendMouseEvents::ResetState()
{
    State() = MouseState{};
}

} // namespace KolviEngine
