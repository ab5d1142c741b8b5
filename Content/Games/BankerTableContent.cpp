#include "Content/Games/BankerTableContent.h"

#include <memory>

#include "Content/BuiltinShaderSet.h"
#include "Content/BundleWriter.h"
#include "Content/Games/PlaceholderArt.h"
#include "Game/Core/Common/CardPeel.h"
#include "Game/Core/Common/ViewUtil.h"
#include "Game/Games/BankerAreas/CardTable.h"
#include "Game/Games/BankerAreas/PeelCardHolder.h"
#include "Game/Games/BankerAreas/TableEventHandlers.h"
#include "Game/Games/BankerAreas/TableLoader.h"
#include "Game/Games/BankerAreas/SmallViews.h"
#include "Game/Games/BankerAreas/BetViews.h"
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
using BankerAreas::CardTable;

constexpr uint32_t kSolidColorClear = 2;
constexpr int64_t kFirstSceneIdentifier = 100;
// The main camera's tag ("MainCamera").
constexpr uint16_t kMainCameraTag = 5;
// The face sheet and the card material in the built-in resources, above the baccarat table's.
constexpr int64_t kFaceSheetIdentifier = 3300000;
constexpr int64_t kCardMaterialIdentifier = 3300001;
constexpr const char* kLitShader = "Legacy Shaders/Diffuse";
constexpr const char* kCardPrefab = "card";
constexpr const char* kMainCameraName = "Main Camera";
constexpr const char* kPeelCameraName = "PeelCamera";
const std::vector<std::string> kBare = {"Transform"};
// The card's grid is the peel's 9 x 9 units; the deal scales the card by (2.3, 0.5, 2.6), so the
// model brings it to about 0.9 x 1.2 units, a card's proportions.
const Vector3f kModelScale(0.0435f, 0.1f, 0.0513f);
// Rows on the table (x, z): the banker's across the top, the four areas below it.
constexpr float kAreaX[4] = {-5.1f, -1.7f, 1.7f, 5.1f};
constexpr float kAreaZ = -1.2f;
constexpr float kBankerZ = 2.2f;
constexpr float kCardStep = 0.55f;

std::function<void(Kolvi::GameObject&)> Posed(Vector3f position, Vector3f euler = {}, Vector3f scale = Vector3f(1, 1, 1))
{
    return [=](Kolvi::GameObject& object) {
        object.QueryTransform()->SetLocalPosition(position);
        object.QueryTransform()->SetLocalEulerAngles(euler);
        object.QueryTransform()->SetLocalScale(scale);
    };
}

// The card: its holder at the root, the model, and under it the mesh the peel builds and bends,
// turned over so its face (the grid's underside) looks up while the card lies unturned.
void AddCardPrefab(UiSceneWriter& writer, BundleDescription& bundle)
{
    const std::string root = kCardPrefab;
    const std::string mesh = root + "/Model/Mesh";
    writer.AddGameObject(root, "", kBare,
                         {Behave<BankerAreas::DealtCard>([](BankerAreas::DealtCard& card, UiWriting&) {
                              // No reveal animation in the placeholder card: it ends flat, face up.
                              card.playReveal = false;
                          }),
                          Behave<BankerAreas::PeelCardHolder>(nullptr, [mesh](BankerAreas::PeelCardHolder& holder, UiWriting& writing) {
                              UiWriting::StoreReference(holder, "card", writing.BehaviourOf<GameCore::CardPeel>(mesh));
                          })});
    writer.AddGameObject(BankerAreas::DealtCard::kModelChild, root, kBare, {}, Posed({}, {}, kModelScale));
    const int32_t material = bundle.ReferToObjectInFile(BuiltinResources::kResourcePath, kCardMaterialIdentifier);
    writer.AddGameObject("Mesh", root + "/" + BankerAreas::DealtCard::kModelChild, {"Transform", "MeshFilter", "MeshRenderer", "BoxCollider"},
                         {Behave<GameCore::CardPeel>([](GameCore::CardPeel& peel, UiWriting&) {
                             peel.cellScale = KolviEngine::Vector2(1.0f / float(kFaceSheetColumns), 1.0f / float(kFaceSheetRows));
                             peel.backCell = KolviEngine::Vector2(float(kCardBackColumn), float(kCardBackRow));
                             peel.pickCameraName = sr::String::FromUtf8(kMainCameraName);
                             peel.peelCameraName = sr::String::FromUtf8(kPeelCameraName);
                         })},
                         [material](Kolvi::GameObject& object) {
                             Posed({}, {180, 0, 0})(object);
                             MeshRenderer& renderer = *object.QueryComponent<MeshRenderer>();
                             renderer.SetMaterialCount(1);
                             renderer.SetMaterialPPtr(0, PPtr<Material>(material));
                         });
}

