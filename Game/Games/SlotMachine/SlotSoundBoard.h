#pragma once
// The slot machine's clips, set in the scene, played through the game's sound manager. Every
// effect first stops the effects still playing, so one slot effect sounds at a time; the music is
// separate. A clip index outside its array (a dice sum beyond `DiceClips`) is one line and plays
// nothing. Main thread.
#include <cstdint>

#include "Host/ScriptRuntime/ClassLib/List.h"
#include "ScriptAPI/ScriptTypes.h"

namespace SlotMachine
{
class SlotSoundBoard final : public KolviEngine::UserBehaviour
{
    KV_CLASS(SlotSoundBoard, KolviEngine::UserBehaviour)
public:
    using ClipList = sr::List<sr::Ref<KolviEngine::AudioClip>>;

    static SlotSoundBoard* Instance() { return s_Instance; }

    void Awake();
    void OnDestroy();

    void PlayMusic();
    void PlayCollect() { PlayOne(CollectClip.Get()); }
    void PlayTotalWin() { PlayOne(TotalWinClip.Get()); }
    void PlayDiceLose() { PlayOne(DiceLoseClip.Get()); }
    void PlayCreditIn() { PlayOne(CreditInClip.Get()); }
    void PlayDice(int32_t sum);
    void PlayReel() { PlayOne(ReelClip.Get()); }
    void PlayAuto() { PlayOne(AutoClip.Get()); }
    void PlayExtra() { PlayOne(ExtraClip.Get()); }
    void PlayCreditOut() { PlayOne(CreditOutClip.Get()); }
    void PlayLineWin() { PlayOne(LineWinClip.Get()); }
    void PlayIndexed(int32_t index);
    void StopEffects();

    sr::Ref<KolviEngine::AudioClip> MusicClip;
    sr::Ref<KolviEngine::AudioClip> TotalWinClip;
    sr::Ref<KolviEngine::AudioClip> DiceLoseClip;
    sr::Ref<KolviEngine::AudioClip> CreditInClip;
    // By the dice sum 2 to 12, so at least 13 entries.
    sr::Ref<ClipList> DiceClips = sr::New<ClipList>();
    sr::Ref<KolviEngine::AudioClip> ReelClip;
    sr::Ref<KolviEngine::AudioClip> AutoClip;
    sr::Ref<KolviEngine::AudioClip> ExtraClip;
    sr::Ref<KolviEngine::AudioClip> CollectClip;
    sr::Ref<KolviEngine::AudioClip> CreditOutClip;
    sr::Ref<KolviEngine::AudioClip> LineWinClip;
    sr::Ref<ClipList> IndexedClips = sr::New<ClipList>();

private:
    void PlayOne(KolviEngine::AudioClip* clip);
    void PlayFrom(ClipList* clips, int32_t index, const char* what);

    static inline SlotSoundBoard* s_Instance = nullptr;
};

// The board's effect when it is there; without a board nothing sounds.
template<class Call>
void WithSounds(Call&& call)
{
    if (SlotSoundBoard* board = SlotSoundBoard::Instance())
        call(*board);
}
} // namespace SlotMachine
