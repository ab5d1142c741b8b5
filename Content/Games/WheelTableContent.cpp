/*
 * Writes the placeholder content of the animal wheel table: its sprite, sound and prefab bundle,
 * the meshes and materials it adds to the built-in resources, its loader scene and its 3D wheel
 * scene. Small name builders and identifier lookups tie these outputs together, so a picture or
 * material is found again by the name it was written under. Most Add functions put objects under a
 * parent path on a UiSceneWriter, with one function that fills a behaviour's plain values and
 * another that links it to other objects. Those links look up paths and sprites that must exist by
 * the time they run.
 */
#include "Content/Games/WheelTableContent.h"

#include <cmath>
#include <iterator>
#include <memory>

#include "Content/BuiltinShaderSet.h"
#include "Content/BundleWriter.h"
#include "Content/Demo/UiSceneWriter.h"
#include "Content/Games/PlaceholderArt.h"
#include "Content/Hall/FormWidgets.h"
#include "Content/Hall/HallFramePrefabs.h"
#include "Game/Core/Common/EnumDisplayTexts.h"
#include "Game/Core/Common/EnumNames.h"
#include "Game/Games/AnimalWheel/AnimalRingView.h"
#include "Game/Games/AnimalWheel/BannerFlight.h"
#include "Game/Games/AnimalWheel/BetButtonView.h"
#include "Game/Games/AnimalWheel/BetListPanel.h"
#include "Game/Games/AnimalWheel/BetPanelView.h"
#include "Game/Games/AnimalWheel/BlinkLamp.h"
#include "Game/Games/AnimalWheel/CameraRigView.h"
#include "Game/Games/AnimalWheel/ColorRingView.h"
#include "Game/Games/AnimalWheel/ExchangePanel.h"
#include "Game/Games/AnimalWheel/HistoryBoardView.h"
#include "Game/Games/AnimalWheel/PointerView.h"
#include "Game/Games/AnimalWheel/ResultControlPanelView.h"
#include "Game/Games/AnimalWheel/ResultBadge.h"
#include "Game/Games/AnimalWheel/RoundResultPanel.h"
#include "Game/Games/AnimalWheel/RoundFlowView.h"
#include "Game/Games/AnimalWheel/SpotlightViews.h"
#include "Game/Games/AnimalWheel/SpriteFlipbookView.h"
#include "Game/Games/AnimalWheel/StaggeredRevealView.h"
#include "Game/Games/AnimalWheel/ToggleTweens.h"
#include "Game/Games/AnimalWheel/WinFireworksView.h"
#include "Game/Games/AnimalWheel/TimedActivator.h"
#include "Game/Games/AnimalWheel/WheelResourcesView.h"
#include "Game/Games/AnimalWheel/WheelRotator.h"
#include "Game/Games/AnimalWheel/WheelSceneLoader.h"
#include "Game/Games/AnimalWheel/WheelSettingsPanel.h"
#include "Game/Games/AnimalWheel/WheelUtil.h"
#include "Game/Hall/Services/TweenComponents.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/Sprite.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Serialize/Resources/BuiltinResources.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "UI/Controls/Button.h"
#include "UI/Controls/Dropdown.h"
#include "UI/Controls/InputField.h"
#include "UI/Controls/Slider.h"
#include "UI/Controls/Toggle.h"
#include "UI/Events/Raycasters.h"
#include "UI/Graphics/CanvasScaler.h"
#include "UI/Graphics/Image.h"
#include "UI/Graphics/Text.h"
#include "UI/Layout/HorizontalOrVerticalLayoutGroup.h"

