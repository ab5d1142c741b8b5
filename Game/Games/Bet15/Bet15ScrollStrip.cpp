/*
 * Runs the strip's scroll as a chain of callbacks. StartScroll works out the target, MoveToTarget
 * gives it to the tween, and the tween's completion message reaches ScrollEnd, which starts the
 * coroutine for the pause and the return. The target field serves both the scroll and the return,
 * so its value changes once the pause is over.
 */
#include "Game/Games/Bet15/Bet15ScrollStrip.h"

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Games/Bet15/Bet15SoundBank.h"
#include "Game/Games/Bet15/Bet15Views.h"
#include "Host/Tween/ArgumentTween.h"

namespace Bet15::Scene
{
namespace
{
constexpr const char* kStripTag = "Bet15ScrollStrip";
} // namespace

KV_REFLECT(Bet15ScrollStrip, "Kolvi.Game.Bet15", "Bet15ScrollStrip", GameCore::kGameAssembly)
{
    KV_F(target);
    KV_M(Awake);
    KV_M(OnDestroy);
    KV_M(StartScroll);
    KV_M(MoveToTarget);
    KV_M(ScrollEnd);
}

void Bet15ScrollStrip::Awake() { s_Instance = this; }

void Bet15ScrollStrip::OnDestroy()
{
    if (s_Instance == this)
        s_Instance = nullptr;
}

void Bet15ScrollStrip::StartScroll()
{
    target = get_transform()->get_localPosition();
    // Measured from where the strip stands: a start at x = -300 gives a target of -7500.
    target.x -= kTravel;
    MoveToTarget();
}

void Bet15ScrollStrip::MoveToTarget()
{
    using Tweening::ArgumentTable;
    // The target was built from the local position, so the local flag has to stay set. The
    // completion entry names ScrollEnd as text and must follow any renaming.
    Tweening::MoveTo(get_gameObject().Get(), ArgumentTable::Hash({{ArgumentTable::kPositionKey, target},
                                                                 {ArgumentTable::kEaseKey, kLinearEase},
                                                                 {ArgumentTable::kTimeKey, kScrollSeconds},
                                                                 {ArgumentTable::kLocalKey, 1.0f},
                                                                 {ArgumentTable::kCompleteKey, std::string("ScrollEnd")}}));
}

void Bet15ScrollStrip::ScrollEnd() { StartCoroutine(PauseThenReturn()); }

sr::Enumerator Bet15ScrollStrip::PauseThenReturn()
{
    if (Bet15SoundBank* bank = Bet15SoundBank::get_Instance())
        bank->PlayStripEnd();
    else
        GameCore::Log("no sound bank, the strip's end plays nothing", kStripTag);
    co_yield sr::New<KolviEngine::WaitForSeconds>(kPauseSeconds);
    // Read again after the wait, so a y or z changed during the pause survives and only x is
    // reset.
    target = get_transform()->get_localPosition();
    target.x = 0.0f;
    get_transform()->set_localPosition(target);
    Bet15::Bet15Scene::With("result pieces reset", [](Bet15::Bet15Scene& scene) { scene.ResetResultPieces(); });
}
} // namespace Bet15::Scene
