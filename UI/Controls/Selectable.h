#pragma once
// The base of the controls: whether a control may be used (its own flag and its canvas groups').
// Transitions, navigation and the pointer states come with the rest of the controls.
#include "UI/Events/UIBehaviourBase.h"

namespace KolviEngine::UI {

class Selectable : public UIBehaviourBase
{
    KV_CLASS(Selectable, UIBehaviourBase)
public:
    bool get_interactable() const { return m_Interactable; }
    // Turning the flag on for the current selection clears the selection.
    void set_interactable(bool value);
    virtual bool IsInteractable() { return m_GroupsAllowInteraction && m_Interactable; }

private:
    template <class>
    friend class sr::ClassBuilder;
    bool m_Interactable = true;
    bool m_GroupsAllowInteraction = true;
};

} // namespace KolviEngine::UI
