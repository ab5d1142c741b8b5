#pragma once
// One seat of the table view (least form: the cannon levels the scene sets and the seat's level).
#include <cstdint>

namespace Fishing
{
template<class Variant>
class CannonSeat
{
public:
    // Also the lowest level; the scene message sets both.
    static constexpr int32_t kDefaultLevelStep = 10;
    static constexpr int32_t kDefaultMaxLevel = 1000;
    static inline int32_t LevelStep = kDefaultLevelStep;
    static inline int32_t MaxLevel = kDefaultMaxLevel;
    // The own seat of the table view, while there is one.
    static inline CannonSeat* Current = nullptr;

    int32_t Level() const { return m_Level; }
    void SetLevel(int32_t level) { m_Level = level; }
    void ResetLevel() { SetLevel(LevelStep); }

private:
    int32_t m_Level = 0;
};
} // namespace Fishing
