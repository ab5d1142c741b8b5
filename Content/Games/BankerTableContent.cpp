/*
 * Builds the assets of a four-area card table with a banker and files them in three places: a
 * bundle, the built-in resources and a one-object scene. The scene's object loads the table at run
 * time, the bundle carries the prefabs, sprites and clips, and the resources carry the card's
 * texture and material, which the bundle's card refers to by identifier. Inside the bundle,
 * objects find one another by name and path, so sprites and rank voices are written before the
 * views that use them. Name lists, sprite helpers and constants are shared between the code that
 * writes an asset and the code that refers to it. AddBankerBundle can fail, and it does so before
 * it has written anything.
 */
#include "Content/Games/BankerTableContent.h"

#include <memory>

#include "Content/BuiltinShaderSet.h"
#include "Content/BundleWriter.h"
#include "Content/Games/PlaceholderArt.h"
#include "Content/Games/StateAnimators.h"
#include "Content/Hall/FormWidgets.h"
#include "Content/Hall/HallFramePrefabs.h"
#include "Game/Core/Common/AnimationPath.h"
#include "Game/Core/Common/CardPeel.h"
#include "Game/Core/Common/PathAnimator.h"
#include "Game/Core/Common/ViewUtil.h"
#include "Game/Games/BankerAreas/CardTable.h"
#include "Game/Games/BankerAreas/PeelCardHolder.h"
#include "Game/Games/BankerAreas/TableEventHandlers.h"
#include "Game/Games/BankerAreas/TableLoader.h"
#include "Game/Games/BankerAreas/SmallViews.h"
#include "Game/Games/BankerAreas/BetViews.h"
#include "Game/Games/BankerAreas/HandRanks.h"
#include "Game/Games/BankerAreas/History.h"
#include "Game/Games/BankerAreas/OwnInfo.h"
#include "Game/Games/BankerAreas/BankerSeat.h"
#include "Game/Games/BankerAreas/TablePanels.h"
#include "Game/Games/BankerAreas/TablePhase.h"
#include "UI/Controls/InputField.h"
#include "UI/Controls/Toggle.h"
#include "UI/Controls/Button.h"
#include "UI/Events/Raycasters.h"
#include "UI/Graphics/CanvasScaler.h"
#include "UI/Graphics/Image.h"
#include "UI/Graphics/Text.h"
#include "UI/Layout/HorizontalOrVerticalLayoutGroup.h"
#include "UI/Layout/LayoutElement.h"
#include "Runtime/Animation/Controller/AnimatorController.h"
#include "Runtime/Animator/Animator.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Serialize/Resources/BuiltinResources.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Runtime/Textures/Texture2D.h"

