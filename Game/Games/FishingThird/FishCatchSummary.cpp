/*
 * Shows the player's catch results in one panel that closes by itself. Show makes the panel or
 * hands back the living one, Awake connects its two buttons, and Start copies the numbers from the
 * fish manager and the game data into the texts and then starts the countdown. The countdown's end
 * and the close button both run Close, while leaving the table goes through a question first. The
 * shared Instance is set by Show and cleared when its panel is destroyed.
 */
#include "Game/Games/FishingThird/FishCatchSummary.h"

#include <string>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Games/Fishing/PrefabFactory.h"
#include "Game/Games/FishingThird/FishNames.h"
#include "Game/Games/FishingThird/FishTableViews.h"
#include "Game/Games/FishingThird/GameController.h"
#include "Game/Core/Bundles/BundleNames.h"
#include "Game/Hall/Services/HallServices.h"
#include "UI/Controls/Button.h"

namespace FishingThird
{
FishCatchSummaryPanel* FishCatchSummaryPanel::Show()
{
    // A plain null test is not enough: the reference can still hold a panel that has been
    // destroyed, and then a new one must be made.
    if (KolviEngine::Object::IsTruthy(Instance.Get()))
        return Instance.Get();
    FishTablePanel* panel = FishTablePanel::Instance;
    const sr::Ref<KolviEngine::GameObject> object =
        Fishing::PrefabFactory::Instance().Instantiate(kPrefabName, panel ? panel->get_transform().Get() : nullptr);
    if (!object)
        return nullptr;
    object->SetActive(true);
    const sr::Ref<FishCatchSummaryPanel> made = object->GetComponent<FishCatchSummaryPanel>();
    if (!made)
    {
        GameCore::LogWithStack(std::string("The prefab ") + kPrefabName + " carries no catch summary", kThirdFishTag);
        // The copy is already active under the table panel, so it would stay there without a
        // component to close it.
        KolviEngine::Object::Destroy(object.Get());
        return nullptr;
    }
    Instance = made;
    return made.Get();
}

void FishCatchSummaryPanel::Awake()
{
    using KolviEngine::EngineAction;
    for (const char* name : {kLeaveButtonName, kCloseButtonName})
    {
        const sr::Ref<KolviEngine::Transform> child = get_transform()->Find(ThirdFishName(name));
        const sr::Ref<KolviEngine::UI::Button> button = child ? child->GetComponent<KolviEngine::UI::Button>() : nullptr;
        // A missing button is passed over without a log line, and the other one still gets its
        // action.
        if (!button)
            continue;
        // This compares addresses, not text. It works because the loop runs over copies of these
        // same pointers; names from elsewhere would need a string comparison.
        button->get_onClick()->AddListener(name == kLeaveButtonName ? EngineAction<>::Bind<&FishCatchSummaryPanel::AskLeave>(this)
                                                                    : EngineAction<>::Bind<&FishCatchSummaryPanel::Close>(this));
    }
}

bool FishCatchSummaryPanel::SetText(const std::string& child, int64_t value)
{
    const sr::Ref<KolviEngine::Transform> found = get_transform()->Find(ThirdFishName(child));
    const sr::Ref<KolviEngine::UI::Text> text = found ? found->GetComponent<KolviEngine::UI::Text>() : nullptr;
    if (!text)
    {
        GameCore::LogWithStack("The catch summary has no text " + child + ": the rest stays unset", kThirdFishTag);
        return false;
    }
    text->set_text(ThirdFishName(std::to_string(value)));
    return true;
}

void FishCatchSummaryPanel::Start()
{
    const FishManager& manager = FishManager::Instance();
    // The first missing text ends Start, so the later texts keep what the prefab holds and no
    // countdown runs.
    for (size_t kind = 0; kind < manager.catchCounts.size(); ++kind)
        if (!SetText(kCountPrefix + std::to_string(kind), manager.catchCounts[kind]))
            return;
    if (!SetText(kWinName, manager.runningWin))
        return;
    const sr::Ref<GameController> game = GameController::get_Instance();
    const int32_t chair = game ? game->get_MyChair() : -1;
    // The chair is -1 without a game controller, so it has to pass the seat check before it is
    // cast to an index. Otherwise the gold shows as 0.
    const int64_t gold = FishGameData::IsSeat(chair, "Catch summary") ? FishGameData::get_Instance().SeatGold[size_t(chair)] : 0;
    if (!SetText(kGoldName, gold))
        return;
    KolviEngine::UI::Text* label = Countdown();
    if (!label)
        return;
    // The callback's reference keeps the object reachable but not alive in the engine: the close
    // button may have destroyed the panel before the time is up, hence the check.
    GameHall::HallInterface::StartCountdown(label, kCountdownSeconds, [panel = sr::Ref<FishCatchSummaryPanel>(this)] {
        if (KolviEngine::Object::IsTruthy(panel.Get()))
            panel->Close();
    });
}

KolviEngine::UI::Text* FishCatchSummaryPanel::Countdown()
{
    // Only a text that was found is kept, so a missing one is searched for and logged again on
    // each call.
    if (!countdown)
    {
        const sr::Ref<KolviEngine::Transform> found = get_transform()->Find(ThirdFishName(kCountdownName));
        countdown = found ? found->GetComponent<KolviEngine::UI::Text>() : nullptr;
        if (!countdown)
            GameCore::LogWithStack("The catch summary has no countdown", kThirdFishTag);
    }
    return countdown.Get();
}

void FishCatchSummaryPanel::OnDestroy()
{
    // Show may already have put a newer panel in Instance by the time this one goes, and that
    // entry must stay.
    if (Instance.Get() == this)
        Instance = nullptr;
}

void FishCatchSummaryPanel::AskLeave()
{
    // OK and cancel: the cancel button shows.
    GameCore::ContentEnvironment::Current().showMessage(
        kLeaveQuestion,
        [] {
            if (FishTableView* view = FishTableView::Instance)
                view->Leave();
        },
        [] {});
}

void FishCatchSummaryPanel::Close()
{
    const sr::Ref<KolviEngine::GameObject> object = get_gameObject();
    // The button and the countdown can both ask for the close, so an object already destroyed is
    // left alone.
    if (KolviEngine::Object::IsTruthy(object.Get()))
        KolviEngine::Object::Destroy(object.Get());
}

KV_REFLECT(FishCatchSummaryPanel, "Kolvi.Game.Fishing3", "FishCatchSummaryPanel", GameCore::kGameAssembly)
{
    KV_F(countdown);
    KV_M(Awake);
    KV_M(Start);
    KV_M(OnDestroy);
    KV_M(AskLeave);
    KV_M(Close);
}
} // namespace FishingThird
