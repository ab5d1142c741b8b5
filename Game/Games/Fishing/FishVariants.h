#pragma once
// What differs between the two variants of the fishing table, as data: the controllers, the
// configuration and the table's views are templates over one of these.
#include <cstddef>
#include <cstdint>

namespace Fishing
{
struct FirstVariant
{
    static constexpr const char* kName = "Fishing";
    // Per-kind tables of the scene record (and of the odds).
    static constexpr size_t kKindCount = 27;
    // The fish registry's speed table, of which the scene fills the first kKindCount entries.
    static constexpr size_t kSpeedTableSize = 32;
    static constexpr size_t kPanelBlockBytes = 1620;
    static constexpr int32_t kBulletSpeed = 5;
    // The configuration's seat count: this fixed one, or the room's chair count when 0.
    static constexpr int32_t kFixedSeatCount = 6;
    // Odds tables before the first scene: zeros of the kind count, or none.
    static constexpr bool kOddsBeforeScene = true;
    static constexpr bool kLogsBoostEnd = false;
    static constexpr bool kLogsSceneApplied = false;
    // The kind of a fish carrying others; it looks like its first sub-kind.
    static constexpr int32_t kGroupKind = 30;
    // Fish aim at their centre marker (else their position).
    static constexpr bool kAimsAtLockPoint = false;
    // The members' local angles in a path spawn (`kTurnsPathMembers`) and a point spawn.
    static constexpr bool kTurnsPathMembers = false;
    static constexpr float kPointMemberYaw = 90;
    // The kind whose spawn plays a sound and whose despawn stops every effect; -1: none.
    static constexpr int32_t kSoundKind = -1;
    // Kind 22 in a spawn batch is logged.
    static constexpr int32_t kLoggedSpawnKind = 22;
};

struct SecondVariant
{
    static constexpr const char* kName = "Fishing2";
    static constexpr size_t kKindCount = 25;
    static constexpr size_t kSpeedTableSize = 25;
    static constexpr size_t kPanelBlockBytes = 1500;
    static constexpr int32_t kBulletSpeed = 10;
    static constexpr int32_t kFixedSeatCount = 0;
    static constexpr bool kOddsBeforeScene = false;
    static constexpr bool kLogsBoostEnd = true;
    static constexpr bool kLogsSceneApplied = true;
    static constexpr int32_t kGroupKind = 24;
    static constexpr bool kAimsAtLockPoint = true;
    static constexpr bool kTurnsPathMembers = true;
    static constexpr float kPointMemberYaw = 0;
    static constexpr int32_t kSoundKind = 21;
    static constexpr int32_t kLoggedSpawnKind = -1;
};
// A kind the variant has fish of: one of its kinds, or the group kind.
template<class Variant>
constexpr bool IsFishKind(int32_t kind)
{
    return (kind >= 0 && size_t(kind) < Variant::kKindCount) || kind == Variant::kGroupKind;
}
} // namespace Fishing
