#include "Game/Games/Fishing/SettlementPanel.h"

#include <string>

#include "Game/Core/Bundles/BundleNames.h"
#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Games/Fishing/CannonSeat.h"
#include "Game/Games/Fishing/FishCannon.h"
#include "Game/Games/Fishing/FishConfig.h"
#include "Game/Games/Fishing/FishManager.h"
#include "Game/Games/Fishing/FishPlayerController.h"
#include "Game/Games/Fishing/FishTableView.h"
#include "Game/Games/Fishing/PrefabFactory.h"
#include "Game/Hall/Services/HallServices.h"
#include "ScriptAPI/Core/Services.h"

namespace Fishing
{
template<class Variant>
SettlementClassOf<Variant>* SettlementPanelOf<Variant>::get_Instance()
{
    if (KolviEngine::Object::IsTruthy(s_Instance))
        return s_Instance;
    FishTableViewOf<Variant>* view = FishTableViewOf<Variant>::Current;
    if (!KolviEngine::Object::IsTruthy(view))
    {
        GameCore::LogWithStack("No table view: no settlement panel", Variant::kName);
        return nullptr;
    }
    const sr::Ref<KolviEngine::GameObject> object = PrefabFactory::Instance().Instantiate(kPrefabName, view->get_transform().Get());
    if (!object)
        return nullptr;
    object->SetActive(true);
    const sr::Ref<SettlementClassOf<Variant>> panel = object->GetComponent<SettlementClassOf<Variant>>();
    if (!panel)
    {
        GameCore::LogWithStack(std::string("The prefab ") + kPrefabName + " lacks its panel", Variant::kName);
        KolviEngine::Object::Destroy(object.Get());
        return nullptr;
    }
    s_Instance = panel.Get();
    return s_Instance;
}

template<class Variant>
void SettlementPanelOf<Variant>::Awake()
{
    const sr::Ref<KolviEngine::Transform> child = get_transform()->Find(NameText(kLeaveButtonName));
    if (const sr::Ref<KolviEngine::UI::Button> button = child ? child->GetComponent<KolviEngine::UI::Button>() : nullptr)
        button->get_onClick()->AddListener(KolviEngine::EngineAction<>::Bind<&SettlementPanelOf::AskConfirm>(this));
}

template<class Variant>
void SettlementPanelOf<Variant>::BindLabel()
{
    if (label)
        return;
    if (const sr::Ref<KolviEngine::Transform> child = get_transform()->Find(NameText(kCountdownName)))
        label = child->GetComponent<KolviEngine::UI::Text>();
}

template<class Variant>
void SettlementPanelOf<Variant>::SetChildText(const std::string& name, int64_t value)
{
    const sr::Ref<KolviEngine::Transform> child = get_transform()->Find(NameText(name));
    const sr::Ref<KolviEngine::UI::Text> text = child ? child->GetComponent<KolviEngine::UI::Text>() : nullptr;
    if (!text)
    {
        GameCore::LogWithStack("The settlement panel lacks " + name, Variant::kName);
        return;
    }
    text->set_text(NameText(std::to_string(value)));
}

template<class Variant>
void SettlementPanelOf<Variant>::Show()
{
    const auto& counts = FishManager<Variant>::Instance().myCatchCount;
    for (size_t kind = 0; kind < counts.size(); ++kind)
        SetChildText(kCountPrefix + std::to_string(kind) + kCountSuffix, counts[kind]);
    SetChildText(kTotalName, FishConfig<Variant>::Instance().winTotal);
    SeatClassOf<Variant>* own = FishCannonOf<Variant>::OwnSeat();
    SetChildText(kCoinsName, KolviEngine::Object::IsTruthy(own) ? own->LabelCoins() : 0);
    BindLabel();
    GameHall::HallInterface::StartCountdown(label.Get(), kCountdownSeconds,
                                            [panel = sr::Ref<SettlementPanelOf>(this)] {
                                                if (KolviEngine::Object::IsTruthy(panel.Get()))
                                                    panel->Close();
                                            });
}

template<class Variant>
void SettlementPanelOf<Variant>::AskConfirm()
{
    GameCore::ContentEnvironment::Current().showMessage(
        kConfirmText,
        [] {
            if (FishPlayerControllerOf<Variant>* player = FishPlayerControllerOf<Variant>::Current)
                player->Leave();
        },
        nullptr);
}

template<class Variant>
void SettlementPanelOf<Variant>::Close()
{
    KolviEngine::Object::Destroy(get_gameObject().Get());
}

template<class Variant>
void SettlementPanelOf<Variant>::OnDestroy()
{
    if (s_Instance == this)
        s_Instance = nullptr;
}

template class SettlementPanelOf<FirstVariant>;
template class SettlementPanelOf<SecondVariant>;

#define KV_SETTLEMENT_PANEL_MEMBERS                                                                                    \
    KV_F(label);                                                                                                       \
    KV_M(Awake);                                                                                                       \
    KV_M(Show);                                                                                                        \
    KV_M(AskConfirm);                                                                                                  \
    KV_M(Close);                                                                                                       \
    KV_M(OnDestroy)

KV_REFLECT(SettlementPanel, "Kolvi.Game.Fishing", "SettlementPanel", GameCore::kGameAssembly)
{
    using Self = SettlementPanel;
    KV_SETTLEMENT_PANEL_MEMBERS;
}

KV_REFLECT(SecondSettlementPanel, "Kolvi.Game.Fishing2", "SettlementPanel", GameCore::kGameAssembly)
{
    using Self = SecondSettlementPanel;
    KV_SETTLEMENT_PANEL_MEMBERS;
}
#undef KV_SETTLEMENT_PANEL_MEMBERS
} // namespace Fishing
