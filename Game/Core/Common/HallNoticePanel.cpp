/*
 * Binds a panel's buttons to its child objects and keeps three of them in step with events from
 * the scene's bus. Start resolves the buttons first and then subscribes, because the notice
 * handlers use the bound buttons. Each handler reduces its event to an on/off state and a value
 * and passes both to one shared switch. OnDestroy unsubscribes through the same list that Start
 * subscribed with.
 */
#include "Game/Core/Common/HallNoticePanel.h"

#include <cstring>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Events/CoreEvents.h"

namespace GameCore
{
KV_REFLECT(HallNoticePanel, kCoreNamespace, "HallNoticePanel", kGameAssembly)
{
    KV_F(FirstButton);
    KV_F(SecondButton);
    KV_F(ThirdButton);
    KV_F(FourthButton);
    KV_F(Owner);
    // The header befriends the class builder so that these private fields can be registered here.
    KV_F(m_FirstEnabled).Private();
    KV_F(m_Number1).Private();
    KV_F(m_Number2).Private();
    KV_F(m_Number3).Private();
    KV_F(m_FirstValue).Private();
    KV_F(m_SecondValue).Private();
    KV_F(m_ThirdValue).Private();
    KV_M(Start);
    KV_M(OnDestroy);
    KV_M(OnButtonClick);
    KV_M(Close);
    KV_M(OnFirstNotice);
    KV_M(OnSecondNotice);
    KV_M(OnThirdNotice);
}
KV_REFLECT(HallEmptyBehaviourA, kCoreNamespace, "HallEmptyBehaviourA", kGameAssembly) {}
KV_REFLECT(HallEmptyBehaviourB, kCoreNamespace, "HallEmptyBehaviourB", kGameAssembly) {}

void HallNoticePanel::Start()
{
    BindButtons();
    AddListeners();
}

void HallNoticePanel::OnDestroy()
{
    RemoveListeners();
}

void HallNoticePanel::BindButtons()
{
    const sr::Ref<KolviEngine::Transform> transform = get_transform();
    // The panel must have a parent; Owner stays empty when that parent has no rectangle.
    Owner = transform->get_parent()->GetComponent<KolviEngine::RectTransform>();
    // Same order as kButtonNames, since the loop pairs the two arrays by index. Each named child
    // must exist.
    sr::Ref<KolviEngine::UI::Button>* const fields[] = {&FirstButton, &SecondButton, &ThirdButton, &FourthButton};
    for (size_t i = 0; i < std::size(fields); ++i)
    {
        const sr::Ref<sr::String> name = sr::String::FromUtf8(kButtonNames[i]);
        *fields[i] = transform->FindChild(name.Get())->GetComponent<KolviEngine::UI::Button>();
        (*fields[i])->get_onClick()->AddListener(
            KolviEngine::EngineAction<>::Bind<&HallNoticePanel::OnButtonClick>(this));
    }
}

// Adding and removing share this list, so they cannot drift apart. Each pass binds new callback
// objects, so removal depends on the bus matching them by target and method, not by identity.
template<class Visit>
void HallNoticePanel::ForEachListener(Visit visit)
{
    visit(EventId::FirstNotice, EventCallback::Bind<&HallNoticePanel::OnFirstNotice>(this));
    visit(EventId::SecondNotice, EventCallback::Bind<&HallNoticePanel::OnSecondNotice>(this));
    visit(EventId::ThirdNotice, EventCallback::Bind<&HallNoticePanel::OnThirdNotice>(this));
}

void HallNoticePanel::AddListeners()
{
    AddSceneListeners([this](auto visit) { ForEachListener(visit); });
}

void HallNoticePanel::RemoveListeners()
{
    RemoveSceneListeners([this](auto visit) { ForEachListener(visit); });
}

void HallNoticePanel::OnButtonClick()
{
    get_gameObject()->SetActive(false);
}

// The button object stays visible when off; only its marker is hidden and its component disabled.
// On with 300 and then off with 400 leaves 300 stored.
void HallNoticePanel::ShowNotice(KolviEngine::UI::Button* button, bool on, int64_t value, int64_t& stored)
{
    const sr::Ref<sr::String> markerName = sr::String::FromUtf8(kMarkerName);
    button->get_transform()->FindChild(markerName.Get())->get_gameObject()->SetActive(on);
    button->set_enabled(on);
    if (on)
        stored = value;
}

void HallNoticePanel::OnFirstNotice(sr::Ref<GameEvent> event)
{
    // The record is raw bytes: a 32-bit state at offset 8 and a 64-bit value at 20, so it needs at
    // least 28 bytes. Offset 20 is not a multiple of 8, hence memcpy instead of a cast pointer.
    const auto& record = ExpectEvent<FirstNoticeEvent>(event).Record;
    int32_t state = 0;
    int64_t value = 0;
    std::memcpy(&state, record.data() + 8, sizeof state);
    std::memcpy(&value, record.data() + 20, sizeof value);
    // Only 1 means on; a state of 2 switches the button off just as 0 does.
    m_FirstEnabled = state == 1;
    ShowNotice(FirstButton.Get(), m_FirstEnabled, value, m_FirstValue);
}

void HallNoticePanel::OnSecondNotice(sr::Ref<GameEvent> event)
{
    const auto& notice = ExpectEvent<SecondNoticeEvent>(event);
    ShowNotice(SecondButton.Get(), notice.Flag == 1, notice.Value, m_SecondValue);
}

void HallNoticePanel::OnThirdNotice(sr::Ref<GameEvent> event)
{
    const auto& notice = ExpectEvent<ThirdNoticeEvent>(event);
    ShowNotice(ThirdButton.Get(), notice.Flag == 1, notice.Value, m_ThirdValue);
}
} // namespace GameCore
