#pragma once
// The lobby's popup host: every lobby popup opens through it by slot. A popup is made from its
// prefab in the built-in resources the first time its slot opens, parented under the host and
// kept; later openings only show it again. A slot names its popup's class; a class not compiled
// into the game leaves the popup its prefab only (and a log line), so a panel that comes later
// needs only its class. The host also offers the lucky wheel when the hall says a prize waits.
// Main thread.
#include <array>
#include <cstdint>

#include "Game/Core/Events/EventDispatcher.h"
#include "ScriptAPI/Core/Events.h"
#include "ScriptAPI/ScriptTypes.h"

namespace GameHall::UI
{
// How a slot's popup is made and shown.
struct PopupSlot
{
    int32_t slot;
    const char* prefab;    // built-in resource path
    const char* className; // the popup's own component, in the hall's script namespace
    // The opening and closing components: on the root, on the named child, or none.
    bool standardComponents;
    const char* standardChild;
    bool stretch;
};

class HallPopupHost final : public KolviEngine::UserBehaviour
{
    KV_CLASS(HallPopupHost, KolviEngine::UserBehaviour)
public:
    static constexpr int32_t kSlotCount = 21;
    static constexpr int32_t kWebPageSlot = 13;
    static constexpr int32_t kWheelSlot = 16;
    static constexpr int32_t kWheelFeature = 4;
    static constexpr const char* kTag = "HallPopupHost";
    // The popups' operations the host calls after making or showing them, by name.
    static constexpr const char* kBindPhoneCloseMethod = "SetCloseButtonShown";
    static constexpr const char* kWheelShowMethod = "Show";
    static constexpr const char* kPrivateTableOpenMethod = "Open";
    // Where the phone binding popup says whether it is open.
    static constexpr const char* kBindPhoneOpenField = "IsOpen";

    static const std::array<PopupSlot, kSlotCount>& Slots();
    // The live host, or null.
    static sr::Ref<HallPopupHost> get_Instance();

    void Start();
    void OnDestroy();
    void RegisterListeners();
    void UnregisterListeners();
    void OnWheelOffer(sr::Ref<GameCore::GameEvent> event);

    // The slot's popup, made on first use, then shown; slot 13 opens the web page.
    void ShowPopup(int32_t slot);
    // The parameterless operations the buttons call, one a slot (2 and 21 take their argument).
    void ShowGameDownload() { ShowPopup(1); }
    void ShowBindPhone(bool closable);
    void ShowBindPhoneFixed() { ShowBindPhone(false); }
    void ShowPay() { ShowPopup(3); }
    void ShowPrizeShop() { ShowPopup(4); }
    void ShowBank() { ShowPopup(5); }
    void ShowLogout() { ShowPopup(6); }
    void ShowNotice() { ShowPopup(7); }
    void ShowLoginPassword() { ShowPopup(8); }
    void ShowSoundSettings() { ShowPopup(9); }
    void ShowClaim() { ShowPopup(10); }
    void ShowList() { ShowPopup(11); }
    void ShowRank() { ShowPopup(12); }
    void OpenWebPage();
    void ShowPersonal() { ShowPopup(14); }
    void ShowNoticeList() { ShowPopup(15); }
    void ShowGoldExchange() { ShowPopup(17); }
    void ShowTimedReward() { ShowPopup(18); }
    void ShowApplication() { ShowPopup(19); }
    void ShowRewardClaim() { ShowPopup(20); }
    void ShowWithData(sr::Object* data);
    // The parameterless operation of the slot, as a button's click action (slot 2 with its close
    // button hidden).
    sr::Ref<KolviEngine::EngineAction<>> Operation(int32_t slot);
    void ShowLuckyWheel(int32_t amount);
    void HideLuckyWheel();

    // The slot's popup object and own component; null before its first opening (or when the
    // popup destroyed itself).
    sr::Ref<KolviEngine::GameObject> PopupObject(int32_t slot) const;
    sr::Ref<KolviEngine::Component> PopupComponent(int32_t slot) const;
    // How many popups the host made.
    int32_t get_MadeCount() const { return madeCount; }

    int32_t pendingWheelAmount = 0;
    int32_t madeCount = 0;

private:
    template<class>
    friend class sr::ClassBuilder;
    // Makes the slot's popup when it has none; false when its prefab is missing.
    bool EnsurePopup(const PopupSlot& slot);
    // The slot's work before it is shown.
    static void BeforeShowing(int32_t slot);
    bool IsBindPhoneOpen() const;
    // Calls the popup's one-argument operation by name; a popup without it logs.
    void CallPopup(int32_t slot, const char* method, void* argument);

    sr::Vector<sr::Ref<KolviEngine::GameObject>> m_Objects = sr::Vector<sr::Ref<KolviEngine::GameObject>>(kSlotCount);
    sr::Vector<sr::Ref<KolviEngine::Component>> m_Components = sr::Vector<sr::Ref<KolviEngine::Component>>(kSlotCount);
};
} // namespace GameHall::UI
