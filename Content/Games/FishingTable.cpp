/*
 * Writes the content of a fishing table in two variants: a bundle of placeholder sprites, tones
 * and prefabs, and a scene with the camera, the water, the seats, the buttons and the panels.
 * AddBundle and AddScene are templates over the variant, chosen by the four entry functions at the
 * end. A parent is written before its children, and references are filled by link functions that
 * look objects up by path, so an object's name ties the place that writes it to the place that
 * binds it. Sprite names are gathered as the art is drawn, while FishingPrefabNames and
 * FishingClipNames supply the other names that the bundle lists in its last step.
 */
#include "Content/Games/FishingTable.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <type_traits>

#include "Content/BundleWriter.h"
#include "Content/Demo/UiSceneWriter.h"
#include "Content/Games/PlaceholderArt.h"
#include "Content/Games/TableWorldParts.h"
#include "Content/Hall/HallFramePrefabs.h"
#include "Game/Core/Common/BlinkEffect.h"
#include "Game/Core/Common/SharedComponents.h"
#include "Game/Games/Fishing/CatchEffects.h"
#include "Game/Games/Fishing/Fish.h"
#include "Game/Games/Fishing/FishBackground.h"
#include "Game/Games/Fishing/FishBullet.h"
#include "Game/Games/Fishing/FishCannon.h"
#include "Game/Games/Fishing/FishManager.h"
#include "Game/Games/Fishing/FishPlayerController.h"
#include "Game/Games/Fishing/FishTableControls.h"
#include "Game/Games/Fishing/FishTableView.h"
#include "Game/Games/Fishing/ParadeTide.h"
#include "Game/Games/Fishing/RingGroupTide.h"
#include "Game/Games/Fishing/SchoolTide.h"
#include "Game/Games/Fishing/FishTideFormation.h"
#include "Game/Games/Fishing/TrackTide.h"
#include "Game/Games/Fishing/SettlementPanel.h"
#include "Game/Games/Fishing/TableManagementPanel.h"
#include "Game/Hall/Services/TweenComponents.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Canvas/Canvas.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Meshes/Sprite.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Renderers/SpriteRenderer.h"
#include "Runtime/Serialize/Resources/BuiltinResources.h"
#include "Runtime/Shaders/Material.h"
#include "Content/Hall/FormWidgets.h"
#include "UI/Controls/Button.h"
#include "UI/Controls/Dropdown.h"
#include "UI/Controls/InputField.h"
#include "UI/Controls/Toggle.h"
#include "UI/Controls/Slider.h"
#include "UI/Events/Raycasters.h"
#include "UI/Layout/HorizontalOrVerticalLayoutGroup.h"
#include "UI/Layout/LayoutElement.h"
#include "UI/Graphics/CanvasScaler.h"
#include "UI/Graphics/Image.h"
#include "Runtime/Core/Transform/RectTransform.h"
#include "UI/Graphics/Text.h"

