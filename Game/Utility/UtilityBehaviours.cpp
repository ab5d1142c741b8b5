/*
 * Registers both behaviours' fields and methods by name and holds their logic. For the panel,
 * Start picks the first target, OnGUI draws the buttons while there is a target, and a pressed
 * button goes through Relay to Send, which messages the target by method name. The timed destroy
 * reaches its own DestroyNow by name as well, through Invoke.
 */
#include "Game/Utility/UtilityBehaviours.h"

#include "ScriptAPI/Attributes.h"
#include "ScriptAPI/IMGUI/GUILayoutUtility.h"

namespace GameUtility
{
KV_REFLECT(MessageRelayPanel, kUtilityNamespace, "MessageRelayPanel", kUtilityAssembly)
{
    KV_F(m_FirstTarget).Private().Attr<KolviEngine::SerializeField>();
    KV_F(m_SecondTarget).Private().Attr<KolviEngine::SerializeField>();
    // Without SerializeField this field is not carried into a copy, which has no current target
    // until its own Start runs.
    KV_F(m_CurrentTarget).Private();
    KV_M(Start);
    KV_M(OnGUI);
}

void MessageRelayPanel::SetTargets(KolviEngine::GameObject* first, KolviEngine::GameObject* second)
{
    m_FirstTarget = first;
    m_SecondTarget = second;
}

void MessageRelayPanel::Start()
{
    // A lone second target is not used instead: the current target stays null and OnGUI draws
    // nothing.
    if (m_FirstTarget)
        m_CurrentTarget = m_FirstTarget;
}

void MessageRelayPanel::OnGUI()
{
    if (!m_CurrentTarget)
        return;
    for (int button = 0; button < 6; ++button)
        if (KolviEngine::GUILayout::Button(sr::Autorelease(sr::String::FromUtf8(kButtonLabels[button]))))
            Relay(button);
}

// Dereferences m_CurrentTarget untested, so callers check first: OnGUI before drawing, Relay again
// after a switch.
void MessageRelayPanel::Send(const char* message, sr::Object* argument)
{
    m_CurrentTarget->SendMessage(sr::Autorelease(sr::String::FromUtf8(message)), argument,
                                 KolviEngine::SendMessageOptions(0));
}

void MessageRelayPanel::Relay(int button)
{
    switch (button)
    {
    case 0: Send(kAppearMessage); break;
    case 1: Send(kHideMessage); break;
    case 2: Send(kSpinMessage); break;
    case 3:
        Send(kScaleMessage, sr::BoxValue(kScaleArgument).Get());
        Send(kAppearMessage);
        break;
    case 4:
        Send(kSpinMessage);
        // The old target gets its message before this line and the new one after it. From the
        // second target, the switch returns to the first.
        m_CurrentTarget = m_CurrentTarget == m_FirstTarget ? m_SecondTarget : m_FirstTarget;
        if (m_CurrentTarget)
            Send(kAppearMessage);
        break;
    default: Send(kResetMessage); break;
    }
}

KV_REFLECT(TimedDestroy, kUtilityNamespace, "TimedDestroy", kUtilityAssembly)
{
    KV_F(Delay);
    KV_F(DetachChildren);
    KV_M(Start);
    KV_M(DestroyNow);
}

void TimedDestroy::Start()
{
    Invoke(sr::Autorelease(sr::String::FromUtf8(kDestroyMethod)), Delay);
}

void TimedDestroy::DestroyNow()
{
    if (DetachChildren)
        get_transform()->DetachChildren();
    KolviEngine::Object::Destroy(get_gameObject().Get());
}
} // namespace GameUtility
