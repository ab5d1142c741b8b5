/*
 * Declares what a widget implements to receive a UI event and the functions that carry an event to
 * it. Each interface names its record type as EventData, and Call uses that name to choose the
 * check made before the handler runs. A caller passes an interface together with its matching
 * handler function to Execute or ExecuteHierarchy of the base class. The dispatch finds the
 * handlers and hands each one to Call along with the untyped record. Nothing here holds state.
 */
#pragma once
// The seventeen handler interfaces of UI events and their handler functions. A handler function
// checks that the event data is of the record its interface takes (pointer or axis events; an
// argument error otherwise, which the dispatch logs) and calls the handler. The functions are
// plain function values: `ExecuteEvents::pointerClickHandler()` is the same value at every call.
#include "ScriptAPI/EventSystems/ExecuteEvents.h"
#include "UI/Events/EventData.h"

namespace KolviEngine::UI {

// Common base without operations of its own. The handler interfaces derive from it in C++, and
// their registration in EventSystem.cpp repeats that relation for the script runtime.
class IEventSystemHandler
{
    KV_INTERFACE_CLASS(IEventSystemHandler)
};

// Produces one interface with a single pure operation. The operation's parameter and the EventData
// alias come from the same argument, so the type that Call checks cannot differ from the type the
// handler takes.
#define KV_UI_HANDLER_INTERFACE(Interface_, Operation_, Data_)                                                     \
    class Interface_ : public IEventSystemHandler                                                                   \
    {                                                                                                              \
        KV_INTERFACE_CLASS(Interface_)                                                                             \
        using EventData = Data_;                                                                                   \
        virtual void Operation_(Data_* eventData) = 0;                                                             \
    };

// The third argument decides which records a handler accepts. Eleven interfaces take the pointer
// record, five the plain record, and IMoveHandler alone the axis record. A change here changes the
// check in Call as well. A new interface also needs its registration in EventSystem.cpp and a
// handler function below.
KV_UI_HANDLER_INTERFACE(IPointerEnterHandler, OnPointerEnter, PointerEventData)
KV_UI_HANDLER_INTERFACE(IPointerExitHandler, OnPointerExit, PointerEventData)
KV_UI_HANDLER_INTERFACE(IPointerDownHandler, OnPointerDown, PointerEventData)
KV_UI_HANDLER_INTERFACE(IPointerUpHandler, OnPointerUp, PointerEventData)
KV_UI_HANDLER_INTERFACE(IPointerClickHandler, OnPointerClick, PointerEventData)
KV_UI_HANDLER_INTERFACE(IInitializePotentialDragHandler, OnInitializePotentialDrag, PointerEventData)
KV_UI_HANDLER_INTERFACE(IBeginDragHandler, OnBeginDrag, PointerEventData)
KV_UI_HANDLER_INTERFACE(IDragHandler, OnDrag, PointerEventData)
KV_UI_HANDLER_INTERFACE(IEndDragHandler, OnEndDrag, PointerEventData)
KV_UI_HANDLER_INTERFACE(IDropHandler, OnDrop, PointerEventData)
KV_UI_HANDLER_INTERFACE(IScrollHandler, OnScroll, PointerEventData)
KV_UI_HANDLER_INTERFACE(IUpdateSelectedHandler, OnUpdateSelected, BaseEventData)
KV_UI_HANDLER_INTERFACE(ISelectHandler, OnSelect, BaseEventData)
KV_UI_HANDLER_INTERFACE(IDeselectHandler, OnDeselect, BaseEventData)
KV_UI_HANDLER_INTERFACE(IMoveHandler, OnMove, AxisEventData)
KV_UI_HANDLER_INTERFACE(ISubmitHandler, OnSubmit, BaseEventData)
KV_UI_HANDLER_INTERFACE(ICancelHandler, OnCancel, BaseEventData)
#undef KV_UI_HANDLER_INTERFACE

// The dispatch of the script API with the widget layer's handler functions.
class ExecuteEvents : public EventSystems::ExecuteEvents
{
public:
    // Brings the base's function type into this class, so the declarations below and their callers
    // can name it through the widget layer's class.
    template <class T>
    using EventFunction = EventSystems::ExecuteEvents::EventFunction<T>;

