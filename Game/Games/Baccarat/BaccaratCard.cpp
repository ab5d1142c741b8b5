/*
 * Turns a round result into cards that fly to their places. The sequence listens for the result,
 * waits, then walks the slots in dealing order and spawns a card for each filled one. Each card
 * runs its own coroutine: it waits its delay, triggers dealer and sound, jumps to its path's first
 * point and starts a tween that reports the landing. The speed of side 0 depends on a count in the
 * shared table state, which flights raise as they start.
 */
#include "Game/Games/Baccarat/BaccaratCard.h"

#include <iterator>
#include <vector>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Sound/GameSoundManager.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"
#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Games/Baccarat/BaccaratEvents.h"
#include "Game/Games/Baccarat/BaccaratSpawner.h"
#include "Game/Games/Baccarat/BaccaratTableState.h"
#include "Game/Games/Baccarat/BaccaratTableView.h"
#include "Game/Games/Baccarat/BaccaratViewUtil.h"
#include "Host/Tween/ArgumentTween.h"
#include "Host/Tween/TweenPath.h"
#include "ScriptAPI/Core/Services.h"

namespace Baccarat
{
// The tween gets the landing callback as text, so the method registered here must keep the name in
// kLandedMethod.
KV_REFLECT(BaccaratCard, "Kolvi.Game.Baccarat", "BaccaratCard", GameCore::kGameAssembly)
{
    KV_F(landed);
    KV_M(Landed);
}

sr::Ref<BaccaratCard> BaccaratCard::DealCard(int32_t card, const std::string& pathName, int32_t side, float delay)
{
    if (card == 0)
        return nullptr;
    BaccaratTableView* table = BaccaratTableView::Current();
    const sr::Ref<KolviEngine::GameObject> made =
        BaccaratSpawner::get_Instance().Spawn(kCardPrefix + std::to_string(card), table ? table->CardParent.Get() : nullptr);
    if (!made)
        return nullptr;
    made->SetActive(true);
    made->get_transform()->set_localScale({1.3f, 0.1f, 1.3f});
    sr::Ref<BaccaratCard> dealt = made->GetComponent<BaccaratCard>();
    if (dealt)
        dealt->Fly(pathName, side, delay);
    return dealt;
}

// The count is read before it is raised: the third side-0 card finds 2 and flies at 7 * 2 / 10 +
// 11.3 = 12.7.
float BaccaratCard::NextSpeed(int32_t side)
{
    if (side == 1)
        return kSide1Speed;
    int32_t& dealt = BaccaratTableState::get_Instance().CardsDealt;
    const float speed = float(7 * dealt) / 10.0f + 11.3f;
    ++dealt;
    return speed;
}

void BaccaratCard::Fly(const std::string& pathName, int32_t side, float delay) { StartCoroutine(FlyRoutine(pathName, side, delay)); }

// The name is taken by value because the coroutine outlives the call, and the caller's string may
// be a temporary.
sr::Enumerator BaccaratCard::FlyRoutine(std::string pathName, int32_t side, float delay)
{
    co_yield sr::New<KolviEngine::WaitForSeconds>(delay);
    if (BaccaratTableView* table = BaccaratTableView::Current())
        table->PlayDealer(side);
    if (const sr::Ref<GameCore::GameSoundManager> sounds = GamePlatform::BehaviourSingleton<GameCore::GameSoundManager>::get_Instance())
        sounds->PlayEffect(BaccaratSpawner::get_Instance().LoadClip(kDealClip).Get(), false, kDealVolume);
    // A missing path ends the flight before NextSpeed, so that card stays where it is and is not
    // counted.
    const std::vector<KolviEngine::Vector3> nodes = Tweening::TweenPath::NodesOf(kPathPrefix + pathName);
    if (nodes.empty())
        co_return;
    get_transform()->set_position(nodes.front());
    Tweening::MoveTo(get_gameObject().Get(),
                     Tweening::ArgumentTable::Hash({{Tweening::ArgumentTable::kPathKey, nodes},
                                                    {Tweening::ArgumentTable::kEaseKey, kLinearEase},
                                                    {Tweening::ArgumentTable::kSpeedKey, NextSpeed(side)},
                                                    {Tweening::ArgumentTable::kMoveToPathKey, 1.0f},
                                                    {Tweening::ArgumentTable::kCompleteKey, std::string(kLandedMethod)}}));
}

KV_REFLECT(BaccaratDealSequence, "Kolvi.Game.Baccarat", "BaccaratDealSequence", GameCore::kGameAssembly)
{
    KV_M(Awake);
    KV_M(OnDestroy);
    KV_M(OnRoundResult);
}

// Awake and OnDestroy both go through this one list, so what is added is also what is removed.
template<class Visit>
void BaccaratDealSequence::ForEachListener(Visit visit)
{
    visit(BaccaratEvent::RoundResult, GameCore::EventCallback::Bind<&BaccaratDealSequence::OnRoundResult>(this));
}

void BaccaratDealSequence::Awake()
{
    s_Current = this;
    GameCore::AddSceneListeners([this](auto visit) { ForEachListener(visit); });
}

void BaccaratDealSequence::OnDestroy()
{
    GameCore::RemoveSceneListeners([this](auto visit) { ForEachListener(visit); });
    // A newer sequence may have taken the pointer already and must keep it.
    if (s_Current == this)
        s_Current = nullptr;
}

void BaccaratDealSequence::OnRoundResult(sr::Ref<GameCore::GameEvent> event)
{
    StartCoroutine(Deal(GameCore::ExpectEvent<BaccaratRoundResultEvent>(event).Value));
}

// Holds its own copy of the result, which is still read after the wait.
sr::Enumerator BaccaratDealSequence::Deal(BaccaratRoundResult result)
{
    co_yield sr::New<KolviEngine::WaitForSeconds>(kFirstCardSeconds);
    for (int32_t turn = 0; turn < int32_t(std::size(kDealOrder)); ++turn)
    {
        // The loop does not wait between cards; the delay comes from the turn. Turn 3 is slot 4,
        // side 1, after 1.5 s. An empty slot still uses up its turn.
        const int32_t slot = kDealOrder[turn];
        if (result.Cards[slot] == 0)
            continue;
        // A missing card ends the round's deal there.
        if (!BaccaratCard::DealCard(result.Cards[slot], PathNameOf(slot), slot < 3 ? 0 : 1, kCardGapSeconds * float(turn)))
            co_return;
    }
}
} // namespace Baccarat
