#pragma once
// The event trigger: a component that takes every one of the seventeen UI events and hands each to
// the listeners set for its kind in scene data or by scripts, so an object reacts to events without
// a handler script of its own. Main thread only.
#include <cstdint>

#include "ScriptAPI/Core/Events.h"
#include "UI/Events/EventInterfaces.h"
#include "UI/Events/UIBehaviourBase.h"

namespace KolviEngine::UI {

// Stored in scene data as `eventID`: the order of the handler interfaces.
enum class EventTriggerType : int32_t
{
    PointerEnter = 0,
    PointerExit = 1,
    PointerDown = 2,
    PointerUp = 3,
    PointerClick = 4,
    InitializePotentialDrag = 5,
    BeginDrag = 6,
    Drag = 7,
    EndDrag = 8,
    Drop = 9,
    Scroll = 10,
    UpdateSelected = 11,
    Select = 12,
    Deselect = 13,
    Move = 14,
    Submit = 15,
    Cancel = 16,
};
KV_ENUM_DECL(EventTriggerType);

class TriggerEvent final : public EngineEvent<sr::Ref<BaseEventData>>
{
    KV_CLASS(TriggerEvent, EngineEvent<sr::Ref<BaseEventData>>)
};

// One kind of event and its listeners.
class EventTriggerEntry final : public sr::Object
{
    KV_CLASS(EventTriggerEntry, sr::Object)
public:
    EventTriggerType eventID = EventTriggerType::PointerClick;
    sr::Ref<TriggerEvent> callback = sr::New<TriggerEvent>();
};

class EventTrigger : public UserBehaviour,
                     public IPointerEnterHandler,
                     public IPointerExitHandler,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IInitializePotentialDragHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler,
                     public IDropHandler,
                     public IScrollHandler,
                     public IUpdateSelectedHandler,
                     public ISelectHandler,
                     public IDeselectHandler,
                     public IMoveHandler,
                     public ISubmitHandler,
                     public ICancelHandler
{
    KV_CLASS(EventTrigger, UserBehaviour)
public:
    using EntryList = sr::List<sr::Ref<EventTriggerEntry>>;

    // Made empty on the first read when the stored list is absent, and kept.
    sr::Ref<EntryList> get_triggers();
    void set_triggers(sr::Ref<EntryList> value) { m_Delegates = std::move(value); }

    void OnPointerEnter(PointerEventData* eventData) override { Execute(EventTriggerType::PointerEnter, eventData); }
    void OnPointerExit(PointerEventData* eventData) override { Execute(EventTriggerType::PointerExit, eventData); }
    void OnPointerDown(PointerEventData* eventData) override { Execute(EventTriggerType::PointerDown, eventData); }
    void OnPointerUp(PointerEventData* eventData) override { Execute(EventTriggerType::PointerUp, eventData); }
    void OnPointerClick(PointerEventData* eventData) override { Execute(EventTriggerType::PointerClick, eventData); }
    void OnInitializePotentialDrag(PointerEventData* eventData) override
    {
        Execute(EventTriggerType::InitializePotentialDrag, eventData);
    }
    void OnBeginDrag(PointerEventData* eventData) override { Execute(EventTriggerType::BeginDrag, eventData); }
    void OnDrag(PointerEventData* eventData) override { Execute(EventTriggerType::Drag, eventData); }
    void OnEndDrag(PointerEventData* eventData) override { Execute(EventTriggerType::EndDrag, eventData); }
    void OnDrop(PointerEventData* eventData) override { Execute(EventTriggerType::Drop, eventData); }
    void OnScroll(PointerEventData* eventData) override { Execute(EventTriggerType::Scroll, eventData); }
    void OnUpdateSelected(BaseEventData* eventData) override { Execute(EventTriggerType::UpdateSelected, eventData); }
    void OnSelect(BaseEventData* eventData) override { Execute(EventTriggerType::Select, eventData); }
    void OnDeselect(BaseEventData* eventData) override { Execute(EventTriggerType::Deselect, eventData); }
    void OnMove(AxisEventData* eventData) override { Execute(EventTriggerType::Move, eventData); }
    void OnSubmit(BaseEventData* eventData) override { Execute(EventTriggerType::Submit, eventData); }
    void OnCancel(BaseEventData* eventData) override { Execute(EventTriggerType::Cancel, eventData); }

private:
    template <class>
    friend class sr::ClassBuilder;
    // Every entry of the kind, in list order; an entry without a callback is passed over.
    void Execute(EventTriggerType id, BaseEventData* eventData);

    sr::Ref<EntryList> m_Delegates;
};

} // namespace KolviEngine::UI
