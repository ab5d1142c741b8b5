/*
 * Writes the loading screen as one tree of objects under a root that the caller may supply. The
 * root's path comes first, then the slider with a reference to a fill that does not exist yet,
 * then the bar's children and the texts and ring beside it.
 */
#include "Content/Hall/LoadingScreenPrefab.h"

#include "Runtime/Core/GameObjects/GameObject.h"
#include "UI/Controls/Slider.h"
#include "UI/Graphics/Image.h"
#include "UI/Graphics/Text.h"

namespace HallContent
{
namespace
{
namespace ui = KolviEngine::UI;
namespace Names = GameHall::UI::Names;
using namespace UiContent;
} // namespace

void AddLoadingScreenPrefab(UiSceneWriter& writer, const LoadingScreenArt& art, const LoadingScreenRootMaker& makeRoot)
{
    const std::string prefab = kLoadingScreenPrefab;
    // Takes what follows the last slash: "Prefabs/Hall/LoadingScreen" gives "LoadingScreen".
    const std::string name = prefab.substr(prefab.rfind('/') + 1);
    const std::string root = makeRoot ? makeRoot(writer, name) : writer.AddGameObject(name, "", kRect, {}, &Stretch);
    // The constant spells out the bar's name and the two child names used below; a change to one
    // of them must be made in both places.
    const std::string fill = root + "/" + kLoadingFillPath;
    // The bar fills left to right (the slider's default) and only shows progress; its fill is
    // written after it.
    const UiBehaviour slider = Behave<ui::Slider>(
        [](ui::Slider& bar, UiWriting&) { UiWriting::StoreValue(bar, "m_Interactable", false); },
        [fill](ui::Slider& bar, UiWriting& writing) {
            // Looked up by path when references are stored, not when the slider is described.
            UiWriting::StoreReference(bar, "m_FillRect", writing.RectTransformOf(fill));
        });
    const std::string bar =
        writer.AddGameObject(Names::kLoadingBar, root, kRect, {slider}, Centred({0, -260, 900, 28}));
    writer.AddGameObject("Background", bar, kWidget, {SpriteImage(art.panelSprite, true, ScriptColor(0.2f, 0.2f, 0.25f))},
                         &Stretch);
    const std::string area = writer.AddGameObject("Fill Area", bar, kRect, {}, &Stretch);
    writer.AddGameObject("Fill", area, kWidget, {SpriteImage(art.panelSprite, true, ScriptColor(0.95f, 0.75f, 0.25f))},
                         &Stretch);
    // The lines sit on either side of the bar, which spans y from -274 to -246: this one ends at
    // -234 and the step line begins at -290.
    writer.AddGameObject(Names::kLoadingMessage, root, kWidget, {TextOf("", 28)}, Centred({0, -210, 1200, 48}));
    writer.AddGameObject(Names::kLoadingStep, root, kWidget, {TextOf("", 24)}, Centred({0, -310, 400, 40}));
    writer.AddGameObject(Names::kLoadingIndicator, root, kWidget, {SpriteImage(art.busyRingSprite)},
                         Centred({0, 0, 64, 64}));
}
} // namespace HallContent
