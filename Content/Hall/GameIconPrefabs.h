#pragma once
// The lobby's game carousel prefab in the built-in resources ("Prefabs/Hall/GameCarousel"): the
// icons' parent, the two arrow buttons (the panel's art with a "<" and a ">" label) and the slot
// holder with its five slots, 300 canvas units apart on one line, the centre at full size, its
// neighbours at 0.8 and the outer two at 0.6. Children are named as `GameHall::UI::Names` says.
#include <string>

namespace UiContent
{
class UiSceneWriter;
}

namespace HallContent
{
inline constexpr float kCarouselSlotSpacing = 300;
inline constexpr float kCarouselSlotScales[] = {0.6f, 0.8f, 1.0f, 0.8f, 0.6f};

void AddGameCarouselPrefab(UiContent::UiSceneWriter& writer, const std::string& buttonSprite);
} // namespace HallContent
