/*
 * Keeps a row of digit images in step with a number. SetNumber rebuilds the row from the units up,
 * while Increment changes only the digits a carry reaches; both finish in Layout. `digits` and
 * `digitValues` are parallel lists, units first, and must grow and shrink together. Images leave
 * the row through RemoveDigitsFrom into `pool`, and TakeImage hands them out again.
 */
#include "Game/Games/AnimalWheel/SpriteNumber.h"

#include <cmath>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Games/AnimalWheel/WheelResourcesView.h"

namespace AnimalWheel::Scene
{
KV_REFLECT(SpriteNumber, "Kolvi.Game.AnimalWheel", "SpriteNumber", GameCore::kGameAssembly)
{
    KV_F(value);
    KV_F(templateImage);
    KV_F(prefix);
    KV_F(anchor);
    KV_F(container);
    KV_F(alignment);
    KV_F(digits);
    KV_F(digitValues);
    KV_F(pool);
}

void SpriteNumber::SetNumber(int64_t v)
{
    // The magnitude as unsigned: the smallest int64 has no positive twin.
    const uint64_t magnitude = v < 0 ? uint64_t(0) - uint64_t(v) : uint64_t(v);
    // The smallest int64 has magnitude 2^63, one more than an int64 holds, so it is shown as
    // INT64_MAX.
    ShowMagnitude(int64_t(magnitude > uint64_t(INT64_MAX) ? uint64_t(INT64_MAX) : magnitude));
    // The sign comes after the surplus digits are removed, so it lands directly left of the
    // highest digit: -42 gives the values 2, 4, kMinus.
    if (v < 0)
        SetDigit(DigitCount(), kMinus);
    Layout();
}

void SpriteNumber::ShowMagnitude(int64_t magnitude)
{
    value = magnitude;
    // The loop below makes no digit for 0, so 0 needs this branch to show a picture.
    if (magnitude == 0 || magnitude == 1)
    {
        SetDigit(0, int32_t(magnitude));
        RemoveDigitsFrom(1);
        return;
    }
    int32_t index = 0;
    // Units come first: 305 sets 5, 0, 3 at indexes 0, 1, 2.
    for (int64_t rest = magnitude; rest > 0; rest /= 10)
        SetDigit(index++, int32_t(rest % 10));
    RemoveDigitsFrom(index);
}

void SpriteNumber::Increment()
{
    value += 1;
    int32_t index = 0;
    for (; index < DigitCount(); ++index)
    {
        const int32_t next = (*digitValues)[index] + 1;
        if (next < 10)
        {
            SetDigit(index, next);
            break;
        }
        SetDigit(index, 0);
    }
    // True only when every digit carried, or there was none: 99 becomes 0, 0 and gains a 1,
    // whereas 129 stops at the 2 and keeps three digits.
    if (index == DigitCount())
        SetDigit(index, 1);
    Layout();
}

void SpriteNumber::Clear()
{
    pool->Clear();
    digits->Clear();
    digitValues->Clear();
    value = 0;
}

void SpriteNumber::ResetDigits()
{
    RemoveDigitsFrom(0);
    if (container)
    {
        // AlignContainer adds its shift to the current x; this takes the shifts back and leaves y
        // and z alone.
        const KolviEngine::Vector3 at = container->get_localPosition();
        container->set_localPosition(KolviEngine::Vector3(0.0f, at.y, at.z));
    }
}

sr::Ref<KolviEngine::UI::Image> SpriteNumber::TakeImage()
{
    if (pool->Count() > 0)
    {
        const sr::Ref<KolviEngine::UI::Image> image = (*pool)[pool->Count() - 1];
        pool->RemoveAt(pool->Count() - 1);
        return image;
    }
    if (!templateImage)
    {
        GameCore::Log("The sprite number has no digit template: the digit is not shown", "SpriteNumber");
        return nullptr;
    }
    const sr::Ref<KolviEngine::UI::Image> image = KolviEngine::Object::Instantiate(templateImage.Get());
    if (image)
        image->get_transform()->SetParent(get_transform().Get(), false);
    return image;
}

// `index` may be at most DigitCount(), which appends. A digit is placed from its right neighbour,
// so that one must be set first. Without an image nothing is added to either list.
void SpriteNumber::SetDigit(int32_t index, int32_t digit)
{
    if (index >= DigitCount())
    {
        const sr::Ref<KolviEngine::UI::Image> image = TakeImage();
        if (!image)
            return;
        digits->Add(image);
        digitValues->Add(digit);
    }
    (*digitValues)[index] = digit;
    KolviEngine::UI::Image* image = (*digits)[index].Get();
    image->get_gameObject()->SetActive(true);
    const std::string sprite = prefix->ToUtf8() + (digit == kMinus ? std::string(kMinusName) : std::to_string(digit));
    WheelResources::ShowSprite(image, sprite);
    const sr::Ref<KolviEngine::Transform> at = image->get_transform();
    if (index == 0)
    {
        at->set_localPosition(get_transform()->get_localPosition());
        return;
    }
    KolviEngine::UI::Image* right = (*digits)[index - 1].Get();
    at->set_localPosition(right->get_transform()->get_localPosition() -
                          KolviEngine::Vector3(right->get_preferredWidth(), 0.0f, 0.0f));
}

void SpriteNumber::RemoveDigitsFrom(int32_t index)
{
    // Runs from the end, so removing an entry does not shift those still to be visited.
    for (int32_t i = DigitCount() - 1; i >= index && i >= 0; --i)
    {
        const sr::Ref<KolviEngine::UI::Image> image = (*digits)[i];
        image->get_gameObject()->SetActive(false);
        pool->Add(image);
        digits->RemoveAt(i);
        digitValues->RemoveAt(i);
    }
}

void SpriteNumber::Layout()
{
    if (DigitCount() == 0)
        return;
    // The anchor goes first because AlignContainer measures the width up to it.
    PlaceAnchor();
    AlignContainer();
}

void SpriteNumber::PlaceAnchor()
{
    if (!anchor)
        return;
    KolviEngine::UI::Image* last = (*digits)[DigitCount() - 1].Get();
    anchor->set_localPosition(last->get_transform()->get_localPosition() -
                              KolviEngine::Vector3(last->get_preferredWidth(), 0.0f, 0.0f));
}

void SpriteNumber::AlignContainer()
{
    if (!container)
        return;
    const float first = (*digits)[0]->get_transform()->get_localPosition().x;
    const float other = anchor ? anchor->get_localPosition().x
                               : (*digits)[DigitCount() - 1]->get_transform()->get_localPosition().x;
    // With the first digit at x 0 and the anchor at -60 the width is 60, and alignment 1 moves the
    // container right by 30. Without an anchor the distance ends at the last digit's own position,
    // so that digit's width is not counted.
    const float w = std::fabs(first - other);
    float by = 0.0f;
    switch (alignment)
    {
    case 0: by = w; break;
    case 1: by = w / 2.0f; break;
    case 2: by = -w; break;
    default: return;
    }
    container->set_localPosition(container->get_localPosition() + KolviEngine::Vector3(by, 0.0f, 0.0f));
}
} // namespace AnimalWheel::Scene
