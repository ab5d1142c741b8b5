/*
 * Writes the hall's UI prefabs into the built-in resources file and registers each with the
 * resource manager under its path. Scripts, sprites and the font go in first, because their
 * identifiers become the dependencies of every prefab; then the prefabs are written, some here and
 * the others by the functions of the included headers. Last, the list of paths is turned into
 * references by looking up each prefab's root by name. A prefab therefore needs both steps: being
 * written and having its path in the list.
 */
#include "Content/Hall/HallFramePrefabs.h"

#include <string>
#include <utility>
#include <vector>

#include "Content/Demo/UiSceneWriter.h"
#include "Content/Hall/BankPrefabs.h"
#include "Content/Hall/FormWidgets.h"
#include "Content/Hall/GameIconPrefabs.h"
#include "Content/Hall/HallFrameArt.h"
#include "Content/Hall/HallFrameTexts.h"
#include "Content/Hall/LoadingScreenPrefab.h"
#include "Content/Hall/LobbyPrefabs.h"
#include "Content/Hall/PayPrefabs.h"
#include "Content/Hall/LoginPrefabs.h"
#include "Content/Hall/PrefabPaths.h"
#include "Content/Hall/LobbyPopupPrefabs.h"
#include "Content/Hall/ProfilePrefabs.h"
#include "Content/Hall/PrizePrefabs.h"
// The account popups.
#include "Content/Hall/AccountPrefabs.h"
// The room entries and the private table popup.
#include "Content/Hall/PrivateTablePrefabs.h"
#include "Content/Hall/RoomPrefabs.h"
#include "Content/Hall/RewardPrefabs.h"
#include "Game/Hall/UI/HallUiNames.h"
#include "Runtime/Canvas/Canvas.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Serialize/Files/PathNameRegistry.h"
#include "Runtime/Serialize/Resources/BuiltinResources.h"
#include "Runtime/Serialize/Resources/ResourceManager.h"
#include "UI/Controls/Button.h"
#include "UI/Controls/ScrollRect.h"
#include "UI/Controls/InputField.h"
#include "UI/Controls/Toggle.h"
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
using namespace UiContent;

// Sprites are linked by these names: `AddHallFramePrefabs` adds the art under them, and the prefab
// functions, here and in other files, are handed the same names.
constexpr const char* kPanelSprite = "HallPanel";
constexpr const char* kBusyRingSprite = "HallBusyRing";
constexpr const char* kBlockerSprite = "HallBlocker";

// A button of the panel's art with its label stretched over it.
void AddButton(UiSceneWriter& writer, const std::string& root, const char* path, const char* label, CentredRect rect,
               const KolviEngine::Color& tint)
{
    // `path` is relative to `root` and may name a child deeper down, so it is split into the
    // object's own name and its parent. All buttons share the panel sprite and differ only by
    // tint.
    const std::string button = writer.AddGameObject(LastPart(path), ParentOf(root, path), kWidget,
                                                    {SpriteImage(kPanelSprite, true, tint), Behave<ui::Button>()},
                                                    Centred(rect));
    writer.AddGameObject("Label", button, kWidget, {TextOf(label, 28)}, &Stretch);
}

void AddRootPrefab(UiSceneWriter& writer)
{
    // Of the four prefabs written in this file only this one has a canvas. The tip, message and
    // exit layers have plain stretched rectangles as roots, so they need a canvas above them to be
    // drawn.
    const std::string root = AddHallCanvas(writer, LastPart(Names::kRootPrefab), {}, Names::kRootSortingOrder);
    writer.AddGameObject(Names::kLayerChild, root, kRect, {}, &Stretch);
}

