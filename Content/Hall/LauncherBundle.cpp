/*
 * Builds the player data of a launch that goes straight to one game, and the content folder to
 * match. The scene step starts from the hall's settings and prefabs and adds two scenes, the
 * launcher's and the game's; `WriteLauncherBundle` passes that step as a function to the hall's
 * bundle writer. The content function works apart from it: it writes the hall's content first,
 * then the game's own bundle beside it. Inside a scene, objects are tied together by path strings:
 * writing a parent gives the path its children are written under, so parents come first.
 */
#include "Content/Hall/LauncherBundle.h"

#include <filesystem>
#include <vector>

#include "Content/BundleWriter.h"
#include "Content/Demo/DemoScriptScene.h"
#include "Content/Demo/UiSceneWriter.h"
#include "Content/Hall/HallBundle.h"
#include "Content/Hall/HallFrameArt.h"
#include "Content/Hall/HallFramePrefabs.h"
#include "Content/Hall/PrefabPaths.h"
#include "Content/PlayerDataFolder.h"
#include "Content/Tool/BuiltinFont.h"
#include "Game/Core/Bundles/BundleNames.h"
#include "Game/Core/Bundles/BundleScrambler.h"
#include "Game/Core/Bundles/BundleUrl.h"
#include "Game/Hall/UI/HallUiNames.h"
#include "Game/Hall/UI/Loading/GameLauncher.h"
#include "Game/Hall/UI/MessageBox.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Player/Settings/BuildSettings.h"
#include "Runtime/Scripting/AssemblyManager.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "UI/Controls/Button.h"
#include "UI/Controls/Slider.h"
#include "UI/Events/Raycasters.h"
#include "UI/Graphics/CanvasScaler.h"
#include "UI/Graphics/Image.h"
#include "UI/Graphics/Text.h"

