/*
 * Writes the content of the baccarat table: an asset bundle with card, chip and digit sprites, the
 * HUD, the 3D table and a prefab per card, then the built-in meshes and materials the table is
 * drawn with, and a scene with camera, light and startup object. AddBundle runs the prefab
 * writers, which build trees of game objects addressed by paths such as parent/child. References
 * to objects added later are resolved in callbacks through those paths. The bundle names meshes
 * and materials by identifiers computed from table order, so AddMeshes must fill the built-in
 * resources from the same tables for the references to resolve.
 */
#include "Content/Games/BaccaratTable.h"

#include <iterator>
#include <string>
#include <string_view>
#include <tuple>

#include "Content/BuiltinShaderSet.h"
#include "Content/BundleWriter.h"
#include "Content/Demo/UiSceneWriter.h"
#include "Content/Games/PlaceholderArt.h"
#include "Content/Games/StateAnimators.h"
#include "Content/Hall/HallFramePrefabs.h"
#include "Game/Core/Common/ViewUtil.h"
#include "Game/Games/Baccarat/BaccaratBankerPanel.h"
#include "Game/Games/Baccarat/BaccaratBankerQueuePanel.h"
#include "Game/Games/Baccarat/BaccaratCard.h"
#include "Game/Games/Baccarat/BaccaratChipSelector.h"
#include "Game/Games/Baccarat/BaccaratChipTable.h"
#include "Game/Games/Baccarat/BaccaratCountdownPanel.h"
#include "Game/Games/Baccarat/BaccaratHistoryBoard.h"
#include "Game/Games/Baccarat/BaccaratHud.h"
#include "Game/Games/Baccarat/BaccaratMenuPanel.h"
#include "Game/Games/Baccarat/BaccaratOptionsPanel.h"
#include "Game/Games/Baccarat/BaccaratPhaseIndicator.h"
#include "Game/Games/Baccarat/BaccaratRoadBoard.h"
#include "Game/Games/Baccarat/BaccaratSelfInfoPanel.h"
#include "Game/Games/Baccarat/BaccaratTableStartup.h"
#include "Game/Games/Baccarat/BaccaratTableView.h"
#include "Game/Games/Baccarat/BaccaratTotalsBoard.h"
#include "Host/Tween/TweenPath.h"
#include "Runtime/Animation/Controller/AnimatorController.h"
#include "Runtime/Animator/Animator.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/GameManagers/TagManager.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/Sprite.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Renderers/SpriteRenderer.h"
#include "Runtime/Serialize/Resources/BuiltinResources.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "UI/Controls/Button.h"
#include "UI/Events/Raycasters.h"
#include "UI/Graphics/CanvasScaler.h"
#include "UI/Graphics/Image.h"
#include "UI/Graphics/Text.h"

