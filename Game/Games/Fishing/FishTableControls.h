#pragma once
// Binds the table scene's controls to the table: it hands the view its six seats (by view chair,
// written shown, hidden here until their players sit) and makes it current before any behaviour
// starts, then wires the lock, fast-fire, auto-fire, level, settings, help, exit-hint and leave
// buttons, the management button (every seated player sees it; the server's rights decide what
// the panel lets them change) and the two volume sliders. Main thread only.
#include <type_traits>

#include "Game/Games/Fishing/FishTableView.h"
#include "Host/ScriptRuntime/ClassLib/List.h"
#include "ScriptAPI/ScriptTypes.h"
#include "UI/Controls/Button.h"

namespace Fishing
{
class FishTableControls;
class SecondFishTableControls;
template<class Variant>
using TableControlsClassOf =
    std::conditional_t<std::is_same_v<Variant, FirstVariant>, FishTableControls, SecondFishTableControls>;

template<class Variant>
class FishTableControlsOf : public KolviEngine::UserBehaviour
{
public:
    using ViewType = TableViewClassOf<Variant>;
    static constexpr const char* kSeatPrefix = "Seat";

    void Awake();
    void Start();
    void OnLock();
    void OnFast();
    void OnAuto();
    void OnLevelUp();
    void OnLevelDown();
    void OnLeave();
    void OnSettings();
    void OnSettingsClose();
    void OnHelp();
    void OnHelpClose();
    void OnExitHint();
    // The hint has no closer of the view's: its own button hides it.
    void OnExitHintClose();
    // The management panel, made from the table's prefab under the view at its first opening,
    // shown and opened.
    void OnManage();

    sr::Ref<ViewType> view;
    // The seats' objects by view chair; one without a seat leaves its chair empty.
    sr::Ref<sr::List<sr::Ref<KolviEngine::GameObject>>> seats = sr::New<sr::List<sr::Ref<KolviEngine::GameObject>>>();
    sr::Ref<KolviEngine::UI::Button> lockButton;
    sr::Ref<KolviEngine::UI::Button> fastButton;
    sr::Ref<KolviEngine::UI::Button> autoButton;
    sr::Ref<KolviEngine::UI::Button> levelUpButton;
    sr::Ref<KolviEngine::UI::Button> levelDownButton;
    sr::Ref<KolviEngine::UI::Button> leaveButton;
    sr::Ref<KolviEngine::UI::Button> settingsButton;
    sr::Ref<KolviEngine::UI::Button> settingsCloseButton;
    sr::Ref<KolviEngine::UI::Button> helpButton;
    sr::Ref<KolviEngine::UI::Button> helpCloseButton;
    sr::Ref<KolviEngine::UI::Button> exitHintButton;
    sr::Ref<KolviEngine::UI::Button> exitHintCloseButton;
    sr::Ref<KolviEngine::UI::Button> managementButton;

private:
    // The own seat, by the own cannon; none before the own player sat.
    SeatClassOf<Variant>* OwnSeat();
};

class FishTableControls final : public FishTableControlsOf<FirstVariant>
{
    KV_CLASS(FishTableControls, KolviEngine::UserBehaviour)
};

class SecondFishTableControls final : public FishTableControlsOf<SecondVariant>
{
    KV_CLASS(SecondFishTableControls, KolviEngine::UserBehaviour)
};
} // namespace Fishing
