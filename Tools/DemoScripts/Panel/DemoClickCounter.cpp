/*
 * Links a button to a badge image, both found by name at Start, so that each click raises a count,
 * recolours the badge and writes a log line. Start must find both before it adds the listener;
 * otherwise it logs an error and clicks do nothing here.
 */
#include "Tools/DemoScripts/Panel/DemoClickCounter.h"

#include <string>

#include "ScriptAPI/Core/Logging.h"
#include "UI/Controls/Button.h"

namespace KolviDemo {

void DemoClickCounter::Start()
{
    const sr::Ref<KolviEngine::GameObject> buttonObject = KolviEngine::GameObject::Find(buttonName.Get());
    const sr::Ref<KolviEngine::GameObject> badgeObject = KolviEngine::GameObject::Find(badgeName.Get());
    const sr::Ref<KolviEngine::UI::Button> button =
        buttonObject ? buttonObject->GetComponent<KolviEngine::UI::Button>() : nullptr;
    m_Badge = badgeObject ? badgeObject->GetComponent<KolviEngine::UI::Image>() : nullptr;
    // Checking the badge here as well lets OnClick use it without a test of its own.
    if (!button || !m_Badge)
    {
        KolviEngine::Debug::LogError(KV_STR(u"The click counter found no button or no badge"));
        return;
    }
    // The listener lives as long as the button, which the scene destroys with this behaviour.
    button->get_onClick()->AddListener(KolviEngine::EngineAction<>::FromLambda([this] { OnClick(); }));
}

void DemoClickCounter::OnClick()
{
    ++clicks;
    // Only the first click gives green; the second and all later ones give red.
    m_Badge->set_color(clicks == 1 ? KolviEngine::Color(0, 1, 0, 1) : KolviEngine::Color(1, 0, 0, 1));
    KolviEngine::Debug::Log(sr::String::FromUtf8("Start clicked " + std::to_string(clicks)).Get());
}

KV_REFLECT(DemoClickCounter, kDemoNamespace, "DemoClickCounter", kDemoScriptAssembly)
{
    KV_F(buttonName);
    KV_F(badgeName);
    KV_F(clicks).NonSerialized();
    KV_F(m_Badge).NonSerialized();
    KV_M(Start);
}

} // namespace KolviDemo
