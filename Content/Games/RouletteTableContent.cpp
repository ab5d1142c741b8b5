#include "Content/Games/RouletteTableContent.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <iterator>
#include <memory>
#include <span>

#include "Content/BuiltinShaderSet.h"
#include "Content/BundleWriter.h"
#include "Content/Games/PlaceholderArt.h"
#include "Content/Hall/HallFramePrefabs.h"
#include "Game/Core/Common/AnimationPath.h"
#include "Game/Games/Roulette/Chip.h"
#include "Game/Games/Roulette/ChipManager.h"
#include "Game/Games/Roulette/GameController.h"
#include "Game/Games/Roulette/RouletteRecords.h"
#include "Game/Games/Roulette/RouletteTable.h"
#include "Game/Games/Roulette/RouletteWheelOrder.h"
#include "Game/Games/Roulette/SpinBankWriter.h"
#include "Game/Games/Roulette/SpinLibrary.h"
#include "Game/Games/Roulette/TablePanels.h"
#include "Game/Games/Roulette/TableCamera.h"
#include "Game/Games/Roulette/TableSeat.h"
#include "Game/Games/Roulette/TableVoice.h"
#include "Game/Games/Roulette/TableUi.h"
#include "Game/Games/Roulette/WheelRotor.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Serialize/Resources/BuiltinResources.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Runtime/TextRendering/TextMesh.h"
#include "Runtime/Textures/Texture2D.h"
#include "UI/Controls/Button.h"
#include "UI/Controls/Slider.h"
#include "UI/Events/Raycasters.h"
#include "UI/Graphics/CanvasScaler.h"
#include "UI/Graphics/Image.h"
#include "UI/Graphics/Text.h"

