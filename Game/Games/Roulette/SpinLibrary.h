#pragma once
// The recorded spins: four banks (two ball models, two banks each) of `BallPath`s, loaded once
// into the library, which picks a recording ending in a wheel slot within the spin phase. Banks
// come as the game bundle's text assets through the installed bank source. Main thread.
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Game/Games/Roulette/BallPath.h"
#include "Game/Platform/Runtime/Singleton.h"

namespace Roulette
{
struct SpinRecording
{
    int32_t bank = 0;
    float wheelSpeed = 0; // radians per second
    std::shared_ptr<BallPath> path;
    float timeOffset = 0;
    int32_t ballModel = 0;

    KolviEngine::Vector3 StartPosition() const { return path->StartPosition(); }
    float StartWheelAngle() const { return path->StartWheelAngle(); }
    std::string ToString() const;
};

class SpinBank
{
public:
    // The bytes of a bank's asset, or nothing when the bundle has no such asset.
    using Source = std::function<std::optional<std::vector<uint8_t>>(const std::string& assetName)>;

    SpinBank(int32_t ballModel, int32_t bank) : ballModel(ballModel), bank(bank) {}

    static std::string AssetName(int32_t ballModel, int32_t bank);
    void Load(const Source& source);
    // Reads a whole bank: the paths before a faulty one are kept, the fault is one line.
    void Read(std::span<const uint8_t> bytes);
    std::vector<uint8_t> Write() const;

    KolviEngine::Vector3 origin;
    float wheelSpeed = 0;
    int32_t ballModel = 0;
    int32_t bank = 0;
    std::vector<std::shared_ptr<BallPath>> paths;
};

// Made on first use, loading the banks through the installed source: by default the text assets
// of the game's loaded bundle.
class SpinLibrary : public GamePlatform::Singleton<SpinLibrary>
{
    friend class GamePlatform::Singleton<SpinLibrary>;

public:
    // Where the next library reads its banks from (none: every bank is missing).
    static void SetBankSource(SpinBank::Source source);
    // The named text asset's bytes from the game's loaded bundle; nothing without one.
    static std::optional<std::vector<uint8_t>> BundleBank(const std::string& name);

    // Loads both banks of ball model 0, then of ball model 1, in that order.
    void Load(const SpinBank::Source& source);
    // A random recording ending in the slot and no longer than the controller's spin phase.
    SpinRecording* PickForSlot(int32_t slot);
    SpinRecording* PickForSlot(int32_t slot, float spinSeconds);
    // A development aid: a recording lasting between the bounds, chosen by the seed.
    SpinRecording* PickByDuration(int32_t seed, int32_t minMs, int32_t maxMs);
    void SortByEndPocket();

    std::vector<SpinRecording> recordings;

private:
    SpinLibrary();
};
} // namespace Roulette
