#pragma once
// Test support: the lobby in table mode over a selected room of a demo game (its chairs per
// table and its table directory), the table view's children and a table item prefab of a given
// number of seats, handed to the view through its prefab source.
#include <string>
#include <vector>

#include "Game/Core/Bundles/BundleLoader.h"
#include "Game/Core/Data/GameCatalog.h"
#include "Game/Core/Data/RoomList.h"
#include "Game/Hall/Protocol/RoomClient.h"
#include "Game/Hall/Services/GameSession.h"
#include "Game/Hall/UI/Lobby/LobbyTestFixture.h"
#include "Game/Hall/UI/Lobby/TableItem.h"
#include "Game/Hall/UI/Lobby/TableListView.h"
#include "UI/Testing/FakeInput.h"

namespace GameHall::UI
{
inline constexpr int32_t kTableGameId = 12;

inline std::string TextOfItem(KolviEngine::UI::Text* text)
{
    return text && text->get_text() ? text->get_text()->ToUtf8() : std::string();
}

class TableListViewTest : public LobbyFixture
{
public:
    TableListViewTest()
    {
        KolviEngine::UI::Testing::InstallFakeInput();
        GameCore::BundleLoader::Install(loader.Get());
        KolviEngine::UI::Testing::FakeInput().EndFrame();
        GameCore::UserList::get_Instance()->Clear();
        GameCore::TableStates::get_Instance()->Clear();
        previousPrefabs = TableListView::ItemPrefabs();
        TableListView::ItemPrefabs() = [this](const std::string& name, int32_t gameId) -> sr::Ref<KolviEngine::GameObject> {
            askedPrefab = name;
            askedGame = gameId;
            return prefab;
        };
    }
    ~TableListViewTest() override
    {
        GameCore::BundleLoader::Install(nullptr);
        TableListView::ItemPrefabs() = previousPrefabs;
        RoomClient::DisposeInstance();
        GameCore::UserList::get_Instance()->Clear();
        GameCore::TableStates::get_Instance()->Clear();
        GameSession::get_Instance()->ClearConnection();
        KolviEngine::UI::Testing::FakeInput().EndFrame();
    }
    // The lobby with a selected room of the game, its table directory, the table view's
    // children and a table item prefab of `seats` chairs.
    void Enter(int32_t chairs, int32_t tables, int32_t seats)
    {
        GameCore::RoomRecord record{};
        record.gameId = kTableGameId;
        record.chairCount = chairs;
        record.tableCount = tables;
        const char host[] = "127.0.0.1";
        std::copy(host, host + sizeof host, record.text1);
        room = GameCore::RoomInfo::FromRecord(record);
        for (int32_t t = 0; t < tables; ++t)
            GameCore::TableStates::get_Instance()->Add(GameCore::TableState::None);
        RoomClient::get_Instance()->SetRoom(room);
        BuildLobby();
        view->set_SelectedRoom(room);
        KolviEngine::GameObject* tableView = Find(Names::kLobbyTableView);
        tableView->SetActive(false);
        for (const char* path : {"Tables", "Buttons"})
            NewRectObject(path, tableView);
        NewRectObject("List", Find("Content/Views/TableView/Tables"));
        NewRectObject("Board", Find("Content/Views/TableView/Tables"));
        for (const char* name : {"Previous", "Next", "Request"})
            Part<KolviEngine::UI::Button>(name, Find("Content/Views/TableView/Buttons"));
        prefab = MakeItemPrefab(seats);
        view->OnTableViewLoaded();
        tables_ = tableView->GetComponent<TableListView>();
        ASSERT_TRUE(tables_);
    }
    KolviEngine::GameObject* MakeItemPrefab(int32_t seats)
    {
        KolviEngine::GameObject* item = NewRectObject("TableItemTemplate", parked);
        const sr::Ref<TableItem> table = item->AddComponent<TableItem>();
        table->tableNumberText = TextPart("Number", item);
        table->tablePicture = Part<KolviEngine::UI::Image>("Picture", item);
        table->ownTableMarker = Part<KolviEngine::UI::Image>("Marker", item);
        table->seats = TableItem::Seats::New(uintptr_t(seats));
        for (int32_t i = 0; i < seats; ++i)
        {
            KolviEngine::GameObject* seatObject = NewRectObject(("Seat" + std::to_string(i)).c_str(), item);
            const sr::Ref<TableSeat> seat = seatObject->AddComponent<TableSeat>();
            seat->avatar = Part<KolviEngine::UI::Image>("Avatar", seatObject);
            seat->seatPicture = Part<KolviEngine::UI::Image>("Chair", seatObject);
            seat->ownSeatMarker = Part<KolviEngine::UI::Image>("Own", seatObject);
            seat->highlight = Part<KolviEngine::UI::Image>("Highlight", seatObject);
            seat->sitHint = NewRectObject("Hint", seatObject);
            seat->seatNumberText = TextPart("SeatNumber", seatObject);
            seat->hitArea = seatObject;
            (*table->seats)[uintptr_t(i)] = seat;
        }
        return item;
    }
    std::vector<std::string> ShownNames() const
    {
        std::vector<std::string> names;
        for (const sr::Ref<TableItem>& item : tables_->newItems)
            names.push_back(GameCore::Utf8(item->get_gameObject()->get_name().Get()));
        return names;
    }
    static std::vector<std::string> Names_(int32_t first, int32_t last)
    {
        std::vector<std::string> names;
        for (int32_t i = first; i <= last; ++i)
            names.push_back(TableListView::ItemName(i));
        return names;
    }
    // A turn and the frames that finish it.
    void Turn(bool forward)
    {
        if (forward)
            tables_->NextPage();
        else
            tables_->PrevPage();
        RunSeconds(1.0f);
    }
    sr::Ref<GameCore::UserData> Seated(int32_t userId, int32_t table, int32_t chair)
    {
        const sr::Ref<GameCore::UserData> other = userId == user->get_UserId() ? user : sr::New<GameCore::UserData>();
        other->set_UserId(userId);
        other->set_TableId(static_cast<uint8_t>(table));
        other->set_ChairId(static_cast<uint8_t>(chair));
        GameCore::UserList::get_Instance()->Add(other);
        return other;
    }

    sr::Ref<GameCore::RoomInfo> room;
    sr::Ref<TableListView> tables_;
    // The test's own loader: the game bundle an entry begins loading goes with it and its engine.
    sr::Ref<GameCore::BundleLoader> loader = NewObject("BundleLoader")->AddComponent<GameCore::BundleLoader>();
    KolviEngine::GameObject* prefab = nullptr;
    std::string askedPrefab;
    int32_t askedGame = 0;
    TableListView::ItemPrefabSource previousPrefabs;
};

} // namespace GameHall::UI
