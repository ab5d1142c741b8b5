/*
 * Looks up the shared sound manager afresh for every call, so no reference to it is kept here and
 * a missing manager means silence. Indexed requests pass a range check in PlayFrom and then join
 * the single-clip path of PlayOne. Awake publishes the board through s_Instance, which WithSounds
 * reads, and OnDestroy withdraws it.
 */
#include "Game/Games/SlotMachine/SlotSoundBoard.h"

#include <string>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Sound/GameSoundManager.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"

namespace SlotMachine
{
namespace
{
sr::Ref<GameCore::GameSoundManager> Sounds()
{
    return GamePlatform::BehaviourSingleton<GameCore::GameSoundManager>::get_Instance();
}
} // namespace

KV_REFLECT(SlotSoundBoard, "Kolvi.Game.SlotMachine", "SlotSoundBoard", GameCore::kGameAssembly)
{
    KV_F(MusicClip);
    KV_F(TotalWinClip);
    KV_F(DiceLoseClip);
    KV_F(CreditInClip);
    KV_F(DiceClips);
    KV_F(ReelClip);
    KV_F(AutoClip);
    KV_F(ExtraClip);
    KV_F(CollectClip);
    KV_F(CreditOutClip);
    KV_F(LineWinClip);
    KV_F(IndexedClips);
    KV_M(Awake);
    KV_M(OnDestroy);
    KV_M(PlayMusic);
    KV_M(PlayCollect);
    KV_M(PlayTotalWin);
    KV_M(PlayDiceLose);
    KV_M(PlayCreditIn);
    KV_M(PlayDice);
    KV_M(PlayReel);
    KV_M(PlayAuto);
    KV_M(PlayExtra);
    KV_M(PlayCreditOut);
    KV_M(PlayLineWin);
    KV_M(PlayIndexed);
    KV_M(StopEffects);
}

void SlotSoundBoard::Awake()
{
    s_Instance = this;
    PlayMusic();
}

void SlotSoundBoard::OnDestroy()
{
    // A second board may have run Awake before this one goes. Clearing without the check would
    // unpublish that live board and silence WithSounds.
    if (s_Instance == this)
        s_Instance = nullptr;
}

void SlotSoundBoard::PlayMusic()
{
    if (const sr::Ref<GameCore::GameSoundManager> sounds = Sounds())
        sounds->PlayMusic(MusicClip.Get());
}

void SlotSoundBoard::PlayOne(KolviEngine::AudioClip* clip)
{
    if (const sr::Ref<GameCore::GameSoundManager> sounds = Sounds())
    {
        // The stop has to come first: after PlayEffect it would also cut off the clip just
        // started.
        sounds->StopAllEffects();
        sounds->PlayEffect(clip, false, 0.0f);
    }
}

void SlotSoundBoard::PlayFrom(ClipList* clips, int32_t index, const char* what)
{
    // The null test stands before Count(), which needs a list. With 13 clips, index 12 is the last
    // accepted; 13 and -1 are logged.
    if (!clips || index < 0 || index >= clips->Count())
    {
        GameCore::Log(std::string("Slot sound ") + what + " " + std::to_string(index) + " beyond its " +
                          std::to_string(clips ? clips->Count() : 0) + " clips: not played",
                      "SlotSoundBoard");
        return;
    }
    PlayOne((*clips)[index].Get());
}

// The sum is the index itself, with no offset: 5 + 6 takes entry 11.
void SlotSoundBoard::PlayDice(int32_t sum) { PlayFrom(DiceClips.Get(), sum, "dice sum"); }

void SlotSoundBoard::PlayIndexed(int32_t index) { PlayFrom(IndexedClips.Get(), index, "index"); }

void SlotSoundBoard::StopEffects()
{
    if (const sr::Ref<GameCore::GameSoundManager> sounds = Sounds())
        sounds->StopAllEffects();
}
} // namespace SlotMachine
