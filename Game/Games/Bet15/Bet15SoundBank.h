#pragma once
// Every sound of the Bet15 table: the clips are loaded from the game's bundle once, when the bank
// wakes, and played through the shared sound manager. Each effect but the round start first stops
// the effects still playing. A clip missing from the bundle stays null and plays nothing (the
// sound manager says so). Main thread.
#include <cstdint>
#include <string>

#include "Host/ScriptRuntime/Core/Array.h"
#include "ScriptAPI/ScriptTypes.h"

namespace Bet15::Scene
{
class Bet15SoundBank final : public KolviEngine::UserBehaviour
{
    KV_CLASS(Bet15SoundBank, KolviEngine::UserBehaviour)
public:
    static constexpr int32_t kAreaClipCount = 15;
    static constexpr const char* kFreeMusic = "bet15_free_music";
    static constexpr const char* kResultMusic = "bet15_result_music";
    static constexpr const char* kCountdownOne = "bet15_countdown_one";
    static constexpr const char* kStripEnd = "bet15_strip_end";
    static constexpr const char* kRoundStart = "bet15_round_start";
    static constexpr const char* kCountdownZero = "bet15_countdown_zero";
    static constexpr const char* kBetAccepted = "bet15_bet_accepted";
    static constexpr const char* kResultLoop = "bet15_result_loop";
    static constexpr const char* kPieces = "bet15_pieces";
    // Followed by the area's index in decimal.
    static constexpr const char* kAreaPrefix = "bet15_area_";

    static Bet15SoundBank* get_Instance() { return s_Instance; }

    void Awake();
    void OnDestroy();
    void LoadClips();
    void PlayFreeMusic();
    void PlayResultMusic();
    void PlayRoundStart();
    void PlayBetAccepted();
    void PlayCountdownOne();
    void PlayCountdownZero();
    void PlayStripEnd();
    void PlayResultLoop();
    void PlayPiecesReady();
    // An area outside 0 to 14 is one line; nothing stops and nothing plays.
    void PlayAreaClip(int32_t area);
    void StopEffects();

    sr::Ref<KolviEngine::AudioClip> freeMusic;
    sr::Ref<KolviEngine::AudioClip> resultMusic;
    sr::Ref<KolviEngine::AudioClip> countdownOneClip;
    sr::Ref<KolviEngine::AudioClip> stripEndClip;
    sr::Ref<KolviEngine::AudioClip> roundStartClip;
    sr::Ref<KolviEngine::AudioClip> countdownZeroClip;
    sr::Ref<KolviEngine::AudioClip> betAcceptedClip;
    sr::Ref<KolviEngine::AudioClip> resultLoopClip;
    sr::Ref<KolviEngine::AudioClip> piecesClip;
    sr::Ref<sr::Array<sr::Ref<KolviEngine::AudioClip>>> areaClips = sr::Array<sr::Ref<KolviEngine::AudioClip>>::New(kAreaClipCount);

private:
    void PlayAlone(KolviEngine::AudioClip* clip, const std::string& sound, bool loop);

    static inline Bet15SoundBank* s_Instance = nullptr;
};
} // namespace Bet15::Scene
