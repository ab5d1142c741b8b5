#pragma once
// The demo's behaviour over the widget layer, part of "KolviDemo.dll" but a library of its own
// (`kolvi_demo_panel_scripts`), so only what runs the hall panel links the widget layer.
#include "Host/ScriptRuntime/Core/Reflect.h"
#include "ScriptAPI/ScriptTypes.h"
#include "Tools/DemoScripts/DemoBehaviours.h"
#include "UI/Graphics/Image.h"

namespace KolviDemo {

// The hall panel's click counter: at Start it adds a run-time listener to the button on the game
// object `buttonName`, which counts the clicks, turns the image on `badgeName` green on the first
// and red on the second, and logs one line a click ("Start clicked N").
class DemoClickCounter : public KolviEngine::UserBehaviour
{
    KV_CLASS(DemoClickCounter, KolviEngine::UserBehaviour)
public:
    // Stored fields, set in the scene.
    sr::Ref<sr::String> buttonName;
    sr::Ref<sr::String> badgeName;

    // Not stored: the clicks counted.
    int32_t clicks = 0;

    void Start();

private:
    void OnClick();
    sr::Ref<KolviEngine::UI::Image> m_Badge;
};

} // namespace KolviDemo
