#pragma once
// The lobby's table mode: the tables of the selected room a page at a time, with the players
// seated at them, paged by its buttons and by horizontal swipes as a staggered slide; and the
// way into the game once the room server seats the player (a tip, the room client as the game
// connection, the game's third bundle, two seconds, then the loading scene). The items come from
// the shared pool and return to it after a turn; `Rebuild` (each entry into table mode) and
// `OnDisable` destroy them. Rooms of 1 or 180 chairs list up to 8 items a page (a one-table room
// lists its chairs), of 3, 4 or 6 chairs two tables, of 8 chairs one. Main thread.
#include <cstdint>
#include <functional>
#include <string>

#include "Game/Core/Events/GameEvent.h"
#include "Game/Core/Data/UserData.h"
#include "Game/Hall/UI/Lobby/TableItem.h"
#include "Host/ScriptRuntime/Core/Coroutine.h"
#include "Host/ScriptRuntime/Core/RefContainers.h"
#include "ScriptAPI/ScriptTypes.h"
#include "UI/Controls/Button.h"

namespace GameHall::UI
{
class TableListView final : public KolviEngine::UserBehaviour
{
    KV_CLASS(TableListView, KolviEngine::UserBehaviour)
public:
    using Items = sr::Vector<sr::Ref<TableItem>>;
    // Where the game's table item prefab comes from: its name in the game's second bundle.
    using ItemPrefabSource = std::function<sr::Ref<KolviEngine::GameObject>(const std::string& prefabName, int32_t gameId)>;
    static ItemPrefabSource& ItemPrefabs();

    static constexpr int32_t kListSpacing = 170;
    static constexpr int32_t kBoardSpacing = 700;
    static constexpr int32_t kListPerPage = 8;
    static constexpr int32_t kBoardPerPage = 2;
    static constexpr float kTurnSeconds = 0.5f;
    static constexpr float kTurnStagger = 0.02f;
    // The leaving page slides this many item widths beyond the page.
    static constexpr int32_t kLeavingExtraItems = 3;
    static constexpr float kIntroSeconds = 1.0f;
    static constexpr float kIntroScale = 1.2f;
    static constexpr float kIntroDrop = -270;
    static constexpr float kTipSeconds = 3.0f;
    static constexpr float kEnterDelaySeconds = 2.0f;
    static constexpr int32_t kTouchMoved = 1;
    // The request record's value of 102/27.
    static constexpr int32_t kTableRequestValue = 255;

    void Awake();
    void Start();
    void OnEnable();
    void OnDisable();
    void Update();

    void Rebuild();
    void PrevPage();
    void NextPage();
    void SendTableRequest();
    sr::Ref<TableItem> FindItem(int32_t tableIndex) const;
    void PlaceUser(GameCore::IUserInfo* user);
    void RemoveUser(int32_t userId, int32_t tableIndex, int32_t chairIndex);
    void EnterGame();

    void OnUserStatus(sr::Ref<GameCore::GameEvent> event);
    void OnRoomNotice(sr::Ref<GameCore::GameEvent> event);
    void OnUserLeft(sr::Ref<GameCore::GameEvent> event);
    void OnRoomConnectionClosed(sr::Ref<GameCore::GameEvent> event);
    void OnPageTweenDone();

    // The two-digit name of the item of that index.
    static std::string ItemName(int32_t index);

    sr::Ref<KolviEngine::Transform> listContainer;
    sr::Ref<KolviEngine::Transform> boardContainer;
    sr::Ref<KolviEngine::Transform> singleContainer;
    int32_t spacing = kListSpacing;
    sr::Ref<KolviEngine::UI::Button> prevButton;
    sr::Ref<KolviEngine::UI::Button> nextButton;
    sr::Ref<KolviEngine::UI::Button> requestButton;
    Items shownItems;
    Items newItems;
    sr::Ref<KolviEngine::Transform> container;
    sr::Ref<KolviEngine::GameObject> itemPrefab;
    int32_t perPage = 1;
    int32_t itemCount = 0;
    int32_t pageCount = 0;
    int32_t currentPage = 1;
    int32_t cursor = 0;
    bool busy = false;
    int32_t tweenCount = 0;
    int32_t tweensDone = 0;

private:
    template<class>
    friend class sr::ClassBuilder;
    void ClearItems();
    void BuildPage(int32_t first, bool forward);
    sr::Ref<TableItem> CreateItem(int32_t index, bool forward);
    KolviEngine::Vector3 ItemPosition(bool forward) const;
    void ShowIntro();
    void TweenItemX(TableItem* item, float endX);
    void StartEnteringGame();
    sr::Enumerator EnterGameAfter(float delay, int32_t gameId);
    void AddListeners(bool add);
};
} // namespace GameHall::UI
