#include "Content/Hall/LoginPrefabs.h"

#include <string>

#include "Content/Hall/FormWidgets.h"
#include "Content/Hall/PrefabPaths.h"
#include "Game/Hall/UI/HallUiNames.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Transform/Transform.h"
#include "UI/Controls/Button.h"
#include "UI/Graphics/Image.h"
#include "UI/Graphics/Text.h"

namespace HallContent
{
namespace
{
namespace ui = KolviEngine::UI;
namespace Names = GameHall::UI::Names;
using namespace UiContent;

struct LoginTexts
{
    const char* login = "登录";
    const char* guest = "游客登录";
    const char* toRegister = "注册";
    const char* weChat = "微信";
    const char* qq = "QQ";
    const char* back = "返回";
    const char* service = "客服";
    const char* account = "请输入帐号";
    const char* password = "请输入密码";
    const char* nickname = "请输入昵称";
    const char* referral = "推荐人编号";
    const char* remember = "记住密码";
    const char* repeat = "请再次输入密码";
    const char* phone = "请输入手机号码";
    const char* code = "请输入验证码";
    const char* getCode = "获取验证码";
    const char* doRegister = "立即注册";
};
constexpr LoginTexts kTexts;

class LoginWriter
{
public:
    LoginWriter(UiSceneWriter& writer, const LoginPanelArt& art, std::string root)
        : m_Writer(writer), m_Art(art), m_Root(std::move(root))
    {
    }

    std::string Group(const char* path, CentredRect rect)
    {
        return m_Writer.AddGameObject(LastPart(path), ParentOf(m_Root, path), kRect, {}, Centred(rect));
    }
    void Button(const char* path, const char* label, CentredRect rect, const KolviEngine::Color& tint)
    {
        const std::string button = m_Writer.AddGameObject(LastPart(path), ParentOf(m_Root, path), kWidget,
                                                          {SpriteImage(m_Art.panelSprite, true, tint), Behave<ui::Button>()},
                                                          Centred(rect));
        m_Writer.AddGameObject("Label", button, kWidget, {TextOf(label, 28)}, &Stretch);
    }
    // A framed input showing its hint until typed into; a password shows dots.
    void Input(const char* path, const char* hint, float y, bool password = false)
    {
        FieldLook look{m_Art.panelSprite};
        look.hintSize = 26;
        AddInputField(m_Writer, ParentOf(m_Root, path), LastPart(path), hint, look, {0, y, 520, 64}, password);
    }
    void Effect(const char* path)
    {
        m_Writer.AddGameObject(LastPart(path), ParentOf(m_Root, path), kWidget,
                               {SpriteImage(m_Art.panelSprite, true, ScriptColor(1.0f, 0.85f, 0.4f, 0.25f))},
                               Centred({0, 0, 640, 320}));
    }

private:
    UiSceneWriter& m_Writer;
    const LoginPanelArt& m_Art;
    std::string m_Root;
};
} // namespace

void AddLoginPanelPrefab(UiSceneWriter& writer, const LoginPanelArt& art)
{
    const std::string root = writer.AddGameObject(LastPart(Names::kLoginPanelPrefab), "", kRect, {}, &Stretch);
    LoginWriter login(writer, art, root);
    writer.AddGameObject(Names::kLoginRoot, root, kRect, {}, &Stretch);
    // The top and the bottom start out of sight; the fly-in brings them to 278 and -300.
    login.Group(Names::kLoginTop, {0, 700, 1440, 120});
    login.Button(Names::kLoginServiceButton, kTexts.service, {600, 0, 140, 64}, ScriptColor(0.9f, 0.9f, 0.9f));
    // The centre grows from nothing when the views are shown.
    writer.AddGameObject(LastPart(Names::kLoginCentre), ParentOf(root, Names::kLoginCentre), kRect, {},
                         [](Kolvi::GameObject& object) {
                             Stretch(object);
                             object.QueryTransform()->SetLocalScale(Vector3f(0, 0, 0));
                         });
    login.Group(Names::kLoginView, {0, 0, 700, 360});
    login.Effect(Names::kLoginViewEffect);
    login.Input(Names::kLoginAccountInput, kTexts.account, 80);
    login.Input(Names::kLoginPasswordInput, kTexts.password, 0, true);
    AddCheckToggle(writer, ParentOf(root, Names::kLoginRememberToggle), LastPart(Names::kLoginRememberToggle), kTexts.remember,
                   {art.panelSprite}, {-180, -80, 48, 48}, 160);
    login.Group(Names::kRegisterView, {0, 0, 700, 560});
    login.Effect(Names::kRegisterViewEffect);
    login.Input(Names::kRegisterAccountInput, kTexts.account, 240);
    login.Input(Names::kRegisterPasswordInput, kTexts.password, 170, true);
    login.Input(Names::kRegisterRepeatInput, kTexts.repeat, 100, true);
    login.Input(Names::kRegisterNicknameInput, kTexts.nickname, 30);
    login.Input(Names::kRegisterReferralInput, kTexts.referral, -40);
    login.Input(Names::kRegisterPhoneInput, kTexts.phone, -110);
    login.Input(Names::kRegisterCodeInput, kTexts.code, -180);
    // Beside the phone input; its label carries the code request's countdown.
    login.Button(Names::kRegisterGetCodeButton, kTexts.getCode, {370, -110, 180, 64}, ScriptColor(0.9f, 0.9f, 0.9f));
    login.Group(Names::kLoginBottom, {0, -600, 1440, 120});
    login.Group(Names::kLoginButtonBar, {0, 0, 1440, 120});
    const KolviEngine::Color green = ScriptColor(0.45f, 0.85f, 0.45f);
    const KolviEngine::Color plain = ScriptColor(0.9f, 0.9f, 0.9f);
    login.Button(Names::kLoginGuestButton, kTexts.guest, {-440, 0, 200, 72}, green);
    login.Button(Names::kLoginButton, kTexts.login, {-220, 0, 200, 72}, green);
    login.Button(Names::kLoginToRegisterButton, kTexts.toRegister, {0, 0, 200, 72}, plain);
    login.Button(Names::kLoginWeChatButton, kTexts.weChat, {220, 0, 200, 72}, ScriptColor(0.35f, 0.8f, 0.35f));
    login.Button(Names::kLoginQQButton, kTexts.qq, {440, 0, 200, 72}, ScriptColor(0.4f, 0.6f, 0.95f));
    login.Group(Names::kLoginRegisterBar, {0, 0, 1440, 120});
    login.Button(Names::kLoginBackButton, kTexts.back, {-120, 0, 200, 72}, plain);
    login.Button(Names::kRegisterButton, kTexts.doRegister, {120, 0, 200, 72}, green);
    writer.AddGameObject(Names::kLoginClickEffect, root, kWidget,
                         {SpriteImage(art.panelSprite, true, ScriptColor(1.0f, 1.0f, 0.6f, 0.5f))}, Centred({0, 0, 96, 96}));
    writer.AddGameObject(Names::kLoginVersionLabel, root, kWidget, {TextOf("", 22)}, Centred({-560, -380, 300, 40}));
}
} // namespace HallContent
