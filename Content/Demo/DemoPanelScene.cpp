/*
 * Describes a small UI scene through one UiSceneWriter: first the script classes, sprite and font,
 * then the game objects from the canvas down. The calls only queue records; the lambdas given to
 * them run later, when the file is written, and fill in the live objects. Paths returned for the
 * canvas and the button serve as the parents of what follows.
 */
#include "Content/Demo/DemoPanelScene.h"

#include <string>

#include "Content/Demo/UiSceneWriter.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Canvas/Canvas.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Tools/DemoScripts/Panel/DemoClickCounter.h"
#include "UI/Controls/Button.h"
#include "UI/Events/EventSystem.h"
#include "UI/Events/InputModules.h"
#include "UI/Events/Raycasters.h"
#include "UI/Graphics/CanvasScaler.h"
#include "UI/Graphics/Image.h"
#include "UI/Graphics/Text.h"

namespace
{
namespace ui = KolviEngine::UI;
using namespace UiContent;

constexpr int32_t kSpriteSize = 32;
constexpr uint32_t kSolidColorClear = 2;
constexpr const char* kPanelSprite = "Panel";

// 32 x 32 texels, red on the left half and blue on the right.
DrawnTexture HalvedTexture()
{
    // Texels are appended row by row, 1024 in all; in each row x 0 to 15 is red and 16 to 31 blue.
    DrawnTexture drawn{kSpriteSize, kSpriteSize, {}};
    for (int32_t y = 0; y < kSpriteSize; ++y)
        for (int32_t x = 0; x < kSpriteSize; ++x)
            drawn.texels.push_back(x < kSpriteSize / 2 ? ColorRGBA32(255, 0, 0, 255) : ColorRGBA32(0, 0, 255, 255));
    return drawn;
}
} // namespace

void AddDemoPanelScene(PlayerDataDescription& description, int64_t firstLocalIdentifier)
{
    // The writer hands out identifiers in call order: 8 scripts, 2 for the sprite and its texture,
    // 3 for the font and 36 for the game objects with their components, 49 in all.
    UiSceneWriter writer(description, UiFile::FirstScene, firstLocalIdentifier);
    // Each class used in a Behave, TextOf or image below has to be in this list; configuring a
    // game object throws for a class that has no script asset.
    writer.AddScripts({&ui::CanvasScaler::Class(), &ui::GraphicRaycaster::Class(), &ui::EventSystem::Class(),
                       &ui::StandaloneInputModule::Class(), &ui::Image::Class(), &ui::Text::Class(),
                       &ui::Button::Class(), &KolviDemo::DemoClickCounter::Class()});
    writer.AddSprite(kPanelSprite, HalvedTexture());
    writer.AddFont();

    writer.AddGameObject("Main Camera", "", {"Transform", "Camera"}, {}, [](Kolvi::GameObject& object) {
        Camera& camera = *object.QueryComponent<Camera>();
        camera.SetClearFlags(kSolidColorClear);
        camera.SetBackgroundColor(ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
    });
    // Match 0 scales by width alone: a screen 1136 wide gives a factor of 2 whatever its height.
    const UiBehaviour scaler = Behave<ui::CanvasScaler>([](ui::CanvasScaler& scaler, UiWriting&) {
        scaler.set_uiScaleMode(ui::ScaleMode::ScaleWithScreenSize);
        scaler.set_referenceResolution(KolviEngine::Vector2(568, 320));
        scaler.set_matchWidthOrHeight(0);
    });
    // The canvas must come before its children, which look up their parent by this path while they
    // are configured.
    const std::string canvas = writer.AddGameObject(kDemoPanelCanvasName, "", {"RectTransform", "Canvas"},
                         {scaler, Behave<ui::GraphicRaycaster>()},
                         [](Kolvi::GameObject& object) {
                             object.QueryComponent<::Canvas>()->SetRenderMode(::Canvas::kRenderModeOverlay);
                         });
    writer.AddGameObject("EventSystem", "", {"Transform"},
                         {Behave<ui::EventSystem>(), Behave<ui::StandaloneInputModule>()});
    writer.AddGameObject(kDemoPanelTitleName, canvas, {"RectTransform", "CanvasRenderer"},
                         {TextOf(kDemoPanelTitle, 24)},
                         [](Kolvi::GameObject& object) { PlaceCentred(object, {0, 130, 300, 40}); });
    writer.AddGameObject(kDemoPanelImageName, canvas, {"RectTransform", "CanvasRenderer"},
                         {SpriteImage(kPanelSprite)},
                         [](Kolvi::GameObject& object) { PlaceCentred(object, {0, 40, 200, 120}); });
    // The path is "Canvas/Start", which makes the label below "Canvas/Start/Label".
    const std::string button = writer.AddGameObject(
        kDemoPanelButtonName, canvas, {"RectTransform", "CanvasRenderer"},
        // The button takes the image beside it as its target graphic when it wakes.
        {ColouredImage(0.2f, 0.6f, 1.0f), Behave<ui::Button>()},
        [](Kolvi::GameObject& object) { PlaceCentred(object, {0, -80, 120, 40}); });
    writer.AddGameObject("Label", button, {"RectTransform", "CanvasRenderer"},
                         {TextOf(kDemoPanelButtonLabel, 20)}, &Stretch);
    writer.AddGameObject(kDemoPanelBadgeName, canvas, {"RectTransform", "CanvasRenderer"},
                         {ColouredImage(0.5f, 0.5f, 0.5f)},
                         [](Kolvi::GameObject& object) { PlaceCentred(object, {-250, -130, 20, 20}); });
    // The counter stores names instead of references. They come from the same constants as the
    // objects above, so a renamed button or badge is still found.
    writer.AddGameObject(kDemoPanelCounterName, "", {"Transform"},
                         {Behave<KolviDemo::DemoClickCounter>([](KolviDemo::DemoClickCounter& counter, UiWriting&) {
                             counter.buttonName = sr::String::FromUtf8(kDemoPanelButtonName);
                             counter.badgeName = sr::String::FromUtf8(kDemoPanelBadgeName);
                         })});
}