    // Each of these functions returns the address of one instance of Call, fixed by an interface
    // and its operation. Nothing is captured or created, so asking for the function at every
    // dispatch costs no allocation.
    static EventFunction<IPointerEnterHandler> pointerEnterHandler() { return &Call<IPointerEnterHandler, &IPointerEnterHandler::OnPointerEnter>; }
    static EventFunction<IPointerExitHandler> pointerExitHandler() { return &Call<IPointerExitHandler, &IPointerExitHandler::OnPointerExit>; }
    static EventFunction<IPointerDownHandler> pointerDownHandler() { return &Call<IPointerDownHandler, &IPointerDownHandler::OnPointerDown>; }
    static EventFunction<IPointerUpHandler> pointerUpHandler() { return &Call<IPointerUpHandler, &IPointerUpHandler::OnPointerUp>; }
    static EventFunction<IPointerClickHandler> pointerClickHandler() { return &Call<IPointerClickHandler, &IPointerClickHandler::OnPointerClick>; }
    static EventFunction<IInitializePotentialDragHandler> initializePotentialDrag()
    {
        return &Call<IInitializePotentialDragHandler, &IInitializePotentialDragHandler::OnInitializePotentialDrag>;
    }
    static EventFunction<IBeginDragHandler> beginDragHandler() { return &Call<IBeginDragHandler, &IBeginDragHandler::OnBeginDrag>; }
    static EventFunction<IDragHandler> dragHandler() { return &Call<IDragHandler, &IDragHandler::OnDrag>; }
    static EventFunction<IEndDragHandler> endDragHandler() { return &Call<IEndDragHandler, &IEndDragHandler::OnEndDrag>; }
    static EventFunction<IDropHandler> dropHandler() { return &Call<IDropHandler, &IDropHandler::OnDrop>; }
    static EventFunction<IScrollHandler> scrollHandler() { return &Call<IScrollHandler, &IScrollHandler::OnScroll>; }
    static EventFunction<IUpdateSelectedHandler> updateSelectedHandler()
    {
        return &Call<IUpdateSelectedHandler, &IUpdateSelectedHandler::OnUpdateSelected>;
    }
    // For a plain-record interface like this one, a dispatch without a record is valid: the
    // handler is called with null.
    static EventFunction<ISelectHandler> selectHandler() { return &Call<ISelectHandler, &ISelectHandler::OnSelect>; }
    static EventFunction<IDeselectHandler> deselectHandler() { return &Call<IDeselectHandler, &IDeselectHandler::OnDeselect>; }
    // Execute with this function and a pointer record still finds the handler but does not call
    // it, since the pointer record is not an axis record.
    static EventFunction<IMoveHandler> moveHandler() { return &Call<IMoveHandler, &IMoveHandler::OnMove>; }
    static EventFunction<ISubmitHandler> submitHandler() { return &Call<ISubmitHandler, &ISubmitHandler::OnSubmit>; }
    static EventFunction<ICancelHandler> cancelHandler() { return &Call<ICancelHandler, &ICancelHandler::OnCancel>; }

private:
    // Pointer and axis records are checked; the plain record passes as it is, any subclass too.
    template <class T, void (T::*Operation)(typename T::EventData*)>
    static void Call(T& handler, sr::Object* eventData)
    {
        // Null is passed on before the check only for interfaces that take the plain record. For
        // pointer and axis interfaces this branch is not compiled in, so a null record goes to
        // ValidateEventData like any other.
        if constexpr (std::is_same_v<typename T::EventData, BaseEventData>)
            if (!eventData)
                return (handler.*Operation)(nullptr);
        (handler.*Operation)(ValidateEventData<typename T::EventData>(eventData).Get());
    }
};

} // namespace KolviEngine::UI
