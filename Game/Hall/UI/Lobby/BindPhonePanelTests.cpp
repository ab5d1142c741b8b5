// The phone binding popup in the running engine: made by the lobby's popup host from its prefab
// (the forced form without the close button), against the scripted hall: the number's forms, the
// code request with its 60-second lock, the code check, the binding and its two results, and the
// held-back lucky wheel shown on close.
#include "Game/Hall/UI/Lobby/BindPhonePanel.h"

#include <memory>

#include "Game/Hall/Protocol/AccountService.h"
#include "Game/Hall/Protocol/HallClient.h"
#include "Game/Hall/Protocol/HallEvents.h"
#include "Game/Hall/Protocol/HallTestSupport.h"
#include "Game/Hall/UI/Lobby/LobbyTestFixture.h"
#include "Game/Hall/UI/PhoneCode.h"
#include "Game/Platform/Runtime/SettingsStore.h"
#include "Game/Platform/TestSupport/PeerProcess.h"
#include "UI/Controls/InputField.h"

namespace GameHall::UI
{
namespace
{
using namespace GameHall::Testing;
using KolviEngine::GameObject;
using KolviEngine::UI::Button;
using KolviEngine::UI::InputField;

constexpr const char* kNumber = "13912345678";

TEST(PhoneNumberTest, TheThreeFormsPassAndOthersFail)
{
    const struct
    {
        const char16_t* text;
        bool matches;
    } cases[] = {
        {u"13912345678", true},     {u"19912345678", true},   {u"12912345678", false}, {u"1391234567", false},
        {u"139123456789", false},   {u"+8613912345678", true}, {u"+8612912345678", false},
        {u"02088886666", true},     {u"020-88886666", true},  {u"0755-1234567", true},  {u"020-888866661", false},
        {u"2088886666", false},     {u"", false},             {u"１３９１２３４５６７８", false},
        {u"13912345678\n", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PhoneNumber::Matches(c.text), c.matches) << sr::Utf16ToUtf8(c.text);
}

class BindPhonePanelTest : public LobbyFixture
{
protected:
    BindPhonePanelTest()
    {
        HallClient::SetDeviceIdSource([] { return std::u16string(u"device-0001"); });
        user->set_NickName(sr::String::New(u"Player1"));
        details->SetFlag(HallView::kPhoneConfirmedFlag, 0);
        details->SetText(HallView::kPhoneTextIndex, sr::String::Empty());
        AddBindPrefab();
        AddPopupPrefab(HallPopupHost::kWheelSlot);
        BuildLobby();
        RunFrames(1);
        host = view->get_PopupHost();
    }
    ~BindPhonePanelTest() override
    {
        AccountService::get_Instance().Release();
        HallClient::DestroyInstance();
        BindPhonePanel::IsOpen = false;
        TipPanel::InstallLive({});
    }
    // The prefab as the content writer makes it: the window at scale zero over its widgets.
    void AddBindPrefab()
    {
        GameObject* prefab = NewRectObject("BindPhonePanel", parked);
        GameObject* window = NewRectObject(LastPart(Names::kBindPhoneWindow), prefab);
        TransformOf(window)->set_localScale(KolviEngine::Vector3::get_zero());
        for (const char* path : {Names::kBindPhoneNumberInput, Names::kBindPhoneCodeInput})
            Part<InputField>(LastPart(path), window);
        for (const char* path : {Names::kBindPhoneBindButton, Names::kBindPhoneCloseButton})
            Part<Button>(LastPart(path), window);
        GameObject* send = Part<Button>(LastPart(Names::kBindPhoneSendButton), window)->get_gameObject().Get();
        TextPart(LastPart(Names::kBindPhoneSendLabel), send);
        AddPrefab(HallPopupHost::Slots()[HallView::kBindPhoneSlot - 1].prefab, prefab);
    }
    static const char* LastPart(const char* path)
    {
        const char* slash = std::strrchr(path, '/');
        return slash ? slash + 1 : path;
    }
    std::unique_ptr<GamePlatform::PeerProcess> ConnectHall(const std::vector<std::string>& steps)
    {
        auto peer = std::make_unique<GamePlatform::PeerProcess>("{\"listeners\":{\"hall\":{\"connections\":[" + Steps(steps) + "]}}}");
        hall = HallClient::get_Instance();
        hall->SetServer("127.0.0.1", peer->Port("hall"));
        hall->Connect();
        EXPECT_TRUE(Pump([&] { return hall->IsConnected(); }));
        AccountService::get_Instance().Register();
        return peer;
    }
    std::vector<std::string> Finish(GamePlatform::PeerProcess& peer)
    {
        hall->Close();
        const auto& headers = peer.Finish();
        for (const std::string& mismatch : peer.Mismatches())
            ADD_FAILURE() << mismatch;
        // The lobby asks for the bank's balances once the hall is up; only the account's count.
        std::vector<std::string> account;
        for (const std::string& pair : SentPairs(headers))
            if (pair.starts_with("112/") || pair.starts_with("117/"))
                account.push_back(pair);
        return account;
    }
    static bool Pump(const std::function<bool()>& done)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < end)
        {
            PumpHallClients();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    // Opens the popup as the lobby does for an unbound account.
    void OpenForced()
    {
        host->ShowBindPhone(false);
        panel = sr::Ref<BindPhonePanel>(sr::As<BindPhonePanel>(host->PopupComponent(HallView::kBindPhoneSlot).Get()));
        ASSERT_TRUE(panel);
        RunFrames(1);
    }
    static void Type(InputField* input, const char* text)
    {
        const sr::Ref<sr::String> typed = sr::String::FromUtf8(text);
        input->set_text(typed.Get());
        input->get_onEndEdit()->Invoke(typed);
    }
    static const std::string& LastTip() { return TipPanel::Current().text; }
    static std::string Utf8(const char16_t* text) { return sr::Utf16ToUtf8(text); }
    std::string SendLabel() { return panel->sendLabel->get_text()->ToUtf8(); }
    GameObject* PanelObject() { return host->PopupObject(HallView::kBindPhoneSlot).Get(); }

    sr::Ref<HallPopupHost> host;
    sr::Ref<BindPhonePanel> panel;
    sr::Ref<HallClient> hall;
};

TEST_F(BindPhonePanelTest, TheForcedFormHasNoCloseButtonAndTheNumberIsCheckedWhenEntered)
{
    OpenForced();
    EXPECT_FALSE(panel->closeButton->get_gameObject()->get_activeSelf());
    EXPECT_TRUE(BindPhonePanel::IsOpen);
    EXPECT_EQ(SendLabel(), Utf8(BindPhonePanel::kSendText));
    RunSeconds(0.55f);
    EXPECT_FLOAT_EQ(panel->window->get_localScale().x, 1.0f);

    Type(panel->numberInput.Get(), "");
    EXPECT_EQ(LastTip(), Utf8(BindPhonePanel::kEnterNumberTip));
    Type(panel->numberInput.Get(), "12345");
    EXPECT_EQ(LastTip(), Utf8(BindPhonePanel::kBadNumberTip));
    EXPECT_TRUE(TipPanel::Current().flag3) << "a short tip blocks touches";
    const int32_t shown = TipPanel::ShownCount();
    Type(panel->numberInput.Get(), "02088886666");
    EXPECT_EQ(TipPanel::ShownCount(), shown) << "the fixed-line form passes";
}

TEST_F(BindPhonePanelTest, TheCodeRequestLocksTheButtonForSixtySecondsAlthoughThePanelCloses)
{
    const std::string digest = GamePlatform::Md5HexGbk(u"4321");
    const auto peer = ConnectHall({
        Expect(117, 1, HexText("Player1", 61) + HexText(kNumber, 50) + HexText("", 36) + HexI32(4)),
        Send({Message(117, 1, 0, {Testing::Text(61, "Player1"), Testing::Text(50, kNumber), Testing::Text(36, digest), I32(4)})}),
    });
    OpenForced();
    // Before any code: every code is wrong.
    Type(panel->numberInput.Get(), kNumber);
    Type(panel->codeInput.Get(), "4321");
    EXPECT_EQ(LastTip(), Utf8(BindPhonePanel::kWrongCodeTip));

    Click(panel->sendButton.Get());
    EXPECT_EQ(LastTip(), Utf8(BindPhonePanel::kSendingTip));
    EXPECT_TRUE(TipPanel::Current().flag1) << "the busy icon";
    RunFrames(1);
    EXPECT_FALSE(panel->sendButton->get_interactable());
    EXPECT_EQ(SendLabel(), "60秒");
    ASSERT_TRUE(Pump([&] { return !panel->CodeDigest().empty(); }));
    EXPECT_EQ(panel->CodeDigest(), sr::Utf8ToUtf16(digest));

    panel->SetCloseButtonShown(true);
    Click(panel->closeButton.Get());
    // Every label the button shows until it is free again, and the seconds that took.
    std::vector<std::string> labels{SendLabel()};
    float seconds = 0;
    while (!panel->sendButton->get_interactable() && seconds < 70)
    {
        RunFrames(1);
        seconds += kFrameSeconds;
        if (SendLabel() != labels.back())
            labels.push_back(SendLabel());
    }
    EXPECT_FALSE(PanelObject()->get_activeSelf()) << "the count went on while the panel was hidden";
    EXPECT_FALSE(BindPhonePanel::IsOpen);
    std::vector<std::string> expected;
    for (int left = 60; left >= 1; --left)
        expected.push_back(std::to_string(left) + "秒");
    expected.push_back(Utf8(BindPhonePanel::kSendText));
    EXPECT_EQ(labels, expected);
    // Each counted second ends on the first frame past it.
    EXPECT_GE(seconds, 59.0f);
    EXPECT_LT(seconds, 64.0f);
    EXPECT_EQ(Finish(*peer), std::vector<std::string>{"117/1"});
}

TEST_F(BindPhonePanelTest, ABindingOnlyGoesOutWithTheRightCodeAndItsSuccessConfirmsThePhoneAndCloses)
{
    const std::string digest = GamePlatform::Md5HexGbk(u"4321");
    const auto peer = ConnectHall({
        Expect(117, 1, HexText("Player1", 61) + HexText(kNumber, 50) + HexText("", 36) + HexI32(4)),
        Send({Message(117, 1, 0, {Testing::Text(61, "Player1"), Testing::Text(50, kNumber), Testing::Text(36, digest), I32(4)})}),
        Expect(112, 1, HexI32(77) + HexI32(1) + HexText(kNumber, 50)),
        Send({Message(112, 1, 0, {I64(1), I64(0)})}),
    });
    OpenForced();
    Type(panel->numberInput.Get(), kNumber);
    Click(panel->sendButton.Get());
    ASSERT_TRUE(Pump([&] { return !panel->CodeDigest().empty(); }));
    Click(panel->bindButton.Get());
    EXPECT_EQ(LastTip(), Utf8(BindPhonePanel::kEnterCodeTip)) << "no code typed";
    Type(panel->codeInput.Get(), "1111");
    EXPECT_EQ(LastTip(), Utf8(BindPhonePanel::kWrongCodeTip));
    Click(panel->bindButton.Get());
    EXPECT_EQ(LastTip(), Utf8(BindPhonePanel::kWrongCodeTip));

    Type(panel->codeInput.Get(), "4321");
    Click(panel->bindButton.Get());
    ASSERT_TRUE(Pump([&] { return LastTip() == Utf8(BindPhonePanel::kBoundTip); }));
    EXPECT_TRUE(details->IsFlagOne(HallView::kPhoneConfirmedFlag));
    EXPECT_EQ(details->GetText(HallView::kPhoneTextIndex)->ToUtf8(), kNumber);
    EXPECT_FALSE(BindPhonePanel::IsOpen);
    RunSeconds(0.25f);
    EXPECT_TRUE(PanelObject()->get_activeSelf()) << "the scale-out takes half a second";
    RunSeconds(0.3f);
    EXPECT_FALSE(PanelObject()->get_activeSelf());
    EXPECT_EQ(Finish(*peer), (std::vector<std::string>{"117/1", "112/1"}));
}

TEST_F(BindPhonePanelTest, ARefusedBindingShowsTheFailureAndStaysWithTheConfirmationCleared)
{
    OpenForced();
    details->SetFlag(HallView::kPhoneConfirmedFlag, 1);
    panel->number = sr::Utf8ToUtf16(kNumber);
    panel->OnBindReply(false);
    EXPECT_EQ(LastTip(), Utf8(BindPhonePanel::kBindFailedTip));
    EXPECT_FALSE(details->IsFlagOne(HallView::kPhoneConfirmedFlag));
    EXPECT_EQ(details->GetText(HallView::kPhoneTextIndex)->ToUtf8(), "");
    RunSeconds(0.6f);
    EXPECT_TRUE(PanelObject()->get_activeSelf());
    EXPECT_TRUE(BindPhonePanel::IsOpen);
}

TEST_F(BindPhonePanelTest, AWheelOfferWhileOpenIsHeldAndShownOnceWhenThePanelCloses)
{
    OpenForced();
    const sr::Ref<QueryOneEvent> offer = sr::New<QueryOneEvent>();
    offer->Flag = false;
    offer->Values = {500, 0};
    Deliver(offer);
    EXPECT_EQ(host->pendingWheelAmount, 500);
    EXPECT_FALSE(host->PopupObject(HallPopupHost::kWheelSlot)) << "held back while binding";
    panel->Close();
    EXPECT_EQ(host->pendingWheelAmount, 0);
    ASSERT_TRUE(host->PopupObject(HallPopupHost::kWheelSlot));
    EXPECT_EQ(host->get_MadeCount(), 2);
    host->HideLuckyWheel();
    panel->Close();
    EXPECT_FALSE(host->PopupObject(HallPopupHost::kWheelSlot)->get_activeSelf()) << "shown once";
}
} // namespace
} // namespace GameHall::UI