namespace GamesContent
{
// Named apart: the tables' writers compile in one unit.
namespace FishingWriting
{
namespace
{
namespace ui = KolviEngine::UI;
using namespace UiContent;
using Fishing::FirstVariant;
using Fishing::SecondVariant;

// The identifier the scene's writer starts from; the bundle's writer is made without one.
constexpr int64_t kFirstSceneIdentifier = 100;
// Turns art and canvas pixels into world units: the camera's 810 pixels become 8.1 units, and a
// seat's canvas of 360 by 110 pixels becomes 3.6 by 1.1. The markers on a fish are placed with it
// too, so it has to agree with the scale at which the sprites are shown.
constexpr float kPixelsPerUnit = 100;
// The table's reference screen (the hall's canvas size): the camera shows its height.
constexpr float kScreenHeight = 810;
// Water scenes are numbered from 1 up to this count. The sprites, the scene prefabs and
// FishingPrefabNames all loop to the same constant, so a change here reaches the art, the prefabs
// and the list together.
constexpr int32_t kWaterScenes = 3;
// The cannon kinds. Cannon sprites, prefabs and listed names walk this one array, so the three
// stay in step. The bullet kinds below hold the same four numbers and 0 besides; a kind added here
// gets no bullet until it is added there as well.
constexpr int32_t kShotKinds[] = {1, 3, 5, 7};
constexpr int32_t kBulletKinds[] = {0, 1, 3, 5, 7};
// Draw order of the sprites: water, fish, bullets, cannons.
constexpr int16_t kWaterOrder = -10;
// One above the water, so the wipe is drawn over its scene's picture while the fish, at 0, still
// show in front of it.
constexpr int16_t kWipeOrder = -9;
constexpr int16_t kFishOrder = 0;
constexpr int16_t kBulletOrder = 20;
constexpr int16_t kCannonOrder = 30;
// Depths before the camera at z = -10: the water behind the collider the taps meet, behind the fish.
constexpr float kWaterDepth = 5;
// The collider is a box 0.2 thick centred at this depth, so it reaches from z = 1.9 to 2.1. A ray
// from the camera passes the fish's plane at z = 0 before it gets there, which is what lets a fish
// be met ahead of the water.
constexpr float kColliderDepth = 2;
// Nearer to the camera than the fish at z = 0. The seats and the canvas of the catch digits share
// this depth.
constexpr float kSeatDepth = -1;
// Seats: canvas pixels at 100 a unit, on the lower and upper edge, their labels inside the screen.
constexpr float kSeatScale = 1 / kPixelsPerUnit;
// The screen shows 4.05 units above and below the middle. A seat's canvas is 1.1 units high, so
// centred at 3.45 it ends at 4.0, just inside the edge; a larger value or a higher canvas would
// push its labels out of view.
constexpr float kSeatY = 3.45f;
// The distance between neighbouring seats, which stand at -4.5, 0 and 4.5. A seat is 3.6 units
// wide, so 0.9 units stay free between two of them.
constexpr float kSeatX = 4.5f;
// The divisor that brings a water picture to the screen's height: 810 / 256 gives a scale of about
// 3.164. It stands for the picture's height in pixels, so it must change together with the size of
// the water art.
constexpr float kWaterPixels = 256;
// A seat's win popup goes after this long; each win shows it anew.
constexpr float kWinPopupSeconds = 2;
// Over the table's controls (5), under the hall's message box.
constexpr int32_t kSettlementSortingOrder = 8;


// These functions give a sprite its name both where AddBundle or AddScene draws it and where a
// prefab or view looks it up, so a prefix is changed in one place. The trailing underscore keeps a
// picture's name apart from its prefab's: the fish prefabs are listed under the prefix "fish",
// their pictures under "fish_".
std::string FishSprite(int32_t kind) { return Numbered("fish_", kind); }
std::string WaterSprite(int32_t number) { return Numbered("water_", number); }
std::string CannonSprite(int32_t kind) { return Numbered("cannon_", kind); }
std::string BulletSprite(int32_t kind) { return Numbered("bullet_", kind); }
std::string DigitSprite(int32_t digit) { return Numbered("digit_", digit); }
std::string EffectSprite(int32_t number) { return Numbered("catch_effect_", number); }
constexpr const char* kCoinSprite = "coin_1";
constexpr const char* kNetSprite = "net";
// Catch effects are numbered from 1 to this count; sprites, prefabs and listed names loop to it
// alike.
constexpr int32_t kCatchEffects = 3;
// Between the bullets at 20 and the cannons at 30: the net and the catch effects cover the shots
// but pass under the cannons.
constexpr int16_t kEffectOrder = 25;
// Drawn as fully transparent pixels for the root of a water scene. The root is a drawn sprite and
// so needs a picture, while the visible water is its child "Water".
constexpr const char* kClearSprite = "clear";
constexpr const char* kWipeSprite = "wipe";

// Kinds run from 0 to this count less one. The cast gives the loops over them a signed bound of
// the same type as their counter.
template<class Variant>
constexpr int32_t KindCount()
{
    return int32_t(Variant::kKindCount);
}

// --- The bundle's prefabs.

// A point along a fish's body, from its centre toward its head.
Vector3f Along(float distance) { return Vector3f(0, 0, distance); }

// Writes one fish kind: a hidden root with the fish behaviour, the drawn body under it, and bare
// markers placed along local z, which is the way the fish swims. The child names come from the
// fish and manager classes, so the writer and the game share one spelling. In the second variant
// the freezing kind also gets two hit markers, at 0.6 of the half width before and behind the
// centre.
template<class Variant>
void AddFishPrefab(UiSceneWriter& writer, int32_t material, int32_t kind)
{
    using FishType = Fishing::FishClassOf<Variant>;
    using Manager = Fishing::FishManager<Variant>;
    // The prefix comes from the class here, but FishingPrefabNames spells it out as "fish". The
    // two must give the same string for every kind, since the bundle lists the prefabs by those
    // names.
    const std::string name = FishType::kPrefabPrefix + std::to_string(kind);
    // Half the picture's width in world units, the transparent margin included: art 200 pixels
    // wide gives 200 / 100 / 2 = 1. The markers below are measured from the centre with it.
    const float halfWidth = float(FishArtWidth(kind)) / kPixelsPerUnit / 2;
    writer.AddGameObject(name, "", kBareObject,
                         {Behave<FishType>(
                             [kind](FishType& fish, UiWriting&) {
                                 // The kind is stored in the prefab, so an instance knows what it
                                 // is without parsing its name. The preview size grows by two a
                                 // kind: kind 0 gets 40 and kind 20 gets 80.
                                 fish.kind = kind;
                                 // The lock preview: larger kinds show a little larger.
                                 fish.previewSize = 40 + 2 * kind;
                             },
                             [name, kind](FishType&, UiWriting& writing) {
                                 // The body is written only after this call, so its sprite is set
                                 // in the second function given to Behave, the one for links. The
                                 // first one is for plain values that need no other object.
                                 SetSprites(writing, {{name + "/" + FishType::kBodyName, FishSprite(kind)}});
                             })},
                         PosedShown(Vector3f(0, 0, 0), {}, Vector3f(1, 1, 1), false));
    // A fish swims along its own z axis (its path turns that toward the way ahead): the picture,
    // its head at +x, is laid along it, and the markers stand on it.
    writer.AddGameObject(FishType::kBodyName, name, kDrawnSprite, {}, [material](Kolvi::GameObject& object) {
        // The picture faces the camera with its head at +x. A turn of -90 degrees about y takes +x
        // to +z, so the head ends on the side where the front marker stands and where positive
        // distances of Along lead. Turning it the other way would put the tail at the front
        // marker.
        SpritePart(material, kFishOrder, Vector3f(0, 0, 0))(object);
        object.QueryTransform()->SetLocalEulerAngles(Vector3f(0, -90, 0));
    });
    // Stays at the root's origin, the middle of the body; the front marker after it goes to the
    // head's end of the picture.
    writer.AddGameObject(FishType::kCentreMarker, name, kBareObject, {});
    writer.AddGameObject(FishType::kFrontMarker, name, kBareObject, {}, PosedShown(Along(halfWidth)));
    // Kinds below 15 have no slots, and the loop is then skipped.
    const int32_t slots = FishingSlotCount(kind);
    for (int32_t slot = 1; slot <= slots; ++slot)
    {
        // Along the body from its tail to its head, in front of it.
        const float along = -halfWidth + 2 * halfWidth * float(slot) / float(slots + 1);
        // Dividing by slots + 1 keeps the first and last slot off the ends of the body. With a
        // half width of 1 and four slots they stand at -0.6, -0.2, 0.2 and 0.6. Slots are numbered
        // from 1 at the tail.
        writer.AddGameObject(FishType::kSlotPrefix + std::to_string(slot), name, kBareObject, {}, PosedShown(Along(along)));
    }
    // The second variant's freezing fish is hit near its front and back as well.
    if constexpr (std::is_same_v<Variant, SecondVariant>)
        if (kind == Manager::kFreezeKind)
            for (int32_t side = 0; side < 2; ++side)
                writer.AddGameObject(Manager::kHitMarkers[side], name, kBareObject, {},
                                     PosedShown(Along((side == 0 ? 1.0f : -1.0f) * halfWidth * 0.6f)));
}

// Writes one water scene: a root that draws nothing visible and carries the blink effect, with the
// water picture and the wipe as its children. The wipe is written hidden, and the effect on the
// root gets it as its target.
template<class Variant>
void AddScenePrefab(UiSceneWriter& writer, int32_t material, int32_t number)
{
    using Background = Fishing::FishBackgroundOf<Variant>;
    // Must equal the name FishingPrefabNames lists, which is "scene" with the same number.
    const std::string name = Background::kScenePrefix + std::to_string(number);
    // The frame is as high as the screen: the background stretches it across the screen's width.
    const float scale = kScreenHeight / kWaterPixels;
    writer.AddGameObject(name, "", kDrawnSprite,
                         {Behave<GameCore::BlinkEffect>(nullptr,
                                                        [name, number](GameCore::BlinkEffect& wipe, UiWriting& writing) {
                                                            // The target is a child written further down, so it
                                                            // is looked up by path in the link function. The
                                                            // three sprites are set here as well, keyed by the
                                                            // same paths; renaming a child means changing its
                                                            // path here.
                                                            wipe.target = writing.TransformOf(name + "/" + Background::kWipeChild);
                                                            SetSprites(writing, {{name, kClearSprite},
                                                                                 {name + "/Water", WaterSprite(number)},
                                                                                 {name + "/" + Background::kWipeChild, kWipeSprite}});
                                                        })},
                         // Active: the background places a scene and shows it as made.
                         SpritePart(material, kWaterOrder, Vector3f(0, 0, 0)));
    // At 100 pixels a unit a picture 256 pixels high is 2.56 units; scaled by 810 / 256 it becomes
    // 8.1, the height the camera shows. The scale sits on the child, so the root keeps a scale of
    // 1 for whoever places the scene.
    writer.AddGameObject("Water", name, kDrawnSprite, {}, SpritePart(material, kWaterOrder, Vector3f(0, 0, 0), Vector3f(scale, scale, 1)));
    // Set 0.1 nearer to the camera than the water, in addition to its higher draw order, and
    // hidden until it is needed.
    writer.AddGameObject(Background::kWipeChild, name, kDrawnSprite, {},
                         SpritePart(material, kWipeOrder, Vector3f(0, 0, -0.1f), Vector3f(scale, scale, 1), false));
}

// Writes one cannon kind: a hidden root that stands on a seat's mount, the barrel picture and the
// muzzle point. The picture and the muzzle are siblings under the root, so turning the root moves
// both, while moving the picture alone leaves the muzzle where it is.
template<class Variant>
void AddCannonPrefab(UiSceneWriter& writer, int32_t material, int32_t kind)
{
    using CannonType = Fishing::CannonClassOf<Variant>;
    // Has to match the "cannon" names in FishingPrefabNames, which walks the same kShotKinds.
    const std::string name = CannonType::kPrefabPrefix + std::to_string(kind);
    writer.AddGameObject(name, "", kBareObject,
                         {Behave<CannonType>(nullptr,
                                             [name, kind](CannonType& cannon, UiWriting& writing) {
                                                 cannon.muzzle = writing.TransformOf(name + "/Muzzle");
                                                 SetSprites(writing, {{name + "/" + CannonType::kAnimatorChild, CannonSprite(kind)}});
                                             })},
                         PosedShown(Vector3f(0, 0, 0), {}, Vector3f(1, 1, 1), false));
    // The barrel's base (a third up its picture) stands on the mount.
    writer.AddGameObject(CannonType::kAnimatorChild, name, kDrawnSprite, {}, SpritePart(material, kCannonOrder, Vector3f(0, 0.32f, 0)));
    // Measured from the mount, not from the picture: 0.95 units up, where the picture's centre is
    // at 0.32. Barrel art of another length needs a new value here.
    writer.AddGameObject("Muzzle", name, kBareObject, {}, PosedShown(Vector3f(0, 0.95f, 0)));
}

// Writes a button with its label and, if asked, a hidden child "On". The background image comes
// with the button because a UI button takes taps through a graphic. The returned path can serve as
// the parent of further parts, and other code finds the mark as the button's path followed by
// "/On".
std::string AddButton(UiSceneWriter& writer, const std::string& parent, const std::string& name, const char* label,
                      CentredRect rect, bool indicator)
{
    const std::string button =
        writer.AddGameObject(name, parent, kWidget, {ColouredImage(0.12f, 0.3f, 0.55f), Behave<ui::Button>()}, Centred(rect));
    // The label's box leaves four pixels free at the left and right and three above and below: a
    // button of 120 by 56 gets a label of 112 by 50.
    writer.AddGameObject("Label", button, kWidget, {TextOf(label, 22)}, Centred({0, 0, rect.width - 8, rect.height - 6}));
    // A toggle's "on" mark, hidden until the toggle is on.
    if (indicator)
        writer.AddGameObject("On", button, kWidget, {ColouredImage(0.3f, 0.9f, 0.4f)}, [rect](Kolvi::GameObject& object) {
            // A narrow strip near the right edge. On a button 120 wide its centre is at 52 and it
            // covers 47 to 57, inside the edge at 60; at a height of 56 it is 44 high.
            PlaceCentred(object, {rect.width / 2 - 8, 0, 10, rect.height - 12});
            object.SetActive(false);
        });
    return button;
}

// The settlement panel: a canvas of its own over the table's controls (the hall's message box,
// which asks the leave question, above it), a blocker keeping taps from the water, and on its frame
// a caught count per kind under the kind's number, the catches' coins, the own coins, the
// countdown and the leave button. Its named parts are the root's children, as the panel finds them.
template<class Variant>
void AddSettlementPrefab(UiSceneWriter& writer)
{
    using Panel = Fishing::SettlementPanelOf<Variant>;
    // Kinds fill rows of eight from the left, their x running from -420 to 420.
    constexpr int32_t columns = 8;
    // Sorting order 8 puts this canvas above the buttons' canvas at 5 and the management panel's
    // at 7.
    const std::string root =
        HallContent::AddHallCanvas(writer, Panel::kPrefabName, {Behave<Fishing::SettlementClassOf<Variant>>()}, kSettlementSortingOrder);
    // Siblings are drawn in the order written, later ones on top. As the first child the blocker
    // lies behind the frame and the button, yet stretched over the whole canvas it takes the taps
    // that miss them. Written later, it would cover the leave button.
    writer.AddGameObject("Blocker", root, kWidget, {Behave<ui::Image>([](ui::Image& image, UiWriting&) { image.set_color(ScriptColor(0, 0, 0, 0.55f)); })}, &Stretch);
    writer.AddGameObject("Frame", root, kWidget, {ColouredImage(0.06f, 0.12f, 0.24f)}, Centred({0, 0, 1000, 620}));
    writer.AddGameObject("Title", root, kWidget, {TextOf("Settlement", 32, ScriptColor(1, 0.85f, 0.3f))}, Centred({0, 270, 400, 44}));
    // The number of cells follows the variant's speed table, not its kind count. Four rows, thus
    // 32 cells, stay clear of the totals at y = -190: the counts of a fifth row would lie at 200 -
    // 360 - 32 = -192.
    for (int32_t kind = 0; kind < int32_t(Variant::kSpeedTableSize); ++kind)
    {
        // Kind 10 is in column 2 of row 1, so its caption is at x = -420 + 240 = -180 and y = 200
        // - 90 = 110, with its count 32 lower at 78.
        const float x = -420 + 120 * float(kind % columns);
        const float y = 200 - 90 * float(kind / columns);
        writer.AddGameObject(Numbered("Kind", kind), root, kWidget, {TextOf(Numbered("Fish ", kind), 18, ScriptColor(0.7f, 0.8f, 1))},
                             Centred({x, y, 110, 26}));
        // The count's name is the panel's prefix, the kind and the panel's suffix. It is a child
        // of the root, beside its caption and not under it, so a search among the root's children
        // reaches it.
        writer.AddGameObject(Panel::kCountPrefix + std::to_string(kind) + Panel::kCountSuffix, root, kWidget, {TextOf("0", 26)},
                             Centred({x, y - 32, 110, 34}));
    }
    writer.AddGameObject("TotalCaption", root, kWidget, {TextOf("Won", 22, ScriptColor(0.7f, 0.8f, 1))}, Centred({-380, -190, 120, 32}));
    writer.AddGameObject(Panel::kTotalName, root, kWidget, {TextOf("0", 26, ScriptColor(1, 0.9f, 0.4f))}, Centred({-220, -190, 200, 34}));
    writer.AddGameObject("CoinsCaption", root, kWidget, {TextOf("Coins", 22, ScriptColor(0.7f, 0.8f, 1))}, Centred({40, -190, 120, 32}));
    writer.AddGameObject(Panel::kCoinsName, root, kWidget, {TextOf("0", 26, ScriptColor(1, 0.9f, 0.4f))}, Centred({220, -190, 220, 34}));
    writer.AddGameObject(Panel::kCountdownName, root, kWidget, {TextOf("15", 30, ScriptColor(1, 0.6f, 0.4f))}, Centred({400, 270, 100, 40}));
    AddButton(writer, root, Panel::kLeaveButtonName, "Leave", {0, -260, 180, 56}, false);
}

// --- The management panel.

constexpr int32_t kManagementSortingOrder = 7;
// Shared by the input fields, dropdowns and toggles of the management panel;
// AddManagementBundleParts draws it.
constexpr const char* kManagementFieldSprite = "management_field";
// Used for the row, its highlight, its cells and its pick area, so a new height stays consistent
// within a row.
constexpr float kManagementRowHeight = 34;

// A list of the panel: its caption, the column headings over it and the inactive template row
// the panel clones under it, laid one under another. A pickable row has a highlight behind its
// columns and on top a transparent pick button that hands the row to the panel.
template<class Variant>
void AddManagementList(UiSceneWriter& writer, const std::string& parent, const std::string& name, const char* caption,
                       std::span<const char* const> columns, std::optional<Fishing::ManagementList> pick, CentredRect box)
{
    using Panel = Fishing::ManagementPanelClassOf<Variant>;
    // Caption and headings are children of the page, placed from the list's box: with a box 440
    // high centred at 0, the headings are at 232 and the caption at 260. Outside the list, they
    // are not laid out as if they were rows.
    writer.AddGameObject(name + "Caption", parent, kWidget, {TextOf(caption, 22, ScriptColor(1, 0.85f, 0.3f))},
                         Centred({box.x, box.y + box.height / 2 + 40, box.width, 30}));
    // The box is split evenly. With a width of 760 and four columns each gets 190, and the first
    // is centred 95 from the left edge.
    const float column = box.width / float(columns.size());
    for (size_t i = 0; i < columns.size(); ++i)
        writer.AddGameObject(std::string(name) + "Heading" + std::to_string(i), parent, kWidget,
                             {TextOf(columns[i], 18, ScriptColor(0.7f, 0.8f, 1))},
                             Centred({box.x - box.width / 2 + column * (float(i) + 0.5f), box.y + box.height / 2 + 12, column, 26}));
    // The layout group stacks the panel's row clones from the top of the box downward, so the rows
    // need no positions of their own.
    const std::string list = writer.AddGameObject(
        name, parent, kWidget,
        {ColouredImage(0.04f, 0.08f, 0.16f), Behave<ui::VerticalLayoutGroup>([](ui::VerticalLayoutGroup& group, UiWriting&) {
             // With forced expansion on, a few rows would be spread over the whole box; turned
             // off, they keep their height and close up under the top edge.
             group.set_childForceExpandWidth(false);
             group.set_childForceExpandHeight(false);
             group.set_childAlignment(KolviEngine::TextAnchor::UpperCenter);
         })},
        Centred(box));
    // The list lays its rows out at their preferred size.
    const std::string row = writer.AddGameObject("Row", list, kRect,
                                                 {Behave<ui::LayoutElement>([width = box.width](ui::LayoutElement& element, UiWriting&) {
                                                     // The preferred size is what the layout group reads
                                                     // from a row. The row itself is inactive, and a
                                                     // layout group passes over inactive children, so the
                                                     // template takes no space above its clones. A clone
                                                     // has to be activated before it shows or gets a
                                                     // place.
                                                     element.set_preferredWidth(width);
                                                     element.set_preferredHeight(kManagementRowHeight);
                                                 })},
                                                 CentredShown({0, 0, box.width, kManagementRowHeight}, false));
    // Written before the cells and so drawn behind their text; hidden until the row is picked.
    if (pick)
        writer.AddGameObject(Panel::kRowHighlightName, row, kWidget, {ColouredImage(0.2f, 0.35f, 0.6f)},
                             CentredShown({0, 0, box.width, kManagementRowHeight}, false));
    // The heading's string is also the cell's object name, so changing a column's text renames the
    // cell as well. Unlike the headings, the cells are placed from the middle of the row, which is
    // why box.x is not added here.
    for (size_t i = 0; i < columns.size(); ++i)
        writer.AddGameObject(columns[i], row, kWidget, {TextOf("", 18)},
                             Centred({-box.width / 2 + column * (float(i) + 0.5f), 0, column, kManagementRowHeight}));
    // Written last, the pick area lies over the cells and takes the taps on the whole row. Its
    // image has zero alpha and stays unseen, but an image still catches taps at zero alpha, and
    // the button needs it for that.
    if (pick)
        writer.AddGameObject(Panel::kRowPickName, row, kWidget,
                             {Behave<ui::Image>([](ui::Image& image, UiWriting&) { image.set_color(ScriptColor(0, 0, 0, 0)); }),
                              Behave<ui::Button>(), Behave<Fishing::RowPickClassOf<Variant>>([pick](Fishing::RowPickClassOf<Variant>& picker, UiWriting&) {
                                  // Tells which list the row belongs to. The clones carry the
                                  // value along, so one picker class can serve the results, the
                                  // groups and the entries.
                                  picker.list = int32_t(*pick);
                              })},
                             Centred({0, 0, box.width, kManagementRowHeight}));
}

// A form of the panel down its page's right side: "<form>Dropdown", the three fields
// "<form>Input1" to "<form>Input3" with their hints, and the form's two submit buttons.
void AddManagementForm(UiSceneWriter& writer, const std::string& page, const std::string& form, std::vector<std::string> kinds,
                       const std::array<const char*, 3>& hints, const std::array<std::pair<const char*, const char*>, 2>& submits,
                       const HallContent::FieldLook& field)
{
    // Common centre of the form's column. From the top it holds the dropdown at y = 200, the
    // fields at 140, 80 and 20, and the submit buttons at -50 and -120.
    constexpr float x = 430;
    // Shows the first kind at the start. The list of kinds must not be empty, as front() of an
    // empty vector is undefined.
    HallContent::AddDropdown(writer, page, form + "Dropdown", field, kinds, kinds.front(), {x, 200, 220, 44});
    // Object names count from 1 while the index counts from 0: form "FormA" gets "FormAInput1" to
    // "FormAInput3", the names AddManagementPrefab binds.
    for (size_t i = 0; i < hints.size(); ++i)
        HallContent::AddInputField(writer, page, form + "Input" + std::to_string(i + 1), hints[i], field, {x, 140 - 60 * float(i), 220, 44});
    // In each pair the first string is the button's object name, by which the panel's reference is
    // found, and the second is the text on it.
    for (size_t i = 0; i < submits.size(); ++i)
        AddButton(writer, page, submits[i].first, submits[i].second, {x, -50 - 70 * float(i), 180, 52}, false);
}

// The management panel: a canvas of its own over the table's controls with a blocker, its frame,
// the page tabs and the close button along the top, the notice line at the bottom, and three
// pages: the players with the three mode buttons and the two switches; the results with form A
// and its two submits; the groups and the selected group's entries with form B and its two.
template<class Variant>
void AddManagementPrefab(UiSceneWriter& writer)
{
    using Panel = Fishing::ManagementPanelClassOf<Variant>;
    // The panel's name is both the prefab's name and the first part of every path looked up below.
    const std::string root = Panel::kPrefabName;
    // These paths have to agree with the page objects written further down and with the names
    // given to the lists and forms in them.
    const std::string page1 = root + "/Page1", page2 = root + "/Page2", page3 = root + "/Page3";
    // The panel's behaviour goes on the root, which is written before its pages, so the link
    // function runs at a time when the strings of this call may be gone. It captures them by copy
    // for that reason; a capture by reference would dangle.
    HallContent::AddHallCanvas(
        writer, root, {Behave<Panel>(nullptr, [=](Panel& panel, UiWriting& writing) {
            // AddManagementList calls its template "Row" in each list, so the list's name in the
            // path tells the four templates apart.
            panel.PlayerRowTemplate = writing.TransformOf(page1 + "/Players/Row");
            panel.ResultRowTemplate = writing.TransformOf(page2 + "/Results/Row");
            panel.GroupRowTemplate = writing.TransformOf(page3 + "/Groups/Row");
            panel.EntryRowTemplate = writing.TransformOf(page3 + "/Entries/Row");
            panel.Page1 = writing.GameObjectOf(page1);
            panel.Page2 = writing.GameObjectOf(page2);
            panel.Page3 = writing.GameObjectOf(page3);
            // The field is named by a string here, so the compiler does not notice when a field of
            // the panel is renamed; the strings in this function have to follow it by hand.
            UiWriting::StoreReference(panel, "NoticeLabel", writing.BehaviourOf<ui::Text>(root + "/Notice"));
            // Form A is on the second page and form B on the third. The field names and the object
            // names are the same for the inputs, unlike for the submit buttons below.
            const std::pair<const char*, std::string> fields[] = {
                {"FormAInput1", page2 + "/FormAInput1"}, {"FormAInput2", page2 + "/FormAInput2"}, {"FormAInput3", page2 + "/FormAInput3"},
                {"FormBInput1", page3 + "/FormBInput1"}, {"FormBInput2", page3 + "/FormBInput2"}, {"FormBInput3", page3 + "/FormBInput3"}};
            for (const auto& [field, path] : fields)
                UiWriting::StoreReference(panel, field, writing.BehaviourOf<ui::InputField>(path));
            UiWriting::StoreReference(panel, "FormADropdown", writing.BehaviourOf<ui::Dropdown>(page2 + "/FormADropdown"));
            UiWriting::StoreReference(panel, "FormBDropdown", writing.BehaviourOf<ui::Dropdown>(page3 + "/FormBDropdown"));
            UiWriting::StoreReference(panel, "ToggleA", writing.BehaviourOf<ui::Toggle>(page1 + "/ToggleA"));
            UiWriting::StoreReference(panel, "ToggleB", writing.BehaviourOf<ui::Toggle>(page1 + "/ToggleB"));
            // Here the fields and the objects have different names: the first control of group A
            // is the button "SubmitSetting", the second "SubmitResult". Swapping two paths would
            // still bind without complaint but exchange what the buttons do.
            const std::pair<const char*, std::string> submits[] = {{"GroupAControl1", page2 + "/SubmitSetting"},
                                                                   {"GroupAControl2", page2 + "/SubmitResult"},
                                                                   {"GroupBControl1", page3 + "/SubmitGroup"},
                                                                   {"GroupBControl2", page3 + "/SubmitEntry"}};
            for (const auto& [field, path] : submits)
                UiWriting::StoreReference(panel, field, writing.BehaviourOf<ui::Button>(path));
        })},
        kManagementSortingOrder);
    // The first child again, behind the frame and the pages, so that it takes only the taps they
    // leave.
    writer.AddGameObject("Blocker", root, kWidget, {Behave<ui::Image>([](ui::Image& image, UiWriting&) { image.set_color(ScriptColor(0, 0, 0, 0.55f)); })}, &Stretch);
    writer.AddGameObject("Frame", root, kWidget, {ColouredImage(0.06f, 0.12f, 0.24f)}, Centred({0, 0, 1240, 740}));
    writer.AddGameObject("Title", root, kWidget, {TextOf("Table management", 30, ScriptColor(1, 0.85f, 0.3f))}, Centred({-420, 330, 360, 44}));
    AddButton(writer, root, Panel::kCloseButton, "Close", {540, 330, 120, 48}, false);
    // The tab buttons are named "Page1" to "Page3", just like the pages. This parent keeps their
    // paths apart: the button is at "Tabs/Page1" under the root, the page at "Page1".
    const std::string tabs = writer.AddGameObject("Tabs", root, kRect, {}, Centred({80, 330, 600, 48}));
    const char* tabLabels[] = {"Players", "Results", "Groups"};
    // The bound comes from the panel's kPageButtons while the texts come from the local array, so
    // the array needs an entry for each tab. The three stand at -200, 0 and 200 inside a strip 600
    // wide.
    for (size_t i = 0; i < Panel::kPageButtons.size(); ++i)
        AddButton(writer, tabs, "Page" + std::to_string(i + 1), tabLabels[i], {-200 + 200 * float(i), 0, 180, 48}, false);
    // Hidden and empty until the panel has something to say.
    writer.AddGameObject("Notice", root, kWidget, {TextOf("", 22, ScriptColor(1, 0.9f, 0.5f))}, CentredShown({0, -340, 1100, 34}, false));
    // One look for the forms of both pages, so that their fields and dropdowns stay alike; the
    // toggles have their own look on the next line but share the sprite.
    const HallContent::FieldLook field{kManagementFieldSprite, ScriptColor(0.95f, 0.95f, 0.95f), 18, ScriptColor(0.7f, 0.7f, 0.75f), 20};
    const HallContent::ToggleLook toggle{kManagementFieldSprite, ScriptColor(0.9f, 0.9f, 0.95f), ScriptColor(1, 1, 1), 20};

    // The one page written active, which makes it the page seen when the panel opens; the other
    // two are hidden.
    writer.AddGameObject("Page1", root, kRect, {}, Centred({0, -20, 1200, 620}));
    // With no pick value the player rows get neither a highlight nor a pick button, so they are
    // for reading only.
    AddManagementList<Variant>(writer, page1, "Players", "Players", Panel::kPlayerColumns, std::nullopt, {-180, 0, 760, 440});
    const char* modeLabels[] = {"Mode 0", "Mode 1", "Mode 2"};
    // Mode names count from 0, unlike those of the tabs. As with the tabs, the bound is the
    // panel's, and modeLabels needs a text for each button. Their y runs 180, 110, 40, which
    // leaves the toggles at -60 and -120 free.
    for (size_t i = 0; i < Panel::kModeButtons.size(); ++i)
        AddButton(writer, page1, "Mode" + std::to_string(i), modeLabels[i], {430, 180 - 70 * float(i), 180, 52}, false);
    HallContent::AddCheckToggle(writer, page1, "ToggleA", "Switch A", toggle, {370, -60, 32, 32}, 160);
    HallContent::AddCheckToggle(writer, page1, "ToggleB", "Switch B", toggle, {370, -120, 32, 32}, 160);

    writer.AddGameObject("Page2", root, kRect, {}, CentredShown({0, -20, 1200, 620}, false));
    AddManagementList<Variant>(writer, page2, "Results", "Results", Panel::kResultColumns, Fishing::ManagementList::Results,
                               {-180, 0, 760, 440});
    // The braces hold, in order, the dropdown's kinds, the three hints and the two submits.
    // "SubmitSetting" and "SubmitResult" are the object names that the link function looks for on
    // this page.
    AddManagementForm(writer, page2, "FormA", {"Kind 0", "Kind 1", "Kind 2", "Kind 3"}, {"First", "Amount", "Second"},
                      {{{"SubmitSetting", "Set"}, {"SubmitResult", "Choose"}}}, field);

    writer.AddGameObject("Page3", root, kRect, {}, CentredShown({0, -20, 1200, 620}, false));
    // Two lists share this page. The groups cover x from -540 to -340, the entries from -290 to
    // 190, and the form on the right from 320 to 540, so widening one means moving its neighbour.
    AddManagementList<Variant>(writer, page3, "Groups", "Groups", Panel::kGroupColumns, Fishing::ManagementList::Groups,
                               {-440, 0, 200, 440});
    AddManagementList<Variant>(writer, page3, "Entries", "Entries", Panel::kEntryColumns, Fishing::ManagementList::Entries,
                               {-50, 0, 480, 440});
    AddManagementForm(writer, page3, "FormB", {"Kind 18", "Kind 19", "Kind 20", "Kind 21"}, {"First", "Second", "Third"},
                      {{{"SubmitGroup", "Group"}, {"SubmitEntry", "Choose"}}}, field);
}

// The classes and art the management panel's prefab uses, then the prefab.
template<class Variant>
void AddManagementBundleParts(UiSceneWriter& writer, std::vector<std::string>& sprites)
{
    // The classes of the management panel's behaviours that AddBundle's own list does not name. A
    // class used by a new part of the panel belongs here, unless AddBundle already adds it.
    writer.AddScripts({&Fishing::ManagementPanelClassOf<Variant>::Class(), &Fishing::RowPickClassOf<Variant>::Class(),
                       &ui::VerticalLayoutGroup::Class(), &ui::LayoutElement::Class(), &ui::InputField::Class(), &ui::Dropdown::Class(),
                       &ui::DropdownItem::Class(), &ui::Toggle::Class()});
    writer.AddSprite(kManagementFieldSprite, Canvas(32, 32, ColorRGBA32(70, 70, 90, 255)));
    // This sprite is added directly and not through AddBundle's helper, so its name has to be put
    // on the list here, or the bundle would contain the picture without listing it.
    sprites.push_back(kManagementFieldSprite);
    HallContent::AddFormArt(writer);
}

// The coin of worth 1, the two score popups, the digit row, the net and the catch effects.
template<class Variant>
void AddCatchPrefabs(UiSceneWriter& writer, int32_t material)
{
    using Coin = Fishing::CoinPieceClassOf<Variant>;
    using Popup = Fishing::ScorePopupClassOf<Variant>;
    using Digits = Fishing::DigitsClassOf<Variant>;
    using Net = Fishing::HitNetClassOf<Variant>;
    using Effect = Fishing::CatchEffectClassOf<Variant>;
    // The number in the name is the coin's worth, and FishingPrefabNames lists it as "coin1". It
    // is a widget and not a world sprite, so its instances have to be placed under a canvas.
    writer.AddGameObject(Numbered(Coin::kPrefabPrefix, 1), "", kWidget, {SpriteImage(kCoinSprite), Behave<Coin>()},
                         CentredShown({0, 0, 40, 40}, false));
    for (int32_t number = 1; number <= 2; ++number)
    {
        // The two popups differ in number and background colour alone; both are bound to their own
        // "Amount" text.
        const std::string name = Numbered(Popup::kPrefabPrefix, number);
        writer.AddGameObject(name, "", kWidget,
                             {number == 1 ? ColouredImage(0.6f, 0.4f, 0.05f) : ColouredImage(0.15f, 0.45f, 0.2f),
                              Behave<Popup>(nullptr, [name](Popup& popup, UiWriting& writing) {
                                  UiWriting::StoreReference(popup, "amountLabel", writing.BehaviourOf<ui::Text>(name + "/Amount"));
                              })},
                             CentredShown({0, 0, 150, 44}, false));
        writer.AddGameObject("Amount", name, kWidget, {TextOf("0", 28, ScriptColor(1, 0.95f, 0.5f))}, Centred({0, 0, 140, 40}));
    }
    // The digit row consists of a root, a layout row and one hidden digit image. The root's
    // behaviour gets the digit as its template, and copies placed in the row are lined up by the
    // layout group.
    const std::string digits = Digits::kPrefabName;
    writer.AddGameObject(digits, "", kRect,
                         {Behave<Digits>(nullptr, [digits](Digits& row, UiWriting& writing) {
                             UiWriting::StoreReference(row, "DigitTemplate", writing.BehaviourOf<ui::Image>(digits + "/Row/Digit"));
                         })},
                         CentredShown({0, 0, 200, 48}, false));
    writer.AddGameObject("Row", digits, kRect,
                         {Behave<ui::HorizontalLayoutGroup>([](ui::HorizontalLayoutGroup& group, UiWriting&) {
                             // Without forced expansion the digits stay close together around the
                             // middle, however many there are, and are not spread over the 200
                             // pixels of the row.
                             group.set_childForceExpandWidth(false);
                             group.set_childForceExpandHeight(false);
                             group.set_childAlignment(KolviEngine::TextAnchor::MiddleCenter);
                         })},
                         Centred({0, 0, 200, 48}));
    // Digit 0 is the one digit sprite in the bundle and gives the template a picture to begin
    // with. The ten pictures for showing an amount are in the list that AddScene fills on the
    // table's view. Being inactive, the template takes no place in the row.
    writer.AddGameObject("Digit", digits + "/Row", kWidget, {SpriteImage(DigitSprite(0))}, CentredShown({0, 0, 32, 44}, false));
    // The net's picture is a child, so the behaviour on the root can turn and scale the root while
    // the picture keeps a turn of its own.
    const std::string net = Net::kPrefabName;
    writer.AddGameObject(net, "", kBareObject,
                         {Behave<Net>(nullptr, [net](Net&, UiWriting& writing) { SetSprites(writing, {{net + "/Body", kNetSprite}}); })},
                         PosedShown(Vector3f(0, 0, 0), {}, Vector3f(1, 1, 1), false));
    writer.AddGameObject("Body", net, kDrawnSprite, {}, [material](Kolvi::GameObject& object) {
        // SpritePart gives back a function that sets the object up, which is called here at once
        // so that the second variant's turn can be applied after it.
        SpritePart(material, kEffectOrder, Vector3f(0, 0, 0))(object);
        // The second variant turns its net about y; the picture is turned back to face the camera.
        if constexpr (std::is_same_v<Variant, SecondVariant>)
            object.QueryTransform()->SetLocalEulerAngles(Vector3f(0, 90, 0));
    });
    // An effect needs no parts beyond a sprite and its behaviour, so the shared one-sprite prefab
    // writer is enough.
    for (int32_t number = 1; number <= kCatchEffects; ++number)
        AddSpritePrefab<Effect>(writer, Numbered(Effect::kPrefabPrefix, number), EffectSprite(number), material, kEffectOrder);
}

// --- The tide formations: their parts only, the fish are made on them.

using GameHall::Tweens::SlideTween;
// The types run from 0 to 4. FishingPrefabNames loops to this count, but AddTidePrefabs calls a
// writer for each type by hand, so a new type needs both.
constexpr int32_t kTideTypes = 5;
// The school crosses in the tide's 40 s; the rings and rosettes slide in and settle before the
// rosettes' first group leaves (18 s).
constexpr float kSchoolSlideSeconds = 40;
// Four seconds less than the 18 after which the first group leaves, so the anchors are at rest by
// then.
constexpr float kSettleSeconds = 14;

// Used for writing the prefabs, for the paths in them and for the list of names, so the three
// agree.
std::string TidePrefab(int32_t type) { return Numbered("tide", type); }

// A bare part under the prefab; with `slideTo`, its `SlideTween` from where it stands to there.
void AddTidePart(UiSceneWriter& writer, const std::string& prefab, const std::string& name, Vector3f at,
                 std::optional<Vector3f> slideTo = std::nullopt, Vector3f euler = {})
{
    // Left empty when there is no slide, so such a part is a bare transform that stays where it is
    // put.
    std::vector<UiBehaviour> parts;
    if (slideTo)
        parts.push_back(Behave<SlideTween>([end = *slideTo](SlideTween& slide, UiWriting&) {
            // The slide starts when the part becomes active in the scene, that is, when an
            // instance of the hidden prefab is shown. OutQuad moves fast at first and slows toward
            // the end, so a part comes gently to rest. The end is copied into the function because
            // that runs after this call's arguments may be gone.
            slide.playMode = SlideTween::kPlayOnEnable;
            slide.duration = kSettleSeconds;
            slide.ease = int32_t(Tweening::Ease::OutQuad);
            slide.endPosition = KolviEngine::Vector3(end.x, end.y, end.z);
        }));
    writer.AddGameObject(name, prefab, kBareObject, std::move(parts), Posed(at, euler));
}

// The school's 232 slots: the grid places nearest the centre of a wide oval, named row by row.
std::vector<Vector3f> SchoolSlotPlaces(int32_t count)
{
    // Builds a grid of 19 rows by 29 columns, 551 places, with the odd columns raised by half a
    // row so that neighbours are staggered. The count asked for must not exceed 551: the resize
    // below would otherwise add places that are not on the grid.
    constexpr float across = 0.55f;
    constexpr float down = 0.4f;
    std::vector<Vector3f> places;
    for (int32_t row = -9; row <= 9; ++row)
        for (int32_t column = -14; column <= 14; ++column)
            places.emplace_back(float(column) * across, float(row) * down + (column % 2 == 0 ? 0 : down / 2), 0);
    // Ranks a place by x² / 4 + y², which makes the oval twice as wide as it is high. The place at
    // (1.1, 0) gives about 0.30 and the one at (0, 0.4) gives 0.16, so the second is taken first.
    const auto reach = [](const Vector3f& at) { return at.x * at.x / 4.0f + at.y * at.y; };
    // Many places tie because the oval is symmetric. A stable sort keeps ties in the order of the
    // loops, so the same places are chosen each time the content is written.
    std::stable_sort(places.begin(), places.end(), [&](const Vector3f& a, const Vector3f& b) { return reach(a) < reach(b); });
    places.resize(size_t(count));
    // After the nearest places are chosen they are put in reading order, top row first and from
    // left to right. Comparing y for equality works because places of one row with the same
    // stagger get their y from the same sum.
    std::stable_sort(places.begin(), places.end(), [](const Vector3f& a, const Vector3f& b) { return a.y != b.y ? a.y > b.y : a.x < b.x; });
    return places;
}

// Type 0. The prefab's own slide carries it across (the school writes its ends). First variant:
// the slots and, trailing the school, the six big fish's anchors; both turned about y so the fish
// head the way the school goes. Second variant: the large ring's pivot and the centre ring's at the
// middle, four small rings inside the large one.
template<class Variant>
void AddSchoolPrefab(UiSceneWriter& writer, const std::function<void(Kolvi::GameObject&)>& hidden)
{
    using School = Fishing::SchoolTideClassOf<Variant>;
    using Layout = Fishing::SchoolTideOf<Variant>;
    // The school is type 0, and its root carries two behaviours: the slide and the formation that
    // steers it.
    const std::string school = TidePrefab(0);
    writer.AddGameObject(school, "",
                         kBareObject,
                         {Behave<SlideTween>([](SlideTween& slide, UiWriting&) {
                              // Mode and duration are all that is set here. The formation writes
                              // the slide's ends, so it has to do that before the slide begins to
                              // play.
                              slide.playMode = SlideTween::kPlayOnEnable;
                              slide.duration = kSchoolSlideSeconds;
                          }),
                          Behave<School>(nullptr,
                                         [school](School& formation, UiWriting& writing) {
                                             // The slide is on the same object as the formation,
                                             // hence the prefab's own path without a child.
                                             UiWriting::StoreReference(formation, "slide", writing.BehaviourOf<SlideTween>(school));
                                             // Anchors and pivots count from 1, in the names and
                                             // in the accessors alike. `if constexpr` keeps the
                                             // branch for the other variant out of the
                                             // instantiation, so Anchor is asked of the first
                                             // variant's formation and Pivot of the second's.
                                             for (int32_t number = 1; number <= Layout::kAnchors; ++number)
                                             {
                                                 if constexpr (std::is_same_v<Variant, FirstVariant>)
                                                     formation.Anchor(number) = writing.TransformOf(school + "/" + Numbered("Anchor", number));
                                                 else
                                                     formation.Pivot(number) = writing.TransformOf(school + "/" + Numbered("Pivot", number));
                                             }
                                             // The slots hang under a parent of their own, and one
                                             // reference to that parent stands for them all.
                                             if constexpr (std::is_same_v<Variant, FirstVariant>)
                                                 formation.slotRoot = writing.TransformOf(school + "/Slots");
                                         })},
                         hidden);
    if constexpr (std::is_same_v<Variant, FirstVariant>)
    {
        // Half a turn about y, for the slots' parent and the anchors alike. It also flips the
        // local x axis, which the slot places below have to allow for.
        const Vector3f turned(0, 180, 0);
        AddTidePart(writer, school, "Slots", {0, 0, 0}, std::nullopt, turned);
        const std::vector<Vector3f> slots = SchoolSlotPlaces(Layout::kSlots);
        // A slot's number is its index in reading order, starting at 0. A place at x = 1.1 is
        // written at -1.1, and the parent's half turn brings it back to 1.1 as seen on the table.
        for (size_t i = 0; i < slots.size(); ++i)
            // Under the turned root: the oval's places mirrored, so the names still run left to right.
            AddTidePart(writer, school + "/Slots", Numbered(Fishing::FishClassOf<Variant>::kPrefabPrefix, int32_t(i)),
                        {-slots[i].x, slots[i].y, 0});
        // Two columns of three: anchors 1 to 3 at x = 9.5 and 4 to 6 at 13, with y going -2.6, 0,
        // 2.6 in each. Anchor 5 has (5 - 1) % 3 - 1 = 0 and so stands at (13, 0).
        for (int32_t number = 1; number <= Layout::kAnchors; ++number)
            AddTidePart(writer, school, Numbered("Anchor", number),
                        {number <= 3 ? 9.5f : 13.0f, 2.6f * float((number - 1) % 3 - 1), 0}, std::nullopt, turned);
    }
    else
    {
        // Offset of the four small rings along both axes, which puts them on the diagonals about
        // 2.47 units from the middle.
        constexpr float inside = 1.75f;
        // Pivots 1 and 2 share the middle; 3 to 6 are upper left, lower right, lower left and
        // upper right. The loop runs to kAnchors and indexes this array by number less one, so it
        // needs a place for each pivot.
        const Vector3f pivots[] = {{0, 0, 0}, {0, 0, 0}, {-inside, inside, 0}, {inside, -inside, 0}, {-inside, -inside, 0}, {inside, inside, 0}};
        for (int32_t number = 1; number <= Layout::kAnchors; ++number)
            AddTidePart(writer, school, Numbered("Pivot", number), pivots[number - 1]);
    }
}

// A named part of a formation prefab: the formation's field that refers to it, its place and
// turn, and where its own slide takes it (none: it stays).
template<class Formation>
struct TidePartPlace
{
    // A pointer to the formation's member, so that one table row can name both the part and the
    // field it is bound to. The compiler checks the field, unlike the fields named by strings
    // elsewhere.
    sr::Ref<KolviEngine::Transform> Formation::*field;
    const char* name;
    Vector3f at;
    Vector3f euler = {};
    std::optional<Vector3f> slideTo = std::nullopt;
};

// The prefab of the formation with its parts at the root, each bound to its field.
template<class Formation, size_t count>
void AddPartsPrefab(UiSceneWriter& writer, const std::function<void(Kolvi::GameObject&)>& hidden, int32_t type,
                    const std::array<TidePartPlace<Formation>, count>& parts)
{
    // The table of parts is walked twice: in the link function to bind the fields, and below to
    // write the objects. Both take the name from the same row, so a path cannot differ from the
    // object it means.
    const std::string prefab = TidePrefab(type);
    writer.AddGameObject(prefab, "", kBareObject,
                         {Behave<Formation>(nullptr,
                                            [prefab, parts](Formation& formation, UiWriting& writing) {
                                                // The link function holds its own copy of the table,
                                                // since the caller's is a temporary. The names in it
                                                // are pointers, which is fine for the string
                                                // literals the callers pass.
                                                for (const TidePartPlace<Formation>& part : parts)
                                                    formation.*part.field = writing.TransformOf(prefab + "/" + part.name);
                                            })},
                         hidden);
    for (const TidePartPlace<Formation>& part : parts)
        AddTidePart(writer, prefab, part.name, part.at, part.slideTo, part.euler);
}

// Type 1: the two line parents off either side, turned so the lines head across the water (line
// 1's fish are turned half round in their parent, line 2's not), and the parade's two curves over
// the upper and the lower half.
template<class Variant>
void AddParadePrefab(UiSceneWriter& writer, const std::function<void(Kolvi::GameObject&)>& hidden)
{
    using Parade = Fishing::ParadeTideOf<Variant>;
    const Vector3f across(0, 90, 0);
    // The count is given by hand and has to equal the number of rows. An array accepts fewer rows
    // and fills the rest with empty ones, whose field and name are null. Curve A dips from y = 2.6
    // to 1.2 in the middle; curve B mirrors it below from right to left, and the parade's parent
    // stands at the point opposite its start.
    AddPartsPrefab<Fishing::ParadeTideClassOf<Variant>, 8>(
        writer, hidden, 1,
        {{{&Parade::lineParent1, "Line1", {7.8f, 0, 0}, across},
          {&Parade::lineParent2, "Line2", {-7.8f, 0, 0}, across},
          {&Parade::curveAStart, "CurveAStart", {-8.5f, 2.6f, 0}},
          {&Parade::curveAMiddle, "CurveAMiddle", {0, 1.2f, 0}},
          {&Parade::curveAEnd, "CurveAEnd", {8.5f, 2.6f, 0}},
          {&Parade::curveBStart, "CurveBStart", {8.5f, -2.6f, 0}},
          {&Parade::curveBMiddle, "CurveBMiddle", {0, -1.2f, 0}},
          {&Parade::paradeParent, "Parade", {-8.5f, -2.6f, 0}}}});
}

// Type 2: pivot A comes in from the right and B from the left, each group heading the way it came.
template<class Variant>
void AddRingGroupPrefab(UiSceneWriter& writer, const std::function<void(Kolvi::GameObject&)>& hidden)
{
    using Rings = Fishing::RingGroupTideOf<Variant>;
    // Each pivot travels 7.9 units, from 11.5 to 3.6 on its own side. At rest they are 7.2 apart,
    // which is the room that two groups have around their centres.
    AddPartsPrefab<Fishing::RingGroupTideClassOf<Variant>, 2>(
        writer, hidden, 2,
        {{{&Rings::pivotA, "PivotA", {11.5f, 0, 0}, {}, Vector3f(3.6f, 0, 0)},
          {&Rings::pivotB, "PivotB", {-11.5f, 0, 0}, {}, Vector3f(-3.6f, 0, 0)}}});
}

// Type 3: the centre and the four sides (left, top, right, bottom), each with the waypoint of
// every track: the tracks run side by side at the sides and bend apart through the centre.
template<class Variant>
void AddTrackPrefab(UiSceneWriter& writer, const std::function<void(Kolvi::GameObject&)>& hidden)
{
    using Tracks = Fishing::TrackTideClassOf<Variant>;
    using Layout = Fishing::TrackTideOf<Variant>;
    // Unlike the other formations this one nests its parts: the prefab, a holder, five anchors,
    // and four waypoints under each anchor.
    const std::string tracks = TidePrefab(3);
    const std::string holder = tracks + "/Holder";
    const char* const names[] = {"Centre", "Side1", "Side2", "Side3", "Side4"};
    writer.AddGameObject(tracks, "", kBareObject,
                         {Behave<Tracks>(nullptr,
                                         [holder, names](Tracks& formation, UiWriting& writing) {
                                             // The order here must be that of `names`, and
                                             // `places` below follows it too: the three arrays are
                                             // matched by index, with the centre at 0.
                                             sr::Ref<KolviEngine::Transform>* anchors[] = {&formation.centreAnchor, &formation.sideAnchor1,
                                                                                           &formation.sideAnchor2, &formation.sideAnchor3,
                                                                                           &formation.sideAnchor4};
                                             for (size_t a = 0; a < std::size(anchors); ++a)
                                                 *anchors[a] = writing.TransformOf(holder + "/" + names[a]);
                                         })},
                         hidden);
    AddTidePart(writer, tracks, "Holder", {0, 0, 0});
    const Vector3f places[] = {{0, 0, 0}, {-8.5f, 0, 0}, {0, 5, 0}, {8.5f, 0, 0}, {0, -5, 0}};
    for (size_t a = 0; a < std::size(places); ++a)
    {
        AddTidePart(writer, holder, names[a], places[a]);
        // An anchor gets a waypoint for all four tracks, although a track crosses between two
        // opposite sides. The name is the layout's prefix and the track's number, counted from 1.
        for (int32_t track = 1; track <= 4; ++track)
        {
            // Tracks 1 and 2 cross from left to right, 3 and 4 from top to bottom.
            const bool acrossTrack = track <= 2;
            // At the centre the offset is -1.5 for the odd tracks and 1.5 for the even ones. At a
            // side the four are spread evenly at -1.8, -0.6, 0.6 and 1.8. Track 1 thus goes from
            // (-8.5, -1.8) through (0, -1.5) to (8.5, -1.8).
            const float apart = a == 0 ? (track % 2 == 1 ? -1.5f : 1.5f) : 1.2f * (float(track) - 2.5f);
            // The tracks are spread at right angles to the way they run. The left and right sides
            // have an x other than 0 and spread along y, the top and bottom along x. The centre's
            // x is 0 for both directions, so there the track itself decides.
            const bool alongY = a == 0 ? acrossTrack : places[a].x != 0;
            AddTidePart(writer, holder + "/" + names[a], Layout::kWaypointPrefix + std::to_string(track),
                        alongY ? Vector3f(0, apart, 0) : Vector3f(apart, 0, 0));
        }
    }
}

// Type 4: the rosettes' anchors slide in from either side and settle before their groups leave.
template<class Variant>
void AddRosettePrefab(UiSceneWriter& writer, const std::function<void(Kolvi::GameObject&)>& hidden)
{
    using Rosettes = Fishing::FishTideFormationOf<Variant>;
    // Anchor A comes from the left here and B from the right, the opposite of the ring groups'
    // pivots. They cover 7.4 units in the common settling time.
    AddPartsPrefab<Fishing::FishTideFormationClassOf<Variant>, 2>(
        writer, hidden, 4,
        {{{&Rosettes::anchorA, "AnchorA", {-11, 0, 0}, {}, Vector3f(-3.6f, 0, 0)},
          {&Rosettes::anchorB, "AnchorB", {11, 0, 0}, {}, Vector3f(3.6f, 0, 0)}}});
}

// Adds the classes of the slide and the five formations, then writes one prefab for each type from
// 0 to 4.
template<class Variant>
void AddTidePrefabs(UiSceneWriter& writer)
{
    writer.AddScripts({&SlideTween::Class(), &Fishing::SchoolTideClassOf<Variant>::Class(), &Fishing::ParadeTideClassOf<Variant>::Class(),
                       &Fishing::RingGroupTideClassOf<Variant>::Class(), &Fishing::TrackTideClassOf<Variant>::Class(),
                       &Fishing::FishTideFormationClassOf<Variant>::Class()});
    // All five prefabs start inactive at the origin. That matters for the slides: they play on
    // enable, so an instance has to be shown for them to start.
    const std::function<void(Kolvi::GameObject&)> hidden = PosedShown(Vector3f(0, 0, 0), {}, Vector3f(1, 1, 1), false);
    AddSchoolPrefab<Variant>(writer, hidden);
    AddParadePrefab<Variant>(writer, hidden);
    AddRingGroupPrefab<Variant>(writer, hidden);
    AddTrackPrefab<Variant>(writer, hidden);
    AddRosettePrefab<Variant>(writer, hidden);
}

// Fills the bundle for one variant and returns an empty string, or the font's error. Classes and
// art come first, then the prefabs that refer to them by name, then the clips, and the listing
// last.
template<class Variant>
std::string AddBundle(BundleDescription& bundle)
{
    // Checked before the writer is made, so on a font error the bundle is left as it was.
    if (const std::string& error = PlaceholderFont::Shared().FontError(); !error.empty())
        return error;
    UiSceneWriter writer(bundle);
    // The classes of the behaviours in the prefabs below, apart from those of the management panel
    // and the tides, which their own functions add. A new behaviour in a prefab has to be added to
    // one of these lists.
    writer.AddScripts({&Fishing::FishClassOf<Variant>::Class(), &Fishing::CannonClassOf<Variant>::Class(),
                       &Fishing::BulletClassOf<Variant>::Class(), &GameCore::BlinkEffect::Class(), &ui::Image::Class(),
                       &ui::Text::Class(), &ui::HorizontalLayoutGroup::Class(), &Fishing::CoinPieceClassOf<Variant>::Class(),
                       &Fishing::ScorePopupClassOf<Variant>::Class(), &Fishing::DigitsClassOf<Variant>::Class(),
                       &Fishing::HitNetClassOf<Variant>::Class(), &Fishing::CatchEffectClassOf<Variant>::Class(),
                       &Fishing::SettlementClassOf<Variant>::Class(), &ui::Button::Class(), &ui::CanvasScaler::Class(),
                       &ui::GraphicRaycaster::Class()});
    // Collects the names for the listing at the end, in the order the sprites are added.
    std::vector<std::string> sprites;
    // Adds a sprite and notes its name in one step, so none of those added through it can be left
    // off the list. The art is moved, not copied; the border defaults to none.
    const auto addSprite = [&](const std::string& name, DrawnTexture art, const Vector4f& border = Vector4f(0, 0, 0, 0)) {
        writer.AddSprite(name, std::move(art), border);
        sprites.push_back(name);
    };
    // The fish's transparent margin is its sprite's border, which the hit box leaves out.
    constexpr float margin = float(kFishArtMargin);
    // The same width function gives the size of the art here and the places of the markers in
    // AddFishPrefab, so the two change together.
    for (int32_t kind = 0; kind < KindCount<Variant>(); ++kind)
        addSprite(FishSprite(kind), FishArt(kind, FishArtWidth(kind), FishArtHeight(kind)), Vector4f(margin, margin, margin, margin));
    for (int32_t number = 1; number <= kWaterScenes; ++number)
        addSprite(WaterSprite(number), WaterArt(number));
    addSprite(kClearSprite, Canvas(2, 2, ColorRGBA32(0, 0, 0, 0)));
    addSprite(kWipeSprite, Canvas(32, 32, ColorRGBA32(200, 230, 255, 110)));
    for (const int32_t kind : kShotKinds)
        addSprite(CannonSprite(kind), CannonArt(kind));
    for (const int32_t kind : kBulletKinds)
        addSprite(BulletSprite(kind), BulletArt(kind));
    // The coin is drawn as the chip of worth 1, in line with its prefab's number.
    addSprite(kCoinSprite, ChipArt(1));
    // The digit row's template needs just this one; the scene adds all ten digits for the view.
    addSprite(DigitSprite(0), DigitArt(0));
    addSprite(kNetSprite, NetArt());
    for (int32_t number = 1; number <= kCatchEffects; ++number)
        addSprite(EffectSprite(number), EffectArt(number));
    // Has to come before the listing, since it appends to `sprites`, and before the management
    // prefab, whose fields use the art it adds.
    AddManagementBundleParts<Variant>(writer, sprites);
    writer.AddFont();

    // The sprites' material is the built-in default one. It is referred to in the engine's
    // resource file and not written into the bundle, and the returned index is handed to every
    // world sprite below.
    const int32_t material = bundle.ReferToObjectInFile(BuiltinResources::kResourcePath,
                                                        GetListedResourceIdentifier(kClassID_Material, "Sprites-Default.mat"));
    for (int32_t kind = 0; kind < KindCount<Variant>(); ++kind)
        AddFishPrefab<Variant>(writer, material, kind);
    for (int32_t number = 1; number <= kWaterScenes; ++number)
        AddScenePrefab<Variant>(writer, material, number);
    for (const int32_t kind : kShotKinds)
        AddCannonPrefab<Variant>(writer, material, kind);
    for (const int32_t kind : kBulletKinds)
        AddSpritePrefab<Fishing::BulletClassOf<Variant>>(writer, Numbered(Fishing::BulletClassOf<Variant>::kPrefabPrefix, kind),
                                                         BulletSprite(kind), material, kBulletOrder);
    // From here on each call writes a whole family of prefabs. The world sprites among them need
    // the material; the settlement and management panels are canvases and do without it.
    AddCatchPrefabs<Variant>(writer, material);
    AddSettlementPrefab<Variant>(writer);
    AddManagementPrefab<Variant>(writer);
    AddTidePrefabs<Variant>(writer);
    const std::vector<std::string>& clips = FishingClipNames();
    // The clip's position in the list picks its tone, so clips differ in sound, and reordering
    // FishingClipNames changes which tone a clip gets.
    for (size_t i = 0; i < clips.size(); ++i)
        writer.AddAudioClip(clips[i], ClipTone(int32_t(i), 0.3f));
    // Last, when the prefabs, sprites and clips it names have been written. The variant is turned
    // back into its game's id here, because the names depend on that game's count of kinds.
    writer.ListInBundle(FishingPrefabNames(std::is_same_v<Variant, FirstVariant> ? kFishingGameId : kSecondFishingGameId),
                        sprites, clips);
    return "";
}

// --- The table scene.

constexpr const char* kHud = "FishHud";
// Down the right edge, the first three toggles; then down the left edge.
constexpr const char* kButtons[][2] = {{"Lock", "Lock"},         {"Fast", "Fast"},        {"Auto", "Auto"},
                                       {"LevelUp", "Level +"},   {"LevelDown", "Level -"}, {"Leave", "Leave"},
                                       {"Settings", "Settings"}, {"Help", "Help"},         {"ExitInfo", "Exit ?"}};
// The first six entries stand on the right and the remaining three on the left. AddHud and
// AddManagementOpener both split the table at this number.
constexpr size_t kRightButtons = 6;
// These paths repeat the names that AddPanels and AddNoticeBar write under kHud. The view and the
// controls find the objects through them, so a renamed panel has to be renamed here too.
constexpr const char* kSettingsPanel = "FishHud/SettingsPanel";
constexpr const char* kHelpPanel = "FishHud/HelpPanel";
constexpr const char* kExitHint = "FishHud/ExitHint";
constexpr const char* kNoticeBar = "FishHud/NoticeBar";
// Name of the closing button in each of the three panels; the controls reach it as the panel's
// path followed by this name.
constexpr const char* kClose = "Close";
// The notice scrolls through a window of the view's lead wide, from its right edge.
constexpr float kNoticeWindow = Fishing::FishTableView::kNoticeLead;

// A panel over the table, hidden until its button shows it, with a title and a closing button.
std::string AddPanel(UiSceneWriter& writer, const char* name, const char* title, CentredRect box)
{
    // Hidden from the start, so the table opens without a panel in front of it.
    const std::string panel = writer.AddGameObject(name, kHud, kWidget, {ColouredImage(0.06f, 0.12f, 0.24f)}, [box](Kolvi::GameObject& object) {
        PlaceCentred(object, box);
        object.SetActive(false);
    });
    // Title and button are placed from the box's height: in a panel 300 high the title is at y =
    // 120 and the button at -110.
    writer.AddGameObject("Title", panel, kWidget, {TextOf(title, 28, ScriptColor(1, 0.85f, 0.3f))}, Centred({0, box.height / 2 - 30, 300, 40}));
    AddButton(writer, panel, kClose, "Close", {0, -box.height / 2 + 40, 140, 52}, false);
    return panel;
}

// Writes the sound, help and leaving panels. They are written after the buttons and so lie on top
// of them when shown.
void AddPanels(UiSceneWriter& writer)
{
    const std::string settings = AddPanel(writer, "SettingsPanel", "Sound", {0, 0, 520, 300});
    writer.AddGameObject("EffectLabel", settings, kWidget, {TextOf("Effects", 22)}, Centred({-170, 50, 140, 32}));
    // The view looks this slider up by the name "Effects" and the other one by "Music"; the texts
    // beside them are not bound to anything.
    AddSlider(writer, settings, "Effects", {60, 50, 280, 20});
    writer.AddGameObject("MusicLabel", settings, kWidget, {TextOf("Music", 22)}, Centred({-170, -20, 140, 32}));
    AddSlider(writer, settings, "Music", {60, -20, 280, 20});
    const std::string help = AddPanel(writer, "HelpPanel", "Help", {0, 0, 640, 360});
    writer.AddGameObject("Text", help, kWidget,
                         {TextOf("Tap the water to fire toward it. Each shot costs the cannon's level.\n"
                                 "Level + and Level - change it. Lock aims at the fish you tap,\n"
                                 "Fast fires twice as often, Auto fires on its own while fish swim.",
                                 20)},
                         Centred({0, 10, 600, 200}));
    const std::string exit = AddPanel(writer, "ExitHint", "Leaving", {0, 0, 520, 240});
    writer.AddGameObject("Text", exit, kWidget, {TextOf("Press Leave to go back to the hall.", 22)}, Centred({0, 10, 480, 60}));
}

// The notice bar along the top: a strip from the bar's point to the window's width, the line
// scrolled across it by its tween from the right edge. Hidden until a notice comes.
void AddNoticeBar(UiSceneWriter& writer)
{
    // The bar itself has no size and marks the left end of the window, half a window left of the
    // middle. Its children therefore measure x from 0 at the left end to kNoticeWindow at the
    // right.
    const std::string bar = writer.AddGameObject("NoticeBar", kHud, kRect, {}, [](Kolvi::GameObject& object) {
        PlaceCentred(object, {-kNoticeWindow / 2, 355, 0, 0});
        object.SetActive(false);
    });
    writer.AddGameObject("Strip", bar, kWidget, {ColouredImage(0.05f, 0.05f, 0.1f)}, Centred({kNoticeWindow / 2, 0, kNoticeWindow, 36}));
    // The link function is set on the finished text behaviour, since the alignment and overflow
    // are changed on the text's own font settings and not through TextOf. The cast holds because
    // TextOf made a ui::Text.
    UiBehaviour line = TextOf("", 22, ScriptColor(1, 0.9f, 0.5f));
    line.link = [](sr::Object& instance, UiWriting&) {
        auto& text = static_cast<ui::Text&>(instance);
        // Read from its left edge and never wrapped, so its preferred width is the line's.
        text.GetFontSettings()->m_Alignment = KolviEngine::TextAnchor::MiddleLeft;
        // The line may run past its 1200 pixels; with wrapping it would break into a second row
        // and its preferred width would no longer be the length to scroll.
        text.GetFontSettings()->m_HorizontalOverflow = KolviEngine::HorizontalOverflowMode::Overflow;
    };
    writer.AddGameObject("Line", bar, kWidget, {std::move(line), Behave<GameHall::Tweens::UiTween>()}, [](Kolvi::GameObject& object) {
        // The box is placed first and its pivot moved to the left edge afterward. The position
        // stays and now means that edge, so the line starts exactly at the window's right end and
        // enters as it is scrolled left.
        PlaceCentred(object, {kNoticeWindow, 0, 1200, 36});
        static_cast<UI::RectTransform&>(*object.QueryTransform()).SetPivot(Vector2f(0, 0.5f));
    });
}

// The management panel's opener: on the left edge under the other buttons, for every seated
// player (the server's rights decide what the panel lets one change).
constexpr const char* kManagementOpener = "Manage";
// A separate function with its own name constant: the opener is not in kButtons, so the table and
// the list of fields matched to it stay as they are.
void AddManagementOpener(UiSceneWriter& writer)
{
    // The row number is the count of buttons already on the left: 9 - 6 = 3 gives y = 200 - 210 =
    // -10, one step under the third at 60. A button added to the left side moves the opener down
    // by itself.
    AddButton(writer, kHud, kManagementOpener, "Manage", {-650, 200 - 70 * float(std::size(kButtons) - kRightButtons), 120, 56}, false);
}

// Called from the link function of the controls, and kept beside the opener so that its name and
// its binding are changed together.
void BindManagementOpener(sr::Object& controls, UiWriting& writing)
{
    UiWriting::StoreReference(controls, "managementButton", writing.BehaviourOf<ui::Button>(std::string(kHud) + "/" + kManagementOpener));
}

// Writes the canvas with the buttons, hints, notice bar and panels. Everything that pops up is
// written inactive and is shown by the view it is bound to or by the controls.
void AddHud(UiSceneWriter& writer)
{
    // Sorting order 5, below the management panel at 7 and the settlement at 8, so those cover the
    // buttons.
    HallContent::AddHallCanvas(writer, kHud, {}, 5);
    for (size_t i = 0; i < std::size(kButtons); ++i)
    {
        // Rows are counted anew on the left: "LevelUp", index 3, is on the right at y = -10, while
        // "Settings", index 6, is on the left in row 0 at 200. The first three get the "On" mark,
        // which the view looks up as "Lock/On", "Fast/On" and "Auto/On".
        const bool right = i < kRightButtons;
        const float row = float(right ? i : i - kRightButtons);
        AddButton(writer, kHud, kButtons[i][0], kButtons[i][1], {right ? 650.0f : -650.0f, 200 - 70 * row, 120, 56}, i < 3);
    }
    writer.AddGameObject("LockHint", kHud, kWidget, {TextOf("Tap a fish to lock it", 24)}, [](Kolvi::GameObject& object) {
        PlaceCentred(object, {0, 300, 600, 40});
        object.SetActive(false);
    });
    // Key 9's flag object.
    writer.AddGameObject("Flag", kHud, kWidget, {TextOf("Flag", 22, ScriptColor(1, 0.85f, 0.3f))}, [](Kolvi::GameObject& object) {
        PlaceCentred(object, {-640, 360, 120, 36});
        object.SetActive(false);
    });
    // Written before the panels, so an open panel is drawn over the notice where they meet.
    AddNoticeBar(writer);
    AddPanels(writer);
    AddManagementOpener(writer);
}

// Used by AddSeat for its links and by the controls for the list of seats, so both mean the same
// object.
std::string SeatPath(int32_t viewChair) { return "FishTableView/" + Numbered("Seat", viewChair); }

// Writes one seat as a small canvas in the world, with the cannon's mount, the labels, the marks
// and the lock preview under it. The seat's behaviour gets its references by path; the marks and
// the preview have names taken from the seat's class and are not bound here.
template<class Variant>
void AddSeat(UiSceneWriter& writer, int32_t viewChair)
{
    using SeatType = Fishing::SeatClassOf<Variant>;
    const std::string path = SeatPath(viewChair);
    // Chairs 0, 1 and 2 stand along the top at x = 4.5, 0 and -4.5, and 3, 4 and 5 along the
    // bottom at -4.5, 0 and 4.5. Chair 0 is thus across from 5, 1 from 4 and 2 from 3.
    const bool top = viewChair < 3;
    // View chairs 0 to 2 face their opposites 3 to 5 across the table.
    const float x = top ? kSeatX * float(1 - viewChair) : kSeatX * float(viewChair - 4);
    writer.AddGameObject(Numbered("Seat", viewChair), "FishTableView", {"RectTransform", "Canvas"},
                         {Behave<SeatType>(nullptr,
                                           [path](SeatType& seat, UiWriting& writing) {
                                               seat.CannonMount = writing.TransformOf(path + "/Mount");
                                               UiWriting::StoreReference(seat, "CoinsLabel", writing.BehaviourOf<ui::Text>(path + "/Coins"));
                                               UiWriting::StoreReference(seat, "NameLabel", writing.BehaviourOf<ui::Text>(path + "/Name"));
                                               UiWriting::StoreReference(seat, "LevelLabel", writing.BehaviourOf<ui::Text>(path + "/Level"));
                                               // The popup's objects are written under the same
                                               // condition further down; the two conditions have to
                                               // stay alike, or this lookup would ask for objects
                                               // that are not there.
                                               if constexpr (std::is_same_v<Variant, FirstVariant>)
                                               {
                                                   UiWriting::StoreReference(seat, "WinPopup", writing.RectTransformOf(path + "/WinPopup"));
                                                   UiWriting::StoreReference(seat, "WinPopupLabel",
                                                                             writing.BehaviourOf<ui::Text>(path + "/WinPopup/Amount"));
                                               }
                                           })},
                         [x, top](Kolvi::GameObject& object) {
                             ::Canvas& canvas = *object.QueryComponent<::Canvas>();
                             // In world space the canvas lies among the sprites at the seat's
                             // place and is sized by its own rectangle and scale: 360 by 110
                             // pixels at 0.01 give 3.6 by 1.1 units.
                             canvas.SetRenderMode(::Canvas::kRenderModeWorldSpace);
                             auto& rect = static_cast<UI::RectTransform&>(*object.QueryTransform());
                             rect.SetSizeDelta(Vector2f(360, 110));
                             // Shown: the controls' binder takes the seat and hides it until its player sits.
                             PosedShown(Vector3f(x, top ? kSeatY : -kSeatY, kSeatDepth), Vector3f(0, 0, top ? 180.0f : 0.0f),
                                   Vector3f(kSeatScale, kSeatScale, 1))(object);
                         });
    // The mount undoes the canvas's scale and turn: a cannon is as large as its art and turns
    // itself toward the middle on a mirrored seat.
    writer.AddGameObject("Mount", path, kRect, {}, [top](Kolvi::GameObject& object) {
        // Twenty pixels toward the screen's edge, on the top seats as well because the whole seat
        // is turned there. The mounts thus stand at y = -3.65 and 3.65. The scale of 100 times the
        // seat's 0.01 gives 1, and on top the two half turns add up to a full one.
        PlaceCentred(object, {0, -20, 10, 10});
        object.QueryTransform()->SetLocalScale(Vector3f(kPixelsPerUnit, kPixelsPerUnit, 1));
        object.QueryTransform()->SetLocalEulerAngles(Vector3f(0, 0, top ? 180.0f : 0.0f));
    });
    writer.AddGameObject("Coins", path, kWidget, {TextOf("0", 24, ScriptColor(1, 0.9f, 0.4f))}, Centred({-125, -25, 110, 34}));
    writer.AddGameObject("Name", path, kWidget, {TextOf("", 20)}, Centred({125, -25, 110, 30}));
    // Beside the cannon's base, which would cover it below.
    writer.AddGameObject("Level", path, kWidget, {TextOf("10", 22)}, Centred({64, -30, 64, 28}));
    // Above the cannon, shown for a while by each big win.
    if constexpr (std::is_same_v<Variant, FirstVariant>)
    {
        const std::string popup =
            writer.AddGameObject("WinPopup", path, kWidget,
                                 {ColouredImage(0.55f, 0.15f, 0.1f), Behave<GameCore::HideAfterSeconds>([](GameCore::HideAfterSeconds& hider, UiWriting&) {
                                      // Counted by the component on the popup itself, so showing
                                      // the popup is enough to have it go away again.
                                      hider.Seconds = kWinPopupSeconds;
                                  })},
                                 [](Kolvi::GameObject& object) {
                                     PlaceCentred(object, {0, 140, 200, 60});
                                     object.SetActive(false);
                                 });
        writer.AddGameObject("Amount", popup, kWidget, {TextOf("0", 30, ScriptColor(1, 0.9f, 0.3f))}, Centred({0, 0, 190, 50}));
    }
    // A thin strip at the seat's outer edge: centred at -52 and 6 high, it ends at -55, the border
    // of the 110 pixel canvas. Hidden until the seat is known to be the player's own.
    writer.AddGameObject(SeatType::kOwnSeatMarkName, path, kWidget, {ColouredImage(1, 0.85f, 0.2f)}, [](Kolvi::GameObject& object) {
        PlaceCentred(object, {0, -52, 120, 6});
        object.SetActive(false);
    });
    // The indicator is the part that is shown and hidden; the holder inside it takes the preview
    // of the locked fish. Being a child, the holder disappears with the indicator.
    const std::string indicator = writer.AddGameObject(SeatType::kLockIndicatorName, path, kRect, {}, [](Kolvi::GameObject& object) {
        PlaceCentred(object, {125, 25, 60, 60});
        object.SetActive(false);
    });
    writer.AddGameObject(SeatType::kPreviewHolderName, indicator, kRect, {}, Centred({0, 0, 60, 60}));
}

// Writes the table's scene for one variant: the camera, the background, the tap collider, the
// view, the seats, the buttons, and at the end the controls and the player controller. Links are
// looked up by path, so they may point forward, but the order in which the behaviours are written
// still counts for their start.
template<class Variant>
void AddScene(PlayerDataDescription& description, PlayerDataScene& scene)
{
    using ViewType = Fishing::TableViewClassOf<Variant>;
    using ControlsType = Fishing::TableControlsClassOf<Variant>;
    using BackgroundType = Fishing::BackgroundClassOf<Variant>;
    using SeatType = Fishing::SeatClassOf<Variant>;
    UiSceneWriter writer(description, scene, kFirstSceneIdentifier);
    // Classes of the behaviours written into the scene, and also those that the shared helpers
    // bring along, such as the sliders and the canvas scaler.
    writer.AddScripts({&ui::CanvasScaler::Class(), &ui::GraphicRaycaster::Class(), &ui::Image::Class(), &ui::Text::Class(),
                       &ui::Button::Class(), &ui::Slider::Class(), &GameHall::Tweens::UiTween::Class(),
                       &GameCore::HideAfterSeconds::Class(), &ViewType::Class(), &ControlsType::Class(), &BackgroundType::Class(),
                       &SeatType::Class(), &Fishing::PlayerControllerClassOf<Variant>::Class()});
    writer.AddFont();
    // The height is given in units: 810 / 100 = 8.1. Seats, water and the digits' canvas are all
    // measured against it.
    AddOrthographicTableCamera(writer, kScreenHeight / kPixelsPerUnit, ColorRGBAf(0.02f, 0.1f, 0.2f, 1.0f));
    // The background: its frame the scenes are made in, the fish and the effects above it.
    const std::string background = "FishBackground";
    // The background gets three parents: one for the water scene, one for the fish and one for the
    // effects. They are kept apart so that each can be filled or emptied without touching the
    // others.
    writer.AddGameObject(background, "", kBareObject,
                         {Behave<BackgroundType>(nullptr, [background](BackgroundType& view, UiWriting& writing) {
                             view.backgroundParent = writing.TransformOf(background + "/" + BackgroundType::kScenePrefix);
                             view.fishRoot = writing.TransformOf(background + "/Fish");
                             view.effectsRoot = writing.TransformOf(background + "/Effects");
                         })});
    // The depth is on the parent, so scenes made under it at the origin land behind the fish and
    // the collider. The parent has the prefix itself as its name, without a number.
    writer.AddGameObject(BackgroundType::kScenePrefix, background, kBareObject, {}, PosedShown(Vector3f(0, 0, kWaterDepth)));
    writer.AddGameObject("Fish", background, kBareObject, {});
    writer.AddGameObject("Effects", background, kBareObject, {});
    // What a tap's ray meets over the play area, behind the fish (layer 0).
    writer.AddGameObject("WaterCollider", "", {"Transform", "BoxCollider"}, {}, [](Kolvi::GameObject& object) {
        // At 40 by 24 units the box is far larger than the 8.1 units the camera shows in height,
        // so taps near the edges and on wider screens meet it too.
        object.QueryTransform()->SetLocalPosition(Vector3f(0, 0, kColliderDepth));
        object.QueryComponent<BoxCollider>()->SetSize(Vector3f(40, 24, 0.2f));
    });

    writer.AddGameObject(
        "FishTableView", "", kBareObject,
        {Behave<ViewType>(nullptr,
                          [](ViewType& view, UiWriting& writing) {
                              // The camera is taken by its object name and then its component is
                              // asked for, so AddOrthographicTableCamera has to write it as "Main
                              // Camera". The view's field holds the scripting side's camera type,
                              // hence the conversion by instance identifier.
                              Camera* camera = writing.objects.at("Main Camera")->QueryComponent<Camera>();
                              view.tableCamera = UiSceneWriter::ReferenceTo<KolviEngine::Camera>(camera->GetInstanceID(), camera);
                              const std::string hud = kHud;
                              UiWriting::StoreReference(view, "flagObject", writing.BehaviourOf<ui::Text>(hud + "/Flag"));
                              // The "On" marks exist just for the first three buttons, because
                              // AddHud asks for an indicator there alone.
                              view.lockOnObject = writing.GameObjectOf(hud + "/Lock/On");
                              view.lockHint = writing.GameObjectOf(hud + "/LockHint");
                              view.fastObject1 = writing.GameObjectOf(hud + "/Fast/On");
                              view.autoObject1 = writing.GameObjectOf(hud + "/Auto/On");
                              view.settingsPanel = writing.GameObjectOf(kSettingsPanel);
                              // Panel path and slider name together have to match what AddPanels
                              // writes.
                              UiWriting::StoreReference(view, "effectSlider", writing.BehaviourOf<ui::Slider>(std::string(kSettingsPanel) + "/Effects"));
                              UiWriting::StoreReference(view, "musicSlider", writing.BehaviourOf<ui::Slider>(std::string(kSettingsPanel) + "/Music"));
                              view.helpObject = writing.GameObjectOf(kHelpPanel);
                              view.exitHint = writing.GameObjectOf(kExitHint);
                              UiWriting::StoreReference(view, "noticeBar", writing.RectTransformOf(kNoticeBar));
                              view.digitsLayer = writing.TransformOf("FishTableView/Digits");
                              // Added in order from 0 to 9, so the index in the list is the digit
                              // it shows.
                              for (int32_t digit = 0; digit < 10; ++digit)
                                  view.digitSprites->Add(writing.SpriteOf(DigitSprite(digit)));
                          })});
    // The scene carries its own ten digit pictures, which the link function above puts in the
    // view's list; it does not take them from the bundle.
    for (int32_t digit = 0; digit < 10; ++digit)
        writer.AddSprite(DigitSprite(digit), DigitArt(digit));
    // The catch digits' canvas, over the water at the seats' scale.
    writer.AddGameObject("Digits", "FishTableView", {"RectTransform", "Canvas"}, {}, [](Kolvi::GameObject& object) {
        // A world canvas of 1440 by 810 pixels at 0.01, so 14.4 by 8.1 units around the middle. It
        // stands at the seats' depth in front of the fish, and a position on it corresponds to a
        // place on the water.
        object.QueryComponent<::Canvas>()->SetRenderMode(::Canvas::kRenderModeWorldSpace);
        static_cast<UI::RectTransform&>(*object.QueryTransform()).SetSizeDelta(Vector2f(1440, 810));
        PosedShown(Vector3f(0, 0, kSeatDepth), {}, Vector3f(kSeatScale, kSeatScale, 1))(object);
    });
    // AddSeat splits the chairs at 3 and centres each row on its middle chair, so it is laid out
    // for six seats.
    for (int32_t chair = 0; chair < int32_t(ViewType::kSeats); ++chair)
        AddSeat<Variant>(writer, chair);
    AddHud(writer);
    // After the seats and the controls: a scene's behaviours come to be in the order written, so
    // the binder's start-up finds them all.
    writer.AddGameObject("FishTableControls", "", kBareObject,
        {Behave<ControlsType>(nullptr, [](ControlsType& controls, UiWriting& writing) {
             UiWriting::StoreReference(controls, "view", writing.BehaviourOf<ViewType>("FishTableView"));
             // Added by chair number, so the index in the list is the view chair.
             for (int32_t chair = 0; chair < int32_t(ViewType::kSeats); ++chair)
                 controls.seats->Add(writing.GameObjectOf(SeatPath(chair)));
             // Matched to kButtons by index: "lockButton" gets the button "Lock", and
             // "exitHintButton" the button "ExitInfo". The assertion below compares the lengths
             // alone, so when an entry is moved in one array it has to be moved in the other by
             // hand.
             const char* fields[] = {"lockButton",      "fastButton",  "autoButton",     "levelUpButton", "levelDownButton",
                                     "leaveButton",     "settingsButton", "helpButton", "exitHintButton"};
             static_assert(std::size(fields) == std::size(kButtons));
             for (size_t i = 0; i < std::size(kButtons); ++i)
                 UiWriting::StoreReference(controls, fields[i],
                                           writing.BehaviourOf<ui::Button>(std::string(kHud) + "/" + kButtons[i][0]));
             // The three panels name their closing button alike, so the panel's path is what tells
             // the buttons apart.
             const std::pair<const char*, const char*> closers[] = {
                 {"settingsCloseButton", kSettingsPanel}, {"helpCloseButton", kHelpPanel}, {"exitHintCloseButton", kExitHint}};
             for (const auto& [field, panel] : closers)
                 UiWriting::StoreReference(controls, field, writing.BehaviourOf<ui::Button>(std::string(panel) + "/" + kClose));
             BindManagementOpener(controls, writing);
         })});
    // The last object, and it needs no link function, as nothing in the scene is bound to it here.
    writer.AddGameObject("FishPlayerController", "", kBareObject, {Behave<Fishing::PlayerControllerClassOf<Variant>>()});
}
} // namespace
} // namespace FishingWriting

// Any id other than the second game's gets the first variant's count, so an unknown id is not
// reported.
int32_t FishingKindCount(int32_t gameId)
{
    return int32_t(gameId == kSecondFishingGameId ? Fishing::SecondVariant::kKindCount : Fishing::FirstVariant::kKindCount);
}

// The slots a fish of this kind carries: none below 15, four from 15 on, and the keepers' own
// number from the first keeper kind. The keepers are tested first, since the second test would
// catch those from 15 on as well. Both variants use the first variant's limits.
int32_t FishingSlotCount(int32_t kind)
{
    // The slot keepers hold five; the large kinds four, enough for a group's members.
    if (kind >= Fishing::FishOf<Fishing::FirstVariant>::kFirstSlotKeeperKind)
        return Fishing::FishOf<Fishing::FirstVariant>::kKeptSlots;
    return kind >= 15 ? 4 : 0;
}

// Lists the prefabs AddBundle writes for a game. Most names are spelled out here while the writers
// take theirs from the classes, so a changed prefix has to be changed in both places. The list is
// built anew on each call and belongs to the caller.
std::vector<std::string> FishingPrefabNames(int32_t gameId)
{
    std::vector<std::string> names;
    // Fish kinds and tide types count from 0, scenes and catch effects from 1, and cannons and
    // bullets take the numbers in their arrays; the loops mirror those in AddBundle.
    for (int32_t kind = 0; kind < FishingKindCount(gameId); ++kind)
        names.push_back(UiContent::Numbered("fish", kind));
    for (int32_t number = 1; number <= FishingWriting::kWaterScenes; ++number)
        names.push_back(UiContent::Numbered("scene", number));
    for (const int32_t kind : FishingWriting::kShotKinds)
        names.push_back(UiContent::Numbered("cannon", kind));
    for (const int32_t kind : FishingWriting::kBulletKinds)
        names.push_back(UiContent::Numbered("bullet", kind));
    // The prefabs that exist once, as written by AddCatchPrefabs and AddSettlementPrefab. Both
    // games list the same ones.
    names.insert(names.end(), {"coin1", "score1", "score2", "digits", "net", Fishing::SettlementPanel::kPrefabName});
    names.push_back(Fishing::TableManagementPanel::kPrefabName);
    for (int32_t number = 1; number <= FishingWriting::kCatchEffects; ++number)
        names.push_back(UiContent::Numbered("catch_effect", number));
    for (int32_t type = 0; type < FishingWriting::kTideTypes; ++type)
        names.push_back(FishingWriting::TidePrefab(type));
    return names;
}

// The clips of both games; the names come from the first variant's classes, and the second's
// bundle is filled from the same list.
const std::vector<std::string>& FishingClipNames()
{
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid. The order matters, because AddBundle picks each clip's tone by its index.
    static const std::vector<std::string> clips = {Fishing::FishOf<Fishing::FirstVariant>::kSpawnSound,
                                                   Fishing::FishManager<Fishing::FirstVariant>::kBigCatchClip,
                                                   Fishing::CoinBurst<Fishing::FirstVariant>::kSoundName,
                                                   Fishing::FishTableViewOf<Fishing::FirstVariant>::kRewardClip};
    return clips;
}

// The entry functions fix the variant, so callers need to know neither the templates nor the
// variant types. The result is AddBundle's: empty on success, else the font's error.
std::string AddFishingBundle(BundleDescription& bundle) { return FishingWriting::AddBundle<Fishing::FirstVariant>(bundle); }
std::string AddSecondFishingBundle(BundleDescription& bundle) { return FishingWriting::AddBundle<Fishing::SecondVariant>(bundle); }
// Unlike the bundle, the scene reports no error; it adds the same shared font without asking for
// its state first.
void AddFishingScene(PlayerDataDescription& description, PlayerDataScene& scene)
{
    FishingWriting::AddScene<Fishing::FirstVariant>(description, scene);
}
void AddSecondFishingScene(PlayerDataDescription& description, PlayerDataScene& scene)
{
    FishingWriting::AddScene<Fishing::SecondVariant>(description, scene);
}
} // namespace GamesContent