namespace HallContent
{
namespace
{
namespace ui = KolviEngine::UI;
namespace Names = GameHall::UI::Names;
using GameHall::UI::GameLauncher;
using namespace UiContent;

constexpr const char* kLauncherPanelSprite = "LauncherPanel";
constexpr const char* kLauncherBlockerSprite = "LauncherBlocker";
constexpr uint32_t kLauncherClearFlags = 2; // a solid colour
// Both scenes number their objects from here; they are separate files, so the equal identifiers do
// not clash.
constexpr int64_t kFirstLauncherIdentifier = 100;
// The device's platform, which names the content's bundle folder as the hall's content is written.
constexpr int32_t kLauncherDevicePlatform = 8;
constexpr const char* kLauncherInfoPlist = "# The launcher bundle's settings that the application shell reads.\n"
                                           "CFBundleIdentifier = com.kolvi.launcher\n"
                                           "CFBundleName = Kolvi Launcher\n"
                                           "UIStatusBarHidden = YES\n"
                                           "UISupportedInterfaceOrientations = [UIInterfaceOrientationLandscapeRight, "
                                           "UIInterfaceOrientationLandscapeLeft]\n";

void AddLauncherCamera(UiSceneWriter& writer, const ColorRGBAf& clear)
{
    // The colour is captured by value: the callers pass temporaries, so a reference kept by the
    // configure step could outlive them.
    writer.AddGameObject("Main Camera", "", {"Transform", "Camera"}, {}, [clear](Kolvi::GameObject& object) {
        Camera& camera = *object.QueryComponent<Camera>();
        camera.SetClearFlags(kLauncherClearFlags);
        camera.SetBackgroundColor(clear);
    });
}

// A button of the launcher's panel art with its label over it, under the box's frame.
void AddBoxButton(UiSceneWriter& writer, const std::string& box, const char* path, const char* label, CentredRect rect,
                  const KolviEngine::Color& tint)
{
    // The path is relative to the box: its last part becomes the object's name and the rest, put
    // after the box's path, its parent.
    const std::string button = writer.AddGameObject(LastPart(path), ParentOf(box, path), kWidget,
                                                    {SpriteImage(kLauncherPanelSprite, true, tint), Behave<ui::Button>()},
                                                    Centred(rect));
    writer.AddGameObject("Label", button, kWidget, {TextOf(label, 28)}, &Stretch);
}

// The launcher's own box: written shown-able but hidden (scale zero), so that it binds its
// children when the scene wakes and pops up when a failure shows it.
void AddLauncherMessageBox(UiSceneWriter& writer, const std::string& root)
{
    const std::string box = writer.AddGameObject(GameLauncher::kMessageBox, root, kRect,
                                                 {Behave<GameHall::UI::LocalMessageBox>()}, [](Kolvi::GameObject& object) {
                                                     Stretch(object);
                                                     object.QueryComponent<Transform>()->SetLocalScale(Vector3f(0, 0, 0));
                                                 });
    // Written before the frame, so the full-screen blocker lies behind the box's panel and not
    // over it.
    writer.AddGameObject(Names::kBoxBlocker, box, kWidget, {SpriteImage(kLauncherBlockerSprite)}, &Stretch);
    writer.AddGameObject(Names::kBoxFrame, box, kWidget, {SpriteImage(kLauncherPanelSprite, true)}, Centred({0, 0, 640, 360}));
    // Rectangles are centre x, centre y, width, height. The message spans y from -60 to 140 and
    // the buttons from -152 to -88, which leaves 28 units between them inside the 360 high frame.
    writer.AddGameObject(LastPart(Names::kBoxMessage), ParentOf(box, Names::kBoxMessage), kWidget, {TextOf("", 30)},
                         Centred({0, 40, 560, 200}));
    AddBoxButton(writer, box, Names::kBoxOkButton, "确定", {-130, -120, 200, 64}, ScriptColor(0.45f, 0.85f, 0.45f));
    AddBoxButton(writer, box, Names::kBoxCancelButton, "取消", {130, -120, 200, 64}, ScriptColor(0.85f, 0.45f, 0.45f));
}

// The first scene: the launcher on the canvas, its bar (the slider over its fill), its message
// line and its box.
void AddLauncherScene(PlayerDataDescription& description)
{
    UiSceneWriter writer(description, UiFile::FirstScene, kFirstLauncherIdentifier);
    // Lists the class of each behaviour the objects below carry, since the file must hold a
    // behaviour's script for it to be written. A new kind of widget in this scene needs its class
    // here too.
    writer.AddScripts({&ui::CanvasScaler::Class(), &ui::GraphicRaycaster::Class(), &ui::Image::Class(), &ui::Text::Class(),
                       &ui::Button::Class(), &ui::Slider::Class(), &GameLauncher::Class(),
                       &GameHall::UI::LocalMessageBox::Class()});
    writer.AddSprite(kLauncherPanelSprite, PanelTexture(), Vector4f(kPanelBorder, kPanelBorder, kPanelBorder, kPanelBorder));
    writer.AddSprite(kLauncherBlockerSprite, BlockerTexture());
    writer.AddFont();
    AddLauncherCamera(writer, ColorRGBAf(0.08f, 0.1f, 0.2f, 1.0f));
    const std::string root = AddHallCanvas(writer, "LauncherCanvas", {Behave<GameLauncher>()});
    // The slider is written before its fill, which is its descendant, so the fill's path is put
    // together ahead of time. It must match the names "Fill Area" and "Fill" given below, or the
    // reference finds no object.
    const std::string fill = root + "/" + GameLauncher::kProgressBar + "/Fill Area/Fill";
    // The first function stores plain values, here that the bar takes no input; the second stores
    // references and looks the fill up by path, which can only work once the fill has been
    // written.
    const UiBehaviour slider = Behave<ui::Slider>(
        [](ui::Slider& bar, UiWriting&) { UiWriting::StoreValue(bar, "m_Interactable", false); },
        [fill](ui::Slider& bar, UiWriting& writing) { UiWriting::StoreReference(bar, "m_FillRect", writing.RectTransformOf(fill)); });
    const std::string bar = writer.AddGameObject(GameLauncher::kProgressBar, root, kRect, {slider}, Centred({0, -260, 900, 28}));
    // The background comes before the fill area, so the fill is drawn over it.
    writer.AddGameObject("Background", bar, kWidget, {SpriteImage(kLauncherPanelSprite, true, ScriptColor(0.2f, 0.2f, 0.25f))},
                         &Stretch);
    const std::string area = writer.AddGameObject("Fill Area", bar, kRect, {}, &Stretch);
    writer.AddGameObject("Fill", area, kWidget, {SpriteImage(kLauncherPanelSprite, true, ScriptColor(0.25f, 0.75f, 0.95f))},
                         &Stretch);
    // Spans y from -234 to -186, 12 units clear of the bar, which ends at -246. The text starts
    // empty.
    writer.AddGameObject(GameLauncher::kMessageText, root, kWidget, {TextOf("", 28)}, Centred({0, -210, 1200, 48}));
    // Written last under the canvas, so that the box covers the bar and the message line when it
    // shows.
    AddLauncherMessageBox(writer, root);
}

// The game's scene: its own clear colour and a canvas naming the game.
void AddLauncherGameScene(PlayerDataDescription& description, PlayerDataScene& scene)
{
    UiSceneWriter writer(description, scene, kFirstLauncherIdentifier);
    // A shorter list than the launcher scene's: this scene has only a canvas and a text, with no
    // image, button or slider.
    writer.AddScripts({&ui::CanvasScaler::Class(), &ui::GraphicRaycaster::Class(), &ui::Text::Class()});
    writer.AddFont();
    AddLauncherCamera(writer, ColorRGBAf(0.1f, 0.3f, 0.15f, 1.0f));
    const std::string root = AddHallCanvas(writer, kLauncherGameCanvas);
    writer.AddGameObject("Title", root, kWidget, {TextOf(kLauncherGameTitle, 48)}, Centred({0, 0, 1200, 80}));
}

} // namespace

void AddLauncherBundleScenes(PlayerDataDescription& description)
{
    // Comes first because the steps below change what it sets up: the build settings' configure
    // function is wrapped, not written anew.
    AddHallBundleSettings(description);
    // The hall's managers with the launcher's scenes in place of the hall's.
    auto& settings = description.GlobalManager("BuildSettings");
    // The capture copies the hall's configure function before the assignment replaces it.
    // Capturing `settings` by reference and calling its `configure` would make the new function
    // call itself without end.
    settings.configure = [hall = settings.configure](Object& object) {
        hall(object);
        // Replaces the hall's whole scene list. The order has to follow the scenes written below:
        // the launcher is index 0, the game's scene index 1.
        static_cast<BuildSettings&>(object).scenes.assign(std::begin(kLauncherScenePaths), std::end(kLauncherScenePaths));
    };
    AddHallFramePrefabs(description);
    AddLauncherScene(description);
    // Sized before the element is taken, because the writer gets a reference into this container.
    // The one entry stands for the second scene path; the first scene has its own place in the
    // description.
    description.furtherScenes.resize(1);
    AddLauncherGameScene(description, description.furtherScenes[0]);
    // Last: each script asset written names the writer's own assemblies.
    description.GlobalManager("AssemblyManager").AddConfigureStep([](Object& object) {
        static_cast<AssemblyManager&>(object).SetAssemblyNames(HallAssemblies());
    });
}

std::string WriteLauncherBundle(const std::string& bundleFolder)
{
    return WriteHallPlayerBundle(bundleFolder, &AddLauncherBundleScenes, kLauncherInfoPlist);
}

std::string WriteLauncherContent(const std::string& contentFolder)
{
    // Stops at the first failure, so the game's bundle is written only after the hall's content is
    // complete.
    if (std::string error = WriteHallContent(contentFolder); !error.empty())
        return error;
    // The same name serves as the bundle's own name and as its path below the platform's folder,
    // giving "content/<platform folder>/games/41000000/main".
    const std::string name = GameCore::BundlePaths::GetBundlePathA(kLauncherGameId);
    const std::filesystem::path path = std::filesystem::path(contentFolder) / "content" /
                                       *GameCore::BundleUrl::GetPlatformFolder(kLauncherDevicePlatform) / name;
    std::error_code failed;
    // The name has folders in it, so they are made first. With an error code the call reports
    // failure instead of throwing, and folders that already exist are no error.
    std::filesystem::create_directories(path.parent_path(), failed);
    if (failed)
        return "cannot make " + path.parent_path().string() + ": " + failed.message();
    BundleDescription game;
    game.bundleName = name;
    // The game id is part of the text's path, here "assets/games/41000000/title.txt", so it has to
    // change together with the bundle's name.
    game.texts = {{"assets/games/" + std::to_string(kLauncherGameId) + "/title.txt", kLauncherGameTitle}};
    game.scrambleKey = GameCore::BundleScrambler::kDefaultKey;
    return WriteBundle(game, path.string());
}
} // namespace HallContent
