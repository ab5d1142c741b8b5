#pragma once
// What a catch shows, as numbers: the coin spray's count, angle step and radius, the catch
// score's digits, the catch-label tier of a score, the odds label's kind and text, and the
// throttle of the gold tip while automatic fire is on. Main thread only.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace FishingThird
{
struct CoinSprayLayout
{
    int32_t Count = 0;
    float Step = 0;   // degrees between neighbours
    float Radius = 0; // world units about the catch point
};

class FishCatchFeedback
{
public:
    // The spray of a catch worth `score` on a seat betting `multiple`; a multiple of 0 counts as
    // no multiple at all. 12 and above give the full spray (the ranges leave no gap at 12).
    static CoinSprayLayout SprayLayout(int64_t score, int32_t multiple);
    // The decimal digits of a non-negative value, most significant first; a negative value is
    // bounded to 0 (one line).
    static std::vector<int32_t> Digits(int64_t value);
    // The catch-label tier of a score against the last fire multiple: 0 to 3, or -1 for none.
    // A multiple of 0 gives q = 0 and one of -1 gives q = -score.
    static int32_t ScoreTier(int64_t score, int32_t lastFireMultiple);
    // The catch-label kind of tiers 0 to 3.
    static int32_t LabelKind(int32_t tier);
    // The fish kind an odds label's object name carries after its comma, 0 to 31; none otherwise
    // (one line naming the object).
    static std::optional<int32_t> OddsLabelKind(std::string_view objectName);
    static constexpr const char* kOddsPrefix = "x";
    static std::string OddsText(int32_t odds) { return kOddsPrefix + std::to_string(odds); }
};

// The gold tip of a shot the own gold does not cover: under automatic fire shown once every
// ceil(4 / interval) calls, counted from 20; without it every call.
class ShotTipThrottle
{
public:
    static constexpr int32_t kStartCount = 20;
    bool ShouldShow(bool autoFire, float fireInterval);
    int32_t Counter() const { return m_Counter; }

private:
    int32_t m_Counter = kStartCount;
};
} // namespace FishingThird
