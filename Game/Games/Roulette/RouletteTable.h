#pragma once
// The roulette scene's table: one instance, reachable while it lives. This share holds what
// decides the spin shown for the server's number: the recording and wheel layout chosen for it,
// the turn that brings the recording's end slot under the number, and the chip values' lookups.
// The round's states, seats, chips and bet areas join it in the next shares. Main thread.
#include <cstdint>
#include <span>
#include <vector>

#include "Game/Games/Roulette/SpinLibrary.h"
#include "ScriptAPI/ScriptTypes.h"

namespace Roulette
{
class RouletteTable final : public KolviEngine::UserBehaviour
{
    KV_CLASS(RouletteTable, KolviEngine::UserBehaviour)
public:
    static constexpr int32_t kBettingPhase = 2;

    static RouletteTable* get_Instance() { return s_Instance; }

    // Becomes the instance and makes sure the recordings are loaded.
    void Awake();
    void OnDestroy();

    static std::vector<int32_t> WinningAreas(int32_t number);
    // Through the controller's five chip values.
    static int64_t ChipValueOf(int32_t chipId);
    static int32_t ChipIdOf(int64_t value);
    static int32_t LongestChipText();

    static constexpr int32_t kOwnDisplaySlot = 5;
    static constexpr int32_t kOtherDisplaySlots = 5;
    // The display slot of a seat: 5 for the own seat (view 0), else the smallest of 0-4 that no
    // occupied seat shows; -1 and a line when all five are taken.
    static int32_t FreeDisplaySlot(int32_t viewIndex, std::span<const int32_t> slotsInUse);

    bool IsBetting() const { return phase == kBettingPhase; }
    // Degrees per pocket and per turn.
    KolviEngine::Vector2 PocketAngle() const;
    // The slots a recording ending in path's end slot must turn to land on the number.
    int32_t WheelOffset(const BallPath* path, int32_t number) const;

    // Tries layouts 0, 1 and 2 for a recording ending in the number's slot; none is one line.
    void ChooseRecording(int32_t number);
    void ShowResult(int32_t number);
    // A development aid: a recording of a duration between the bounds.
    void ChooseRecordingByDuration(int32_t value, int32_t model, int32_t seed, int32_t minMs, int32_t maxMs);
    void ChooseForAllNumbers();
    // The croupier's voice of `winningNumber`.
    void AnnounceNumber();
    void SetBallModel(int32_t model);
    void SetWheelLayout(int32_t layout);

    int32_t phase = 0;
    int32_t ballModel = 0;
    int32_t wheelLayout = 0;
    int32_t winningNumber = 0;
    int32_t wheelSlot = 0;
    bool mirrored = false;
    bool chipFlag = true;
    bool muteMessages = false;
    bool keepBettingView = false;
    // The library's recording for the current result, or none.
    SpinRecording* recording = nullptr;

private:
    static inline RouletteTable* s_Instance = nullptr;
};
} // namespace Roulette
