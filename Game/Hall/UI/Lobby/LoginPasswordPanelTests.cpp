// The login password dialog in the running engine against the scripted hall: the old password
// checked against the stored digest, the refusals before any request, the change and its result,
// and the result listener's life.
#include "Game/Hall/UI/Lobby/LoginPasswordPanel.h"

#include "Game/Hall/Services/HallView.h"
#include "Game/Hall/UI/Lobby/BankPanelTestFixture.h"
#include "Game/Platform/Runtime/SettingsStore.h"
#include "Host/ScriptRuntime/ClassLib/StringFormat.h"

namespace GameHall::UI
{
namespace
{
using namespace GameHall::Testing;
using KolviEngine::GameObject;
using KolviEngine::UI::Button;
using KolviEngine::UI::InputField;

std::u16string DigestOf(const char16_t* password)
{
    return sr::Utf8ToUtf16(GamePlatform::Md5HexGbk(password));
}

std::string ChangeHex(const char16_t* oldPassword, const char16_t* newPassword)
{
    return HexI32(BankUiTest::kUserId) + HexText("KolviHall", 24) + HexText(GamePlatform::Md5HexGbk(oldPassword), 80) +
           HexText(GamePlatform::Md5HexGbk(newPassword), 80);
}

class LoginPasswordPanelTest : public BankUiTest
{
protected:
    LoginPasswordPanelTest()
    {
        Me()->set_Credential(sr::String::New(DigestOf(u"old-pass")));
        for (const char* path : {Names::kLoginPasswordOldInput, Names::kLoginPasswordNewInput, Names::kLoginPasswordConfirmInput})
            Widget<InputField>(dialog, path);
        for (const char* path : {Names::kLoginPasswordCloseButton, Names::kLoginPasswordOkButton})
            Widget<Button>(dialog, path);
        Node(dialog, Names::kLoginPasswordRoot)->get_transform()->set_localScale(KolviEngine::Vector3::get_zero());
        dialog->SetActive(false);
        panel = dialog->AddComponent<LoginPasswordPanel>();
    }
    ~LoginPasswordPanelTest() override { GameHall::HallView::PopupOpen = false; }

    void Open()
    {
        dialog->SetActive(true);
        RunFrames(1);
    }
    InputField* Input(const char* path) { return Get<InputField>(dialog, path).Get(); }
    void Fill(const char16_t* old, const char16_t* fresh, const char16_t* confirm)
    {
        Type(Input(Names::kLoginPasswordOldInput), old);
        Type(Input(Names::kLoginPasswordNewInput), fresh);
        Type(Input(Names::kLoginPasswordConfirmInput), confirm);
    }
    void PressOk() { Click(Get<Button>(dialog, Names::kLoginPasswordOkButton).Get()); }
    static std::u16string StoredDigest() { return std::u16string(Me()->get_Credential()->View()); }
    float BodyScale() { return Node(dialog, Names::kLoginPasswordRoot)->get_transform()->get_localScale().x; }

