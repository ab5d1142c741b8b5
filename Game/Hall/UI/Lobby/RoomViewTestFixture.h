#pragma once
// Test support: the lobby's room mode in the running engine, with room entry prefabs built in the
// test in place of the shared hall bundle's, art sprites the test hands out by name (counting
// each ask), and rooms of one game put into the room list.
#include <cstdio>
#include <map>
#include <string>

#include "Game/Core/Data/HallRecords.h"
#include "Game/Core/Data/RoomList.h"
#include "Game/Hall/UI/Lobby/LobbyTestFixture.h"
#include "Host/ScriptRuntime/Core/RefContainers.h"
#include "Game/Hall/UI/Lobby/RoomEntryViews.h"
#include "Game/Hall/UI/Lobby/RoomView.h"
#include "Game/Platform/TestSupport/PreferencesDouble.h"
#include "UI/Testing/FakeInput.h"
#include "UI/Testing/TestSprites.h"

namespace GameHall::UI
{
class RoomViewFixture : public LobbyFixture
{
public:
    static constexpr int32_t kGameId = 7;

    RoomViewFixture()
    {
        KolviEngine::UI::Testing::InstallFakeInput();
        sr::RegisterInternalCall("KolviEngine.Object::Destroy", &ICALL_Object_Destroy);
        GameCore::RoomList::get_Instance()->Clear();
        previousPrefabs = RoomView::EntryPrefabs();
        previousArt = RoomEntryView::ArtSprites();
        RoomView::EntryPrefabs() = [this](const std::string& name) -> sr::Ref<KolviEngine::GameObject> {
            ++prefabAsks[name];
            const auto found = entryPrefabs.find(name);
            return found == entryPrefabs.end() ? nullptr : sr::Ref<KolviEngine::GameObject>(found->second);
        };
        RoomEntryView::ArtSprites() = [this](const std::string& name, const std::string&) -> sr::Ref<KolviEngine::Sprite> {
            ++artAsks[name];
            const auto found = sprites.find(name);
            return found == sprites.end() ? nullptr : found->second;
        };
        for (const char* name : {Names::kRoomEntryPrefabA, Names::kRoomEntryPrefabB})
            entryPrefabs[name] = BuildEntryPrefab(name);
        parked->SetActive(false);
    }
    ~RoomViewFixture() override
    {
        if (HasFailure())
            for (const GamePlatform::LogRecorder::Line& line : log.Lines())
                std::printf("  %s\n", line.text.c_str());
        RoomView::EntryPrefabs() = previousPrefabs;
        RoomEntryView::ArtSprites() = previousArt;
        GameCore::RoomList::get_Instance()->Clear();
        KolviEngine::UI::Testing::FakeInput().EndFrame();

    }
    // An entry: a banner of two images and a plain child, the wings with their images, a
    // placeholder image and the badge's hit area with its highlight and texts.
    KolviEngine::GameObject* BuildEntryPrefab(const char* name)
    {
        KolviEngine::GameObject* root = NewRectObject(name, parked);
        Place(root, 0, 0, 1440, 720);
        KolviEngine::GameObject* banner = NewRectObject(Names::kRoomEntryBanner, root);
        Place(banner, 0, 0, 1200, 300);
        Part<KolviEngine::UI::Image>("Left", banner, 600, 300);
        NewRectObject("Plain", banner);
        Part<KolviEngine::UI::Image>("Right", banner, 600, 300);
        for (const char* wing : {Names::kRoomEntryLeftWing, Names::kRoomEntryRightWing})
            Part<KolviEngine::UI::Image>(Names::kRoomEntryWingImage, NewRectObject(wing, root), 240, 500);
        KolviEngine::GameObject* placeholder = NewRectObject(Names::kRoomEntryPlaceholder, root);
        Part<KolviEngine::UI::Image>("Picture", placeholder, 800, 400);
        KolviEngine::GameObject* badge = NewRectObject(Names::kRoomEntryBadge, root);
        KolviEngine::GameObject* hit = Part<KolviEngine::UI::Image>(Names::kRoomEntryHitArea, badge, 400, 200)->get_gameObject().Get();
        Part<KolviEngine::UI::Image>(Names::kRoomEntryHighlight, hit, 400, 200);
        TextPart(Names::kRoomEntryAmount, hit);
        TextPart(Names::kRoomEntryName, hit);
        return root;
    }
    // A room of the game with the chairs a table, listed.
    struct RoomSpec
    {
        int32_t roomId = 1;
        int32_t chairs = 8;
        int32_t tables = 10;
        bool hidden = false;
        int32_t ruleFlags = 0;
        int32_t minimumGold = 100;
        int32_t online = 0;
        int32_t gameId = kGameId;
        // The two further values the room queries send back.
        int32_t requiredPlayers = 0;
        int32_t number8 = 0;
        // Where its room server listens.
        int32_t port = 0;
    };
    sr::Ref<GameCore::IRoomInfo> AddRoom(const RoomSpec& spec)
    {
        GameCore::RoomRecord record{};
        record.gameId = spec.gameId;
        record.roomId = spec.roomId;
        record.chairCount = spec.chairs;
        record.tableCount = spec.tables;
        record.privateFlag = spec.hidden ? 1 : 0;
        record.ruleFlags = spec.ruleFlags;
        record.number14 = spec.minimumGold;
        record.number5 = spec.online;
        record.number7 = spec.requiredPlayers;
        record.number8 = spec.number8;
        record.number11 = spec.port;
        const std::string address = "127.0.0.1";
        std::copy(address.begin(), address.end(), record.text1);
        const std::string name = "Room" + std::to_string(spec.roomId);
        std::copy(name.begin(), name.end(), record.text2);
        const sr::Ref<GameCore::IRoomInfo> room = GameCore::RoomInfo::FromRecord(record);
        GameCore::RoomList::get_Instance()->Update(room);
        return room;
    }
    // The game's four art sprites, by their names.
    void AddArt(int32_t gameId = kGameId)
    {
        for (int index = 0; index < RoomEntryView::kArtCount; ++index)
            sprites[RoomEntryView::ArtName(gameId, index)] = KolviEngine::UI::Testing::NewSprite(16, 16, 100);
    }
    // The lobby in room mode on the room, entered from home mode.
    sr::Ref<RoomView> OpenRooms(const sr::Ref<GameCore::IRoomInfo>& room)
    {
        if (!lobby)
            BuildLobby();
        // From home mode, as the lobby always enters it.
        view->ShowHome();
        view->set_SelectedRoom(room);
        view->OnRoomViewLoaded();
        RunFrames(1);
        return Rooms();
    }
    sr::Ref<RoomView> Rooms() { return Find(Names::kLobbyRoomView)->GetComponent<RoomView>(); }
    int32_t ShownRoomId() { return Rooms()->currentRoom ? Rooms()->currentRoom->get_RoomId() : -1; }
    // A press at the local x of the room view and a release at another, one frame each.
    void Swipe(float fromLocalX, float toLocalX)
    {
        KolviEngine::Transform* own = TransformOf(Find(Names::kLobbyRoomView));
        auto& input = KolviEngine::UI::Testing::FakeInput();
        const KolviEngine::Vector3 from = own->TransformPoint(KolviEngine::Vector3(fromLocalX, 0, 0));
        const KolviEngine::Vector3 to = own->TransformPoint(KolviEngine::Vector3(toLocalX, 0, 0));
        input.mousePosition = KolviEngine::Vector2(from.x, from.y);
        input.mouseDown = {0};
        RunFrames(1);
        input.EndFrame();
        input.mousePosition = KolviEngine::Vector2(to.x, to.y);
        input.mouseUp = {0};
        RunFrames(1);
        input.EndFrame();
    }

    // The room settings land in the player's preferences.
    GamePlatform::PreferencesDouble preferences;
    std::map<std::string, KolviEngine::GameObject*> entryPrefabs;
    std::map<std::string, int> prefabAsks;
    sr::UnorderedMap<std::string, sr::Ref<KolviEngine::Sprite>> sprites;
    std::map<std::string, int> artAsks;
    RoomView::PrefabSource previousPrefabs;
    RoomEntryView::ArtSource previousArt;
};
} // namespace GameHall::UI