void AddTipLayerPrefab(UiSceneWriter& writer)
{
    const std::string root = writer.AddGameObject(LastPart(Names::kTipLayerPrefab), "", kRect, {}, &Stretch);
    // First, so it lies under the frame.
    writer.AddGameObject(LastPart(Names::kTipBlocker), ParentOf(root, Names::kTipBlocker), kWidget,
                         {SpriteImage(kBlockerSprite)}, &Stretch);
    // Siblings are drawn in the order they are added, so the message and the busy ring must follow
    // the frame to show on top of it.
    writer.AddGameObject(LastPart(Names::kTipFrame), ParentOf(root, Names::kTipFrame), kWidget,
                         {SpriteImage(kPanelSprite, true)}, Centred({0, 0, 400, 100}));
    writer.AddGameObject(LastPart(Names::kTipMessage), ParentOf(root, Names::kTipMessage), kWidget,
                         {TextOf(kHallFrameTexts.tipMessage, 28)}, Centred({0, 0, 1200, 60}));
    // Raised by 90, the 64 high ring spans 58 to 122 above the middle and clears the frame, whose
    // top edge is at 50.
    writer.AddGameObject(LastPart(Names::kTipBusyIcon), ParentOf(root, Names::kTipBusyIcon), kWidget,
                         {SpriteImage(kBusyRingSprite)}, Centred({0, 90, kBusyRingSize, kBusyRingSize}));
}

void AddMessageLayerPrefab(UiSceneWriter& writer)
{
    const std::string root = writer.AddGameObject(LastPart(Names::kMessageLayerPrefab), "", kRect, {}, &Stretch);
    // A box is modal: the blocker under its frame keeps touches from what lies behind.
    writer.AddGameObject(Names::kBoxBlocker, root, kWidget, {SpriteImage(kBlockerSprite)}, &Stretch);
    writer.AddGameObject(Names::kBoxFrame, root, kWidget, {SpriteImage(kPanelSprite, true)},
                         Centred({0, 0, 640, 360}));
    // The text spans -60 to 140 in height and the buttons below it -152 to -88, which leaves 28
    // between them and 28 down to the frame's lower edge at -180. A taller text or button has to
    // fit in that.
    writer.AddGameObject(LastPart(Names::kBoxMessage), ParentOf(root, Names::kBoxMessage), kWidget,
                         {TextOf(kHallFrameTexts.boxMessage, 30)}, Centred({0, 40, 560, 200}));
    AddButton(writer, root, Names::kBoxOkButton, kHallFrameTexts.okLabel, {-130, -120, 200, 64},
              ScriptColor(0.45f, 0.85f, 0.45f));
    AddButton(writer, root, Names::kBoxCancelButton, kHallFrameTexts.cancelLabel, {130, -120, 200, 64},
              ScriptColor(0.85f, 0.45f, 0.45f));
}

// The exit dialog: a panel with its close button and, over it, the in-game and the lobby button
// rows (the application root shows one of them). Both rows' switch buttons share a name.
void AddExitLayerPrefab(UiSceneWriter& writer)
{
    const std::string root = writer.AddGameObject(LastPart(Names::kExitLayerPrefab), "", kRect, {}, &Stretch);
    // The blocker and the frame have the same names here as in the message layer, so a lookup by
    // name has to start from the right layer's root.
    writer.AddGameObject(Names::kBoxBlocker, root, kWidget, {SpriteImage(kBlockerSprite)}, &Stretch);
    writer.AddGameObject(Names::kBoxFrame, root, kWidget, {SpriteImage(kPanelSprite, true)},
                         Centred({0, 0, 760, 320}));
    const KolviEngine::Color plain = ScriptColor(0.9f, 0.9f, 0.9f);
    AddButton(writer, root, Names::kExitCloseButton, kHallFrameTexts.closeLabel, {300, 110, 120, 56}, plain);
    // The two rows differ only in their panel's name and in the label of the switch button.
    const struct
    {
        const char* panel;
        const char* switchLabel;
    } rows[] = {{Names::kExitInGamePanel, kHallFrameTexts.lobbyLabel}, {Names::kExitLobbyPanel, kHallFrameTexts.logoutLabel}};
    for (const auto& row : rows)
    {
        // Both panels are written at the same place, so with both shown their buttons would lie on
        // top of each other.
        const std::string panel = writer.AddGameObject(row.panel, root, kRect, {}, Centred({0, -40, 760, 100}));
        AddButton(writer, panel, Names::kExitQuitButton, kHallFrameTexts.quitLabel, {-240, 0, 200, 64},
                  ScriptColor(0.85f, 0.45f, 0.45f));
        AddButton(writer, panel, Names::kExitContinueButton, kHallFrameTexts.continueLabel, {0, 0, 200, 64},
                  ScriptColor(0.45f, 0.85f, 0.45f));
        // The quit, continue and switch names repeat in both rows, so a button is only identified
        // together with its panel. Centres 240 apart with a width of 200 leave gaps of 40, and the
        // outer buttons end at 340, inside the frame's 380.
        AddButton(writer, panel, Names::kExitSwitchButton, row.switchLabel, {240, 0, 200, 64}, plain);
    }
}
} // namespace