namespace GamesContent
{
// Named apart: the tables' writers compile in one unit.
namespace BankerWriting
{
using namespace UiContent;
// Named here: sibling writers of the same unit keep a placement step of their own.
using UiContent::Posed;
using BankerAreas::CardTable;

constexpr uint32_t kSolidColorClear = 2;
// Handed to the scene's writer as its first identifier. The bundle's writer is made without one.
constexpr int64_t kFirstSceneIdentifier = 100;
// The main camera's tag ("MainCamera").
constexpr uint16_t kMainCameraTag = 5;
// The face sheet and the card material in the built-in resources, above the baccarat table's.
constexpr int64_t kFaceSheetIdentifier = 3300000;
// AddBankerResources writes the material under this number and AddCardPrefab refers to it from the
// bundle by the same number. If the number changes, the bundle and the built-in resources must
// both be written again, or the card points at the wrong object.
constexpr int64_t kCardMaterialIdentifier = 3300001;
// Turned into an identifier by name in AddBankerResources, so it must be a name the built-in
// shader set knows.
constexpr const char* kLitShader = "Legacy Shaders/Diffuse";
constexpr const char* kCardPrefab = "card";
// Both camera names are used twice: for the objects in the camera prefab and as strings stored in
// the card's peel. Keep both uses on these constants so that they stay equal.
constexpr const char* kMainCameraName = "Main Camera";
constexpr const char* kPeelCameraName = "PeelCamera";
// The component list for plain 3D objects. Objects on the canvas take kRect or kWidget instead.
const std::vector<std::string> kBare = {"Transform"};
// The card's grid is the peel's 9 x 9 units; the deal scales the card by (2.3, 0.5, 2.6), so the
// model brings it to about 0.9 x 1.2 units, a card's proportions.
const Vector3f kModelScale(0.0435f, 0.1f, 0.0513f);
// Rows on the table (x, z): the banker's across the top, the four areas below it.
constexpr float kAreaX[4] = {-5.1f, -1.7f, 1.7f, 5.1f};
// The banker's row lies 3.4 units beyond this one, the same distance as between two neighbouring
// areas. Cards are about 1.2 units deep, so the two rows stay well apart.
constexpr float kAreaZ = -1.2f;
constexpr float kBankerZ = 2.2f;
constexpr float kCardStep = 0.55f;

// The card: its holder at the root, the model, and under it the mesh the peel builds and bends,
// turned over so its face (the grid's underside) looks up while the card lies unturned.
void AddCardPrefab(UiSceneWriter& writer, BundleDescription& bundle)
{
    const std::string root = kCardPrefab;
    // The holder's reference is looked up under this path, which spells the model's name out. It
    // must match DealtCard::kModelChild, the name the object below is really given.
    const std::string mesh = root + "/Model/Mesh";
    // Behave takes two functions: the first sets plain fields, the second links references by
    // path. The holder needs the second kind, because the mesh it points to is added further down.
    // Where a behaviour has no plain fields to set, nullptr stands in the first place.
    writer.AddGameObject(root, "", kBare,
                         {Behave<BankerAreas::DealtCard>([](BankerAreas::DealtCard& card, UiWriting&) {
                              // No reveal animation in the placeholder card: it ends flat, face up.
                              card.playReveal = false;
                          }),
                          Behave<BankerAreas::PeelCardHolder>(nullptr, [mesh](BankerAreas::PeelCardHolder& holder, UiWriting& writing) {
                              // The field is named by a string, so renaming it in PeelCardHolder
                              // calls for the same change here.
                              UiWriting::StoreReference(holder, "card", writing.BehaviourOf<GameCore::CardPeel>(mesh));
                          })});
    writer.AddGameObject(BankerAreas::DealtCard::kModelChild, root, kBare, {}, Posed({}, {}, kModelScale));
    // The material stays in the built-in resources and is not copied into the bundle. The number
    // returned here is the bundle's own way to point at it, and it is taken now so that the
    // function below can hold it by value.
    const int32_t material = bundle.ReferToObjectInFile(BuiltinResources::kResourcePath, kCardMaterialIdentifier);
    writer.AddGameObject("Mesh", root + "/" + BankerAreas::DealtCard::kModelChild, {"Transform", "MeshFilter", "MeshRenderer", "BoxCollider"},
                         {Behave<GameCore::CardPeel>([](GameCore::CardPeel& peel, UiWriting&) {
                             // The share of the sheet that one cell covers: a sheet of 8 columns
                             // would give a width of 0.125. The constants are the ones
                             // BankerFaceSheet lays its cells out with, so the drawn cells and the
                             // sampled ones agree.
                             peel.cellScale = KolviEngine::Vector2(1.0f / float(kFaceSheetColumns), 1.0f / float(kFaceSheetRows));
                             // Counted in whole cells, not in shares of the sheet. BankerFaceSheet
                             // draws the back at this same column and row.
                             peel.backCell = KolviEngine::Vector2(float(kCardBackColumn), float(kCardBackRow));
                             // The cameras belong to a prefab of their own, so the card can't hold
                             // references to them and carries their names instead.
                             peel.pickCameraName = sr::String::FromUtf8(kMainCameraName);
                             peel.peelCameraName = sr::String::FromUtf8(kPeelCameraName);
                         })},
                         [material](Kolvi::GameObject& object) {
                             Posed({}, {180, 0, 0})(object);
                             // The pointer is used without a check, which relies on "MeshRenderer"
                             // being in the component list above. The count comes before the
                             // material, since slot 0 has to exist before it can be filled.
                             MeshRenderer& renderer = *object.QueryComponent<MeshRenderer>();
                             renderer.SetMaterialCount(1);
                             renderer.SetMaterialPPtr(0, PPtr<Material>(material));
                         });
}

// The card table: each row's five anchors side by side, the deck beyond the banker's row and the
// hand-over point between them.
void AddCardTablePrefab(UiSceneWriter& writer)
{
    // AddBankerBundle lists the prefab under the name it derives from this same constant. The root
    // object and the list entry must carry the same name.
    const std::string root = GameCore::AssetNameOf(BankerAreas::TableLoader::kCardsPrefab);
    writer.AddGameObject(root, "", kBare, {Behave<CardTable>()});
    for (size_t row = 0; row < BankerAreas::kHandCount; ++row)
    {
        const std::string name = CardTable::kRowNames[row];
        // The banker's row is the last one here, while on the canvas the banker is hand 0. The
        // flag also keeps kAreaX from being read at index 4, past its four entries.
        const bool banker = row == BankerAreas::kHandCount - 1;
        const std::string at =
            writer.AddGameObject(name, root, kBare, {}, Posed({banker ? 0.0f : kAreaX[row], 0, banker ? kBankerZ : kAreaZ}));
        // Slots count from 0 but the anchors' names end in 1 to 5. The offsets run from -1.1 to
        // 1.1, so the hand is centred on its row. Cards overlap at this step, so each anchor lies
        // 0.01 above the one before: the later card is seen on top and no two faces share a plane.
        for (int32_t slot = 0; slot < 5; ++slot)
            writer.AddGameObject(name + std::to_string(slot + 1), at, kBare, {}, Posed({kCardStep * (float(slot) - 2.0f), 0.01f * float(slot), 0}));
    }
    // The heights differ as well: the deck is 0.3 above the table and the hand-over point 0.6, so
    // a card that passes from one to the other rises before it comes down to its anchor.
    writer.AddGameObject(CardTable::kDeck, root, kBare, {}, Posed({0, 0.3f, 4.5f}));
    writer.AddGameObject(CardTable::kHandOver, root, kBare, {}, Posed({0, 0.6f, 3.4f}));
}

// The main camera looking down on the table, the peel camera straight above it (off until a peel
// takes it) and the light.
void AddCameraPrefab(UiSceneWriter& writer)
{
    const std::string root = GameCore::AssetNameOf(BankerAreas::TableLoader::kCameraPrefab);
    writer.AddGameObject(root, "", kBare, {});
    writer.AddGameObject(kMainCameraName, root, {"Transform", "Camera"}, {}, [](Kolvi::GameObject& object) {
        object.SetTag(kMainCameraTag);
        // From a height of 9 and a pitch of 55 degrees, the middle of the view meets the table
        // about 6.3 units ahead, at z -0.2. That is between the areas at -1.2 and the banker's row
        // at 2.2.
        Posed({0, 9.0f, -6.5f}, {55, 0, 0})(object);
        Camera& camera = *object.QueryComponent<Camera>();
        camera.SetClearFlags(kSolidColorClear);
        camera.SetBackgroundColor(ColorRGBAf(0.05f, 0.2f, 0.12f, 1.0f));
        // Taken as the vertical angle, 50 degrees spans table depths from about z -4.9 to 9.1, so
        // the deck at 4.5 is in view. A change to the height or the pitch needs this worked out
        // again.
        camera.SetFov(50);
    });
    writer.AddGameObject(kPeelCameraName, root, {"Transform", "Camera"}, {}, [](Kolvi::GameObject& object) {
        // The height is the peel's own constant, so the camera stands where CardPeel counts on it.
        // A number written here could drift away from it.
        Posed({0, GameCore::CardPeel::kPeelCameraHeight, 0}, {90, 0, 0})(object);
        // Left on, it would draw alongside the main camera as soon as the prefab is loaded.
        object.SetActive(false);
    });
    writer.AddGameObject("Sun", root, {"Transform", "Light"}, {}, [](Kolvi::GameObject& object) {
        // A directional light has the same direction everywhere, so just the turn matters and the
        // position stays at the origin.
        Posed({}, {60, 20, 0})(object);
        Light& light = *object.QueryComponent<Light>();
        const_cast<SharedLightData&>(light.GetLightData()).m_Type = kLightDirectional;
        light.SetColor(ColorRGBAf(1, 0.98f, 0.94f, 1));
        light.SetIntensity(1.0f);
    });
}

// --- The views' canvas.
namespace ui = KolviEngine::UI;
// Ranks run from 0 to kTopIndex inclusive, hence the added one: a top of 10 gives 11 labels.
// Sprites, voices and their lists in TableResources are counted by this one value.
constexpr int32_t kRankLabels = BankerAreas::HandRankView::kTopIndex + 1;
// These helpers are the one source of the asset names. The same helper names an asset when it is
// written, when a view refers to it and when the bundle lists it.
std::string DigitSprite(int32_t digit) { return "digit_" + std::to_string(digit); }
std::string AlertSprite(int32_t digit) { return "alert_" + std::to_string(digit); }
// Named by the chip's amount, not by its kind: a kind worth 100 gives "chip_100". The amounts must
// therefore differ, or two chips would share one name.
std::string ChipSprite(int32_t kind) { return "chip_" + std::to_string(BankerAreas::kChipAmounts[size_t(kind)]); }
std::string RankSprite(int32_t index) { return "rank_" + std::to_string(index); }
std::string RankVoice(int32_t index) { return "rank_voice_" + std::to_string(index); }
constexpr const char* kWinSprite = "history_win";
constexpr const char* kLossSprite = "history_loss";
constexpr const char* kFieldSprite = "banker_field";
// The hands' places on the canvas under their cards (hand 0 the banker's, then the areas).
constexpr float kHandX[BankerAreas::kHandCount] = {0, -473, -158, 158, 473};
// Area n is found at entry n + 1, so area 2 stands at x 158. The card table's rows use another
// order, with the areas first and the banker last, so an index can't be carried from one to the
// other unchanged.
constexpr float kHandY[BankerAreas::kHandCount] = {80, -150, -150, -150, -150};

// The last seconds' digits: the digit's art in red.
DrawnTexture AlertDigitArt(int32_t digit)
{
    DrawnTexture art = DigitArt(digit);
    // Red and alpha are kept while green and blue fall to a fifth: white becomes (255, 51, 51),
    // and black and transparent texels look as before. The outline and the soft edges of the digit
    // survive.
    for (ColorRGBA32& texel : art.texels)
        texel = ColorRGBA32(texel.r, uint8_t(texel.g / 5), uint8_t(texel.b / 5), texel.a);
    return art;
}

// The names the bundle lists, to be kept in step with AddSprites: a name here without a sprite
// there would list something that was never written. Both go through the same helpers and the same
// counts.
std::vector<std::string> SpriteNames()
{
    std::vector<std::string> names;
    for (int32_t digit = 0; digit <= 9; ++digit)
        names.push_back(DigitSprite(digit));
    for (int32_t digit = 0; digit <= 9; ++digit)
        names.push_back(AlertSprite(digit));
    for (int32_t kind = 0; kind < int32_t(BankerAreas::kChipCount); ++kind)
        names.push_back(ChipSprite(kind));
    for (int32_t index = 0; index < kRankLabels; ++index)
        names.push_back(RankSprite(index));
    names.push_back(kWinSprite);
    names.push_back(kLossSprite);
    names.push_back(kFieldSprite);
    return names;
}

// Has to run before AddViewsPrefab, whose images and TableResources look these sprites up by name.
void AddSprites(UiSceneWriter& writer)
{
    for (int32_t digit = 0; digit <= 9; ++digit)
        writer.AddSprite(DigitSprite(digit), DigitArt(digit));
    for (int32_t digit = 0; digit <= 9; ++digit)
        writer.AddSprite(AlertSprite(digit), AlertDigitArt(digit));
    for (int32_t kind = 0; kind < int32_t(BankerAreas::kChipCount); ++kind)
        writer.AddSprite(ChipSprite(kind), ChipArt(BankerAreas::kChipAmounts[size_t(kind)]));
    // Rank 0 has no bull; 10 is the top rank.
    for (int32_t index = 0; index < kRankLabels; ++index)
        writer.AddSprite(RankSprite(index), ButtonArt(index == 0 ? "None" : "Rank " + std::to_string(index),
                                                      index == BankerAreas::HandRankView::kTopIndex ? ColorRGBA32(200, 140, 20, 255)
                                                                                                    : ColorRGBA32(60, 70, 140, 255)));
    writer.AddSprite(kWinSprite, LampArt(ColorRGBA32(40, 200, 80, 255), true));
    writer.AddSprite(kLossSprite, LampArt(ColorRGBA32(210, 50, 50, 255), true));
    writer.AddSprite(kFieldSprite, Canvas(32, 32, ColorRGBA32(60, 60, 80, 255)));
    HallContent::AddFormArt(writer);
}

// A text that takes no touches: the area's texts lie over its button.
UiBehaviour PassiveText(const char* shown, int32_t size, const KolviEngine::Color& colour = ScriptColor(1, 1, 1))
{
    UiBehaviour text = TextOf(shown, size, colour);
    // The capture copies the function that TextOf set before the assignment replaces it. Calling
    // text.setFields from inside the new function instead would make it call itself, or reach a
    // local that is gone by then.
    text.setFields = [fill = text.setFields](sr::Object& instance, UiWriting& writing) {
        // The inherited settings go first, so that they can't switch the touches back on after the
        // next line.
        fill(instance, writing);
        static_cast<ui::Text&>(instance).set_raycastTarget(false);
    };
    return text;
}

std::string AddText(UiSceneWriter& writer, const std::string& parent, const std::string& name, const char* shown, int32_t size,
                    CentredRect rect, bool active = true)
{
    return writer.AddGameObject(name, parent, kWidget, {PassiveText(shown, size)}, CentredShown(rect, active));
}

// The views in this function are added without stored references, so what ties them to their parts
// is the hierarchy: the children's names, nesting and order. Treat those as part of each view's
// contract, and change them together with the view's class.
void AddCountdownAndMessages(UiSceneWriter& writer, const std::string& root)
{
    const std::string countdown =
        writer.AddGameObject("Countdown", root, kRect, {Behave<BankerAreas::CountdownView>()}, Centred({0, 360, 120, 70}));
    // Both digits start as 0. They are 48 wide and stand 52 apart, which leaves a gap of 4.
    writer.AddGameObject("Tens", countdown, kWidget, {SpriteImage(DigitSprite(0))}, Centred({-26, 0, 48, 64}));
    writer.AddGameObject("Units", countdown, kWidget, {SpriteImage(DigitSprite(0))}, Centred({26, 0, 48, 64}));
    const std::string messages =
        writer.AddGameObject("Messages", root, kRect, {Behave<BankerAreas::MessageView>()}, Centred({0, 300, 900, 44}));
    AddText(writer, messages, BankerAreas::MessageView::kTextChild, "", 26, {0, 0, 900, 44});
    // The behaviour sits on an object that is active and the part it shows is a hidden child. Were
    // the behaviour on the hidden object itself, it would not run and could not bring the part up.
    // The panels further down with a hidden "Root" are built the same way.
    const std::string arrow = writer.AddGameObject("DealArrow", root, kRect, {Behave<BankerAreas::DealStartArrow>()}, Centred({0, -20, 10, 10}));
    writer.AddGameObject("Arrow", arrow, kWidget, {ColouredImage(0.95f, 0.8f, 0.2f)}, CentredShown({0, 0, 20, 60}, false));
}

// The six chips along the bottom with their highlights, the four areas' buttons with their own and
// total texts above them, and the chips' layer.
void AddBets(UiSceneWriter& writer, const std::string& root)
{
    const std::string chips = writer.AddGameObject("Chips", root, kRect, {Behave<BankerAreas::ChipHighlight>()}, Centred({0, -360, 700, 90}));
    for (int32_t kind = 0; kind < int32_t(BankerAreas::kChipCount); ++kind)
    {
        // Runs from -275 for kind 0 to 275 for kind 5, so six chips are centred on the row.
        // Another number of chips needs another starting value.
        const float x = -275.0f + 110.0f * float(kind);
        // Added before its chip, so it draws behind it. At 84 against the chip's 72, it shows as a
        // rim 6 units wide.
        writer.AddGameObject("Highlight" + std::to_string(kind), chips, kWidget, {ColouredImage(1.0f, 0.85f, 0.2f)},
                             CentredShown({x, 0, 84, 84}, false));
        // The index is how the button knows its chip, so it must be the same kind that picks the
        // sprite. The function holds it by value, as it may run after the loop has moved on.
        writer.AddGameObject("Chip" + std::to_string(kind), chips, kWidget,
                             {SpriteImage(ChipSprite(kind)), Behave<ui::Button>(),
                              Behave<BankerAreas::ChipButton>([kind](BankerAreas::ChipButton& button, UiWriting&) { button.index = kind; })},
                             Centred({x, 0, 72, 72}));
    }
    // The buttons first, so the texts draw over them.
    for (int32_t area = 0; area < int32_t(BankerAreas::kAreaCount); ++area)
    {
        // Buttons are 280 wide and the areas stand about 315 apart, so a gap of about 35 separates
        // them and a touch can't fall on two at once.
        writer.AddGameObject("AreaButton" + std::to_string(area), root, kWidget,
                             {ColouredImage(0.1f, 0.35f, 0.22f), Behave<ui::Button>(),
                              Behave<BankerAreas::AreaBetButton>([area](BankerAreas::AreaBetButton& button, UiWriting&) { button.area = area; })},
                             Centred({kHandX[area + 1], -250, 280, 100}));
        // A strip 6 high around y -46 lies just inside the button's lower edge at -50. As the
        // button's child, it moves with it.
        writer.AddGameObject("Marker", root + "/AreaButton" + std::to_string(area), kWidget, {ColouredImage(0.9f, 0.9f, 0.5f)},
                             CentredShown({0, -46, 260, 6}, false));
    }
    // The holder stands at the canvas centre, so its children's places read as canvas coordinates
    // and can use the same numbers as the buttons. Moving the holder would shift the texts away
    // from their buttons.
    const std::string texts = writer.AddGameObject("AreaTexts", root, kRect, {Behave<BankerAreas::AreaBetTexts>()}, Centred({0, 0, 10, 10}));
    for (int32_t area = 0; area < int32_t(BankerAreas::kAreaCount); ++area)
    {
        const float x = kHandX[area + 1];
        const std::string at = writer.AddGameObject("Area" + std::to_string(area), texts, kRect, {}, Centred({x, -250, 280, 100}));
        // The own figure and the total are 40 high and centred at 20 and -20, so they meet at the
        // middle without overlapping and leave 10 free above and below within the 100 of the area.
        const std::string own = writer.AddGameObject("Own", at, kRect, {}, Centred({0, 20, 260, 40}));
        AddText(writer, own, "Value", "", 24, {0, 0, 260, 40});
        const std::string total = writer.AddGameObject("Total", at, kRect, {}, Centred({0, -20, 260, 40}));
        AddText(writer, total, "Value", "", 20, {0, 0, 260, 40});
    }
    const std::string layer = writer.AddGameObject("ChipLayer", root, kRect, {Behave<BankerAreas::ChipLayer>()}, Centred({0, 0, 10, 10}));
    for (int32_t kind = 0; kind < int32_t(BankerAreas::kChipCount); ++kind)
    {
        // One hidden chip for each kind, found by its number. Its mark is hidden separately, so
        // showing a chip does not show the mark. The chip reaches down to -18 and the mark covers
        // -22 to -18, so it shows as a bar right under it.
        const std::string chip = writer.AddGameObject("Chip" + std::to_string(kind), layer, kWidget, {SpriteImage(ChipSprite(kind))},
                                                      CentredShown({0, 0, 36, 36}, false));
        writer.AddGameObject(BankerAreas::ChipLayer::kOwnMarkChild, chip, kWidget, {ColouredImage(1, 1, 1)}, CentredShown({0, -20, 20, 4}, false));
    }
    for (int32_t area = 0; area < int32_t(BankerAreas::kAreaCount); ++area)
    {
        const float x = kHandX[area + 1];
        const std::string holder = writer.AddGameObject("Area" + std::to_string(area), layer, kRect, {}, Centred({x, -250, 10, 10}));
        // Slots run from -100 to 100 in steps of 40. The layer's chips are 36 wide, so
        // neighbouring kinds keep 4 units between them.
        for (int32_t kind = 0; kind < int32_t(BankerAreas::kChipCount); ++kind)
            writer.AddGameObject("Slot" + std::to_string(kind), holder, kRect, {}, Centred({-100.0f + 40.0f * float(kind), -30, 10, 10}));
        // Unlike the slots, these two points hang on the layer itself and carry the area's number
        // in their names. They share the area's x, so the way between them is vertical.
        writer.AddGameObject("Fly" + std::to_string(area), layer, kRect, {}, Centred({x, -220, 10, 10}));
        writer.AddGameObject("Start" + std::to_string(area), layer, kRect, {}, Centred({x, -460, 10, 10}));
    }
    // Added last, so whatever is placed under it draws over the layer's other children.
    writer.AddGameObject("Chips", layer, kRect, {}, Centred({0, 0, 10, 10}));
}

// The hands' rank labels (hidden until their fifth card turns) with the top rank's mark, and the
// areas' win marks beside them.
void AddOutcome(UiSceneWriter& writer, const std::string& root)
{
    const std::string ranks = writer.AddGameObject("Ranks", root, kRect, {Behave<BankerAreas::HandRankView>()}, Centred({0, 0, 10, 10}));
    // Hidden at two levels: the root here, and each label and top mark below it. A label is seen
    // only when both it and the root are on, so one switch can clear the whole set.
    const std::string shown = writer.AddGameObject("Root", ranks, kRect, {}, CentredShown({0, 0, 10, 10}, false));
    for (int32_t hand = 0; hand < int32_t(BankerAreas::kHandCount); ++hand)
    {
        const std::string name = "Hand" + std::to_string(hand);
        const std::string label = writer.AddGameObject(name, shown, kRect, {}, CentredShown({kHandX[hand], kHandY[hand], 192, 64}, false));
        writer.AddGameObject("Image", label, kWidget, {SpriteImage(RankSprite(0))}, Centred({0, 0, 150, 50}));
        // A sibling of the label rather than its child, so it can be shown or hidden apart from
        // it. It takes its place from the same hand's entry in kHandX and kHandY.
        writer.AddGameObject(name + "Top", shown, kWidget, {PassiveText("TOP", 22, ScriptColor(1, 0.85f, 0.2f))},
                             CentredShown({kHandX[hand] + 100, kHandY[hand], 60, 30}, false));
    }
    const std::string marks = writer.AddGameObject("Marks", root, kRect, {Behave<BankerAreas::AreaWinMarks>()}, Centred({0, 0, 10, 10}));
    // The mark stands at the height of the area's rank label but 125 to its left. It covers -165
    // to -85 from the hand's centre and the rank image begins at -75, so the two don't meet.
    for (int32_t area = 0; area < int32_t(BankerAreas::kAreaCount); ++area)
        writer.AddGameObject("Mark" + std::to_string(area), marks, kWidget, {PassiveText("WIN", 30, ScriptColor(1, 0.9f, 0.3f))},
                             CentredShown({kHandX[area + 1] - 125, -150, 80, 40}, false));
}

// The history grid of the last ten rounds at the top left, the own info at the bottom left and the
// settlement panel in the middle (hidden).
void AddPanels(UiSceneWriter& writer, const std::string& root)
{
    const std::string history = writer.AddGameObject("History", root, kWidget, {ColouredImage(0.08f, 0.12f, 0.1f), Behave<BankerAreas::HistoryGridView>()},
                                                     Centred({-500, 310, 420, 170}));
    // Areas count from 0 and columns from 1, so the first cell is "Area0Cell1". Ten columns run
    // from x -180 to 180 and four rows from y 60 to -60. Each cell starts hidden with the win
    // sprite, so a loss needs the sprite changed as well as the cell shown.
    for (int32_t area = 0; area < int32_t(BankerAreas::kAreaCount); ++area)
        for (int32_t column = 1; column <= BankerAreas::HistoryData::kColumns; ++column)
            writer.AddGameObject("Area" + std::to_string(area) + "Cell" + std::to_string(column), history, kWidget, {SpriteImage(kWinSprite)},
                                 CentredShown({-180.0f + 40.0f * float(column - 1), 60.0f - 40.0f * float(area), 32, 32}, false));
    const std::string own = writer.AddGameObject("OwnInfo", root, kWidget, {ColouredImage(0.1f, 0.1f, 0.16f), Behave<BankerAreas::OwnInfoPanel>()},
                                                 Centred({-600, -360, 240, 90}));
    AddText(writer, own, "Name", "", 22, {0, 28, 230, 28});
    AddText(writer, own, "Score", "", 20, {0, 0, 230, 28});
    AddText(writer, own, "Gold", "", 22, {0, -28, 230, 28});
    // Written after the bets and the ranks, so it covers them when its root is shown.
    const std::string settlement = writer.AddGameObject("Settlement", root, kRect, {Behave<BankerAreas::SettlementPanel>()}, Centred({0, 40, 10, 10}));
    const std::string panel = writer.AddGameObject("Root", settlement, kWidget, {ColouredImage(0.15f, 0.1f, 0.25f)}, CentredShown({0, 0, 520, 240}, false));
    AddText(writer, panel, "Title", "Settlement", 30, {0, 85, 400, 44});
    AddText(writer, panel, "Win", "", 28, {0, 30, 480, 40});
    AddText(writer, panel, "Stake", "", 24, {0, -20, 480, 36});
    AddText(writer, panel, "Third", "", 24, {0, -65, 480, 36});
}

// A labelled button on the canvas.
std::string AddButton(UiSceneWriter& writer, const std::string& parent, const std::string& name, const char* label, CentredRect rect,
                      bool active = true)
{
    // The background image is what receives the press. The label covers the full button but takes
    // no touches, so it can't stop one.
    const std::string at = writer.AddGameObject(name, parent, kWidget, {ColouredImage(0.2f, 0.3f, 0.55f), Behave<ui::Button>()},
                                                CentredShown(rect, active));
    AddText(writer, at, "Label", label, 20, {0, 0, rect.width, rect.height});
    return at;
}

// The banker's seat at the top right: the banker's figures, the apply and cancel buttons (one
// shown at a time), the queue below them (its row template hidden) and the list's hint.
void AddBankerSeat(UiSceneWriter& writer, const std::string& root)
{
    const std::string info = writer.AddGameObject("BankerInfo", root, kWidget, {ColouredImage(0.16f, 0.1f, 0.1f), Behave<BankerAreas::BankerInfoView>()},
                                                  Centred({500, 300, 260, 120}));
    AddText(writer, info, "Name", "", 22, {0, 42, 250, 26});
    AddText(writer, info, "Score", "", 18, {0, 14, 250, 24});
    AddText(writer, info, "Gold", "", 18, {0, -12, 250, 24});
    AddText(writer, info, "Rounds", "", 18, {0, -38, 250, 24});
    const std::string buttons = writer.AddGameObject("BankerButtons", root, kRect, {Behave<BankerAreas::BankerApplyButtons>()}, Centred({500, 218, 260, 40}));
    // The written state shows Apply and hides Cancel. Their places don't overlap, so nothing in
    // the layout itself stops both from being seen at once: that is left to whoever switches them.
    AddButton(writer, buttons, "Apply", "Apply", {-65, 0, 120, 36});
    AddButton(writer, buttons, "Cancel", "Cancel", {65, 0, 120, 36}, false);
    const std::string anchor = writer.AddGameObject("QueueAnchor", root, kRect, {}, Centred({500, 200, 10, 10}));
    // The queue is placed relative to the anchor, so the panel's own open height works as a local
    // offset and the group can be moved through the anchor. It is written in its open position.
    const std::string queue = writer.AddGameObject("Queue", anchor, kRect, {Behave<BankerAreas::BankerQueuePanel>(), Behave<BankerAreas::BankerQueueList>()},
                                                   Centred({0, BankerAreas::BankerQueuePanel::kOpenY, 260, 160}));
    // The rows keep their place when copied; the content's layout lines them up in queue order.
    writer.AddGameObject("Content", queue, kRect,
                         {Behave<ui::VerticalLayoutGroup>([](ui::VerticalLayoutGroup& group, UiWriting&) {
                             // With expansion off, rows keep their preferred size instead of
                             // sharing out the free space. Five rows take 5 x 30 + 4 x 2 = 158 of
                             // the 160 units, and further ones run past the lower edge.
                             group.set_spacing(2);
                             group.set_childForceExpandWidth(false);
                             group.set_childForceExpandHeight(false);
                             group.set_childAlignment(KolviEngine::TextAnchor::UpperCenter);
                         })},
                         Centred({0, 0, 260, 160}));
    // The template stands beside "Content" and not in it, so the laid-out list holds no entry of
    // its own before rows are copied in.
    const std::string row = writer.AddGameObject("Row", queue, kRect,
                                                 {Behave<ui::LayoutElement>([](ui::LayoutElement& element, UiWriting&) {
                                                     // The row's root has no graphic or layout that
                                                     // reports a size. Without these preferred values the
                                                     // layout group would take its size as zero.
                                                     element.set_preferredWidth(250);
                                                     element.set_preferredHeight(30);
                                                 })},
                                                 CentredShown({0, 60, 250, 30}, false));
    AddText(writer, row, "Name", "", 18, {-60, 0, 130, 28});
    AddText(writer, row, "Gold", "", 18, {70, 0, 110, 28});
    const std::string hint = writer.AddGameObject("BankerListHint", root, kRect, {Behave<BankerAreas::BankerListHint>()}, Centred({500, 160, 10, 10}));
    writer.AddGameObject("From", hint, kRect, {}, Centred({0, 0, 10, 10}));
    writer.AddGameObject("To", hint, kRect, {}, Centred({0, -40, 10, 10}));
    // Starts on the same spot as "From", so a move to "To" covers 40 units downwards.
    writer.AddGameObject("Mover", hint, kRect, {}, Centred({0, 0, 10, 10}));
    writer.AddGameObject("Blink", hint, kWidget, {ColouredImage(1, 0.9f, 0.4f)}, CentredShown({0, 0, 20, 20}, false));
}

// The bank (hidden until opened): the gold in hand and in the bank, the amount and password
// fields, the deposit toggle and the mode's labels.
void AddBankPanel(UiSceneWriter& writer, const std::string& root)
{
    const std::string bank = writer.AddGameObject("Bank", root, kRect, {Behave<BankerAreas::BankPanel>()}, Centred({0, 40, 10, 10}));
    const std::string panel = writer.AddGameObject("Root", bank, kWidget, {ColouredImage(0.12f, 0.12f, 0.2f)}, CentredShown({0, 0, 520, 320}, false));
    AddText(writer, panel, "InHand", "", 22, {0, 125, 480, 30});
    AddText(writer, panel, "InBank", "", 22, {0, 90, 480, 30});
    const HallContent::FieldLook field{kFieldSprite, ScriptColor(0.95f, 0.95f, 0.95f), 20, ScriptColor(0.7f, 0.7f, 0.75f), 22};
    HallContent::AddInputField(writer, panel, "Amount", "Amount", field, {40, 40, 320, 40});
    HallContent::AddInputField(writer, panel, "Password", "Password", field, {40, -10, 320, 40}, true);
    const HallContent::ToggleLook look{kFieldSprite, ScriptColor(0.9f, 0.9f, 0.95f), ScriptColor(1, 1, 1), 18};
    HallContent::AddCheckToggle(writer, panel, "Mode", "Deposit", look, {-180, -60, 28, 28}, 120);
    // The first two labels share one spot beside the amount field, so one at most should be on.
    // The written state shows the withdrawal. The third stands at the password field's height and
    // captions that field, whatever its name suggests.
    AddText(writer, panel, "WithdrawLabel", "Withdraw", 20, {-190, 40, 100, 30});
    AddText(writer, panel, "DepositLabel", "Deposit", 20, {-190, 40, 100, 30}, false);
    AddText(writer, panel, "WithdrawLabel2", "Password", 20, {-190, -10, 100, 30});
}

// The repeat-bets panel (hidden): its caption, the four areas' two pair toggles and the row toggle.
void AddRepeatBets(UiSceneWriter& writer, const std::string& root)
{
    const std::string repeat = writer.AddGameObject("RepeatBets", root, kRect, {Behave<BankerAreas::RepeatBetsPanel>()}, Centred({0, 40, 10, 10}));
    const std::string panel = writer.AddGameObject("Root", repeat, kWidget, {ColouredImage(0.12f, 0.16f, 0.14f)}, CentredShown({0, 0, 520, 260}, false));
    AddText(writer, panel, "Caption", "", 22, {0, 100, 480, 30});
    const HallContent::ToggleLook look{kFieldSprite, ScriptColor(0.9f, 0.9f, 0.95f), ScriptColor(1, 1, 1), 16};
    // Gives "Pair0A" to "Pair3B". Areas are 120 apart, from x -200 to 160, with A at y 40 and B
    // right below at 0.
    for (int32_t area = 0; area < int32_t(BankerAreas::kAreaCount); ++area)
        for (const char* side : {"A", "B"})
            HallContent::AddCheckToggle(writer, panel, "Pair" + std::to_string(area) + side, side, look,
                                        {-200.0f + 120.0f * float(area), side[0] == 'A' ? 40.0f : 0.0f, 24, 24}, 40);
    HallContent::AddCheckToggle(writer, panel, "Row", "Row", look, {-200, -60, 24, 24}, 80);
}

// The smaller views: the rate table (hidden, its grid's eleven figures), the phase labels beside
// the countdown, the pair counters, and the side and sliding panels at the right edge.
void AddSmallPanels(UiSceneWriter& writer, const std::string& root)
{
    const std::string rates = writer.AddGameObject("Rates", root, kRect,
                                                   {Behave<BankerAreas::RateTableView>(nullptr, [root](BankerAreas::RateTableView& view, UiWriting& writing) {
                                                       // The path repeats the names given to the panel and
                                                       // the grid below. Renaming either of them breaks the
                                                       // lookup unless this line follows.
                                                       UiWriting::StoreReference(view, "grid", writing.TransformOf(root + "/Rates/Panel/Grid"));
                                                   })},
                                                   Centred({0, 40, 10, 10}));
    const std::string panel = writer.AddGameObject("Panel", rates, kWidget, {ColouredImage(0.14f, 0.12f, 0.2f)}, CentredShown({0, 0, 560, 120}, false));
    const std::string grid = writer.AddGameObject("Grid", panel, kRect, {}, Centred({0, 0, 540, 100}));
    // The end is inclusive, as the figures are named "0" to "10". They run from x -250 to 250, 50
    // apart and 46 wide.
    for (int32_t index = 0; index <= 10; ++index)
        AddText(writer, grid, std::to_string(index).c_str(), "", 20, {-250.0f + 50.0f * float(index), 0, 46, 30});
    const std::string phase = writer.AddGameObject("Phase", root, kRect, {Behave<BankerAreas::PhaseView>()}, Centred({170, 360, 160, 40}));
    int32_t label = 0;
    // A caption's position in this list becomes the number in its object's name: "Betting" is
    // label 2. Reordering the captions would therefore show the wrong one for a phase. They share
    // one place and start hidden, so at most one should be on.
    for (const char* shown : {"Waiting", "Starting", "Betting", "Dealing", "Settling"})
    {
        AddText(writer, phase, (std::string(BankerAreas::PhaseView::kLabelPrefix) + std::to_string(label)).c_str(), shown, 22,
                {0, 0, 160, 36}, false);
        ++label;
    }
    const std::string pairs = writer.AddGameObject("Pairs", root, kRect, {Behave<BankerAreas::PairCounterView>()}, Centred({560, -300, 160, 60}));
    AddText(writer, pairs, "First", "", 18, {0, 14, 150, 26});
    AddText(writer, pairs, "Second", "", 18, {0, -14, 150, 26});
    // Both behaviours sit on one object and so have the same "Moving" and "Rest" children at hand.
    // "Moving" starts hidden and well to the left of "Rest".
    const std::string side = writer.AddGameObject("SidePanel", root, kRect, {Behave<BankerAreas::SidePanelA>(), Behave<BankerAreas::SidePanelB>()},
                                                  Centred({640, 0, 10, 10}));
    writer.AddGameObject("Moving", side, kWidget, {ColouredImage(0.1f, 0.1f, 0.14f)}, CentredShown({-297, 78.3f, 200, 300}, false));
    writer.AddGameObject("Rest", side, kRect, {}, Centred({0, 0, 10, 10}));
    const std::string toggled = writer.AddGameObject("TogglePanel", root, kRect, {Behave<BankerAreas::TogglePanel>()}, Centred({0, 0, 10, 10}));
    writer.AddGameObject("Panel", toggled, kWidget, {ColouredImage(0.1f, 0.1f, 0.14f)}, CentredShown({0, 0, 400, 200}, false));
    // Written at the panel's own hidden x, so the first slide starts from the place the behaviour
    // itself calls hidden.
    writer.AddGameObject("SlidePanel", root, kRect, {Behave<BankerAreas::SlidePanel>()}, Centred({BankerAreas::SlidePanel::kHiddenX, -100, 10, 10}));
}

// The dealer's placeholder animation: an idle state first, and the state the dealer's trigger
// plays, whose one-second clip runs the dealer's own float from 0 to 1 (nothing drawn moves) and
// goes back to idle at its end. Idle rests on the same clip.
ControllerOfFile AddDealerAnimation(UiSceneWriter& writer)
{
    // The state's name comes from the trigger that plays it, so the two can't drift apart. The
    // clip is given the same name.
    const std::string deal = BankerAreas::StateTrigger::kState;
    StateControllerDescription description;
    description.name = "Dealer";
    description.animatedValue = "DealProgress";
    description.clips = {{deal, 0, 1}};
    description.states = {{"Idle", 0, 0}, {deal, 0, 1, true}};
    return AddStateController(writer, description);
}

// The dealer's trigger and its child "Dealer", whose animator runs the dealer's controller.
void AddDealer(UiSceneWriter& writer, const std::string& root, const ControllerOfFile& controller)
{
    const std::string dealer = root + "/DealerTrigger/Dealer";
    // The animator has no behaviour of its own to carry a link function, so the trigger's function
    // sets its controller. The child is added after the trigger, which is why it is looked up by
    // path during linking. A path that doesn't match throws in at().
    writer.AddGameObject("DealerTrigger", root, kRect,
                         {Behave<BankerAreas::StateTrigger>(nullptr, [dealer, controller](BankerAreas::StateTrigger&, UiWriting& writing) {
                             writing.objects.at(dealer)->QueryComponent<Animator>()->SetControllerReference(
                                 PPtr<RuntimeAnimatorController>(*controller));
                         })},
                         Centred({-560, 300, 10, 10}));
    writer.AddGameObject("Dealer", root + "/DealerTrigger", {"RectTransform", "Animator"}, {}, Centred({0, 0, 10, 10}));
}

// Finds a behaviour by path and returns it as a typed reference, for fields, arrays and lists that
// can be assigned directly. Fields reached by name go through StoreReference instead.
template <class Target>
sr::Ref<Target> BehaviourRef(UiWriting& writing, const std::string& path)
{
    return sr::Ref<Target>(static_cast<Target*>(writing.BehaviourOf<Target>(path).Get()));
}

// The two path animations the table switches between (the first played forward, the second
// backward), placeholders: each moves a marker of its own, never the camera, between two points.
constexpr int32_t kPathModes[] = {int32_t(GameCore::PlaybackMode::OnceForward), int32_t(GameCore::PlaybackMode::OnceBackward)};
// Shared by both paths, so the forward and the backward run take equally long.
constexpr float kPathSeconds = 2;

void AddPaths(UiSceneWriter& writer, const std::string& root)
{
    const std::string paths = root + "/Paths";
    writer.AddGameObject("Paths", root, kRect,
                         {Behave<BankerAreas::AnimationSwitch>(nullptr, [paths](BankerAreas::AnimationSwitch& change, UiWriting& writing) {
                             // The list keeps the order of kPathModes: entry 0 plays forward and
                             // entry 1 backward. The paths are created below from the same array,
                             // so adding a mode adds a path and its entry together.
                             for (size_t index = 0; index < std::size(kPathModes); ++index)
                                 change.animations->Add(BehaviourRef<GameCore::PathAnimator>(writing, paths + "/Path" + std::to_string(index)));
                         })},
                         Centred({560, 300, 10, 10}));
    for (size_t index = 0; index < std::size(kPathModes); ++index)
    {
        const std::string path = paths + "/Path" + std::to_string(index);
        const int32_t mode = kPathModes[index];
        writer.AddGameObject("Path" + std::to_string(index), paths, kRect,
                             {Behave<GameCore::AnimationPath>(nullptr,
                                                              [path](GameCore::AnimationPath& route, UiWriting& writing) {
                                                                  // The array has to exist before its entries are set.
                                                                  // The points go in by number, which fixes the
                                                                  // direction: forward runs from "Point 0" at x 0 to
                                                                  // "Point 1" at x 20. The names contain a space, and
                                                                  // the lookup must spell them the same way.
                                                                  route.points = sr::Array<sr::Ref<GameCore::PathPoint>>::New(2);
                                                                  for (int32_t point = 0; point < 2; ++point)
                                                                      (*route.points)[point] = BehaviourRef<GameCore::PathPoint>(
                                                                          writing, path + "/Point " + std::to_string(point));
                                                              }),
                              Behave<GameCore::PathAnimator>(nullptr,
                                                             [path, mode](GameCore::PathAnimator& animator, UiWriting& writing) {
                                                                 // The route is on the same object as the animator,
                                                                 // so both are found under one path.
                                                                 animator.path = BehaviourRef<GameCore::AnimationPath>(writing, path);
                                                                 animator.target = writing.TransformOf(path + "/Marker");
                                                                 // Loading the table starts no movement: the animator
                                                                 // waits until something plays it.
                                                                 animator.playOnStart = false;
                                                                 animator.cameraTarget = false;
                                                                 animator.playbackMode = mode;
                                                                 animator.duration = kPathSeconds;
                                                             })},
                             Centred({0, -40 * float(index), 10, 10}));
        // The link back from point to path. With the route's own array, both directions are
        // filled, so each side can reach the other. The path is held by value because the function
        // outlives this turn of the loop.
        const auto onPath = [path](GameCore::PathPoint& point, UiWriting& writing) {
            UiWriting::StoreReference(point, "path", writing.BehaviourOf<GameCore::AnimationPath>(path));
        };
        writer.AddGameObject("Point 0", path, kRect, {Behave<GameCore::PathPoint>(nullptr, onPath)}, Centred({0, 0, 2, 2}));
        writer.AddGameObject("Point 1", path, kRect, {Behave<GameCore::PathPoint>(nullptr, onPath)}, Centred({20, 0, 2, 2}));
        // The marker has no graphic, so running a path changes its position but nothing on the
        // screen.
        writer.AddGameObject("Marker", path, kRect, {}, Centred({0, 0, 2, 2}));
    }
}

void AddViewsPrefab(UiSceneWriter& writer, const ControllerOfFile& dealer)
{
    const std::string root = GameCore::AssetNameOf(BankerAreas::TableLoader::kViewsPrefab);
    HallContent::AddHallCanvas(writer, root,
                               {Behave<BankerAreas::TableResources>(nullptr, [](BankerAreas::TableResources& resources, UiWriting& writing) {
                                    // A digit's sprite sits at the index of the digit itself, in
                                    // both lists. The order of adding is therefore the meaning of
                                    // the entry.
                                    for (int32_t digit = 0; digit <= 9; ++digit)
                                    {
                                        resources.digitSprites->Add(writing.SpriteOf(DigitSprite(digit)));
                                        resources.alertSprites->Add(writing.SpriteOf(AlertSprite(digit)));
                                    }
                                    // Entry 0 is the win and entry 1 the loss. The order matters,
                                    // as the list carries no names.
                                    resources.historySprites->Add(writing.SpriteOf(kWinSprite));
                                    resources.historySprites->Add(writing.SpriteOf(kLossSprite));
                                    // Sprite and voice are added together so that one rank index
                                    // serves for both lists.
                                    for (int32_t index = 0; index < kRankLabels; ++index)
                                    {
                                        resources.rankSprites->Add(writing.SpriteOf(RankSprite(index)));
                                        resources.rankVoices->Add(writing.ClipOf(RankVoice(index)));
                                    }
                                }),
                                Behave<BankerAreas::TableEventHandlers>()});
    // On a canvas, later siblings draw over earlier ones, so the order of these calls is also the
    // order of layers. The settlement, bank and repeat-bets panels come after the bets and ranks
    // they have to cover.
    AddCountdownAndMessages(writer, root);
    AddBets(writer, root);
    AddOutcome(writer, root);
    AddPanels(writer, root);
    AddBankerSeat(writer, root);
    AddBankPanel(writer, root);
    AddRepeatBets(writer, root);
    AddSmallPanels(writer, root);
    AddDealer(writer, root, dealer);
    AddPaths(writer, root);
}
} // namespace BankerWriting

namespace BankerWriting
{
// The clips the table loads by name (the rank voices are the views' own).
const std::vector<std::string>& EffectClipNames()
{
    // Built once on the first call, so the returned reference stays valid. A clip's position also
    // picks its tone in AddBankerBundle: inserting one here moves the tones of those after it and
    // of the rank voices.
    static const std::vector<std::string> clips = [] {
        std::vector<std::string> names;
        // The constants may hold paths, and AssetNameOf gives the names the clips are written and
        // listed under. Those names must differ from one another.
        for (const char* path : {BankerAreas::DealtCard::kCardClip, BankerAreas::CountdownView::kTickClip, BankerAreas::TableStart::kMusicClip,
                                 BankerAreas::AreaBetButton::kClickClip, BankerAreas::TableEventHandlers::kStartClip,
                                 BankerAreas::TableEventHandlers::kBetClip, BankerAreas::TableEventHandlers::kSettleClip})
            names.push_back(GameCore::AssetNameOf(path));
        return names;
    }();
    return clips;
}
} // namespace BankerWriting

// The seven effects come first and then the rank voices, 18 names with 11 ranks. A name's position
// equals the number its tone is made from, so rank 0 is at 7.
const std::vector<std::string>& BankerClipNames()
{
    static const std::vector<std::string> clips = [] {
        std::vector<std::string> names = BankerWriting::EffectClipNames();
        for (int32_t index = 0; index < BankerWriting::kRankLabels; ++index)
            names.push_back(BankerWriting::RankVoice(index));
        return names;
    }();
    return clips;
}

DrawnTexture BankerFaceSheet()
{
    // Starts fully transparent, so a cell that no card claims stays clear.
    DrawnTexture sheet = Canvas(kFaceSheetColumns * kFaceCellWidth, kFaceSheetRows * kFaceCellHeight, ColorRGBA32(0, 0, 0, 0));
    // Tries all 256 byte values and skips those without a cell. The holder's own mapping decides
    // the place, so the sheet matches what the holder picks at run time. The counter is wider than
    // a byte because a byte would wrap from 255 to 0 and the loop would never end.
    for (int32_t byte = 0; byte < 256; ++byte)
        if (const std::optional<BankerAreas::FaceCell> cell = BankerAreas::PeelCardHolder::FaceCellOf(uint8_t(byte)))
            Blit(sheet, CardArt(uint8_t(byte)), int32_t(cell->column) * kFaceCellWidth, int32_t(cell->row) * kFaceCellHeight);
    // Drawn last, so the back would cover a face in the same cell. Its cell must be one that
    // FaceCellOf gives to no card.
    Blit(sheet, CardBackArt(), kCardBackColumn * kFaceCellWidth, kCardBackRow * kFaceCellHeight);
    return sheet;
}

std::vector<std::string> BankerSpriteNames() { return BankerWriting::SpriteNames(); }

std::string AddBankerBundle(BundleDescription& bundle)
{
    namespace ui = KolviEngine::UI;
    // Checked before the writer is made, so on failure the caller gets the reason and a bundle
    // that is untouched.
    if (const std::string& error = PlaceholderFont::Shared().FontError(); !error.empty())
        return error;
    UiSceneWriter writer(bundle);
    // The script classes of the behaviours in the prefabs below. A behaviour of a new class added
    // to a prefab needs its class here too. CanvasScaler, GraphicRaycaster, InputField and Toggle
    // are not added by name in this code: they come with the shared canvas and form helpers.
    writer.AddScripts({&BankerAreas::DealtCard::Class(), &BankerAreas::PeelCardHolder::Class(), &GameCore::CardPeel::Class(),
                       &BankerAreas::CardTable::Class(), &ui::CanvasScaler::Class(), &ui::GraphicRaycaster::Class(),
                       &ui::Image::Class(), &ui::Text::Class(), &ui::Button::Class(), &BankerAreas::TableResources::Class(),
                       &BankerAreas::TableEventHandlers::Class(), &BankerAreas::CountdownView::Class(),
                       &BankerAreas::MessageView::Class(), &BankerAreas::DealStartArrow::Class(),
                       &BankerAreas::ChipHighlight::Class(), &BankerAreas::ChipButton::Class(), &BankerAreas::AreaBetButton::Class(),
                       &BankerAreas::AreaBetTexts::Class(), &BankerAreas::ChipLayer::Class(), &BankerAreas::HandRankView::Class(),
                       &BankerAreas::AreaWinMarks::Class(), &BankerAreas::HistoryGridView::Class(),
                       &BankerAreas::OwnInfoPanel::Class(), &BankerAreas::SettlementPanel::Class(), &ui::InputField::Class(),
                       &ui::Toggle::Class(), &BankerAreas::BankerInfoView::Class(), &BankerAreas::BankerApplyButtons::Class(),
                       &BankerAreas::BankerQueuePanel::Class(), &BankerAreas::BankerQueueList::Class(), &ui::VerticalLayoutGroup::Class(), &ui::LayoutElement::Class(),
                       &BankerAreas::BankerListHint::Class(), &BankerAreas::BankPanel::Class(), &BankerAreas::RepeatBetsPanel::Class(),
                       &BankerAreas::RateTableView::Class(), &BankerAreas::PhaseView::Class(), &BankerAreas::PairCounterView::Class(),
                       &BankerAreas::SidePanelA::Class(), &BankerAreas::SidePanelB::Class(), &BankerAreas::TogglePanel::Class(),
                       &BankerAreas::SlidePanel::Class(), &BankerAreas::StateTrigger::Class(), &BankerAreas::AnimationSwitch::Class(),
                       &GameCore::AnimationPath::Class(), &GameCore::PathPoint::Class(), &GameCore::PathAnimator::Class()});
    BankerWriting::AddSprites(writer);
    writer.AddFont();
    // The views refer to the rank voices, so they come first; a tone a step apart for each rank.
    const size_t effects = BankerWriting::EffectClipNames().size();
    // The numbering goes on after the effects: with seven of them, rank 0 gets tone 7 and rank 10
    // tone 17, so no voice repeats an effect's tone.
    for (int32_t index = 0; index < BankerWriting::kRankLabels; ++index)
        writer.AddReferencedAudioClip(BankerWriting::RankVoice(index), ClipTone(int32_t(effects) + index, 0.4f));
    // Comes before the views, because the dealer in them is given this controller.
    const ControllerOfFile dealer = BankerWriting::AddDealerAnimation(writer);
    BankerWriting::AddViewsPrefab(writer, dealer);
    BankerWriting::AddCardPrefab(writer, bundle);
    BankerWriting::AddCardTablePrefab(writer);
    BankerWriting::AddCameraPrefab(writer);
    const std::vector<std::string>& effectClips = BankerWriting::EffectClipNames();
    // A name that ends in "music", in lower case, gets 1.5 where the others get 0.3. A music clip
    // renamed otherwise would be made as short as an effect.
    for (size_t i = 0; i < effectClips.size(); ++i)
        writer.AddAudioClip(effectClips[i], ClipTone(int32_t(i), effectClips[i].ends_with("music") ? 1.5f : 0.3f));
    const std::vector<std::string>& clips = BankerClipNames();
    // These are the names offered for loading. The dealer's controller is left out, as the views
    // reach it by reference. A prefab's name here must equal that of its root object.
    writer.ListInBundle({BankerWriting::kCardPrefab, GameCore::AssetNameOf(BankerAreas::TableLoader::kCardsPrefab),
                         GameCore::AssetNameOf(BankerAreas::TableLoader::kCameraPrefab),
                         GameCore::AssetNameOf(BankerAreas::TableLoader::kViewsPrefab)},
                        BankerWriting::SpriteNames(), clips);
    return "";
}

void AddBankerResources(PlayerDataDescription& description)
{
    // The sheet is drawn now but used when the writer calls the function, after this one has
    // returned. The shared pointer keeps the texels alive until then, and copies of the function
    // share them instead of duplicating the sheet.
    auto texels = std::make_shared<DrawnTexture>(BankerFaceSheet());
    description.builtinResources.push_back({"Texture2D", BankerWriting::kFaceSheetIdentifier, [texels](Object& object) {
                                                auto& made = static_cast<Texture2D&>(object);
                                                made.SetName("BankerFaceSheet");
                                                // Size and format are set before the pixels are
                                                // copied in, as the copy needs the storage to exist.
                                                // The format keeps the alpha that leaves unused
                                                // cells clear.
                                                made.InitTexture(texels->width, texels->height, kTexFormatRGBA32, 0);
                                                made.SetPixels32(0, texels->texels.data(), int32_t(texels->texels.size()));
                                            }});
    PlayerDataObject material{"Material", BankerWriting::kCardMaterialIdentifier,
                              [](Object& object) { object.SetName("BankerCard"); }};
    const int64_t shader = GetBuiltinShaderIdentifier(BankerWriting::kLitShader);
    // Creating the material and linking it are two steps: the shader and the texture are objects
    // of the same file, and they can be looked up by identifier only once they have been made.
    material.link = [shader](Object& object, const PlayerDataObjectOfFile& objectOfFile) {
        auto& made = static_cast<Material&>(object);
        // The lookup returns a general object, and the cast yields null if the identifier belongs
        // to something other than a shader. The shader is set before the texture, since "_MainTex"
        // is one of its properties.
        made.SetShader(dynamic_cast<Shader*>(objectOfFile(shader)));
        made.SetTexture(PropertyNameToId("_MainTex"), objectOfFile(BankerWriting::kFaceSheetIdentifier));
    };
    description.builtinResources.push_back(std::move(material));
}

void AddBankerScene(PlayerDataDescription& description, PlayerDataScene& scene)
{
    // The scene holds a single object with the loader. Cameras, light, cards and canvas are in the
    // bundle's prefabs, so the scene shows nothing until the loader has brought them in, and
    // changes to them need no new scene.
    UiSceneWriter writer(description, scene, BankerWriting::kFirstSceneIdentifier);
    writer.AddScripts({&BankerAreas::TableLoader::Class()});
    writer.AddGameObject("BankerTable", "", BankerWriting::kBare, {Behave<BankerAreas::TableLoader>()});
}
} // namespace GamesContent
