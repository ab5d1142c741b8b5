#include "Game/Platform/Bridge/PlatformUtil.h"

#include <cmath>
#include <cstdio>

#include "ScriptAPI/Application.h"
#include "ScriptAPI/InternalCalls.h"

namespace GamePlatform {
namespace {

std::u16string Digits(int64_t value)
{
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

KolviEngine::Object* RequireTransform(KolviEngine::Object* transform)
{
    if (!transform)
        sr::Throw<sr::NullReferenceException>("Object reference not set to an instance of an object");
    return transform;
}

} // namespace

void PlatformUtil::ResetLocalTransform(KolviEngine::Transform* transform)
{
    RequireTransform(transform);
    transform->set_localPosition({0, 0, 0});
    transform->set_localScale({1, 1, 1});
    transform->set_localEulerAngles({0, 0, 0});
}

void PlatformUtil::StretchToParent(KolviEngine::RectTransform* transform)
{
    RequireTransform(transform);
    namespace Calls = KolviEngine::InternalCalls;
    KolviEngine::Vector2 zero{0, 0}, one{1, 1}, half{0.5f, 0.5f};
    Calls::RectTransform_INTERNAL_set_anchorMin(transform, &zero);
    Calls::RectTransform_INTERNAL_set_anchorMax(transform, &one);
    Calls::RectTransform_INTERNAL_set_pivot(transform, &half);
    // Offsets (0, 0) at both corners: no size beyond the anchors and no displacement.
    KolviEngine::Vector2 noOffset{0, 0};
    Calls::RectTransform_INTERNAL_set_sizeDelta(transform, &noOffset);
    Calls::RectTransform_INTERNAL_set_anchoredPosition(transform, &noOffset);
}

void PlatformUtil::SetLayerRecursively(KolviEngine::Transform* transform, int32_t layer)
{
    RequireTransform(transform);
    transform->get_gameObject()->set_layer(layer);
    const int32_t children = transform->get_childCount();
    for (int32_t i = 0; i < children; ++i)
        SetLayerRecursively(transform->GetChild(i).Get(), layer);
}

std::u16string PlatformUtil::FormatQuotient(double value)
{
    const double rounded = std::round(value * 100.0) / 100.0;
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", rounded);
    std::string digits(text);
    while (!digits.empty() && digits.back() == '0')
        digits.pop_back();
    if (!digits.empty() && digits.back() == '.')
        digits.pop_back();
    return std::u16string(digits.begin(), digits.end());
}

std::u16string PlatformUtil::FormatLargeNumber(int64_t amount)
{
    if (amount > 100000000)
        return FormatQuotient(double(amount) / 100000000.0) + kUnit8;
    if (amount > 10000000)
        return FormatQuotient(double(amount) / 10000000.0) + kUnit7;
    if (amount < 10001)
        return Digits(amount);
    return FormatQuotient(double(amount) / 10000.0) + kUnit4;
}

std::u16string PlatformUtil::FormatChipValue(int64_t amount, int64_t limit)
{
    if (limit >= amount)
        return Digits(amount);
    struct Unit
    {
        int64_t power;
        const char16_t* text;
    };
    static constexpr Unit kUnits[] = {{100000000, kUnit8}, {10000000, kUnit7}, {1000000, kUnit6}, {100000, kUnit5},
                                      {10000, kUnit4},     {1000, kUnit3},     {100, kUnit2}};
    for (const Unit& unit : kUnits)
    {
        if (amount < unit.power || amount % unit.power != 0)
            continue;
        if (unit.power == 100000 && amount < 200000)
            return unit.text;
        return Digits(amount / unit.power) + unit.text;
    }
    return Digits(amount);
}

bool PlatformUtil::IsMobilePlatform()
{
    return IsMobilePlatform(KolviEngine::Application::get_platform());
}

bool PlatformUtil::IsWindowsPlayer()
{
    return IsWindowsPlayer(KolviEngine::Application::get_platform());
}

bool PlatformUtil::IsEditor()
{
    return IsEditor(KolviEngine::Application::get_platform());
}

} // namespace GamePlatform
