#pragma once
// The event records handed to handlers: the plain record bound to its event system, and the
// pointer record with the button that was pressed.
#include <cstdint>

#include "UI/Events/EventSystem.h"

namespace KolviEngine::UI {

class BaseEventData : public sr::Object
{
    KV_CLASS(BaseEventData, sr::Object)
public:
    explicit BaseEventData(sr::Ref<EventSystem> eventSystem) : m_EventSystem(std::move(eventSystem)) {}

private:
    template <class>
    friend class sr::ClassBuilder;
    sr::Ref<EventSystem> m_EventSystem;
};

// The pointer's buttons: the left one clicks.
enum class InputButton : int32_t
{
    Left = 0,
    Right = 1,
    Middle = 2,
};
KV_ENUM_DECL(InputButton);

class PointerEventData : public BaseEventData
{
    KV_CLASS(PointerEventData, BaseEventData)
public:
    using BaseEventData::BaseEventData;
    InputButton button = InputButton::Left;
};

} // namespace KolviEngine::UI
