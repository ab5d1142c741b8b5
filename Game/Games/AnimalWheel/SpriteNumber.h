#pragma once
// A number shown in digit pictures ("<prefix><digit>", "<prefix>minus" for the sign, of the
// game's bundle), growing to the left from this object's place: digit 0 (the units) stands where
// this object's first digit image stands, each next one its left neighbour's preferred width
// further left. Digits no longer needed go to a pool and come back from it before new ones are
// cloned from `templateImage`. After each change the anchor goes to the left of the last digit and
// the container moves by the alignment's share of the number's width. Main thread.
#include <cstdint>
#include <string>

#include "Host/ScriptRuntime/ClassLib/List.h"
#include "UI/Graphics/Image.h"

namespace AnimalWheel::Scene
{
class SpriteNumber : public KolviEngine::UserBehaviour
{
    KV_CLASS(SpriteNumber, KolviEngine::UserBehaviour)
public:
    static constexpr int32_t kMinus = -1;
    static constexpr const char* kMinusName = "minus";

    // |v| (the value kept), then the sign as one more digit when v is negative.
    void SetNumber(int64_t v);
    // One up, carrying from the units; a carry past the last digit adds a digit 1.
    void Increment();
    void Clear();
    // Every digit removed and the container back at local x 0.
    void ResetDigits();

    int32_t DigitCount() const { return digits->Count(); }

    int64_t value = 0;
    sr::Ref<KolviEngine::UI::Image> templateImage;
    sr::Ref<sr::String> prefix = sr::String::New(u"");
    sr::Ref<KolviEngine::Transform> anchor;
    sr::Ref<KolviEngine::Transform> container;
    // 0 moves the container right by the width, 1 by half, 2 left by the width, others not at all.
    int32_t alignment = 1;
    sr::Ref<sr::List<sr::Ref<KolviEngine::UI::Image>>> digits = sr::New<sr::List<sr::Ref<KolviEngine::UI::Image>>>();
    sr::Ref<sr::List<int32_t>> digitValues = sr::New<sr::List<int32_t>>();
    sr::Ref<sr::List<sr::Ref<KolviEngine::UI::Image>>> pool = sr::New<sr::List<sr::Ref<KolviEngine::UI::Image>>>();

protected:
    virtual void PlaceAnchor();
    virtual void AlignContainer();

private:
    void ShowMagnitude(int64_t magnitude);
    void SetDigit(int32_t index, int32_t digit);
    void RemoveDigitsFrom(int32_t index);
    void Layout();
    sr::Ref<KolviEngine::UI::Image> TakeImage();
};
} // namespace AnimalWheel::Scene
