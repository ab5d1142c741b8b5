#pragma once
// The match view's children, as its prefab writes them and the view finds them: the prizes and
// value A in the first group, values B to D in the second, four texts and the sign-up button
// with its label under the view.
namespace GameHall::UI::MatchRoomNames
{
inline constexpr const char* kPrizeGroup = "Prizes";
inline constexpr const char* kPrizeTexts[3] = {"First", "Second", "Third"};
inline constexpr const char* kValueAText = "ValueA";
inline constexpr const char* kValueGroup = "Values";
inline constexpr const char* kValueTexts[3] = {"ValueB", "ValueC", "ValueD"};
inline constexpr const char* kCountText = "Count";
inline constexpr const char* kMissingText = "Missing";
inline constexpr const char* kStartText = "Start";
inline constexpr const char* kCountdownText = "Countdown";
inline constexpr const char* kSignUpButton = "SignUpButton";
inline constexpr const char* kSignUpLabel = "Label";
} // namespace GameHall::UI::MatchRoomNames