namespace GamesContent
{
// Named apart: the tables' writers compile in one unit.
namespace RouletteWriting
{
using namespace UiContent;
// Named here: sibling writers of the same unit keep a placement step of their own.
using UiContent::Posed;
using Roulette::RouletteTable;

constexpr uint32_t kSolidColorClear = 2;
constexpr int64_t kFirstSceneIdentifier = 100;
// The main camera's tag ("MainCamera").
constexpr uint16_t kMainCameraTag = 5;
// The table's meshes, pictures and materials in the built-in resources, above the banker table's.
constexpr int64_t kFirstRouletteIdentifier = 3400000;
constexpr const char* kLitShader = "Legacy Shaders/Diffuse";
const std::vector<std::string> kBare = {"Transform"};
const std::vector<std::string> kDrawnComponents = {"Transform", "MeshFilter", "MeshRenderer"};
// The felt's top, where the rack's and the stands' chips sit (the chip manager's table height).
constexpr float kTableTop = 6.5f;
constexpr float kChipRadius = 0.16f;
constexpr float kChipThickness = 0.05f;
constexpr int32_t kChipIds = 5;
// The board: its centre on the felt, 100 pixels of its picture a unit; the board's own x runs
// from -4.2 to 4.2 and z from -1.2 to 1.8.
const Vector3f kBoardCentre(2.0f, kTableTop, 0.0f);
constexpr float kBoardLeft = -4.2f;
constexpr float kBoardRight = 4.2f;
constexpr float kBoardNear = -1.2f;
constexpr float kBoardFar = 1.8f;
constexpr float kBoardPixelsPerUnit = 100.0f;
constexpr float kCell = 0.6f;
const Vector3f kWheelCentre(-4.6f, kTableTop, 0.4f);
constexpr float kWheelSize = 3.8f;
constexpr int32_t kWheelPixels = 512;
// Seats along the felt's near edge by view index; seat 0 is the player's, in the middle.
constexpr float kSeatX[RouletteTable::kSeatSlots] = {-1.1f, 1.1f, 3.3f, 5.5f, -3.3f, -5.5f};
constexpr float kSeatZ = -2.4f;

// A quad of that size in the y = 0 plane facing up, its picture's top towards +z.
MeshShape FlatQuad(float width, float depth)
{
    MeshShape shape;
    const float x = width * 0.5f, z = depth * 0.5f;
    shape.positions = {{-x, 0, -z}, {-x, 0, z}, {x, 0, z}, {x, 0, -z}};
    shape.normals.assign(4, Vector3f(0, 1, 0));
    shape.uvs = {0, 0, 0, 1, 1, 1, 1, 0};
    shape.indices = {0, 1, 2, 0, 2, 3};
    return shape;
}

// A chip of the id: a thin cylinder whose every vertex samples the id's stripe of the colour sheet.
MeshShape ChipShape(int32_t id)
{
    MeshShape shape = CylinderShape(kChipRadius, kChipThickness, 24);
    for (size_t i = 0; i < shape.uvs.size(); i += 2)
    {
        shape.uvs[i] = (float(id) - 0.5f) / float(kChipIds);
        shape.uvs[i + 1] = 0.5f;
    }
    return shape;
}

struct RouletteMesh
{
    std::string name;
    MeshShape shape;
};
std::vector<RouletteMesh> Meshes()
{
    std::vector<RouletteMesh> meshes = {{"RouletteFelt", BoxShape(15.0f, 0.3f, 6.4f)},
                                        {"RouletteBoard", FlatQuad(kBoardRight - kBoardLeft, kBoardFar - kBoardNear)},
                                        {"RouletteWheelFace", FlatQuad(kWheelSize, kWheelSize)},
                                        {"RouletteWheelRim", RingSectorShape(1.72f, 1.95f, 0, 360, 0.18f, 48)},
                                        {"RouletteAreaQuad", FlatQuad(1, 1)},
                                        {"RouletteSeatPad", DiscShape(0.45f, 24)},
                                        {"RouletteRackTray", BoxShape(2.3f, 0.04f, 0.55f)}};
    for (int32_t id = 1; id <= kChipIds; ++id)
        meshes.push_back({"RouletteChip" + std::to_string(id), ChipShape(id)});
    meshes.push_back({"RouletteBall", CylinderShape(Roulette::WheelRotor::kBallRadius, 2 * Roulette::WheelRotor::kBallRadius, 16)});
    meshes.push_back({"RouletteMarker", CylinderShape(0.12f, 0.16f, 20)});
    return meshes;
}

// The colours of the chip ids, as the collection's columns name them (white, red, blue, green, black).
constexpr ColorRGBA32 kChipColours[kChipIds] = {
    {235, 235, 230, 255}, {200, 40, 40, 255}, {40, 80, 200, 255}, {30, 150, 70, 255}, {35, 35, 35, 255}};
constexpr int32_t kChipStripe = 16;

DrawnTexture ChipSheet()
{
    DrawnTexture sheet = Canvas(kChipStripe * kChipIds, kChipStripe, ColorRGBA32(0, 0, 0, 255));
    for (int32_t id = 0; id < kChipIds; ++id)
        FillRect(sheet, float(id * kChipStripe), 0, float(kChipStripe), float(kChipStripe), kChipColours[id]);
    return sheet;
}

// The pictured materials and the plain ones.
struct RouletteMaterial
{
    std::string name;
    ColorRGBA32 colour;
    DrawnTexture (*picture)() = nullptr;
    const char* shader = kLitShader;
};
std::vector<RouletteMaterial> Materials()
{
    return {{"RouletteFeltGreen", {25, 105, 55, 255}},
            {"RouletteWood", {110, 60, 30, 255}},
            {"RouletteSeatPad", {70, 50, 110, 255}},
            {"RouletteRackDark", {40, 30, 25, 255}},
            {"RouletteBoardArt", {255, 255, 255, 255}, &RouletteBoardArt},
            {"RouletteWheelArt", {255, 255, 255, 255}, [] { return RouletteWheelArt(0); }},
            {"RouletteChipSheet", {255, 255, 255, 255}, &ChipSheet},
            {"RouletteBallIvory", {245, 242, 232, 255}},
            {"RouletteMarkerGold", {235, 190, 40, 255}},
            // The areas' light: white, its alpha the blink's level.
            {"RouletteAreaLight", {255, 255, 255, 255}, nullptr, "Sprites/Default"}};
}

int64_t MeshIdentifier(const std::string& name)
{
    const std::vector<RouletteMesh> meshes = Meshes();
    for (size_t i = 0; i < meshes.size(); ++i)
        if (meshes[i].name == name)
            return kFirstRouletteIdentifier + int64_t(i);
    return 0;
}

// Each material's identifier, its picture's the next one.
int64_t MaterialIdentifier(const std::string& name)
{
    const std::vector<RouletteMaterial> materials = Materials();
    for (size_t i = 0; i < materials.size(); ++i)
        if (materials[i].name == name)
            return kFirstRouletteIdentifier + 100 + 2 * int64_t(i);
    return 0;
}

// A drawn part: the built-in mesh and material, referred to through the file's placeholders.
std::function<void(Kolvi::GameObject&)> Drawn(int32_t meshReference, int32_t materialReference, Vector3f position,
                                              Vector3f scale = Vector3f(1, 1, 1))
{
    return [=](Kolvi::GameObject& object) {
        Posed(position, {}, scale)(object);
        object.QueryComponent<MeshFilter>()->SetInstanceID(meshReference);
        if (MeshRenderer* renderer = object.QueryComponent<MeshRenderer>())
        {
            renderer->SetMaterialCount(1);
            renderer->SetMaterialPPtr(0, PPtr<Material>(materialReference));
        }
    };
}

// --- The board's areas.
using AreaRect = RouletteAreaRect;

AreaRect BoardArea(int32_t area)
{
    using namespace Roulette;
    const float numbersLeft = kBoardLeft + kCell;
    if (area >= 1 && area <= 36)
    {
        const int32_t column = (area - 1) / 3, row = (area - 1) % 3;
        return {numbersLeft + kCell * (float(column) + 0.5f), kCell * (float(row) + 0.5f), kCell, kCell, std::to_string(area)};
    }
    if (area == 0 || area == kDoubleZero)
        return {kBoardLeft + kCell * 0.5f, area == 0 ? 1.35f : 0.45f, kCell, 0.9f, RouletteWheelOrder::NumberText(area)};
    switch (area)
    {
    case kAreaColumnOfOne: return {kBoardRight - kCell * 0.5f, kCell * 0.5f, kCell, kCell, "2:1"};
    case kAreaColumnOfTwo: return {kBoardRight - kCell * 0.5f, kCell * 1.5f, kCell, kCell, "2:1"};
    case kAreaColumnOfThree: return {kBoardRight - kCell * 0.5f, kCell * 2.5f, kCell, kCell, "2:1"};
    case kAreaFirstDozen: return {numbersLeft + 4 * kCell * 0.5f, -kCell * 0.5f, 4 * kCell, kCell, "1st 12"};
    case kAreaSecondDozen: return {numbersLeft + 4 * kCell * 1.5f, -kCell * 0.5f, 4 * kCell, kCell, "2nd 12"};
    case kAreaThirdDozen: return {numbersLeft + 4 * kCell * 2.5f, -kCell * 0.5f, 4 * kCell, kCell, "3rd 12"};
    default: break;
    }
    // The even-money row under the dozens: low, even, red, black, odd, high.
    constexpr int32_t kRow[6] = {kAreaLow, kAreaEven, kAreaRed, kAreaBlack, kAreaOdd, kAreaHigh};
    const char* const labels[6] = {"1-18", "Even", "Red", "Black", "Odd", "19-36"};
    for (int32_t i = 0; i < 6; ++i)
        if (kRow[i] == area)
            return {numbersLeft + 2 * kCell * (float(i) + 0.5f), -kCell * 1.5f, 2 * kCell, kCell, labels[i]};
    return {0, 0, 0, 0, ""};
}

ColorRGBA32 PocketColour(int32_t number)
{
    switch (Roulette::RouletteWheelOrder::ColorOf(number))
    {
    case int32_t(Roulette::PocketColor::Red): return ColorRGBA32(190, 30, 30, 255);
    case int32_t(Roulette::PocketColor::Green): return ColorRGBA32(20, 140, 60, 255);
    default: return ColorRGBA32(25, 25, 25, 255);
    }
}

// Sets one texel, y from the top as the drawing steps take it.
void Put(DrawnTexture& art, int32_t x, int32_t yFromTop, ColorRGBA32 colour)
{
    art.texels[size_t(art.height - 1 - yFromTop) * size_t(art.width) + size_t(x)] = colour;
}

// --- The bundle's chip prefabs.

// The chip: its body (the id's mesh goes on it when spawned) and its label lying on its top face,
// readable from the player's side; the label's font is the built-in one the text mesh falls back to.
void AddChipPrefabs(UiSceneWriter& writer, BundleDescription& bundle)
{
    const std::string root = Roulette::ChipPool::kPrefabName;
    const int32_t material = bundle.ReferToObjectInFile(BuiltinResources::kResourcePath, MaterialIdentifier("RouletteChipSheet"));
    const int32_t firstMesh = bundle.ReferToObjectInFile(BuiltinResources::kResourcePath, MeshIdentifier("RouletteChip1"));
    writer.AddGameObject(root, "", kBare, {Behave<Roulette::Chip>()});
    writer.AddGameObject(Roulette::Chip::kBodyName, root, kDrawnComponents, {}, Drawn(firstMesh, material, {}));
    writer.AddGameObject(Roulette::Chip::kLabelName, root, {"Transform", "MeshRenderer", "TextMesh"}, {}, [](Kolvi::GameObject& object) {
        Posed({0, kChipThickness + 0.005f, 0}, {90, 0, 0})(object);
        TextRenderingPrivate::TextMesh& text = *object.QueryComponent<TextRenderingPrivate::TextMesh>();
        text.SetText("");
        // Middle centre, centred lines.
        text.SetAnchor(4);
        text.SetAlignment(1);
        text.SetFontSize(48);
        text.SetCharacterSize(Roulette::ChipPool::kLabelSize);
        // An empty slot, which the text mesh fills with its font's material.
        object.QueryComponent<MeshRenderer>()->SetMaterialCount(1);
    });
    for (int32_t id = 1; id <= kChipIds; ++id)
    {
        const std::string name = Roulette::ChipPool::kIdPrefabPrefix + std::to_string(id);
        const int32_t mesh = bundle.ReferToObjectInFile(BuiltinResources::kResourcePath, MeshIdentifier(name));
        writer.AddGameObject(name, "", kBare, {});
        writer.AddGameObject("Model", name, kDrawnComponents, {}, Drawn(mesh, material, {}));
    }
}

std::vector<std::string> ChipPrefabNames()
{
    std::vector<std::string> names = {Roulette::ChipPool::kPrefabName};
    for (int32_t id = 1; id <= kChipIds; ++id)
        names.push_back(Roulette::ChipPool::kIdPrefabPrefix + std::to_string(id));
    return names;
}

// --- The interface root's panel prefabs.

// Widgets with their parts by the names the panels look for; the root adds each panel's behaviour
// once the copy sits under the canvas, so the panel's start sees the canvas as its parent.
void AddPanelPrefabs(UiSceneWriter& writer)
{
    namespace ui = KolviEngine::UI;
    using Roulette::TableUi;
    writer.AddSprite(Roulette::ResultPanel::kGreenSprite, LampArt(PocketColour(0), true));
    writer.AddSprite(Roulette::ResultPanel::kRedSprite, LampArt(PocketColour(1), true));
    const std::string result = writer.AddGameObject(TableUi::kResultPrefab, "", kWidget, {ColouredImage(0.1f, 0.08f, 0.12f)},
                                                    Centred({0, 0, 220, 220}));
    writer.AddGameObject(Roulette::ResultPanel::kBackgroundName, result, kWidget, {SpriteImage(Roulette::ResultPanel::kGreenSprite)},
                         CentredShown({0, 0, 200, 200}, false));
    const std::string dial = writer.AddGameObject(Roulette::ResultPanel::kDialName, result, kRect, {}, Centred({0, 0, 180, 180}));
    // The pointer on the dial's rim: the dial's turn brings the slot's place to the top.
    writer.AddGameObject("Pointer", dial, kWidget, {ColouredImage(0.95f, 0.85f, 0.3f)}, Centred({0, 80, 10, 20}));
    writer.AddGameObject(Roulette::ResultPanel::kNumberName, result, kWidget, {TextOf("", 40)}, Centred({0, 0, 200, 60}));

    const std::string message =
        writer.AddGameObject(TableUi::kMessagePrefab, "", kWidget, {ColouredImage(0.12f, 0.1f, 0.18f)}, Centred({0, 0, 300, 80}));
    writer.AddGameObject(Roulette::MessagePanel::kTextName, message, kWidget, {TextOf("", 28)}, Centred({0, 0, 280, 60}));

    const std::string top = writer.AddGameObject(TableUi::kTopPrefab, "", kWidget, {ColouredImage(0.15f, 0.12f, 0.05f)}, Centred({0, 0, 360, 60}));
    writer.AddGameObject(Roulette::TopPanel::kAmountName, top, kWidget, {TextOf("", 32, ScriptColor(1, 0.85f, 0.3f))},
                         Centred({0, 0, 340, 50}));

    const std::string designate =
        writer.AddGameObject(TableUi::kDesignatePrefab, "", kWidget, {ColouredImage(0.1f, 0.1f, 0.14f)}, Centred({0, 0, 320, 180}));
    writer.AddGameObject(Roulette::DesignatePanel::kEntryName, designate, kWidget, {TextOf("", 32)}, Centred({0, 40, 280, 50}));
    writer.AddGameObject(Roulette::DesignatePanel::kConfirmName, designate, kWidget, {ColouredImage(0.2f, 0.5f, 0.25f), Behave<ui::Button>()},
                         Centred({-70, -45, 120, 50}));
    writer.AddGameObject(Roulette::DesignatePanel::kCancelName, designate, kWidget, {ColouredImage(0.55f, 0.2f, 0.2f), Behave<ui::Button>()},
                         Centred({70, -45, 120, 50}));
}

// The chip's picture, and the same on a gold disc when selected.
std::vector<std::pair<std::string, DrawnTexture>> ChipButtonSprites()
{
    std::vector<std::pair<std::string, DrawnTexture>> sprites;
    const std::array<int64_t, kChipIds> values = Roulette::GameController::kDefaultChipValues;
    for (int32_t id = 1; id <= kChipIds; ++id)
    {
        const std::string name = Roulette::ChipButton::SpriteNameOf(id);
        const DrawnTexture chip = ChipArt(values[size_t(id - 1)]);
        DrawnTexture lit = Canvas(chip.width + 8, chip.height + 8, ColorRGBA32(0, 0, 0, 0));
        FillDisc(lit, float(lit.width) * 0.5f, float(lit.height) * 0.5f, float(lit.width) * 0.5f, ColorRGBA32(250, 210, 70, 255));
        Blit(lit, chip, 4, 4);
        sprites.push_back({name, chip});
        sprites.push_back({name + Roulette::ChipButton::kSelectedSuffix, std::move(lit)});
    }
    return sprites;
}

UiBehaviour Label(const std::string& text, int32_t size) { return TextOf(text, size); }

// The bar at the bottom: the five chips in a row over their marker, the three bet tools on the
// left, the confirm button on the right. Laid across the canvas as it wakes.
void AddChipPanelPrefab(UiSceneWriter& writer)
{
    using Roulette::ChipPanel;
    const std::string panel = writer.AddGameObject(Roulette::TableUi::kChipPanelPrefab, "", kWidget, {ColouredImage(0.08f, 0.07f, 0.1f)},
                                                   Centred({0, 0, 1440, 110}));
    const std::string row = writer.AddGameObject(ChipPanel::kChipRowName, panel, kRect, {}, Centred({0, 0, 500, 100}));
    writer.AddGameObject(ChipPanel::kMarkerName, row, kWidget, {ColouredImage(0.98f, 0.82f, 0.27f)}, Centred({0, -46, 60, 6}));
    for (int32_t id = 1; id <= kChipIds; ++id)
    {
        const std::string chip = writer.AddGameObject(ChipPanel::kChipNames[size_t(id - 1)], row, kWidget,
                                                      {SpriteImage(Roulette::ChipButton::SpriteNameOf(id))},
                                                      Centred({-200 + 100 * float(id - 1), 4, 64, 64}));
        writer.AddGameObject(Roulette::ChipButton::kAmountName, chip, kWidget, {TextOf("", Roulette::ChipButton::kFontSize)},
                             Centred({0, 0, 60, 24}));
    }
    for (size_t i = 0; i < ChipPanel::kToolNames.size(); ++i)
    {
        const std::string tool = writer.AddGameObject(ChipPanel::kToolNames[i], panel, kWidget, {ColouredImage(0.25f, 0.25f, 0.32f)},
                                                      Centred({-620 + 110 * float(i), 0, 96, 56}));
        writer.AddGameObject("Label", tool, kWidget, {Label(ChipPanel::kToolNames[i], 20)}, Centred({0, 0, 96, 40}));
    }
    const std::string confirm = writer.AddGameObject(ChipPanel::kConfirmName, panel, kWidget,
                                                     {ColouredImage(0.2f, 0.5f, 0.25f), Behave<KolviEngine::UI::Button>()},
                                                     Centred({600, 0, 140, 56}));
    writer.AddGameObject("Label", confirm, kWidget, {Label("Confirm", 22)}, Centred({0, 0, 140, 40}));
    const std::string tip = writer.AddGameObject(ChipPanel::kTipName, panel, kWidget, {ColouredImage(0.15f, 0.14f, 0.2f)},
                                                 Centred({-510, 70, 260, 36}));
    writer.AddGameObject(ChipPanel::kTipTextName, tip, kWidget, {Label("", 20)}, Centred({0, 0, 260, 30}));
}

// The bar at the top: the player's name and gold on the left, the countdown bar with the bet
// total in it in the middle. The bar is shown, not dragged.
void AddBetInfoPrefab(UiSceneWriter& writer)
{
    namespace ui = KolviEngine::UI;
    using Roulette::BetInfoPanel;
    const std::string panel = writer.AddGameObject(Roulette::TableUi::kBetInfoPrefab, "", kWidget, {ColouredImage(0.08f, 0.07f, 0.1f)},
                                                   Centred({0, 0, 1440, 64}));
    const std::string player = writer.AddGameObject(BetInfoPanel::kPlayerName, panel, kRect, {}, Centred({-560, 0, 280, 60}));
    writer.AddGameObject("Name", player, kWidget, {TextOf("", 22)}, Centred({0, 14, 280, 28}));
    writer.AddGameObject("Gold", player, kWidget, {TextOf("", 22, ScriptColor(1, 0.85f, 0.3f))}, Centred({0, -14, 280, 28}));
    const std::string bar = std::string(panel) + "/" + BetInfoPanel::kCountdownName;
    writer.AddGameObject(BetInfoPanel::kCountdownName, panel, kRect,
                         {Behave<ui::Slider>([](ui::Slider& slider, UiWriting&) { slider.set_interactable(false); },
                                             [bar](ui::Slider& slider, UiWriting& writing) {
                                                 UiWriting::StoreReference(slider, "m_FillRect", writing.RectTransformOf(bar + "/Fill Area/Fill"));
                                             })},
                         Centred({60, 0, 700, 30}));
    writer.AddGameObject("Background", bar, kWidget, {ColouredImage(0.2f, 0.2f, 0.24f)}, &Stretch);
    const std::string area = writer.AddGameObject("Fill Area", bar, kRect, {}, &Stretch);
    writer.AddGameObject("Fill", area, kWidget, {ColouredImage(0.2f, 0.9f, 0.2f)}, &Stretch);
    writer.AddGameObject("Total", bar, kWidget, {TextOf("", 22)}, Centred({0, 0, 300, 30}));
    const std::string leave = writer.AddGameObject(BetInfoPanel::kLeaveName, panel, kWidget,
                                                   {ColouredImage(0.45f, 0.18f, 0.18f), Behave<ui::Button>()}, Centred({620, 0, 120, 44}));
    writer.AddGameObject("Label", leave, kWidget, {Label("Leave", 20)}, Centred({0, 0, 120, 36}));
}

// The other seats' row under the top bar: per seat its avatar, name and amount, and the badge
// of a marked seat. The entries stay hidden until a player sits.
void AddSeatPanelPrefab(UiSceneWriter& writer)
{
    using Roulette::SeatPanelEntry;
    const std::string panel = writer.AddGameObject(Roulette::TableUi::kSeatPanelPrefab, "", kRect, {}, Centred({0, 0, 1440, 72}));
    for (int32_t i = 1; i <= Roulette::SeatPanel::kEntryCount; ++i)
    {
        const std::string entry = writer.AddGameObject(Roulette::SeatPanel::kEntryPrefix + std::to_string(i), panel, kWidget,
                                                       {ColouredImage(0.08f, 0.07f, 0.1f)}, CentredShown({-560.0f + 280.0f * float(i - 1), 0, 260, 64}, false));
        writer.AddGameObject(SeatPanelEntry::kAvatarName, entry, kWidget, {ColouredImage(0.3f, 0.3f, 0.34f)}, Centred({-98, 0, 56, 56}));
        writer.AddGameObject(SeatPanelEntry::kNameName, entry, kWidget, {TextOf("", 20)}, Centred({30, 14, 190, 26}));
        writer.AddGameObject(SeatPanelEntry::kAmountName, entry, kWidget, {TextOf("", 20)}, Centred({30, -14, 190, 26}));
        writer.AddGameObject(SeatPanelEntry::kBadgeName, entry, kWidget, {ColouredImage(0.95f, 0.85f, 0.3f)}, CentredShown({118, 22, 14, 14}, false));
        writer.AddGameObject(SeatPanelEntry::kExtraName, entry, kRect, {}, Centred({0, 0, 260, 64}));
    }
}

const std::vector<std::string> kPanelPrefabs = {Roulette::TableUi::kResultPrefab, Roulette::TableUi::kMessagePrefab,
                                                Roulette::TableUi::kTopPrefab,    Roulette::TableUi::kDesignatePrefab,
                                                Roulette::TableUi::kChipPanelPrefab, Roulette::TableUi::kBetInfoPrefab,
                                                Roulette::TableUi::kSeatPanelPrefab};

// --- The scene.

struct SceneReferences
{
    PlayerDataDescription& description;
    int32_t Mesh(const std::string& name) const
    {
        return description.ReferToObjectInFile(BuiltinResources::kResourcePath, MeshIdentifier(name));
    }
    int32_t Material(const std::string& name) const
    {
        return description.ReferToObjectInFile(BuiltinResources::kResourcePath, MaterialIdentifier(name));
    }
};

// The camera's rig: the table camera poses itself at the overview in the rig's frame; its two
// paths start there and end over the wheel and over the board. The poses are in the scene's frame.
const Vector3f kCameraRig(10, 3.0f, -2.1f);
struct CameraPose
{
    Vector3f position;
    float pitch;
};
const CameraPose kOverviewPose{kCameraRig + Vector3f(-10, 14, -4.6f), 60};
const CameraPose kWheelPath[] = {kOverviewPose, {{-2.3f, 14.6f, -4.6f}, 65}, {{-4.6f, 13.1f, -2.0f}, 70}};
const CameraPose kBoardPath[] = {kOverviewPose, {{1, 14.8f, -4.2f}, 62}, {{2, 13.75f, -3.1f}, 65}};
constexpr float kCameraMoveSeconds = 1.5f;

void AddCameraPath(UiSceneWriter& writer, const std::string& rig, const char* name, std::span<const CameraPose> poses)
{
    const std::string path = rig + "/" + name;
    const std::string camera = rig + "/Main Camera";
    const int32_t count = int32_t(poses.size());
    writer.AddGameObject(name, rig, kBare,
                         {Behave<GameCore::AnimationPath>(nullptr,
                                                          [path, count](GameCore::AnimationPath& route, UiWriting& writing) {
                                                              route.points = sr::Array<sr::Ref<GameCore::PathPoint>>::New(count);
                                                              for (int32_t point = 0; point < count; ++point)
                                                                  (*route.points)[point] = sr::Ref<GameCore::PathPoint>(static_cast<GameCore::PathPoint*>(
                                                                      writing.BehaviourOf<GameCore::PathPoint>(path + "/Point " + std::to_string(point)).Get()));
                                                          }),
                          Behave<GameCore::PathAnimator>(nullptr, [path, camera](GameCore::PathAnimator& animator, UiWriting& writing) {
                              animator.path = sr::Ref<GameCore::AnimationPath>(
                                  static_cast<GameCore::AnimationPath*>(writing.BehaviourOf<GameCore::AnimationPath>(path).Get()));
                              animator.target = writing.TransformOf(camera);
                              animator.playOnStart = false;
                              animator.duration = kCameraMoveSeconds;
                          })});
    const auto onPath = [path](GameCore::PathPoint& point, UiWriting& writing) {
        UiWriting::StoreReference(point, "path", writing.BehaviourOf<GameCore::AnimationPath>(path));
    };
    for (int32_t point = 0; point < count; ++point)
        writer.AddGameObject("Point " + std::to_string(point), path, kBare, {Behave<GameCore::PathPoint>(nullptr, onPath)},
                             Posed(poses[size_t(point)].position - kCameraRig, {poses[size_t(point)].pitch, 0, 0}));
}

void AddCameraAndLight(UiSceneWriter& writer)
{
    const std::string rig = writer.AddGameObject("CameraRig", "", kBare, {}, Posed(kCameraRig));
    // The table camera's ray finds the bet areas' colliders for taps.
    writer.AddGameObject("Main Camera", rig, {"Transform", "Camera"}, {Behave<KolviEngine::UI::PhysicsRaycaster>(), Behave<Roulette::TableCamera>()},
                         [](Kolvi::GameObject& object) {
                             object.SetTag(kMainCameraTag);
                             Posed(kOverviewPose.position - kCameraRig, {kOverviewPose.pitch, 0, 0})(object);
                             Camera& camera = *object.QueryComponent<Camera>();
                             camera.SetClearFlags(kSolidColorClear);
                             camera.SetBackgroundColor(ColorRGBAf(0.06f, 0.05f, 0.08f, 1.0f));
                             camera.SetFov(Roulette::TableCamera::kFieldOfView);
                         });
    AddCameraPath(writer, rig, Roulette::TableCamera::kPathAName, kWheelPath);
    AddCameraPath(writer, rig, Roulette::TableCamera::kPathBName, kBoardPath);
    writer.AddGameObject("Sun", "", {"Transform", "Light"}, {}, [](Kolvi::GameObject& object) {
        Posed({}, {55, 25, 0})(object);
        Light& light = *object.QueryComponent<Light>();
        const_cast<SharedLightData&>(light.GetLightData()).m_Type = kLightDirectional;
        light.SetColor(ColorRGBAf(1, 0.98f, 0.94f, 1));
        light.SetIntensity(1.0f);
    });
}

// The chip manager's holders (as `ChipManager::BuildHolders` names them): the rack's five columns
// on a tray beyond the board, the collection's five columns beside it, the pool's and the spare
// chips' holders out of sight under the table.
void AddChipHolders(UiSceneWriter& writer, const SceneReferences& refer, const std::string& table)
{
    using Roulette::ChipManager;
    const std::string chips = writer.AddGameObject(RouletteTable::kChipsName, table, kBare, {}, Posed({1.0f, 0, 2.45f}));
    writer.AddGameObject("Tray", chips, kDrawnComponents, {}, Drawn(refer.Mesh("RouletteRackTray"), refer.Material("RouletteRackDark"), {0, 0.0f, 0}));
    const std::string rack = writer.AddGameObject(ChipManager::kRackName, chips, kBare, {}, Posed({0, 0.02f, 0}));
    for (int32_t i = 0; i < kChipIds; ++i)
        writer.AddGameObject(ChipManager::kRackColumnPrefix + std::to_string(i + 1), rack, kBare, {},
                             Posed({-0.88f + 0.44f * float(i), 0, 0}));
    const std::string collection = writer.AddGameObject(ChipManager::kCollectionName, chips, kBare, {}, Posed({2.8f, 0, 0}));
    for (int32_t i = 0; i < kChipIds; ++i)
        writer.AddGameObject(ChipManager::kChipIdNames[size_t(i)], collection, kBare, {}, Posed({-0.88f + 0.44f * float(i), 0, 0}));
    writer.AddGameObject(ChipManager::kPoolHolderName, chips, kBare, {}, Posed({0, -20, 0}));
    writer.AddGameObject(ChipManager::kPayStackName, chips, kBare, {}, Posed({0, 0.02f, -0.45f}));
    writer.AddGameObject(ChipManager::kSpareRootName, chips, kBare, {}, Posed({0, -20, 0}));
}

// Six seats along the near edge: a pad, the stand (its chips pile up on the pad) and the name's anchor.
void AddSeats(UiSceneWriter& writer, const SceneReferences& refer, const std::string& table)
{
    const std::string seats = writer.AddGameObject(RouletteTable::kSeatsName, table, kBare, {});
    for (int32_t i = 0; i < RouletteTable::kSeatSlots; ++i)
    {
        const std::string seat = writer.AddGameObject(RouletteTable::kSeatPrefix + std::to_string(i), seats, kBare, {},
                                                      Posed({kSeatX[i], 0, kSeatZ}));
        writer.AddGameObject("Pad", seat, kDrawnComponents, {}, Drawn(refer.Mesh("RouletteSeatPad"), refer.Material("RouletteSeatPad"), {0, 0.002f, 0}));
        const std::string stand = writer.AddGameObject(Roulette::TableSeat::kViewName, seat, kBare, {}, Posed({0, 0.004f, 0}));
        writer.AddGameObject(Roulette::SeatChipStand::kColumnName, stand, kBare, {});
        writer.AddGameObject(Roulette::TableSeat::kNameAnchorName, seat, kBare, {}, Posed({0, 0, -0.65f}));
    }
    // A marker on each other seat's pad while nobody sits there.
    const std::string board = writer.AddGameObject(RouletteTable::kSeatBoardName, table, kBare, {});
    for (int32_t i = 1; i < RouletteTable::kSeatSlots; ++i)
        writer.AddGameObject(std::to_string(i - 1), board, kDrawnComponents, {},
                             Drawn(refer.Mesh("RouletteSeatPad"), refer.Material("RouletteMarkerGold"), {kSeatX[i], 0.003f, kSeatZ}, {0.3f, 1, 0.3f}));
}

// The board's picture and its 50 areas, in area order (what cancelling walks): each a centred quad
// the table sizes its collider over; the picture shows them, so a quad draws only as the area's
// light (off until a result lights it). The result's marker waits beside the board's far end.
void AddBoard(UiSceneWriter& writer, const SceneReferences& refer, const std::string& table)
{
    const Vector3f centre = kBoardCentre - Vector3f(0, kTableTop, 0);
    const float middleZ = (kBoardNear + kBoardFar) * 0.5f;
    writer.AddGameObject("Board", table, kDrawnComponents, {},
                         Drawn(refer.Mesh("RouletteBoard"), refer.Material("RouletteBoardArt"), centre + Vector3f(0, 0.003f, middleZ)));
    const std::string areas = writer.AddGameObject(RouletteTable::kBetAreasName, table, kBare, {}, Posed(centre + Vector3f(0, 0.006f, 0)));
    const int32_t quad = refer.Mesh("RouletteAreaQuad");
    for (int32_t area = 0; area < int32_t(Roulette::kBetAreaCount); ++area)
    {
        const AreaRect rect = BoardArea(area);
        writer.AddGameObject(RouletteTable::kAreaPrefix + std::to_string(area), areas, kDrawnComponents, {},
                             Drawn(quad, refer.Material("RouletteAreaLight"), {rect.x, 0, rect.z}, {rect.width, 1, rect.depth}));
    }
    writer.AddGameObject(Roulette::ResultMarker::kMarkerName, table, kDrawnComponents, {},
                         Drawn(refer.Mesh("RouletteMarker"), refer.Material("RouletteMarkerGold"),
                               centre + Vector3f(kBoardRight + 0.45f, 0.08f, kBoardFar - 0.3f)));
}

void AddWheel(UiSceneWriter& writer, const SceneReferences& refer, const std::string& table)
{
    const std::string wheel = writer.AddGameObject("Wheel", table, kBare, {}, Posed(kWheelCentre - Vector3f(0, kTableTop, 0)));
    writer.AddGameObject("Face", wheel, kDrawnComponents, {}, Drawn(refer.Mesh("RouletteWheelFace"), refer.Material("RouletteWheelArt"), {0, 0.004f, 0}));
    writer.AddGameObject("Rim", wheel, kDrawnComponents, {}, Drawn(refer.Mesh("RouletteWheelRim"), refer.Material("RouletteWood"), {}));
    // Hidden until the first spin places it.
    std::vector<std::string> ballComponents = kDrawnComponents;
    ballComponents.push_back("AudioSource");
    writer.AddGameObject(Roulette::WheelRotor::kBallName, wheel, ballComponents, {},
                         Drawn(refer.Mesh("RouletteBall"), refer.Material("RouletteBallIvory"), {0, 0.1f, 1.31f}));
}

void AddTable(UiSceneWriter& writer, PlayerDataDescription& description)
{
    const SceneReferences refer{description};
    const std::string table = writer.AddGameObject("Roulette", "", kBare, {Behave<RouletteTable>(), Behave<Roulette::RouletteTableEntry>()},
                                                   Posed({0, kTableTop, 0}));
    writer.AddGameObject("Felt", table, kDrawnComponents, {}, Drawn(refer.Mesh("RouletteFelt"), refer.Material("RouletteFeltGreen"), {0, -0.15f, -0.2f}));
    AddWheel(writer, refer, table);
    AddBoard(writer, refer, table);
    AddChipHolders(writer, refer, table);
    AddSeats(writer, refer, table);
}

DrawnTexture BoardArt()
{
    const float ppu = kBoardPixelsPerUnit;
    DrawnTexture art = Canvas(int32_t(std::lround((kBoardRight - kBoardLeft) * ppu)), int32_t(std::lround((kBoardFar - kBoardNear) * ppu)),
                              ColorRGBA32(25, 105, 55, 255));
    const ColorRGBA32 line(235, 230, 210, 255);
    for (int32_t area = 0; area < int32_t(Roulette::kBetAreaCount); ++area)
    {
        const AreaRect rect = BoardArea(area);
        const float left = (rect.x - rect.width * 0.5f - kBoardLeft) * ppu;
        const float top = (kBoardFar - (rect.z + rect.depth * 0.5f)) * ppu;
        const float width = rect.width * ppu, height = rect.depth * ppu;
        FillRect(art, left, top, width, height, line);
        ColorRGBA32 fill(25, 105, 55, 255);
        if (area <= Roulette::kDoubleZero)
            fill = PocketColour(area);
        else if (area == Roulette::kAreaRed)
            fill = PocketColour(1);
        else if (area == Roulette::kAreaBlack)
            fill = PocketColour(2);
        FillRect(art, left + 2, top + 2, width - 4, height - 4, fill);
        DrawLabel(art, rect.label, left + width * 0.5f, top + height * 0.5f, area <= Roulette::kDoubleZero ? 26 : 24,
                  ColorRGBA32(255, 255, 255, 255));
    }
    return art;
}

DrawnTexture WheelArt(int32_t layoutIndex)
{
    constexpr int32_t size = kWheelPixels;
    constexpr float centre = size * 0.5f;
    // Radii in pixels: the wooden rim's inside, the pockets' ring and the hub.
    constexpr float outer = 230, pocketsOuter = 215, pocketsInner = 140, hub = 60;
    constexpr float kPi = 3.14159265f;
    const Roulette::WheelLayout& layout = Roulette::RouletteWheelOrder::GetLayout(layoutIndex);
    const float pocketDegrees = 360.0f / float(Roulette::kPocketCount);
    DrawnTexture art = Canvas(size, size, ColorRGBA32(25, 105, 55, 255));
    for (int32_t y = 0; y < size; ++y)
        for (int32_t x = 0; x < size; ++x)
        {
            const float dx = float(x) + 0.5f - centre, dy = float(y) + 0.5f - centre;
            const float radius = std::sqrt(dx * dx + dy * dy);
            if (radius > outer)
                continue;
            ColorRGBA32 colour(120, 70, 35, 255);
            if (radius <= pocketsOuter && radius >= pocketsInner)
            {
                // Slot 0 straight up (towards +z), the slots following clockwise seen from above.
                float degrees = std::atan2(dx, -dy) * 180.0f / kPi + pocketDegrees * 0.5f;
                if (degrees < 0)
                    degrees += 360.0f;
                const int32_t slot = int32_t(degrees / pocketDegrees) % Roulette::kPocketCount;
                const float inSlot = std::fmod(degrees, pocketDegrees);
                colour = inSlot < 0.6f || inSlot > pocketDegrees - 0.6f ? ColorRGBA32(210, 190, 120, 255) : PocketColour(layout[size_t(slot)]);
            }
            else if (radius < hub)
                colour = ColorRGBA32(190, 160, 80, 255);
            else if (radius < pocketsInner)
                colour = ColorRGBA32(90, 50, 25, 255);
            Put(art, x, y, colour);
        }
    for (int32_t slot = 0; slot < Roulette::kPocketCount; ++slot)
    {
        const float radians = pocketDegrees * float(slot) * kPi / 180.0f;
        const float at = (pocketsOuter + pocketsInner) * 0.5f + 12;
        DrawLabel(art, Roulette::RouletteWheelOrder::NumberText(layout[size_t(slot)]), centre + at * std::sin(radians),
                  centre - at * std::cos(radians), 17, ColorRGBA32(255, 255, 255, 255));
    }
    return art;
}

} // namespace RouletteWriting

RouletteAreaRect RouletteBoardArea(int32_t area) { return RouletteWriting::BoardArea(area); }
DrawnTexture RouletteBoardArt() { return RouletteWriting::BoardArt(); }
DrawnTexture RouletteWheelArt(int32_t layout) { return RouletteWriting::WheelArt(layout); }

std::string AddRouletteBundle(BundleDescription& bundle)
{
    if (const std::string& error = PlaceholderFont::Shared().FontError(); !error.empty())
        return error;
    UiSceneWriter writer(bundle);
    writer.AddScripts({&Roulette::Chip::Class()});
    RouletteWriting::AddChipPrefabs(writer, bundle);
    writer.ListInBundle(RouletteWriting::ChipPrefabNames());
    writer.AddScripts({&KolviEngine::UI::Image::Class(), &KolviEngine::UI::Text::Class(), &KolviEngine::UI::Button::Class(),
                       &KolviEngine::UI::Slider::Class()});
    writer.AddFont();
    std::vector<std::string> sprites = {Roulette::ResultPanel::kGreenSprite, Roulette::ResultPanel::kRedSprite};
    for (auto& [name, art] : RouletteWriting::ChipButtonSprites())
    {
        writer.AddSprite(name, std::move(art));
        sprites.push_back(name);
    }
    RouletteWriting::AddPanelPrefabs(writer);
    RouletteWriting::AddChipPanelPrefab(writer);
    RouletteWriting::AddBetInfoPrefab(writer);
    RouletteWriting::AddSeatPanelPrefab(writer);
    // The ball's sounds, placeholder tones by name.
    const std::vector<std::string> clips = Roulette::VoiceNames::AllBallClips();
    for (size_t i = 0; i < clips.size(); ++i)
        writer.AddAudioClip(clips[i], ClipTone(int32_t(i), 0.4f));
    // The wheel's face of each layout, which the table loads by name when the server picks one.
    std::vector<std::string> wheelFaces;
    for (int32_t layout = 0; layout < Roulette::WheelRotor::kLayoutCount; ++layout)
    {
        wheelFaces.push_back(Roulette::WheelRotor::LayoutMaterialName(layout));
        writer.AddMaterial(wheelFaces.back(), RouletteWriting::kLitShader, RouletteWriting::WheelArt(layout));
    }
    writer.ListInBundle(RouletteWriting::kPanelPrefabs, sprites, clips, wheelFaces);
    // The recorded spins: both banks of both ball models, as the library asks for them.
    for (int32_t model = 0; model < 2; ++model)
        for (int32_t bank = 0; bank < 2; ++bank)
        {
            const std::vector<uint8_t> bytes = Roulette::SpinBankWriter::WriteBank(model, bank);
            // Bundles find only lower-case paths.
            std::string path = "assets/" + bundle.bundleName + "/" + Roulette::SpinBank::AssetName(model, bank) + ".bytes";
            std::transform(path.begin(), path.end(), path.begin(), [](unsigned char c) { return char(std::tolower(c)); });
            bundle.texts.push_back({path, std::string(bytes.begin(), bytes.end())});
        }
    return "";
}

namespace RouletteWriting
{
void AddResources(PlayerDataDescription& description)
{
    for (RouletteMesh& mesh : Meshes())
    {
        auto shape = std::make_shared<MeshShape>(std::move(mesh.shape));
        const std::string name = mesh.name;
        description.builtinResources.push_back({"Mesh", MeshIdentifier(name), [name, shape](Object& object) {
                                                    object.SetName(name.c_str());
                                                    FillMesh(static_cast<Mesh&>(object), *shape);
                                                }});
    }
    for (const RouletteMaterial& material : Materials())
    {
        const int64_t shader = GetBuiltinShaderIdentifier(material.shader);
        const int64_t identifier = MaterialIdentifier(material.name);
        const int64_t picture = material.picture ? identifier + 1 : 0;
        if (material.picture)
        {
            auto texels = std::make_shared<DrawnTexture>(material.picture());
            const std::string name = material.name;
            description.builtinResources.push_back({"Texture2D", picture, [texels, name](Object& object) {
                                                        auto& made = static_cast<Texture2D&>(object);
                                                        made.SetName(name.c_str());
                                                        made.InitTexture(texels->width, texels->height, kTexFormatRGBA32, 0);
                                                        made.SetPixels32(0, texels->texels.data(), int32_t(texels->texels.size()));
                                                    }});
        }
        const ColorRGBAf colour(float(material.colour.r) / 255.0f, float(material.colour.g) / 255.0f,
                                float(material.colour.b) / 255.0f, 1.0f);
        PlayerDataObject object{"Material", identifier, [material, colour](Object& made) {
                                    made.SetName(material.name.c_str());
                                    static_cast<Material&>(made).SetSavedColor(PropertyNameToId("_Color"), colour);
                                }};
        object.link = [shader, picture](Object& made, const PlayerDataObjectOfFile& objectOfFile) {
            auto& drawn = static_cast<Material&>(made);
            drawn.SetShader(dynamic_cast<Shader*>(objectOfFile(shader)));
            if (picture)
                drawn.SetTexture(PropertyNameToId("_MainTex"), objectOfFile(picture));
        };
        description.builtinResources.push_back(std::move(object));
    }
}

} // namespace RouletteWriting

void AddRouletteResources(PlayerDataDescription& description) { RouletteWriting::AddResources(description); }

void AddRouletteScene(PlayerDataDescription& description, PlayerDataScene& scene)
{
    UiSceneWriter writer(description, scene, RouletteWriting::kFirstSceneIdentifier);
    writer.AddScripts({&Roulette::RouletteTable::Class(), &Roulette::RouletteTableEntry::Class(), &Roulette::BetAreaTap::Class(),
                       &KolviEngine::UI::PhysicsRaycaster::Class(), &Roulette::TableCamera::Class(), &GameCore::AnimationPath::Class(),
                       &GameCore::PathPoint::Class(), &GameCore::PathAnimator::Class()});
    RouletteWriting::AddCameraAndLight(writer);
    RouletteWriting::AddTable(writer, description);
    // The 2D interface: its panels come from the bundle onto the canvas child.
    writer.AddScripts({&Roulette::TableUi::Class(), &KolviEngine::UI::CanvasScaler::Class(), &KolviEngine::UI::GraphicRaycaster::Class()});
    const std::string ui = HallContent::AddHallCanvas(writer, "RouletteUi", {Behave<Roulette::TableUi>()});
    writer.AddGameObject(Roulette::TableUi::kCanvasName, ui, kRect, {}, &Stretch);
}
} // namespace GamesContent
