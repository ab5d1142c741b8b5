/*
 * Writes the placeholder content of one fishing table in two halves: a bundle of prefabs, sprites
 * and clips, and a scene with the camera, stage, table panel and seats. AddBundle draws the
 * sprites, then the barrel animation, then the prefabs that use them, and last registers the names
 * by which the bundle's contents are found. AddScene writes the objects that stand in the scene
 * from the start. Objects are tied together by path strings: a bind function given to Behave looks
 * up objects that are often added further down, so the names in the binds and in the AddGameObject
 * calls must agree. The counts and kind lists at the top are shared by the writers and by
 * ThirdFishingPrefabNames, which keeps the written prefabs and the listed names in step.
 */
#include "Content/Games/FishingThirdTable.h"

#include <string>

#include "Content/BundleWriter.h"
#include "Content/Demo/UiSceneWriter.h"
#include "Content/Games/PlaceholderArt.h"
#include "Content/Games/StateAnimators.h"
#include "Content/Games/TableWorldParts.h"
#include "Content/Hall/FormWidgets.h"
#include "Content/Hall/HallFramePrefabs.h"
#include "Game/Core/Common/BlinkEffect.h"
#include "Game/Games/FishingThird/Bullet.h"
#include "Game/Games/FishingThird/Fish.h"
#include "Game/Games/FishingThird/FishCatchSummary.h"
#include "Game/Games/FishingThird/FishCatchViews.h"
#include "Game/Games/FishingThird/FishRoomPanel.h"
#include "Game/Games/FishingThird/FishTableViews.h"
#include "Game/Games/FishingThird/TideFormations.h"
#include "Game/Hall/Services/TweenComponents.h"
#include "Runtime/Animator/Animator.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Canvas/Canvas.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Transform/RectTransform.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Serialize/Resources/BuiltinResources.h"
#include "UI/Controls/Button.h"
#include "UI/Controls/Dropdown.h"
#include "UI/Controls/InputField.h"
#include "UI/Controls/Toggle.h"
#include "UI/Events/Raycasters.h"
#include "UI/Graphics/CanvasScaler.h"
#include "UI/Graphics/Image.h"
#include "UI/Layout/HorizontalOrVerticalLayoutGroup.h"
#include "UI/Layout/LayoutElement.h"
#include "UI/Graphics/Text.h"

