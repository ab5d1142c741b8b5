#include "Game/Hall/UI/Lobby/PopupHost.h"

#include <string>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Sound/GameSoundManager.h"
#include "Game/Hall/Protocol/ClaimHandler.h"
#include "Game/Hall/Protocol/HallClient.h"
#include "Game/Hall/Protocol/HallEvents.h"
#include "Game/Hall/Protocol/ListService.h"
#include "Game/Hall/Protocol/RemoteSettings.h"
#include "Game/Hall/Protocol/ServerClient.h"
#include "Game/Hall/Services/ScaleOutCloser.h"
#include "Game/Hall/UI/HallUiNames.h"
#include "Game/Hall/UI/Lobby/BankPanelNames.h"
#include "Game/Hall/UI/UiUtil.h"
#include "Host/ScriptRuntime/ClassLib/RuntimeType.h"
#include "Host/ScriptRuntime/Core/Metadata.h"
#include "ScriptAPI/Application.h"

namespace GameHall::UI
{
namespace
{
using KolviEngine::GameObject;
using KolviEngine::Transform;

sr::StaticRef<HallPopupHost>& LiveHost()
{
    static sr::StaticRef<HallPopupHost> host;
    return host;
}

// The slots in the order of their operations; the prefabs are the ones the hall's content writes.
constexpr std::array<PopupSlot, HallPopupHost::kSlotCount> kSlots = {{
    {1, Names::kGameDownloadPanelPrefab, "GameDownloadPanel", false, nullptr, true},
    {2, "Prefabs/Hall/Lobby/BindPhone", "BindPhonePanel", false, nullptr, true},
    {3, Names::kPayPanelPrefab, "PayPanel", false, nullptr, true},
    {4, "Prefabs/Hall/Lobby/PrizeShop", "PrizeShopPanel", true, nullptr, true},
    {5, Names::kBankPanelPrefab, "BankPanel", false, nullptr, true},
    {6, Names::kLogoutPanelPrefab, "LogoutPanel", true, nullptr, true},
    {7, "Prefabs/Hall/Lobby/Notice", "NoticePanel", false, nullptr, true},
    {8, "Prefabs/Hall/Lobby/LoginPassword", "LoginPasswordPanel", false, nullptr, true},
    {9, Names::kSoundPanelPrefab, "SoundSettingsPanel", true, nullptr, true},
    {10, "Prefabs/Hall/Lobby/Claim", "ClaimPanel", true, nullptr, true},
    {11, "Prefabs/Hall/Lobby/List", "ListPanel", false, nullptr, true},
    {12, Names::kRankPanelPrefab, "RankPanel", false, nullptr, true},
    // Not a popup: the web page.
    {13, nullptr, nullptr, false, nullptr, false},
    {14, "Prefabs/Hall/Lobby/Personal", "PersonalPanel", false, nullptr, true},
    {15, "Prefabs/Hall/Lobby/NoticeList", "NoticeListPanel", false, nullptr, true},
    {16, "Prefabs/Hall/Lobby/LuckyWheel", "LuckyWheel", true, nullptr, true},
    {17, Names::kGoldExchangePanelPrefab, "GoldExchangePanel", true, Names::kExchangeRoot, false},
    {18, "Prefabs/Hall/Lobby/TimedReward", "TimedRewardPanel", true, nullptr, false},
    {19, "Prefabs/Hall/ApplicationPanel", "ApplicationPanel", false, nullptr, true},
    {20, "Prefabs/Hall/Lobby/RewardClaim", "RewardClaimPanel", true, nullptr, true},
    {21, "Prefabs/Hall/Lobby/PrivateTable", "PrivateTablePanel", true, nullptr, true},
}};

const sr::ClassInfo* PopupClass(const char* name)
{
    return name ? sr::FindClassAnywhere(kUiNamespace, name) : nullptr;
}

void ResetLocal(Transform* transform)
{
    transform->set_localPosition(KolviEngine::Vector3::get_zero());
    transform->set_localScale(KolviEngine::Vector3::get_one());
    transform->set_localEulerAngles(KolviEngine::Vector3::get_zero());
}

void AddStandardComponents(GameObject* object)
{
    object->AddComponent<PopupScaleIn>();
    object->AddComponent<ScaleOutCloser>();
}
} // namespace

KV_REFLECT(HallPopupHost, kUiNamespace, "HallPopupHost", GameCore::kGameAssembly)
{
    KV_F(pendingWheelAmount);
    KV_F(madeCount);
    b.Trace(&HallPopupHost::m_Objects);
    b.Trace(&HallPopupHost::m_Components);
    KV_M(Start);
    KV_M(OnDestroy);
    KV_M(OnWheelOffer);
    KV_M(ShowGameDownload);
    KV_M(ShowBindPhoneFixed);
    KV_M(ShowPay);
    KV_M(ShowPrizeShop);
    KV_M(ShowBank);
    KV_M(ShowLogout);
    KV_M(ShowNotice);
    KV_M(ShowLoginPassword);
    KV_M(ShowSoundSettings);
    KV_M(ShowClaim);
    KV_M(ShowList);
    KV_M(ShowRank);
    KV_M(OpenWebPage);
    KV_M(ShowPersonal);
    KV_M(ShowNoticeList);
    KV_M(ShowGoldExchange);
    KV_M(ShowTimedReward);
    KV_M(ShowApplication);
    KV_M(ShowRewardClaim);
    KV_M(HideLuckyWheel);
}

const std::array<PopupSlot, HallPopupHost::kSlotCount>& HallPopupHost::Slots()
{
    return kSlots;
}

sr::Ref<HallPopupHost> HallPopupHost::get_Instance()
{
    HallPopupHost* host = LiveHost().Get();
    return KolviEngine::Object::IsTruthy(host) ? sr::Ref<HallPopupHost>(host) : nullptr;
}

void HallPopupHost::Start()
{
    LiveHost() = this;
    RegisterListeners();
    const sr::Ref<HallClient> client = HallClient::PeekInstance();
    if (client && RemoteSettings::get_Instance().IsEnabled(kWheelFeature))
        client->RequestQueryOne();
}

void HallPopupHost::OnDestroy()
{
    UnregisterListeners();
    if (LiveHost().Get() == this)
        LiveHost() = nullptr;
}

void HallPopupHost::RegisterListeners()
{
    GameCore::AddSceneListeners([this](auto visit) {
        visit(GameCore::EventId::HallFlagPair, GameCore::EventCallback::Bind<&HallPopupHost::OnWheelOffer>(this));
    });
}

void HallPopupHost::UnregisterListeners()
{
    GameCore::RemoveSceneListeners([this](auto visit) {
        visit(GameCore::EventId::HallFlagPair, GameCore::EventCallback::Bind<&HallPopupHost::OnWheelOffer>(this));
    });
}

void HallPopupHost::OnWheelOffer(sr::Ref<GameCore::GameEvent> event)
{
    const auto* offer = sr::As<QueryOneEvent>(event.Get());
    if (!offer || offer->Flag || offer->Values.empty())
        return;
    const int64_t amount = offer->Values[0];
    if (amount <= 0)
        return;
    // The amount field is 32 bits on the wire.
    const int32_t wheelAmount = static_cast<int32_t>(amount);
    if (IsBindPhoneOpen())
        pendingWheelAmount = wheelAmount;
    else
        ShowLuckyWheel(wheelAmount);
}

bool HallPopupHost::IsBindPhoneOpen() const
{
    const sr::ClassInfo* panel = PopupClass(kSlots[1].className);
    const sr::FieldInfo* field = panel ? sr::FindField(panel, kBindPhoneOpenField) : nullptr;
    return field && field->IsStatic() && field->staticAddress && *static_cast<const bool*>(field->staticAddress);
}

sr::Ref<GameObject> HallPopupHost::PopupObject(int32_t slot) const
{
    if (slot < 1 || slot > kSlotCount)
        return nullptr;
    GameObject* object = m_Objects[slot - 1].Get();
    return KolviEngine::Object::IsTruthy(object) ? sr::Ref<GameObject>(object) : nullptr;
}

sr::Ref<KolviEngine::Component> HallPopupHost::PopupComponent(int32_t slot) const
{
    if (!PopupObject(slot))
        return nullptr;
    KolviEngine::Component* component = m_Components[slot - 1].Get();
    return KolviEngine::Object::IsTruthy(component) ? sr::Ref<KolviEngine::Component>(component) : nullptr;
}

bool HallPopupHost::EnsurePopup(const PopupSlot& slot)
{
    if (PopupObject(slot.slot))
        return true;
    const sr::Ref<sr::String> path = sr::String::FromUtf8(slot.prefab);
    const sr::Ref<GameObject> prefab = KolviEngine::Resources::Load<GameObject>(path.Get());
    if (!prefab)
    {
        GameCore::LogWithStack(std::string("no popup prefab \"") + slot.prefab + "\" in the built-in resources", kTag);
        return false;
    }
    const sr::Ref<GameObject> made = KolviEngine::Object::Instantiate<GameObject>(prefab.Get());
    const sr::Ref<Transform> transform = made->get_transform();
    transform->SetParent(get_transform().Get());
    ResetLocal(transform.Get());
    if (slot.stretch)
    {
        auto* rect = sr::As<KolviEngine::RectTransform>(transform.Get());
        if (rect)
            UiUtil::Stretch(rect);
        else
            GameCore::LogWithStack(std::string("the popup \"") + slot.prefab + "\" has no rectangle to stretch", kTag);
    }
    if (slot.standardComponents)
    {
        if (!slot.standardChild)
            AddStandardComponents(made.Get());
        else if (const sr::Ref<Transform> child =
                     TransformUtil::FindRequired(transform.Get(), slot.standardChild, kTag))
            AddStandardComponents(child->get_gameObject().Get());
    }
    sr::Ref<KolviEngine::Component> component;
    if (const sr::ClassInfo* cls = PopupClass(slot.className))
    {
        // A prefab that carries its panel brings the panel's stored settings (the claim popup's
        // kind and mode): the host takes that one and adds a fresh panel only to a bare prefab.
        auto* type = static_cast<sr::RuntimeType*>(sr::GetTypeObject(cls));
        component = made->GetComponent(type);
        if (!component)
            component = made->AddComponent(type);
    }
    else
        GameCore::Log(std::string("the popup class ") + slot.className + " is not in the game: slot " +
                          std::to_string(slot.slot) + " shows its prefab only",
                      kTag);
    m_Objects[slot.slot - 1] = made;
    m_Components[slot.slot - 1] = component;
    ++madeCount;
    return true;
}

void HallPopupHost::BeforeShowing(int32_t slot)
{
    if (slot == 12)
    {
        GameCore::GameSoundManager::PlayCommonEffect();
        return;
    }
    if (slot != 10 && slot != 11)
        return;
    if (!HallClient::PeekInstance())
        return;
    if (slot == 10)
        ClaimHandler::get_Instance().SendQuery();
    else
        ListService::get_Instance().Request();
}

void HallPopupHost::ShowPopup(int32_t slot)
{
    if (slot < 1 || slot > kSlotCount)
        return;
    if (slot == kWebPageSlot)
    {
        OpenWebPage();
        return;
    }
    BeforeShowing(slot);
    if (!EnsurePopup(kSlots[slot - 1]))
        return;
    // Shown on its first opening too: a panel may hide itself as it wakes (the bank dialog does,
    // until it is shown), and a tap must not only make it. The private table popup is only made
    // here; its data operation opens it.
    if (slot != 21)
        m_Objects[slot - 1]->SetActive(true);
}

sr::Ref<KolviEngine::EngineAction<>> HallPopupHost::Operation(int32_t slot)
{
    using Action = KolviEngine::EngineAction<>;
    switch (slot)
    {
    case 1: return Action::Bind<&HallPopupHost::ShowGameDownload>(this);
    case 2: return Action::Bind<&HallPopupHost::ShowBindPhoneFixed>(this);
    case 3: return Action::Bind<&HallPopupHost::ShowPay>(this);
    case 4: return Action::Bind<&HallPopupHost::ShowPrizeShop>(this);
    case 5: return Action::Bind<&HallPopupHost::ShowBank>(this);
    case 6: return Action::Bind<&HallPopupHost::ShowLogout>(this);
    case 7: return Action::Bind<&HallPopupHost::ShowNotice>(this);
    case 8: return Action::Bind<&HallPopupHost::ShowLoginPassword>(this);
    case 9: return Action::Bind<&HallPopupHost::ShowSoundSettings>(this);
    case 10: return Action::Bind<&HallPopupHost::ShowClaim>(this);
    case 11: return Action::Bind<&HallPopupHost::ShowList>(this);
    case 12: return Action::Bind<&HallPopupHost::ShowRank>(this);
    case 13: return Action::Bind<&HallPopupHost::OpenWebPage>(this);
    case 14: return Action::Bind<&HallPopupHost::ShowPersonal>(this);
    case 15: return Action::Bind<&HallPopupHost::ShowNoticeList>(this);
    case 17: return Action::Bind<&HallPopupHost::ShowGoldExchange>(this);
    case 18: return Action::Bind<&HallPopupHost::ShowTimedReward>(this);
    case 19: return Action::Bind<&HallPopupHost::ShowApplication>(this);
    case 20: return Action::Bind<&HallPopupHost::ShowRewardClaim>(this);
    default: return nullptr;
    }
}

void HallPopupHost::ShowBindPhone(bool closable)
{
    ShowPopup(2);
    CallPopup(2, kBindPhoneCloseMethod, &closable);
}

void HallPopupHost::ShowWithData(sr::Object* data)
{
    ShowPopup(21);
    CallPopup(21, kPrivateTableOpenMethod, data);
}

void HallPopupHost::ShowLuckyWheel(int32_t amount)
{
    ShowPopup(kWheelSlot);
    CallPopup(kWheelSlot, kWheelShowMethod, &amount);
}

void HallPopupHost::HideLuckyWheel()
{
    if (const sr::Ref<GameObject> wheel = PopupObject(kWheelSlot))
        wheel->SetActive(false);
}

void HallPopupHost::CallPopup(int32_t slot, const char* method, void* argument)
{
    const sr::Ref<KolviEngine::Component> component = PopupComponent(slot);
    if (!component)
        return;
    const sr::MethodInfo* found = sr::FindMethod(component->GetClass(), method, 1, sr::kFindSkipStatic);
    if (!found)
    {
        GameCore::Log(std::string("the popup of slot ") + std::to_string(slot) + " has no " + method, kTag);
        return;
    }
    void* arguments[] = {argument};
    sr::Object* exception = nullptr;
    found->invoke(found, component.Get(), arguments, &exception);
    if (exception)
        GameCore::LogWithStack(std::string("the popup of slot ") + std::to_string(slot) + " failed in " + method, kTag);
}

void HallPopupHost::OpenWebPage()
{
    const sr::Ref<sr::String> address = sr::String::New(ServiceUrls::get_Instance().GetPageUrl());
    KolviEngine::Application::OpenURL(address.Get());
}
} // namespace GameHall::UI
