#pragma once
// What a catch and a hit show at the table, each object removing itself: the coins that burst
// from the fish and fly to the catcher's coin label, the score popup beside that label, the catch
// effect of a special fish, the net where a bullet hits and the row of digits of the coins won.
// Main thread only.
#include <cstdint>
#include <string>
#include <type_traits>

#include "Game/Games/Fishing/CannonSeat.h"
#include "Host/ScriptRuntime/Core/Coroutine.h"
#include "ScriptAPI/ScriptTypes.h"
#include "UI/Graphics/Image.h"
#include "UI/Graphics/Text.h"

namespace Fishing
{
class CoinPiece;
class SecondCoinPiece;
template<class Variant>
using CoinPieceClassOf = std::conditional_t<std::is_same_v<Variant, FirstVariant>, CoinPiece, SecondCoinPiece>;
class ScorePopup;
class SecondScorePopup;
template<class Variant>
using ScorePopupClassOf = std::conditional_t<std::is_same_v<Variant, FirstVariant>, ScorePopup, SecondScorePopup>;
class CatchEffect;
class SecondCatchEffect;
template<class Variant>
using CatchEffectClassOf = std::conditional_t<std::is_same_v<Variant, FirstVariant>, CatchEffect, SecondCatchEffect>;
class HitNetEffect;
class SecondHitNetEffect;
template<class Variant>
using HitNetClassOf = std::conditional_t<std::is_same_v<Variant, FirstVariant>, HitNetEffect, SecondHitNetEffect>;
class CatchScoreDigits;
class SecondCatchScoreDigits;
template<class Variant>
using DigitsClassOf = std::conditional_t<std::is_same_v<Variant, FirstVariant>, CatchScoreDigits, SecondCatchScoreDigits>;

// One coin of a burst: it flies from where it is made to its parent's origin and is gone there.
template<class Variant>
class CoinPieceOf : public KolviEngine::UserBehaviour
{
public:
    static constexpr const char* kPrefabPrefix = "coin";

    // None without the prefab or its behaviour (one line).
    static sr::Ref<CoinPieceClassOf<Variant>> Create(int32_t kind, KolviEngine::Transform* parent,
                                                     const KolviEngine::Vector3& position);
    void OnArrived();
};

class CoinPiece final : public CoinPieceOf<FirstVariant>
{
    KV_CLASS(CoinPiece, KolviEngine::UserBehaviour)
};

class SecondCoinPiece final : public CoinPieceOf<SecondVariant>
{
    KV_CLASS(SecondCoinPiece, KolviEngine::UserBehaviour)
};

// The coins of a win, more for a win of more cannon levels, made one every 1/20 s about the
// burst centre and parented to the seat's coin label they fly to.
template<class Variant>
class CoinBurst
{
public:
    static constexpr const char* kRootName = "CoinBurstRoot";
    static constexpr const char* kSoundName = "coins";
    static constexpr float kSoundVolume = 0.8f;
    static constexpr float kCoinSpacing = 0.05f;
    static constexpr int32_t kScatterCoins = 8;

    static CoinBurst& Instance();
    // The coins for a win of `levels` cannon levels, scatter's included (first variant).
    static int32_t CoinCount(int64_t levels, bool scatter);
    // `scatter` counts in the first variant only. Nothing without the table background or the
    // seat's coin label (one line).
    void Spawn(SeatClassOf<Variant>* seat, int64_t win, bool scatter, const KolviEngine::Vector3& position);
    void PlaceCoin(KolviEngine::Transform* label, const KolviEngine::Vector3& position, int32_t index, int32_t count,
                   float angleStep, float spread, bool scatter);

    sr::Ref<KolviEngine::Transform> root;

private:
    CoinBurst() = default;
};

// The amount won beside a seat's coin label: it rises, then steps left until it is gone.
template<class Variant>
class ScorePopupOf : public KolviEngine::UserBehaviour
{
public:
    static constexpr const char* kPrefabPrefix = "score";

