/*
 * Fills a lobby entry with a room's texts and art and turns touches on its hit area into feedback
 * and one click action. Show writes the texts at once, then starts a coroutine: the first show
 * loads the art and plays the intro in steps the derived view supplies, a later one hides the art
 * briefly and shows it again. Start must have run with a bound hit area before touches arrive.
 */
#include "Game/Hall/UI/Lobby/RoomEntryView.h"

#include "Game/Core/Bundles/BundleNames.h"
#include "Game/Core/Common/ComponentUtil.h"
#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Resources/ResourceLoader.h"
#include "Game/Core/Sound/GameSoundManager.h"
#include "Game/Hall/UI/HallUiNames.h"
#include "Game/Hall/UI/UiUtil.h"
#include "ScriptAPI/Core/Logging.h"

namespace GameHall::UI
{
KV_REFLECT(RoomEntryView, kUiNamespace, "RoomEntryView", GameCore::kGameAssembly)
{
    KV_F(room);
    KV_F(nameText);
    KV_F(amountText);
    KV_F(hitArea);
    KV_F(highlight);
    b.Trace(&RoomEntryView::art);
    KV_M(RestartIntro);
    KV_M(Start);
    KV_M(HideHighlight);
    KV_M(OnPress);
    KV_M(OnRelease);
    KV_M(OnClick);
}

// One source shared by every entry: the reference lets a caller replace it for all of them. An
// emptied source makes LoadArtSprite return none.
RoomEntryView::ArtSource& RoomEntryView::ArtSprites()
{
    static ArtSource source = [](const std::string& name, const std::string& bundle) {
        return GameCore::ResourceLoader::get_Instance().LoadSpriteFromBundle(name, bundle);
    };
    return source;
}

// Game 12 with index 1 gives "12_left". The index isn't checked and must lie in 0 to 3.
std::string RoomEntryView::ArtName(int32_t gameId, int index)
{
    return std::to_string(gameId) + kArtSuffixes[index];
}

sr::Ref<KolviEngine::Sprite> RoomEntryView::LoadArtSprite(int32_t gameId, int index)
{
    return ArtSprites() ? ArtSprites()(ArtName(gameId, index), GameCore::BundlePaths::GetBundlePath(gameId)) : nullptr;
}

void RoomEntryView::Start()
{
    if (highlight)
        highlight->SetActive(false);
    if (!hitArea)
    {
        GameCore::LogWithStack("the room entry has no hit area", kLogTag);
        return;
    }
    const sr::Ref<GameCore::PointerEventRelay> relay =
        GameCore::ComponentUtil::GetOrAddComponent(hitArea->get_gameObject().Get());
    relay->Combine(GameCore::PointerEventRelay::Down, GameCore::ObjectCallback::Bind<&RoomEntryView::OnPress>(this).Get());
    relay->Combine(GameCore::PointerEventRelay::Up, GameCore::ObjectCallback::Bind<&RoomEntryView::OnRelease>(this).Get());
    relay->Combine(GameCore::PointerEventRelay::Click, GameCore::ObjectCallback::Bind<&RoomEntryView::OnClick>(this).Get());
}

void RoomEntryView::Show(sr::Ref<GameCore::IRoomInfo> shown, bool first)
{
    SetRoomTexts(std::move(shown));
    if (first)
    {
        ApplyArt();
        StartCoroutine(PlayIntro());
    }
    else
    {
        StartCoroutine(PlaySwap());
    }
}

// A null room is stored but leaves the previous texts standing.
void RoomEntryView::SetRoomTexts(sr::Ref<GameCore::IRoomInfo> shown)
{
    room = std::move(shown);
    if (!room)
        return;
    if (nameText)
        nameText->set_text(room->get_Text2().Get());
    if (amountText)
        amountText->set_text(sr::String::FromUtf8(std::to_string(room->get_Number14()) + kAmountSuffix).Get());
}

// Counted from the loaded art, the slide starts after 0.1 s and the last step after 0.2 s. The
// steps' tweens aren't waited for, so they overlap.
sr::Enumerator RoomEntryView::PlayIntro()
{
    co_yield StartCoroutine(LoadArt());
    ApplyArt();
    PlayIntroFirst();
    co_yield sr::New<KolviEngine::WaitForSeconds>(kIntroStepSeconds);
    PlayIntroSlide();
    co_yield sr::New<KolviEngine::WaitForSeconds>(kIntroStepSeconds);
    PlayIntroLast();
}

sr::Enumerator RoomEntryView::PlaySwap()
{
    HideArt();
    co_yield sr::New<KolviEngine::WaitForSeconds>(kSwapSeconds);
    ShowArt();
}

// The game id is read once, so a room set during the wait can't mix two games' sprites. All four
// sprites are asked for first, then the empty slots are waited for in order; the intro doesn't
// begin until the last one is there.
sr::Enumerator RoomEntryView::LoadArt()
{
    if (!room)
        co_return;
    const int32_t gameId = room->get_GameId();
    for (int index = 0; index < kArtCount; ++index)
        art[size_t(index)] = LoadArtSprite(gameId, index);
    // Art that is not there yet (its bundle still loading) is asked for again every frame.
    for (int index = 0; index < kArtCount; ++index)
        while (!art[size_t(index)])
        {
            co_yield sr::New<KolviEngine::WaitForEndOfFrame>();
            art[size_t(index)] = LoadArtSprite(gameId, index);
        }
}

bool RoomEntryView::ArtLoaded() const
{
    for (const sr::Ref<KolviEngine::Sprite>& sprite : art)
        if (!sprite)
            return false;
    return true;
}

void RoomEntryView::OnPress(sr::Ref<KolviEngine::GameObject>)
{
    // The sound goes with switching the highlight on, so a new press during the hold time stays
    // silent.
    if (highlight && !highlight->get_activeSelf())
    {
        GameCore::GameSoundManager::PlayCommonEffect();
        highlight->SetActive(true);
    }
    // Without this, a release at 0 s and a new press at 0.05 s would lose the highlight at 0.1 s,
    // while still pressed.
    CancelInvoke(sr::String::FromUtf8(kHideHighlightCall).Get());
}

// The hide is called by name, so the constant must match the method registered in the reflection
// block.
void RoomEntryView::OnRelease(sr::Ref<KolviEngine::GameObject>)
{
    Invoke(sr::String::FromUtf8(kHideHighlightCall).Get(), kHighlightHoldSeconds);
}

void RoomEntryView::HideHighlight()
{
    if (highlight)
        highlight->SetActive(false);
}

void RoomEntryView::OnClick(sr::Ref<KolviEngine::GameObject>)
{
    if (!clickAction)
    {
        KolviEngine::Debug::LogError(sr::String::FromUtf8(kNoClickAction).Get());
        return;
    }
    clickAction();
}
} // namespace GameHall::UI
