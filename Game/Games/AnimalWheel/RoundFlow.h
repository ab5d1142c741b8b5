#pragma once
// The wheel table's round: one per table scene, driven by the scene's frame messages (`Awake`,
// `Start`, `Update`, `OnDestroy`). It owns the phase machine, steps it every frame, holds the
// round's result and next-round layout once they are taken from their queues, and offers the
// phases their shared operations: switching, the spin counter, the kind's intro, music and voices,
// the wheel's rearrangement for the next round and the result check written to the log.
#include <cstdint>
#include <memory>

#include "Game/Games/AnimalWheel/WheelGameData.h"
#include "Game/Platform/Runtime/StateMachine.h"

namespace AnimalWheel
{
class RoundFlow;
using WheelState = GamePlatform::State<RoundFlow>;

class RoundFlow
{
public:
    RoundFlow() = default;
    ~RoundFlow();
    RoundFlow(const RoundFlow&) = delete;
    RoundFlow& operator=(const RoundFlow&) = delete;

    // The table's round flow while its scene lives; null otherwise.
    static RoundFlow* Instance() { return s_Instance; }

    void Awake();
    // The table's one start-up request to the controller; a controller the loader scene attached
    // already is not entered again, and the first frame then starts the restore of the scene
    // that arrived before this flow existed.
    void Start();
    void Update();
    // Releases the table's stores and the camera's tables; the next table starts afresh.
    void OnDestroy();

    void ChangeTo(WheelState* state) { machine->ChangeState(state); }
    // Makes `state` current without any exit or enter (the restore's hand-over).
    void JumpTo(WheelState* state) { machine->SetCurrentState(state); }

    void TakeResult();
    void TakeRoundStart();
    void ResetRound();
    const std::shared_ptr<RoundResultInfo>& GetResult() const { return result; }
    const std::shared_ptr<WheelLayout>& GetRoundStart() const { return roundStart; }
    bool IsResultTaken() const { return resultTaken; }
    GamePlatform::StateMachine<RoundFlow>* GetMachine() const { return machine.get(); }
    // Kind 1 without a result.
    int32_t GetRoundKind() const;
    bool IsSingleWinKind() const;
    int32_t GetSpinCount() const { return result ? result->spinCount : 0; }

    static int32_t GetSpinIndex() { return WheelRoundStatus::Instance().spinIndex; }
    static void SetSpinIndex(int32_t index) { WheelRoundStatus::Instance().spinIndex = index; }
    static void ResetSpinIndex() { SetSpinIndex(0); }
    static void NextSpin() { ++WheelRoundStatus::Instance().spinIndex; }
    bool AllSpinsDone() const { return !result || GetSpinIndex() >= result->spinCount; }

    static bool IsWheelStopped();
    static void CopyRingOrder();
    void ApplyRoundStart();
    void ShowBonusMarker();
    void HideBonusMarker();

    void ShowKindIntro(int32_t kind);
    static void PlayKindMusic(int32_t kind);
    void AnnounceResult(int32_t slot);
    static void PlayAnimalVoice(int32_t animal);
    static void PlayColourVoice(int32_t colour);
    static void PlayAnimalColourVoice(int32_t animal, int32_t colour);
    void CheckResult(int32_t animal, int32_t colour);
    static void LogRingAnimals();
    static void LogRingColours();

    bool bettingOpen = false;
    bool winnerShowing = false;

private:
    std::unique_ptr<GamePlatform::StateMachine<RoundFlow>> machine;
    bool readyRequested = false;
    bool restorePending = false;
    std::shared_ptr<RoundResultInfo> result;
    std::shared_ptr<WheelLayout> roundStart;
    bool resultTaken = false;

    static inline RoundFlow* s_Instance = nullptr;
};
} // namespace AnimalWheel