// Writes a root object with an overlay canvas and returns the string that callers pass on as the
// parent of its children. The scaler and the raycaster are placed before the caller's own
// behaviours; the raycaster is what lets the canvas's widgets receive touches.
std::string AddHallCanvas(UiSceneWriter& writer, const std::string& name, std::vector<UiBehaviour> behaviours,
                          int32_t sortingOrder)
{
    // Layout is in units of a 1440 by 810 screen, and 0.5 weighs width and height equally. On a
    // screen of the same shape both ratios agree: at 1920 by 1080 a unit is 1.33 pixels.
    const UiBehaviour scaler = Behave<ui::CanvasScaler>([](ui::CanvasScaler& scaler, UiWriting&) {
        scaler.set_uiScaleMode(ui::ScaleMode::ScaleWithScreenSize);
        scaler.set_referenceResolution(KolviEngine::Vector2(1440, 810));
        scaler.set_matchWidthOrHeight(0.5f);
    });
    behaviours.insert(behaviours.begin(), {scaler, Behave<ui::GraphicRaycaster>()});
    // The canvas is fetched below without a null check, which relies on "Canvas" being in this
    // component list. The sorting order is captured by value, so the step does not depend on this
    // call's variables.
    return writer.AddGameObject(name, "", {"RectTransform", "Canvas"}, std::move(behaviours),
                                [sortingOrder](Kolvi::GameObject& object) {
                                    ::Canvas& canvas = *object.QueryComponent<::Canvas>();
                                    canvas.SetRenderMode(::Canvas::kRenderModeOverlay);
                                    canvas.SetSortingOrder(sortingOrder);
                                });
}

