/*
 * Runs the result show: numbered pieces slide along x to slot points while numbered markers play
 * an animator state. The two sets install themselves as shared instances when they wake and pass
 * each play or reset on to the piece or marker component of their list entries. A piece reads its
 * slot and ease from Bet15State at index number - 1, so the state must hold the round's values
 * before PlayPieces. The move's completion message leads back to ScrollEnd, which stops the
 * animator.
 */
#include "Game/Games/Bet15/Bet15ResultPieces.h"

#include <string>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Games/Bet15/Bet15SoundBank.h"
#include "Game/Games/Bet15/Bet15State.h"
#include "Host/Tween/ArgumentTween.h"
#include "Host/Tween/Tween.h"

namespace Bet15::Scene
{
namespace
{
constexpr const char* kPiecesTag = "Bet15ResultPieces";

sr::String* StateName(const char* prefix, int32_t number)
{
    return sr::Autorelease(sr::String::FromUtf8(prefix + std::to_string(number)));
}

// Piece numbers count from 1: 1 to 6 pass, and number - 1 is then a valid index into the state's
// six entries.
bool IsPieceNumber(int32_t number) { return number >= 1 && number <= int32_t(kPieceCount); }

sr::Ref<KolviEngine::Sprite> ImageSprite(KolviEngine::Component& owner)
{
    const sr::Ref<KolviEngine::UI::Image> image = owner.GetComponent<KolviEngine::UI::Image>();
    return image ? image->get_sprite() : nullptr;
}

void SetImageSprite(KolviEngine::Component& owner, KolviEngine::Sprite* sprite)
{
    if (const sr::Ref<KolviEngine::UI::Image> image = owner.GetComponent<KolviEngine::UI::Image>())
        image->set_sprite(sprite);
}

// The scene object's part of the given kind, or one line naming what it lacks.
template<class Part>
sr::Ref<Part> PartOf(const sr::Ref<KolviEngine::GameObject>& object, const char* what)
{
    // A null entry and an object without the component end the same way, in one line and a null
    // result.
    sr::Ref<Part> part = object ? object->GetComponent<Part>() : nullptr;
    if (!part)
        GameCore::Log(std::string("a ") + what + " entry is not a " + what + ", skipped", kPiecesTag);
    return part;
}

void PlayAnimatorState(KolviEngine::Animator* animator, const char* prefix, int32_t number)
{
    if (!animator)
    {
        GameCore::Log(std::string("no animator for ") + prefix + std::to_string(number), kPiecesTag);
        return;
    }
    // Waking and resetting leave the animator disabled, so it has to be switched on here.
    animator->set_enabled(true);
    animator->Play(StateName(prefix, number));
}

void DisableAnimator(KolviEngine::Animator* animator)
{
    if (animator)
        animator->set_enabled(false);
}
} // namespace

KV_REFLECT(Bet15ResultPiece, "Kolvi.Game.Bet15", "Bet15ResultPiece", GameCore::kGameAssembly)
{
    KV_F(target);
    KV_F(home);
    KV_F(number);
    KV_F(animator);
    KV_F(homeSprite);
    KV_M(Awake);
    KV_M(Play);
    KV_M(MoveToTarget);
    KV_M(ScrollEnd);
    KV_M(RestoreSprite);
    KV_M(Reset);
}

KV_REFLECT(Bet15ResultPieceSet, "Kolvi.Game.Bet15", "Bet15ResultPieceSet", GameCore::kGameAssembly)
{
    KV_F(pieces);
    KV_F(slotPoints);
    KV_M(Awake);
    KV_M(OnDestroy);
    KV_M(PlayPieces);
    KV_M(ResetPieces);
}

KV_REFLECT(Bet15ResultMarker, "Kolvi.Game.Bet15", "Bet15ResultMarker", GameCore::kGameAssembly)
{
    KV_F(animator);
    KV_F(number);
    KV_F(homeSprite);
    KV_M(Awake);
    KV_M(Play);
    KV_M(Reset);
}

KV_REFLECT(Bet15ResultMarkerSet, "Kolvi.Game.Bet15", "Bet15ResultMarkerSet", GameCore::kGameAssembly)
{
    KV_F(markers);
    KV_M(Awake);
    KV_M(OnDestroy);
    KV_M(PrepareMarkers);
    KV_M(ResetMarkers);
}

void Bet15ResultPiece::Awake()
{
    animator = GetComponent<KolviEngine::Animator>();
    DisableAnimator(animator.Get());
    // Taken before this component has played any state, so Reset has the sprite to go back to.
    homeSprite = ImageSprite(*this);
    // On its parent: a canvas lays itself out after its objects woke, which moves them in the world.
    home = get_transform()->get_localPosition();
}

void Bet15ResultPiece::Play()
{
    if (!IsPieceNumber(number))
    {
        GameCore::Log("piece number " + std::to_string(number) + " is not one of the six, it stays", kPiecesTag);
        return;
    }
    // The shared instance is typed as the view base, which the slot points are not part of; the
    // cast also gives null when there is no instance.
    auto* set = dynamic_cast<Scene::Bet15ResultPieceSet*>(Bet15::Bet15ResultPieceSet::get_Instance());
    if (!set)
    {
        GameCore::Log("no result piece set, piece " + std::to_string(number) + " stays", kPiecesTag);
        return;
    }
    const int32_t slot = Bet15State::get_Instance().resultSlots[number - 1];
    // Slots count from 0, unlike pieces. With resultSlots {2, 7, 0, 5, 1, 3}, piece 2 reads index
    // 1 and gets slot 7. The range is checked before indexing, and a null slot point ends in the
    // same line as a slot out of range.
    const sr::Ref<KolviEngine::Transform> point =
        slot >= 0 && slot < set->slotPoints->Count() ? (*set->slotPoints)[slot] : nullptr;
    if (!point)
    {
        GameCore::Log("piece " + std::to_string(number) + ": slot " + std::to_string(slot) + " is not a slot point, it stays",
                      kPiecesTag);
        return;
    }
    // Nothing on the piece has changed up to here, so a refused piece keeps its animator, scale
    // and position as they were.
    PlayAnimatorState(animator.Get(), kStatePrefix, number);
    // World space, so piece and slot point need not share a parent. Only x is taken over: a piece
    // at (-50, 10, 3) with its point at (200, -500, 0) heads for (200, 10, 3).
    target = get_transform()->get_position();
    target.x = point->get_position().x;
    MoveToTarget();
}

void Bet15ResultPiece::MoveToTarget()
{
    // Play has checked this already; the test here guards the index below when the method is
    // called by itself.
    if (!IsPieceNumber(number))
        return;
    // The kit eases an unknown number linearly and says so in one line.
    const float ease = float(Bet15State::get_Instance().resultMoves[number - 1]);
    ScaleXTo(kWideScaleX);
    using Tweening::ArgumentTable;
    Tweening::MoveTo(get_gameObject().Get(), ArgumentTable::Hash({{ArgumentTable::kPositionKey, target},
                                                                 {ArgumentTable::kEaseKey, ease},
                                                                 {ArgumentTable::kTimeKey, kMoveSeconds},
                                                                 {ArgumentTable::kCompleteKey, std::string(kMoveEndMessage)}}));
}

// Reached by name through kMoveEndMessage, so renaming the method means changing that string too.
void Bet15ResultPiece::ScrollEnd() { DisableAnimator(animator.Get()); }

void Bet15ResultPiece::RestoreSprite() { SetImageSprite(*this, homeSprite.Get()); }

void Bet15ResultPiece::Reset()
{
    // The scale eases back over kScaleSeconds while the position jumps at once, so x scale 1.0 is
    // reached some frames later.
    ScaleXTo(1.0f);
    get_transform()->set_localPosition(home);
    DisableAnimator(animator.Get());
    RestoreSprite();
}

void Bet15ResultPiece::ScaleXTo(float x)
{
    // The tween takes a whole vector, so the current y and z are passed along to stay as they are.
    KolviEngine::Vector3 scale = get_transform()->get_localScale();
    scale.x = x;
    Tweening::DOScale(get_transform().Get(), scale, kScaleSeconds);
}

void Bet15ResultPieceSet::Awake() { set_Instance(this); }

void Bet15ResultPieceSet::OnDestroy()
{
    if (get_Instance() == this)
        set_Instance(nullptr);
}

// PartOf logs an entry that is no piece and the loop goes on with the next one.
template<class Call>
void Bet15ResultPieceSet::EachPiece(Call call)
{
    for (const sr::Ref<KolviEngine::GameObject>& object : *pieces)
        if (const sr::Ref<Bet15ResultPiece> piece = PartOf<Bet15ResultPiece>(object, "result piece"))
            call(*piece);
}

void Bet15ResultPieceSet::PlayPieces(int32_t, int32_t)
{
    EachPiece([](Bet15ResultPiece& piece) { piece.Play(); });
}

void Bet15ResultPieceSet::ResetPieces()
{
    EachPiece([](Bet15ResultPiece& piece) { piece.Reset(); });
}

void Bet15ResultMarker::Awake()
{
    animator = GetComponent<KolviEngine::Animator>();
    DisableAnimator(animator.Get());
    homeSprite = ImageSprite(*this);
}

// The number needs no range check, as it indexes nothing and only completes the state name: 2
// plays "MarkerGlow2".
void Bet15ResultMarker::Play() { PlayAnimatorState(animator.Get(), kStatePrefix, number); }

void Bet15ResultMarker::Reset()
{
    // Left on, an animator whose state drives the image could write over the restored sprite.
    DisableAnimator(animator.Get());
    SetImageSprite(*this, homeSprite.Get());
}

void Bet15ResultMarkerSet::Awake() { set_Instance(this); }

void Bet15ResultMarkerSet::OnDestroy()
{
    if (get_Instance() == this)
        set_Instance(nullptr);
}

template<class Call>
void Bet15ResultMarkerSet::EachMarker(Call call)
{
    for (const sr::Ref<KolviEngine::GameObject>& object : *markers)
        if (const sr::Ref<Bet15ResultMarker> marker = PartOf<Bet15ResultMarker>(object, "result marker"))
            call(*marker);
}

void Bet15ResultMarkerSet::PrepareMarkers()
{
    // One sound for the whole set, played before the loop; without a bank the markers still play.
    if (Bet15SoundBank* bank = Bet15SoundBank::get_Instance())
        bank->PlayPiecesReady();
    else
        GameCore::Log("no sound bank, the markers come up silent", kPiecesTag);
    EachMarker([](Bet15ResultMarker& marker) { marker.Play(); });
}

void Bet15ResultMarkerSet::ResetMarkers()
{
    EachMarker([](Bet15ResultMarker& marker) { marker.Reset(); });
}
} // namespace Bet15::Scene
