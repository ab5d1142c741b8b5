#pragma once
// The catch display's objects, each removing itself: the coins sprayed about the catch point that
// fly to the seat, the catch label that rises at the seat and slides aside, the catch effect at the
// fish, the score number made of digit sprites, and the odds label of a fish kind. Main thread only.
#include <cstdint>

#include "Game/Games/Fishing/CatchMotions.h"
#include "ScriptAPI/ScriptTypes.h"
#include "UI/Graphics/Image.h"
#include "UI/Graphics/Text.h"

namespace FishingThird
{
class FishSeatView;

class Coin : public KolviEngine::UserBehaviour
{
    KV_CLASS(Coin, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kPrefabPrefix = "coin";

    // The coin of the kind under the parent at the world point, flying to the parent's origin and
    // gone when it arrives. None without its prefab (one line).
    static sr::Ref<Coin> Create(int32_t kind, KolviEngine::Transform* parent, const KolviEngine::Vector3& position);
    void Arrive();

    // The flight's ends in the parent's space.
    KolviEngine::Vector3 start{};
    KolviEngine::Vector3 end{};
};

// The coins of a catch: the spray sound, then one coin every 0.05 s on a circle about the catch
// point, each flying to the seat's coin target. The pivot that places them turns on from coin to
// coin and from spray to spray; it is made again when its seat went with it.
class CoinSpray
{
public:
    static constexpr const char* kSoundName = "coins";
    static constexpr const char* kPivotName = "CoinPivot";
    static constexpr float kSoundVolume = 0.8f;
    static constexpr float kCoinSpacing = 0.05f;

    static CoinSpray& Instance();
    // Sound and coins for a catch worth the score at the point; nothing without the stage or the
    // seat's coin target (one line).
    void Spawn(FishSeatView* seatView, int64_t score, const KolviEngine::Vector3& position);
    void PlaceCoin(KolviEngine::Transform* target, const KolviEngine::Vector3& position, float step, float radius);

private:
    CoinSpray() = default;
    sr::Ref<KolviEngine::Transform> m_Pivot;
};

class FishEffect : public KolviEngine::UserBehaviour
{
    KV_CLASS(FishEffect, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kPrefabPrefix = "effect";
    static constexpr const char* kRemoveMethod = "Remove";
    static constexpr float kLifeSeconds = 4.0f;

    // The catch effect of the kind under the parent at the world point, gone after 4 s. None
    // without its prefab (one line).
    static sr::Ref<FishEffect> Create(int32_t kind, KolviEngine::Transform* parent, const KolviEngine::Vector3& position);
    void Remove();
};

class CatchScoreLabel : public KolviEngine::UserBehaviour
{
    KV_CLASS(CatchScoreLabel, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kPrefabPrefix = "label";
    static constexpr const char* kNamePrefix = "CatchLabel";

    // Label 1 or 2 under the seat's coin target, the score in it, rising by `rise` (downwards at
    // a seat drawn at the top). None without the seat's coin target or the prefab (one line).
    static sr::Ref<CatchScoreLabel> Create(int32_t nameNumber, FishSeatView* seatView, float rise, int64_t score,
                                           int32_t chair);
    // The rise, steps and removal every fishing table's popup makes.
    void OnRisen();
    void StepLeft();
    void Remove();

    sr::Ref<KolviEngine::UI::Text> text;
};

class FishScorePopup : public KolviEngine::UserBehaviour
{
    KV_CLASS(FishScorePopup, KolviEngine::UserBehaviour)
public:
    static constexpr float kLifeSeconds = 2;
    static constexpr const char* kPrefabName = "popup";

    // The score number at the world point under the panel's popup layer, flat on it. None
    // without the prefab or its behaviour (one line).
    static sr::Ref<FishScorePopup> Create(int64_t value, const KolviEngine::Vector3& position);
    // One digit sprite of the panel's ten per decimal digit, in order, beside the template.
    void ShowNumber(int64_t value);
    void AddDigit(int32_t digit);
    sr::Enumerator Start();

    sr::Ref<KolviEngine::UI::Image> digitTemplate;
    // The panel's digits 0 to 9.
    sr::Ref<sr::List<sr::Ref<KolviEngine::Sprite>>> digitSprites;
};

class FishOddsLabel : public KolviEngine::UserBehaviour
{
    KV_CLASS(FishOddsLabel, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kTextName = "Text";

    void Awake();
    void Start();

    sr::Ref<KolviEngine::UI::Text> text;
    int32_t kind = -1;
    int32_t kindCopy = -1;
    int32_t odds = 0;
};
} // namespace FishingThird
