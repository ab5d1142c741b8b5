#pragma once
// The demo's clickable body: a pointer click that the event system sends to its game object (a
// 2D raycaster finds its collider) is counted and logged.
#include "Host/ScriptRuntime/Core/Reflect.h"
#include "ScriptAPI/ScriptTypes.h"
#include "Tools/DemoScripts/DemoBehaviours.h"
#include "UI/Events/EventInterfaces.h"

namespace KolviDemo {

// Counts the clicks on its game object and logs one line a click ("<name> clicked N").
class DemoBodyClickCounter : public KolviEngine::UserBehaviour, public KolviEngine::UI::IPointerClickHandler
{
    KV_CLASS(DemoBodyClickCounter, KolviEngine::UserBehaviour)
public:
    // Not stored: the clicks counted.
    int32_t clicks = 0;

    void OnPointerClick(KolviEngine::UI::PointerEventData* eventData) override;
};

} // namespace KolviDemo