    GameObject* dialog = NewRectObject("LoginPasswordPanel", canvas);
    sr::Ref<LoginPasswordPanel> panel;
};

TEST_F(LoginPasswordPanelTest, OpensAndClosesWithItsHalfSecondScaleAndThePopupFlag)
{
    Open();
    EXPECT_TRUE(GameHall::HallView::PopupOpen);
    RunSeconds(0.55f);
    EXPECT_FLOAT_EQ(BodyScale(), 1.0f);
    Click(Get<Button>(dialog, Names::kLoginPasswordCloseButton).Get());
    RunSeconds(0.25f);
    EXPECT_TRUE(dialog->get_activeSelf()) << "the scale-out runs first";
    RunSeconds(0.3f);
    EXPECT_FALSE(dialog->get_activeSelf());
    EXPECT_FLOAT_EQ(BodyScale(), 0.0f);
    EXPECT_FALSE(GameHall::HallView::PopupOpen);
}

TEST_F(LoginPasswordPanelTest, AWrongOldPasswordIsEmptiedWhenItsEditingEnds)
{
    Open();
    Type(Input(Names::kLoginPasswordOldInput), u"not-it");
    EXPECT_EQ(TextOf(Input(Names::kLoginPasswordOldInput)), "");
    EXPECT_EQ(LastTip(), Utf8(LoginPasswordPanel::kWrongOldPasswordTip));
    EXPECT_EQ(TipPanel::Current().seconds, 3.0f);
    EXPECT_TRUE(panel->oldPassword.empty());

    const int32_t shown = TipPanel::ShownCount();
    Type(Input(Names::kLoginPasswordOldInput), u"old-pass");
    EXPECT_EQ(TextOf(Input(Names::kLoginPasswordOldInput)), "old-pass");
    EXPECT_EQ(panel->oldPassword, u"old-pass");
    EXPECT_EQ(TipPanel::ShownCount(), shown) << "the right password shows no tip";
}

TEST_F(LoginPasswordPanelTest, EachRefusalShowsItsTipAndSendsNothing)
{
    const auto peer = ConnectHall({});
    Open();
    const std::string tooShort = sr::Utf16ToUtf8(sr::Format(LoginPasswordPanel::kTooShortFormat, 6)->View());
    EXPECT_NE(tooShort.find('6'), std::string::npos);
    const struct
    {
        const char16_t* old;
        const char16_t* fresh;
        const char16_t* confirm;
        std::string tip;
    } refusals[] = {
        {u"", u"", u"", Utf8(LoginPasswordPanel::kOldMissingTip)},
        {u"old-pass", u"", u"", Utf8(LoginPasswordPanel::kNewMissingTip)},
        {u"old-pass", u"abcdef", u"", Utf8(LoginPasswordPanel::kConfirmMissingTip)},
        {u"old-pass", u"abcde", u"abcde", tooShort},
        {u"old-pass", u"abcdef", u"abcdeg", Utf8(LoginPasswordPanel::kDifferTip)},
    };
    for (const auto& refusal : refusals)
    {
        panel->oldPassword = panel->newPassword = panel->confirmPassword = u"";
        Fill(refusal.old, refusal.fresh, refusal.confirm);
        PressOk();
        EXPECT_EQ(LastTip(), refusal.tip) << Utf8(refusal.fresh);
        EXPECT_FALSE(panel->waiting);
    }
    EXPECT_EQ(Finish(*peer), std::vector<std::string>{});
}

TEST_F(LoginPasswordPanelTest, AnUnlikeConfirmationShowsTheDifferTipWhenItsEditingEnds)
{
    Open();
    Type(Input(Names::kLoginPasswordNewInput), u"abcdef");
    Type(Input(Names::kLoginPasswordConfirmInput), u"abcdeX");
    EXPECT_EQ(LastTip(), Utf8(LoginPasswordPanel::kDifferTip));
    EXPECT_EQ(TextOf(Input(Names::kLoginPasswordConfirmInput)), "abcdeX") << "nothing is cleared";
}

TEST_F(LoginPasswordPanelTest, ASuccessfulChangeReplacesTheStoredDigestAndTheNewPasswordThenPasses)
{
    const auto peer = ConnectHall({Expect(115, 3, ChangeHex(u"old-pass", u"newpass")), Send({Message(115, 5, 0)})});
    Open();
    Fill(u"old-pass", u"newpass", u"newpass");
    PressOk();
    EXPECT_EQ(LastTip(), Utf8(LoginPasswordPanel::kWaitingTip));
    EXPECT_TRUE(TipPanel::Current().flag1) << "the busy icon";
    EXPECT_TRUE(panel->waiting);
    ASSERT_TRUE(PumpUntil([&] { return !panel->waiting; }));
    EXPECT_EQ(StoredDigest(), DigestOf(u"newpass"));
    EXPECT_EQ(LastTip(), Utf8(LoginPasswordPanel::kChangedTip));
    for (const char* path : {Names::kLoginPasswordOldInput, Names::kLoginPasswordNewInput, Names::kLoginPasswordConfirmInput})
        EXPECT_EQ(TextOf(Input(path)), "") << path;
    EXPECT_EQ(panel->newPassword, u"newpass") << "the last typed values stay";
    EXPECT_TRUE(panel->confirmPassword.empty());

    const int32_t shown = TipPanel::ShownCount();
    Type(Input(Names::kLoginPasswordOldInput), u"newpass");
    EXPECT_EQ(TextOf(Input(Names::kLoginPasswordOldInput)), "newpass");
    EXPECT_EQ(TipPanel::ShownCount(), shown) << "the new password passes the old-password check";
    EXPECT_EQ(Finish(*peer), std::vector<std::string>{"115/3"});
}

TEST_F(LoginPasswordPanelTest, ARefusedChangeShowsTheFailedTipAndKeepsTheDigest)
{
    const auto peer = ConnectHall({Expect(115, 3, ChangeHex(u"old-pass", u"newpass")), Send({Message(115, 6, 0)})});
    Open();
    Fill(u"old-pass", u"newpass", u"newpass");
    PressOk();
    ASSERT_TRUE(PumpUntil([&] { return !panel->waiting; }));
    EXPECT_EQ(StoredDigest(), DigestOf(u"old-pass"));
    EXPECT_EQ(LastTip(), Utf8(LoginPasswordPanel::kFailedTip));
    EXPECT_EQ(Finish(*peer), std::vector<std::string>{"115/3"});
}

TEST_F(LoginPasswordPanelTest, AStrayResultChangesNothingAndTheListenerGoesWithThePanel)
{
    Open();
    const int32_t shown = TipPanel::ShownCount();
    panel->newPassword = u"newpass";
    GameCore::EventDispatcher::PostEvent(sr::New<PasswordResultEvent>(true, sr::String::Empty()));
    events.Deliver();
    EXPECT_EQ(StoredDigest(), DigestOf(u"old-pass"));
    EXPECT_EQ(TipPanel::ShownCount(), shown);

    // Waiting when destroyed: a listener left behind would take the next result.
    panel->waiting = true;
    KolviEngine::Object::DestroyImmediate(dialog);
    GameCore::EventDispatcher::PostEvent(sr::New<PasswordResultEvent>(true, sr::String::Empty()));
    events.Deliver();
    EXPECT_EQ(StoredDigest(), DigestOf(u"old-pass"));
    EXPECT_EQ(TipPanel::ShownCount(), shown);
}
} // namespace
} // namespace GameHall::UI
