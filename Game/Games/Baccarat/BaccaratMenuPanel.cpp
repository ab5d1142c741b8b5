/*
 * Opens and closes the table's menu: it plays the animator state, turns the arrow, shows or hides
 * the body and, on closing, starts two sounds and the hint. IsOpen guards both directions, so a
 * repeated call only touches the body. Toggle picks the direction from the same flag, and closes
 * with the body kept.
 */
#include "Game/Games/Baccarat/BaccaratMenuPanel.h"

#include <string>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Games/Baccarat/BaccaratTableStartup.h"
#include "Game/Games/Baccarat/BaccaratViewUtil.h"
#include "ScriptAPI/Core/Logging.h"

namespace Baccarat
{
namespace
{
constexpr const char* kMenuOwner = "BaccaratMenuPanel";

// Turns the arrow about its x axis: 0 degrees for the open menu, 180 for the closed one.
void SetArrow(KolviEngine::Transform* arrow, float x)
{
    if (arrow)
        arrow->set_localEulerAngles(KolviEngine::Vector3(x, 0.0f, 0.0f));
}
} // namespace

KV_REFLECT(BaccaratMenuPanel, "Kolvi.Game.Baccarat", "BaccaratMenuPanel", GameCore::kGameAssembly)
{
    KV_F(Arrow);
    KV_F(IsOpen);
    KV_F(MenuAnimator);
    KV_F(Body);
    KV_F(closeClip);
    KV_F(afterCloseClip);
    KV_M(Awake);
    KV_M(OnDestroy);
    KV_M(Open);
    KV_M(Close);
    KV_M(Toggle);
}

void BaccaratMenuPanel::Awake()
{
    s_Current = this;
    Arrow = FindChildLogged(get_transform().Get(), kArrowName, kMenuOwner);
    Body = FindChildLogged(get_transform().Get(), kBodyName, kMenuOwner);
    // The animator is not looked up here but has to be assigned. Without one the menu still works,
    // as PlayState then does nothing.
    if (!MenuAnimator.Get())
        KolviEngine::Debug::LogError(sr::Autorelease(sr::String::FromUtf8(std::string(kMenuOwner) + ": no animator")));
}

void BaccaratMenuPanel::OnDestroy()
{
    if (s_Current == this)
        s_Current = nullptr;
}

void BaccaratMenuPanel::PlayState(const char* state)
{
    if (MenuAnimator.Get())
        MenuAnimator->Play(sr::Autorelease(sr::String::FromUtf8(state)));
}

void BaccaratMenuPanel::Open()
{
    if (Body)
        SetActiveIfDifferent(Body->get_gameObject().Get(), true);
    // IsOpen starts as true, so an Open before the first Close plays no animation.
    if (IsOpen)
        return;
    PlayState(kOpenState);
    SetArrow(Arrow.Get(), 0.0f);
    IsOpen = true;
}

void BaccaratMenuPanel::Close(bool keepBody)
{
    // Stands before the guard, so Close(false) also hides the body of a menu that is already
    // closed.
    if (Body)
        SetActiveIfDifferent(Body->get_gameObject().Get(), keepBody);
    if (!IsOpen)
        return;
    PlayState(kCloseState);
    SetArrow(Arrow.Get(), 180.0f);
    PlayEffect(closeClip.Get(), kSoundVolume);
    StartCoroutine(PlayAfterCloseSound());
    if (BaccaratHintPanel* hint = BaccaratHintPanel::Current())
        hint->Replay();
    IsOpen = false;
}

void BaccaratMenuPanel::Toggle()
{
    if (IsOpen)
        Close(true);
    else
        Open();
}

sr::Enumerator BaccaratMenuPanel::PlayAfterCloseSound()
{
    co_yield sr::New<KolviEngine::WaitForSeconds>(kSecondSoundSeconds);
    PlayEffect(afterCloseClip.Get(), kSoundVolume);
}
} // namespace Baccarat
