/*
 * Runs a panel's open or close as one guarded play of its tween. `Open` and `Close` start the play
 * and set `busy`; the tween's completion callback then flips `isOpen` and clears `busy`, so
 * `isOpen` keeps the old state until the play has ended. Items find the group through the
 * installed instance, and the group passes each call on to its items, whose own guards decide
 * whether they move.
 */
#include "Game/Games/AnimalWheel/ToggleTweens.h"

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"

namespace AnimalWheel::Scene
{
namespace
{
constexpr const char* kToggleTag = "ToggleTweenItem";

// Cast to the scene's class to reach `items`; null when no such group is installed, and the item
// then neither joins nor leaves.
ToggleTweenGroup* SceneGroup()
{
    return dynamic_cast<ToggleTweenGroup*>(AnimalWheel::ToggleTweenGroup::Instance());
}
} // namespace

KV_REFLECT(ToggleTweenItem, "Kolvi.Game.AnimalWheel", "ToggleTweenItem", GameCore::kGameAssembly)
{
    KV_F(tween);
    KV_F(isOpen);
    KV_F(busy);
    KV_M(Start);
    KV_M(OnDestroy);
    KV_M(Open);
    KV_M(Close);
    KV_M(Toggle);
}

void ToggleTweenItem::Start()
{
    tween = GetComponent<GameHall::Tweens::TweenBase>();
    if (!tween)
        GameCore::Log(get_gameObject()->get_name()->ToUtf8() + " has no tween component: it neither opens nor closes", kToggleTag);
    if (ToggleTweenGroup* group = SceneGroup())
        group->items->Add(sr::Ref<ToggleTweenItem>(this));
    ListenForTheEnd();
}

void ToggleTweenItem::OnDestroy()
{
    if (ToggleTweenGroup* group = SceneGroup())
        group->items->Remove(sr::Ref<ToggleTweenItem>(this));
}

void ToggleTweenItem::ListenForTheEnd()
{
    if (tween)
        tween->SetOnComplete([this] { OnFinished(); });
}

void ToggleTweenItem::Open()
{
    if (busy || isOpen || !tween)
        return;
    tween->PlayForward();
    busy = true;
    ListenForTheEnd();
}

void ToggleTweenItem::Close()
{
    if (busy || !isOpen || !tween)
        return;
    tween->PlayBackward();
    busy = true;
    ListenForTheEnd();
}

void ToggleTweenItem::OnFinished()
{
    // A flip is enough because `busy` lets one play run at a time: an end after `Open` finds false
    // and leaves true.
    isOpen = !isOpen;
    busy = false;
    GameCore::Log(get_gameObject()->get_name()->ToUtf8() + (isOpen ? " open" : " closed"), kToggleTag);
}

void ToggleTweenItem::Toggle()
{
    // `Open` and `Close` test `busy` too; testing it here keeps the log from announcing a move
    // that won't happen.
    if (busy)
        return;
    GameCore::Log(get_gameObject()->get_name()->ToUtf8() + (isOpen ? " closes" : " opens"), kToggleTag);
    if (isOpen)
        Close();
    else
        Open();
}

KV_REFLECT(ToggleTweenGroup, "Kolvi.Game.AnimalWheel", "ToggleTweenGroup", GameCore::kGameAssembly)
{
    KV_F(items);
    KV_M(Awake);
    KV_M(OnDestroy);
}

void ToggleTweenGroup::OnDestroy()
{
    // A group destroyed after another was installed must not remove the newer one.
    if (Instance() == this)
        Install(nullptr);
}

void ToggleTweenGroup::OpenAll()
{
    for (const sr::Ref<ToggleTweenItem>& item : *items)
        item->Open();
}

void ToggleTweenGroup::CloseAll()
{
    for (const sr::Ref<ToggleTweenItem>& item : *items)
        item->Close();
}
} // namespace AnimalWheel::Scene
