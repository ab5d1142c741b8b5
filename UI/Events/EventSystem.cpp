/*
 * Registers the event types with the script runtime and implements the event system that drives
 * input and selection. Update lets the input modules refresh, chooses the current one and has it
 * process input, but only for the system that is current. RaycastAll gathers the hits of the
 * active raycasters and sorts them so that the frontmost comes first. Selection changes go through
 * SetSelectedGameObject, which tells the old object and then the new one through ExecuteEvents,
 * under a guard against changes made from inside those calls. The event records reach back to
 * their event system for the selection and the current module.
 */
#include "UI/Events/EventSystem.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "ScriptAPI/Rendering/Settings.h"
#include "UI/Events/EventData.h"
#include "UI/Events/EventInterfaces.h"
#include "UI/Events/InputModules.h"
#include "UI/Events/Raycasters.h"

namespace KolviEngine::UI {

KV_REFLECT(UIBehaviourBase, kUINamespace, "UIBehaviour", kUIAssembly)
{
    KV_M(Awake);
    KV_M(OnEnable);
    KV_M(Start);
    KV_M(OnDisable);
    KV_M(OnDestroy);
    KV_M(IsActive);
    KV_M(OnRectTransformDimensionsChange);
    KV_M(OnBeforeTransformParentChanged);
    KV_M(OnTransformParentChanged);
    KV_M(OnDidApplyAnimationProperties);
    KV_M(OnCanvasGroupChanged);
    KV_M(OnCanvasHierarchyChanged);
    KV_M(IsDestroyed);
}

KV_ENUM(InputButton, kUINamespace, "InputButton", kUIAssembly)
{
    e.Member("Left", InputButton::Left);
    e.Member("Right", InputButton::Right);
    e.Member("Middle", InputButton::Middle);
}

KV_ENUM(MoveDirection, kUINamespace, "MoveDirection", kUIAssembly)
{
    e.Member("Left", MoveDirection::Left);
    e.Member("Up", MoveDirection::Up);
    e.Member("Right", MoveDirection::Right);
    e.Member("Down", MoveDirection::Down);
    e.Member("None", MoveDirection::None);
}

// The used flag is registered as private, like the other members with the m_ prefix here. The
// friend declaration of ClassBuilder in each record lets the registration reach it.
KV_REFLECT(AbstractEventData, kUINamespace, "AbstractEventData", kUIAssembly)
{
    KV_F(m_Used).Private();
    KV_M(Reset);
    KV_M(Use);
    KV_M(get_used);
}

KV_REFLECT(BaseEventData, kUINamespace, "BaseEventData", kUIAssembly)
{
    KV_F(m_EventSystem).Private();
}

KV_REFLECT(AxisEventData, kUINamespace, "AxisEventData", kUIAssembly)
{
    KV_F(moveVector);
    KV_F(moveDir);
}

KV_STRUCT(RaycastResult, kUINamespace, "RaycastResult", kUIAssembly)
{
    KV_F(m_GameObject).Private();
    KV_F(module);
    KV_F(distance);
    KV_F(index);
    KV_F(depth);
    KV_F(sortingLayer);
    KV_F(sortingOrder);
    KV_F(worldPosition);
    KV_F(worldNormal);
    KV_F(screenPosition);
}

KV_REFLECT(PointerEventData, kUINamespace, "PointerEventData", kUIAssembly)
{
    KV_F(m_PointerPress).Private();
    KV_F(hovered);
    KV_F(pointerEnter);
    KV_F(lastPress);
    KV_F(rawPointerPress);
    KV_F(pointerDrag);
    KV_F(pointerCurrentRaycast);
    KV_F(pointerPressRaycast);
    KV_F(eligibleForClick);
    KV_F(pointerId);
    KV_F(position);
    KV_F(delta);
    KV_F(pressPosition);
    KV_F(clickTime);
    KV_F(clickCount);
    KV_F(scrollDelta);
    KV_F(useDragThreshold);
    KV_F(dragging);
    KV_F(button);
}

KV_INTERFACE(IEventSystemHandler, kUINamespace, "IEventSystemHandler", kUIAssembly) {}
// The registered name is made from the interface's own identifier, so the two cannot drift apart.
// It is also the name that shows in the dispatch's log messages.
#define KV_UI_REFLECT_HANDLER(Interface_)                                                                          \
    KV_INTERFACE(Interface_, kUINamespace, #Interface_, kUIAssembly)                                              \
    {                                                                                                              \
        b.Implements<IEventSystemHandler>();                                                                       \
    }
KV_UI_REFLECT_HANDLER(IPointerEnterHandler)
KV_UI_REFLECT_HANDLER(IPointerExitHandler)
KV_UI_REFLECT_HANDLER(IPointerDownHandler)
KV_UI_REFLECT_HANDLER(IPointerUpHandler)
KV_UI_REFLECT_HANDLER(IPointerClickHandler)
KV_UI_REFLECT_HANDLER(IInitializePotentialDragHandler)
KV_UI_REFLECT_HANDLER(IBeginDragHandler)
KV_UI_REFLECT_HANDLER(IDragHandler)
KV_UI_REFLECT_HANDLER(IEndDragHandler)
KV_UI_REFLECT_HANDLER(IDropHandler)
KV_UI_REFLECT_HANDLER(IScrollHandler)
KV_UI_REFLECT_HANDLER(IUpdateSelectedHandler)
KV_UI_REFLECT_HANDLER(ISelectHandler)
KV_UI_REFLECT_HANDLER(IDeselectHandler)
KV_UI_REFLECT_HANDLER(IMoveHandler)
KV_UI_REFLECT_HANDLER(ISubmitHandler)
KV_UI_REFLECT_HANDLER(ICancelHandler)
#undef KV_UI_REFLECT_HANDLER

sr::Ref<BaseInputModule> BaseEventData::get_currentInputModule() const
{
    // Like the two selection accessors below, this needs a record that was made with an event
    // system.
    return m_EventSystem->get_currentInputModule();
}

sr::Ref<GameObject> BaseEventData::get_selectedObject() const
{
    return m_EventSystem->get_currentSelectedGameObject();
}

void BaseEventData::set_selectedObject(sr::Ref<GameObject> selected)
{
    // Passing this record along means the deselect and select handlers receive the caller's record
    // instead of the event system's shared one.
    m_EventSystem->SetSelectedGameObject(std::move(selected), this);
}

bool RaycastResult::get_isValid() const
{
    return Object::IsTruthy(module.Get()) && Object::IsTruthy(m_GameObject.Get());
}

void RaycastResult::Clear()
{
    *this = RaycastResult();
    // The reset above leaves the normal at its default, so the upward direction has to be set
    // after it.
    worldNormal = Vector3(0, 1, 0);
}

// The hovered list is created with the record, so code that tracks hovered objects can use it at
// once.
PointerEventData::PointerEventData(sr::Ref<EventSystem> eventSystem)
    : BaseEventData(std::move(eventSystem)), hovered(sr::New<sr::List<sr::Ref<GameObject>>>())
{
}

void PointerEventData::set_pointerPress(sr::Ref<GameObject> pressed)
{
    // Setting the same object again must not touch lastPress. Pressing A, then B, then B again
    // leaves lastPress at A, and setting none after that moves B into it.
    if (m_PointerPress.Get() == pressed.Get())
        return;
    lastPress = m_PointerPress;
    m_PointerPress = std::move(pressed);
}

namespace {
// The raycaster may be gone by the time the record is read, so it is tested first and a missing
// one gives no camera.
sr::Ref<Camera> EventCameraOf(const RaycastResult& result)
{
    return Object::IsTruthy(result.module.Get()) ? result.module->get_eventCamera() : nullptr;
}
} // namespace

// Follows the raycast under the pointer now, while the press camera below stays with the raycast
// stored for the press. The two can differ once the pointer has moved to another canvas.
sr::Ref<Camera> PointerEventData::get_enterEventCamera() const
{
    return EventCameraOf(pointerCurrentRaycast);
}

sr::Ref<Camera> PointerEventData::get_pressEventCamera() const
{
    return EventCameraOf(pointerPressRaycast);
}

KV_REFLECT(EventSystem, kUINamespace, "EventSystem", kUIAssembly)
{
    KV_F(m_FirstSelected).Private();
    KV_F(m_SendNavigationEvents).Private();
    KV_F(m_DragThreshold).Private();
    KV_F(m_SystemInputModules).Private();
    KV_F(m_CurrentInputModule).Private();
    KV_F(m_CurrentSelected).Private();
    KV_F(m_SelectionGuard).Private();
    KV_F(m_DummyData).Private();
    // The static is registered under a different name than its C++ member.
    b.Static("m_EventSystem", &EventSystem::s_Current);
    KV_M(get_current);
    KV_M(set_current);
    KV_M(UpdateModules);
    KV_M(Update);
    KV_M(get_alreadySelecting);
    KV_M(get_baseEventDataCache);
}

sr::StaticRef<EventSystem> EventSystem::s_Current;

EventSystem::EventSystem() : m_SystemInputModules(sr::New<sr::List<sr::Ref<BaseInputModule>>>()) {}

void EventSystem::OnEnable()
{
    UIBehaviourBase::OnEnable();
    // The first system to be enabled becomes current. One enabled later leaves it in place, and
    // its Update then does nothing.
    if (!s_Current)
        s_Current = sr::Ref<EventSystem>(this);
}

void EventSystem::OnDisable()
{
    // The current module is deactivated before the reference to it is dropped, so it can end its
    // work while it is still the current one.
    if (m_CurrentInputModule)
    {
        m_CurrentInputModule->DeactivateModule();
        m_CurrentInputModule = nullptr;
    }
    // Only the current system clears the static. Disabling another one must not take the current
    // one away, and no successor is chosen here.
    if (s_Current.Get() == this)
        s_Current = nullptr;
    UIBehaviourBase::OnDisable();
}

void EventSystem::Update()
{
    if (s_Current.Get() != this)
        return;
    // The modules are refreshed in a pass of their own, so each has updated its state before any
    // of them is asked whether it wants to be active.
    sr::List<sr::Ref<BaseInputModule>>& modules = *m_SystemInputModules;
    for (int32_t i = 0; i < modules.Count(); ++i)
        if (modules[i])
            modules[i]->UpdateModule();
    bool changed = false;
    for (int32_t i = 0; i < modules.Count(); ++i)
    {
        BaseInputModule* module = modules[i].Get();
        // List order is priority: the first supported module that wants to be active wins, and the
        // break keeps later ones from being asked.
        if (module->IsModuleSupported() && module->ShouldActivateModule())
        {
            if (m_CurrentInputModule.Get() != module)
            {
                ChangeEventModule(module);
                changed = true;
            }
            break;
        }
    }
    // No module is current and none asked to be, so the first supported one is taken, whether it
    // wants to be active or not.
    if (!m_CurrentInputModule)
    {
        for (int32_t i = 0; i < modules.Count(); ++i)
        {
            if (modules[i]->IsModuleSupported())
            {
                ChangeEventModule(modules[i].Get());
                changed = true;
                break;
            }
        }
    }
    // A frame that switches modules does not process input. The new module processes for the first
    // time in the next Update, provided no other switch happens then.
    if (!changed && m_CurrentInputModule)
        m_CurrentInputModule->Process();
}

void EventSystem::ChangeEventModule(BaseInputModule* module)
{
    if (m_CurrentInputModule.Get() == module)
        return;
    // The old module is deactivated before the new one is activated, so the two are not active
    // together. During both calls the old one is still reported as current.
    if (m_CurrentInputModule)
        m_CurrentInputModule->DeactivateModule();
    if (module)
        module->ActivateModule();
    m_CurrentInputModule = sr::Ref<BaseInputModule>(module);
}

sr::Ref<BaseInputModule> EventSystem::get_currentInputModule() const
{
    return m_CurrentInputModule;
}

sr::List<sr::Ref<BaseInputModule>>& EventSystem::SystemInputModules()
{
    return *m_SystemInputModules;
}

void EventSystem::UpdateModules()
{
    GetComponents<BaseInputModule>(m_SystemInputModules.Get());
    // Runs backwards because RemoveAt shifts the later entries down. Going forwards, removing
    // entry 1 would move entry 2 into its place and skip it.
    for (int32_t i = m_SystemInputModules->Count() - 1; i >= 0; --i)
    {
        const sr::Ref<BaseInputModule>& module = (*m_SystemInputModules)[i];
        if (!module || !module->IsActive())
            m_SystemInputModules->RemoveAt(i);
    }
}

sr::Ref<BaseEventData> EventSystem::get_baseEventDataCache()
{
    // Created at first use and then shared, so selection changes without a record of their own do
    // not allocate one each time.
    if (!m_DummyData)
        m_DummyData = sr::New<BaseEventData>(sr::Ref<EventSystem>(this));
    return m_DummyData;
}

void EventSystem::SetSelectedGameObject(sr::Ref<GameObject> selected)
{
    SetSelectedGameObject(std::move(selected), get_baseEventDataCache().Get());
}

void EventSystem::SetSelectedGameObject(sr::Ref<GameObject> selected, BaseEventData* eventData)
{
    // A deselect or select handler that tries to change the selection ends up here. The attempt is
    // logged and dropped, so the change under way finishes with the object it started with.
    if (m_SelectionGuard)
    {
        const std::string name = Object::IsTruthy(selected.Get()) ? selected->get_name()->ToUtf8() : "null";
        Debug::LogError(sr::String::FromUtf8("Attempting to select " + name +
                                             " while a selection is already being changed; the selection stays.")
                            .Get(),
                        selected.Get());
        return;
    }
    m_SelectionGuard = true;
    // Selecting the selected object again sends no events. The guard is already set at this point,
    // so it has to be released before returning.
    if (selected.Get() == m_CurrentSelected.Get())
    {
        m_SelectionGuard = false;
        return;
    }
    // The order is visible to handlers: during deselect the old object is still the selected one,
    // during select the new one already is. Either may be none, in which case Execute finds no
    // handler.
    ExecuteEvents::Execute<IDeselectHandler>(m_CurrentSelected.Get(), eventData, ExecuteEvents::deselectHandler());
    m_CurrentSelected = std::move(selected);
    ExecuteEvents::Execute<ISelectHandler>(m_CurrentSelected.Get(), eventData, ExecuteEvents::selectHandler());
    m_SelectionGuard = false;
}

namespace {
// Not a number comes before every number and equals itself.
int32_t CompareFloats(float lhs, float rhs)
{
    // Plain comparisons with not a number are all false, which would make it equal to every number
    // and break the consistent order that std::sort requires.
    if (std::isnan(lhs))
        return std::isnan(rhs) ? 0 : -1;
    if (std::isnan(rhs))
        return 1;
    return lhs < rhs ? -1 : (lhs > rhs ? 1 : 0);
}

int32_t CompareInts(int32_t lhs, int32_t rhs)
{
    // Compares instead of subtracting, because the difference of two distant values can overflow
    // and turn the sign around.
    return lhs < rhs ? -1 : (lhs > rhs ? 1 : 0);
}
} // namespace

// Negative means that lhs comes first. Each key is consulted only when all earlier ones tie. Where
// the higher value should come first the arguments are swapped: camera depths 1 on the left and 0
// on the right give CompareFloats(0, 1), which is -1, so the left hit leads.
int32_t EventSystem::RaycastComparer(const RaycastResult& lhs, const RaycastResult& rhs)
{
    BaseRaycaster* left = lhs.module.Get();
    BaseRaycaster* right = rhs.module.Get();
    // Priorities of raycasters matter only between two different ones that both exist. Hits of the
    // same raycaster go straight to the sorting layer.
    if (left != right && Object::IsTruthy(left) && Object::IsTruthy(right))
    {
        const sr::Ref<Camera> leftCamera = left->get_eventCamera();
        const sr::Ref<Camera> rightCamera = right->get_eventCamera();
        // Camera depth counts only if both raycasters have a camera. Otherwise, or when the depths
        // are equal, the sort order and then the render order priority decide.
        if (Object::IsTruthy(leftCamera.Get()) && Object::IsTruthy(rightCamera.Get()))
            if (const int32_t byDepth = CompareFloats(rightCamera->get_depth(), leftCamera->get_depth()))
                return byDepth;
        if (const int32_t bySortOrder = CompareInts(right->get_sortOrderPriority(), left->get_sortOrderPriority()))
            return bySortOrder;
        if (const int32_t byRenderOrder = CompareInts(right->get_renderOrderPriority(), left->get_renderOrderPriority()))
            return byRenderOrder;
    }
    // The ids only say that the layers differ. Their order comes from the layer values, so the ids
    // are converted before they are compared.
    if (lhs.sortingLayer != rhs.sortingLayer)
        if (const int32_t byLayer = CompareInts(SortingLayer::GetLayerValueFromID(rhs.sortingLayer),
                                                SortingLayer::GetLayerValueFromID(lhs.sortingLayer)))
            return byLayer;
    if (const int32_t byOrder = CompareInts(rhs.sortingOrder, lhs.sortingOrder))
        return byOrder;
    if (const int32_t byDepth = CompareInts(rhs.depth, lhs.depth))
        return byDepth;
    // Distance is not swapped like the keys above: the nearer hit comes first.
    if (const int32_t byDistance = CompareFloats(lhs.distance, rhs.distance))
        return byDistance;
    // The last key puts the hit that was appended earlier first. It keeps the result the same from
    // run to run, since std::sort does not preserve the order of equal elements.
    return CompareFloats(lhs.index, rhs.index);
}

void EventSystem::RaycastAll(PointerEventData* eventData, sr::List<RaycastResult>* results)
{
    if (!results)
        sr::ThrowNullReference();
    // The caller's list is emptied first, so hits from an earlier raycast never mix with the new
    // ones and their index values start from zero again.
    results->Clear();
    RaycasterManager::RaycasterList& raycasters = RaycasterManager::GetRaycasters();
    for (int32_t i = 0; i < raycasters.Count(); ++i)
    {
        // Holds its own reference to the raycaster for the length of the call, so the object stays
        // alive even if the list changes during the raycast.
        const sr::Ref<BaseRaycaster> raycaster = raycasters[i];
        if (Object::IsTruthy(raycaster.Get()) && raycaster->IsActive())
            raycaster->Raycast(eventData, results);
    }
    // Sorted once after all raycasters have added their hits, because the order also compares hits
    // of different raycasters.
    std::sort(results->begin(), results->end(),
              [](const RaycastResult& lhs, const RaycastResult& rhs) { return RaycastComparer(lhs, rhs) < 0; });
}

sr::String* EventSystem::ToString()
{
    std::string text = "Selected: ";
    text += Object::IsTruthy(m_CurrentSelected.Get()) ? m_CurrentSelected->get_name()->ToUtf8() : "none";
    text += "\n\n\n";
    text += Object::IsTruthy(m_CurrentInputModule.Get()) ? m_CurrentInputModule->ToString()->ToUtf8()
                                                         : "No input module is current.";
    return sr::Autorelease(sr::String::FromUtf8(text));
}

// Answers false when there is no current module, which is the case after OnDisable. Otherwise the
// module decides, as it keeps the pointer records.
bool EventSystem::IsPointerOverGameObject(int32_t pointerId)
{
    return Object::IsTruthy(m_CurrentInputModule.Get()) && m_CurrentInputModule->IsPointerOverGameObject(pointerId);
}

} // namespace KolviEngine::UI
