/*
 * Raises a count on every pointer click its game object receives and logs the object's name with
 * the new total; the event data is not used.
 */
#include "Tools/DemoScripts/Panel/DemoBodyClickCounter.h"

#include <string>

#include "ScriptAPI/Core/Logging.h"

namespace KolviDemo {

void DemoBodyClickCounter::OnPointerClick(KolviEngine::UI::PointerEventData*)
{
    ++clicks;
    KolviEngine::Debug::Log(
        sr::String::FromUtf8(get_gameObject()->get_name()->ToUtf8() + " clicked " + std::to_string(clicks)).Get());
}

KV_REFLECT(DemoBodyClickCounter, kDemoNamespace, "DemoBodyClickCounter", kDemoScriptAssembly)
{
    KV_F(clicks).NonSerialized();
    KV_M(OnPointerClick);
    // KV_CLASS names only the base class, so the click interface has to be declared to the runtime
    // here.
    b.Implements<KolviEngine::UI::IPointerClickHandler>();
}

} // namespace KolviDemo
