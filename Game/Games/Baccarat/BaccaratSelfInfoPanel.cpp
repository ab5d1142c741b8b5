/*
 * Keeps four text lines and a numeric gold amount in step with the table's events. Scene and
 * round-end records pass through Fill, which replaces all four lines and reads the gold back from
 * its text, while a bet on the own chair changes only the gold. Each handler first looks up the
 * own player and leaves the panel as it is when there is none. Awake binds the texts, makes this
 * panel the current one and adds the listeners; OnDestroy takes the last two back.
 */
#include "Game/Games/Baccarat/BaccaratSelfInfoPanel.h"

#include <charconv>
#include <cmath>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/ServerAmounts.h"
#include "Game/Core/Data/UserData.h"
#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Games/Baccarat/BaccaratEvents.h"
#include "Game/Games/Baccarat/BaccaratViewUtil.h"
#include "Game/Games/Baccarat/GameController.h"
#include "ScriptAPI/Core/Logging.h"

namespace Baccarat
{
namespace
{
constexpr const char* kSelfPanelOwner = "BaccaratSelfInfoPanel";

// Two failures are told apart: a missing child is left to FindChildLogged, while a child without a
// text component gets its own error line here. Both give null.
sr::Ref<KolviEngine::UI::Text> TextChild(KolviEngine::Transform* panel, const char* name)
{
    const sr::Ref<KolviEngine::Transform> found = FindChildLogged(panel, name, kSelfPanelOwner);
    if (!found)
        return nullptr;
    sr::Ref<KolviEngine::UI::Text> text = found->GetComponent<KolviEngine::UI::Text>();
    if (!text)
        KolviEngine::Debug::LogError(sr::Autorelease(sr::String::FromUtf8(std::string(kSelfPanelOwner) + ": no text on " + name)));
    return text;
}

// A player without a nickname gives an empty string, so callers need no null check.
std::string NameOf(GameCore::IUserInfo& player)
{
    const sr::Ref<sr::String> name = player.get_NickName();
    return name ? name->ToUtf8() : std::string();
}

// The own player, or null with one error line.
sr::Ref<GameCore::IUserInfo> OwnPlayerLogged()
{
    sr::Ref<GameCore::IUserInfo> player = BaccaratSelfInfoPanel::OwnPlayer();
    if (!player)
        KolviEngine::Debug::LogError(sr::Autorelease(sr::String::FromUtf8(BaccaratSelfInfoPanel::kNoOwnPlayerText)));
    return player;
}
} // namespace

KV_REFLECT(BaccaratSelfInfoPanel, "Kolvi.Game.Baccarat", "BaccaratSelfInfoPanel", GameCore::kGameAssembly)
{
    KV_F(NameText);
    KV_F(GoldText);
    KV_F(SecondText);
    KV_F(FourthText);
    KV_F(Gold);
    KV_M(Awake);
    KV_M(OnDestroy);
    KV_M(OnScene23);
    KV_M(OnScene20);
    KV_M(OnScene21);
    KV_M(OnScene22);
    KV_M(OnBetPlaced);
    KV_M(OnRoundEnd);
}

// Null has two causes: no user data is set, or the controller returns no player for that user's
// chair. The chair number comes from the user data, the returned object from the table.
sr::Ref<GameCore::IUserInfo> BaccaratSelfInfoPanel::OwnPlayer()
{
    const sr::Ref<GameCore::IUserInfo> me = GameCore::CurrentUser::get_Instance()->get_UserData();
    return me ? GameController::get_Instance()->GetPlayer(me->get_ChairId()) : nullptr;
}

// Awake and OnDestroy both walk this list, which keeps adding and removing in step.
template<class Visit>
void BaccaratSelfInfoPanel::ForEachListener(Visit visit)
{
    using GameCore::EventCallback;
    visit(BaccaratEvent::Scene23, EventCallback::Bind<&BaccaratSelfInfoPanel::OnScene23>(this));
    visit(BaccaratEvent::Scene20, EventCallback::Bind<&BaccaratSelfInfoPanel::OnScene20>(this));
    visit(BaccaratEvent::Scene21, EventCallback::Bind<&BaccaratSelfInfoPanel::OnScene21>(this));
    visit(BaccaratEvent::Scene22, EventCallback::Bind<&BaccaratSelfInfoPanel::OnScene22>(this));
    visit(BaccaratEvent::BetPlaced, EventCallback::Bind<&BaccaratSelfInfoPanel::OnBetPlaced>(this));
    visit(BaccaratEvent::RoundEnd, EventCallback::Bind<&BaccaratSelfInfoPanel::OnRoundEnd>(this));
}

void BaccaratSelfInfoPanel::Awake()
{
    KolviEngine::Transform* panel = get_transform().Get();
    NameText = TextChild(panel, "Name");
    GoldText = TextChild(panel, "Gold");
    SecondText = TextChild(panel, "Second");
    FourthText = TextChild(panel, "Fourth");
    s_Current = this;
    GameCore::AddSceneListeners([this](auto visit) { ForEachListener(visit); });
}

void BaccaratSelfInfoPanel::OnDestroy()
{
    GameCore::RemoveSceneListeners([this](auto visit) { ForEachListener(visit); });
    // If another panel has become current in the meantime, its pointer must survive the
    // destruction of this one.
    if (s_Current == this)
        s_Current = nullptr;
}

// Gold changes only if the entire text is one number that fits 64 bits. "60000" sets 60000; an
// empty text, "12x" or a number out of range still appears on screen but leaves the former Gold in
// place.
void BaccaratSelfInfoPanel::Fill(const std::string& name, const std::string& gold, const std::string& second,
                                 const std::string& fourth)
{
    ShowText(NameText.Get(), name);
    ShowText(GoldText.Get(), gold);
    ShowText(SecondText.Get(), second);
    ShowText(FourthText.Get(), fourth);
    int64_t parsed = 0;
    const auto [end, error] = std::from_chars(gold.data(), gold.data() + gold.size(), parsed);
    if (error == std::errc() && end == gold.data() + gold.size())
        Gold = parsed;
}

// Reads the name back from the displayed text, so it gives what was last filled in, and an empty
// string without a text component or content.
std::string BaccaratSelfInfoPanel::GetName() const
{
    const sr::Ref<sr::String> name = NameText ? NameText->get_text() : nullptr;
    return name ? name->ToUtf8() : std::string();
}

// The shared end of the four scene handlers, whose records differ in type but carry the same
// header. The fourth line goes back to the fixed wording, replacing a percentage left by a round
// end.
void BaccaratSelfInfoPanel::FillFromScene(const BaccaratSceneHeader& header)
{
    const sr::Ref<GameCore::IUserInfo> player = OwnPlayerLogged();
    if (player)
        Fill(NameOf(*player), std::to_string(header.OwnGold), std::to_string(header.OwnAmountB), kSceneWording);
}

void BaccaratSelfInfoPanel::OnScene23(sr::Ref<GameCore::GameEvent> event)
{
    FillFromScene(GameCore::ExpectEvent<BaccaratScene23Event>(event).Value.Header);
}

void BaccaratSelfInfoPanel::OnScene20(sr::Ref<GameCore::GameEvent> event)
{
    FillFromScene(GameCore::ExpectEvent<BaccaratScene20Event>(event).Value.Header);
}

void BaccaratSelfInfoPanel::OnScene21(sr::Ref<GameCore::GameEvent> event)
{
    FillFromScene(GameCore::ExpectEvent<BaccaratScene21Event>(event).Value.Header);
}

void BaccaratSelfInfoPanel::OnScene22(sr::Ref<GameCore::GameEvent> event)
{
    FillFromScene(GameCore::ExpectEvent<BaccaratScene22Event>(event).Value.Header);
}

// The own player is looked up before the chairs are compared, so with nobody on the own chair a
// bet from any chair logs the error line.
void BaccaratSelfInfoPanel::OnBetPlaced(sr::Ref<GameCore::GameEvent> event)
{
    const BaccaratBetPlaced& bet = GameCore::ExpectEvent<BaccaratBetPlacedEvent>(event).Value;
    const sr::Ref<GameCore::IUserInfo> player = OwnPlayerLogged();
    if (!player || bet.Chair != player->get_ChairId())
        return;
    // Works on the kept number rather than the text, so successive bets add up: 50000 less 1000
    // and then 10000 leaves 39000. The next scene or round end overwrites it with the server's
    // figure.
    Gold = GameCore::SubtractAmounts(Gold, bet.Amount, "baccarat own gold");
    ShowText(GoldText.Get(), std::to_string(Gold));
}

void BaccaratSelfInfoPanel::OnRoundEnd(sr::Ref<GameCore::GameEvent> event)
{
    const BaccaratRoundEnd& end = GameCore::ExpectEvent<BaccaratRoundEndEvent>(event).Value;
    const sr::Ref<GameCore::IUserInfo> player = OwnPlayerLogged();
    if (!player)
        return;
    // The result as a whole percentage, cut toward zero.
    const int64_t percent = int64_t(std::trunc(double(end.OwnResult) * 100.0));
    // Values[5] becomes the gold and Values[4] the second amount. A result of 0.975 gives 97.5 and
    // shows "97%"; -0.019 gives -1.9 and shows "-1%".
    Fill(NameOf(*player), std::to_string(end.Values[5]), std::to_string(end.Values[4]), std::to_string(percent) + kResultSuffix);
}
} // namespace Baccarat
