#pragma once
// The lobby's notice panel: three of its four buttons follow the hall's three claim notices (on
// or off, a marker under the button, the value the notice carried while on); any button hides the
// panel. Bindings, listeners and values stay while it is hidden. Main thread.
#include <cstdint>

#include "Game/Core/Events/EventDispatcher.h"
#include "UI/Controls/Button.h"

namespace GameCore
{
class HallNoticePanel final : public KolviEngine::UserBehaviour
{
    KV_CLASS(HallNoticePanel, KolviEngine::UserBehaviour)
public:
    // The children the panel's prefab names.
    static constexpr const char* kButtonNames[4] = {"NoticeButton1", "NoticeButton2", "NoticeButton3", "CloseButton"};
    static constexpr const char* kMarkerName = "Marker";

    sr::Ref<KolviEngine::UI::Button> FirstButton;
    sr::Ref<KolviEngine::UI::Button> SecondButton;
    sr::Ref<KolviEngine::UI::Button> ThirdButton;
    sr::Ref<KolviEngine::UI::Button> FourthButton;
    // The parent's rectangle, kept for the lobby; the panel never uses it.
    sr::Ref<KolviEngine::Component> Owner;

    bool get_FirstEnabled() const { return m_FirstEnabled; }
    void set_FirstEnabled(bool value) { m_FirstEnabled = value; }
    int32_t get_Number1() const { return m_Number1; }
    void set_Number1(int32_t value) { m_Number1 = value; }
    int32_t get_Number2() const { return m_Number2; }
    void set_Number2(int32_t value) { m_Number2 = value; }
    int32_t get_Number3() const { return m_Number3; }
    void set_Number3(int32_t value) { m_Number3 = value; }
    int64_t get_FirstValue() const { return m_FirstValue; }
    void set_FirstValue(int64_t value) { m_FirstValue = value; }
    int64_t get_SecondValue() const { return m_SecondValue; }
    void set_SecondValue(int64_t value) { m_SecondValue = value; }
    int64_t get_ThirdValue() const { return m_ThirdValue; }
    void set_ThirdValue(int64_t value) { m_ThirdValue = value; }

    void Start();
    void OnDestroy();
    void OnButtonClick();
    void Close() { OnButtonClick(); }

    void OnFirstNotice(sr::Ref<GameEvent> event);
    void OnSecondNotice(sr::Ref<GameEvent> event);
    void OnThirdNotice(sr::Ref<GameEvent> event);

private:
    template<class>
    friend class sr::ClassBuilder;
    void BindButtons();
    void AddListeners();
    void RemoveListeners();
    // The bus's three keys and this panel's callbacks for them, in registration order.
    template<class Visit>
    void ForEachListener(Visit visit);
    // Switches a notice button and its marker; only a switch to on stores the value.
    static void ShowNotice(KolviEngine::UI::Button* button, bool on, int64_t value, int64_t& stored);

    bool m_FirstEnabled = false;
    int32_t m_Number1 = 0;
    int32_t m_Number2 = 0;
    int32_t m_Number3 = 0;
    int64_t m_FirstValue = 0;
    int64_t m_SecondValue = 0;
    int64_t m_ThirdValue = 0;
};

// Components of the hall's prefabs with no behaviour of their own.
class HallEmptyBehaviourA final : public KolviEngine::UserBehaviour
{
    KV_CLASS(HallEmptyBehaviourA, KolviEngine::UserBehaviour)
};
class HallEmptyBehaviourB final : public KolviEngine::UserBehaviour
{
    KV_CLASS(HallEmptyBehaviourB, KolviEngine::UserBehaviour)
};
} // namespace GameCore
