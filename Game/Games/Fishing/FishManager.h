#pragma once
// The table's registry of live fish, one shared instance per variant: the fish in spawn order, the
// server's spawn batches and ring spawns turned into fish, freezing, speeding away and clearing,
// and the per-kind path speeds the scene installs. Main thread only.
#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <vector>
#include <type_traits>

#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Core/Events/GameEvent.h"
#include "Game/Games/Fishing/Fish.h"
#include "Game/Games/Fishing/FishBullet.h"
#include "Game/Games/Fishing/FishEvents.h"
#include "Game/Games/Fishing/FishVariants.h"
#include "Game/Games/Fishing/FrameHitShapes.h"
#include "Host/ScriptRuntime/Core/RefContainers.h"
#include "ScriptAPI/ScriptTypes.h"

namespace Fishing
{
template<class Variant>
class FishManager
{
public:
    using FishType = FishClassOf<Variant>;
    using BulletType = BulletClassOf<Variant>;
    using SeatType = SeatClassOf<Variant>;
    // A bullet hits a fish when it is this near, at least, to the fish's centre.
    static constexpr float kBulletHalfSize = 0.55f;
    static constexpr float kLockDistance = 1;
    // A fish swims at its own speed when the table gives its kind none.
    static constexpr int32_t kOwnFishSpeed = 15;
    // A table speed entry is this many times the fish's path speed.
    static constexpr float kTableSpeedFactor = 3.6f;
    static constexpr int32_t kRingSpawnSpeed = 8;
    static constexpr float kServerWidth = 1400;
    static constexpr float kServerHeight = 900;
    static constexpr const char* kBurstCentreName = "FishBurstCentre";
    // The second variant's kind 18 is hit near its centre or either of these two markers.
    static constexpr const char* kHitMarkers[2] = {"HitFront", "HitBack"};
    static constexpr const char* kBigCatchClip = "big_catch";
    // The second variant's net for the bullets of cannons 3 and 7.
    static constexpr float kBigNetScale = 1.3f;
    static constexpr int32_t kFreezeKind = 18;
    static constexpr int32_t kEveryKind = std::is_same_v<Variant, FirstVariant> ? -1 : 22;
    static constexpr int32_t kFirstBigKind = 26;
    // The catch numbers the server sends stay at most this.
    static constexpr int32_t kLargestCatchNumber = 15;
    // The second variant's screen reaches this many pixels past each edge.
    static constexpr float kScreenMargin = std::is_same_v<Variant, FirstVariant> ? 0.0f : 50.0f;

    static FishManager& Instance()
    {
        static FishManager manager;
        return manager;
    }

    // The scene's table fills the first entries; the rest are 0.
    static void SetSpeedTable(std::span<const int32_t> speeds)
    {
        s_SpeedTable.fill(0);
        std::copy_n(speeds.begin(), std::min(speeds.size(), s_SpeedTable.size()), s_SpeedTable.begin());
    }
    static const std::array<int32_t, Variant::kSpeedTableSize>& SpeedTable() { return s_SpeedTable; }
    // A kind outside the table, or one whose entry is not above 0, takes the fish's own speed.
    static int32_t PathSpeedOf(int32_t kind)
    {
        if (kind < 0 || static_cast<size_t>(kind) >= s_SpeedTable.size() || s_SpeedTable[size_t(kind)] <= 0)
            return kOwnFishSpeed;
        return s_SpeedTable[size_t(kind)];
    }
    // The path speed a spawned fish of the kind swims at.
    static float SwimSpeedOf(int32_t kind)
    {
        if (kind < 0 || static_cast<size_t>(kind) >= s_SpeedTable.size() || s_SpeedTable[size_t(kind)] <= 0)
            return float(kOwnFishSpeed);
        return float(s_SpeedTable[size_t(kind)]) * kTableSpeedFactor;
    }
    static KolviEngine::Vector2 FlipPoint(float x, float y) { return {kServerWidth - x, kServerHeight - y}; }

    void AddListeners();
    void RemoveListeners();
    void Init() { AddListeners(); }