// The card table: each row's five anchors side by side, the deck beyond the banker's row and the
// hand-over point between them.
void AddCardTablePrefab(UiSceneWriter& writer)
{
    const std::string root = GameCore::AssetNameOf(BankerAreas::TableLoader::kCardsPrefab);
    writer.AddGameObject(root, "", kBare, {Behave<CardTable>()});
    for (size_t row = 0; row < BankerAreas::kHandCount; ++row)
    {
        const std::string name = CardTable::kRowNames[row];
        const bool banker = row == BankerAreas::kHandCount - 1;
        const std::string at =
            writer.AddGameObject(name, root, kBare, {}, Posed({banker ? 0.0f : kAreaX[row], 0, banker ? kBankerZ : kAreaZ}));
        for (int32_t slot = 0; slot < 5; ++slot)
            writer.AddGameObject(name + std::to_string(slot + 1), at, kBare, {}, Posed({kCardStep * (float(slot) - 2.0f), 0.01f * float(slot), 0}));
    }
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
        Posed({0, 9.0f, -6.5f}, {55, 0, 0})(object);
        Camera& camera = *object.QueryComponent<Camera>();
        camera.SetClearFlags(kSolidColorClear);
        camera.SetBackgroundColor(ColorRGBAf(0.05f, 0.2f, 0.12f, 1.0f));
        camera.SetFov(50);
    });
    writer.AddGameObject(kPeelCameraName, root, {"Transform", "Camera"}, {}, [](Kolvi::GameObject& object) {
        Posed({0, GameCore::CardPeel::kPeelCameraHeight, 0}, {90, 0, 0})(object);
        object.SetActive(false);
    });
    writer.AddGameObject("Sun", root, {"Transform", "Light"}, {}, [](Kolvi::GameObject& object) {
        Posed({}, {60, 20, 0})(object);
        Light& light = *object.QueryComponent<Light>();
        const_cast<SharedLightData&>(light.GetLightData()).m_Type = kLightDirectional;
        light.SetColor(ColorRGBAf(1, 0.98f, 0.94f, 1));
        light.SetIntensity(1.0f);
    });
}
} // namespace BankerWriting

const std::vector<std::string>& BankerClipNames()
{
    static const std::vector<std::string> clips = [] {
        std::vector<std::string> names;
        for (const char* path : {BankerAreas::DealtCard::kCardClip, BankerAreas::CountdownView::kTickClip, BankerAreas::TableStart::kMusicClip,
                                 BankerAreas::AreaBetButton::kClickClip, BankerAreas::TableEventHandlers::kStartClip,
                                 BankerAreas::TableEventHandlers::kBetClip, BankerAreas::TableEventHandlers::kSettleClip})
            names.push_back(GameCore::AssetNameOf(path));
        return names;
    }();
    return clips;
}

DrawnTexture BankerFaceSheet()
{
    DrawnTexture sheet = Canvas(kFaceSheetColumns * kFaceCellWidth, kFaceSheetRows * kFaceCellHeight, ColorRGBA32(0, 0, 0, 0));
    for (int32_t byte = 0; byte < 256; ++byte)
        if (const std::optional<BankerAreas::FaceCell> cell = BankerAreas::PeelCardHolder::FaceCellOf(uint8_t(byte)))
            Blit(sheet, CardArt(uint8_t(byte)), int32_t(cell->column) * kFaceCellWidth, int32_t(cell->row) * kFaceCellHeight);
    Blit(sheet, CardBackArt(), kCardBackColumn * kFaceCellWidth, kCardBackRow * kFaceCellHeight);
    return sheet;
}

std::string AddBankerBundle(BundleDescription& bundle)
{
    if (const std::string& error = PlaceholderFont::Shared().FontError(); !error.empty())
        return error;
    UiSceneWriter writer(bundle);
    writer.AddScripts({&BankerAreas::DealtCard::Class(), &BankerAreas::PeelCardHolder::Class(), &GameCore::CardPeel::Class(),
                       &BankerAreas::CardTable::Class()});
    BankerWriting::AddCardPrefab(writer, bundle);
    BankerWriting::AddCardTablePrefab(writer);
    BankerWriting::AddCameraPrefab(writer);
    const std::vector<std::string>& clips = BankerClipNames();
    for (size_t i = 0; i < clips.size(); ++i)
        writer.AddAudioClip(clips[i], ClipTone(int32_t(i), clips[i].ends_with("music") ? 1.5f : 0.3f));
    writer.ListInBundle({BankerWriting::kCardPrefab, GameCore::AssetNameOf(BankerAreas::TableLoader::kCardsPrefab),
                         GameCore::AssetNameOf(BankerAreas::TableLoader::kCameraPrefab)},
                        {}, clips);
    return "";
}

void AddBankerResources(PlayerDataDescription& description)
{
    auto texels = std::make_shared<DrawnTexture>(BankerFaceSheet());
    description.builtinResources.push_back({"Texture2D", BankerWriting::kFaceSheetIdentifier, [texels](Object& object) {
                                                auto& made = static_cast<Texture2D&>(object);
                                                made.SetName("BankerFaceSheet");
                                                made.InitTexture(texels->width, texels->height, kTexFormatRGBA32, 0);
                                                made.SetPixels32(0, texels->texels.data(), int32_t(texels->texels.size()));
                                            }});
    PlayerDataObject material{"Material", BankerWriting::kCardMaterialIdentifier,
                              [](Object& object) { object.SetName("BankerCard"); }};
    const int64_t shader = GetBuiltinShaderIdentifier(BankerWriting::kLitShader);
    material.link = [shader](Object& object, const PlayerDataObjectOfFile& objectOfFile) {
        auto& made = static_cast<Material&>(object);
        made.SetShader(dynamic_cast<Shader*>(objectOfFile(shader)));
        made.SetTexture(PropertyNameToId("_MainTex"), objectOfFile(BankerWriting::kFaceSheetIdentifier));
    };
    description.builtinResources.push_back(std::move(material));
}

void AddBankerScene(PlayerDataDescription& description, PlayerDataScene& scene)
{
    UiSceneWriter writer(description, scene, BankerWriting::kFirstSceneIdentifier);
    writer.AddScripts({&BankerAreas::TableLoader::Class()});
    writer.AddGameObject("BankerTable", "", BankerWriting::kBare, {Behave<BankerAreas::TableLoader>()});
}
} // namespace GamesContent
