/*
 * Fills the area names with display texts when the state is made.
 */
#include "Game/Games/Bet15/Bet15State.h"

#include "Game/Core/Common/EnumDisplayTexts.h"
#include "Game/Hall/Services/EnumTextCache.h"

namespace Bet15
{
Bet15State::Bet15State()
{
    for (size_t area = 0; area < kAreaCount; ++area)
    {
        // Enum values start at 1: area 0 reads value 1, area 14 value 15. Without a text the name
        // stays empty.
        const sr::Ref<sr::String> text = GameHall::EnumTextCache::GetText(sr::BoxValue(GameCore::AnimalResult(area + 1)).Get());
        if (text)
            areaNames[area] = std::u16string(text->View());
    }
}
} // namespace Bet15