namespace GamesContent
{
namespace
{
namespace ui = KolviEngine::UI;
namespace Wheel = AnimalWheel;
using namespace UiContent;

// The slots fill the circle exactly: 24 times 15 degrees is 360. Change one of the two constants
// and the other must follow, or the ring will overlap or leave a gap.
constexpr int32_t kSlots = 24;
constexpr float kSlotDegrees = 15.0f;
constexpr uint32_t kSolidColorClear = 2;
// Both wheel scenes hand this to their own UiSceneWriter as the starting identifier.
constexpr int64_t kFirstSceneIdentifier = 100;
// The wheel's meshes and materials in the built-in resources, far above the hall's objects.
constexpr int64_t kFirstWheelMeshIdentifier = 3000000;
// Resolved to a built-in shader identifier in AddWheelMeshes; every wheel material is linked to
// that one shader.
constexpr const char* kLitShader = "Legacy Shaders/Diffuse";

// Per animal kind 1 to 4 (lion, panda, monkey, rabbit) and colour kind 1 to 3 (red, yellow, green).
constexpr ColorRGBA32 kAnimalColours[4] = {{225, 170, 50, 255}, {235, 235, 235, 255}, {150, 95, 50, 255},
                                           {235, 150, 180, 255}};
// Indexed by colour kind minus one, so yellow is entry 1 and green entry 2. The bet areas run red,
// green, yellow instead, which is why AreaColour translates before it reads this table.
constexpr ColorRGBA32 kLampColours[3] = {{220, 40, 40, 255}, {235, 200, 40, 255}, {40, 190, 70, 255}};
// Every value here gets a chip sprite named after it. The order matters too, since the bet panel
// takes a run of consecutive entries starting at kFirstTableChip.
constexpr int64_t kChipValues[] = {1, 5, 10, 50, 100, 500, 1000, 5000, 10000, 50000};
// The bet panel's five chip pictures: those of the demo table's chips (its scene's `chipValues`),
// so the picture shown is the chip's own value.
constexpr size_t kFirstTableChip = 4;
// Stops the build if the list is edited so that entry 4 is no longer 100, or if the run of chips
// would go past the end. With five chips the run is entries 4 to 8: 100, 500, 1000, 5000 and
// 10000.
static_assert(kChipValues[kFirstTableChip] == 100 && kFirstTableChip + Wheel::kChipCount <= std::size(kChipValues));
// The label is both the lettering and part of the sprite name, so "Exit" becomes "button_Exit". A
// button given a label outside this list would ask for a sprite that AddWheelSprites does not
// draw.
constexpr const char* kButtons[] = {"Repeat", "Cancel", "All", "Chip", "Exit", "Settings", "Exchange", "Bets", "Control", "Close", "Confirm"};
// The result enumeration's members: twelve animals in three colours, then banker, tie and player.
constexpr int32_t kLastAnimalResult = 12;
// Taken from the badge class so that the pictures written here cover the same range of results as
// the badges.
constexpr int32_t kLastResult = Wheel::Scene::ResultBadge::kLastArea;
// Badges for a round of up to five results and its outcome.
constexpr int32_t kResultBadges = 6;

// The layout the scene is written in before the server's first round arranges it.
int32_t DefaultAnimal(int32_t slot) { return slot % 4 + 1; }
// With the animals repeating every 4 slots and the colours every 3, the pairs repeat every 12, so
// each of the twelve combinations stands on exactly two of the 24 slots. Slot 5 has animal 2 and
// colour 3, and so has slot 17.
int32_t DefaultColour(int32_t slot) { return slot % 3 + 1; }

// This and the builders below are the single source of sprite names: the drawing, the prefabs and
// WheelSpriteNames all call them, so a change of pattern here reaches all three. Kind 2 gives
// "animal_2".
std::string AnimalSprite(int32_t kind) { return "animal_" + std::to_string(kind); }
// Each colour has two pictures; colour 2 gives "lamp_2_on" and "lamp_2_off".
std::string LampSprite(int32_t colour, bool lit) { return "lamp_" + std::to_string(colour) + (lit ? "_on" : "_off"); }
// Takes the zero-based area index, unlike the animal and colour names, which take kinds counted
// from 1.
std::string AreaSprite(int32_t area) { return "area_" + std::to_string(area); }
// Named by value and not by position, so a chip keeps its name when the list of values is
// reordered.
std::string ChipSprite(int64_t value) { return "chip_" + std::to_string(value); }
std::string ButtonSprite(const char* label) { return std::string("button_") + label; }
// The control panel's fields and toggle boxes.
constexpr const char* kFieldSprite = "control_field";
// Frames count from 0 up to the flipbook's kFrames, exclusive.
std::string HeadSprite(int32_t frame) { return "head_" + std::to_string(frame); }
// A result's picture is named by its member of the result enumeration, as the badges and the
// history cells look it up.
std::string ResultSprite(int32_t result) { return GameCore::EnumName(GameCore::AnimalResult(uint8_t(result))); }
// The twelve animal results in their lamp's colour, then the banker, tie and player buttons.
DrawnTexture ResultArt(int32_t result)
{
    // The enumeration name does double duty: it is lettered on the picture and its first word
    // chooses the colour below.
    const std::string name = ResultSprite(result);
    // Results 13 and up have no animal or lamp colour, so they are drawn as plain lettered
    // buttons.
    if (result > kLastAnimalResult)
        return ButtonArt(name, ColorRGBA32(150, 80, 170, 255));
    // Same order as kLampColours, because the index of the matching word is used directly as the
    // index into that table.
    const char* colours[] = {"Red", "Yellow", "Green"};
    // A name beginning with "Yellow" matches at index 1 and takes the second lamp colour. Reading
    // the colour from the name avoids depending on how the enumeration orders its members.
    for (int32_t colour = 0; colour < 3; ++colour)
        if (name.starts_with(colours[colour]))
            return AnimalArt(name, kLampColours[colour]);
    // Reached only when an animal result's name starts with none of the three words; the picture
    // is still drawn, in the first animal's colour.
    return AnimalArt(name, kAnimalColours[0]);
}

// The area's label in the result order: four animals from the rabbit up, each red, green, yellow;
// then banker, tie and player.
std::string AreaLabel(int32_t area)
{
    // The three areas after the animals carry no colour. Anything past 13 reads as the player, so
    // callers must stay within the fifteen areas.
    if (area >= 12)
        return area == 12 ? "Banker" : area == 13 ? "Tie" : "Player";
    // The order of the bet areas, not that of the colour kinds: here green comes before yellow.
    static constexpr const char* kColours[3] = {"Red", "Green", "Yellow"};
    // The remainder gives the colour and the quotient the animal, counted down from kind 4. Area 5
    // has remainder 2 and quotient 1, so it is yellow with animal kind 3; area 0 is red with kind
    // 4 and area 11 yellow with kind 1.
    return std::string(kColours[area % 3]) + " " + Wheel::AnimalKindText(4 - area / 3);
}

ColorRGBA32 AreaColour(int32_t area)
{
    // Banker, tie and player share one colour, as there is no lamp for them.
    if (area >= 12)
        return ColorRGBA32(70, 90, 160, 255);
    // Red, green, yellow in the lamps' kinds 1, 3, 2.
    static constexpr int32_t kLamp[3] = {0, 2, 1};
    // The table holds indexes, each one below the kind. Area 1 is green: remainder 1 gives index
    // 2, the third lamp colour.
    return kLampColours[kLamp[area % 3]];
}

ColorRGBAf Linear(ColorRGBA32 colour)
{
    // Only rescales the channels from 0 to 255 into 0 to 1, with no gamma curve: 225 becomes about
    // 0.88. The input's alpha is ignored and the result is fully opaque.
    return ColorRGBAf(float(colour.r) / 255.0f, float(colour.g) / 255.0f, float(colour.b) / 255.0f, 1.0f);
}

// The built-in resources' meshes and materials, by name, with their local identifiers.
struct WheelMesh
{
    // The key that MeshIdentifier searches for, and also the name the written mesh object is
    // given.
    const char* name;
    // A plain function pointer, so the lambdas in the table must not capture anything. The shape
    // is built only when the mesh object is filled.
    MeshShape (*shape)();
};
// A mesh's position in this table is its identifier: the first entry gets 3000000 and the fifth
// 3000004. Materials are numbered directly after the meshes, so adding or moving an entry
// renumbers materials as well; every reference has to come from the lookups below and not from a
// copied number.
const WheelMesh kMeshes[] = {
    {"WheelSector", [] { return RingSectorShape(7.5f, 19.5f, 0, kSlotDegrees, 0.4f, 3); }},
    {"WheelHub", [] { return CylinderShape(3.0f, 0.8f, 32); }},
    {"WheelFigure", [] { return CylinderShape(1.2f, 2.6f, 16); }},
    {"WheelLamp", [] { return DiscShape(0.9f, 16); }},
    {"WheelPointerArm", [] { return BoxShape(8.0f, 0.3f, 0.6f); }},
};
// One entry of the list that Materials builds; its position there decides its identifier.
struct WheelMaterial
{
    // An owned string, because some of the names are assembled from a prefix and a kind's text.
    std::string name;
    // Stored as bytes and turned into floats by Linear when the material is written.
    ColorRGBA32 colour;
};
// Four fixed materials come first, then the four animals, then the three lamps, eleven in all. The
// list is rebuilt on each call, and as MaterialIdentifier counts positions in it, every call has
// to give the same order.
std::vector<WheelMaterial> Materials()
{
    std::vector<WheelMaterial> materials = {{"WheelSectorDark", {60, 40, 30, 255}},
                                            {"WheelSectorLight", {120, 85, 55, 255}},
                                            {"WheelGold", {230, 190, 70, 255}},
                                            {"WheelLampDark", {45, 45, 50, 255}}};
    // Scene parts ask for these by the same prefix and kind text, so the two places must build the
    // name alike.
    for (int32_t kind = 1; kind <= 4; ++kind)
        materials.push_back({std::string("WheelAnimal") + Wheel::AnimalKindText(kind), kAnimalColours[kind - 1]});
    // These serve as the lit lamps; the unlit one is the fixed WheelLampDark above.
    for (int32_t colour = 1; colour <= 3; ++colour)
        materials.push_back({std::string("WheelLamp") + Wheel::ColourKindText(colour), kLampColours[colour - 1]});
    return materials;
}

int64_t MeshIdentifier(const std::string& name)
{
    // The names are compared as text. "WheelFigure" is found at index 2 and gives 3000002.
    for (size_t i = 0; i < std::size(kMeshes); ++i)
        if (name == kMeshes[i].name)
            return kFirstWheelMeshIdentifier + int64_t(i);
    // Zero stands for a name that is not in the table. The callers pass the result on without
    // looking at it, so a mesh name must be spelled as in kMeshes.
    return 0;
}

int64_t MaterialIdentifier(const std::string& name)
{
    const std::vector<WheelMaterial> materials = Materials();
    // Skips the five mesh identifiers first: WheelGold at index 2 gives 3000000 + 5 + 2 = 3000007,
    // and the first lit lamp at index 8 gives 3000013.
    for (size_t i = 0; i < materials.size(); ++i)
        if (name == materials[i].name)
            return kFirstWheelMeshIdentifier + int64_t(std::size(kMeshes) + i);
    // As with meshes, zero means that no material has this name.
    return 0;
}

// A drawn part of the scene: the built-in mesh and material of those names at the local pose.
std::function<void(Kolvi::GameObject&)> Drawn(PlayerDataDescription& description, const std::string& mesh,
                                              const std::string& material, Vector3f position, Vector3f euler = {})
{
    // Both references are registered with the description right here, when the part is declared.
    // The returned function then needs only two numbers and the pose, all held by value, and does
    // not touch the description again.
    const int32_t meshReference = description.ReferToObjectInFile(BuiltinResources::kResourcePath, MeshIdentifier(mesh));
    const int32_t materialReference =
        description.ReferToObjectInFile(BuiltinResources::kResourcePath, MaterialIdentifier(material));
    // The object must have been given kDrawnComponents, because the mesh filter and renderer are
    // used below without a check that they exist.
    return [=](Kolvi::GameObject& object) {
        object.QueryTransform()->SetLocalPosition(position);
        object.QueryTransform()->SetLocalEulerAngles(euler);
        object.QueryComponent<MeshFilter>()->SetInstanceID(meshReference);
        MeshRenderer& renderer = *object.QueryComponent<MeshRenderer>();
        // Makes room for one material before slot 0 is filled.
        renderer.SetMaterialCount(1);
        renderer.SetMaterialPPtr(0, PPtr<Material>(materialReference));
    };
}

std::function<void(Kolvi::GameObject&)> Posed(Vector3f position, Vector3f euler = {})
{
    // Position and angles are copied into the function, so it does not depend on the caller's
    // variables still being there.
    return [=](Kolvi::GameObject& object) {
        object.QueryTransform()->SetLocalPosition(position);
        object.QueryTransform()->SetLocalEulerAngles(euler);
    };
}

// The component set that Drawn expects; an object posed with Drawn but created with fewer
// components would lack what it writes to.
const std::vector<std::string> kDrawnComponents = {"Transform", "MeshFilter", "MeshRenderer"};
const std::vector<std::string> kBare = {"Transform"};

// A ring member at its slot on the circle, facing as the ring's layout faces it.
std::function<void(Kolvi::GameObject&)> OnRing(int32_t slot, float radius)
{
    // Slots run from +x towards +z: slot 0 lies at (radius, 0, 0) and slot 6, at 90 degrees, at
    // (0, 0, radius).
    const float degrees = kSlotDegrees * float(slot);
    const float radians = degrees * 3.14159265f / 180.0f;
    // Turns the member against its slot angle while keeping the value between -180 and 180. Slot 6
    // gives -90, slot 12 gives 180 and slot 18, at 270 degrees, gives 90, which is the same
    // rotation as -270.
    const float facing = degrees < 180.0f ? -degrees : 360.0f - degrees;
    return Posed(Vector3f(radius * std::cos(radians), 0, radius * std::sin(radians)), Vector3f(0, facing, 0));
}

// A ring member of the class at its slot, with its kind; `link` sets what it refers to.
template <class Member>
UiBehaviour RingMember(int32_t slot, int32_t kind, std::function<void(Member&, UiWriting&)> link = nullptr)
{
    // The slot data needs no other object and so goes into the first function. The optional link
    // is passed through as the second, and members without references leave it null.
    return Behave<Member>(
        [slot, kind](Member& item, UiWriting&) {
            item.slotIndex = slot;
            item.kind = kind;
            // Kept in the unwrapped range 0 to 345, unlike the facing angle that OnRing works out:
            // slot 18 stores 270 here.
            item.angle = kSlotDegrees * float(slot);
        },
        link);
}

// A stored reference to the built-in material of that name.
sr::Ref<KolviEngine::Material> BuiltinMaterial(PlayerDataDescription& description, const std::string& name)
{
    // Registers the reference in the description on each call. The name goes through
    // MaterialIdentifier, so it must be one that Materials produces.
    return UiSceneWriter::ReferenceTo<KolviEngine::Material>(
        description.ReferToObjectInFile(BuiltinResources::kResourcePath, MaterialIdentifier(name)));
}

// The lit lamp materials of the colour kinds 1 to 3 (red, yellow, green).
sr::Vector<sr::Ref<KolviEngine::Material>> LitLampMaterials(PlayerDataDescription& description)
{
    // The order of insertion is the meaning of the list: the material for colour kind k sits at
    // index k - 1, so the loop must run from 1 upwards.
    sr::Vector<sr::Ref<KolviEngine::Material>> lit;
    for (int32_t colour = 1; colour <= 3; ++colour)
        lit.push_back(BuiltinMaterial(description, std::string("WheelLamp") + Wheel::ColourKindText(colour)));
    return lit;
}

// --- The bundle's parts.

void AddWheelSprites(UiSceneWriter& writer)
{
    // The names written in this function have to match WheelSpriteNames, which repeats the same
    // loops to list them. A sprite added only here is in the bundle's data but missing from the
    // list given to ListInBundle.
    for (int32_t kind = 1; kind <= 4; ++kind)
        writer.AddSprite(AnimalSprite(kind), AnimalArt(Wheel::AnimalKindText(kind), kAnimalColours[kind - 1]));
    // Both states are drawn for each colour, six pictures in all, though the prefabs below place
    // only the lit ones.
    for (int32_t colour = 1; colour <= 3; ++colour)
        for (const bool lit : {false, true})
            writer.AddSprite(LampSprite(colour, lit), LampArt(kLampColours[colour - 1], lit));
    // Label and colour are both derived from the area index, so picture, lettering and bet area
    // stay in step.
    for (int32_t area = 0; area < int32_t(Wheel::kAreaCount); ++area)
        writer.AddSprite(AreaSprite(area), SectorArt(AreaLabel(area), AreaColour(area)));
    for (const int64_t value : kChipValues)
        writer.AddSprite(ChipSprite(value), ChipArt(value));
    // Digits are named by the bare character, "0" to "9", which is the name the history cells
    // start with.
    for (int32_t digit = 0; digit <= 9; ++digit)
        writer.AddSprite(std::to_string(digit), DigitArt(digit));
    for (const char* label : kButtons)
        writer.AddSprite(ButtonSprite(label), ButtonArt(label, ColorRGBA32(60, 110, 190, 255)));
    for (int32_t frame = 0; frame < Wheel::Scene::SpriteFlipbook::kFrames; ++frame)
        writer.AddSprite(HeadSprite(frame), SymbolArt(frame));
    // A plain square shared by input fields, the dropdown and toggle boxes. Like the form art that
    // follows, it is used by the prefabs here but is not in WheelSpriteNames.
    writer.AddSprite(kFieldSprite, Canvas(32, 32, ColorRGBA32(70, 70, 90, 255)));
    HallContent::AddFormArt(writer);
    // Results start at 1, while the areas above start at 0.
    for (int32_t result = 1; result <= kLastResult; ++result)
        writer.AddSprite(ResultSprite(result), ResultArt(result));
    // Lettered "Bonus" but stored under the history cell's own constant.
    writer.AddSprite(Wheel::Scene::HistoryCell::kBadgeSprite, ButtonArt("Bonus", ColorRGBA32(190, 60, 60, 255)));
}

// The settlement's panel is the round's result panel: a row of badges (each result of the round,
// then the banker, tie or player badge) with the areas' totals under them, the next round's two
// amounts either side of the board.
void AddResultPanel(UiSceneWriter& writer, const std::string& betPanel)
{
    namespace Panel = Wheel::Scene;
    // The panel's name comes from the bet panel class, as do those of the other children it works
    // with, so a rename there is followed here.
    const std::string panel = writer.AddGameObject(Panel::WheelBetPanel::kPanelName, betPanel, kWidget,
                                                   {ColouredImage(0.1f, 0.1f, 0.2f), Behave<Panel::RoundResultPanel>()},
                                                   [](Kolvi::GameObject& object) {
                                                       PlaceCentred(object, {0, -100, 560, 150});
                                                       // Written inactive; the object and its children
                                                       // exist from the start and only have to be switched
                                                       // on.
                                                       object.SetActive(false);
                                                   });
    // The layout group arranges the badges in a row, which is why each badge below is written at
    // 0, 0 and only its size differs from a default.
    const std::string badges =
        writer.AddGameObject(Panel::RoundResultPanel::kBadgesPath, panel, kRect, {Behave<ui::HorizontalLayoutGroup>()},
                             Centred({0, 22, 540, 100}));
    // All six badges are written in advance and hidden, so a round with fewer results can leave
    // the rest off.
    for (int32_t badge = 0; badge < kResultBadges; ++badge)
    {
        const std::string path = writer.AddGameObject("Badge" + std::to_string(badge), badges, kRect,
                                                      {Behave<Panel::ResultBadge>()}, [](Kolvi::GameObject& object) {
                                                          PlaceCentred(object, {0, 0, 80, 100});
                                                          object.SetActive(false);
                                                      });
        // The sprite here only fills the picture until a result is shown; "All" is used because it
        // is certain to be drawn.
        writer.AddGameObject(Panel::ResultBadge::kIconPath, path, kWidget, {SpriteImage(ButtonSprite("All"))},
                             Centred({0, 14, 64, 64}));
        // The value is an empty rectangle with its text in a child called "Label", not a text
        // itself. Code that wants the number has to go one level deeper than kValuePath.
        const std::string value = writer.AddGameObject(Panel::ResultBadge::kValuePath, path, kRect, {}, Centred({0, -34, 80, 26}));
        writer.AddGameObject("Label", value, kWidget, {TextOf("x0", 20, ScriptColor(1, 0.9f, 0.3f))}, Centred({0, 0, 80, 26}));
    }
    // The two amounts sit 180 to the left and right of the centre at the same height as the board
    // text, which fills the 180 wide gap between them.
    writer.AddGameObject(Panel::RoundResultPanel::kAmount1Path, panel, kWidget, {TextOf("0", 24)}, Centred({-180, -50, 160, 30}));
    writer.AddGameObject(Panel::RoundResultPanel::kAmount2Path, panel, kWidget, {TextOf("0", 24)}, Centred({180, -50, 160, 30}));
    writer.AddGameObject(Panel::RoundResultPanel::kBoardPath, panel, kWidget, {TextOf("Next round", 24, ScriptColor(0.7f, 0.9f, 1))},
                         [](Kolvi::GameObject& object) {
                             PlaceCentred(object, {0, -50, 180, 30});
                             object.SetActive(false);
                         });
}

// The bet panel: along the bottom its "Areas", the fifteen area buttons and the chip shown between
// the cancel and all buttons; above them the settlement's "Panel" (hidden until a settlement), the
// countdown and the round number; the repeat and exit buttons at the top right.
// A button drawn with its lettered sprite.
void AddSpriteButton(UiSceneWriter& writer, const std::string& parent, const std::string& name, const char* label, CentredRect box)
{
    // The name is how the object is found, while the label only chooses the picture and must be
    // one of kButtons. The two are separate because one picture serves several panels, as "Cancel"
    // and "Close" do.
    writer.AddGameObject(name, parent, kWidget, {SpriteImage(ButtonSprite(label)), Behave<ui::Button>()}, Centred(box));
}

// The openers of the table's small panels, down the left edge under the info panel.
void AddPanelOpeners(UiSceneWriter& writer, const std::string& betPanel)
{
    using Panel = Wheel::Scene::WheelBetPanel;
    // An empty container for the four buttons, so that they move together. Its name has to agree
    // with the paths in the bet panel's constants.
    const std::string openers = writer.AddGameObject("Openers", betPanel, kRect, {}, Centred({-630, 110, 150, 250}));
    // Each pair joins the path under which the bet panel knows the button and the label of its
    // sprite.
    const std::pair<const char*, const char*> buttons[] = {{Panel::kSettingsButtonName, "Settings"},
                                                           {Panel::kExchangeButtonName, "Exchange"},
                                                           {Panel::kBetListButtonName, "Bets"},
                                                           {Panel::kControlButtonName, "Control"}};
    for (size_t i = 0; i < std::size(buttons); ++i)
    {
        // The constants may be paths, but the parent is given separately, so just the last part is
        // used as the name. A name without a slash also works: rfind then gives npos, adding 1
        // wraps to 0 and the whole text is kept.
        const std::string_view path = buttons[i].first;
        // The centres step down by 62 from 93: 93, 31, -31 and -93. With buttons 52 high this
        // leaves gaps of 10.
        AddSpriteButton(writer, openers, std::string(path.substr(path.rfind('/') + 1)), buttons[i].second,
                        {0, 93.0f - 62.0f * float(i), 140, 52});
    }
}

// A panel hidden until its opener shows it: its background, the behaviour and the title along its
// top. Gives its path.
std::string AddHiddenPanel(UiSceneWriter& writer, const std::string& parent, const char* name, UiBehaviour behaviour, CentredRect box,
                           const char* title)
{
    // The behaviour is taken by value and moved in, since each panel brings its own; the
    // background colour is the same for every panel made here.
    const std::string panel = writer.AddGameObject(name, parent, kWidget, {ColouredImage(0.1f, 0.1f, 0.2f), std::move(behaviour)},
                                                   [box](Kolvi::GameObject& object) {
                                                       PlaceCentred(object, box);
                                                       // The box is applied before the panel is switched
                                                       // off, so it already stands in its final place when
                                                       // it is activated.
                                                       object.SetActive(false);
                                                   });
    // The title hangs 35 below the top edge whatever the panel's height: a panel 300 high puts it
    // at 115, one 340 high at 135.
    writer.AddGameObject("Title", panel, kWidget, {TextOf(title, 28, ScriptColor(1, 0.85f, 0.3f))},
                         Centred({0, box.height / 2 - 35, 300, 40}));
    // Callers use this path as the parent for everything else they put on the panel.
    return panel;
}

// The sound settings, hidden until their opener shows them: the music and effect sliders.
void AddSettingsPanel(UiSceneWriter& writer, const std::string& betPanel)
{
    using Settings = Wheel::Scene::WheelSettingsPanel;
    // The panel is 300 high and centred on its own origin, so the children's heights range within
    // -150 to 150; the sliders lie at 50 and -20 and the buttons at -105.
    const std::string panel =
        AddHiddenPanel(writer, betPanel, Wheel::Scene::WheelBetPanel::kSettingsPanelName, Behave<Settings>(), {0, 40, 520, 300}, "Sound");
    writer.AddGameObject("MusicLabel", panel, kWidget, {TextOf("Music", 22)}, Centred({-170, 50, 140, 32}));
    // Slider and label share one height, and the label is placed by hand to the left. Only the
    // slider is named from the behaviour's constants; the label is decoration.
    AddSlider(writer, panel, Settings::kMusicPath, {60, 50, 280, 20});
    writer.AddGameObject("EffectLabel", panel, kWidget, {TextOf("Effects", 22)}, Centred({-170, -20, 140, 32}));
    AddSlider(writer, panel, Settings::kEffectPath, {60, -20, 280, 20});
    // The sprites are the shared "Cancel" and "Confirm" ones, while the object names belong to the
    // settings class.
    AddSpriteButton(writer, panel, Settings::kCancelPath, "Cancel", {-110, -105, 160, 56});
    AddSpriteButton(writer, panel, Settings::kConfirmPath, "Confirm", {110, -105, 160, 56});
}

// The exchange, hidden until its opener shows it: the units on a slider and typed, the units and
// the gold they cost.
void AddExchangePanel(UiSceneWriter& writer, const std::string& betPanel)
{
    using Exchange = Wheel::Scene::ExchangePanel;
    // Same frame as the sound settings but 40 higher, to make room for the typed amount between
    // the slider and the labels.
    const std::string panel =
        AddHiddenPanel(writer, betPanel, Wheel::Scene::WheelBetPanel::kExchangePanelName, Behave<Exchange>(), {0, 40, 560, 340}, "Exchange");
    AddSlider(writer, panel, Exchange::kSliderPath, {0, 70, 440, 20});
    // The one look used for the input field; its background is the same sprite as that of the
    // control panel's fields.
    const HallContent::FieldLook field{kFieldSprite, ScriptColor(0.95f, 0.95f, 0.95f), 20, ScriptColor(0.7f, 0.7f, 0.75f), 22};
    HallContent::AddInputField(writer, panel, Exchange::kInputPath, "Units", field, {0, 10, 240, 48});
    writer.AddGameObject("UnitsCaption", panel, kWidget, {TextOf("Units", 22)}, Centred({-170, -50, 140, 32}));
    // The labels are found by prefix and number, so the "0" is part of the name and not a starting
    // value. The starting value is the text "0" given beside it.
    writer.AddGameObject(std::string(Exchange::kAmountLabelPrefix) + "0", panel, kWidget, {TextOf("0", 22, ScriptColor(0.7f, 1, 0.7f))},
                         Centred({-40, -50, 120, 32}));
    writer.AddGameObject("GoldCaption", panel, kWidget, {TextOf("Gold", 22)}, Centred({80, -50, 100, 32}));
    // Follows the same prefix and number scheme for the gold.
    writer.AddGameObject(std::string(Exchange::kValueLabelPrefix) + "0", panel, kWidget, {TextOf("0", 22, ScriptColor(0.7f, 1, 0.7f))},
                         Centred({200, -50, 140, 32}));
    AddSpriteButton(writer, panel, Exchange::kCancelPath, "Cancel", {-110, -125, 160, 56});
    AddSpriteButton(writer, panel, Exchange::kConfirmPath, "Confirm", {110, -125, 160, 56});
}

// The player's stakes, off the left edge until their opener slides them in: a row per area, its
// picture and the stake (the rows' labels named in area order; the only texts of the panel).
void AddBetListPanel(UiSceneWriter& writer, const std::string& betPanel)
{
    using List = Wheel::Scene::BetListPanel;
    // The width enters the hidden position, the slide distance and the size, so it can be changed
    // in this one place.
    constexpr float kWidth = 260;
    // Centre of the panel once it has slid in. At a width of 260 it then spans -690 to -430,
    // inside the left edge of the 1440 wide bet panel at -720.
    constexpr float kShownX = -560;
    const std::string panel =
        writer.AddGameObject(Wheel::Scene::WheelBetPanel::kBetListPanelName, betPanel, kWidget,
                             {ColouredImage(0.1f, 0.1f, 0.2f),
                              Behave<GameHall::Tweens::TweenAxisMove>([](GameHall::Tweens::TweenAxisMove& move, UiWriting&) {
                                  // Must equal the offset subtracted in the starting position
                                  // below. The panel is written at -560 - 260 - 200 = -1020, and
                                  // moving by 460 brings it to -560. At the start its right edge
                                  // is at -890, beyond the edge at -720.
                                  move.distance = kWidth + 200;
                                  move.duration = 0.3f;
                              }),
                              Behave<Wheel::Scene::ToggleTweenItem>(), Behave<List>()},
                             Centred({kShownX - kWidth - 200, -10, kWidth, 560}));
    for (int32_t area = 0; area < int32_t(Wheel::kAreaCount); ++area)
    {
        // Rows go down in steps of 33: area 0 at 250, area 14 at -212, which leaves the close
        // button at -255 clear of the last row.
        const float y = 250.0f - 33.0f * float(area);
        writer.AddGameObject("Area" + std::to_string(area), panel, kWidget, {SpriteImage(AreaSprite(area))}, Centred({-60, y, 110, 30}));
        // One-digit areas get a leading zero, giving "Bet00" to "Bet14", so that ordering by name
        // is also ordering by area; without it "Bet10" would sort before "Bet2". The text starts
        // empty, meaning no stake is shown.
        writer.AddGameObject((area < 10 ? "Bet0" : "Bet") + std::to_string(area), panel, kWidget,
                             {TextOf("", 22, ScriptColor(1, 0.9f, 0.3f))}, Centred({70, y, 120, 30}));
    }
    // The panel is moved and not deactivated, so unlike the other small panels it is active from
    // the start.
    AddSpriteButton(writer, panel, List::kClosePath, "Close", {0, -255, 160, 44});
}

void AddBetPanel(UiSceneWriter& writer, const std::string& canvas)
{
    namespace Panel = Wheel::Scene;
    // Spelled out in advance because the link function captures it before AddGameObject has
    // returned a path. It has to stay equal to the canvas and the object name passed below.
    const std::string root = canvas + "/WheelBetPanel";
    writer.AddGameObject("WheelBetPanel", canvas, kRect,
                         {Behave<Panel::WheelBetPanel>(nullptr, [root](Panel::WheelBetPanel& panel, UiWriting& writing) {
                             // This link refers to the chip and its value text, which are added
                             // further down, so it relies on running after they exist. The fields
                             // are chosen by name, and the strings must match the behaviour's
                             // fields.
                             UiWriting::StoreReference(panel, "chipText", writing.BehaviourOf<ui::Text>(root + "/Areas/Chip/Value"));
                             UiWriting::StoreReference(panel, "chipImage", writing.BehaviourOf<ui::Image>(root + "/Areas/Chip"));
                             // Fills the chip pictures in ascending value, so the panel's picture
                             // 0 is chip 100 and picture 1 is chip 500.
                             for (size_t chip = 0; chip < Wheel::kChipCount; ++chip)
                             {
                                 // The lookup needs the sprites to be in the writer already, which
                                 // is why AddWheelBundle draws them before it writes any prefab.
                                 Sprite* sprite = writing.sprites.at(ChipSprite(kChipValues[kFirstTableChip + chip]));
                                 panel.chipSprites->Add(UiSceneWriter::ReferenceTo<KolviEngine::Sprite>(sprite->GetInstanceID(), sprite));
                             }
                         })},
                         Centred({0, 0, 1440, 810}));
    // The path returned here is the parent of the area buttons, the chip and the cancel and all
    // buttons, so they share one origin near the bottom.
    const std::string areas = writer.AddGameObject(Panel::WheelBetPanel::kAreasName, root, kRect, {}, Centred({0, -300, 1440, 210}));
    for (int32_t area = 0; area < int32_t(Wheel::kAreaCount); ++area)
    {
        // The centres run from -630 for area 0 to 630 for area 14 in steps of 90; buttons are 86
        // wide, which leaves 4 between neighbours. The index is stored in the behaviour, so the
        // button does not depend on its name or order to know its area.
        const std::string button = writer.AddGameObject(
            "Area" + std::to_string(area), areas, kWidget,
            {SpriteImage(AreaSprite(area)),
             Behave<Panel::WheelBetButton>([area](Panel::WheelBetButton& bet, UiWriting&) { bet.areaIndex = area; })},
            Centred({-630.0f + 90.0f * float(area), 40, 86, 110}));
        // Covers the whole button at the same size, so it has to start switched off.
        writer.AddGameObject(Panel::WheelBetButton::kHighlightName, button, kWidget, {ColouredImage(1, 1, 0.6f)},
                             [](Kolvi::GameObject& object) {
                                 PlaceCentred(object, {0, 0, 86, 110});
                                 object.SetActive(false);
                             });
        // The player's own stake is above the middle in yellow, and the total of the area is below
        // it in the default text colour.
        writer.AddGameObject(Panel::WheelBetButton::kOwnBetName, button, kWidget, {TextOf("0", 18, ScriptColor(1, 0.9f, 0.3f))},
                             Centred({0, 30, 86, 24}));
        writer.AddGameObject(Panel::WheelBetButton::kAreaTotalName, button, kWidget, {TextOf("0", 18)},
                             Centred({0, -40, 86, 24}));
    }
    // Starts with the first table chip's picture. The "100" written as its value below is that
    // same chip, so a change of kFirstTableChip has to change that text too.
    const std::string chip = writer.AddGameObject(Panel::WheelBetPanel::kChipButtonName, areas, kWidget,
                                                  {SpriteImage(ChipSprite(kChipValues[kFirstTableChip])), Behave<ui::Button>()},
                                                  Centred({0, -60, 64, 64}));
    writer.AddGameObject("Value", chip, kWidget, {TextOf("100", 18)}, Centred({0, -44, 120, 24}));
    // Either side of the chip: cancel the round's bets, a chip on every area.
    writer.AddGameObject(Panel::WheelBetPanel::kCancelButtonName, areas, kWidget,
                         {SpriteImage(ButtonSprite("Cancel")), Behave<ui::Button>()}, Centred({-200, -60, 160, 56}));
    writer.AddGameObject(Panel::WheelBetPanel::kAllButtonName, areas, kWidget,
                         {SpriteImage(ButtonSprite("All")), Behave<ui::Button>()}, Centred({200, -60, 160, 56}));
    // The settlement panel and the small panels below are all children of the root, not of the
    // areas, so hiding the areas would not hide them.
    AddResultPanel(writer, root);
    // The number is only what stands there before the panel sets a real countdown.
    writer.AddGameObject(Panel::WheelBetPanel::kCountdownName, root, kWidget, {TextOf("20", 56, ScriptColor(1, 0.85f, 0.3f))},
                         Centred({0, 330, 140, 70}));
    writer.AddGameObject(Panel::WheelBetPanel::kRoundName, root, kWidget, {TextOf("0", 22)}, Centred({0, 280, 200, 30}));
    // A small red square beside the countdown, hidden at the start.
    writer.AddGameObject(Panel::WheelBetPanel::kMarkerName, root, kWidget, {ColouredImage(0.9f, 0.2f, 0.2f)},
                         [](Kolvi::GameObject& object) {
                             PlaceCentred(object, {90, 330, 20, 20});
                             object.SetActive(false);
                         });
    // The "Repeat" picture is what this button starts with; its object name is the more general
    // one from the panel class.
    writer.AddGameObject(Panel::WheelBetPanel::kOptionalButtonName, root, kWidget,
                         {SpriteImage(ButtonSprite("Repeat")), Behave<ui::Button>()}, Centred({420, 340, 192, 64}));
    writer.AddGameObject(Panel::WheelBetPanel::kExitButtonName, root, kWidget,
                         {SpriteImage(ButtonSprite("Exit")), Behave<ui::Button>()}, Centred({620, 340, 160, 64}));
    // The openers and the panels they open are separate children of the root, so a panel can be
    // hidden while its opener stays visible.
    AddPanelOpeners(writer, root);
    AddBetListPanel(writer, root);
    AddSettingsPanel(writer, root);
    AddExchangePanel(writer, root);
}

// The info panel in the top left: the player's name, gold, shown gold, the round's bets and the
// value won.
void AddInfoPanel(UiSceneWriter& writer, const std::string& canvas)
{
    namespace Panel = Wheel::Scene;
    // The five lines are written as direct children, so their constants must be plain names under
    // this panel.
    const std::string panel = writer.AddGameObject("WheelInfoPanel", canvas, kWidget,
                                                   {ColouredImage(0.1f, 0.12f, 0.2f), Behave<Panel::WheelInfoPanel>()},
                                                   Centred({-560, 320, 300, 150}));
    // The order of this list is the order on screen from top to bottom.
    const char* texts[] = {Panel::WheelInfoPanel::kNamePath, Panel::WheelInfoPanel::kGoldPath, Panel::WheelInfoPanel::kShownGoldPath,
                           Panel::WheelInfoPanel::kTotalBetPath, Panel::WheelInfoPanel::kValuePath};
    // Lines are 28 high and 28 apart, centred on the panel: 56, 28, 0, -28 and -56. They take 140
    // of the panel's 150, so a sixth line would need a taller panel.
    for (size_t i = 0; i < std::size(texts); ++i)
        writer.AddGameObject(texts[i], panel, kWidget, {TextOf("0", 22)}, Centred({0, 56.0f - 28.0f * float(i), 280, 28}));
}

// The three notices over the wheel, the first shown.
void AddNoticeBoard(UiSceneWriter& writer, const std::string& canvas)
{
    namespace Panel = Wheel::Scene;
    const std::string board = writer.AddGameObject("WheelNoticeBoard", canvas, kRect, {Behave<Panel::WheelNoticeBoard>()},
                                                   Centred({0, 250, 600, 40}));
    // All three lie in the same place on the board, so only one should be active at a time.
    const std::pair<const char*, const char*> notices[] = {{Panel::WheelNoticeBoard::kFirstName, "Place your bets"},
                                                           {Panel::WheelNoticeBoard::kSecondName, "Bets closed"},
                                                           {Panel::WheelNoticeBoard::kThirdName, "Winner"}};
    // The comparison is between pointers and not texts: it is true for the first entry because
    // that is the very pointer stored there. The result is computed into its own capture, so the
    // function keeps a plain flag and no reference to the local array.
    for (const auto& [name, text] : notices)
        writer.AddGameObject(name, board, kWidget, {TextOf(text, 28)}, [shown = name == notices[0].first](Kolvi::GameObject& object) {
            PlaceCentred(object, {0, 0, 600, 40});
            object.SetActive(shown);
        });
}

// The round kind's banner, hidden until a kind's intro shows it.
void AddBanner(UiSceneWriter& writer, const std::string& canvas)
{
    writer.AddGameObject("Banner", canvas, kWidget, {SpriteImage(ButtonSprite("All")), Behave<Wheel::Scene::BannerFlight>()},
                         [](Kolvi::GameObject& object) {
        PlaceCentred(object, {0, 120, 480, 120});
        // Positioned first and then hidden, so its resting place is already written when it is
        // shown.
        object.SetActive(false);
    });
}

// The flipbook beside the info panel and the winner's three labels.
void AddFlipbookAndReveal(UiSceneWriter& writer, const std::string& canvas)
{
    // The link needs the full path of the object it belongs to, to find the Image beside the
    // behaviour.
    const std::string flipbook = canvas + "/Flipbook";
    writer.AddGameObject("Flipbook", canvas, kWidget,
                         {SpriteImage(HeadSprite(0)),
                          Behave<Wheel::Scene::SpriteFlipbook>(nullptr,
                                                               [flipbook](Wheel::Scene::SpriteFlipbook& book, UiWriting& writing) {
                                                                   // The behaviour and its image sit on one object, yet
                                                                   // the reference is still stored explicitly, under
                                                                   // the field name "image".
                                                                   UiWriting::StoreReference(book, "image", writing.BehaviourOf<ui::Image>(flipbook));
                                                               })},
                         Centred({-340, 340, 80, 80}));
    const std::string reveal =
        writer.AddGameObject("Reveal", canvas, kRect, {Behave<Wheel::Scene::StaggeredReveal>()}, Centred({0, 200, 600, 60}));
    // The array takes its size from the class, while the texts are listed here. A smaller count
    // would not compile and a larger one would leave null texts, so the two have to be changed
    // together.
    const char* texts[Wheel::Scene::StaggeredReveal::kItemCount] = {"Winner", "Animal", "Colour"};
    for (int32_t i = 0; i < Wheel::Scene::StaggeredReveal::kItemCount; ++i)
        writer.AddGameObject(Wheel::Scene::StaggeredReveal::kItemPrefix + std::to_string(i), reveal, kWidget,
                             {TextOf(texts[i], 36, ScriptColor(1, 0.85f, 0.3f))}, [i](Kolvi::GameObject& object) {
                                 // Three labels 190 wide with centres at -200, 0 and 200, which
                                 // leaves 10 between them.
                                 PlaceCentred(object, {-200.0f + 200.0f * float(i), 0, 190, 50});
                                 object.SetActive(false);
                             });
}

// A toggle of a mode panel: its line's animal and colour kinds.
// The label is read when the scene is written: it must outlive the writer.
void AddResultToggle(UiSceneWriter& writer, const std::string& parent, const std::string& name, const char* label,
                     int32_t animal, int32_t colour, CentredRect box)
{
    // One look for all lines of all four mode panels. The option toggles at the bottom of the
    // control panel use a shorter description with only the box sprite.
    const HallContent::ToggleLook look{kFieldSprite, ScriptColor(0.9f, 0.9f, 0.95f), ScriptColor(1, 1, 1), 16};
    HallContent::AddCheckToggle(writer, parent, name, label, look, box, 124,
                                {Behave<Wheel::AnimalListedToggle>([animal, colour](Wheel::AnimalListedToggle& line, UiWriting&) {
                                    // A kind of 0 stands for the side a panel does not choose by:
                                    // animal lines carry colour 0 and colour lines carry animal 0.
                                    line.animal = uint8_t(animal);
                                    line.color = uint8_t(colour);
                                })});
}

// The result control panel, shrunk to nothing until it opens: the target dropdown and the two
// stock fields along the top, the twelve stock labels in the wheel's result order (a row per
// animal), the four mode panels (one result, one animal, one colour, a list), the option toggles
// and the submit button.
void AddControlPanel(UiSceneWriter& writer, const std::string& canvas)
{
    using Control = Wheel::Scene::ResultControlPanel;
    // The texts the scene's labels are written from, kept for the writer's life.
    static const std::vector<std::string> kResultLabels = [] {
        // Indexed by the zero-based result, 0 to 11, the same numbering as the bet areas. This
        // differs from ResultSprite, where the animals are 1 to 12.
        std::vector<std::string> labels;
        for (int32_t result = 0; result < kLastAnimalResult; ++result)
            labels.push_back(AreaLabel(result));
        // The vector is static and constant, so the character pointers taken from its strings
        // below stay valid after this function returns.
        return labels;
    }();
    static constexpr const char* kOptionLabels[3] = {"Option 1", "Option 2", "Option 3"};
    // Every part below hangs from this path, and the class's constants are used for the parts the
    // behaviour works with.
    const std::string panel = writer.AddGameObject("ResultControlPanel", canvas, kWidget,
                                                   {ColouredImage(0.08f, 0.08f, 0.14f), Behave<Control>()},
                                                   [](Kolvi::GameObject& object) {
                                                       PlaceCentred(object, {0, 40, 1000, 600});
                                                       // Hidden by scale and left active, unlike the small
                                                       // panels, so its behaviour belongs to an active
                                                       // object while it is closed.
                                                       object.QueryTransform()->SetLocalScale(Vector3f(0, 0, 0));
                                                   });
    writer.AddGameObject("Title", panel, kWidget, {TextOf("Result control", 28, ScriptColor(1, 0.85f, 0.3f))},
                         Centred({0, 265, 400, 40}));
    const HallContent::FieldLook field{kFieldSprite, ScriptColor(0.95f, 0.95f, 0.95f), 20, ScriptColor(0.7f, 0.7f, 0.75f), 22};
    // Starts out showing the first target text; the options passed in are empty.
    HallContent::AddDropdown(writer, panel, Control::kTargetPath, field, {}, Control::kTargetTexts[0], {-330, 205, 260, 48});
    HallContent::AddInputField(writer, panel, Control::kValue1Path, "Stock", field, {-20, 205, 300, 48});
    HallContent::AddInputField(writer, panel, Control::kValue2Path, "Stock", field, {280, 205, 220, 48});
    // A bare container placed left of the modes; the labels' coordinates are relative to its
    // centre.
    const std::string stock = writer.AddGameObject(Control::kStockPath, panel, kRect, {}, Centred({-280, -30, 420, 360}));
    // Three columns and one row per animal, with the names being the container's name plus a
    // number. Label 5 has remainder 2 and quotient 1, so it stands at x 140 and y 45. The number
    // of labels follows the size of the behaviour's own table.
    for (int32_t label = 0; label < int32_t(std::size(Control::kStockLabelOfValue)); ++label)
        writer.AddGameObject(Control::kStockPath + std::to_string(label), stock, kWidget,
                             {TextOf("0", 24, ScriptColor(0.7f, 1, 0.7f))},
                             Centred({-140.0f + 140.0f * float(label % 3), 135.0f - 90.0f * float(label / 3), 130, 40}));
    const std::string modes = writer.AddGameObject(Control::kModesPath, panel, kRect, {}, Centred({240, -30, 480, 360}));
    // One pass per mode, with name and kind read from two parallel arrays of the behaviour at the
    // same index.
    for (size_t tab = 0; tab < std::size(Control::kModeNames); ++tab)
    {
        const std::string mode = writer.AddGameObject(Control::kModeNames[tab], modes, kRect, {}, [tab](Kolvi::GameObject& object) {
            PlaceCentred(object, {0, 0, 480, 360});
            // The first mode is the one open at the start. The others are both scaled to nothing
            // and inactive, so showing one means undoing both.
            if (tab > 0)
            {
                object.QueryTransform()->SetLocalScale(Vector3f(0, 0, 0));
                object.SetActive(false);
            }
        });
        const uint8_t kind = Control::kModes[tab];
        // Declared inside the loop, so that the grid starts again at its first cell for each mode.
        int32_t line = 0;
        const auto place = [&line] {
            const CentredRect box{-210.0f + 160.0f * float(line % 3), 150.0f - 50.0f * float(line / 3), 28, 28};
            // The call itself advances the grid, so it must be made exactly once per toggle.
            ++line;
            return box;
        };
        // Kind 2 offers the four animals, kind 3 the three colours, and any other kind all twelve
        // results. Two of the four modes therefore show the same full grid, and how many lines may
        // be chosen there is not decided here.
        if (kind == 2)
            for (int32_t animal = 1; animal <= 4; ++animal)
                AddResultToggle(writer, mode, "Line" + std::to_string(animal), Wheel::AnimalKindText(animal), animal, 0, place());
        else if (kind == 3)
            for (int32_t colour = 1; colour <= 3; ++colour)
                AddResultToggle(writer, mode, "Line" + std::to_string(colour), Wheel::ColourKindText(colour), 0, colour, place());
        else
            for (int32_t animal = 1; animal <= 4; ++animal)
                for (int32_t colour = 1; colour <= 3; ++colour)
                {
                    // The cell follows the animal and colour kinds, but name and label follow this
                    // result index. It must lie between 0 and 11, since it is used on the label
                    // list without a check.
                    const int32_t result = Wheel::WheelUtil::Instance().ResultOf(animal, colour);
                    // The label is a pointer into the static list, which meets the lifetime that
                    // AddResultToggle asks for.
                    AddResultToggle(writer, mode, "Line" + std::to_string(result), kResultLabels[size_t(result)].c_str(), animal, colour,
                                    place());
                }
    }
    // As wide as the panel itself, so the options' horizontal positions can be read as positions
    // on the panel.
    const std::string options = writer.AddGameObject(Control::kOptionsPath, panel, kRect, {}, Centred({0, -240, 1000, 40}));
    // The boxes stand at -440, -260 and -80, which leaves the right side free for the submit
    // button at 380.
    for (int32_t option = 0; option < 3; ++option)
        HallContent::AddCheckToggle(writer, options, "Option" + std::to_string(option), kOptionLabels[option],
                                    {kFieldSprite}, {-440.0f + 180.0f * float(option), 0, 32, 32}, 120);
    // A plain coloured button with a text child, as "Submit" is not among the lettered sprites.
    writer.AddGameObject(Control::kSubmitPath, panel, kWidget, {ColouredImage(0.2f, 0.45f, 0.8f), Behave<ui::Button>()},
                         Centred({380, -240, 180, 48}));
    // The parent path is put together by hand because the button's returned path is not kept.
    writer.AddGameObject("Label", panel + "/" + Control::kSubmitPath, kWidget, {TextOf("Submit", 24)}, &Stretch);
    AddSpriteButton(writer, panel, Control::kClosePath, "Close", {440, 265, 100, 44});
}

void AddPanelsPrefab(UiSceneWriter& writer)
{
    // The three prefab builders take entries 0, 1 and 2 of kScenePrefabs. AddWheelBundle lists the
    // whole array, so each entry needs a builder that writes an object of exactly that name.
    const std::string canvas = HallContent::AddHallCanvas(writer, Wheel::Scene::WheelResources::kScenePrefabs[0]);
    // The returned canvas path is the parent for each of these groups; none of them refers to
    // another, as every link inside stays within its own group.
    AddBetPanel(writer, canvas);
    AddInfoPanel(writer, canvas);
    AddNoticeBoard(writer, canvas);
    AddBanner(writer, canvas);
    AddFlipbookAndReveal(writer, canvas);
}

// The history board across the top: its ten cells in their places, 140 apart, each the result's
// icon over the lit lamp its entry picks, with the special entries' badge and value digits.
void AddHistoryPrefab(UiSceneWriter& writer)
{
    namespace Board = Wheel::Scene;
    // A canvas of its own, separate from the bet panels, so the history and the control panel form
    // a second prefab.
    const std::string canvas = HallContent::AddHallCanvas(writer, Wheel::Scene::WheelResources::kScenePrefabs[1], {}, 1);
    const std::string board =
        writer.AddGameObject("HistoryBoard", canvas, kRect, {Behave<Board::HistoryBoard>()}, Centred({0, 140, 1440, 90}));
    // The cells have a container of their own, as large as the board, so their positions are
    // measured from the board's centre.
    const std::string cells = writer.AddGameObject(Board::HistoryBoard::kCellsPath, board, kRect, {}, Centred({0, 0, 1440, 90}));
    for (int32_t entry = 0; entry < int32_t(Wheel::kHistoryLength); ++entry)
    {
        // Each cell keeps its own list of the three lit lamps. A colour kind k is at index k - 1,
        // matching the order in which the loop adds them.
        const std::string cell = writer.AddGameObject(
            "Cell" + std::to_string(entry), cells, kRect, {Behave<Board::HistoryCell>(nullptr, [](Board::HistoryCell& shown, UiWriting& writing) {
                for (int32_t colour = 1; colour <= 3; ++colour)
                {
                    // Relies on the lamp sprites having been added before; the list is filled with
                    // references, not with copies of the pictures.
                    Sprite* sprite = writing.sprites.at(LampSprite(colour, true));
                    shown.sprites->Add(UiSceneWriter::ReferenceTo<KolviEngine::Sprite>(sprite->GetInstanceID(), sprite));
                }
            })},
            [entry](Kolvi::GameObject& object) {
                // The spacing comes from the board class, so cells written here and cells moved by
                // the board agree on where entry n belongs. The entry number is captured by value
                // because it changes with the loop.
                PlaceCentred(object, {Board::HistoryBoard::kFirstX + Board::HistoryBoard::kCellSpacing * float(entry), 0, 120, 90});
                object.SetActive(false);
            });
        writer.AddGameObject(Board::HistoryCell::kPicturePath, cell, kWidget, {SpriteImage(LampSprite(1, true))},
                             Centred({0, 0, 84, 84}));
        writer.AddGameObject(Board::HistoryCell::kIconPath, cell, kWidget, {SpriteImage(ButtonSprite("All"))}, Centred({0, 0, 64, 64}));
        writer.AddGameObject(Board::HistoryCell::kBadgePath, cell, kWidget, {SpriteImage(Board::HistoryCell::kBadgeSprite)},
                             [](Kolvi::GameObject& object) {
                                 // The badge is placed left of the middle at the height of the
                                 // digits, so it can stand in front of a number.
                                 PlaceCentred(object, {-20, -30, 40, 24});
                                 object.SetActive(false);
                             });
        // All the digits are written on the same spot and hidden; whoever shows a number has to
        // spread them out as well as choose their pictures.
        for (const char* digit : Board::HistoryCell::kDigitPaths)
            writer.AddGameObject(digit, cell, kWidget, {SpriteImage("0")}, [](Kolvi::GameObject& object) {
                PlaceCentred(object, {0, -30, 32, 32});
                object.SetActive(false);
            });
    }
    // Over the board: the control panel, once open, above everything of the table.
    AddControlPanel(writer, canvas);
}

// The light chaser's four groups of two coloured lights around the wheel, and the fireworks,
// whose sparks are flashes of light, over the hub.
void AddEffectsPrefab(UiSceneWriter& writer)
{
    namespace Effects = Wheel::Scene;
    // This prefab is not on a canvas: it holds lights in the world and therefore starts as a bare
    // object with no parent.
    const std::string root = writer.AddGameObject(Wheel::Scene::WheelResources::kScenePrefabs[2], "", kBare, {});
    // Raised by 2, which lifts all the groups under it, since OnRing places them at height 0
    // relative to this object.
    const std::string chaser = writer.AddGameObject("Spotlights", root, kBare, {Behave<Effects::LightChaser>()}, Posed(Vector3f(0, 2, 0)));
    for (int32_t group = 0; group < 4; ++group)
    {
        // Takes every sixth slot starting at 3, so the groups stand at slots 3, 9, 15 and 21, that
        // is 45, 135, 225 and 315 degrees. At radius 13 the first is at about (9.2, 0, 9.2).
        const std::string spots = writer.AddGameObject("Group" + std::to_string(group), chaser, kBare,
                                                       {Behave<Effects::SpotlightGroup>()}, OnRing(group * 6 + 3, 13));
        for (int32_t spot = 0; spot < 2; ++spot)
        {
            // Built before the object is added, because the behaviour has to find the light on its
            // own object by this path.
            const std::string path = spots + "/Spot" + std::to_string(spot);
            writer.AddGameObject("Spot" + std::to_string(spot), spots, {"Transform", "Light"},
                                 {Behave<Effects::WheelSpotlight>(nullptr,
                                                                  [path](Effects::WheelSpotlight& light, UiWriting& writing) {
                                                                      Kolvi::GameObject* object = writing.objects.at(path);
                                                                      Light* native = object->QueryComponent<Light>();
                                                                      // The behaviour's field holds a reference made from
                                                                      // the native light's instance identifier, so the
                                                                      // native component has to exist when the link runs.
                                                                      light.spotLight = UiSceneWriter::ReferenceTo<KolviEngine::Light>(
                                                                          native->GetInstanceID(), native);
                                                                  })},
                                 [](Kolvi::GameObject& object) {
                                     Light& light = *object.QueryComponent<Light>();
                                     const_cast<SharedLightData&>(light.GetLightData()).m_Type = kLightPoint;
                                     light.SetIntensity(1.5f);
                                 });
        }
    }
    // The spark is a child of this object and is added after it, so the link can only name it by
    // path.
    const std::string fireworks = root + "/Fireworks";
    writer.AddGameObject("Fireworks", root, kBare,
                         {Behave<Effects::WinFireworks>(nullptr,
                                                        [fireworks](Effects::WinFireworks& show, UiWriting& writing) {
                                                            // Fetches the spark as a whole object, not one of
                                                            // its components, since it is used as a prefab.
                                                            Kolvi::GameObject* spark = writing.objects.at(fireworks + "/Spark");
                                                            show.sparkPrefab = UiSceneWriter::ReferenceTo<KolviEngine::GameObject>(
                                                                spark->GetInstanceID(), spark);
                                                        })},
                         Posed(Vector3f(0, 6, 0)));
    writer.AddGameObject("Spark", fireworks, {"Transform", "Light"}, {}, [](Kolvi::GameObject& object) {
        Light& light = *object.QueryComponent<Light>();
        const_cast<SharedLightData&>(light.GetLightData()).m_Type = kLightPoint;
        light.SetColor(ColorRGBAf(1, 0.8f, 0.4f, 1));
        light.SetRange(4);
        // The spark is only a pattern to copy, so it is kept inactive and gives no light of its
        // own.
        object.SetActive(false);
    });
}

// --- The wheel scene's parts.

// Far and high enough that the figure ring (radius 18) stands above the bet panel.
const Vector3f kCameraHome(0, 34, -36);
// Looking down at 50 degrees from a height of 34, the centre of the view meets the table about
// 28.5 ahead of the camera, at z = -7.5. That is nearer than the wheel's centre, which moves the
// wheel up in the picture.
constexpr float kCameraPitch = 50.0f;

void AddTableCamera(UiSceneWriter& writer)
{
    // The pivot stays at the origin without a turn, so the camera's local pose is also its pose in
    // the world until the pivot is moved.
    const std::string pivot = writer.AddGameObject("CameraPivot", "", kBare, {});
    writer.AddGameObject("Main Camera", pivot, {"Transform", "Camera"},
                         {Behave<Wheel::Scene::WheelCameraRig>([](Wheel::Scene::WheelCameraRig& rig, UiWriting&) {
                             // The home pose is stored as well as applied, so that the rig has
                             // something to return to. Both come from the same constants; if they
                             // differed, the camera would jump on its first return.
                             rig.homePosition = KolviEngine::Vector3(kCameraHome.x, kCameraHome.y, kCameraHome.z);
                             rig.homeEuler = KolviEngine::Vector3(kCameraPitch, 0, 0);
                         })},
                         [](Kolvi::GameObject& object) {
                             // The same pose again for the native transform, which uses a
                             // different vector type from the behaviour's fields.
                             object.QueryTransform()->SetLocalPosition(kCameraHome);
                             object.QueryTransform()->SetLocalEulerAngles(Vector3f(kCameraPitch, 0, 0));
                             Camera& camera = *object.QueryComponent<Camera>();
                             camera.SetClearFlags(kSolidColorClear);
                             // The loader scene clears to this same dark green, so the background
                             // does not change when one scene takes over from the other.
                             camera.SetBackgroundColor(ColorRGBAf(0.05f, 0.16f, 0.1f, 1.0f));
                             camera.SetFov(50);
                         });
}

void AddTableLight(UiSceneWriter& writer)
{
    // Its position is left alone because a directional light depends only on its angles.
    writer.AddGameObject("Sun", "", {"Transform", "Light"}, {}, [](Kolvi::GameObject& object) {
        object.QueryTransform()->SetLocalEulerAngles(Vector3f(55, 30, 0));
        Light& light = *object.QueryComponent<Light>();
        const_cast<SharedLightData&>(light.GetLightData()).m_Type = kLightDirectional;
        light.SetColor(ColorRGBAf(1, 0.97f, 0.9f, 1));
        light.SetIntensity(1.0f);
    });
}

// The wheel's base: the hub, blinking while a win is shown, and a ring of 24 sectors in two
// shades under the lamps and figures.
void AddWheelBase(UiSceneWriter& writer, PlayerDataDescription& description)
{
    // Lowered by 0.4 so the hub and sectors lie beneath the lamps and figures, whose rings are at
    // height 0.
    const std::string base = writer.AddGameObject("Base", "", kBare, {}, Posed(Vector3f(0, -0.4f, 0)));
    // The references are made once here and copied into the link function, which therefore needs
    // no access to the description.
    const sr::Vector<sr::Ref<KolviEngine::Material>> blink = LitLampMaterials(description);
    // The hub is drawn in gold at rest; the three lamp materials are only the ones it blinks
    // through, in the order red, yellow, green.
    writer.AddGameObject("Hub", base, kDrawnComponents,
                         {Behave<Wheel::Scene::BlinkLamp>(nullptr,
                                                          [blink](Wheel::Scene::BlinkLamp& lamp, UiWriting&) {
                                                              for (const sr::Ref<KolviEngine::Material>& material : blink)
                                                                  lamp.blinkMaterials->Add(material);
                                                          })},
                         Drawn(description, "WheelHub", "WheelGold", Vector3f(0, 0, 0)));
    // Each sector is the same mesh turned to its slot: slot 0 by 82.5 degrees, slot 1 by 67.5 and
    // slot 23 by -262.5. The extra half slot shifts each by 7.5 degrees, half its width, against
    // the slot angle. As 24 is even, the two shades also alternate where the last sector meets the
    // first.
    for (int32_t slot = 0; slot < kSlots; ++slot)
        writer.AddGameObject("Sector" + std::to_string(slot), base, kDrawnComponents, {},
                             Drawn(description, "WheelSector", slot % 2 ? "WheelSectorLight" : "WheelSectorDark",
                                   Vector3f(0, 0, 0), Vector3f(0, 90.0f - kSlotDegrees * (float(slot) + 0.5f), 0)));
}

// The animal ring: its layout and rotator, and 24 figures at their slots, each drawn by its
// "Model" (the figure's first child) over its "Marker".
void AddAnimalRing(UiSceneWriter& writer, PlayerDataDescription& description)
{
    // Layout and rotator share one object, so turning it carries all the figures round together.
    const std::string ring =
        writer.AddGameObject("AnimalRing", "", kBare, {Behave<Wheel::Scene::AnimalRing>(), Behave<Wheel::WheelRotator>()});
    for (int32_t slot = 0; slot < kSlots; ++slot)
    {
        // The one value sets both the member's kind and the material of its model; taking them
        // from different sources could show an animal other than the one stored.
        const int32_t kind = DefaultAnimal(slot);
        // The radius comes from the ring class, so the written layout and the one the ring
        // arranges later have the same size.
        const std::string path = writer.AddGameObject("Animal" + std::to_string(slot), ring, kBare,
                                                      {RingMember<Wheel::Scene::WheelAnimal>(slot, kind)},
                                                      OnRing(slot, Wheel::Scene::AnimalRing::kRingRadius));
        // Has to be added before the marker, because the figure's picture is its first child.
        writer.AddGameObject("Model", path, kDrawnComponents, {},
                             Drawn(description, "WheelFigure", std::string("WheelAnimal") + Wheel::AnimalKindText(kind),
                                   Vector3f(0, 0, 0)));
        // An empty object at the figure's own position, with nothing to draw.
        writer.AddGameObject("Marker", path, kBare, {});
    }
}

// The colour ring inside it: 24 lamps, each lit in its colour or dark through its "Model".
void AddColorRing(UiSceneWriter& writer, PlayerDataDescription& description)
{
    // Carries no rotator, unlike the animal ring, so nothing attached here turns the lamps.
    const std::string ring = writer.AddGameObject("ColorRing", "", kBare, {Behave<Wheel::Scene::ColorRing>()});
    // Lit and dark materials are looked up once and shared by all 24 lamps instead of being
    // registered again for each.
    const sr::Vector<sr::Ref<KolviEngine::Material>> lit = LitLampMaterials(description);
    const sr::Ref<KolviEngine::Material> dark = BuiltinMaterial(description, "WheelLampDark");
    // Uses the same slot angles as the animal ring, so lamp n and animal n lie on one line from
    // the centre as long as neither ring has turned.
    for (int32_t slot = 0; slot < kSlots; ++slot)
    {
        const int32_t colour = DefaultColour(slot);
        // Each lamp receives the full set of three lit materials and not just its own, so its
        // colour kind can change later without a new reference.
        const std::string path = writer.AddGameObject(
            "Lamp" + std::to_string(slot), ring, kBare,
            {RingMember<Wheel::Scene::ColorLamp>(slot, colour,
                                                 [lit, dark](Wheel::Scene::ColorLamp& lamp, UiWriting&) {
                                                     for (const sr::Ref<KolviEngine::Material>& material : lit)
                                                         lamp.litMaterials->Add(material);
                                                     lamp.darkMaterial = dark;
                                                 })},
            OnRing(slot, Wheel::CircleLayout::kRadius));
        // Drawn lit in the default colour at first, and 0.05 above the lamp object so that it does
        // not share the height of the ring.
        writer.AddGameObject("Model", path, kDrawnComponents, {},
                             Drawn(description, "WheelLamp", std::string("WheelLamp") + Wheel::ColourKindText(colour),
                                   Vector3f(0, 0.05f, 0)));
    }
}

// The pointer at the centre: its arm along +x points at slot 0 while it stands at 0 degrees.
void AddPointer(UiSceneWriter& writer, PlayerDataDescription& description)
{
    // The rotator is on the parent and the drawing on a child, so the arm swings round the wheel's
    // centre and not round its own middle.
    const std::string pointer = writer.AddGameObject("WheelPointer", "", kBare,
                                                     {Behave<Wheel::WheelRotator>(), Behave<Wheel::Scene::WheelPointer>()},
                                                     Posed(Vector3f(0, 0.6f, 0)));
    // Moved out along +x by 4, half of the 8 given as the arm's size in kMeshes, so that it
    // reaches outwards from the pivot. A change of length there needs a change of offset here.
    writer.AddGameObject(Wheel::Scene::WheelPointer::kModelPath, pointer, kDrawnComponents, {},
                         Drawn(description, "WheelPointerArm", "WheelGold", Vector3f(4.0f, 0, 0)));
}

void AddRoundAndResources(UiSceneWriter& writer)
{
    // Neither of these two objects is given a value or a link here, so they hold nothing that
    // depends on the order in which the scene's parts are added.
    writer.AddGameObject("RoundFlow", "", kBare, {Behave<Wheel::Scene::RoundFlow>()});
    writer.AddGameObject("WheelResources", "", kBare, {Behave<Wheel::Scene::WheelResources>()});
}

// The intro's three lamps over the hub, shown at 0, 1 and 1 s of its begin.
void AddIntro(UiSceneWriter& writer, PlayerDataDescription& description)
{
    // With no parent the object's name is also its full path, which is why this one string serves
    // as the name, as the parent of the lamps and in the lookup.
    const std::string intro = "Intro";
    // Matched to the lamps by index: lamp 0 at once, lamps 1 and 2 together after one second.
    const float times[3] = {0, 1, 1};
    writer.AddGameObject(intro, "", kBare,
                         {Behave<Wheel::TimedActivator>(
                             [times](Wheel::TimedActivator& activator, UiWriting&) {
                                 // The times go in through the first function and the targets
                                 // through the second, but both are added in the order 0, 1, 2.
                                 // The two lists must stay equally long, as they belong together
                                 // entry by entry.
                                 for (const float time : times)
                                     activator.times->Add(time);
                             },
                             [intro](Wheel::TimedActivator& activator, UiWriting& writing) {
                                 for (int32_t i = 0; i < 3; ++i)
                                 {
                                     // The lamps are created after this object, so the lookup is
                                     // left to the link function.
                                     Kolvi::GameObject* target = writing.objects.at(intro + "/Spot" + std::to_string(i));
                                     activator.targets->Add(
                                         UiSceneWriter::ReferenceTo<KolviEngine::GameObject>(target->GetInstanceID(), target));
                                 }
                             })},
                         Posed(Vector3f(0, 1.2f, 0)));
    for (int32_t i = 0; i < 3; ++i)
    {
        // The lamps stand at x -1.2, 0 and 1.2 and take the colour kinds 1 to 3, hence the i + 1.
        const auto place = Drawn(description, "WheelLamp", std::string("WheelLamp") + Wheel::ColourKindText(i + 1),
                                 Vector3f(-1.2f + 1.2f * float(i), 0, 0));
        writer.AddGameObject("Spot" + std::to_string(i), intro, kDrawnComponents, {}, [place](Kolvi::GameObject& object) {
            // Drawn only poses the object and sets its mesh and material, so it is wrapped here to
            // add the hiding.
            place(object);
            object.SetActive(false);
        });
    }
}
} // namespace

// Gives the names of all the wheel's sound clips, built on the first call and then shared. The
// position in the list matters as well as the name, because AddWheelBundle derives each clip's
// tone from it; a name inserted in the middle changes the tone of those after it.
const std::vector<std::string>& WheelClipNames()
{
    static const std::vector<std::string> names = [] {
        // Names the wheel's classes have constants for are taken from there, and the rest are
        // written out. A name that starts with "music_" also gets a longer clip.
        std::vector<std::string> clips = {Wheel::Scene::WheelResources::kBetSound, Wheel::Scene::WheelResources::kRefuseSound,
                                          Wheel::Scene::WheelResources::kClickSound, Wheel::Scene::WheelResources::kWarningSound,
                                          Wheel::Scene::WheelResources::kLoadingMusic, Wheel::Scene::WheelBetPanel::kTickSound,
                                          Wheel::Scene::BannerFlight::kDropSound, Wheel::Scene::BannerFlight::kFlySound,
                                          "bet_start", "bonus", "bonus_end", "kind23_start", "music_bet", "music_focus",
                                          "music_kind1", "music_kind23", "music_kind4", "music_kind5", "music_kind6",
                                          "music_settle", "voice_kind6"};
        // A colour alone, then each animal alone and with each colour: 3 + 4 * 4 = 19 voices, such
        // as "voice_red", "voice_lion" and "voice_lion_red".
        for (const char* colour : {"red", "green", "yellow"})
            clips.push_back(std::string("voice_") + colour);
        for (const char* animal : {"lion", "panda", "monkey", "rabbit"})
        {
            clips.push_back(std::string("voice_") + animal);
            for (const char* colour : {"red", "green", "yellow"})
                clips.push_back(std::string("voice_") + animal + "_" + colour);
        }
        return clips;
    }();
    return names;
}

// Lists the sprites to be found by name in the bundle, by going through the same ranges as
// AddWheelSprites with the same name builders. It is kept in step by hand: a new group of pictures
// needs a loop in both places. The list is built anew on every call.
std::vector<std::string> WheelSpriteNames()
{
    std::vector<std::string> sprites;
    for (int32_t kind = 1; kind <= 4; ++kind)
        sprites.push_back(AnimalSprite(kind));
    for (int32_t colour = 1; colour <= 3; ++colour)
        for (const bool lit : {false, true})
            sprites.push_back(LampSprite(colour, lit));
    for (int32_t area = 0; area < int32_t(Wheel::kAreaCount); ++area)
        sprites.push_back(AreaSprite(area));
    for (const int64_t value : kChipValues)
        sprites.push_back(ChipSprite(value));
    for (int32_t digit = 0; digit <= 9; ++digit)
        sprites.push_back(std::to_string(digit));
    for (const char* label : kButtons)
        sprites.push_back(ButtonSprite(label));
    for (int32_t frame = 0; frame < Wheel::Scene::SpriteFlipbook::kFrames; ++frame)
        sprites.push_back(HeadSprite(frame));
    for (int32_t result = 1; result <= kLastResult; ++result)
        sprites.push_back(ResultSprite(result));
    sprites.push_back(Wheel::Scene::HistoryCell::kBadgeSprite);
    return sprites;
}

// Writes the whole wheel bundle and returns an empty string, or the font's error. The font is
// checked before the writer is created, so on that failure nothing has been added to the bundle.
// After that the order is scripts, sprites and font, then the prefabs that use them, then the
// sounds, and last the list of names.
std::string AddWheelBundle(BundleDescription& bundle)
{
    if (const std::string& error = PlaceholderFont::Shared().FontError(); !error.empty())
        return error;
    UiSceneWriter writer(bundle);
    // Covers the behaviour classes used by the three prefabs, including those that the shared form
    // widgets bring, such as the dropdown's items. When a prefab starts using another behaviour,
    // its class belongs in this list too.
    writer.AddScripts({&ui::CanvasScaler::Class(), &ui::GraphicRaycaster::Class(), &ui::Image::Class(), &ui::Text::Class(),
                       &ui::Button::Class(), &Wheel::Scene::SpriteFlipbook::Class(), &Wheel::Scene::StaggeredReveal::Class(),
                       &Wheel::Scene::WheelBetPanel::Class(), &Wheel::Scene::WheelBetButton::Class(),
                       &Wheel::Scene::WheelInfoPanel::Class(), &Wheel::Scene::WheelNoticeBoard::Class(),
                       &Wheel::Scene::BannerFlight::Class(), &Wheel::Scene::LightChaser::Class(),
                       &Wheel::Scene::SpotlightGroup::Class(), &Wheel::Scene::WheelSpotlight::Class(),
                       &Wheel::Scene::WinFireworks::Class(), &ui::HorizontalLayoutGroup::Class(),
                       &Wheel::Scene::RoundResultPanel::Class(), &Wheel::Scene::ResultBadge::Class(),
                       &Wheel::Scene::HistoryBoard::Class(), &Wheel::Scene::HistoryCell::Class(),
                       &Wheel::Scene::ResultControlPanel::Class(), &Wheel::AnimalListedToggle::Class(), &ui::Dropdown::Class(),
                       &ui::DropdownItem::Class(), &ui::InputField::Class(), &ui::Toggle::Class(), &ui::Slider::Class(),
                       &Wheel::Scene::WheelSettingsPanel::Class(), &Wheel::Scene::ExchangePanel::Class(),
                       &Wheel::Scene::BetListPanel::Class(), &Wheel::Scene::ToggleTweenItem::Class(),
                       &GameHall::Tweens::TweenAxisMove::Class()});
    // Comes before the prefabs because their links fetch chip and lamp sprites by name from the
    // writer.
    AddWheelSprites(writer);
    writer.AddFont();
    // Three independent prefabs; each starts from its own root and none looks up a path in
    // another.
    AddPanelsPrefab(writer);
    AddHistoryPrefab(writer);
    AddEffectsPrefab(writer);
    const std::vector<std::string>& clips = WheelClipNames();
    // The index selects the tone, so the clips can be told apart by ear, and names beginning with
    // "music_" get 1.5 as their length against 0.3 for the others.
    for (size_t i = 0; i < clips.size(); ++i)
        writer.AddAudioClip(clips[i], ClipTone(int32_t(i), clips[i].starts_with("music_") ? 1.5f : 0.3f));
    // Names the prefabs, sprites and clips that are to be found in the bundle; it runs last, when
    // all of them have been written.
    writer.ListInBundle({std::begin(Wheel::Scene::WheelResources::kScenePrefabs), std::end(Wheel::Scene::WheelResources::kScenePrefabs)},
                        WheelSpriteNames(), clips);
    return "";
}

// Adds the wheel's meshes and materials to the built-in resources under the identifiers that Drawn
// and BuiltinMaterial refer to. Both sides get their numbers from the same lookups, so they agree
// without sharing any state. Each entry holds a function that fills the object when it is made,
// with its table entry captured by copy, since the list of materials exists only during the loop.
void AddWheelMeshes(PlayerDataDescription& description)
{
    for (const WheelMesh& mesh : kMeshes)
        description.builtinResources.push_back({"Mesh", MeshIdentifier(mesh.name), [mesh](Object& object) {
                                                    object.SetName(mesh.name);
                                                    FillMesh(static_cast<Mesh&>(object), mesh.shape());
                                                }});
    // Looked up once, as all the materials use the same shader.
    const int64_t shader = GetBuiltinShaderIdentifier(kLitShader);
    for (const WheelMaterial& material : Materials())
    {
        // Only the name and colour are set at this stage, because they need no other object.
        PlayerDataObject object{"Material", MaterialIdentifier(material.name), [material](Object& made) {
                                    made.SetName(material.name.c_str());
                                    static_cast<Material&>(made).SetSavedColor(PropertyNameToId("_Color"), Linear(material.colour));
                                }};
        // The shader is an object of the file too, so it is attached in a separate link step that
        // can ask for it by identifier. If that identifier leads to something other than a shader,
        // the cast gives null.
        object.link = [shader](Object& made, const PlayerDataObjectOfFile& objectOfFile) {
            static_cast<Material&>(made).SetShader(dynamic_cast<Shader*>(objectOfFile(shader)));
        };
        // The entry is moved away here, so its link has to be set before this line.
        description.builtinResources.push_back(std::move(object));
    }
}

// Writes the small scene by which the game is entered: a camera, a title and a line of dots on one
// canvas, with the loader behaviour on the canvas itself. It needs the font and the canvas scripts
// but none of the wheel's meshes or sprites.
void AddWheelLoaderScene(PlayerDataDescription& description, PlayerDataScene& scene)
{
    UiSceneWriter writer(description, scene, kFirstSceneIdentifier);
    writer.AddScripts({&ui::CanvasScaler::Class(), &ui::GraphicRaycaster::Class(), &ui::Text::Class(),
                       &Wheel::Scene::WheelSceneLoader::Class()});
    writer.AddFont();
    // Stays at its default pose, since it only has to clear the background behind the canvas.
    writer.AddGameObject("Main Camera", "", {"Transform", "Camera"}, {}, [](Kolvi::GameObject& object) {
        Camera& camera = *object.QueryComponent<Camera>();
        camera.SetClearFlags(kSolidColorClear);
        camera.SetBackgroundColor(ColorRGBAf(0.05f, 0.16f, 0.1f, 1.0f));
    });
    // Used as the canvas's name, as the parent of the texts and as the start of the path in the
    // link, so the three cannot drift apart.
    const std::string canvas = "WheelLoader";
    HallContent::AddHallCanvas(writer, canvas,
                               {Behave<Wheel::Scene::WheelSceneLoader>(
                                   nullptr, [canvas](Wheel::Scene::WheelSceneLoader& loader, UiWriting& writing) {
                                       // The dots are added after the canvas, so they are found by
                                       // path once the scene's objects exist.
                                       UiWriting::StoreReference(loader, "dotsText", writing.BehaviourOf<ui::Text>(canvas + "/Dots"));
                                   })},
                               10);
    writer.AddGameObject("Title", canvas, kWidget, {TextOf("Animal Wheel", 72)}, Centred({0, 80, 900, 100}));
    // Starts with the third of the loader's texts; the loader holds a reference to this text and
    // can replace it.
    writer.AddGameObject("Dots", canvas, kWidget, {TextOf(Wheel::Scene::WheelSceneLoader::kDotsTexts[2], 40)},
                         Centred({0, -40, 600, 60}));
}

// Writes the 3D wheel scene from the parts above, using a writer of its own. There is no font and
// no canvas here, because the panels with text are written as prefabs in the bundle. The meshes
// and materials are only referred to, so AddWheelMeshes has to add them to the same description
// for the wheel to be drawn.
void AddWheelTableScene(PlayerDataDescription& description, PlayerDataScene& scene)
{
    UiSceneWriter writer(description, scene, kFirstSceneIdentifier);
    // Only the behaviours that stand in this scene are listed; those of the panels, the history
    // and the effects are registered with the bundle.
    writer.AddScripts({&Wheel::Scene::WheelAnimal::Class(), &Wheel::Scene::AnimalRing::Class(),
                       &Wheel::Scene::ColorLamp::Class(), &Wheel::Scene::ColorRing::Class(),
                       &Wheel::Scene::BlinkLamp::Class(), &Wheel::WheelRotator::Class(),
                       &Wheel::Scene::WheelPointer::Class(), &Wheel::Scene::WheelCameraRig::Class(),
                       &Wheel::Scene::RoundFlow::Class(), &Wheel::Scene::WheelResources::Class(),
                       &Wheel::TimedActivator::Class()});
    // Each part starts from its own root object and links only within itself, so these calls do
    // not depend on one another's order.
    AddTableCamera(writer);
    AddTableLight(writer);
    AddWheelBase(writer, description);
    AddAnimalRing(writer, description);
    AddColorRing(writer, description);
    AddPointer(writer, description);
    AddIntro(writer, description);
    AddRoundAndResources(writer);
}
} // namespace GamesContent
