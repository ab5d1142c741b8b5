#pragma once
// Test support: the lobby's match mode in the running engine, the match view's children built
// in the test under the lobby's match view place, the room settings stored as the room view
// stores them, and the sign-up results delivered as the room client posts them.
#include <string>
#include <vector>

#include "Game/Core/Bundles/BundleLoader.h"
#include "Game/Hall/Protocol/HallEvents.h"
#include "Game/Hall/Protocol/RoomClient.h"
#include "Game/Hall/UI/HallClocks.h"
#include "Game/Hall/UI/Lobby/MatchRoomView.h"
#include "Game/Hall/UI/Lobby/RoomViewTestFixture.h"
#include "Game/Platform/Runtime/SettingsStore.h"

namespace GameHall::UI
{
// A room with a scheduled start (bit 23), and one that starts once enough signed up (bit 20).
inline constexpr int32_t kScheduledFlags = 0x800000;
inline constexpr int32_t kSignUpFlags = 0x100000;

class MatchRoomViewFixture : public RoomViewFixture
{
public:
    MatchRoomViewFixture()
    {
        // The game's and the room mode's bundle loads go to a loader of this test's own, gone
        // with the test's objects.
        GameCore::BundleLoader::Install(NewObject("BundleLoader")->AddComponent<GameCore::BundleLoader>().Get());
        BuildLobby();
        KolviEngine::GameObject* match = Find(Names::kLobbyMatchView);
        KolviEngine::GameObject* prizes = NewRectObject(MatchRoomNames::kPrizeGroup, match);
        for (const char* name : MatchRoomNames::kPrizeTexts)
            TextPart(name, prizes);
        TextPart(MatchRoomNames::kValueAText, prizes);
        KolviEngine::GameObject* values = NewRectObject(MatchRoomNames::kValueGroup, match);
        for (const char* name : MatchRoomNames::kValueTexts)
            TextPart(name, values);
        for (const char* name : {MatchRoomNames::kCountText, MatchRoomNames::kMissingText, MatchRoomNames::kStartText,
                                 MatchRoomNames::kCountdownText})
            TextPart(name, match);
        KolviEngine::GameObject* button = Part<KolviEngine::UI::Button>(MatchRoomNames::kSignUpButton, match)->get_gameObject().Get();
        TextPart(MatchRoomNames::kSignUpLabel, button);
    }
    ~MatchRoomViewFixture() override
    {
        if (RoomClient::PeekInstance())
            RoomClient::DisposeInstance();
        GameCore::BundleLoader::Install(nullptr);
    }
    // The room settings as the room view stores them: I1 to I5 and the two lists.
    static void StoreSettings(const std::vector<int32_t>& values, const std::vector<int32_t>& amounts, const std::vector<int32_t>& units)
    {
        GamePlatform::SettingsStore& store = GamePlatform::SettingsStore::GetInstance();
        for (size_t i = 0; i < values.size(); ++i)
            store.SetInt(RoomView::kSettingKeys[i], values[i]);
        store.SetIntArray(RoomView::kSettingListKeys[0], amounts);
        store.SetIntArray(RoomView::kSettingListKeys[1], units);
    }
    // The lobby in match mode on the room, with the start.
    sr::Ref<MatchRoomView> ShowMatch(const sr::Ref<GameCore::IRoomInfo>& room, int64_t start = 0)
    {
        view->ShowHome();
        view->set_SelectedRoom(room);
        view->ShowDetail(start);
        return Match();
    }
    sr::Ref<MatchRoomView> Match() { return Find(Names::kLobbyMatchView)->GetComponent<MatchRoomView>(); }
    std::string TextOf(const char* path)
    {
        const std::string full = std::string(Names::kLobbyMatchView) + "/" + path;
        return Find(full.c_str())->GetComponent<KolviEngine::UI::Text>()->get_text()->ToUtf8();
    }
    bool Shown(const char* path) { return Find((std::string(Names::kLobbyMatchView) + "/" + path).c_str())->get_activeSelf(); }
    KolviEngine::UI::Button* SignUpButton()
    {
        return Find((std::string(Names::kLobbyMatchView) + "/" + MatchRoomNames::kSignUpButton).c_str())
            ->GetComponent<KolviEngine::UI::Button>()
            .Get();
    }
    std::string Label() { return TextOf("SignUpButton/Label"); }
    static int64_t Now() { return HallClocks::LocalWallSeconds(); }
    void DeliverResult(int32_t code)
    {
        const sr::Ref<TableNoticeAEvent> event = sr::New<TableNoticeAEvent>();
        for (int i = 0; i < 4; ++i)
            event->Values.push_back((uint32_t(code) >> (8 * i)) & 0xff);
        Deliver(event);
    }
    static std::u16string StoredSignUp(const sr::Ref<GameCore::IRoomInfo>& room, int32_t userId = 77)
    {
        return GamePlatform::SettingsStore::GetInstance().GetStringOrEmpty(
            MatchRoomView::SignUpKey(userId, room->get_GameId(), room->get_RoomId()));
    }
};
} // namespace GameHall::UI
