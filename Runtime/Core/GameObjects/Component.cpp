/*
 * Answers a component's name, message and activity calls through the game object it is attached
 * to, with a fallback while there is none. CheckConsistency mends the opposite direction, where
 * the link exists but the list entry is missing.
 */
#include "Runtime/Core/GameObjects/Component.h"

#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringUtilities.h"

namespace Kolvi
{
const char* Component::GetName() const
{
    return m_GameObject ? m_GameObject->GetName() : GetClassName();
}

void Component::SetName(const char* name)
{
    if (m_GameObject)
        m_GameObject->SetName(name);
}

void Component::CheckConsistency()
{
    GameObject* gameObject = m_GameObject.Get();
    if (!gameObject || gameObject->GetComponentIndex(this) >= 0)
        return;
    KV_LOG_ERROR_OBJECT(FormatString("CheckConsistency: GameObject does not reference component %s. Fixing.",
                                     GetClassName()),
                        gameObject->GetInstanceID());
    // This does more than restore the entry: it also wakes the component and rebuilds the message
    // mask.
    gameObject->AddComponentInternal(this);
}

void Component::SendMessage(const MessageIdentifier& message, MessageData& data)
{
    if (m_GameObject)
        m_GameObject->SendMessageAny(message, data);
}

bool Component::IsActive() const
{
    return m_GameObject && m_GameObject->IsActive();
}
} // namespace Kolvi
