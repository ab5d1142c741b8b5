/*
 * Puts a known user in `CurrentUser`, builds the dialog's objects on demand from their path
 * strings, and runs a real `HallClient` against a scripted peer. A test usually builds the widgets
 * first, since the behaviours find them by path, then calls `ConnectHall`, types and pumps until a
 * reply shows, and ends with `Finish` to compare what was sent. The client, the services and the
 * current user are process-wide, so the destructor resets them for the next test.
 */
#pragma once
// Test support: the bank dialog and the gold exchange on a real canvas in the running engine,
// their widgets made at the paths the behaviours look up, against the scripted hall server (the
// platform's test peer) over a recording bus, with a signed-in user holding gold, a bank balance
// and points.
#include <map>
#include <string>

#include "Game/Core/Data/UserData.h"
#include "Game/Hall/Protocol/AccountService.h"
#include "Game/Hall/Protocol/BankService.h"
#include "Game/Hall/Protocol/HallTestSupport.h"
#include "Game/Hall/Protocol/ProtocolRecords.h"
#include "Game/Hall/UI/HallUiTestFixture.h"
#include "Game/Hall/UI/Lobby/BankPanelNames.h"
#include "UI/Controls/Button.h"
#include "UI/Controls/InputField.h"
#include "UI/Controls/Toggle.h"

namespace GameHall::UI
{
class BankUiTest : public HallUiTest
{
public:
    // Shared with the sign-in script, so the user set here and the scripted one have the same id.
    static constexpr int32_t kUserId = Testing::SignInScript::kUserId;
    // The three balances differ, so a text that shows the wrong one fails its check.
    static constexpr int64_t kGold = 1000;
    static constexpr int64_t kBank = 50;
    static constexpr int32_t kPoints = 70;

protected:

    BankUiTest()
    {
        HallClient::SetDeviceIdSource([] { return std::u16string(u"device-0001"); });
        MSG_GP_S_ROOM_USER me{};
        me.userId = kUserId;
        CopyText(me.nickName, u"Nick");
        me.balance = kGold;
        me.secondBalance = kBank;
        const sr::Ref<GameCore::UserData> user = GameCore::UserData::FromUserRecord(me);
        // The points are set apart from the record's two balances; `HallBalances::OfCurrentUser`
        // reads them back through `get_Number16`.
        user->set_Number16(kPoints);
        GameCore::CurrentUser::get_Instance()->set_UserData(user);
    }
    ~BankUiTest() override
    {
        // The destructor body runs before the members are destroyed, so `log` still holds its
        // lines here; they are printed only for a failed test.
        if (HasFailure())
            for (const GamePlatform::LogRecorder::Line& line : log.Lines())
                std::printf("  [%s] %s\n", line.tag.c_str(), line.text.c_str());
        // The bank service lets go of its handlers while the client still exists, so this stays
        // ahead of `DestroyInstance`.
        BankService::get_Instance().Unregister();
        HallClient::DestroyInstance();
        GameCore::CurrentUser::get_Instance()->set_UserData(nullptr);
        TipPanel::InstallLive({});
    }

    // The hall client connected to the scripted hall with the steps; the account's look-up
    // handler registered on it.
    std::unique_ptr<GamePlatform::PeerProcess> ConnectHall(const std::vector<std::string>& steps)
    {
        // The listener's name in this JSON must match the one given to `Port` below; the steps
        // become the script of its connections.
        auto peer = std::make_unique<GamePlatform::PeerProcess>("{\"listeners\":{\"hall\":{\"connections\":[" +
                                                                Testing::Steps(steps) + "]}}}");
        hall = HallClient::get_Instance();
        hall->SetServer("127.0.0.1", peer->Port("hall"));
        hall->Connect();
        // A failed connection is recorded but does not stop the function, so the caller gets the
        // peer either way and owns it.
        EXPECT_TRUE(Testing::PumpUntil(events, [&] { return hall->IsConnected(); }));
        AccountService::get_Instance().Register();
        return peer;
    }
    // The message pairs the hall got, after the client closed; no record check failed.
    std::vector<std::string> Finish(GamePlatform::PeerProcess& peer)
    {
        // `hall` is set by `ConnectHall`, which must have run first. Closing comes before
        // `peer.Finish`, and the mismatches are read after it; each one becomes a separate test
        // failure.
        hall->Close();
        const std::vector<GamePlatform::PeerProcess::Header>& headers = peer.Finish();
        for (const std::string& mismatch : peer.Mismatches())
            ADD_FAILURE() << mismatch;
        return Testing::SentPairs(headers);
    }
    bool PumpUntil(const std::function<bool()>& done) { return Testing::PumpUntil(events, done); }

