#pragma once
// The catch display's objects, each removing itself: the catch label that rises at the seat and
// slides aside, the score number made of digit sprites, and the odds label of a fish kind.
// Main thread only.
#include <cstdint>

#include "ScriptAPI/ScriptTypes.h"
#include "UI/Graphics/Image.h"
#include "UI/Graphics/Text.h"

namespace FishingThird
{
class FishSeatView;

class CatchScoreLabel : public KolviEngine::UserBehaviour
{
    KV_CLASS(CatchScoreLabel, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kPrefabPrefix = "label";
    static constexpr const char* kNamePrefix = "CatchLabel";
    static constexpr const char* kSlideMethod = "Slide";
    static constexpr const char* kRemoveMethod = "Remove";
    static constexpr float kRiseSeconds = 0.5f;
    static constexpr float kLifeSeconds = 4.0f;
    static constexpr float kFirstSlide = 0.8f;
    static constexpr float kSlideStep = 26;
    static constexpr float kLeftmost = -52;

    // Label 1 or 2 under the seat's coin target, the score in it, rising by `rise` (downwards at
    // a seat drawn at the top). None without the seat's coin target or the prefab (one line).
    static sr::Ref<CatchScoreLabel> Create(int32_t nameNumber, FishSeatView* seatView, float rise, int64_t score,
                                           int32_t chair);
    void OnRisen();
    void Slide();
    void Remove();

    sr::Ref<KolviEngine::UI::Text> text;
};

class FishScorePopup : public KolviEngine::UserBehaviour
{
    KV_CLASS(FishScorePopup, KolviEngine::UserBehaviour)
public:
    static constexpr float kLifeSeconds = 2;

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
