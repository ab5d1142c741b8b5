#pragma once
// Test support: the lobby (with its user badge and gold text) and the two reward popups built
// with the children their behaviours look up, inactive until a test opens them.
#include "Game/Hall/Protocol/HallClient.h"
#include "Game/Hall/Services/ScaleOutCloser.h"
#include "Game/Hall/UI/Lobby/LobbyTestFixture.h"
#include "Game/Hall/UI/Lobby/RewardClaimPanel.h"
#include "Game/Hall/UI/Lobby/TimedRewardPanel.h"
#include "Game/Hall/UI/Lobby/UserBadge.h"

namespace GameHall::UI
{
class RewardPanelFixture : public LobbyFixture
{
public:
    using GameObject = KolviEngine::GameObject;
    // The coin shower destroys its coins; the tests that watch them go install the engine's
    // destroy (it stays installed for every later test of the run).
    static void InstallDestroy() { sr::RegisterInternalCall("KolviEngine.Object::Destroy", &ICALL_Object_Destroy); }
    ~RewardPanelFixture() override { HallClient::DestroyInstance(); }

    // The lobby, its badge awake over the gold text; the badge sits away from the popup.
    void BuildLobbyWithBadge()
    {
        BuildLobby();
        GameObject* badge = Find("Content/UserBadge");
        ASSERT_NE(badge, nullptr);
        Place(badge, 500, 300, 200, 60);
        badge->GetOrAddComponent<UserBadge>();
        ASSERT_TRUE(UserBadge::get_Instance());
        gold = sr::As<KolviEngine::RectTransform>(UserBadge::get_Instance()->goldText->get_transform().Get());
    }
    // The children both popups share; the claim popup adds its result view, the timed one its
    // countdown.
    GameObject* BuildRewardPopup(const char* name, bool timed)
    {
        GameObject* popup = NewRectObject(name, canvas);
        popup->SetActive(false);
        GameObject* layer = NewRectObject(Names::kRewardCoinLayer, popup);
        Place(layer, -100, -50, 100, 100);
        GameObject* frame = NewRectObject("Frame", popup);
        Part<KolviEngine::UI::Button>("ClaimButton", frame);
        Part<KolviEngine::UI::Button>("CloseButton", frame);
        NewRectObject("Ready", frame);
        NewRectObject("NoReward", frame);
        NewRectObject("Footer", frame);
        TextPart("Title", frame);
        if (timed)
        {
            GameObject* countdown = NewRectObject("Countdown", frame);
            TextPart("Time", countdown);
            TextPart("Value", countdown);
            return popup;
        }
        TextPart("Value", NewRectObject("Amount", frame));
        GameObject* result = NewRectObject("Result", frame);
        TextPart(Names::kCaptionText, result);
        TextPart(Names::kCaptionFirstCount, result);
        TextPart(Names::kCaptionSecondCount, result);
        return popup;
    }
    sr::Ref<RewardClaimPanel> MakeClaimPanel()
    {
        claimObject = BuildRewardPopup("RewardClaim", false);
        return claimObject->AddComponent<RewardClaimPanel>();
    }
    sr::Ref<TimedRewardPanel> MakeTimedPanel()
    {
        timedObject = BuildRewardPopup("TimedReward", true);
        timedObject->AddComponent<ScaleOutCloser>();
        return timedObject->AddComponent<TimedRewardPanel>();
    }
    bool Shown(GameObject* popup, const char* path)
    {
        const sr::Ref<KolviEngine::Transform> found = TransformOf(popup)->Find(sr::String::FromUtf8(path).Get());
        return found && found->get_gameObject()->get_activeSelf();
    }
    int CountLogged(std::string_view text) const
    {
        return int(log.CountContaining(text));
    }

    sr::Ref<KolviEngine::RectTransform> gold;
    GameObject* claimObject = nullptr;
    GameObject* timedObject = nullptr;
};
} // namespace GameHall::UI
