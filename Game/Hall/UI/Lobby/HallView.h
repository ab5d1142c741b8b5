#pragma once
// The lobby scene's root behaviour: the hub every lobby panel reaches the rest of the lobby
// through. It binds the scene's children once (the bars' buttons with their feature tags, the
// badge, the notice store, the popup host), switches the lobby between its home, room, table
// and match modes (each recorded as the application state), holds the room the player chose and
// plays the background video on the phones. One instance lives while the lobby scene is loaded;
// the popup flag (`GameHall::HallView::PopupOpen`) is cleared when it wakes and when it goes.
// Main thread.
#include <cstdint>

#include "Game/Core/Data/RoomList.h"
#include "Game/Hall/Protocol/NoticeStore.h"
#include "Game/Hall/UI/Lobby/ContactPanel.h"
#include "Game/Hall/UI/Lobby/GameCarousel.h"
#include "Game/Hall/UI/Lobby/NoticeMarquee.h"
#include "Game/Hall/UI/Lobby/WebFormPanel.h"
#include "Game/Hall/UI/Lobby/PopupHost.h"
#include "Game/Platform/Bridge/VideoTexturePlayer.h"
#include "ScriptAPI/ScriptTypes.h"
#include "UI/Controls/Button.h"

namespace GameHall::UI
{
class HallView final : public KolviEngine::UserBehaviour
{
    KV_CLASS(HallView, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kTag = "HallView";
    static constexpr float kMoneyCallSeconds = 2.0f;
    static constexpr const char* kMoneyCall = "RefreshMoney";
    static constexpr const char* kHomeVideo = "lobby_home.ogv";
    static constexpr const char* kRoomVideo = "lobby_room.ogv";
    // The return button's inset from its parent's edge: bottom in home mode, top elsewhere.
    static constexpr float kHomeReturnInset = -10;
    static constexpr float kRoomReturnInset = 20;
    // The phone binding popup opens without its close button for an unbound profile.
    static constexpr int32_t kBindPhoneSlot = 2;
    // Where the account details keep the bound phone number and whether it is confirmed.
    static constexpr int kPhoneTextIndex = 1;
    static constexpr int kPhoneConfirmedFlag = 1;
    // The bars' buttons: the popup slot each opens (0: the view's share) and its feature id (0:
    // no tag, always shown).
    struct BarButton
    {
        int32_t slot;
        int32_t feature;
    };
    static constexpr BarButton kFirstBar[6] = {{7, 0}, {3, 3}, {4, 5}, {5, 7}, {12, 2}, {13, 1}};
    static constexpr BarButton kSecondBar[6] = {{18, 9}, {20, 8}, {10, 11}, {11, 13}, {0, 6}, {9, 0}};
    static constexpr int32_t kHomeReturnSlot = 6;
    static constexpr int32_t kDecorationSlots[4] = {1, 15, 17, 19};

    // The live view, or null between lobby scenes.
    static sr::Ref<HallView> get_Instance();

    void Awake();
    void BindChildren();
    void Start();
    void OnDestroy();

    void ShowHome();
    void LoadRoomView();
    void OnRoomViewLoaded();
    void LoadTableView();
    void OnTableViewLoaded();
    void ShowDetail(int64_t scheduledStart);
    // The carousel's entries read again (the stored preload games changed), and shown too.
    void ReloadCarousel();
    void ReloadAndRefreshCarousel();
    // The home decoration's openers of the lobby's own objects: the web form shows or hides, the
    // contact panel shows.
    void ToggleWebForm();
    void ShowContact();
    // The money query the view schedules after its start.
    void RefreshMoney() { RequestMoney(); }

    static void RequestMoney();
    static void OpenHomePage();
    static void ShareApp();

    sr::Ref<HallPopupHost> get_PopupHost() const { return popupHost; }
    sr::Ref<NoticeStore> get_NoticeStore() const { return noticeStore; }
    sr::Ref<GameCore::IRoomInfo> get_SelectedRoom() const { return selectedRoom; }
    void set_SelectedRoom(sr::Ref<GameCore::IRoomInfo> room) { selectedRoom = std::move(room); }
    // The scheduled start the match view was last given.
    int64_t get_MatchStart() const { return matchStart; }

    sr::Ref<KolviEngine::GameObject> gameCarousel;
    sr::Ref<GameCarousel> carousel;
    sr::Ref<NoticeMarquee> marquee;
    sr::Ref<WebFormPanel> webForm;
    sr::Ref<ContactPanel> contact;
    sr::Ref<KolviEngine::GameObject> roomView;
    sr::Ref<KolviEngine::GameObject> tableView;
    sr::Ref<KolviEngine::GameObject> matchView;
    sr::Ref<KolviEngine::UI::Button> returnButton;
    sr::Ref<HallPopupHost> popupHost;
    sr::Ref<GameCore::IRoomInfo> selectedRoom;
    sr::Ref<NoticeStore> noticeStore;
    sr::Ref<GamePlatform::VideoTexturePlayer> videoPlayer;
    sr::Ref<KolviEngine::GameObject> staticBackground;
    sr::Ref<KolviEngine::GameObject> secondBar;
    sr::Ref<KolviEngine::GameObject> firstBar;
    sr::Ref<KolviEngine::Transform> homeDecoration;
    int64_t matchStart = 0;
    bool videoPrepared = false;

private:
    template<class>
    friend class sr::ClassBuilder;
    void BindBar(KolviEngine::Transform* bar, const BarButton (&buttons)[6]);
    void BindDecoration();
    // The carousel of the home mode in its place, and its chosen game's popup.
    void BindCarousel();
    // The marquee on its strip, the web form and the contact panel made under their holder, and
    // their openers.
    void BindLobbyObjects();
    sr::Ref<KolviEngine::GameObject> FindObject(const char* path);
    void SetHomeObjectsActive(bool active);
    void PlaceReturnButton(int32_t edge, float inset);
    void SetReturnAction(sr::Ref<KolviEngine::EngineAction<>> action);
    void PlayVideo(const char* file, bool prepare);
    // The selected room's bundle at the location, then the completion.
    void LoadRoomBundle(bool tableBundle);
    bool PlaysVideo() const;
    // The home return button's action and the bars' share.
    void OnHomeReturn();
    void OnShare() { ShareApp(); }
};
} // namespace GameHall::UI
