#include "Content/Hall/HallBundle.h"

#include <filesystem>
#include <fstream>
#include <vector>

#include "Content/BundleWriter.h"
#include "Content/Demo/DemoScriptScene.h"
#include "Content/Demo/UiSceneWriter.h"
#include "Content/Games/TableContents.h"
#include "Content/Hall/AccountPrefabs.h"
#include "Content/Hall/DemoGames.h"
#include "Content/Hall/HallFrameArt.h"
#include "Content/Hall/HallFramePrefabs.h"
#include "Content/Hall/HallSounds.h"
#include "Content/Hall/LoadingScreenPrefab.h"
#include "Content/Hall/LobbyPopupPrefabs.h"
#include "Content/Hall/PrefabPaths.h"
#include "Content/Hall/PrizePrefabs.h"
#include "Content/Hall/RoomPrefabs.h"
#include "Content/PlayerDataFolder.h"
#include "Content/Tool/BuiltinFont.h"
#include "Content/Tool/BuiltinGameSkin.h"
#include "Game/Core/Data/Portraits.h"
#include "Game/Core/Bundles/BundleNames.h"
#include "Game/Core/Bundles/BundleScrambler.h"
#include "Game/Core/Bundles/BundleUrl.h"
#include "Game/Core/Bundles/VersionManager.h"
#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Resources/ResourceLoader.h"
#include "Game/Games/Baccarat/BaccaratHud.h"
#include "Game/Games/Baccarat/BaccaratTableView.h"
#include "Game/Hall/UI/GameStubScene.h"
#include "Game/Hall/UI/HallUiNames.h"
#include "Game/Hall/UI/Loading/SceneLoader.h"
#include "Game/Hall/UI/Lobby/CoinReward.h"
#include "Game/Hall/UI/Lobby/NoticeBoardNames.h"
#include "Game/Hall/UI/Lobby/RankPanel.h"
#include "Game/Hall/UI/ScenePrefab.h"
#include "Game/Platform/Threads/HostBehaviours.h"
#include "Host/Tween/Tween.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/GameManagers/TagManager.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Player/Initialization/EngineClasses.h"
#include "Runtime/Player/Settings/BuildSettings.h"
#include "Runtime/Scripting/AssemblyManager.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Serialize/Files/PathNameRegistry.h"
#include "Runtime/Serialize/Resources/BuiltinResources.h"
#include "Runtime/Serialize/Resources/ResourceManager.h"
#include "Testing/ObjectModelEnvironment.h"
#include "UI/Controls/Button.h"
#include "UI/Controls/Slider.h"
#include "UI/Events/Raycasters.h"
#include "UI/Events/UIBehaviourBase.h"
#include "UI/Graphics/CanvasScaler.h"
#include "UI/Graphics/Image.h"
#include "UI/Graphics/RawImage.h"
#include "UI/Graphics/Text.h"