namespace GamesContent
{
// Named apart: the tables' writers compile in one unit.
namespace BaccaratWriting
{
namespace
{
namespace ui = KolviEngine::UI;
using namespace UiContent;
using Baccarat::BaccaratTableView;

constexpr uint32_t kSolidColorClear = 2;
constexpr int64_t kFirstSceneIdentifier = 100;
// The table's meshes and materials in the built-in resources, above the wheel's.
constexpr int64_t kFirstBaccaratMeshIdentifier = 3100000;
// AddMeshes turns this name into an identifier once and gives that shader to each of the table's
// materials.
constexpr const char* kLitShader = "Legacy Shaders/Diffuse";
constexpr int32_t kAreas = BaccaratTableView::kAreaCount;
constexpr int32_t kChips = BaccaratTableView::kChipCount;
// Three slots for each of two sides: AddTablePrefab gives slots 0 to 2 to side 0 and slots 3 to 5
// to side 1.
constexpr int32_t kCardSlots = 6;
// The chip templates' names carry the clones' marker.
constexpr const char* kOwnChipPrefix = "OwnBetChip";
constexpr const char* kOtherChipPrefix = "OtherBetChip";
// The chip index is appended after the marker, as in OwnBetChip3. A prefix changed so that it no
// longer ends with the marker stops the build here.
static_assert(std::string_view(kOwnChipPrefix).ends_with(Baccarat::BaccaratChipTable::kChipMarker));
static_assert(std::string_view(kOtherChipPrefix).ends_with(Baccarat::BaccaratChipTable::kChipMarker));
// The tag the main camera is found by ("MainCamera").
constexpr uint16_t kMainCameraTag = 5;

// The felt's eight areas, two rows of four across the table (x, z of the centre).
constexpr float kAreaX[4] = {-4.5f, -1.5f, 1.5f, 4.5f};
constexpr float kAreaZ[2] = {-1.7f, 0.4f};
// With centres 3 apart in x and 2.1 apart in z, this size leaves gaps of 0.4 between columns and
// 0.3 between rows. A larger area would need the centres above moved as well.
constexpr float kAreaWidth = 2.6f;
constexpr float kAreaDepth = 1.8f;
// Indexed by area, like the positions above: area 5, "Big", is the second of the second row. The
// result panel prints these beside the amounts.
const char* const kAreaLabels[kAreas] = {"Player", "Banker", "Tie", "Player Pair",
                                         "Banker Pair", "Big", "Small", "Any Pair"};
// Where the dealt cards come from and land: side 0 on the left, side 1 on the right.
const Vector3f kShoe(0, 0.6f, 3.4f);

// Pairs a mesh's name with the function that builds its shape. A plain function pointer is enough
// because the lambdas in the table capture nothing; a shape that needs captured values would not
// convert.
struct BaccaratMesh
{
    const char* name;
    MeshShape (*shape)();
};
// A mesh's place in this list is part of its identifier, and the materials are numbered after the
// last mesh. Inserting an entry therefore shifts the identifiers behind it, and bundle and
// built-in resources must then be written again together.
const BaccaratMesh kMeshes[] = {
    {"BaccaratFelt", [] { return BoxShape(13.0f, 0.2f, 7.5f); }},
    {"BaccaratArea", [] { return BoxShape(kAreaWidth, 0.04f, kAreaDepth); }},
    {"BaccaratChip", [] { return CylinderShape(0.5f, 0.2f, 20); }},
    {"BaccaratDealer", [] { return CylinderShape(0.6f, 2.2f, 16); }},
    {"BaccaratMarker", [] { return BoxShape(kAreaWidth, 0.02f, 0.15f); }},
};

// A material's name and 8-bit colour. The name is a string of its own, as the chip materials'
// names are put together at run time.
struct BaccaratMaterial
{
    std::string name;
    ColorRGBA32 colour;
};
// Chip colours by chip index, as the chip sprites draw their values.
constexpr ColorRGBA32 kChipColours[kChips] = {{220, 220, 220, 255}, {60, 120, 220, 255}, {40, 170, 80, 255},
                                              {150, 60, 190, 255},  {230, 160, 40, 255}, {210, 50, 50, 255},
                                              {30, 30, 30, 255}};
// Builds the list anew on each call, always in the same order, because MaterialIdentifier and
// AddMeshes both rely on the position. The five fixed materials come first, so the material of
// chip 0 is at index 5.
std::vector<BaccaratMaterial> Materials()
{
    std::vector<BaccaratMaterial> materials = {{"BaccaratFeltGreen", {20, 110, 60, 255}},
                                               {"BaccaratAreaLight", {40, 140, 85, 255}},
                                               {"BaccaratDealerSuit", {40, 40, 60, 255}},
                                               {"BaccaratWin", {240, 210, 60, 255}},
                                               {"BaccaratOwn", {240, 240, 240, 255}}};
    // The chip number in the name is the chip index, not its value; AddTablePrefab puts the same
    // name together to find the material.
    for (int32_t chip = 0; chip < kChips; ++chip)
        materials.push_back({"BaccaratChip" + std::to_string(chip), kChipColours[chip]});
    return materials;
}

// Finds the mesh by name and adds its index to the first identifier: BaccaratChip is third in the
// list, so it gets 3100002. An unknown name gives 0, and no error is raised here.
int64_t MeshIdentifier(const std::string& name)
{
    for (size_t i = 0; i < std::size(kMeshes); ++i)
        if (name == kMeshes[i].name)
            return kFirstBaccaratMeshIdentifier + int64_t(i);
    return 0;
}

// Materials share the meshes' number range and start behind them. With five meshes,
// BaccaratFeltGreen gets 3100005 and BaccaratChip0, at index 5, gets 3100010. An unknown name
// gives 0.
int64_t MaterialIdentifier(const std::string& name)
{
    const std::vector<BaccaratMaterial> materials = Materials();
    for (size_t i = 0; i < materials.size(); ++i)
        if (name == materials[i].name)
            return kFirstBaccaratMeshIdentifier + int64_t(std::size(kMeshes) + i);
    return 0;
}

// The card byte is written in decimal: byte 43 (suit 2, face 11) gives the marker followed by 43.
// The card's sprite and its prefab both use this name.
std::string CardName(uint8_t card) { return BaccaratTableView::kCardMarker + std::to_string(card); }
// Chip sprites are named by value, while the chip materials and the selector's objects are
// numbered by index.
std::string ChipSprite(int32_t chip) { return "chip_" + std::to_string(BaccaratTableView::kChipValues[chip]); }
std::string DigitSprite(int32_t digit) { return "digit_" + std::to_string(digit); }
// Objects are named here and looked up again through the same function in AddObjects, so the two
// spellings cannot drift apart.
std::string Numbered(const char* prefix, int32_t i) { return prefix + std::to_string(i); }

// Drawn uses the mesh filter and renderer without a null check, so an object it configures needs
// at least these components.
const std::vector<std::string> kDrawnComponents = {"Transform", "MeshFilter", "MeshRenderer"};
const std::vector<std::string> kBare = {"Transform"};

std::function<void(Kolvi::GameObject&)> Posed(Vector3f position, Vector3f euler = {}, bool active = true)
{
    // Captures by copy, since the returned function is called after this one's arguments are gone.
    return [=](Kolvi::GameObject& object) {
        object.QueryTransform()->SetLocalPosition(position);
        object.QueryTransform()->SetLocalEulerAngles(euler);
        object.SetActive(active);
    };
}

// A drawn part of the table prefab: the built-in mesh and material of those names, kept as the
// bundle file's external references.
std::function<void(Kolvi::GameObject&)> Drawn(BundleDescription& bundle, const std::string& mesh, const std::string& material,
                                              Vector3f position, bool active = true)
{
    // The references are entered in the bundle now, and the returned function carries only the two
    // numbers, not the bundle. A misspelt name would ask for identifier 0, so the names must match
    // the mesh and material tables.
    const int32_t meshReference = bundle.ReferToObjectInFile(BuiltinResources::kResourcePath, MeshIdentifier(mesh));
    const int32_t materialReference = bundle.ReferToObjectInFile(BuiltinResources::kResourcePath, MaterialIdentifier(material));
    return [=](Kolvi::GameObject& object) {
        // Position and active state go through Posed with no rotation, so drawn parts stand
        // straight in their parent's space.
        Posed(position, {}, active)(object);
        object.QueryComponent<MeshFilter>()->SetInstanceID(meshReference);
        MeshRenderer& renderer = *object.QueryComponent<MeshRenderer>();
        // The renderer needs a material slot before slot 0 can be filled.
        renderer.SetMaterialCount(1);
        renderer.SetMaterialPPtr(0, PPtr<Material>(materialReference));
    };
}

void AddObjects(sr::List<sr::Ref<KolviEngine::GameObject>>& list, UiWriting& writing, const std::string& parent,
                const char* prefix, int32_t count)
{
    // Objects go into the list in index order, so list entry i is the object numbered i. They must
    // have been added under the parent with the same prefix before this runs.
    for (int32_t i = 0; i < count; ++i)
        list.Add(writing.GameObjectOf(parent + "/" + Numbered(prefix, i)));
}

// --- The animators of the menu, the banker panel and the dealer: a controller of the states
// their views play, each state a quarter-second clip of the animator's "Shown" value (rising,
// or falling for a closing state), the first state the one it rests in.

struct AnimatedState
{
    // One state and the run of the animated value over its clip. Equal ends hold the value still,
    // as in an idle state of 1 to 1; 0 to 1 rises and 1 to 0 falls.
    std::string name;
    float from = 0;
    float to = 1;
    // Back to the resting state once its clip has played.
    bool returns = false;
};

// Each state on a clip of its own, named by the controller and the state.
ControllerOfFile AddShownController(UiSceneWriter& writer, const std::string& name, const std::vector<AnimatedState>& states,
                                    const std::vector<ControllerParameter>& parameters)
{
    // Builds a controller in which state i plays clip i. The clips' names join controller and
    // state name, so controllers with different names can use equal state names, such as the two
    // Idle states here.
    StateControllerDescription description;
    description.name = name;
    description.animatedValue = "Shown";
    description.stateSeconds = 0.25f;
    description.parameters = parameters;
    for (uint32_t i = 0; i < states.size(); ++i)
    {
        // Clip and state are pushed in the same pass, which keeps the index i given to the state
        // equal to its clip's position.
        description.clips.push_back({name + states[i].name, states[i].from, states[i].to});
        description.states.push_back({states[i].name, i, 1, states[i].returns});
    }
    return AddStateController(writer, description);
}

// The game object's animator plays the controller.
std::function<void(Kolvi::GameObject&)> Animated(ControllerOfFile controller, std::function<void(Kolvi::GameObject&)> configure)
{
    // Wraps another configure function, which may be empty, and then sets the controller. The
    // handle is dereferenced only when the returned function runs, not when it is made. The object
    // must have an Animator component, which WithAnimator adds to the list.
    return [controller, configure](Kolvi::GameObject& object) {
        if (configure)
            configure(object);
        object.QueryComponent<Animator>()->SetControllerReference(PPtr<RuntimeAnimatorController>(*controller));
    };
}

// A stored reference to the animator of the game object of that path.
sr::Ref<KolviEngine::Animator> AnimatorOf(UiWriting& writing, const std::string& path)
{
    // The path must name an object already added with an Animator, since the component is used
    // unchecked.
    Animator* animator = writing.objects.at(path)->QueryComponent<Animator>();
    return UiSceneWriter::ReferenceTo<KolviEngine::Animator>(animator->GetInstanceID(), animator);
}

// Takes the list by value, so shared lists such as kWidget and kBare stay as they are.
std::vector<std::string> WithAnimator(std::vector<std::string> components)
{
    components.push_back("Animator");
    return components;
}

// --- The HUD prefab's panels.

void AddNoticeAndButtons(UiSceneWriter& writer, const std::string& hud)
{
    // The name comes from the HUD class, as do the two buttons' names below, so the content and
    // the view's code spell it alike.
    writer.AddGameObject(Baccarat::BaccaratHud::kNoticeName, hud, kWidget, {TextOf("Place your bets", 26)},
                         Centred({0, 250, 700, 40}));
    const std::string button = writer.AddGameObject(Baccarat::BaccaratHud::kBetButtonName, hud, kWidget,
                                                    {ColouredImage(0.2f, 0.4f, 0.75f), Behave<ui::Button>()},
                                                    Centred({600, -340, 180, 60}));
    // A child's position is relative to its parent, so 0, 0 puts the wording in the middle of the
    // button.
    writer.AddGameObject("Label", button, kWidget, {TextOf("Bet", 26)}, Centred({0, 0, 170, 50}));
    // The way back to the hall, in the lower left corner under the own player's panel.
    const std::string leave = writer.AddGameObject(Baccarat::BaccaratHud::kLeaveButtonName, hud, kWidget,
                                                   {ColouredImage(0.55f, 0.2f, 0.2f), Behave<ui::Button>()},
                                                   Centred({-600, -375, 160, 44}));
    writer.AddGameObject("Label", leave, kWidget, {TextOf("Leave", 24)}, Centred({0, 0, 150, 40}));
}

// The round's result: the eight areas' amounts, the value won and the last result's figures.
void AddResultPanel(UiSceneWriter& writer, const std::string& hud)
{
    // Starts hidden. AddHudPrefab looks this object up by the same name for the HUD's ResultView,
    // so a rename has to be made in both places.
    const std::string panel = writer.AddGameObject("ResultPanel", hud, kWidget,
                                                   {ColouredImage(0.08f, 0.1f, 0.2f), Behave<Baccarat::BaccaratResultPanel>()},
                                                   CentredShown({0, 20, 620, 360}, false));
    writer.AddGameObject("Title", panel, kWidget, {TextOf("Result", 34, ScriptColor(1, 0.85f, 0.3f))}, Centred({0, 150, 600, 44}));
    for (int32_t area = 0; area < kAreas; ++area)
    {
        // Areas 0 to 3 fill the left column and 4 to 7 the right, 44 apart downwards. Area 5 gets
        // x 150 and y 46, so its name stands at x 80 and its amount at x 230.
        const float x = area < 4 ? -150.0f : 150.0f;
        const float y = 90.0f - 44.0f * float(area % 4);
        writer.AddGameObject(Numbered("AreaName", area), panel, kWidget, {TextOf(kAreaLabels[area], 22)}, Centred({x - 70, y, 150, 32}));
        writer.AddGameObject(Numbered("Amount", area), panel, kWidget, {TextOf("0", 22)}, Centred({x + 80, y, 130, 32}));
    }
    writer.AddGameObject("Value", panel, kWidget, {TextOf("0", 30, ScriptColor(1, 0.85f, 0.3f))}, Centred({0, -110, 300, 40}));
    writer.AddGameObject("FirstValue", panel, kWidget, {TextOf("0", 28)}, Centred({-120, -150, 100, 36}));
    writer.AddGameObject("SecondValue", panel, kWidget, {TextOf("0", 28)}, Centred({120, -150, 100, 36}));
}

// Seven chips along the bottom, each with its highlight "Chip<i>Light" beside the selector.
void AddChipSelector(UiSceneWriter& writer, const std::string& hud)
{
    const std::string selector = writer.AddGameObject("ChipSelector", hud, kRect, {Behave<Baccarat::BaccaratChipSelector>()},
                                                      Centred({-120, -350, 640, 90}));
    for (int32_t chip = 0; chip < kChips; ++chip)
    {
        // Places the seven chips evenly about the middle, from -270 for chip 0 through 0 for chip
        // 3 to 270 for chip 6.
        const float x = -270.0f + 90.0f * float(chip);
        // Added before its chip, because later siblings in a canvas are drawn over earlier ones.
        // At 80 against the chip's 68 it shows as a rim of 6 on each side.
        writer.AddGameObject(std::string(Baccarat::BaccaratChipSelector::kHighlightPrefix) + std::to_string(chip) +
                                 Baccarat::BaccaratChipSelector::kHighlightSuffix,
                             selector, kWidget, {ColouredImage(1, 0.9f, 0.4f)}, CentredShown({x, 0, 80, 80}, false));
        writer.AddGameObject(Numbered("Chip", chip), selector, kWidget, {SpriteImage(ChipSprite(chip)), Behave<ui::Button>()},
                             Centred({x, 0, 68, 68}));
    }
}

// The two countdown digits over the banker queue's join and leave buttons and notices.
void AddCountdown(UiSceneWriter& writer, const std::string& hud)
{
    // The path is spelled out ahead of AddGameObject so that the children below can use it; it
    // must match the name and parent given there.
    const std::string panel = hud + "/Countdown";
    writer.AddGameObject("Countdown", hud, kRect,
                         {Behave<Baccarat::BaccaratCountdownPanel>(nullptr, [](Baccarat::BaccaratCountdownPanel& countdown, UiWriting& writing) {
                             // Digits are added from 0 to 9, so the position in DigitSprites is
                             // the digit itself. The sprites are looked up by name and must be
                             // among those AddBundle adds.
                             for (int32_t digit = 0; digit <= 9; ++digit)
                             {
                                 Sprite* sprite = writing.sprites.at(DigitSprite(digit));
                                 countdown.DigitSprites->Add(UiSceneWriter::ReferenceTo<KolviEngine::Sprite>(sprite->GetInstanceID(), sprite));
                             }
                         })},
                         Centred({0, 320, 300, 140}));
    // Both digits start at 0, 26 to either side of the middle; at 48 wide they leave a gap of 4
    // between them.
    writer.AddGameObject("Tens", panel, kWidget, {SpriteImage(DigitSprite(0))}, Centred({-26, 20, 48, 64}));
    writer.AddGameObject("Ones", panel, kWidget, {SpriteImage(DigitSprite(0))}, Centred({26, 20, 48, 64}));
    const std::pair<const char*, const char*> buttons[] = {{"JoinButton", "Join bank"}, {"LeaveButton", "Leave bank"}};
    for (size_t i = 0; i < std::size(buttons); ++i)
    {
        // Join and leave share one place, so only one may show at a time; at the start it is the
        // join button, at index 0.
        const std::string button = writer.AddGameObject(buttons[i].first, panel, kWidget,
                                                        {ColouredImage(0.5f, 0.3f, 0.1f), Behave<ui::Button>()},
                                                        CentredShown({382, -173, 180, 50}, i == 0));
        writer.AddGameObject("Label", button, kWidget, {TextOf(buttons[i].second, 22)}, Centred({0, 0, 170, 44}));
    }
    const std::pair<const char*, const char*> notices[] = {{"JoinNotice", "You joined the bank queue"},
                                                           {"LeaveNotice", "You left the bank queue"}};
    // Both notices lie on the same spot and start hidden, so showing the two together would print
    // one text over the other.
    for (const auto& [name, text] : notices)
        writer.AddGameObject(name, panel, kWidget, {TextOf(text, 20)}, CentredShown({0, -50, 400, 30}, false));
}

// A panel of a dark ground with its view and the children's texts, one line under another.
std::string AddTextPanel(UiSceneWriter& writer, const std::string& hud, const char* name, UiBehaviour view, CentredRect rect,
                         const std::vector<const char*>& texts, ControllerOfFile controller = nullptr)
{
    // Only a panel with a controller gets an Animator component; without one the plain component
    // list is used and nothing is assigned.
    const std::string panel = controller
                                  ? writer.AddGameObject(name, hud, WithAnimator(kWidget), {ColouredImage(0.06f, 0.08f, 0.14f), view},
                                                         Animated(controller, Centred(rect)))
                                  : writer.AddGameObject(name, hud, kWidget, {ColouredImage(0.06f, 0.08f, 0.14f), view}, Centred(rect));
    // One step more than there are lines leaves half a step free at top and bottom. A height of
    // 150 with four texts gives a step of 30 and lines at 45, 15, -15 and -45. The extra step also
    // keeps the divisor above zero for an empty list.
    const float step = rect.height / float(texts.size() + 1);
    // The strings are the children's names, not their wording; each text starts empty for the
    // panel's view to fill.
    for (size_t i = 0; i < texts.size(); ++i)
        writer.AddGameObject(texts[i], panel, kWidget, {TextOf("", 20)},
                             Centred({0, rect.height / 2 - step * float(i + 1), rect.width - 16, step}));
    return panel;
}

// Area totals: per area its two rows, each in a frame, and its marker, over the felt's areas.
void AddTotalsBoard(UiSceneWriter& writer, const std::string& hud)
{
    using Board = Baccarat::BaccaratTotalsBoard;
    const std::string board = writer.AddGameObject("Totals", hud, kRect, {Behave<Board>()}, Centred({0, -265, 960, 80}));
    for (int32_t area = 0; area < kAreas; ++area)
    {
        const std::string groupName = Numbered(Board::kGroupPrefix, area);
        // Groups run from -420 for area 0 to 420 for area 7. At 116 wide with a spacing of 120
        // they leave 4 between neighbours.
        const float x = -420.0f + 120.0f * float(area);
        const std::string group = writer.AddGameObject(groupName, board, kRect, {}, Centred({x, 0, 116, 80}));
        for (const char* row : {Board::kRowASuffix, Board::kRowBSuffix})
        {
            const std::string text = groupName + row;
            // Compares pointers, not characters. This works because row is taken straight from the
            // two constants in the loop's list; a suffix from elsewhere with equal text would not
            // do.
            const float rowY = row == Board::kRowASuffix ? 20.0f : -10.0f;
            // The frame sits at the row's height and the text fills it from its centre, so moving
            // the frame takes the text along. The names build on each other: group, then row
            // suffix, then frame suffix.
            const std::string frame = writer.AddGameObject(text + Board::kFrameSuffix, group, kRect, {}, Centred({0, rowY, 116, 28}));
            writer.AddGameObject(text, frame, kWidget, {TextOf("", 18)}, Centred({0, 0, 116, 28}));
        }
        // A thin bar under both rows, hidden at first. It ends at -37, inside the group's lower
        // edge at -40.
        writer.AddGameObject(groupName + Board::kMarkerSuffix, group, kWidget, {ColouredImage(1, 0.85f, 0.2f)},
                             CentredShown({0, -34, 100, 6}, false));
    }
}

void AddHistoryBoard(UiSceneWriter& writer, const std::string& hud)
{
    using Board = Baccarat::BaccaratHistoryBoard;
    const std::string board = writer.AddGameObject("History", hud, kWidget, {ColouredImage(0.06f, 0.08f, 0.14f), Behave<Board>()},
                                                   Centred({620, 0, 180, 420}));
    const char* columns[] = {"ColumnA", "ColumnB"};
    for (int32_t c = 0; c < 2; ++c)
    {
        // The two columns stand at -40 and 40 and, at 80 wide, touch in the middle of the board.
        const std::string column = writer.AddGameObject(columns[c], board, kRect, {}, Centred({-40.0f + 80.0f * float(c), 40, 80, 340}));
        // Rows count from 1 here, so the position uses row - 1: row 1 lies at 165 and row 2 at
        // 137.
        for (int32_t row = 1; row <= Board::kRowCount; ++row)
            writer.AddGameObject(Numbered(Board::kRowPrefix, row), column, kWidget, {TextOf("", 18)},
                                 Centred({0, 165.0f - 28.0f * float(row - 1), 76, 26}));
    }
    const char* limits[] = {"LimitA", "LimitB", "LimitC"};
    // Three lines at -150, -174 and -198. The last one reaches down to -209, just inside the
    // board's edge at -210, so a fourth line or a larger step needs a taller board.
    for (int32_t i = 0; i < 3; ++i)
        writer.AddGameObject(limits[i], board, kWidget, {TextOf("", 18, ScriptColor(0.7f, 0.9f, 1))},
                             Centred({0, -150.0f - 24.0f * float(i), 170, 22}));
}

// The road: three rows of twelve cells, each with its marker, the rows' counters and the page
// buttons' effects.
void AddRoadBoard(UiSceneWriter& writer, const std::string& hud)
{
    using Board = Baccarat::BaccaratRoadBoard;
    const std::string board = writer.AddGameObject("Road", hud, kWidget, {ColouredImage(0.9f, 0.9f, 0.88f), Behave<Board>()},
                                                   Centred({-420, 320, 520, 130}));
    const char* rows[] = {"RowA", "RowB", "RowC"};
    const float colours[3][3] = {{0.2f, 0.3f, 0.9f}, {0.9f, 0.2f, 0.2f}, {0.2f, 0.7f, 0.3f}};
    for (int32_t r = 0; r < 3; ++r)
        for (int32_t column = 0; column < Board::kColumnCount; ++column)
        {
            // Cells are numbered from 0 along each row. With twelve columns they run from -220 to
            // 176, and the three rows lie at 36, 2 and -32. The last cell ends at 192, clear of
            // the counters, which begin at 206.
            const std::string cell = writer.AddGameObject(Numbered(rows[r], column), board, kRect, {},
                                                          Centred({-220.0f + 36.0f * float(column), 36.0f - 34.0f * float(r), 32, 32}));
            // The markers of a row share that row's colour and start hidden, so the board opens
            // empty. They have the same name in each cell and are told apart by the cell's path.
            writer.AddGameObject(Board::kMarkerName, cell, kWidget, {ColouredImage(colours[r][0], colours[r][1], colours[r][2])},
                                 CentredShown({0, 0, 26, 26}, false));
        }
    const char* counts[] = {"CountA", "CountB", "CountC"};
    // Each counter takes the height of its row of cells, so the 36 and 34 here must follow the
    // ones used for the cells.
    for (int32_t i = 0; i < 3; ++i)
        writer.AddGameObject(counts[i], board, kWidget, {TextOf("0", 18, ScriptColor(0.1f, 0.1f, 0.1f))},
                             Centred({228, 36.0f - 34.0f * float(i), 44, 28}));
    const std::pair<const char*, float> effects[] = {{"BackEffect", -250.0f}, {"ForwardEffect", 250.0f}};
    // The effects are hidden squares centred 20 outward from the page buttons, one at each end.
    for (const auto& [effect, x] : effects)
        writer.AddGameObject(effect, board, kWidget, {ColouredImage(1, 1, 0.6f)}, CentredShown({x, -60, 20, 20}, false));
    // The names come from the board class, so the buttons written here and the code that uses them
    // stay in step.
    const std::tuple<const char*, const char*, float> pages[] = {{Board::kBackButtonName, "<", -230.0f},
                                                                 {Board::kForwardButtonName, ">", 230.0f}};
    for (const auto& [name, label, x] : pages)
    {
        // The button is only 14 high because it has to fit under the cells: they end at -48, the
        // button covers -50 to -64, and the board ends at -65.
        const std::string button =
            writer.AddGameObject(name, board, kWidget, {ColouredImage(0.3f, 0.3f, 0.35f), Behave<ui::Button>()}, Centred({x, -57, 36, 14}));
        writer.AddGameObject("Label", button, kWidget, {TextOf(label, 14)}, Centred({0, 0, 34, 14}));
    }
}

void AddPhaseIndicator(UiSceneWriter& writer, const std::string& hud)
{
    using Indicator = Baccarat::BaccaratPhaseIndicator;
    const std::string indicator = writer.AddGameObject("Phase", hud, kRect, {Behave<Indicator>()}, Centred({0, 380, 400, 34}));
    // The array is sized by the indicator's phase count and read by phase number, so the words
    // have to keep the phases' order.
    const char* words[Indicator::kPhaseCount] = {"Waiting", "Betting", "Dealing", "Paying"};
    // The phase texts lie on top of each other and only one is meant to show; phase 0, "Waiting",
    // is the one shown at the start.
    for (int32_t phase = 0; phase < Indicator::kPhaseCount; ++phase)
        writer.AddGameObject(Numbered(Indicator::kPhasePrefix, phase), indicator, kWidget,
                             {TextOf(words[phase], 22, ScriptColor(0.8f, 1, 0.8f))}, CentredShown({0, 0, 400, 34}, phase == 0));
}

// The banker queue: its row template, hidden, whose clones list the queued players.
void AddBankerQueue(UiSceneWriter& writer, const std::string& hud)
{
    using Queue = Baccarat::BaccaratBankerQueuePanel;
    const std::string panel = hud + "/Queue";
    // The template is a child that is added further down, so the view's reference to it is set in
    // the second callback, which needs that child to exist.
    writer.AddGameObject("Queue", hud, kWidget,
                         {ColouredImage(0.06f, 0.08f, 0.14f),
                          Behave<Queue>(nullptr, [panel](Queue& queue, UiWriting& writing) {
                              queue.RowTemplate = writing.GameObjectOf(panel + "/RowTemplate");
                          })},
                         Centred({-600, -60, 220, 180}));
    // Hidden itself so that only its clones show; its two children take the names the queue
    // panel's class gives for the player and the gold.
    const std::string row = writer.AddGameObject("RowTemplate", panel, kRect, {}, CentredShown({0, 70, 210, 28}, false));
    writer.AddGameObject(Queue::kRowNameChild, row, kWidget, {TextOf("", 18)}, Centred({-50, 0, 110, 26}));
    writer.AddGameObject(Queue::kRowGoldChild, row, kWidget, {TextOf("", 18)}, Centred({55, 0, 100, 26}));
}

// The options and auxiliary panels, hidden until the menu opens them, and the menu's body and arrow.
void AddOptionsAndMenu(UiSceneWriter& writer, const std::string& hud)
{
    const std::string options = writer.AddGameObject("Options", hud, kWidget,
                                                     {ColouredImage(0.1f, 0.1f, 0.16f), Behave<Baccarat::BaccaratOptionsPanel>()},
                                                     CentredShown({0, 0, 460, 300}, false));
    // Shows the inactive wording from the options class until something else is set.
    writer.AddGameObject("Status", options, kWidget, {TextOf(Baccarat::BaccaratOptionsPanel::kInactiveWording, 22)},
                         Centred({0, 110, 440, 34}));
    // Only a plain ground without a view of its own; AddHudPrefab hands it to the HUD as AuxPanel.
    writer.AddGameObject("Aux", hud, kWidget, {ColouredImage(0.1f, 0.1f, 0.16f)}, CentredShown({0, 0, 460, 300}, false));
    // The menu starts open; round events close it and the round's end opens it again.
    using Menu = Baccarat::BaccaratMenuPanel;
    // Open is listed first and is therefore the state the menu rests in. It raises the value from
    // 0 to 1 and closing takes it back to 0. Neither state returns by itself, so the menu stays as
    // it was last put.
    const ControllerOfFile controller =
        AddShownController(writer, "BaccaratMenu", {{Menu::kOpenState, 0, 1}, {Menu::kCloseState, 1, 0}}, {});
    // The path is needed inside the callback passed to AddGameObject, before that call has
    // returned anything; it must match the name and parent used there.
    const std::string menuPath = hud + "/Menu";
    const std::string menu = writer.AddGameObject("Menu", hud, WithAnimator(kRect),
                                                  {Behave<Menu>([menuPath](Menu& view, UiWriting& writing) {
                                                      view.MenuAnimator = AnimatorOf(writing, menuPath);
                                                  })},
                                                  Animated(controller, Centred({640, 330, 120, 200})));
    writer.AddGameObject(Baccarat::BaccaratMenuPanel::kBodyName, menu, kWidget, {ColouredImage(0.15f, 0.15f, 0.25f)},
                         Centred({0, -20, 110, 150}));
    writer.AddGameObject(Baccarat::BaccaratMenuPanel::kArrowName, menu, kWidget, {ColouredImage(0.9f, 0.9f, 0.9f)},
                         Centred({0, 80, 30, 20}));
    const std::string hint = writer.AddGameObject("HintPanel", hud, kRect, {Behave<Baccarat::BaccaratHintPanel>()},
                                                  Centred({-420, 240, 300, 30}));
    writer.AddGameObject(Baccarat::BaccaratHintPanel::kHintName, hint, kWidget, {TextOf("Menu", 18)}, Centred({0, 0, 300, 30}));
}

void AddHudPrefab(UiSceneWriter& writer)
{
    // The root object's name is derived from the startup's prefab constant. AddBundle derives the
    // listed prefab name in the same way, so the two agree.
    const std::string hud = GameCore::AssetNameOf(Baccarat::BaccaratTableStartup::kHudPrefab);
    // Options, Aux and ResultPanel are added by the calls below, so these references wait for the
    // second callback. A change to one of the names has to be repeated here.
    HallContent::AddHallCanvas(writer, hud, {Behave<Baccarat::BaccaratHud>(nullptr, [hud](Baccarat::BaccaratHud& view, UiWriting& writing) {
                                   view.OptionsPanel = writing.GameObjectOf(hud + "/Options");
                                   view.AuxPanel = writing.GameObjectOf(hud + "/Aux");
                                   view.ResultView = writing.GameObjectOf(hud + "/ResultPanel");
                               })});
    // The order of these calls is also the drawing order, as later siblings cover earlier ones.
    // The options come late and the result panel last, so they lie over the boards they overlap
    // when shown.
    AddTotalsBoard(writer, hud);
    AddNoticeAndButtons(writer, hud);
    AddChipSelector(writer, hud);
    AddCountdown(writer, hud);
    AddTextPanel(writer, hud, "SelfInfo", Behave<Baccarat::BaccaratSelfInfoPanel>(), {-600, -260, 220, 150},
                 {"Name", "Gold", "Second", "Fourth"});
    using Banker = Baccarat::BaccaratBankerPanel;
    // Must be the path AddTextPanel produces for the panel name "Banker", since AnimatorOf finds
    // the object by it.
    const std::string bankerPath = hud + "/Banker";
    // The idle state holds the value at 1, so the panel is fully shown at rest. The other state
    // runs it from 0 to 1 once and then returns to idle. Passing the controller also makes
    // AddTextPanel give the panel its Animator.
    AddTextPanel(writer, hud, "Banker", Behave<Banker>([bankerPath](Banker& view, UiWriting& writing) {
                     view.PanelAnimator = AnimatorOf(writing, bankerPath);
                 }),
                 {-600, 120, 220, 150}, {"Name", "ValueA", "ValueB", "Count"},
                 AddShownController(writer, "BaccaratBanker", {{"Idle", 1, 1}, {Banker::kAnimationState, 0, 1, true}}, {}));
    AddHistoryBoard(writer, hud);
    AddRoadBoard(writer, hud);
    AddPhaseIndicator(writer, hud);
    AddBankerQueue(writer, hud);
    AddOptionsAndMenu(writer, hud);
    AddResultPanel(writer, hud);
}

// --- The 3D table prefab.

// A scene path of the tween kit: its name and nodes in the table's space.
UiBehaviour PathOf(std::string name, std::vector<Vector3f> nodes)
{
    // Nodes are added in the order given, which is the order of travel. The component keeps a name
    // of its own that can differ from the game object's: an object is called CardPath0 while its
    // pathName comes from the deal sequence.
    return Behave<Tweening::TweenPath>([name, nodes](Tweening::TweenPath& path, UiWriting&) {
        path.pathName = sr::String::FromUtf8(name);
        for (const Vector3f& node : nodes)
            path.nodes->Add(KolviEngine::Vector3{node.x, node.y, node.z});
    });
}

// The remainder picks the column and the quotient the row. Area 6 gives column 2 and row 1, so its
// centre is 1.5, 0.12, 0.4.
Vector3f AreaCentre(int32_t area) { return Vector3f(kAreaX[area % 4], 0.12f, kAreaZ[area / 4]); }

void AddArea(UiSceneWriter& writer, BundleDescription& bundle, const std::string& table, int32_t area)
{
    // Kept in a variable because the area needs more than being drawn: the function below calls it
    // first and then sets tag and collider.
    const auto drawn = Drawn(bundle, "BaccaratArea", "BaccaratAreaLight", AreaCentre(area));
    // BoxCollider is added to the usual drawn components here, as the configure function uses it
    // without a check.
    const std::string path = writer.AddGameObject(
        Numbered(BaccaratTableView::kAreaPrefix, area), table, {"Transform", "MeshFilter", "MeshRenderer", "BoxCollider"},
        {Behave<Baccarat::BaccaratChipStack>()}, [drawn, area](Kolvi::GameObject& object) {
            drawn(object);
            // The hall's tag manager numbers the bet areas' tags from its first user tag.
            object.SetTag(uint16_t(TagManager::kFirstUserTag + uint32_t(area)));
            // Matches the drawn plate in width and depth, so neighbouring areas' colliders do not
            // overlap; it is thicker than the plate's 0.04.
            object.QueryComponent<BoxCollider>()->SetSize(Vector3f(kAreaWidth, 0.3f, kAreaDepth));
        });
    // Chip slots 1 to 7 (the own chips' landing spots) and the stack anchors of kinds 1 to 7.
    for (int32_t k = 1; k <= kChips; ++k)
    {
        // Seven places 0.35 apart about the area's middle: -1.05 for k = 1, 0 for k = 4 and 1.05
        // for k = 7, all within the half width of 1.3.
        const float x = -1.05f + 0.35f * float(k - 1);
        // Slot k and anchor k share their x and differ in z, 0.4 against -0.3, so landing chips
        // and stacks form two separate rows. They are children of the area, so the positions are
        // relative to its centre.
        writer.AddGameObject(Numbered(BaccaratTableView::kSlotPrefix, k), path, kBare, {}, Posed(Vector3f(x, 0.05f, 0.4f)));
        writer.AddGameObject(Numbered(Baccarat::BaccaratChipStack::kAnchorPrefix, k), path, kBare, {},
                             Posed(Vector3f(x, 0.05f, -0.3f)));
    }
    // Highlight, own-bet bar and win plate are children of the table, not of the area, so the
    // area's centre is added to their positions. The two bars lie 0.8 either side of the centre,
    // inside the area's half depth of 0.9. They start hidden.
    writer.AddGameObject(Numbered("Highlight", area), table, kDrawnComponents, {},
                         Drawn(bundle, "BaccaratMarker", "BaccaratOwn", AreaCentre(area) + Vector3f(0, 0.04f, 0.8f), false));
    writer.AddGameObject(Numbered("OwnBet", area), table, kDrawnComponents, {},
                         Drawn(bundle, "BaccaratMarker", "BaccaratOwn", AreaCentre(area) + Vector3f(0, 0.04f, -0.8f), false));
    // Uses the area's own mesh raised by 0.02, so when shown it covers the normal plate with the
    // winning colour instead of lying in the same plane.
    writer.AddGameObject(Numbered("WinMarker", area), table, kDrawnComponents, {},
                         Drawn(bundle, "BaccaratArea", "BaccaratWin", AreaCentre(area) + Vector3f(0, 0.02f, 0), false));
    // Game object and path share this name. The path leads from one point at the table's near edge
    // to 0.6 above the area's centre.
    writer.AddGameObject(Numbered(BaccaratTableView::kPathPrefix, area), table, kBare,
                         {PathOf(Numbered(BaccaratTableView::kPathPrefix, area),
                                 {Vector3f(0, 0.8f, -3.6f), AreaCentre(area) + Vector3f(0, 0.6f, 0)})});
}

void AddTablePrefab(UiSceneWriter& writer, BundleDescription& bundle)
{
    const std::string table = GameCore::AssetNameOf(Baccarat::BaccaratTableStartup::kTablePrefab);
    // The lists are filled by name in second callbacks because the chips, areas, markers and start
    // spots are added after this root. A prefix used there must match the one used where the
    // objects are made.
    writer.AddGameObject(
        table, "", kBare,
        {Behave<BaccaratTableView>(nullptr,
                                   [table](BaccaratTableView& view, UiWriting& writing) {
                                       AddObjects(*view.OwnChipTemplates, writing, table, kOwnChipPrefix, kChips);
                                       AddObjects(*view.OtherChipTemplates, writing, table, kOtherChipPrefix, kChips);
                                       AddObjects(*view.AreaHighlights, writing, table, "Highlight", kAreas);
                                       AddObjects(*view.OwnBetMarkers, writing, table, "OwnBet", kAreas);
                                       AddObjects(*view.WinMarkers, writing, table, "WinMarker", kAreas);
                                       view.CardParent = writing.TransformOf(table + "/Cards");
                                       for (int32_t spot = 0; spot < 3; ++spot)
                                           view.OtherStartSpots->Add(
                                               writing.TransformOf(table + "/" + Numbered("Start", spot)));
                                   }),
         Behave<Baccarat::BaccaratChipTable>(nullptr,
                                             [table](Baccarat::BaccaratChipTable& chips, UiWriting& writing) {
                                                 // Entry i is the object of area i, the one that
                                                 // carries the BaccaratChipStack.
                                                 AddObjects(*chips.Areas, writing, table, BaccaratTableView::kAreaPrefix, kAreas);
                                             }),
         Behave<Baccarat::BaccaratDealSequence>()});
    writer.AddGameObject("Felt", table, kDrawnComponents, {}, Drawn(bundle, "BaccaratFelt", "BaccaratFeltGreen", Vector3f(0, -0.1f, 0)));
    for (int32_t area = 0; area < kAreas; ++area)
        AddArea(writer, bundle, table, area);
    // The chips: own ones fly in by chip index, others' stack by kind (index + 1); both hidden.
    for (int32_t chip = 0; chip < kChips; ++chip)
        for (const char* prefix : {kOwnChipPrefix, kOtherChipPrefix})
            writer.AddGameObject(Numbered(prefix, chip), table, kDrawnComponents, {},
                                 Drawn(bundle, "BaccaratChip", "BaccaratChip" + std::to_string(chip), Vector3f(0, -1, 0), false));
    // An empty parent for the dealt cards; the view's CardParent refers to it by this name.
    writer.AddGameObject("Cards", table, kBare, {});
    for (int32_t slot = 0; slot < kCardSlots; ++slot)
    {
        const int32_t side = slot < 3 ? 0 : 1;
        // Side 0 lands at -4.4, -3.0 and -1.6, side 1 at 1.6, 3.0 and 4.4, so the two hands mirror
        // each other about the middle. The z of 2.5 keeps them behind the second row of areas,
        // which ends at 1.3.
        const Vector3f landed((side == 0 ? -4.4f : 1.6f) + 1.4f * float(slot % 3), 0.12f, 2.5f);
        // The card goes from the shoe to a point 0.5 above its place and then straight down. The
        // object is numbered by slot, but the path's name is put together from the card's and the
        // deal sequence's constants, so the two are not interchangeable.
        writer.AddGameObject(Numbered("CardPath", slot), table, kBare,
                             {PathOf(Baccarat::BaccaratCard::kPathPrefix + Baccarat::BaccaratDealSequence::PathNameOf(slot), {kShoe, landed + Vector3f(0, 0.5f, 0), landed})});
    }
    // The dealer rests, turns to a side for each card and back.
    const ControllerOfFile dealer = AddShownController(
        writer, "BaccaratDealer",
        {{"Idle", 0, 0}, {BaccaratTableView::kDealerStates[0], 0, 1, true}, {BaccaratTableView::kDealerStates[1], 0, 1, true}},
        {{BaccaratTableView::kDealerParameter, pelvaro::kIntType}});
    // Animated poses and draws the dealer first and then sets the controller, hence both the drawn
    // components and the Animator. Idle holds 0, while the two side states rise to 1 and return by
    // themselves, so no closing state is needed.
    writer.AddGameObject(BaccaratTableView::kDealerName, table, WithAnimator(kDrawnComponents), {},
                         Animated(dealer, Drawn(bundle, "BaccaratDealer", "BaccaratDealerSuit", Vector3f(0, 0, 4.4f))));
    // Three spots at x -5, 0 and 5 on the near side, collected in this order into the view's
    // OtherStartSpots.
    for (int32_t spot = 0; spot < 3; ++spot)
        writer.AddGameObject(Numbered("Start", spot), table, kBare, {}, Posed(Vector3f(-5.0f + 5.0f * float(spot), 1.5f, -4.0f)));
}

// A card prefab: its face lying on the table (the card's scale is (1.3, 0.1, 1.3)).
void AddCardPrefab(UiSceneWriter& writer, BundleDescription& bundle, uint8_t card)
{
    const std::string name = CardName(card);
    // The reference to the listed sprite material is entered in the bundle here, so the callback
    // below needs to capture only its number.
    const int32_t material = bundle.ReferToObjectInFile(BuiltinResources::kResourcePath,
                                                        GetListedResourceIdentifier(kClassID_Material, "Sprites-Default.mat"));
    // The face is a child added in the next statement, so its sprite is set in the second
    // callback. Sprite and prefab share the card's name, which is why one string finds both.
    writer.AddGameObject(name, "", kBare, {Behave<Baccarat::BaccaratCard>(nullptr, [name](Baccarat::BaccaratCard&, UiWriting& writing) {
                             SpriteRenderer& face = *writing.objects.at(name + "/Face")->QueryComponent<SpriteRenderer>();
                             face.SetSprite(PPtr<Sprite>(writing.sprites.at(name)));
                         })});
    // A sprite stands upright in its own x-y plane; the quarter turn about x lays it flat on the
    // table. The turn is on this child, so the card's root keeps its own rotation free.
    writer.AddGameObject("Face", name, {"Transform", "SpriteRenderer"}, {}, [material](Kolvi::GameObject& object) {
        object.QueryTransform()->SetLocalEulerAngles(Vector3f(90, 0, 0));
        SpriteRenderer& renderer = *object.QueryComponent<SpriteRenderer>();
        renderer.SetMaterialCount(1);
        renderer.SetMaterialPPtr(0, PPtr<Material>(material));
    });
}
} // namespace

// Lists the 52 cards, the suit in the high four bits and the face from 1 to 13 in the low ones.
// Suit 0 gives 1 to 13, suit 1 gives 17 to 29, and the last card, suit 3 with face 13, is 48 + 13
// = 61. Values such as 0 or 14 do not occur, so a card byte is not a running index.
std::vector<uint8_t> CardBytes()
{
    std::vector<uint8_t> cards;
    for (uint8_t suit = 0; suit < 4; ++suit)
        for (uint8_t face = 1; face <= 13; ++face)
            cards.push_back(uint8_t(suit << 4 | face));
    return cards;
}

// The list is built once and returned by reference, which stays valid for the rest of the program.
// A clip's position also feeds the tone it gets in AddBundle, so reordering the list changes the
// sounds.
const std::vector<std::string>& ClipNames()
{
    static const std::vector<std::string> clips = {Baccarat::BaccaratCard::kDealClip, Baccarat::BaccaratResultPanel::kResultClip,
                                                   Baccarat::BaccaratHud::kTableMusic};
    return clips;
}

std::string AddBundle(BundleDescription& bundle)
{
    // Checked before anything is added, so the bundle is untouched when the error text is
    // returned. An empty string means success.
    if (const std::string& error = PlaceholderFont::Shared().FontError(); !error.empty())
        return error;
    UiSceneWriter writer(bundle);
    // Covers the behaviour classes that the HUD, table and card prefabs attach. A behaviour newly
    // used in one of them needs its class added here too.
    writer.AddScripts({&ui::CanvasScaler::Class(), &ui::GraphicRaycaster::Class(), &ui::Image::Class(), &ui::Text::Class(),
                       &ui::Button::Class(), &Tweening::TweenPath::Class(), &Baccarat::BaccaratHud::Class(),
                       &Baccarat::BaccaratResultPanel::Class(), &Baccarat::BaccaratChipSelector::Class(),
                       &Baccarat::BaccaratCountdownPanel::Class(), &Baccarat::BaccaratSelfInfoPanel::Class(),
                       &Baccarat::BaccaratTotalsBoard::Class(), &Baccarat::BaccaratBankerPanel::Class(),
                       &Baccarat::BaccaratHistoryBoard::Class(), &Baccarat::BaccaratRoadBoard::Class(),
                       &Baccarat::BaccaratPhaseIndicator::Class(), &Baccarat::BaccaratBankerQueuePanel::Class(),
                       &Baccarat::BaccaratOptionsPanel::Class(), &Baccarat::BaccaratMenuPanel::Class(),
                       &Baccarat::BaccaratHintPanel::Class(), &BaccaratTableView::Class(), &Baccarat::BaccaratChipTable::Class(),
                       &Baccarat::BaccaratChipStack::Class(), &Baccarat::BaccaratDealSequence::Class(),
                       &Baccarat::BaccaratCard::Class()});
    // Collects the names in step with AddSprite for the listing at the end. The countdown and the
    // cards look sprites up by exactly these names.
    std::vector<std::string> sprites;
    for (const uint8_t card : CardBytes())
    {
        writer.AddSprite(CardName(card), CardArt(card));
        sprites.push_back(CardName(card));
    }
    for (int32_t chip = 0; chip < kChips; ++chip)
    {
        writer.AddSprite(ChipSprite(chip), ChipArt(BaccaratTableView::kChipValues[chip]));
        sprites.push_back(ChipSprite(chip));
    }
    for (int32_t digit = 0; digit <= 9; ++digit)
    {
        writer.AddSprite(DigitSprite(digit), DigitArt(digit));
        sprites.push_back(DigitSprite(digit));
    }
    writer.AddFont();
    // Sprites and font come before the prefabs that use them; the HUD and table are then written
    // ahead of the cards.
    AddHudPrefab(writer);
    AddTablePrefab(writer, bundle);
    // These names must equal the root objects' names, which the two prefab writers derive from the
    // same constants.
    std::vector<std::string> prefabs = {GameCore::AssetNameOf(Baccarat::BaccaratTableStartup::kHudPrefab),
                                        GameCore::AssetNameOf(Baccarat::BaccaratTableStartup::kTablePrefab)};
    for (const uint8_t card : CardBytes())
    {
        // Writing the prefab and listing its name belong together; a card missing from the list
        // would be built but not listed in the bundle.
        AddCardPrefab(writer, bundle, card);
        prefabs.push_back(CardName(card));
    }
    const std::vector<std::string>& clips = ClipNames();
    // The index makes the first argument differ from clip to clip, and clips whose names start
    // with music_ get 1.5 instead of 0.3 for the second.
    for (size_t i = 0; i < clips.size(); ++i)
        writer.AddAudioClip(clips[i], ClipTone(int32_t(i), clips[i].starts_with("music_") ? 1.5f : 0.3f));
    // Comes last, when the three name lists are complete and the objects they name have been
    // added.
    writer.ListInBundle(prefabs, sprites, clips);
    return "";
}

// Puts the meshes and materials into the built-in resources under the identifiers Drawn refers to.
// Creation and linking are separate callbacks, as a material's shader is another object of the
// file.
void AddMeshes(PlayerDataDescription& description)
{
    // The callback copies the table entry and builds the shape when it runs. Its static_cast
    // relies on the class name "Mesh" given in the same entry, so the two must change together.
    for (const BaccaratMesh& mesh : kMeshes)
        description.builtinResources.push_back({"Mesh", MeshIdentifier(mesh.name), [mesh](Object& object) {
                                                    object.SetName(mesh.name);
                                                    FillMesh(static_cast<Mesh&>(object), mesh.shape());
                                                }});
    const int64_t shader = GetBuiltinShaderIdentifier(kLitShader);
    for (const BaccaratMaterial& material : Materials())
    {
        // Scales the 8-bit channels to the range 0 to 1, so 240 becomes about 0.94. Alpha is fixed
        // at 1, and the alpha in the material table is not read here.
        const ColorRGBAf colour(float(material.colour.r) / 255.0f, float(material.colour.g) / 255.0f,
                                float(material.colour.b) / 255.0f, 1.0f);
        PlayerDataObject object{"Material", MaterialIdentifier(material.name), [material, colour](Object& made) {
                                    made.SetName(material.name.c_str());
                                    static_cast<Material&>(made).SetSavedColor(PropertyNameToId("_Color"), colour);
                                }};
        // Asks for the shader by identifier at link time. The cast gives null when the object
        // found is not a Shader, and that null is then passed on to SetShader.
        object.link = [shader](Object& made, const PlayerDataObjectOfFile& objectOfFile) {
            static_cast<Material&>(made).SetShader(dynamic_cast<Shader*>(objectOfFile(shader)));
        };
        // Moved only after the link callback is set; the object must not be used after this line.
        description.builtinResources.push_back(std::move(object));
    }
}

// Fills the scene with just what is needed to start: a camera, a light and one object with the
// startup behaviours. The HUD and table prefabs are not placed here; their names are constants of
// the startup class.
void AddScene(PlayerDataDescription& description, PlayerDataScene& scene)
{
    UiSceneWriter writer(description, scene, kFirstSceneIdentifier);
    // The only two behaviour classes this scene uses, both on the Table object.
    writer.AddScripts({&Baccarat::BaccaratTableStartup::Class(), &Baccarat::BaccaratQualitySetter::Class()});
    writer.AddGameObject("Main Camera", "", {"Transform", "Camera"}, {}, [](Kolvi::GameObject& object) {
        object.SetTag(kMainCameraTag);
        // From a height of 9.5 a tilt of 48 degrees meets the table plane about 8.55 further on,
        // near z -0.45. That lies between the two rows of areas, so height, distance and tilt have
        // to be changed together.
        object.QueryTransform()->SetLocalPosition(Vector3f(0, 9.5f, -9.0f));
        object.QueryTransform()->SetLocalEulerAngles(Vector3f(48, 0, 0));
        Camera& camera = *object.QueryComponent<Camera>();
        camera.SetClearFlags(kSolidColorClear);
        camera.SetBackgroundColor(ColorRGBAf(0.05f, 0.08f, 0.12f, 1.0f));
        camera.SetFov(55);
    });
    writer.AddGameObject("Sun", "", {"Transform", "Light"}, {}, [](Kolvi::GameObject& object) {
        object.QueryTransform()->SetLocalEulerAngles(Vector3f(60, 20, 0));
        Light& light = *object.QueryComponent<Light>();
        // GetLightData gives a const view, so the type is written into the light's data through a
        // cast, while colour and intensity go through their setters.
        const_cast<SharedLightData&>(light.GetLightData()).m_Type = kLightDirectional;
        light.SetColor(ColorRGBAf(1, 0.97f, 0.92f, 1));
        light.SetIntensity(1.0f);
    });
    writer.AddGameObject("Table", "", kBare, {Behave<Baccarat::BaccaratTableStartup>(), Behave<Baccarat::BaccaratQualitySetter>()});
}
} // namespace BaccaratWriting

// These forwarders are the names other code can call, since the functions above sit in a namespace
// of their own.
std::vector<uint8_t> BaccaratCardBytes() { return BaccaratWriting::CardBytes(); }
const std::vector<std::string>& BaccaratClipNames() { return BaccaratWriting::ClipNames(); }
std::string AddBaccaratBundle(BundleDescription& bundle) { return BaccaratWriting::AddBundle(bundle); }
void AddBaccaratMeshes(PlayerDataDescription& description) { BaccaratWriting::AddMeshes(description); }
void AddBaccaratScene(PlayerDataDescription& description, PlayerDataScene& scene) { BaccaratWriting::AddScene(description, scene); }
} // namespace GamesContent
