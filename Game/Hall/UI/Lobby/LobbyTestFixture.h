#pragma once
// Test support: the lobby in the running engine over a private bus, with the resource manager the
// popups' prefabs are added to, a signed-in user with a bound phone, and the lobby scene's root
// built with every child the hall view binds.
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "Game/Core/Data/GameCatalog.h"
#include "Game/Core/Data/UserData.h"
#include "Game/Core/Data/UserList.h"
#include "Game/Hall/Protocol/HallClient.h"
#include "Game/Hall/Protocol/RemoteSettings.h"
#include "Game/Hall/Services/HallView.h"
#include "Game/Hall/UI/AppRoot.h"
#include "Game/Hall/UI/HallUiTestFixture.h"
#include "Game/Hall/UI/Lobby/HallView.h"
#include "Game/Hall/UI/Lobby/PopupHost.h"
#include "Game/Platform/TestSupport/LogRecorder.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"
#include "Game/Platform/Threads/PlatformLog.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "Runtime/Serialize/Persistent/PreloadManager.h"
#include "Runtime/Serialize/Resources/ResourceManager.h"
#include "UI/Controls/InputField.h"
#include "UI/Controls/ScrollRect.h"

namespace GameHall::UI
{
// Switch ids no other part of the hall asks for, so the tests may turn them off and on.
inline constexpr int32_t kFeatureOff = 901;
inline constexpr int32_t kFeatureOn = 902;
inline constexpr int32_t kFeatureUnknown = 903;

inline void SetSwitches(const std::vector<std::pair<int32_t, bool>>& switches)
{
    // The settings' first use reads the product name, an engine side these tests do not link.
    sr::RegisterInternalCall("KolviEngine.Application::get_productName",
                             +[]() -> sr::String* { return sr::Autorelease(sr::String::FromUtf8("Kolvi")); });
    std::string items;
    for (const auto& [id, on] : switches)
        items += (items.empty() ? "" : ",") + std::string("{\"id\":\"") + std::to_string(id) + "\",\"on\":" + (on ? "true" : "false") + "}";
    RemoteSettings::get_Instance().ParseSwitches(sr::Utf8ToUtf16("{\"items\":[" + items + "]}"));
}

class LobbyFixture : public HallUiTest
{
public:
    LobbyFixture()
    {
        EngineRequests::Install();
        AppRoot::ResetForTests();
        sr::RegisterInternalCall("KolviEngine.Object::Internal_CloneSingle", &ICALL_Object_Internal_CloneSingle);
        resources = CreateObject<ResourceManager>(kMemResource);
        SetManagerAt(kResourceManagerSlot, resources);
        GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::Install(bus);
        user = sr::New<GameCore::UserData>();
        user->set_UserId(77);
        user->set_Balance(123456789);
        GameCore::CurrentUser::get_Instance()->set_UserData(user);
        details = sr::New<GameCore::AccountDetails>();
        details->SetFlag(HallView::kPhoneConfirmedFlag, 1);
        details->SetText(HallView::kPhoneTextIndex, sr::String::FromUtf8("13800000000"));
        GameCore::CurrentUser::get_Instance()->set_AccountDetails(details);
        SetSwitches({{kFeatureOff, false}, {kFeatureOn, true}});
    }
    ~LobbyFixture() override
    {
        if (lobby)
            KolviEngine::Object::DestroyImmediate(lobby);
        GameCore::CurrentUser::get_Instance()->set_UserData(nullptr);
        GameCore::CurrentUser::get_Instance()->set_AccountDetails(nullptr);
        GameCore::UserList::get_Instance()->get_Portraits().Clear();
        GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::Install(nullptr);
        SetManagerAt(kResourceManagerSlot, nullptr);
        GameHall::HallView::PopupOpen = false;
        AppRoot::ResetForTests();
        // A popup's request makes the hall client; the next test starts without it.
        HallClient::DestroyInstance();
        // A closing popup queues an unload of unused assets; left queued it would run in the next
        // test's frames and delete what that test just made.
        DestroyPreloadManager();
    }
    void AddPrefab(const char* path, KolviEngine::Object* prefab)
    {
        std::string key = path;
        for (char& c : key)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        resources->AddResource(key, PPtr<::Object>(prefab->m_InstanceID));
    }
    // A popup prefab of one rectangle (and the child where a slot like 17 puts its opening and
    // closing components).
    KolviEngine::GameObject* AddPopupPrefab(int32_t slot)
    {
        const PopupSlot& entry = HallPopupHost::Slots()[slot - 1];
        KolviEngine::GameObject* prefab = NewRectObject(entry.className, parked);
        NewRectObject(entry.standardChild ? entry.standardChild : "Window", prefab);
        AddPrefab(entry.prefab, prefab);
        return prefab;
    }
    void AddNoticePrefabs()
    {
        KolviEngine::GameObject* list = NewRectObject("NoticeList", parked);
        KolviEngine::GameObject* body = NewRectObject(Names::kNoticeListBody, list);
        KolviEngine::GameObject* root = NewRectObject("List", body);
        root->AddComponent<KolviEngine::UI::ScrollRect>();
        NewRectObject(Names::kNoticeListContent, root);
        KolviEngine::GameObject* detail = Part<KolviEngine::UI::Image>(Names::kNoticeListDetail, root)->get_gameObject().Get();
        TextPart(Names::kNoticeListDetailText, detail);
        Part<KolviEngine::UI::Button>("BackButton", body);
        Part<KolviEngine::UI::Button>("CloseButton", body);
        KolviEngine::GameObject* links = NewRectObject("Links", body);
        NewRectObject("Site", links);
        AddPrefab(Names::kNoticeListPrefab, list);
        KolviEngine::GameObject* row = NewRectObject("NoticeRow", parked);
        TextPart(Names::kNoticeRowTitle, row);
        TextPart(Names::kNoticeRowSubtitle, row);
        AddPrefab(Names::kNoticeRowPrefab, row);
    }
    // The lobby's own objects' prefabs: the web form and the contact panel with the children their
    // behaviours bind, and the carousel with its arrows and five slots.
    void AddLobbyObjectPrefabs()
    {
        KolviEngine::GameObject* form = NewRectObject("WebFormPanel", parked);
        KolviEngine::GameObject* inputs = NewRectObject(WebFormPanel::kInputGroup, form);
        for (const char* name : WebFormPanel::kInputNames)
            Part<KolviEngine::UI::InputField>(name, inputs);
        Part<KolviEngine::UI::Button>(WebFormPanel::kSubmitButton, form);
        AddPrefab(Names::kWebFormPanelPrefab, form);
        KolviEngine::GameObject* contact = NewRectObject("ContactPanel", parked);
        KolviEngine::GameObject* entries = NewRectObject(ContactPanel::kContent, contact);
        for (const char* name : ContactPanel::kEntryNames)
            NewRectObject(name, entries);
        AddPrefab(Names::kContactPanelPrefab, contact);
        KolviEngine::GameObject* carousel = NewRectObject("GameCarousel", parked);
        NewRectObject(Names::kCarouselContainer, carousel);
        Part<KolviEngine::UI::Button>(Names::kCarouselLeftArrow, carousel);
        Part<KolviEngine::UI::Button>(Names::kCarouselRightArrow, carousel);
        KolviEngine::GameObject* slots = NewRectObject(Names::kCarouselSlotHolder, carousel);
        for (int i = 0; i < GameCarousel::kSlotCount; ++i)
            NewRectObject((Names::kCarouselSlotPrefix + std::to_string(i)).c_str(), slots);
        AddPrefab(Names::kCarouselPrefab, carousel);
    }
    // The lobby scene's root with every child the view binds; the view wakes with it.
    void BuildLobby()
    {
        lobby = NewRectObject("Lobby", canvas);
        lobby->SetActive(false);
        NewRectObject(Names::kLobbyVideoBackground, lobby);
        NewRectObject(Names::kLobbyStaticBackground, lobby);
        KolviEngine::GameObject* decoration = NewRectObject(Names::kLobbyHomeDecoration, lobby);
        for (const char* name : Names::kLobbyDecorationButtons)
            Part<KolviEngine::UI::Button>(name, decoration);
        for (const char* name : Names::kLobbyObjectButtons)
            Part<KolviEngine::UI::Button>(name, decoration);
        NewRectObject(Names::kLobbyContactAnchor, lobby);
        NewRectObject(Names::kLobbyObjects, lobby);
        NewRectObject(Names::kLobbyPopupHost, lobby);
        KolviEngine::GameObject* content = NewRectObject(Names::kLobbyContent, lobby);
        NewRectObject("Store", NewRectObject("NoticeBoard", content));
        Part<KolviEngine::UI::Button>("ReturnButton", content, 200, 80);
        for (const char* barName : {"FirstBar", "SecondBar"})
        {
            KolviEngine::GameObject* row = NewRectObject("Row", NewRectObject(barName, content));
            for (int i = 1; i <= 6; ++i)
                Part<KolviEngine::UI::Button>(("Button" + std::to_string(i)).c_str(), row);
        }
        TextPart("Text", NewRectObject("Marquee", content));
        KolviEngine::GameObject* badge = NewRectObject("UserBadge", content);
        TextPart(Names::kBadgeGold, badge);
        Part<KolviEngine::UI::Image>(Names::kBadgeHead, badge);
        KolviEngine::GameObject* views = NewRectObject("Views", content);
        for (const char* name : {"Carousel", "RoomView", "TableView", "MatchView"})
            NewRectObject(name, views);
        // The room view's arrows and the host of its entry.
        KolviEngine::GameObject* rooms = Find(Names::kLobbyRoomView);
        Place(rooms, 0, 0, 1440, 720);
        KolviEngine::GameObject* arrows = NewRectObject(Names::kRoomSwitchGroup, rooms);
        Part<KolviEngine::UI::Button>("Previous", arrows, 80, 80);
        Part<KolviEngine::UI::Button>("Next", arrows, 80, 80);
        Place(NewRectObject(Names::kRoomEntryHost, rooms), 0, 0, 1440, 720);
        lobby->AddComponent<HallView>();
        lobby->SetActive(true);
        view = HallView::get_Instance();
    }
    KolviEngine::GameObject* Find(const char* path)
    {
        const sr::Ref<KolviEngine::Transform> found = TransformOf(lobby)->Find(sr::String::FromUtf8(path).Get());
        return found ? found->get_gameObject().Get() : nullptr;
    }
    KolviEngine::UI::Button* BarButton(const char* bar, int index)
    {
        return Find((std::string(bar) + "/Row/Button" + std::to_string(index)).c_str())->GetComponent<KolviEngine::UI::Button>().Get();
    }
    bool Logged(std::string_view text) const
    {
        return log.CountContaining(text) > 0;
    }
    void Deliver(const sr::Ref<GameCore::GameEvent>& event)
    {
        bus->Post(event);
        bus->Update();
    }
    // The exit layer with the application root, as the interface root makes it.
    void AddAppRoot()
    {
        KolviEngine::GameObject* dialog = NewRectObject("ExitLayer", canvas);
        BuildExitDialog(dialog);
        dialog->AddComponent<AppRoot>();
    }

    ResourceManager* resources = nullptr;
    sr::Ref<GameCore::EventDispatcher> bus = sr::New<GameCore::EventDispatcher>();
    KolviEngine::GameObject* parked = NewRectObject("Prefabs");
    KolviEngine::GameObject* lobby = nullptr;
    sr::Ref<HallView> view;
    sr::Ref<GameCore::UserData> user;
    sr::Ref<GameCore::AccountDetails> details;
    // Recorded under its own lock: request and network threads log while the test runs.
    GamePlatform::LogRecorder log;
};
} // namespace GameHall::UI
