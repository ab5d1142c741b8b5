#pragma once
// The scene's event system: the current one (the first enabled while none is), its input
// modules on the same object, the selection with its deselect and select events, and the raycast
// of a pointer against every enabled raycaster with the one order of the hits. Main thread only.
#include <cstdint>

#include "Host/ScriptRuntime/ClassLib/List.h"
#include "UI/Events/UIBehaviourBase.h"

namespace KolviEngine::UI {

class BaseInputModule;
class BaseEventData;
class PointerEventData;
struct RaycastResult;

class EventSystem : public UIBehaviourBase
{
    KV_CLASS(EventSystem, UIBehaviourBase)
public:
    EventSystem();

    static sr::Ref<EventSystem> get_current() { return s_Current; }
    static void set_current(sr::Ref<EventSystem> system) { s_Current = std::move(system); }

    bool get_sendNavigationEvents() const { return m_SendNavigationEvents; }
    void set_sendNavigationEvents(bool value) { m_SendNavigationEvents = value; }
    int32_t get_pixelDragThreshold() const { return m_DragThreshold; }
    void set_pixelDragThreshold(int32_t value) { m_DragThreshold = value; }
    sr::Ref<GameObject> get_firstSelectedGameObject() const { return m_FirstSelected; }
    void set_firstSelectedGameObject(sr::Ref<GameObject> value) { m_FirstSelected = std::move(value); }
    sr::Ref<GameObject> get_currentSelectedGameObject() const { return m_CurrentSelected; }
    sr::Ref<BaseInputModule> get_currentInputModule() const;

    // Refills the module list from this object's modules, dropping gone or inactive ones.
    void UpdateModules();
    sr::List<sr::Ref<BaseInputModule>>& SystemInputModules();

    bool get_alreadySelecting() const { return m_SelectionGuard; }
    // The record bound to this system, made on first use.
    sr::Ref<BaseEventData> get_baseEventDataCache();
    // Sends deselect to the old selection and select to the new one; nothing for the current
    // selection. Asked again from inside those events, it only logs an error.
    void SetSelectedGameObject(sr::Ref<GameObject> selected, BaseEventData* eventData);
    void SetSelectedGameObject(sr::Ref<GameObject> selected);

    // Clears `results`, lets every enabled raycaster append its hits and sorts them.
    void RaycastAll(PointerEventData* eventData, sr::List<RaycastResult>* results);
    // Negative: the left hit first. A strict weak order: cameras drawn later, higher raycaster
    // priorities, later sorting layers, higher orders and depths, then nearer and earlier hits
    // come first; a distance or index that is not a number comes before every number.
    static int32_t RaycastComparer(const RaycastResult& lhs, const RaycastResult& rhs);
    bool IsPointerOverGameObject(int32_t pointerId = -1);
    // The selection, two empty lines, then the current module's own text.
    sr::String* ToString() override;

    void OnEnable() override;
    void OnDisable() override;
    // The frame: only the current system ticks its modules, picks the one to process (the first
    // supported one asking to, else the first supported one) and lets it process, though not in
    // the frame it became current.
    void Update();

private:
    template <class>
    friend class sr::ClassBuilder;
    void ChangeEventModule(BaseInputModule* module);

    sr::Ref<GameObject> m_FirstSelected;
    bool m_SendNavigationEvents = true;
    int32_t m_DragThreshold = 5;
    sr::Ref<sr::List<sr::Ref<BaseInputModule>>> m_SystemInputModules;
    sr::Ref<BaseInputModule> m_CurrentInputModule;
    sr::Ref<GameObject> m_CurrentSelected;
    bool m_SelectionGuard = false;
    sr::Ref<BaseEventData> m_DummyData;

    static sr::StaticRef<EventSystem> s_Current;
};

} // namespace KolviEngine::UI

// The event records and the module classes complete what the event system holds, for every file
// that includes it.
#include "UI/Events/EventData.h"
