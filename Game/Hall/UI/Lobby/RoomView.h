#pragma once
// The lobby's room mode: one room of the chosen game at a time through a room entry made from a
// prefab of the shared hall bundle, stepped with two arrows or a horizontal swipe (hidden rooms
// skipped), and the road from a tap on the room to the table mode: the gold and capacity checks,
// the room connection and login, the scheduled rooms' queries, the game's second bundle and then
// the lobby view's table mode. It answers the room connection's events while enabled. Main
// thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Game/Core/Data/RoomList.h"
#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Hall/UI/Lobby/RoomEntryView.h"
#include "ScriptAPI/ScriptTypes.h"
#include "UI/Controls/Button.h"

namespace GameCore
{
class BundleLoadSequence;
} // namespace GameCore

namespace GameHall::UI
{
class RoomView final : public KolviEngine::UserBehaviour
{
    KV_CLASS(RoomView, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kLogTag = "RoomView";
    // A release this many local units right of the press steps back, as far left steps on.
    static constexpr float kSwipeUnits = 250;
    static constexpr float kTipSeconds = 3.0f;
    static constexpr const char* kNotEnoughGoldTip = "金币不足，无法进入该房间";
    static constexpr const char* kRoomFullTip = "房间人数已满，请选择其他房间";
    static constexpr const char* kConnectingTip = "正在连接房间…";
    static constexpr const char* kRoomLinkLostTip = "与房间的连接已断开，正在重新连接…";
    static constexpr const char* kRoomLinkFailedTip = "无法连接到房间，请稍后再试";
    static constexpr const char* kAlreadyStartedTip = "比赛已经开始";
    // Formatted with the loader's error text.
    static constexpr const char* kBundleErrorFormat = "加载游戏资源失败：%s";
    static constexpr const char* kNoPrefab = "no room entry prefab for game ";
    static constexpr const char* kNoEntryComponent = "the room entry's component could not be added";
    // Where the room settings of event 0x80000029 go: its fourth to eighth values and its two
    // lists.
    static constexpr const char16_t* kSettingKeys[5] = {u"Room.Setting4", u"Room.Setting5", u"Room.Setting6",
                                                        u"Room.Setting7", u"Room.Setting8"};
    static constexpr const char16_t* kSettingListKeys[2] = {u"Room.SettingList1", u"Room.SettingList2"};
    static constexpr int kSettingFirst = 3;
    static constexpr int kSettingListLength = 3;

    // Where the entry prefabs come from: the prefab of the name (the shared hall bundle's unless
    // replaced).
    using PrefabSource = std::function<sr::Ref<KolviEngine::GameObject>(const std::string& name)>;
    static PrefabSource& EntryPrefabs();
    // The entry prefab's name for the chair count: B for 3, 4 and 6 chairs, A otherwise.
    static const char* EntryPrefabName(int32_t chairCount);
    // The preset entry serves the single-chair and the 180-chair rooms; the bundle entry the rest.
    static bool UsesPresetEntry(int32_t chairCount) { return chairCount == 1 || chairCount == 180; }
    // A room with a scheduled start (bit 23) or the other rule bit (20).
    static bool IsRuleRoom(GameCore::IRoomInfo& room);

    sr::Ref<KolviEngine::GameObject> switchGroup;
    sr::Ref<GameCore::IRoomInfo> currentRoom;
    sr::Ref<KolviEngine::Transform> entryHost;
    int32_t roomIndex = -1;
    sr::Ref<RoomEntryView> entryView;
    bool startPassed = false;
    // Local wall-clock seconds of the scheduled start (0001-01-01 based).
    int64_t scheduledStart = 0;
    bool loggedIn = false;
    float pressX = 0;
    bool pressed = false;

    // The game's second bundle is loading for the table mode.
    bool IsLoadingTables() const;

    void Awake();
    void FindChildren();
    void OnEnable();
    void Start();
    void Update();
    void OnDisable();
    void OnDestroy();

    void ShowRoom(sr::Ref<GameCore::IRoomInfo> room, bool firstShow);
    void Enter();
    void LoadAndEnter();
    void Return();
    void NextRoom();
    void PreviousRoom();
    void QueryRoomRules();
    void AddListeners();
    void RemoveListeners();

    void OnConnectionClosed(sr::Ref<GameCore::GameEvent> event);
    void OnRoomLogin(sr::Ref<GameCore::GameEvent> event);
    void OnRoomReady(sr::Ref<GameCore::GameEvent> event);
    void OnRoomSettings(sr::Ref<GameCore::GameEvent> event);
    void OnRoomSchedule(sr::Ref<GameCore::GameEvent> event);
    void OnBundleLoadFailed(const std::string& text);

private:
    template<class>
    friend class sr::ClassBuilder;
    // One step through the room list (+1 or -1), skipping hidden rooms; a list without a visible
    // room keeps the current one.
    void Step(int32_t direction);
    void MakeEntryView();
    // The five handlers with their events, each as visit(event, callback).
    template<class Visit>
    void VisitListeners(Visit visit);

    sr::Ref<KolviEngine::UI::Button> m_PreviousArrow;
    sr::Ref<KolviEngine::UI::Button> m_NextArrow;
    std::shared_ptr<GameCore::BundleLoadSequence> m_BundleLoader;
};
} // namespace GameHall::UI