namespace HallContent
{
namespace
{
namespace ui = KolviEngine::UI;
using namespace UiContent;

constexpr const char* kPanelSprite = "LoadingPanel";
constexpr const char* kBusyRingSprite = "LoadingRing";
constexpr const char* kSharedPanelSprite = "SharedPanel";
constexpr uint32_t kSolidColorClear = 2;
constexpr int32_t kDevicePlatform = 8;
// Each scene's objects start here (the file's listed objects stay below).
constexpr int64_t kFirstSceneIdentifier = 100;
// The built-in resources' sounds, far above the hall frame's objects.
constexpr int64_t kFirstHallSoundIdentifier = 900000;
// The property list the application shell reads: landscape, the status bar hidden.
constexpr const char* kInfoPlist = "# The hall bundle's settings that the application shell reads.\n"
                                   "CFBundleIdentifier = com.kolvi.hall\n"
                                   "CFBundleName = Kolvi Hall\n"
                                   "UIStatusBarHidden = YES\n"
                                   "UIStatusBarStyle = UIStatusBarStyleBlackOpaque\n"
                                   "UISupportedInterfaceOrientations = [UIInterfaceOrientationLandscapeRight, "
                                   "UIInterfaceOrientationLandscapeLeft]\n"
                                   "Kolvi_LoadingActivityIndicatorStyle = -1\n";

// The camera every hall scene clears with: a deep blue.
void AddSceneCamera(UiSceneWriter& writer)
{
    writer.AddGameObject("Main Camera", "", {"Transform", "Camera"}, {}, [](Kolvi::GameObject& object) {
        Camera& camera = *object.QueryComponent<Camera>();
        camera.SetClearFlags(kSolidColorClear);
        camera.SetBackgroundColor(ColorRGBAf(0.08f, 0.1f, 0.2f, 1.0f));
    });
}

// A scene of one screen: its camera and a canvas whose scene prefab makes the screen's prefab of
// the built-in resources and adds the screen's behaviour when the scene wakes.
void AddPrefabScene(PlayerDataDescription& description, PlayerDataScene& scene, const char* sceneName,
                    const char* prefab, const char* behaviour)
{
    UiSceneWriter writer(description, scene, kFirstSceneIdentifier);
    writer.AddScripts({&ui::CanvasScaler::Class(), &ui::GraphicRaycaster::Class(), &GameHall::UI::ScenePrefab::Class()});
    AddSceneCamera(writer);
    AddHallCanvas(writer, std::string(sceneName) + "Canvas",
                  {Behave<GameHall::UI::ScenePrefab>([prefab, behaviour](GameHall::UI::ScenePrefab& place, UiWriting&) {
                      place.prefabPath = sr::String::FromUtf8(prefab);
                      place.behaviourName = sr::String::FromUtf8(behaviour);
                  })});
}

// What the lobby loads from "hall/shared": the room entries over the bundle's own panel art, the
// built-in avatars and default portraits, the rank medals and the notice board's row.
void AddSharedWidgets(BundleDescription& shared)
{
    UiSceneWriter writer(shared);
    writer.AddScripts({&ui::Image::Class(), &ui::Text::Class()});
    // The notice board's row pictures.
    writer.AddScripts({&ui::RawImage::Class()});
    writer.AddSprite(kSharedPanelSprite, PanelTexture(), Vector4f(kPanelBorder, kPanelBorder, kPanelBorder, kPanelBorder));
    writer.AddFont();
    std::vector<std::string> sprites;
    for (int32_t i = 0; i < GameHall::UI::Names::kPersonalAvatarCount; ++i)
    {
        sprites.push_back(GameHall::UI::Names::kPersonalAvatarPrefix + std::to_string(i));
        writer.AddSprite(sprites.back(), AvatarTexture(i));
    }
    // The portraits of users who have none.
    for (const bool flagged : {false, true})
    {
        sprites.push_back(flagged ? GameCore::DefaultPortraits::kFlagged : GameCore::DefaultPortraits::kPlain);
        writer.AddSprite(sprites.back(), DefaultPortraitTexture(flagged));
    }
    for (int32_t place = 1; place <= GameHall::UI::RankRow::kMedalPlaces; ++place)
    {
        sprites.push_back(GameHall::UI::RankRow::kMedalPrefix + std::to_string(place));
        writer.AddSprite(sprites.back(), MedalTexture(place));
    }
    AddRoomEntryPrefabs(writer, kSharedPanelSprite);
    std::vector<std::string> prefabs;
    for (const char* path : kRoomEntryPrefabs)
        prefabs.push_back(LastPart(path));
    // The notice board's row.
    AddNoticeBoardRow(writer, kSharedPanelSprite);
    prefabs.push_back(GameHall::UI::NoticeBoardNames::kRowName);
    // The coin shower's coin, the wheel's and the shower's effects and the music tracks.
    sprites.push_back(GameHall::UI::CoinShower::kCoinSprite);
    writer.AddSprite(sprites.back(), CoinTexture());
    std::vector<std::string> clips;
    for (const NamedSound& sound : SharedBundleSounds())
    {
        writer.AddAudioClip(sound.name, sound.sound);
        clips.push_back(sound.name);
    }
    writer.ListInBundle(prefabs, sprites, clips);
}

// The hall music the loading screen starts: a clip of the built-in resources, listed by the path
// the resource loader asks for ("audio/hall_music").
void AddHallMusic(PlayerDataDescription& description)
{
    UiSceneWriter writer(description, UiFile::BuiltinResources, kFirstHallSoundIdentifier);
    const std::string name = GameCore::ResourceLoader::kHallMusicName;
    writer.AddAudioClip(name, HallMusicSound());
    const int32_t clip = description.ReferToObjectInFile(BuiltinResources::kResourcePath, writer.ClipIdentifierOf(name));
    const std::string path = ToLowerASCII(GameCore::ResourceLoader::kBuiltinAudioFolder + name);
    description.GlobalManager("ResourceManager").AddConfigureStep([path, clip](Object& object) {
        static_cast<ResourceManager&>(object).AddResource(path, PPtr<Object>(clip));
    });
}

// The configuration prefab of the built-in resources: the key the hall's content is scrambled
// with, which the scene loader installs when it wakes. Its objects lie far above the frame's.
constexpr int64_t kFirstConfigIdentifier = 1000000;

void AddConfigPrefab(PlayerDataDescription& description)
{
    UiSceneWriter writer(description, UiFile::BuiltinResources, kFirstConfigIdentifier);
    writer.AddScripts({&GameCore::BundleKeyConfig::Class()});
    const std::vector<int64_t> assets = writer.AssetIdentifiers();
    const std::string name = GameHall::UI::SceneLoader::kConfigPrefab;
    writer.AddGameObject(name, "", {"Transform"}, {Behave<GameCore::BundleKeyConfig>([](GameCore::BundleKeyConfig& config, UiWriting&) {
                             config.Key = sr::String::New(GameCore::BundleScrambler::kDefaultKey);
                         })});
    const PPtr<Object> prefab(description.ReferToObjectInFile(BuiltinResources::kResourcePath, writer.LocalIdentifierOf(name)));
    std::vector<PPtr<Object>> needed;
    for (const int64_t asset : assets)
        needed.emplace_back(description.ReferToObjectInFile(BuiltinResources::kResourcePath, asset));
    description.GlobalManager("ResourceManager").AddConfigureStep([name, prefab, needed](Object& object) {
        auto& resources = static_cast<ResourceManager&>(object);
        resources.AddResource(ToLowerASCII(name), prefab);
        resources.SetDependencies(prefab, needed);
    });
}

void WriteText(const std::filesystem::path& path, const std::string& text, std::string& error)
{
    std::ofstream file(path, std::ios::binary);
    file << text;
    if (!file.flush())
        error = "cannot write " + path.string();
}
} // namespace

const std::vector<std::string>& HallAssemblies()
{
    static const std::vector<std::string> names = {kEngineScriptAssembly, KolviEngine::UI::kUIAssembly,
                                                   GamePlatform::kPlatformAssembly, GameCore::kGameAssembly,
                                                   Tweening::kTweenAssembly};
    return names;
}

std::vector<std::string> TableScenePaths(const std::vector<GamesContent::TableContent>& tables)
{
    std::vector<std::string> paths;
    for (const GamesContent::TableContent& table : tables)
        if (table.HasTableScene())
            paths.push_back(TableScenePath(table));
    return paths;
}

void AddTableScenes(PlayerDataDescription& description, const std::vector<GamesContent::TableContent>& tables)
{
    for (const GamesContent::TableContent& table : tables)
    {
        if (table.addResources)
            table.addResources(description);
        if (table.HasTableScene())
            table.addTableScene(description, description.furtherScenes.emplace_back());
    }
}

void AddHallBundleSettings(PlayerDataDescription& description)
{
    description.AddStartupManagers();
    // The physics manager answers the scripts' ray casts (the baccarat table's bet areas).
    for (const char* manager : {"TagManager", "AudioManager", "TimeManager", "DelayedCallManager", "PhysicsManager"})
        description.GlobalManager(manager);
    // The baccarat table's bet areas are found by their colliders' tags.
    description.GlobalManager("TagManager").AddConfigureStep([](Object& object) {
        std::vector<std::string> tags;
        for (int32_t area = 0; area < Baccarat::BaccaratTableView::kAreaCount; ++area)
            tags.push_back(Baccarat::BaccaratTableView::kBetAreaTag + std::to_string(area));
        static_cast<TagManager&>(object).RegisterUserTags(tags);
    });
    // The hall's two levels, the ones the baccarat table selects by name on entering and leaving:
    // both as the engine's richest built-in level, which the hall drew with before it had its
    // own, so the table's raised samples stay at the table and the hall is drawn as it was.
    description.GlobalManager("QualitySettings").AddConfigureStep([](Object& object) {
        auto& quality = static_cast<QualitySettings&>(object);
        QualitySetting hall = QualitySettings::GetDefaultLevels()[QualitySettings::kFantasticLevel];
        hall.name = Baccarat::BaccaratHud::kHallQuality;
        QualitySetting table = hall;
        table.name = Baccarat::BaccaratHud::kTableQuality;
        quality.SetLevels({hall, table}, 0);
    });
    description.GlobalManager("BuildSettings").configure = [](Object& object) {
        auto& settings = static_cast<BuildSettings&>(object);
        settings.scenes.assign(std::begin(kHallScenePaths), std::end(kHallScenePaths));
        for (const DemoGame& game : kDemoGames)
            settings.scenes.push_back(DemoGameScenePath(game));
        for (const std::string& path : TableScenePaths(GamesContent::TableContents()))
            settings.scenes.push_back(path);
        settings.m_GraphicsAPIs = {kGraphicsDeviceOpenGLES3, kGraphicsDeviceOpenGLES2};
    };
}

void AddLoadingScene(PlayerDataDescription& description)
{
    UiSceneWriter writer(description, UiFile::FirstScene, kFirstSceneIdentifier);
    writer.AddScripts({&ui::CanvasScaler::Class(), &ui::GraphicRaycaster::Class(), &ui::Image::Class(),
                       &ui::Text::Class(), &ui::Slider::Class(), &GameHall::UI::SceneLoader::Class()});
    writer.AddSprite(kPanelSprite, PanelTexture(), Vector4f(kPanelBorder, kPanelBorder, kPanelBorder, kPanelBorder));
    writer.AddSprite(kBusyRingSprite, BusyRingTexture());
    writer.AddFont();
    AddSceneCamera(writer);
    // The scene loader keeps its object across the target's load: it is the scene's root, the canvas.
    AddLoadingScreenPrefab(writer, {kPanelSprite, kBusyRingSprite}, [](UiSceneWriter& screen, const std::string& name) {
        return AddHallCanvas(screen, name, {Behave<GameHall::UI::SceneLoader>()});
    });
}

void AddLoginScene(PlayerDataDescription& description, PlayerDataScene& scene)
{
    AddPrefabScene(description, scene, GameHall::UI::SceneLoader::kStartScene, GameHall::UI::Names::kLoginPanelPrefab,
                   "LoginPanel");
}

void AddLobbyScene(PlayerDataDescription& description, PlayerDataScene& scene)
{
    AddPrefabScene(description, scene, GameHall::UI::SceneLoader::kLobbyScene, GameHall::UI::Names::kLobbyPrefab,
                   "HallView");
}

// A demo game's stand-in scene: its name and the back button on a canvas whose behaviour binds it.
void AddDemoGameScene(PlayerDataDescription& description, PlayerDataScene& scene, const DemoGame& game)
{
    UiSceneWriter writer(description, scene, kFirstSceneIdentifier);
    writer.AddScripts({&ui::CanvasScaler::Class(), &ui::GraphicRaycaster::Class(), &ui::Image::Class(),
                       &ui::Text::Class(), &ui::Button::Class(), &GameHall::UI::GameStubScene::Class()});
    writer.AddSprite(kPanelSprite, PanelTexture(), Vector4f(kPanelBorder, kPanelBorder, kPanelBorder, kPanelBorder));
    writer.AddFont();
    AddSceneCamera(writer);
    const std::string canvas = AddHallCanvas(writer, "GameCanvas", {Behave<GameHall::UI::GameStubScene>()});
    writer.AddGameObject(GameHall::UI::Names::kGameStubTitle, canvas, kWidget, {TextOf(game.name, 64)},
                         Centred({0, 120, 1000, 100}));
    const std::string back = writer.AddGameObject(GameHall::UI::Names::kGameStubBackButton, canvas, kWidget,
                                                  {SpriteImage(kPanelSprite, true), Behave<ui::Button>()},
                                                  Centred({0, -120, 320, 110}));
    writer.AddGameObject("Label", back, kWidget, {TextOf("Back", 40)}, &Stretch);
}

void AddHallBundleScenes(PlayerDataDescription& description)
{
    AddHallBundleSettings(description);
    HallContent::AddHallFramePrefabs(description);
    AddHallMusic(description);
    AddConfigPrefab(description);
    AddLoadingScene(description);
    const std::vector<GamesContent::TableContent>& tables = GamesContent::TableContents();
    description.furtherScenes.resize(2 + std::size(kDemoGames));
    AddLoginScene(description, description.furtherScenes[0]);
    AddLobbyScene(description, description.furtherScenes[1]);
    // A game whose table is written enters by its own scene, the others by the stand-in.
    for (size_t i = 0; i < std::size(kDemoGames); ++i)
        if (const GamesContent::TableContent* table = GamesContent::FindTableContent(kDemoGames[i].id))
            table->addEntryScene(description, description.furtherScenes[2 + i]);
        else
            AddDemoGameScene(description, description.furtherScenes[2 + i], kDemoGames[i]);
    AddTableScenes(description, tables);
    // Last: each script asset written names the writer's own assemblies.
    description.GlobalManager("AssemblyManager").AddConfigureStep([](Object& object) {
        static_cast<AssemblyManager&>(object).SetAssemblyNames(HallAssemblies());
    });
}

std::string WriteHallPlayerBundle(const std::string& bundleFolder, void (*addScenes)(PlayerDataDescription&),
                                  const char* infoPlist)
{
    ObjectModelEnvironment environment(&RegisterPlayerClasses);
    ScopedScriptContentWriting scripts;
    // The scenes' behaviours are the hall's: its scripts are found in its assemblies.
    GetAssemblyManager().LoadAssemblies(HallAssemblies());
    PlayerDataDescription description;
    std::string error = AddBuiltinWidgetResources(description);
    if (!error.empty())
        return error;
    // The immediate-mode GUI's default skin, for the tables' widgets drawn in its pass.
    AddBuiltinGameSkin(description);
    addScenes(description);
    error = WritePlayerDataFolder(description, bundleFolder + "/Data");
    if (error.empty())
        WriteText(std::filesystem::path(bundleFolder) / "Info.plist", infoPlist, error);
    return error;
}

std::string WriteHallBundle(const std::string& bundleFolder)
{
    return WriteHallPlayerBundle(bundleFolder, &AddHallBundleScenes, kInfoPlist);
}

std::string WriteHallContent(const std::string& contentFolder)
{
    using GameCore::BundleKind;
    // The device's platform (8) names the manifest bundle and its folder.
    const std::string manifestName = *GameCore::BundleUrl::GetPlatformFolder(kDevicePlatform);
    const std::filesystem::path content = std::filesystem::path(contentFolder) / "content";
    const std::filesystem::path bundles = content / manifestName;
    std::error_code failed;
    std::filesystem::create_directories(bundles, failed);
    if (failed)
        return "cannot make " + bundles.string() + ": " + failed.message();

    BundleDescription manifest;
    manifest.bundleName = manifestName;
    manifest.scrambleKey = GameCore::BundleScrambler::kDefaultKey;
    for (const char* name : kHallContentBundles)
    {
        manifest.manifest.push_back({name, {}});
        BundleDescription group;
        group.bundleName = name;
        group.texts = {{std::string("assets/") + name + "/readme.txt", std::string("The hall's bundle ") + name}};
        group.scrambleKey = GameCore::BundleScrambler::kDefaultKey;
        if (group.bundleName == GameCore::BundleNames::kSharedBundleName)
            AddSharedWidgets(group);
        std::filesystem::create_directories((bundles / name).parent_path(), failed);
        if (std::string error = WriteBundle(group, (bundles / name).string()); !error.empty())
            return error;
    }
    // The demo games' bundles beside the hall's, in the manifest and the version file alike.
    for (const DemoGame& game : kDemoGames)
        for (const std::string& name : DemoGameBundleNames(game))
            manifest.manifest.push_back({name, {}});
    if (std::string error = WriteDemoGameBundles(bundles.string()); !error.empty())
        return error;
    if (std::string error = WriteBundle(manifest, (bundles / manifestName).string()); !error.empty())
        return error;

    // The published version file, through the client's own writer of the format.
    GameCore::VersionManager versions;
    versions.ClientVersion = GameCore::VersionNumber{3, 19, 3.19};
    versions.ContentVersion = GameCore::VersionNumber{0, 0, kHallContentVersion};
    const BundleKind kinds[] = {BundleKind::Manifest, BundleKind::Shared, BundleKind::CommonInterface,
                                BundleKind::CommonFonts, BundleKind::CommonBase};
    for (size_t i = 0; i < versions.CommonBundles.size(); ++i)
    {
        versions.CommonBundles[i]->Kind = kinds[i];
        versions.CommonBundles[i]->Version = kHallContentVersion;
    }
    AddDemoGameVersions(versions, kHallContentVersion);
    std::string error;
    WriteText(content / GameCore::BundleNames::kVersionFileName, versions.ToXml(), error);
    return error;
}
} // namespace HallContent