    // The widget at the path below the root (its missing parents made as plain rectangles).
    KolviEngine::GameObject* Node(KolviEngine::GameObject* root, const std::string& path)
    {
        // The root is part of the key, so two dialogs can use the same path, such as "Root",
        // without sharing an object.
        const auto found = nodes.find({root, path});
        if (found != nodes.end())
            return found->second;
        const size_t slash = path.rfind('/');
        // Parents are made by recursion and reused: after "Root/Tabs/Overview", asking for
        // "Root/Tabs/Transfer" adds only the last object. Without a slash, `npos + 1` wraps to 0,
        // so the whole path is the name and `root` the parent.
        KolviEngine::GameObject* parent = slash == std::string::npos ? root : Node(root, path.substr(0, slash));
        KolviEngine::GameObject* object = NewRectObject(path.substr(slash + 1).c_str(), parent);
        Place(object, 0, 0, 200, 60);
        nodes[{root, path}] = object;
        return object;
    }
    // Adds a component on each call, so use it once per path and read the widget later with `Get`.
    template<class T>
    sr::Ref<T> Widget(KolviEngine::GameObject* root, const char* path)
    {
        KolviEngine::GameObject* object = Node(root, path);
        // A graphic gets its renderer before the component itself is added.
        if constexpr (std::is_base_of_v<KolviEngine::UI::Graphic, T>)
            object->AddComponent<KolviEngine::CanvasRenderer>();
        sr::Ref<T> component = object->AddComponent<T>();
        if constexpr (std::is_same_v<T, KolviEngine::UI::Text>)
        {
            component->set_font(HallFont());
            component->set_fontSize(24);
        }
        return component;
    }
    template<class T>
    sr::Ref<T> Get(KolviEngine::GameObject* root, const char* path)
    {
        // A mistyped path makes a new bare object here instead of failing, and the missing
        // component shows up only in the result.
        return Node(root, path)->GetComponent<T>();
    }
    // The bank dialog's widgets under the object, as its prefab has them: the result box hidden,
    // the transfer modes one choice.
    void BuildBankDialog(KolviEngine::GameObject* dialog)
    {
        using namespace KolviEngine::UI;
        for (int tab = 0; tab < 4; ++tab)
        {
            Widget<Button>(dialog, Names::kBankTabs[tab]);
            Node(dialog, Names::kBankPages[tab]);
        }
        Widget<Button>(dialog, Names::kBankCloseButton);
        for (const char* path : {Names::kOverviewGoldText, Names::kOverviewBankText, Names::kAccessGoldText,
                                 Names::kAccessBankText, Names::kRecipientLabel, Names::kRecipientText,
                                 Names::kExchangeGoldText, Names::kExchangePointsText, Names::kResultGoldText,
                                 Names::kResultPointsText})
            Widget<KolviEngine::UI::Text>(dialog, path);
        for (const char* path : {Names::kDepositAmountInput, Names::kWithdrawAmountInput, Names::kWithdrawPasswordInput,
                                 Names::kOldPasswordInput, Names::kNewPasswordInput, Names::kRecipientInput,
                                 Names::kTransferAmountInput, Names::kTransferPasswordInput, Names::kExchangeAmountInput})
            Widget<InputField>(dialog, path);
        for (const char* path : {Names::kDepositButton, Names::kWithdrawButton, Names::kPasswordButton,
                                 Names::kTransferButton, Names::kExchangeButton, Names::kResultCloseButton})
            Widget<Button>(dialog, path);
        for (const char* path : Names::kAccessToggles)
            Widget<Toggle>(dialog, path);
        // Index 1 is the transfer page, already made by the tab loop; both mode toggles join the
        // group placed on it.
        const sr::Ref<ToggleGroup> modes = Node(dialog, Names::kBankPages[1])->AddComponent<ToggleGroup>();
        for (const char* path : {Names::kByIdToggle, Names::kByNicknameToggle})
            Widget<Toggle>(dialog, path)->set_group(modes);
        // The box already exists as the parent of its texts and close button, so this only hides
        // it.
        Node(dialog, Names::kResultBox)->SetActive(false);
    }
    // Types the text and ends the editing.
    static void Type(KolviEngine::UI::InputField* input, const std::u16string& text)
    {
        const sr::Ref<sr::String> typed = sr::String::New(text);
        input->set_text(typed.Get());
        // The panel takes amounts and passwords from the end-of-edit handlers, so setting the text
        // alone would leave its stored values unchanged.
        input->get_onEndEdit()->Invoke(typed);
    }
    static std::string TextOf(KolviEngine::UI::Text* text) { return text->get_text()->ToUtf8(); }
    static std::string TextOf(KolviEngine::UI::InputField* input) { return input->get_text()->ToUtf8(); }
    static std::string Utf8(const char16_t* text) { return sr::Utf16ToUtf8(text); }
    static const std::string& LastTip() { return TipPanel::Current().text; }
    static GameCore::IUserInfo* Me() { return GameCore::CurrentUser::get_Instance()->get_UserData().Get(); }
    size_t LinesContaining(std::string_view text) { return log.CountContaining(std::string(text)); }

    // Declared first, so it is built before the other members here and destroyed after them.
    GamePlatform::LogRecorder log{GamePlatform::LogLevel::Trace};
    Testing::EventLog events;
    sr::Ref<HallClient> hall;
    // Nothing here removes an entry, so ask only for paths under roots that still exist.
    std::map<std::pair<KolviEngine::GameObject*, std::string>, KolviEngine::GameObject*> nodes;
};
} // namespace GameHall::UI
