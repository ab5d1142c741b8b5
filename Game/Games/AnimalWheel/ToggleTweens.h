#pragma once
// The panels that slide in for betting and out after it: each `ToggleTweenItem` plays the hall
// tween component on its object forward to open and backward to close, and ignores both while a
// play runs or when it already stands where asked. The scene's `ToggleTweenGroup` opens or closes
// every item at once; items join it when they start and leave it when destroyed. Main thread.
#include "Game/Games/AnimalWheel/WheelViews.h"
#include "Game/Hall/Services/TweenComponents.h"
#include "Host/ScriptRuntime/ClassLib/List.h"

namespace AnimalWheel::Scene
{
class ToggleTweenItem final : public KolviEngine::UserBehaviour
{
    KV_CLASS(ToggleTweenItem, KolviEngine::UserBehaviour)
public:
    void Start();
    void OnDestroy();
    void Open();
    void Close();
    void Toggle();
    void OnFinished();

    sr::Ref<GameHall::Tweens::TweenBase> tween;
    bool isOpen = false;
    bool busy = false;

private:
    void ListenForTheEnd();
};

class ToggleTweenGroup final : public KolviEngine::UserBehaviour, public AnimalWheel::ToggleTweenGroup
{
    KV_CLASS(ToggleTweenGroup, KolviEngine::UserBehaviour)
public:
    void Awake() { Install(this); }
    void OnDestroy();
    void OpenAll() override;
    void CloseAll() override;

    sr::Ref<sr::List<sr::Ref<ToggleTweenItem>>> items = sr::New<sr::List<sr::Ref<ToggleTweenItem>>>();
};
} // namespace AnimalWheel::Scene
