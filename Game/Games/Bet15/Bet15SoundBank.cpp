/*
 * Turns play calls into calls on the shared sound manager, using clips that LoadClips stored in
 * the bank's fields at the wake. The play methods never look a clip up themselves, so LoadClips
 * has to run before them. Each call fetches the manager anew through BankSoundManager; without one
 * the call ends in a log line. Music goes to PlayMusic and the round start straight to PlayEffect,
 * while the other effects pass through PlayAlone, which silences the running ones first.
 */
#include "Game/Games/Bet15/Bet15SoundBank.h"

#include <string>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Resources/ResourceLoader.h"
#include "Game/Core/Sound/GameSoundManager.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"

namespace Bet15::Scene
{
namespace
{
constexpr const char* kSoundBankTag = "Bet15SoundBank";

// Without one, the line names what did not play.
sr::Ref<GameCore::GameSoundManager> BankSoundManager(const std::string& sound)
{
    sr::Ref<GameCore::GameSoundManager> sounds = GamePlatform::BehaviourSingleton<GameCore::GameSoundManager>::get_Instance();
    if (!sounds)
        GameCore::Log("no sound manager, " + sound + " not played", kSoundBankTag);
    return sounds;
}

sr::Ref<KolviEngine::AudioClip> GameClip(const std::string& name)
{
    return GameCore::ResourceLoader::get_Instance().LoadAudioClip(name, 0);
}
} // namespace

KV_REFLECT(Bet15SoundBank, "Kolvi.Game.Bet15", "Bet15SoundBank", GameCore::kGameAssembly)
{
    KV_F(freeMusic);
    KV_F(resultMusic);
    KV_F(countdownOneClip);
    KV_F(stripEndClip);
    KV_F(roundStartClip);
    KV_F(countdownZeroClip);
    KV_F(betAcceptedClip);
    KV_F(resultLoopClip);
    KV_F(piecesClip);
    KV_F(areaClips);
    KV_M(Awake);
    KV_M(OnDestroy);
    KV_M(LoadClips);
    KV_M(PlayFreeMusic);
    KV_M(PlayResultMusic);
    KV_M(PlayRoundStart);
    KV_M(PlayBetAccepted);
    KV_M(PlayCountdownOne);
    KV_M(PlayCountdownZero);
    KV_M(PlayStripEnd);
    KV_M(PlayResultLoop);
    KV_M(PlayPiecesReady);
    KV_M(PlayAreaClip);
    KV_M(StopEffects);
}

void Bet15SoundBank::Awake()
{
    s_Instance = this;
    LoadClips();
}

void Bet15SoundBank::OnDestroy()
{
    // Only the current instance clears the pointer: if a second bank woke meanwhile, destroying
    // the first must not unregister the second.
    if (s_Instance == this)
        s_Instance = nullptr;
}

void Bet15SoundBank::LoadClips()
{
    freeMusic = GameClip(kFreeMusic);
    resultMusic = GameClip(kResultMusic);
    countdownOneClip = GameClip(kCountdownOne);
    stripEndClip = GameClip(kStripEnd);
    roundStartClip = GameClip(kRoundStart);
    countdownZeroClip = GameClip(kCountdownZero);
    betAcceptedClip = GameClip(kBetAccepted);
    resultLoopClip = GameClip(kResultLoop);
    piecesClip = GameClip(kPieces);
    // The names run from bet15_area_0 to bet15_area_14, each kept at its area's own index, which
    // PlayAreaClip relies on.
    for (int32_t area = 0; area < kAreaClipCount; ++area)
        (*areaClips)[area] = GameClip(kAreaPrefix + std::to_string(area));
}

void Bet15SoundBank::PlayFreeMusic()
{
    if (const sr::Ref<GameCore::GameSoundManager> sounds = BankSoundManager(kFreeMusic))
        sounds->PlayMusic(freeMusic.Get());
}

void Bet15SoundBank::PlayResultMusic()
{
    if (const sr::Ref<GameCore::GameSoundManager> sounds = BankSoundManager(kResultMusic))
        sounds->PlayMusic(resultMusic.Get());
}

void Bet15SoundBank::PlayRoundStart()
{
    // Bypasses PlayAlone on purpose of the mix: effects still sounding carry on beneath the round
    // start.
    if (const sr::Ref<GameCore::GameSoundManager> sounds = BankSoundManager(kRoundStart))
        sounds->PlayEffect(roundStartClip.Get(), false, 0.0f);
}

void Bet15SoundBank::PlayBetAccepted() { PlayAlone(betAcceptedClip.Get(), kBetAccepted, false); }
void Bet15SoundBank::PlayCountdownOne() { PlayAlone(countdownOneClip.Get(), kCountdownOne, false); }
void Bet15SoundBank::PlayCountdownZero() { PlayAlone(countdownZeroClip.Get(), kCountdownZero, false); }
void Bet15SoundBank::PlayStripEnd() { PlayAlone(stripEndClip.Get(), kStripEnd, false); }
// The one looped effect. It goes on until StopEffects or the next effect sent through PlayAlone
// ends it; the round start does not.
void Bet15SoundBank::PlayResultLoop() { PlayAlone(resultLoopClip.Get(), kResultLoop, true); }
void Bet15SoundBank::PlayPiecesReady() { PlayAlone(piecesClip.Get(), kPieces, false); }

void Bet15SoundBank::PlayAreaClip(int32_t area)
{
    // Tested before PlayAlone, so a bad index neither reads outside the array nor silences what is
    // playing: 14 passes, 15 and -1 are only logged.
    if (area < 0 || area >= kAreaClipCount)
    {
        GameCore::Log("no clip for area " + std::to_string(area), kSoundBankTag);
        return;
    }
    PlayAlone((*areaClips)[area].Get(), kAreaPrefix + std::to_string(area), false);
}

void Bet15SoundBank::StopEffects()
{
    if (const sr::Ref<GameCore::GameSoundManager> sounds = BankSoundManager("the stop"))
        sounds->StopAllEffects();
}

void Bet15SoundBank::PlayAlone(KolviEngine::AudioClip* clip, const std::string& sound, bool loop)
{
    if (const sr::Ref<GameCore::GameSoundManager> sounds = BankSoundManager(sound))
    {
        // The stop has to come before the play, or it would end the new effect too. It happens
        // even when the clip is null, so a missing clip still silences the others.
        sounds->StopAllEffects();
        sounds->PlayEffect(clip, loop, 0.0f);
    }
}
} // namespace Bet15::Scene