// The order of the steps matters: scripts, art and font, then the asset list, then the prefabs,
// then the paths.
void AddHallFramePrefabs(PlayerDataDescription& description)
{
    // The references made further down name `BuiltinResources::kResourcePath`, so the writer has
    // to write to that same file.
    UiSceneWriter writer(description, UiFile::BuiltinResources, kFirstHallFrameIdentifier);
    writer.AddScripts({&ui::CanvasScaler::Class(), &ui::GraphicRaycaster::Class(), &ui::Image::Class(),
                       &ui::Text::Class(), &ui::Button::Class(), &ui::Slider::Class(),
                       // The lobby's notice list scrolls.
                       &ui::ScrollRect::Class(),
                       // The login panel's.
                       &ui::InputField::Class(), &ui::Toggle::Class()});
    // The border of 16 is wider than the panel's corner radius of 12, so the curves stay within
    // the unscaled corners and only the plain 16 pixels in the middle of the 48 stretch.
    const Vector4f panelBorder(kPanelBorder, kPanelBorder, kPanelBorder, kPanelBorder);
    writer.AddSprite(kPanelSprite, PanelTexture(), panelBorder);
    writer.AddSprite(kBusyRingSprite, BusyRingTexture());
    writer.AddSprite(kBlockerSprite, BlockerTexture());
    writer.AddSprite(kCoinSprite, CoinTexture());
    AddPayArt(writer);
    writer.AddSprite(kPhotoPlaceholderSprite, PhotoPlaceholderTexture());
    writer.AddFont();
    // The bank dialog's and the gold exchange's widget classes and art.
    writer.AddScripts(BankPrefabScripts());
    AddBankArt(writer);
    // The toggles' check mark.
    AddFormArt(writer);
    // The notice board's and the prize shop's.
    writer.AddScripts(PrizePrefabScripts());
    // The account popups'.
    writer.AddScripts(AccountPrefabScripts());
    // The claim popup's panel.
    writer.AddScripts(RewardPrefabScripts());
    // Taken once the scripts, sprites and font are in. An asset added below this line would be
    // missing from the dependencies of all the prefabs.
    const std::vector<int64_t> assets = writer.AssetIdentifiers();

    AddRootPrefab(writer);
    AddTipLayerPrefab(writer);
    AddMessageLayerPrefab(writer);
    AddExitLayerPrefab(writer);
    AddLoadingScreenPrefab(writer, {kPanelSprite, kBusyRingSprite});
    AddBankPrefabs(writer, {kPanelSprite, kBlockerSprite});
    AddLobbyPrefabs(writer, {kPanelSprite, kBlockerSprite});
    // The pay and prize functions return the paths of what they wrote; most other groups have
    // theirs in constants, which are added to `paths` by hand below.
    const std::vector<std::string> payPrefabs = AddPayPrefabs(writer, kPanelSprite);
    AddLoginPanelPrefab(writer, {kPanelSprite});
    // The lobby's popups.
    AddLobbyPopupPrefabs(writer, {kPanelSprite, kBlockerSprite});
    AddGameCarouselPrefab(writer, kPanelSprite);
    AddProfilePrefabs(writer, kPanelSprite);
    const std::vector<std::string> prizePrefabs = AddPrizePrefabs(writer, kPanelSprite);
    // The account popups.
    AddAccountPrefabs(writer, {kPanelSprite, kBlockerSprite});
    // The room entries and the private table popup.
    AddRoomEntryPrefabs(writer, kPanelSprite);
    AddPrivateTablePrefab(writer, {kPanelSprite, kBlockerSprite});
    // The coin reward popups.
    AddRewardPrefabs(writer, {kPanelSprite, kBlockerSprite});

    // Each prefab under its lower-case path, needing the file's scripts, art and font.
    std::vector<std::string> paths = {Names::kRootPrefab, Names::kTipLayerPrefab, Names::kMessageLayerPrefab,
                                      Names::kExitLayerPrefab, kLoadingScreenPrefab, Names::kBankPanelPrefab,
                                      Names::kGoldExchangePanelPrefab, Names::kLoginPanelPrefab,
                                      Names::kCarouselPrefab};
    paths.insert(paths.end(), std::begin(kLobbyPrefabPaths), std::end(kLobbyPrefabPaths));
    paths.insert(paths.end(), payPrefabs.begin(), payPrefabs.end());
    paths.insert(paths.end(), std::begin(kLobbyPopupPrefabs), std::end(kLobbyPopupPrefabs));
    // The profile popups and the record row.
    paths.insert(paths.end(), {kWebFormPrefab, kContactPrefab, kApplicationPrefab, kRecordRowPrefab});
    paths.insert(paths.end(), prizePrefabs.begin(), prizePrefabs.end());
    // The account popups.
    paths.insert(paths.end(), std::begin(kAccountPrefabs), std::end(kAccountPrefabs));
    // The room entries and the private table popup.
    paths.insert(paths.end(), std::begin(kRoomEntryPrefabs), std::end(kRoomEntryPrefabs));
    paths.push_back(kPrivateTablePrefab);
    // The coin reward popups.
    paths.insert(paths.end(), std::begin(kRewardPrefabs), std::end(kRewardPrefabs));
    std::vector<std::pair<std::string, int32_t>> entries;
    // The object is looked up by the last part of the path as spelled, before lowering: "UI/Box"
    // would be registered as "ui/box" but found as "Box". Two paths ending in the same name would
    // therefore get the same object.
    for (const std::string& path : paths)
        entries.emplace_back(ToLowerASCII(path), description.ReferToObjectInFile(
                                                     BuiltinResources::kResourcePath,
                                                     writer.LocalIdentifierOf(LastPart(path.c_str()))));
    std::vector<PPtr<Object>> needed;
    for (const int64_t asset : assets)
        needed.emplace_back(description.ReferToObjectInFile(BuiltinResources::kResourcePath, asset));
    // The step captures copies of both lists, since the local ones are gone once this function
    // returns.
    description.GlobalManager("ResourceManager").AddConfigureStep([entries, needed](Object& object) {
        auto& resources = static_cast<ResourceManager&>(object);
        for (const auto& [path, prefab] : entries)
        {
            resources.AddResource(path, PPtr<Object>(prefab));
            // Every prefab gets the whole asset list, not just what it uses, so a new sprite or
            // script needs no bookkeeping for each prefab.
            resources.SetDependencies(PPtr<Object>(prefab), needed);
        }
    });
}
} // namespace HallContent
