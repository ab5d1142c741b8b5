#pragma once
// The lobby's coin reward popups as widget prefabs in the built-in resources, at the paths of
// their popup slots and named as `GameHall::UI::Names` says, so that their behaviours find the
// children (the claim popup carries its panel with its kind and mode; the host adds the others'): the lucky wheel (spin and close buttons, the disc with its
// eight sector labels, the hint, the lever with its knob, the pointer), the reward claim popup
// (the coin layer, the frame with the amount, the result view's caption and counts, the ready,
// no-reward and footer areas, the title, the claim and close buttons) and the timed reward popup
// (the same frame with its countdown's time and value instead of the amount and result). They
// use the hall frame's panel and blocker art and font.
#include <vector>

#include "Content/Demo/UiSceneWriter.h"
#include "Game/Hall/Protocol/ClaimHandler.h"
#include "Game/Hall/UI/HallUiNames.h"
#include "Game/Hall/UI/Lobby/RewardClaimPanel.h"

namespace HallContent
{
namespace RewardNames = GameHall::UI::Names;

// The popup host's prefab paths of slots 16, 20 and 18.
inline constexpr const char* kLuckyWheelPrefab = "Prefabs/Hall/Lobby/LuckyWheel";
inline constexpr const char* kRewardClaimPrefab = "Prefabs/Hall/Lobby/RewardClaim";
inline constexpr const char* kTimedRewardPrefab = "Prefabs/Hall/Lobby/TimedReward";
inline constexpr const char* kRewardPrefabs[] = {kLuckyWheelPrefab, kRewardClaimPrefab, kTimedRewardPrefab};

// The claim popup's stored panel settings: kind claims, claimed twice (the second variant first).
inline constexpr int32_t kLobbyClaimKind = GameHall::ClaimHandler::kKindClaimType;
inline constexpr int32_t kLobbyClaimMode = GameHall::UI::RewardClaimPanel::kTwoClaimsMode;

// The wheel's sector labels under the disc, by their index.
inline constexpr const char* kWheelLabelPaths[] = {"Disc/Labels/0", "Disc/Labels/1", "Disc/Labels/2", "Disc/Labels/3",
                                                   "Disc/Labels/4", "Disc/Labels/5", "Disc/Labels/6", "Disc/Labels/7"};
inline constexpr const char* kLuckyWheelLookups[] = {
    RewardNames::kWheelSpinButton, RewardNames::kWheelCloseButton, RewardNames::kWheelDisc,
    RewardNames::kWheelHint,       "Lever/Knob",                   RewardNames::kWheelPointer,
    "Disc/Labels",                 kWheelLabelPaths[0],            kWheelLabelPaths[1],
    kWheelLabelPaths[2],           kWheelLabelPaths[3],            kWheelLabelPaths[4],
    kWheelLabelPaths[5],           kWheelLabelPaths[6],            kWheelLabelPaths[7]};
inline constexpr const char* kRewardClaimLookups[] = {
    RewardNames::kRewardCoinLayer,   RewardNames::kRewardAmountArea,   RewardNames::kRewardAmountText,
    RewardNames::kRewardResultView,  "Frame/Result/Caption",           "Frame/Result/FirstCount",
    "Frame/Result/SecondCount",      RewardNames::kRewardReadyArea,    RewardNames::kRewardClaimButton,
    RewardNames::kRewardCloseButton, RewardNames::kRewardNoRewardArea, RewardNames::kRewardTitle,
    RewardNames::kRewardFooter};
inline constexpr const char* kTimedRewardLookups[] = {
    RewardNames::kRewardCoinLayer,     RewardNames::kTimedCountdownArea, RewardNames::kTimedCountdownText,
    RewardNames::kTimedAmountText,     RewardNames::kRewardReadyArea,    RewardNames::kRewardClaimButton,
    RewardNames::kRewardCloseButton,   RewardNames::kRewardNoRewardArea, RewardNames::kRewardFooter};
inline constexpr RewardNames::PrefabLookups kRewardLookups[] = {
    {kLuckyWheelPrefab, kLuckyWheelLookups},
    {kRewardClaimPrefab, kRewardClaimLookups},
    {kTimedRewardPrefab, kTimedRewardLookups},
};

// The sprites of the file the popups draw with, by the names they were written under.
struct RewardPrefabArt
{
    const char* panelSprite;
    const char* blockerSprite;
};

// The behaviour classes the prefabs carry, for the file's scripts.
std::vector<const sr::ClassInfo*> RewardPrefabScripts();
// Writes the three prefabs at the root of the writer's file.
void AddRewardPrefabs(UiContent::UiSceneWriter& writer, const RewardPrefabArt& art);
} // namespace HallContent
