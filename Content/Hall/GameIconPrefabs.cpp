/*
 * Writes the carousel from the root down, since the path AddGameObject returns for one object is
 * the parent argument of the next. Only the arrows get graphics and a behaviour here; the
 * container, the holder and the slots are bare rectangles that fix position and scale.
 */
#include "Content/Hall/GameIconPrefabs.h"

#include "Content/Demo/UiSceneWriter.h"
#include "Game/Hall/UI/HallUiNames.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Transform/Transform.h"
#include "UI/Controls/Button.h"

namespace HallContent
{
namespace
{
namespace Names = GameHall::UI::Names;
using namespace UiContent;

// Gives "GameCarousel" for "Prefabs/Hall/GameCarousel". Without a slash rfind gives npos, which
// plus 1 wraps to 0, so the whole string comes back.
std::string LastPartOf(const char* path)
{
    const std::string full = path;
    return full.substr(full.rfind('/') + 1);
}
} // namespace

void AddGameCarouselPrefab(UiSceneWriter& writer, const std::string& buttonSprite)
{
    const std::string root = writer.AddGameObject(LastPartOf(Names::kCarouselPrefab), "", kRect, {},
                                                  Centred({0, -40, 1440, 600}));
    writer.AddGameObject(Names::kCarouselContainer, root, kRect, {}, &Stretch);
    const struct
    {
        const char* name;
        const char* label;
        float x;
    } arrows[] = {{Names::kCarouselLeftArrow, "<", -660}, {Names::kCarouselRightArrow, ">", 660}};
    for (const auto& arrow : arrows)
    {
        const std::string button =
            writer.AddGameObject(arrow.name, root, kWidget,
                                 {SpriteImage(buttonSprite, true), Behave<KolviEngine::UI::Button>()},
                                 Centred({arrow.x, 0, 80, 120}));
        writer.AddGameObject("Label", button, kWidget, {TextOf(arrow.label, 48)}, &Stretch);
    }
    const std::string holder = writer.AddGameObject(Names::kCarouselSlotHolder, root, kRect, {}, &Stretch);
    // The count must match the entries of kCarouselSlotScales, and the 2 subtracted below is the
    // middle slot's index: slots 0 to 4 land at -600, -300, 0, 300 and 600.
    for (int slot = 0; slot < 5; ++slot)
    {
        const float scale = kCarouselSlotScales[slot];
        writer.AddGameObject(Names::kCarouselSlotPrefix + std::to_string(slot), holder, kRect, {},
                             [slot, scale](Kolvi::GameObject& object) {
                                 PlaceCentred(object, {(slot - 2) * kCarouselSlotSpacing, 0, 10, 10});
                                 object.QueryTransform()->SetLocalScale(Vector3f(scale, scale, scale));
                             });
    }
}
} // namespace HallContent