namespace GamesContent
{
// Named apart: the tables' writers compile in one unit.
namespace ThirdFishingWriting
{
namespace
{
namespace ui = KolviEngine::UI;
using namespace UiContent;
using FishingThird::Bullet;
using FishingThird::Cannon;
using FishingThird::CatchScoreLabel;
using FishingThird::Coin;
using FishingThird::Fish;
using FishingThird::FishCatchSummaryPanel;
using FishingThird::FishEffect;
using FishingThird::FishRoomPanel;
using FishingThird::FishManager;
using FishingThird::FishOddsLabel;
using FishingThird::FishScorePopup;
using FishingThird::FishSeatView;
using FishingThird::FishStage;
using FishingThird::FishTablePanel;
using FishingThird::FishTableView;
using FishingThird::FishTideFormation;
using FishingThird::FishTideFormationBase;
using FishingThird::FishTideLineFormation;
using FishingThird::FishTidePathFormation;
using FishingThird::FishTideRingFormation;
using FishingThird::FishTideTwinRingFormation;

constexpr int64_t kFirstSceneIdentifier = 100;
// Divides design pixels into world units, so the screen of 1400 by 900 pixels is 14 by 9 units.
// Positions given in units, such as the anchors of the tides, are chosen against that size: half a
// screen is 7 units across and 4.5 up.
constexpr float kPixelsPerUnit = 100;
// The table's design screen: the camera shows its height.
constexpr float kScreenWidth = 1400;
constexpr float kScreenHeight = 900;
// Taken from the table's own code, so sprites, prefabs, grid cells and listed names all follow
// when it changes. The two grids below place eight kinds a row and have room for 32 at most.
constexpr int32_t kKinds = int32_t(FishingThird::kFishKindCount);
constexpr int32_t kBackgrounds = 3;
// Used for the name list alone. AddTidePrefabs writes kinds 0 to 4 one by one, so a higher count
// here would list a name that has no prefab until a formation is written for it.
constexpr int32_t kTideKinds = 5;
// The ring tide crosses the table in about the time a tide lasts.
constexpr float kRingSlideSeconds = 40;
// Every seat fires with the cannon of this number (the table view makes no other).
constexpr int32_t kSeatCannon = 3;
// Walked three times: for the sprites, for the prefabs and for the listed names. A kind added here
// gets all three, provided BulletArt can draw it.
constexpr int32_t kBulletKinds[] = {1, 3, 5, 7};
constexpr int32_t kCatchEffects = 3;
constexpr int32_t kCatchLabels = 2;
// The kinds whose catch plays a voice, each of two lines.
constexpr int32_t kVoiceLines = 2;
// Draw order of the sprites: water, fish, bullets, effects, cannons.
constexpr int16_t kWaterOrder = -10;
// One above the water, so the wipe is drawn over the background it belongs to while it still lies
// under the fish at 0.
constexpr int16_t kChangeOrder = -9;
constexpr int16_t kFishOrder = 0;
constexpr int16_t kBulletOrder = 20;
constexpr int16_t kEffectOrder = 25;
constexpr int16_t kCannonOrder = 30;
// Depths before the camera at z = -10: the water behind the collider the taps meet, behind the fish.
constexpr float kWaterDepth = 5;
// Seen from the camera at z = -10 the order is seats at -1, fish at 0, this collider at 2 and
// water at 5. The box is 0.2 thick and so reaches from 1.9 to 2.1, clear of the fish plane.
constexpr float kColliderDepth = 2;
constexpr float kSeatDepth = -1;
// Seats: canvases of 100 pixels a unit on the upper and lower edge.
constexpr float kCanvasScale = 1 / kPixelsPerUnit;
// Seats stand at x = -4.5, 0 and 4.5. A seat's canvas is 360 pixels or 3.6 units wide, which
// leaves 0.9 units between neighbours. The score label uses 60 of those 90 pixels on its left and
// the lock icon 30 on its right, so they just meet and neither can grow.
constexpr float kSeatX = 4.5f;
// The screen's edge is 4.5 units from the middle. Half of the seat's 110 pixels is 0.55 units, so
// the canvas ends at 4.45, just inside the edge.
constexpr float kSeatY = 3.9f;
// The side the water picture is taken to have. AddBackgroundPrefab scales by 900 / 256, about
// 3.52, which turns 2.56 units into the screen's 9, so a picture of another size needs this number
// changed with it.
constexpr float kWaterPixels = 256;

// The RectTransform has to be in the list because MakeWorldCanvas casts the object's transform to
// it. There is no scaler, since the size in the world comes from the transform's scale alone.
const std::vector<std::string> kWorldCanvas = {"RectTransform", "Canvas"};

// The sprite names are built in these helpers because each is used at least twice: AddBundle adds
// the picture under the name, and a prefab's bind or SpriteImage asks for it by the same name.
std::string FishSprite(int32_t kind) { return Numbered("fish_", kind); }
std::string WaterSprite(int32_t number) { return Numbered("water_", number); }
std::string BulletSprite(int32_t kind) { return Numbered("bullet_", kind); }
std::string DigitSprite(int32_t digit) { return Numbered("digit_", digit); }
std::string EffectSprite(int32_t number) { return Numbered("effect_", number); }
const std::string kCannonSprite = Numbered("cannon_", kSeatCannon);
constexpr const char* kCoinSprite = "coin_1";
constexpr const char* kChangeSprite = "change";
constexpr const char* kFieldSprite = "panel_field";

// The kinds that get the two extra hit anchors in AddFishPrefab. Being large is not enough: kinds
// 22 to 24 and those from 26 up have a catch effect but no extra anchors.
bool IsLongKind(int32_t kind) { return (kind >= 16 && kind <= 21) || kind == 25; }
// The catch effect a kind's prefab shows (0: none): the large kinds one, the round ones another,
// the bomb the third.
int32_t EffectOfKind(int32_t kind)
{
    // The narrow cases must be tested before the general one, because 31 and 26 to 29 are also at
    // least 16. Traced: kind 15 gives 0, 25 gives 1, 28 gives 2, 30 gives 1 again and 31 gives 3.
    // The results must stay within kCatchEffects, since only that many effect prefabs are written.
    if (kind == 31)
        return 3;
    if (kind >= 26 && kind <= 29)
        return 2;
    return kind >= 16 ? 1 : 0;
}

// A world-space canvas at the seats' scale: its children are laid out in screen pixels.
void MakeWorldCanvas(Kolvi::GameObject& object, Vector2f size, Vector3f position, bool shown)
{
    object.QueryComponent<::Canvas>()->SetRenderMode(::Canvas::kRenderModeWorldSpace);
    // The cast is unchecked, so the object must have been made with a RectTransform, as
    // kWorldCanvas does. The size is in pixels and becomes units through the scale set next: 360
    // pixels times 0.01 are 3.6 units.
    static_cast<UI::RectTransform&>(*object.QueryTransform()).SetSizeDelta(size);
    // Only x and y are scaled down. The z scale stays 1, so depths below the canvas are not
    // shrunk.
    PosedShown(position, {}, Vector3f(kCanvasScale, kCanvasScale, 1), shown)(object);
}

// --- The bundle's prefabs.

void AddFishPrefab(UiSceneWriter& writer, int32_t material, int32_t kind)
{
    const std::string name = Numbered(Fish::kPrefabPrefix, kind);
    // Half the picture's length in world units, the transparent margin included. It also places
    // the outer boxes of the long kinds: with a half width of 1.5 the picture runs from -1.5 to
    // 1.5, and centres at 1 and -1 are the middles of its outer thirds.
    const float halfWidth = float(FishArtWidth(kind)) / kPixelsPerUnit / 2;
    // The first function sets plain values on the fish. The second looks up the body, which is
    // added only further down, so it depends on being run after the prefab's objects exist, and it
    // captures by copy because this call's locals may be gone by then. The root is written hidden.
    writer.AddGameObject(name, "", kBareObject,
                         {Behave<Fish>(
                             [kind](Fish& fish, UiWriting&) {
                                 fish.kind = kind;
                                 // Zero stands for no effect, which is what every kind below 16
                                 // gets.
                                 fish.effectKind = EffectOfKind(kind);
                                 // The lock icon's look: larger kinds a little larger.
                                 fish.size = 40 + 2 * kind;
                             },
                             [name, kind](Fish&, UiWriting& writing) { SetSprites(writing, {{name + "/" + Fish::kBodyName, FishSprite(kind)}}); })},
                         PosedShown(Vector3f(0, 0, 0), {}, Vector3f(1, 1, 1), false));
    // A fish swims along its own z axis (its path turns that toward the way ahead): the picture,
    // its head at +x, is laid along it, else it would stand edge-on to the camera.
    writer.AddGameObject(Fish::kBodyName, name, kDrawnSprite, {}, [material](Kolvi::GameObject& object) {
        SpritePart(material, kFishOrder, Vector3f(0, 0, 0))(object);
        // The turn of -90 degrees about y carries the picture's +x, where the head is, onto the
        // fish's +z. The turn is on the body alone, so the root's axes stay free for the path and
        // the anchors below can be given along z.
        object.QueryTransform()->SetLocalEulerAngles(Vector3f(0, -90, 0));
    });
    // Left at the root's origin, which is the middle of the picture.
    writer.AddGameObject(Fish::kAimPointName, name, kBareObject, {});
    // The front of the fish lies at +z, not +x, because the body was turned. A picture 200 pixels
    // wide puts this marker 1 unit ahead of the centre.
    writer.AddGameObject(Fish::kMarkerName, name, kBareObject, {}, Posed(Vector3f(0, 0, halfWidth)));
    // The long kinds are hit in three boxes a third as wide: the body's middle and these two.
    if (IsLongKind(kind))
        for (int32_t side = 0; side < 2; ++side)
            writer.AddGameObject(FishManager::kLongHitNames[side], name, kBareObject, {},
                                 Posed(Vector3f(0, 0, (side == 0 ? 2.0f : -2.0f) * halfWidth / 3)));
}

// Builds a root with an empty renderer and two pictures below it. The water is visible from the
// start, while the wipe is hidden and is handed to the blink as its target.
void AddBackgroundPrefab(UiSceneWriter& writer, int32_t material, int32_t number)
{
    const std::string name = Numbered(FishStage::kBackgroundPrefix, number);
    // The path is built from the same constant that names the child below, so the blink's target
    // and the wipe's sprite keep finding it if the constant changes. The name "Water" is spelled
    // out in both places and has to be changed in both.
    const std::string change = name + "/" + FishStage::kChangeChildName;
    // The picture is a screen high and as wide; the stage stretches its parent to the screen's width.
    const float scale = kScreenHeight / kWaterPixels;
    writer.AddGameObject(name, "", kDrawnSprite,
                         {Behave<GameCore::BlinkEffect>(nullptr,
                                                        [name, change, number](GameCore::BlinkEffect& blink, UiWriting& writing) {
                                                            blink.target = writing.TransformOf(change);
                                                            // Sprites are given to the two children only; the
                                                            // root's own renderer stays without one and
                                                            // therefore draws nothing.
                                                            SetSprites(writing, {{name + "/Water", WaterSprite(number)}, {change, kChangeSprite}});
                                                        })},
                         // The blink reads the material of a renderer on its own object: an empty one.
                         SpritePart(material, kChangeOrder, Vector3f(0, 0, 0), Vector3f(1, 1, 1), false));
    // The water lies at the root's own depth. The wipe that follows is 0.1 nearer to the camera
    // and one higher in draw order, so it covers the water by both measures.
    writer.AddGameObject("Water", name, kDrawnSprite, {}, SpritePart(material, kWaterOrder, Vector3f(0, 0, 0), Vector3f(scale, scale, 1)));
    // The tide's change blinks over the incoming water.
    writer.AddGameObject(FishStage::kChangeChildName, name, kDrawnSprite, {},
                         SpritePart(material, kChangeOrder, Vector3f(0, 0, -0.1f), Vector3f(scale, scale, 1), false));
}

// --- The tide formations: anchors only, the fish are made on them.

std::string TidePrefab(int32_t kind) { return Numbered(FishTideFormationBase::kPrefabPrefix, kind); }

// Bare anchors under the prefab, by name and place.
void AddAnchors(UiSceneWriter& writer, const std::string& prefab, std::initializer_list<std::pair<const char*, Vector3f>> anchors)
{
    // The positions are local to the prefab's root. The callers add the root first and then its
    // anchors, and the names given here are the ones their bind functions look up.
    for (const auto& [name, at] : anchors)
        writer.AddGameObject(name, prefab, kBareObject, {}, Posed(at));
}

// Each formation is a hidden root with one formation behaviour whose references point to empty
// child objects. A name missing from the anchors or spelled differently in the bind leaves the
// formation without that place.
void AddTidePrefabs(UiSceneWriter& writer)
{
    // The same pose serves every formation root: at the origin, unscaled and not shown, so nothing
    // runs on a formation until it is made visible.
    const std::function<void(Kolvi::GameObject&)> hidden = PosedShown(Vector3f(0, 0, 0), {}, Vector3f(1, 1, 1), false);
    // 0: the large ring with its centre fish, two small rings either side.
    const std::string ring = TidePrefab(0);
    writer.AddGameObject(ring, "", kBareObject,
                         {Behave<GameHall::Tweens::UiTween>([](GameHall::Tweens::UiTween& tween, UiWriting&) {
                              // The slide is tied to enabling, and the root is written hidden, so
                              // the tween starts when the formation is shown and not when it is
                              // merely loaded.
                              tween.playMode = GameHall::Tweens::TweenBase::kPlayOnEnable;
                              tween.duration = kRingSlideSeconds;
                          }),
                          Behave<FishTideRingFormation>(nullptr,
                                                        [ring](FishTideRingFormation& formation, UiWriting& writing) {
                                                            // Pointers to the seven fields let one loop fill
                                                            // them. The position in the array decides the
                                                            // anchor: index 0 takes "Anchor1" and index 6 takes
                                                            // "Anchor7", so the order here must stay that of the
                                                            // numbers.
                                                            sr::Ref<KolviEngine::Transform>* anchors[] = {
                                                                &formation.anchor1, &formation.anchor2, &formation.anchor3, &formation.anchor4,
                                                                &formation.anchor5, &formation.anchor6, &formation.anchor7};
                                                            for (size_t i = 0; i < std::size(anchors); ++i)
                                                                *anchors[i] = writing.TransformOf(ring + "/" + Numbered("Anchor", int32_t(i + 1)));
                                                            // The tween is on the same object as the formation,
                                                            // hence the path of the root itself. The field is
                                                            // given by name as a string, so the compiler does
                                                            // not notice if the member is renamed.
                                                            UiWriting::StoreReference(formation, "positionTween",
                                                                                      writing.BehaviourOf<GameHall::Tweens::UiTween>(ring));
                                                        })},
                         hidden);
    // Anchors 1, 2 and 7 share the centre. The other four are the corners for the small rings, in
    // opposite pairs: 3 upper left with 4 lower right, 5 upper right with 6 lower left. At 5.4 and
    // 2.2 units they are inside the half screen of 7 by 4.5.
    AddAnchors(writer, ring,
               {{"Anchor1", {0, 0, 0}}, {"Anchor2", {0, 0, 0}}, {"Anchor3", {-5.4f, 2.2f, 0}}, {"Anchor4", {5.4f, -2.2f, 0}},
                {"Anchor5", {5.4f, 2.2f, 0}}, {"Anchor6", {-5.4f, -2.2f, 0}}, {"Anchor7", {0, 0, 0}}});
    // 1: two columns and the two paths across the water.
    const std::string line = TidePrefab(1);
    writer.AddGameObject(line, "", kBareObject,
                         {Behave<FishTideLineFormation>(nullptr,
                                                        [line](FishTideLineFormation& formation, UiWriting& writing) {
                                                            // Shortens the lookups to the anchor's own name. It
                                                            // may capture by reference because it is used only
                                                            // while this bind runs, whereas the prefab's path is
                                                            // held by copy in the outer function.
                                                            const auto at = [&](const char* name) { return writing.TransformOf(line + "/" + name); };
                                                            formation.column1 = at("Column1");
                                                            formation.column2 = at("Column2");
                                                            formation.pathAStart = at("PathAStart");
                                                            formation.pathAMiddle = at("PathAMiddle");
                                                            formation.pathAEnd = at("PathAEnd");
                                                            // Path B's fields are set end first, matching the
                                                            // anchors below, but each goes by name, so the order
                                                            // of these lines has no effect.
                                                            formation.pathBEnd = at("PathBEnd");
                                                            formation.pathBMiddle = at("PathBMiddle");
                                                            formation.pathBStart = at("PathBStart");
                                                        })},
                         hidden);
    // The two paths run against each other: A goes from left to right at y = 3 and dips to 1.5 in
    // the middle, B from right to left at -3 and rises to -1.5. Their ends at 8.5 are 1.5 units
    // beyond the screen's half width of 7, so fish enter and leave out of sight.
    AddAnchors(writer, line,
               {{"Column1", {-3, 0, 0}}, {"Column2", {3, 0, 0}}, {"PathAStart", {-8.5f, 3, 0}}, {"PathAMiddle", {0, 1.5f, 0}},
                {"PathAEnd", {8.5f, 3, 0}}, {"PathBEnd", {-8.5f, -3, 0}}, {"PathBMiddle", {0, -1.5f, 0}}, {"PathBStart", {8.5f, -3, 0}}});
    // 2 and 4: two centres side by side.
    for (const int32_t kind : {2, 4})
    {
        const std::string twin = TidePrefab(kind);
        // A generic function, because the two formation classes used below share nothing here but
        // the field names centreA and centreB. It compiles for either as long as both keep those
        // names.
        const auto bind = [twin](auto& formation, UiWriting& writing) {
            formation.centreA = writing.TransformOf(twin + "/CentreA");
            formation.centreB = writing.TransformOf(twin + "/CentreB");
        };
        // Kinds 2 and 4 have the same anchors and differ only in the behaviour that makes fish on
        // them.
        if (kind == 2)
            writer.AddGameObject(twin, "", kBareObject, {Behave<FishTideTwinRingFormation>(nullptr, bind)}, hidden);
        else
            writer.AddGameObject(twin, "", kBareObject, {Behave<FishTideFormation>(nullptr, bind)}, hidden);
        AddAnchors(writer, twin, {{"CentreA", {-3.8f, 0, 0}}, {"CentreB", {3.8f, 0, 0}}});
    }
    // 3: the middle and four ends, each with a point per path.
    const std::string paths = TidePrefab(3);
    // The ends lie outside the screen's half size of 7 by 4.5: 9 units to the sides and 6 up and
    // down. A and C face each other across the width, B and D across the height.
    const std::pair<const char*, Vector3f> ends[] = {{"Middle", {0, 0, 0}}, {"EndA", {-9, 0, 0}}, {"EndB", {0, 6, 0}}, {"EndC", {9, 0, 0}}, {"EndD", {0, -6, 0}}};
    writer.AddGameObject(paths, "", kBareObject,
                         {Behave<FishTidePathFormation>(nullptr,
                                                        [paths](FishTidePathFormation& formation, UiWriting& writing) {
                                                            const auto at = [&](const char* name) { return writing.TransformOf(paths + "/" + name); };
                                                            formation.middle = at("Middle");
                                                            formation.endA = at("EndA");
                                                            formation.endB = at("EndB");
                                                            formation.endC = at("EndC");
                                                            formation.endD = at("EndD");
                                                        })},
                         hidden);
    for (const auto& [name, at] : ends)
    {
        // The end is added before its path points because they are its children. Their positions
        // are therefore offsets from the end and not places on the table.
        writer.AddGameObject(name, paths, kBareObject, {}, Posed(at));
        // The four paths part at the ends and bend apart through the middle.
        for (int32_t path = 0; path < 4; ++path)
        {
            // Spreads four points evenly about the end: paths 0 to 3 give -1.8, -0.6, 0.6 and 1.8.
            const float offset = 1.2f * (float(path) - 1.5f);
            // The points are spread at right angles to the way the fish come in. EndA and EndC
            // have an x of -9 and 9, so theirs differ in y: path 0 at EndA starts at (-9, -1.8).
            // Middle, EndB and EndD have x = 0 and spread along x instead.
            const bool across = at.x != 0;
            writer.AddGameObject(FishTidePathFormation::kPathNames[path], paths + "/" + name, kBareObject, {},
                                 Posed(across ? Vector3f(0, offset, 0) : Vector3f(offset, 0, 0)));
        }
    }
}

// The barrel's placeholder animation: the idle and fire states of both styles, each fire state
// back to the first idle at its end (the cannon plays its style's idle right after).
ControllerOfFile AddBarrelAnimation(UiSceneWriter& writer)
{
    // The result refers to the controller added to the bundle, and AddCannonPrefab needs it, so
    // this has to run before the cannon is written.
    StateControllerDescription description;
    description.name = "CannonBarrel";
    description.animatedValue = "Recoil";
    description.stateSeconds = 0.2f;
    description.clips = {{"Rest", 0, 0}, {"Recoil", 0, 1}};
    // Both idle states go in before the fire states, which makes the idle of style 0 the first in
    // the list, the one the fire states return to. Pushing the fire states first would change
    // where they end.
    for (int32_t style = 0; style < 2; ++style)
        description.states.push_back({Cannon::kIdleStates[style], 0, 1});
    for (int32_t style = 0; style < 2; ++style)
        description.states.push_back({Cannon::kFireStates[style], 1, 1, true});
    return AddStateController(writer, description);
}

void AddCannonPrefab(UiSceneWriter& writer, int32_t material, const ControllerOfFile& barrelAnimation)
{
    const std::string name = Numbered(Cannon::kPrefabPrefix, kSeatCannon);
    // The barrel's path serves for both its sprite and its animator. The object is added below
    // under the same constant, after this behaviour is described but before the bind looks it up.
    const std::string barrel = name + "/" + Cannon::kBarrelName;
    writer.AddGameObject(name, "", kBareObject,
                         {Behave<Cannon>(nullptr,
                                         [name, barrel, barrelAnimation](Cannon& cannon, UiWriting& writing) {
                                             cannon.muzzle = writing.TransformOf(name + "/Muzzle");
                                             SetSprites(writing, {{barrel, kCannonSprite}});
                                             // The controller is a file object and not part of the
                                             // prefab, so the animator gets a reference to it
                                             // here. The handle is captured by copy and so
                                             // outlives this call.
                                             writing.objects.at(barrel)->QueryComponent<Animator>()->SetControllerReference(
                                                 PPtr<RuntimeAnimatorController>(*barrelAnimation));
                                         })},
                         PosedShown(Vector3f(0, 0, 0), {}, Vector3f(1, 1, 1), false));
    // Made on a seat's canvas, whose pixels the root keeps (the prefab factory sets a made root's
    // scale to 1): the barrel undoes the canvas's scale, so the cannon is as large as its art. The
    // barrel's base (a third up its picture) stands on the seat.
    writer.AddGameObject(Cannon::kBarrelName, name, {"Transform", "SpriteRenderer", "Animator"}, {},
                         SpritePart(material, kCannonOrder, Vector3f(0, 0.32f * kPixelsPerUnit, 0),
                                    Vector3f(kPixelsPerUnit, kPixelsPerUnit, 1)));
    // In canvas pixels, like the barrel's place: 95 pixels at the canvas's scale of 0.01 are 0.95
    // units from the seat, and 0.63 beyond the barrel's centre at 32 pixels. Changing the barrel's
    // offset or art means moving this point too.
    writer.AddGameObject("Muzzle", name, kBareObject, {}, Posed(Vector3f(0, 0.95f * kPixelsPerUnit, 0)));
}

// The coin, the catch labels and the score number are laid out in pixels on the seats' and the
// panel's canvases; the effects are sprites in the world.
void AddCatchPrefabs(UiSceneWriter& writer, int32_t material)
{
    writer.AddGameObject(Numbered(Coin::kPrefabPrefix, 1), "", kWidget, {SpriteImage(kCoinSprite), Behave<Coin>()},
                         CentredShown({0, 0, 40, 40}, false));
    for (int32_t number = 1; number <= kCatchLabels; ++number)
    {
        // The two labels differ only in number and colour. The colour is chosen by testing for
        // number 1, so any further label would share the second one's colour.
        const std::string name = Numbered(CatchScoreLabel::kPrefabPrefix, number);
        writer.AddGameObject(name, "", kWidget,
                             {number == 1 ? ColouredImage(0.6f, 0.4f, 0.05f) : ColouredImage(0.15f, 0.45f, 0.2f),
                              Behave<CatchScoreLabel>(nullptr, [name](CatchScoreLabel& label, UiWriting& writing) {
                                  UiWriting::StoreReference(label, "text", writing.BehaviourOf<ui::Text>(name + "/Amount"));
                              })},
                             CentredShown({0, 0, 150, 44}, false));
        // The text is a child of the label and is what the label's bind looks up as "Amount". It
        // is 140 by 40 in a box of 150 by 44, which leaves a narrow rim of colour round it.
        writer.AddGameObject("Amount", name, kWidget, {TextOf("0", 28, ScriptColor(1, 0.95f, 0.5f))}, Centred({0, 0, 140, 40}));
    }
    const std::string popup = FishScorePopup::kPrefabName;
    writer.AddGameObject(popup, "", kRect,
                         {Behave<FishScorePopup>(nullptr, [popup](FishScorePopup& number, UiWriting& writing) {
                             // The template is the hidden image in the row below. The digits of a
                             // number are meant to stand beside it under "Row", whose layout then
                             // places them.
                             UiWriting::StoreReference(number, "digitTemplate", writing.BehaviourOf<ui::Image>(popup + "/Row/Digit"));
                             number.digitSprites = sr::New<sr::List<sr::Ref<KolviEngine::Sprite>>>(10);
                             // The list's index is the digit's value, so the sprites must be added
                             // from 0 to 9 without a gap. The 10 given to the constructor is the
                             // same count as this loop's.
                             for (int32_t digit = 0; digit < 10; ++digit)
                                 number.digitSprites->Add(writing.SpriteOf(DigitSprite(digit)));
                         })},
                         CentredShown({0, 0, 200, 48}, false));
    writer.AddGameObject("Row", popup, kRect,
                         {Behave<ui::HorizontalLayoutGroup>([](ui::HorizontalLayoutGroup& group, UiWriting&) {
                             // Without forced expansion the digits keep their own width and stay
                             // together in the middle. With it a short number such as 25 would be
                             // pulled apart over the row's 200 pixels.
                             group.set_childForceExpandWidth(false);
                             group.set_childForceExpandHeight(false);
                             group.set_childAlignment(KolviEngine::TextAnchor::MiddleCenter);
                         })},
                         Centred({0, 0, 200, 48}));
    // Hidden so that it does not show as a leading zero. It carries digit 0 so that the image has
    // a picture of the digits' size from the start.
    writer.AddGameObject("Digit", popup + "/Row", kWidget, {SpriteImage(DigitSprite(0))}, CentredShown({0, 0, 32, 44}, false));
    // Numbers start at 1 because 0 means no effect in EffectOfKind, so no prefab of that number is
    // needed.
    for (int32_t number = 1; number <= kCatchEffects; ++number)
        AddSpritePrefab<FishEffect>(writer, Numbered(FishEffect::kPrefabPrefix, number), EffectSprite(number), material, kEffectOrder);
}

// --- The panels the table opens over the water.

const KolviEngine::Color kPanelInk = ScriptColor(1, 0.85f, 0.3f);

std::string AddTextButton(UiSceneWriter& writer, const std::string& parent, const std::string& name, const char* label,
                          CentredRect box)
{
    // AddGameObject returns the new object's path, which serves as the parent of the label here
    // and goes back to the caller as the button's path. The colour image is what gives the button
    // an area to hit.
    const std::string button =
        writer.AddGameObject(name, parent, kWidget, {ColouredImage(0.2f, 0.35f, 0.6f), Behave<ui::Button>()}, Centred(box));
    // Stretched over the button, so the text stays centred whatever box the caller passes.
    writer.AddGameObject("Label", button, kWidget, {TextOf(label, 20)}, &Stretch);
    return button;
}

// "catchsummary": a count per kind in a grid, the win, the gold and the countdown, leave and close.
void AddCatchSummaryPrefab(UiSceneWriter& writer)
{
    // The panel behaviour is added without a bind function, so nothing here links it to its texts
    // and buttons. They have to be found by name, which is why nearly all the names below come
    // from the panel's own constants.
    const std::string root = FishCatchSummaryPanel::kPrefabName;
    // Its own overlay canvas, over the table's interface; its texts are children of the root.
    HallContent::AddHallCanvas(writer, root, {Behave<FishCatchSummaryPanel>()}, 8);
    // Added before the other children so that it is drawn behind them.
    writer.AddGameObject("Back", root, kWidget, {ColouredImage(0.06f, 0.12f, 0.24f)}, Centred({0, 0, 1000, 640}));
    writer.AddGameObject("Title", root, kWidget, {TextOf("Catches", 28, kPanelInk)}, Centred({0, 285, 400, 40}));
    for (int32_t kind = 0; kind < kKinds; ++kind)
    {
        // Eight columns 120 pixels apart, from -420 to 420, with a new row every eight kinds. Kind
        // 10 is in column 2 of row 1 and stands at (-180, 100).
        const float x = -420 + 120 * float(kind % 8);
        // Rows go down by 100 from 200, and four of them end at -100. A fifth, needed from kind 32
        // on, would lie at -200 and run into the totals at -220.
        const float y = 200 - 100 * float(kind / 8);
        writer.AddGameObject(Numbered("Kind", kind), root, kWidget, {TextOf(std::to_string(kind), 16, ScriptColor(0.7f, 0.8f, 1))},
                             Centred({x, y + 26, 110, 22}));
        // The count carries the kind's number in its name, so the panel can reach the text of one
        // kind directly. The heading above it is only for the reader.
        writer.AddGameObject(FishCatchSummaryPanel::kCountPrefix + std::to_string(kind), root, kWidget, {TextOf("0", 24)},
                             Centred({x, y, 110, 30}));
    }
    writer.AddGameObject(FishCatchSummaryPanel::kWinName, root, kWidget, {TextOf("0", 26, kPanelInk)}, Centred({-300, -220, 260, 36}));
    writer.AddGameObject(FishCatchSummaryPanel::kGoldName, root, kWidget, {TextOf("0", 26, kPanelInk)}, Centred({0, -220, 260, 36}));
    // Starts empty, unlike the two totals, so no number is shown before a countdown has been set.
    writer.AddGameObject(FishCatchSummaryPanel::kCountdownName, root, kWidget, {TextOf("", 26)}, Centred({300, -220, 120, 36}));
    AddTextButton(writer, root, FishCatchSummaryPanel::kLeaveButtonName, "Leave", {-120, -280, 180, 44});
    AddTextButton(writer, root, FishCatchSummaryPanel::kCloseButtonName, "Close", {120, -280, 180, 44});
}

// A list under the parent: a vertical layout whose hidden first child "Row" is the template, a
// text per column side by side, a hidden highlight and (with `pickable`) a button on the row.
std::string AddRowList(UiSceneWriter& writer, const std::string& parent, const std::string& name, std::span<const char* const> columns,
                       CentredRect box, bool pickable)
{
    // Returns the path of the hidden template row, not of the list. Rows are meant to be copied
    // from it under the same list, where the vertical layout stacks them from the top.
    const std::string list = writer.AddGameObject(
        name, parent, kWidget,
        {ColouredImage(0.1f, 0.16f, 0.3f), Behave<ui::VerticalLayoutGroup>([](ui::VerticalLayoutGroup& group, UiWriting&) {
             group.set_childForceExpandWidth(false);
             group.set_childForceExpandHeight(false);
             group.set_childAlignment(KolviEngine::TextAnchor::UpperCenter);
         })},
        Centred(box));
    // The list lays its rows out at their preferred size; without one they would all lie at its top.
    constexpr float kRowHeight = 30;
    // The parts are gathered in a vector because the button is optional. The box's width is copied
    // into the function, which may run after the parameter is gone, while kRowHeight is a constant
    // and needs no capture.
    std::vector<UiBehaviour> rowParts{ColouredImage(0.14f, 0.22f, 0.4f), Behave<ui::LayoutElement>([width = box.width](ui::LayoutElement& element, UiWriting&) {
                                          element.set_preferredWidth(width);
                                          element.set_preferredHeight(kRowHeight);
                                      })};
    if (pickable)
        rowParts.push_back(Behave<ui::Button>());
    // The parts are moved into the call, so rowParts must not be used after it. Hidden, because
    // the template itself is not an entry of the list.
    const std::string row = writer.AddGameObject("Row", list, kWidget, std::move(rowParts), CentredShown({0, 0, box.width, kRowHeight}, false));
    // A strip 6 pixels wide at the row's left end. In a row of 560 its centre is at -276, so it
    // covers -279 to -273 and stays just inside the edge.
    writer.AddGameObject(FishRoomPanel::kHighlightName, row, kWidget, {ColouredImage(0.8f, 0.6f, 0.1f)},
                         CentredShown({-box.width / 2 + 4, 0, 6, 26}, false));
    // The row is shared out equally. With four columns in 560 pixels each gets 140, and the
    // centres fall at -210, -70, 70 and 210.
    const float column = box.width / float(columns.size());
    // Each text is named after its column, so a cell is reached through the column's name below
    // the row. Two equal names in one list would make the second cell unreachable by path.
    for (size_t i = 0; i < columns.size(); ++i)
        writer.AddGameObject(columns[i], row, kWidget, {TextOf("", 18)}, Centred({-box.width / 2 + column * (float(i) + 0.5f), 0, column, 28}));
    return row;
}

// A form: three fields a, b, c and a drop-down of four choices.
void AddForm(UiSceneWriter& writer, const std::string& parent, const char* prefix, float y)
{
    const HallContent::FieldLook field{kFieldSprite, ScriptColor(0.95f, 0.95f, 0.95f), 18, ScriptColor(0.7f, 0.7f, 0.75f), 20};
    const char* hints[] = {"a", "b", "c"};
    // The letters come from the index, so prefix "FormA" gives "FormAInputA", "FormAInputB" and
    // "FormAInputC". AddRoomPanelPrefab builds the same names to bind the fields. They stand at
    // -330, -200 and -70, and the same step of 130 puts the drop-down at 60.
    for (int32_t i = 0; i < 3; ++i)
        HallContent::AddInputField(writer, parent, std::string(prefix) + "Input" + char('A' + i), hints[i], field,
                                   {-330 + 130 * float(i), y, 120, 40});
    // The choices are the plain numbers 0 to 3 and the first is shown at the start. The name ends
    // in "Kind", which the room panel's bind also relies on.
    HallContent::AddDropdown(writer, parent, std::string(prefix) + "Kind", field, {"0", "1", "2", "3"}, "0", {60, y, 100, 40});
}

// "roompanel": the tabs, the close button, the amount line and the two rights marks over the
// three pages: members with form A and the choices, tables with their entries and form B, and
// the records with the two switches.
void AddRoomPanelPrefab(UiSceneWriter& writer)
{
    const std::string root = FishRoomPanel::kPrefabName;
    const std::string pageA = root + "/PageA", pageB = root + "/PageB", pageC = root + "/PageC";
    // Captures the root and page paths by copy, since the function is stored and needs them when
    // the objects below have been written.
    const auto bind = [=](FishRoomPanel& panel, UiWriting& writing) {
        panel.pageA = writing.GameObjectOf(pageA);
        panel.pageB = writing.GameObjectOf(pageB);
        panel.pageC = writing.GameObjectOf(pageC);
        // Stores one reference under a field's name. The pointer argument only carries the
        // component's type for the template: callers pass null, and its value is never read.
        const auto behaviour = [&](const char* field, auto* kind, const std::string& path) {
            using Kind = std::remove_pointer_t<decltype(kind)>;
            UiWriting::StoreReference(panel, field, writing.BehaviourOf<Kind>(path));
        };
        behaviour("rightsToggleA", (ui::Toggle*)nullptr, root + "/RightsA");
        behaviour("rightsToggleB", (ui::Toggle*)nullptr, root + "/RightsB");
        behaviour("switchA", (ui::Toggle*)nullptr, pageC + "/SwitchA");
        behaviour("switchB", (ui::Toggle*)nullptr, pageC + "/SwitchB");
        behaviour("amountText", (ui::Text*)nullptr, root + "/Amount");
        // These are the hidden rows that AddRowList puts first in each list. The paths are spelled
        // out rather than taken from its return value, because the lists are added after this
        // function is created.
        panel.memberTemplate = writing.TransformOf(pageA + "/Members/Row");
        panel.tableTemplate = writing.TransformOf(pageB + "/Tables/Row");
        panel.entryTemplate = writing.TransformOf(pageB + "/Entries/Row");
        panel.recordTemplate = writing.TransformOf(pageC + "/Records/Row");
        // The tuples hold copies of the references to groupA and groupB, which still lead to the
        // panel's own lists. The lists are not created here, so the panel must have made both
        // before this runs.
        for (const auto& [page, form, group] : {std::tuple{pageA, "FormA", panel.groupA}, std::tuple{pageB, "FormB", panel.groupB}})
        {
            for (const char* input : {"InputA", "InputB", "InputC"})
            {
                const std::string path = page + "/" + form + input;
                // The field's name differs from the object's in its first letter: object
                // "FormAInputB" is stored in "formAInputB". The form is compared as a std::string,
                // so the text is compared and not the pointers.
                behaviour((std::string(form == std::string("FormA") ? "formA" : "formB") + input).c_str(), (ui::InputField*)nullptr, path);
                group->Add(sr::Ref<KolviEngine::UI::Selectable>(static_cast<KolviEngine::UI::Selectable*>(writing.BehaviourOf<ui::InputField>(path).Get())));
            }
            const std::string kind = page + "/" + form + "Kind";
            // The drop-down joins the group after the three inputs, so a group's order is inputs
            // A, B and C, the drop-down, and then the two buttons added below.
            behaviour(form == std::string("FormA") ? "formADropdown" : "formBDropdown", (ui::Dropdown*)nullptr, kind);
            group->Add(sr::Ref<KolviEngine::UI::Selectable>(static_cast<KolviEngine::UI::Selectable*>(writing.BehaviourOf<ui::Dropdown>(kind).Get())));
        }
        // The send buttons of a page join the same group as its form. The tabs, the choices and
        // the buttons on the rows are left out and do not follow the group. These paths start at
        // the root, not at the page.
        for (const auto& [group, buttons] : {std::pair{panel.groupA, std::array<const char*, 2>{"PageA/SendFormA", "PageA/SendMember"}},
                                             std::pair{panel.groupB, std::array<const char*, 2>{"PageB/SendFormB", "PageB/SendPick"}}})
            for (const char* button : buttons)
                group->Add(sr::Ref<KolviEngine::UI::Selectable>(
                    static_cast<KolviEngine::UI::Selectable*>(writing.BehaviourOf<ui::Button>(root + "/" + button).Get())));
    };
    // Its own overlay canvas, over the table's interface; pages and buttons are children of the root.
    HallContent::AddHallCanvas(writer, root, {Behave<FishRoomPanel>(nullptr, bind)}, 7);
    writer.AddGameObject("Back", root, kWidget, {ColouredImage(0.06f, 0.12f, 0.24f)}, Centred({0, 0, 1100, 680}));
    writer.AddGameObject("Title", root, kWidget, {TextOf("Room", 28, kPanelInk)}, Centred({-420, 305, 200, 40}));
    AddTextButton(writer, root, "TabA", "Members", {-160, 305, 150, 40});
    AddTextButton(writer, root, "TabB", "Tables", {0, 305, 150, 40});
    AddTextButton(writer, root, "TabC", "Records", {160, 305, 150, 40});
    AddTextButton(writer, root, "Close", "Close", {470, 305, 120, 40});
    // Hidden and empty at first, so the amount line takes no notice until the panel has something
    // to put in it.
    writer.AddGameObject("Amount", root, kWidget, {TextOf("", 22, kPanelInk)}, CentredShown({-300, -305, 360, 34}, false));
    const HallContent::ToggleLook look{kFieldSprite, ScriptColor(0.9f, 0.9f, 0.95f), ScriptColor(1, 1, 1), 18};
    HallContent::AddCheckToggle(writer, root, "RightsA", "Right A", look, {160, -305, 28, 28}, 100);
    HallContent::AddCheckToggle(writer, root, "RightsB", "Right B", look, {330, -305, 28, 28}, 100);

    // The pages cover the same area and this is the one written visible; B and C start hidden. The
    // panel therefore opens on the members, and showing another page means hiding this one.
    writer.AddGameObject("PageA", root, kRect, {}, Centred({0, 0, 1100, 560}));
    AddRowList(writer, pageA, "Members", FishRoomPanel::kMemberColumns, {-250, 60, 560, 400}, true);
    AddTextButton(writer, pageA, "SendMember", "Pick member", {-250, -180, 200, 40});
    // Three buttons at x = 200, 310 and 420, to the right of the members' list, which ends at 30.
    // Both the object's name and its label carry the choice's number.
    for (int32_t choice = 0; choice < 3; ++choice)
        AddTextButton(writer, pageA, Numbered("Choose", choice), std::to_string(choice).c_str(), {200 + 110 * float(choice), 220, 100, 40});
    AddForm(writer, pageA, "FormA", -240);
    AddTextButton(writer, pageA, "SendFormA", "Send", {230, -240, 140, 40});

    writer.AddGameObject("PageB", root, kRect, {}, CentredShown({0, 0, 1100, 560}, false));
    AddRowList(writer, pageB, "Tables", FishRoomPanel::kTableColumns, {-330, 60, 300, 400}, true);
    // Stands beside the tables' list, with the button for picking a seat below it. The list covers
    // y from -40 to 160, so the button at -100 is clear of it.
    AddRowList(writer, pageB, "Entries", FishRoomPanel::kEntryColumns, {150, 60, 520, 200}, true);
    AddTextButton(writer, pageB, "SendPick", "Pick seat", {150, -100, 200, 40});
    AddForm(writer, pageB, "FormB", -240);
    AddTextButton(writer, pageB, "SendFormB", "Send", {230, -240, 140, 40});

    writer.AddGameObject("PageC", root, kRect, {}, CentredShown({0, 0, 1100, 560}, false));
    // The one list that is not pickable: its rows get no button, so records can be read but not
    // chosen.
    AddRowList(writer, pageC, "Records", FishRoomPanel::kRecordColumns, {-150, 20, 700, 480}, false);
    HallContent::AddCheckToggle(writer, pageC, "SwitchA", "Switch A", look, {330, 100, 32, 32}, 120);
    HallContent::AddCheckToggle(writer, pageC, "SwitchB", "Switch B", look, {330, 40, 32, 32}, 120);
}

// "tableui": the odds board, hidden until shown, a label "Odds, <k>" per kind that shows the
// kind's odds from the table's list; "tablemenu": the table's menu, hidden until shown.
void AddInterfacePrefabs(UiSceneWriter& writer)
{
    // Indexes 0 and 1 are written here, while ThirdFishingPrefabNames lists every entry of
    // kInterfacePrefabs. A third name in that array needs a prefab of its own in this function.
    const std::string ui = FishTableView::kInterfacePrefabs[0];
    HallContent::AddHallCanvas(writer, ui, {}, 5);
    // The board is hidden, not its canvas, so the prefab can be made and kept in the scene without
    // covering the table.
    const std::string board = writer.AddGameObject("OddsBoard", ui, kWidget, {ColouredImage(0.06f, 0.12f, 0.24f)},
                                                   CentredShown({0, 0, 1000, 560}, false));
    for (int32_t kind = 0; kind < kKinds; ++kind)
    {
        const float x = -420 + 120 * float(kind % 8);
        // Rows step down by 130 from 210, so four rows end at -180. The board reaches to -280, and
        // a fifth row at -310 would fall outside it.
        const float y = 210 - 130 * float(kind / 8);
        // Nothing sets the kind on the label's behaviour. The number in the object's name is all
        // that tells the labels apart, so the form "Odds, 7" with its comma and space must be
        // kept.
        const std::string label = writer.AddGameObject("Odds, " + std::to_string(kind), board, kRect,
                                                       {Behave<FishOddsLabel>()}, Centred({x, y, 110, 40}));
        writer.AddGameObject(FishOddsLabel::kTextName, label, kWidget, {TextOf("", 22, ScriptColor(1, 0.85f, 0.3f))},
                             Centred({0, 0, 110, 40}));
    }
    const std::string menu = FishTableView::kInterfacePrefabs[1];
    HallContent::AddHallCanvas(writer, menu, {}, 6);
    // Like the board, hidden below a visible canvas. At x = 560 and 240 wide it covers 440 to 680,
    // close to the right edge of the 1400-pixel screen at 700.
    const std::string panel =
        writer.AddGameObject("Menu", menu, kWidget, {ColouredImage(0.06f, 0.12f, 0.24f)}, CentredShown({560, 0, 240, 420}, false));
    writer.AddGameObject("Title", panel, kWidget, {TextOf("Menu", 28, ScriptColor(1, 0.85f, 0.3f))}, Centred({0, 170, 200, 40}));
}

std::string AddBundle(BundleDescription& bundle)
{
    // Checked before anything is written, so on a font error the bundle is returned as it came in.
    // Every later step that draws digits or labels depends on the font.
    if (const std::string& error = PlaceholderFont::Shared().FontError(); !error.empty())
        return error;
    UiSceneWriter writer(bundle);
    // Names each behaviour class the prefabs below carry, including the ones that helpers add,
    // such as the canvas scaler. A prefab that uses a further class needs it added here as well.
    writer.AddScripts({&Fish::Class(), &Cannon::Class(), &Bullet::Class(), &Coin::Class(), &CatchScoreLabel::Class(),
                       &FishScorePopup::Class(), &FishEffect::Class(), &FishOddsLabel::Class(), &GameCore::BlinkEffect::Class(), &ui::Image::Class(),
                       &ui::Text::Class(), &ui::HorizontalLayoutGroup::Class(), &ui::CanvasScaler::Class(),
                       &ui::GraphicRaycaster::Class(),
                       &GameHall::Tweens::UiTween::Class(), &FishTideRingFormation::Class(), &FishTideLineFormation::Class(),
                       &FishTideTwinRingFormation::Class(), &FishTidePathFormation::Class(), &FishTideFormation::Class(),
                       &FishCatchSummaryPanel::Class(), &FishRoomPanel::Class(), &ui::Button::Class(), &ui::Toggle::Class(),
                       &ui::InputField::Class(), &ui::Dropdown::Class(), &ui::VerticalLayoutGroup::Class(),
                       &ui::LayoutElement::Class()});
    std::vector<std::string> sprites;
    // Adds a picture and notes its name in one step, so the list given to ListInBundle cannot miss
    // a sprite. The art is taken by value and moved on, which avoids copying the pixels.
    const auto addSprite = [&](const std::string& name, DrawnTexture art, const Vector4f& border = Vector4f(0, 0, 0, 0)) {
        writer.AddSprite(name, std::move(art), border);
        sprites.push_back(name);
    };
    // The fish's transparent margin is its sprite's border, which the hit box leaves out.
    constexpr float margin = float(kFishArtMargin);
    // The border is the same on all four sides and for all kinds. It has to match the margin
    // FishArt leaves, or the hit box would be larger or smaller than the drawn body.
    for (int32_t kind = 0; kind < kKinds; ++kind)
        addSprite(FishSprite(kind), FishArt(kind, FishArtWidth(kind), FishArtHeight(kind)), Vector4f(margin, margin, margin, margin));
    for (int32_t number = 1; number <= kBackgrounds; ++number)
        addSprite(WaterSprite(number), WaterArt(number));
    addSprite(kChangeSprite, Canvas(32, 32, ColorRGBA32(200, 230, 255, 110)));
    addSprite(kFieldSprite, Canvas(32, 32, ColorRGBA32(70, 70, 90, 255)));
    addSprite(kCannonSprite, CannonArt(kSeatCannon));
    for (const int32_t kind : kBulletKinds)
        addSprite(BulletSprite(kind), BulletArt(kind));
    addSprite(kCoinSprite, ChipArt(1));
    for (int32_t digit = 0; digit < 10; ++digit)
        addSprite(DigitSprite(digit), DigitArt(digit));
    for (int32_t number = 1; number <= kCatchEffects; ++number)
        addSprite(EffectSprite(number), EffectArt(number));
    // The font and the form art come before the prefabs, whose texts, fields and check marks use
    // them.
    writer.AddFont();
    HallContent::AddFormArt(writer);
    const ControllerOfFile barrelAnimation = AddBarrelAnimation(writer);

    // A reference to the engine's built-in sprite material, so the bundle stores no material of
    // its own. The one index is handed to every prefab that draws a sprite.
    const int32_t material = bundle.ReferToObjectInFile(BuiltinResources::kResourcePath,
                                                        GetListedResourceIdentifier(kClassID_Material, "Sprites-Default.mat"));
    for (int32_t kind = 0; kind < kKinds; ++kind)
        AddFishPrefab(writer, material, kind);
    for (int32_t number = 1; number <= kBackgrounds; ++number)
        AddBackgroundPrefab(writer, material, number);
    AddCannonPrefab(writer, material, barrelAnimation);
    for (const int32_t kind : kBulletKinds)
        AddSpritePrefab<Bullet>(writer, Numbered(Bullet::kPrefabPrefix, kind), BulletSprite(kind), material, kBulletOrder);
    AddCatchPrefabs(writer, material);
    AddInterfacePrefabs(writer);
    AddTidePrefabs(writer);
    AddCatchSummaryPrefab(writer);
    AddRoomPanelPrefab(writer);
    // The same list names the clips and is listed in the bundle. The tone is drawn from the clip's
    // position, so inserting a name in the middle changes the sound of those after it.
    const std::vector<std::string>& clips = ThirdFishingClipNames();
    for (size_t i = 0; i < clips.size(); ++i)
        writer.AddAudioClip(clips[i], ClipTone(int32_t(i), 0.3f));
    // The prefab names come from a separate function and not from what was written above. A prefab
    // added to this function must be added to ThirdFishingPrefabNames too, or it will not be
    // listed.
    writer.ListInBundle(ThirdFishingPrefabNames(), sprites, clips);
    return "";
}

// --- The table scene.

constexpr const char* kPanel = "FishTablePanel";
// These names are the first part of every path into the scene. They are shared by the
// AddGameObject calls and the binds, so the two cannot drift apart.
constexpr const char* kStage = "FishStage";
constexpr const char* kTableButtons = "TableButtons";

// Gives the full path, such as "FishTablePanel/Seat0". AddSeat names the object with the last part
// alone, because the panel is passed as its parent.
std::string SeatPath(int32_t viewIndex) { return std::string(kPanel) + "/" + Numbered("Seat", viewIndex); }

// A seat view: a canvas on the upper edge for view indexes 0 to 2 (the other half of the table),
// on the lower edge for 3 to 5; hidden until its chair's player sits.
void AddSeat(UiSceneWriter& writer, int32_t viewIndex)
{
    const std::string path = SeatPath(viewIndex);
    // Decides the seat's edge and, through the sign below, on which side of its centre the labels
    // lie. The coin target is 300 pixels or 3 units inward: from -3.9 to -0.9 for a lower seat,
    // from 3.9 to 0.9 for an upper one.
    const bool top = viewIndex < FishingThird::kFishSeatCount / 2;
    // The remainder less one is -1, 0 or 1, so views 0, 1 and 2 stand at -4.5, 0 and 4.5, and
    // views 3, 4 and 5 at the same places on the lower edge.
    const float x = kSeatX * float(viewIndex % 3 - 1);
    writer.AddGameObject(Numbered("Seat", viewIndex), kPanel, kWorldCanvas,
                         {Behave<FishSeatView>(nullptr,
                                               [path](FishSeatView& seat, UiWriting& writing) {
                                                   UiWriting::StoreReference(seat, "scoreText", writing.BehaviourOf<ui::Text>(path + "/Score"));
                                                   UiWriting::StoreReference(seat, "nameText", writing.BehaviourOf<ui::Text>(path + "/Name"));
                                                   UiWriting::StoreReference(seat, "multipleText", writing.BehaviourOf<ui::Text>(path + "/Multiple"));
                                                   seat.powerIndicator = writing.TransformOf(path + "/Power");
                                               })},
                         [x, top](Kolvi::GameObject& object) {
                             MakeWorldCanvas(object, Vector2f(360, 110), Vector3f(x, top ? kSeatY : -kSeatY, kSeatDepth), false);
                         });
    // The labels keep to the screen's inside of the cannon.
    const float inward = top ? -1.0f : 1.0f;
    // Wide enough for nine digits (the demo's gold), reaching past the canvas's edge toward the
    // gap between seats rather than over the power mark.
    writer.AddGameObject("Score", path, kWidget, {TextOf("0", 24, ScriptColor(1, 0.9f, 0.4f))}, Centred({-155, 25 * inward, 170, 34}));
    // To the right of the cannon, while the score is on its left. The name is empty until a player
    // is known, and it spans 70 to 180, ending exactly at the canvas's edge.
    writer.AddGameObject("Name", path, kWidget, {TextOf("", 20)}, Centred({125, 25 * inward, 110, 30}));
    writer.AddGameObject("Multiple", path, kWidget, {TextOf("10", 22)}, Centred({64, 30 * inward, 64, 28}));
    // The power and own-seat marks are hidden at first, as they hold for some seats at some times
    // only. The power mark is reached by reference, the own-seat mark by its name.
    writer.AddGameObject("Power", path, kWidget, {ColouredImage(1, 0.4f, 0.2f)}, CentredShown({-64, 30 * inward, 20, 20}, false));
    writer.AddGameObject(FishSeatView::kOwnSeatMarkName, path, kWidget, {ColouredImage(1, 0.85f, 0.2f)},
                         CentredShown({0, 52 * inward, 120, 6}, false));
    // Covers 150 to 210 and thus reaches 30 pixels past the canvas, where the next seat's score
    // label begins. The holder inside it is an empty place for the icon of the locked fish.
    const std::string lockIcon = writer.AddGameObject(FishSeatView::kLockIconName, path, kRect, {}, CentredShown({180, 0, 60, 60}, false));
    writer.AddGameObject(FishSeatView::kIconHolderName, lockIcon, kRect, {}, Centred({0, 0, 60, 60}));
    // Where the coins fly and the catch labels rise from: toward the middle, so a label the
    // table puts 223 to 228 pixels back toward the seat stands between the seat and the middle.
    writer.AddGameObject(FishSeatView::kCoinTargetName, path, kRect, {}, Centred({0, 300 * inward, 10, 10}));
}

void AddScene(PlayerDataDescription& description, PlayerDataScene& scene)
{
    // The scene's objects go into the player data rather than into the bundle, and their
    // identifiers start from the constant above.
    UiSceneWriter writer(description, scene, kFirstSceneIdentifier);
    writer.AddScripts({&ui::Image::Class(), &ui::Text::Class(), &FishTableView::Class(), &FishTablePanel::Class(),
                       &FishSeatView::Class(), &FishStage::Class(), &ui::Button::Class(), &ui::CanvasScaler::Class(),
                       &ui::GraphicRaycaster::Class()});
    writer.AddFont();
    // The height passed is 900 / 100 = 9 units, which is what ties the camera to the design screen
    // and to every position given in units here.
    AddOrthographicTableCamera(writer, kScreenHeight / kPixelsPerUnit, ColorRGBAf(0.02f, 0.1f, 0.2f, 1.0f));
    const std::string stage = kStage;
    writer.AddGameObject(stage, "", kBareObject,
                         {Behave<FishStage>(nullptr, [stage](FishStage& view, UiWriting& writing) {
                             // The container carries the bare prefix as its name, while the
                             // background prefabs carry the prefix and a number, so one constant
                             // serves for both.
                             view.backgroundParent = writing.TransformOf(stage + "/" + FishStage::kBackgroundPrefix);
                             view.fishLayer = writing.TransformOf(stage + "/Fish");
                             view.effectLayer = writing.TransformOf(stage + "/Effects");
                         })});
    // The stage stretches its child of this name to the screen's width.
    writer.AddGameObject(FishStage::kBackgroundPrefix, stage, kBareObject, {}, Posed(Vector3f(0, 0, kWaterDepth)));
    // The fish and effect layers stay at the stage's origin, so what is placed on them at z = 0
    // lies between the seats and the tap collider.
    writer.AddGameObject("Fish", stage, kBareObject, {});
    writer.AddGameObject("Effects", stage, kBareObject, {});
    // What a touch's ray meets over the play area, behind the fish (layer 0).
    writer.AddGameObject("PlayArea", "", {"Transform", "BoxCollider"}, {}, [](Kolvi::GameObject& object) {
        object.QueryTransform()->SetLocalPosition(Vector3f(0, 0, kColliderDepth));
        // The box covers the 14 by 9 units of the design screen. On a wider screen the strips
        // beside it have no collider, so a ray there meets nothing of this object.
        object.QueryComponent<BoxCollider>()->SetSize(Vector3f(kScreenWidth / kPixelsPerUnit, kScreenHeight / kPixelsPerUnit, 0.2f));
    });
    writer.AddGameObject("FishTableView", "", kBareObject, {Behave<FishTableView>()});
    // The panel before its seat views' children are bound: its list holds them in view order.
    writer.AddGameObject(kPanel, "", kBareObject,
                         {Behave<FishTablePanel>(nullptr, [](FishTablePanel& panel, UiWriting& writing) {
                             // The camera was added above under this name. It is a built-in
                             // component and not a behaviour, so its reference is made from its
                             // instance identifier instead of through BehaviourOf.
                             Camera* camera = writing.objects.at("Main Camera")->QueryComponent<Camera>();
                             panel.Camera = UiSceneWriter::ReferenceTo<KolviEngine::Camera>(camera->GetInstanceID(), camera);
                             panel.popupLayer = writing.TransformOf(std::string(kPanel) + "/Popups");
                             // The buttons' canvas and the popup layer are added after the panel.
                             // The lookup works because the bind runs once those objects exist.
                             UiWriting::StoreReference(panel, "catchesButton", writing.BehaviourOf<ui::Button>(std::string(kTableButtons) + "/Catches"));
                             UiWriting::StoreReference(panel, "roomButton", writing.BehaviourOf<ui::Button>(std::string(kTableButtons) + "/Room"));
                             // The position in this list is the view index, so the seats are added
                             // from 0 up and none may be skipped or moved.
                             panel.SeatViews = sr::New<sr::List<sr::Ref<FishSeatView>>>(FishingThird::kFishSeatCount);
                             for (int32_t view = 0; view < FishingThird::kFishSeatCount; ++view)
                                 panel.SeatViews->Add(sr::Ref<FishSeatView>(static_cast<FishSeatView*>(writing.BehaviourOf<FishSeatView>(SeatPath(view)).Get())));
                         })});
    // After the panel, because the seats are its children, and for each view the list above asks
    // for.
    for (int32_t view = 0; view < FishingThird::kFishSeatCount; ++view)
        AddSeat(writer, view);
    // The buttons that open the catch summary and the room panel, at the screen's right edge.
    HallContent::AddHallCanvas(writer, kTableButtons, {}, 4);
    AddTextButton(writer, kTableButtons, "Catches", "Catches", {660, 60, 110, 44});
    AddTextButton(writer, kTableButtons, "Room", "Room", {660, -10, 110, 44});
    // The catch score numbers' canvas over the water.
    writer.AddGameObject("Popups", kPanel, kWorldCanvas, {}, [](Kolvi::GameObject& object) {
        // As large as the whole screen, 1400 by 900 pixels or 14 by 9 units, so a place in pixels
        // on it covers the entire table. Shown from the start, as it has no picture of its own.
        MakeWorldCanvas(object, Vector2f(kScreenWidth, kScreenHeight), Vector3f(0, 0, kSeatDepth), true);
    });
}
} // namespace
} // namespace ThirdFishingWriting

// Repeats the loops of AddBundle with the same constants and name builders, without touching a
// bundle, so it can be called at any time. Each call builds a new vector that belongs to the
// caller.
std::vector<std::string> ThirdFishingPrefabNames()
{
    using namespace FishingThird;
    std::vector<std::string> names;
    for (int32_t kind = 0; kind < ThirdFishingWriting::kKinds; ++kind)
        names.push_back(UiContent::Numbered(Fish::kPrefabPrefix, kind));
    for (int32_t number = 1; number <= ThirdFishingWriting::kBackgrounds; ++number)
        names.push_back(UiContent::Numbered(FishStage::kBackgroundPrefix, number));
    names.push_back(UiContent::Numbered(Cannon::kPrefabPrefix, ThirdFishingWriting::kSeatCannon));
    for (const int32_t kind : ThirdFishingWriting::kBulletKinds)
        names.push_back(UiContent::Numbered(Bullet::kPrefabPrefix, kind));
    names.push_back(UiContent::Numbered(Coin::kPrefabPrefix, 1));
    for (int32_t number = 1; number <= ThirdFishingWriting::kCatchLabels; ++number)
        names.push_back(UiContent::Numbered(CatchScoreLabel::kPrefabPrefix, number));
    names.push_back(FishScorePopup::kPrefabName);
    for (int32_t number = 1; number <= ThirdFishingWriting::kCatchEffects; ++number)
        names.push_back(UiContent::Numbered(FishEffect::kPrefabPrefix, number));
    for (const char* name : FishTableView::kInterfacePrefabs)
        names.push_back(name);
    // Lists the tides in number order, whereas AddTidePrefabs writes 3 after 4. Only the set of
    // names has to agree, not the order.
    for (int32_t kind = 0; kind < ThirdFishingWriting::kTideKinds; ++kind)
        names.push_back(ThirdFishingWriting::TidePrefab(kind));
    names.push_back(FishCatchSummaryPanel::kPrefabName);
    names.push_back(FishRoomPanel::kPrefabName);
    return names;
}

const std::vector<std::string>& ThirdFishingClipNames()
{
    // Built once on the first call and kept for the rest of the program, so the returned reference
    // stays valid. Initialising a local static is also guarded when several threads call at the
    // same time.
    static const std::vector<std::string> clips = [] {
        using FishingThird::FishManager;
        std::vector<std::string> names = {FishingThird::CoinSpray::kSoundName, FishManager::kBigCatchSound};
        // Each voiced kind adds two names in a row. For a kind 20 the prefix is followed by "20_1"
        // and then "20_2", and this order also fixes their tones in AddBundle.
        for (const int32_t kind : FishManager::kSoundKinds)
            for (int32_t line = 1; line <= ThirdFishingWriting::kVoiceLines; ++line)
                names.push_back(FishManager::kVoicePrefix + std::to_string(kind) + "_" + std::to_string(line));
        return names;
    }();
    return clips;
}

// The public entry points only forward to the inner namespace, whose own names can then be as
// general as AddBundle and AddScene without clashing with another table's writer.
std::string AddThirdFishingBundle(BundleDescription& bundle) { return ThirdFishingWriting::AddBundle(bundle); }
void AddThirdFishingScene(PlayerDataDescription& description, PlayerDataScene& scene)
{
    ThirdFishingWriting::AddScene(description, scene);
}
} // namespace GamesContent