    // Popup 1 or 2 under the seat's coin label; at a far-side seat turned over and rising
    // downwards. None without the label or the prefab (one line).
    static sr::Ref<ScorePopupClassOf<Variant>> Create(int32_t index, SeatClassOf<Variant>* seat, int32_t rise,
                                                      int64_t amount, int32_t viewChair);
    void OnRiseComplete();
    void StepLeft();
    void Remove();

    sr::Ref<KolviEngine::UI::Text> amountLabel;
};

class ScorePopup final : public ScorePopupOf<FirstVariant>
{
    KV_CLASS(ScorePopup, KolviEngine::UserBehaviour)
};

class SecondScorePopup final : public ScorePopupOf<SecondVariant>
{
    KV_CLASS(SecondScorePopup, KolviEngine::UserBehaviour)
};

// The effect of a special fish's catch, gone 4 s after it shows.
template<class Variant>
class CatchEffectOf : public KolviEngine::UserBehaviour
{
public:
    static constexpr const char* kPrefabPrefix = "catch_effect";
    static constexpr const char* kRemoveMethod = "Remove";
    static constexpr float kLifeSeconds = 4;

    static void Spawn(int32_t effect, KolviEngine::Transform* parent, const KolviEngine::Vector3& position);
    void ScheduleRemoval();
    void Remove();
};

class CatchEffect final : public CatchEffectOf<FirstVariant>
{
    KV_CLASS(CatchEffect, KolviEngine::UserBehaviour)
};

class SecondCatchEffect final : public CatchEffectOf<SecondVariant>
{
    KV_CLASS(SecondCatchEffect, KolviEngine::UserBehaviour)
};

// The net where a bullet hits, gone 0.5 s of scaled time later.
template<class Variant>
class HitNetEffectOf : public KolviEngine::UserBehaviour
{
public:
    // The prefab's name, which also starts its animation states' names.
    static constexpr const char* kPrefabName = "net";
    static constexpr float kLifeSeconds = 0.5f;
    // The second variant turns its net so.
    static constexpr KolviEngine::Vector3 kSecondTurn{0, 270, 0};

    // Under the table background's effects layer, flat on it; `scale` only in the second variant.
    // None without the layer or the prefab (one line).
    static sr::Ref<HitNetClassOf<Variant>> Spawn(int32_t value, const KolviEngine::Vector3& position, float scale = 1);
    sr::Enumerator RemoveLater();

    sr::Ref<KolviEngine::Animator> NetAnimator;
};

class HitNetEffect final : public HitNetEffectOf<FirstVariant>
{
    KV_CLASS(HitNetEffect, KolviEngine::UserBehaviour)
};

class SecondHitNetEffect final : public HitNetEffectOf<SecondVariant>
{
    KV_CLASS(SecondHitNetEffect, KolviEngine::UserBehaviour)
};

// The coins won as a row of digit images where the fish died, gone 1 s after it starts.
template<class Variant>
class CatchScoreDigitsOf : public KolviEngine::UserBehaviour
{
public:
    static constexpr const char* kPrefabName = "digits";
    static constexpr float kLifeSeconds = 1;

    // Under the table view's digits layer, flat on it. None without the layer or the prefab (one line).
    static sr::Ref<DigitsClassOf<Variant>> Spawn(int64_t value, const KolviEngine::Vector3& position);
    // One image per decimal digit, left to right; a minus sign has no image.
    void ShowNumber(int64_t value);
    // A copy of the template beside it showing the view's sprite of the digit.
    void AddDigit(int32_t digit);
    sr::Enumerator Start();

    sr::Ref<KolviEngine::UI::Image> DigitTemplate;
};

class CatchScoreDigits final : public CatchScoreDigitsOf<FirstVariant>
{
    KV_CLASS(CatchScoreDigits, KolviEngine::UserBehaviour)
};

class SecondCatchScoreDigits final : public CatchScoreDigitsOf<SecondVariant>
{
    KV_CLASS(SecondCatchScoreDigits, KolviEngine::UserBehaviour)
};

// Hides the object it sits in (first variant); a button's click calls it.
class CloseParentButton final : public KolviEngine::UserBehaviour
{
    KV_CLASS(CloseParentButton, KolviEngine::UserBehaviour)
public:
    void CloseParent();
};
} // namespace Fishing
