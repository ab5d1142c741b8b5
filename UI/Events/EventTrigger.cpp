/*
 * Registers the event kinds, the entry and the trigger component with the script runtime, and
 * passes each UI event on to the listeners stored for its kind. The component's handlers all lead
 * to Execute, which walks the entry list, picks the entries whose eventID matches and invokes
 * their callbacks with the event's record. The list is the only state: it is loaded from scene
 * data or set by scripts, and is made on demand when absent.
 */
#include "UI/Events/EventTrigger.h"

#include "ScriptAPI/Attributes.h"

namespace KolviEngine::UI {

KV_ENUM(EventTriggerType, kUINamespace, "EventTriggerType", kUIAssembly)
{
    e.Member("PointerEnter", EventTriggerType::PointerEnter);
    e.Member("PointerExit", EventTriggerType::PointerExit);
    e.Member("PointerDown", EventTriggerType::PointerDown);
    e.Member("PointerUp", EventTriggerType::PointerUp);
    e.Member("PointerClick", EventTriggerType::PointerClick);
    e.Member("InitializePotentialDrag", EventTriggerType::InitializePotentialDrag);
    e.Member("BeginDrag", EventTriggerType::BeginDrag);
    e.Member("Drag", EventTriggerType::Drag);
    e.Member("EndDrag", EventTriggerType::EndDrag);
    e.Member("Drop", EventTriggerType::Drop);
    e.Member("Scroll", EventTriggerType::Scroll);
    e.Member("UpdateSelected", EventTriggerType::UpdateSelected);
    e.Member("Select", EventTriggerType::Select);
    e.Member("Deselect", EventTriggerType::Deselect);
    e.Member("Move", EventTriggerType::Move);
    e.Member("Submit", EventTriggerType::Submit);
    e.Member("Cancel", EventTriggerType::Cancel);
}

// The slash registers the type as nested in EventTrigger, though the C++ class stands at namespace
// level; the entry below does the same.
KV_REFLECT(TriggerEvent, kUINamespace, "EventTrigger/TriggerEvent", kUIAssembly) { b.Flags(sr::kTypeSerializable); }

KV_REFLECT(EventTriggerEntry, kUINamespace, "EventTrigger/Entry", kUIAssembly)
{
    b.Flags(sr::kTypeSerializable);
    KV_F(eventID);
    KV_F(callback);
}

KV_REFLECT(EventTrigger, kUINamespace, "EventTrigger", kUIAssembly)
{
    // Private, yet stored, because it carries SerializeField. The attribute after it lets data
    // saved under the name "delegates" load into this field too.
    KV_F(m_Delegates).Private().Attr<SerializeField>().Attr<FormerlySerializedAsAttribute>(FormerName("delegates"));
    KV_M(get_triggers);
    KV_M(set_triggers);
    KV_M(OnPointerEnter);
    KV_M(OnPointerExit);
    KV_M(OnPointerDown);
    KV_M(OnPointerUp);
    KV_M(OnPointerClick);
    KV_M(OnInitializePotentialDrag);
    KV_M(OnBeginDrag);
    KV_M(OnDrag);
    KV_M(OnEndDrag);
    KV_M(OnDrop);
    KV_M(OnScroll);
    KV_M(OnUpdateSelected);
    KV_M(OnSelect);
    KV_M(OnDeselect);
    KV_M(OnMove);
    KV_M(OnSubmit);
    KV_M(OnCancel);
    // These seventeen lines repeat the handler bases of the class declaration, so a change to one
    // list needs the same change in the other.
    b.Implements<IPointerEnterHandler>();
    b.Implements<IPointerExitHandler>();
    b.Implements<IPointerDownHandler>();
    b.Implements<IPointerUpHandler>();
    b.Implements<IPointerClickHandler>();
    b.Implements<IInitializePotentialDragHandler>();
    b.Implements<IBeginDragHandler>();
    b.Implements<IDragHandler>();
    b.Implements<IEndDragHandler>();
    b.Implements<IDropHandler>();
    b.Implements<IScrollHandler>();
    b.Implements<IUpdateSelectedHandler>();
    b.Implements<ISelectHandler>();
    b.Implements<IDeselectHandler>();
    b.Implements<IMoveHandler>();
    b.Implements<ISubmitHandler>();
    b.Implements<ICancelHandler>();
}

// Callers add entries straight to the returned list, so it has to be the stored one and not a
// temporary. After set_triggers(nullptr) the next read starts a new empty list.
sr::Ref<EventTrigger::EntryList> EventTrigger::get_triggers()
{
    if (!m_Delegates)
        m_Delegates = sr::New<EntryList>();
    return m_Delegates;
}

void EventTrigger::Execute(EventTriggerType id, BaseEventData* eventData)
{
    // Holding the list here keeps the loop on it even if a listener replaces it through
    // set_triggers; the new list counts from the next event.
    const sr::Ref<EntryList> entries = get_triggers();
    const sr::Ref<BaseEventData> data(eventData);
    // Index by index: a listener may add or remove entries.
    for (int32_t i = 0; i < entries->Count(); ++i)
    {
        // The entry is held by its own reference while its callback runs, so a listener may take
        // it out of the list. The count is read again on each pass, so a matching entry appended
        // by a listener still runs for this event.
        const sr::Ref<EventTriggerEntry> entry = (*entries)[i];
        if (entry && entry->eventID == id && entry->callback)
            entry->callback->Invoke(data);
    }
}

} // namespace KolviEngine::UI