    void Add(FishType* fish);
    void Remove(FishType* fish);
    bool HasFish();
    FishType* FindById(int32_t id);
    void SpeedUpAll();
    void FreezeAll();
    void UnfreezeAll();
    void ClearAll();
    void Release();
    // Whether the transform is within the table camera's screen (edges included).
    static bool IsOnScreen(KolviEngine::Transform* transform);
    // Where a fish is hit: a round area for the kinds 18 to 20 (first variant), else the box of the
    // body's sprite less its border, each half at least `minHalf`, about its centre (and, for the
    // second variant's kind 18, about its two hit markers too). None without a centre or a sprite.
    // The fish's shape as it stands; `sources` gets the transforms it was read from.
    static FishHitShape ReadHitShape(FishType& fish, float minHalf, HitShapeSources* sources = nullptr);
    // Whether a point is on the fish's shape as it stands.
    static bool HitTest(FishType& fish, float x, float y, float z, float minHalf);

    // A server catch: the fish dies, an own catch counts, kind 18 freezes the table.
    void OnCatch(const CatchEvent& event);
    void ProcessCatch(FishType* fish, int32_t chair, int64_t won, int64_t coins);
    // The identifiers of the fish alive on screen of the kind, in list order; the every-kind
    // value (-1, second variant 22) takes them all.
    std::vector<int32_t> GetOnScreenFishIds(int32_t kind);
    // Asks the server for the fish a special fish takes with it (first variant).
    void RequestChainKill(int32_t fishId, int32_t kind);
    // A special fish caught: the first variant shows the catch and, for the own chair, asks for
    // its chain; the second only asks.
    void OnCatchEvent(const ChainCatchEvent& event);
    // One shot's main fish and up to 200 more; a longer count is cut with one line.
    void OnMultiCatch(const MultiCatchEvent& event);

    // A flying bullet against its target, or else against every fish in order; a hit destroys
    // the bullet and reports the hit for its seat's chair.
    bool CheckBulletHit(BulletType& bullet);
    bool TryHit(FishType* fish, BulletType& bullet);
    // The same with the bullet's world place already read.
    bool TryHit(FishType* fish, BulletType& bullet, const KolviEngine::Vector3& at);
    // A hit's end: the bullet goes, the hit is reported for its seat's chair, the net shows.
    void TakeHit(FishType& fish, BulletType& bullet, const KolviEngine::Vector3& at);
    // The fish under a tap becomes the own cannon's lock target (in lock mode only).
    bool TryLockAt(SeatType* seat, float x, float y);
    // The nearest of the fish (smallest z).
    static FishType* SortByDepth(std::vector<FishType*>& candidates);
    void SetLockTarget(FishType* fish);
    // The table view's seat of a server chair; none outside the table or its seats.
    static SeatType* SeatOfChair(int32_t chair);

    void OnSpawnBatch(const SpawnBatchEvent& event);
    void SpawnFromRecord(const FishSpawnRecord& record);
    void OnBurstSpawn(const BurstSpawnEvent& event);

    const sr::Vector<sr::Ref<FishType>>& Fishes() const { return fishes; }
    bool HasListeners() const { return m_Listening; }

    sr::Vector<sr::Ref<FishType>> fishes;
    float lastCatchX = 0;
    float lastCatchY = 0;
    float lastCatchZ = 0;
    sr::Ref<KolviEngine::GameObject> burstCentre;
    std::array<int32_t, Variant::kSpeedTableSize> myCatchCount{};
    bool lockEnabled = false;

private:
    FishManager();
    void EachLiveFish(void (FishOf<Variant>::*operation)());
    void SendChain(int16_t chair, int32_t fishId, const std::vector<int32_t>& ids);
    template<class Visit>
    void EachListener(Visit visit);

    static inline std::array<int32_t, Variant::kSpeedTableSize> s_SpeedTable{};
    sr::Ref<GameCore::EventCallback> m_OnCatch;
    sr::Ref<GameCore::EventCallback> m_OnChainCatch;
    sr::Ref<GameCore::EventCallback> m_OnMultiCatch;
    sr::Ref<GameCore::EventCallback> m_OnSpawnBatch;
    sr::Ref<GameCore::EventCallback> m_OnBurstSpawn;
    sr::Ref<GameCore::EventCallback> m_OnUnfreeze;
    bool m_Listening = false;
    // The walk's shapes of the fish in `fishes`, by place.
    FrameHitShapes m_HitShapes;
};
} // namespace Fishing
