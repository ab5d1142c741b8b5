/*
 * Registers three script behaviours with the runtime and implements the object-building helpers
 * behind ComponentUtil's templates. A click travels from the button's event through TextButton's
 * listener to its callback, while the relay's handler overrides all funnel into Raise, which looks
 * up one slot. NewChild and InstantiateNamedPrefab return plain objects, and the header's
 * templates then get or add the requested component on them. The relay's slots are shared state:
 * Callback and Combine fill them, ClearCallbacks empties them and Raise reads them.
 */
#include "Game/Core/Common/ComponentUtil.h"

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Resources/ResourceLoader.h"
#include "ScriptAPI/Attributes.h"
#include "UI/Events/InputModules.h"

namespace GameCore
{
KV_REFLECT(PersistentObject, kCoreNamespace, "PersistentObject", kGameAssembly)
{
    KV_M(Awake);
}

void PersistentObject::Awake()
{
    KolviEngine::Object::DontDestroyOnLoad(get_gameObject().Get());
}

KV_REFLECT(TextButton, kCoreNamespace, "TextButton", kGameAssembly)
{
    // Start relies on a Button being present, and this marker declares that need; ClassMarkersTest
    // expects exactly this one type.
    b.Attr<KolviEngine::RequiredComponentsAttribute>(sr::TypeOf<KolviEngine::UI::Button>());
    KV_F(Text);
    KV_F(Clicked);
    KV_F(m_Button).Private();
    KV_M(Start);
    KV_M(OnClick);
}

void TextButton::Start()
{
    m_Button = GetComponent<KolviEngine::UI::Button>();
    if (!m_Button)
        sr::ThrowNullReference();
    m_Button->get_onClick()->AddListener(KolviEngine::EngineAction<>::Bind<&TextButton::OnClick>(this));
}

void TextButton::OnClick()
{
    // Text is read at click time, so a change made after Start reaches the next click.
    if (Clicked)
        Clicked->Invoke(sr::Ref<sr::Object>(Text));
}

KV_REFLECT(PointerEventRelay, kCoreNamespace, "PointerEventRelay", kGameAssembly)
{
    b.Trace(&PointerEventRelay::m_Slots);
    KV_M(OnPointerClick);
    KV_M(OnPointerDown);
    KV_M(OnPointerUp);
    KV_M(OnPointerEnter);
    KV_M(OnPointerExit);
    KV_M(OnSelect);
    KV_M(OnDeselect);
    KV_M(OnBeginDrag);
    KV_M(OnEndDrag);
    // These entries mirror the C++ interface bases. Another notification needs a base, an entry
    // here, an override, a Slot value and a larger kSlotCount, which sizes the slot vector.
    b.Implements<KolviEngine::UI::IPointerClickHandler>();
    b.Implements<KolviEngine::UI::IPointerDownHandler>();
    b.Implements<KolviEngine::UI::IPointerUpHandler>();
    b.Implements<KolviEngine::UI::IPointerEnterHandler>();
    b.Implements<KolviEngine::UI::IPointerExitHandler>();
    b.Implements<KolviEngine::UI::ISelectHandler>();
    b.Implements<KolviEngine::UI::IDeselectHandler>();
    b.Implements<KolviEngine::UI::IBeginDragHandler>();
    b.Implements<KolviEngine::UI::IEndDragHandler>();
}

void PointerEventRelay::Combine(Slot slot, ObjectCallback* callback)
{
    sr::Ref<ObjectCallback>& current = m_Slots[size_t(slot)];
    // An empty slot simply takes the new callback, so the first Combine needs no prior assignment.
    current = ObjectCallback::Combine(current, sr::Ref<ObjectCallback>(callback));
}

void PointerEventRelay::ClearCallbacks()
{
    for (sr::Ref<ObjectCallback>& callback : m_Slots)
        callback = nullptr;
}

void PointerEventRelay::Raise(Slot slot)
{
    // The local reference keeps the callback in hand even if the handler clears or replaces its
    // own slot while running.
    if (const sr::Ref<ObjectCallback> callback = m_Slots[size_t(slot)])
        callback->Invoke(get_gameObject());
}

sr::Ref<PointerEventRelay> ComponentUtil::GetOrAddComponent(KolviEngine::GameObject* object)
{
    return GetOrAdd<PointerEventRelay>(object);
}

void ComponentUtil::EnsureEventSystem()
{
    using namespace KolviEngine::UI;
    if (KolviEngine::Object::FindObjectOfType<EventSystem>())
        return;
    const sr::Ref<sr::String> name = sr::String::FromUtf8("EventSystem");
    const sr::Ref<KolviEngine::GameObject> object = KolviEngine::GameObject::Create(name.Get());
    object->AddComponent<EventSystem>();
    object->AddComponent<StandaloneInputModule>()->set_forceModuleActive(true);
    object->AddComponent<TouchInputModule>();
}

sr::Ref<KolviEngine::GameObject> ComponentUtil::NewChild(KolviEngine::Transform* parent, sr::String* name)
{
    sr::Ref<KolviEngine::GameObject> object = KolviEngine::GameObject::Create(name);
    const sr::Ref<KolviEngine::Transform> transform = object->get_transform();
    transform->SetParent(parent, true);
    // The resets must follow SetParent: keeping the world position makes it rewrite the local
    // values, which would undo an earlier reset.
    transform->set_localPosition(KolviEngine::Vector3(0, 0, 0));
    transform->set_localScale(KolviEngine::Vector3(1, 1, 1));
    transform->set_localEulerAngles(KolviEngine::Vector3(0, 0, 0));
    return object;
}

sr::Ref<KolviEngine::GameObject> ComponentUtil::InstantiateNamedPrefab(sr::String* prefabName,
                                                                       KolviEngine::Transform* parent)
{
    const sr::Ref<KolviEngine::GameObject> prefab = ResourceLoader::get_Instance().LoadPrefab(Utf8(prefabName), 0);
    if (!prefab)
        return nullptr;
    sr::Ref<KolviEngine::GameObject> copy = KolviEngine::Object::Instantiate(prefab.Get());
    copy->set_name(prefabName);
    copy->get_transform()->SetParent(parent, true);
    return copy;
}
} // namespace GameCore
