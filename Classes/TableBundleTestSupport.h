#pragma once
// Tests only: a player bundle of one table alone (a first scene of a camera, the table's entry
// scene "<id>" and its table scene, over the hall's managers and assemblies), the game's bundles
// stored as the hall's loader leaves them downloaded before a table's scene, and the way into the
// demo's room of the game as the hall takes it.
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Game/Core/Bundles/BundleLoader.h"
#include "Game/Core/Data/HallRecords.h"
#include "Game/Core/Data/RoomList.h"
#include "Game/Core/Data/UserData.h"
#include "Game/Core/Resources/ResourceLoader.h"
#include "Game/Hall/Protocol/RoomClient.h"
#include "Game/Platform/Threads/MainThreadDispatcher.h"

#include "Content/Demo/UiSceneWriter.h"
#include "Content/Games/TableContents.h"
#include "Content/Hall/HallBundle.h"
#include "Game/Core/Bundles/BundleNames.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Player/Settings/BuildSettings.h"
#include "Runtime/Scripting/AssemblyManager.h"

constexpr const char* kTableBundleInfoPlist = "CFBundleIdentifier = com.kolvi.table\nCFBundleName = Kolvi Table\n"
                                              "UIStatusBarHidden = YES\n"
                                              "UISupportedInterfaceOrientations = [UIInterfaceOrientationLandscapeRight]\n";

// The demo's guest, as the demo hall logs one in.
inline constexpr int32_t kDemoGuestUserId = 10001;

// A bundle of the table alone: a first scene of a camera, then the table's entry scene "<id>" and
// its table scene when it has one, over the hall's managers and assemblies.
inline void AddTableScenes(PlayerDataDescription& description, int32_t gameId)
{
    constexpr uint32_t kSolidColorClear = 2;
    const GamesContent::TableContent& table = *GamesContent::FindTableContent(gameId);
    HallContent::AddHallBundleSettings(description);
    description.GlobalManager("BuildSettings").AddConfigureStep([&table](Object& object) {
        std::vector<std::string> scenes = {"Assets/Scenes/Table/Start.kolvi",
                                           "Assets/Scenes/Games/" + std::to_string(table.gameId) + ".kolvi"};
        if (table.HasTableScene())
            scenes.push_back(std::string("Assets/Scenes/Games/") + table.tableScene + ".kolvi");
        static_cast<BuildSettings&>(object).scenes = scenes;
    });
    UiContent::UiSceneWriter start(description, UiContent::UiFile::FirstScene, 100);
    start.AddGameObject("Main Camera", "", {"Transform", "Camera"}, {}, [](Kolvi::GameObject& object) {
        Camera& camera = *object.QueryComponent<Camera>();
        camera.SetClearFlags(kSolidColorClear);
        camera.SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
    });
    description.furtherScenes.resize(table.HasTableScene() ? 2 : 1);
    table.addEntryScene(description, description.furtherScenes[0]);
    if (table.addResources)
        table.addResources(description);
    if (table.HasTableScene())
        table.addTableScene(description, description.furtherScenes[1]);
    description.GlobalManager("AssemblyManager").AddConfigureStep([](Object& object) {
        static_cast<AssemblyManager&>(object).SetAssemblyNames(HallContent::HallAssemblies());
    });
}

template<int32_t GameId>
void AddTableScenesOf(PlayerDataDescription& description)
{
    AddTableScenes(description, GameId);
}

// Writes the table's bundle into the folder: "" or why it was not written.
template<int32_t GameId>
std::string WriteTableBundle(const std::string& folder)
{
    return HallContent::WriteHallPlayerBundle(folder, &AddTableScenesOf<GameId>, kTableBundleInfoPlist);
}

// The game's own bundle ("games/<id>/extra": the panels, sprites and clips) or the manifest
// bundle it waits for, copied from the build's hall content into this process's local bundle
// folder; "" or why it could not be stored.
inline std::string StoreDownloadedBundle(const std::string& name)
{
    const std::filesystem::path stored = GameCore::BundlePaths::GetLocalPath(name);
    std::error_code failed;
    std::filesystem::create_directories(stored.parent_path(), failed);
    std::filesystem::copy_file(std::string(KOLVI_HALL_CONTENT_PATH) + "/content/ios/" + name, stored,
                               std::filesystem::copy_options::overwrite_existing, failed);
    return failed ? "cannot store " + name + ": " + failed.message() : "";
}

// The user is the demo's guest, standing; the game's bundles are stored as downloaded and being
// loaded; the room client connects to the demo's room of the game on the port. "" or why not.
// `chairs` a table as the room tells the tables (the one-table rooms' 180 unless given).
inline std::string ConnectToDemoRoom(int32_t gameId, int32_t roomPort, int32_t chairs = 180, bool privateRoom = false)
{
    sr::Ref<GameCore::UserData> me = sr::New<GameCore::UserData>();
    me->set_UserId(kDemoGuestUserId);
    me->set_TableId(GameCore::kNoChair);
    me->set_ChairId(GameCore::kNoChair);
    GameCore::CurrentUser::get_Instance()->set_UserData(me);
    const std::string gameBundle = GameCore::BundlePaths::GetBundleName(gameId, 0);
    for (const std::string& name : {GameCore::BundleNames::GetManifestBundleName(), gameBundle})
        if (const std::string error = StoreDownloadedBundle(name); !error.empty())
            return error;
    // The file reads end on the main thread through the dispatcher, which its host pumps.
    GamePlatform::MainThreadDispatcher::Shared().EnsureHost();
    GameCore::ResourceLoader::get_Instance().SetGameId(gameId);
    GameCore::BundleLoader::get_Instance().LoadManifestBundle();
    GameCore::ResourceLoader::LoadBundle(gameBundle, nullptr);
    GameCore::RoomRecord record{};
    record.chairCount = chairs;
    record.tableCount = 10;
    record.gameId = gameId;
    record.number11 = roomPort;
    // Public, as the demo hall's table rooms (the table's entry sends no table request there),
    // unless the run plays a private room's round.
    record.privateFlag = privateRoom ? 1 : 0;
    std::memcpy(record.text1, "127.0.0.1", 9);
    GameHall::RoomClient::get_Instance()->SetRoomAndConnect(GameCore::RoomInfo::FromRecord(record));
    return {};
}
