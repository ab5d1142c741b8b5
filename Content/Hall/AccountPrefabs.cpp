#include "Content/Hall/AccountPrefabs.h"

#include <string>

#include "Content/Hall/PrefabPaths.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Transform/Transform.h"
#include "UI/Controls/Button.h"
#include "UI/Controls/InputField.h"
#include "UI/Graphics/Image.h"
#include "UI/Graphics/Text.h"

namespace HallContent
{
namespace
{
namespace ui = KolviEngine::UI;
using namespace UiContent;

const KolviEngine::Color kAccountFieldTint = ScriptColor(0.95f, 0.95f, 0.95f);
const KolviEngine::Color kAccountHintTint = ScriptColor(0.45f, 0.45f, 0.5f);
const KolviEngine::Color kAccountInkTint = ScriptColor(0.1f, 0.1f, 0.15f);
const KolviEngine::Color kAccountOkTint = ScriptColor(0.45f, 0.85f, 0.45f);

// The children of one popup under its root, by their paths below it.
class AccountWriter
{
public:
    AccountWriter(UiSceneWriter& writer, const AccountPrefabArt& art, const char* prefab) : m_Writer(writer), m_Art(art)
    {
        m_Root = m_Writer.AddGameObject(LastPart(prefab), "", kRect, {}, &Stretch);
        m_Writer.AddGameObject("Blocker", m_Root, kWidget, {SpriteImage(m_Art.blockerSprite)}, &Stretch);
    }

    // The body the panel scales in and out; written at scale zero.
    void Body(const char* path, CentredRect rect)
    {
        m_Writer.AddGameObject(LastPart(path), ParentOf(m_Root, path), kWidget, {SpriteImage(m_Art.panelSprite, true)},
                               [rect](Kolvi::GameObject& object) {
                                   PlaceCentred(object, rect);
                                   object.QueryTransform()->SetLocalScale(Vector3f(0, 0, 0));
                               });
    }
    void Label(const std::string& path, const char* text, int32_t size, CentredRect rect)
    {
        m_Writer.AddGameObject(LastPart(path), ParentOf(m_Root, path), kWidget, {TextOf(text, size)}, Centred(rect));
    }
    void Button(const char* path, const char* label, CentredRect rect, const KolviEngine::Color& tint)
    {
        const std::string button = m_Writer.AddGameObject(LastPart(path), ParentOf(m_Root, path), kWidget,
                                                          {SpriteImage(m_Art.panelSprite, true, tint), Behave<ui::Button>()},
                                                          Centred(rect));
        m_Writer.AddGameObject("Label", button, kWidget, {TextOf(label, 26)}, &Stretch);
    }
    // A framed field with its hint and its text as children; a password field shows dots.
    void Input(const char* path, const char* hint, CentredRect rect, bool password)
    {
        const std::string field = m_Root + "/" + path;
        const UiBehaviour input = Behave<ui::InputField>(
            [password](ui::InputField& edit, UiWriting&) {
                if (password)
                    edit.set_contentType(ui::InputFieldContentType::Password);
            },
            [field](ui::InputField& edit, UiWriting& writing) {
                UiWriting::StoreReference(edit, "m_TextComponent", writing.BehaviourOf<ui::Text>(field + "/Text"));
                UiWriting::StoreReference(edit, "m_Placeholder", writing.BehaviourOf<ui::Text>(field + "/Hint"));
            });
        const std::string object = m_Writer.AddGameObject(LastPart(path), ParentOf(m_Root, path), kWidget,
                                                          {SpriteImage(m_Art.panelSprite, true, kAccountFieldTint), input},
                                                          Centred(rect));
        m_Writer.AddGameObject("Hint", object, kWidget, {TextOf(hint, 24, kAccountHintTint)}, &Stretch);
        m_Writer.AddGameObject("Text", object, kWidget, {TextOf("", 26, kAccountInkTint)}, &Stretch);
    }

private:
    UiSceneWriter& m_Writer;
    const AccountPrefabArt& m_Art;
    std::string m_Root;
};

void AddLoginPasswordPanel(UiSceneWriter& writer, const AccountPrefabArt& art)
{
    AccountWriter popup(writer, art, AccountNames::kLoginPasswordPanelPrefab);
    popup.Body(AccountNames::kLoginPasswordRoot, {0, 0, 760, 520});
    popup.Label(std::string(AccountNames::kLoginPasswordRoot) + "/Title", "修改登录密码", 32, {0, 200, 500, 60});
    popup.Input(AccountNames::kLoginPasswordOldInput, "请输入原密码", {0, 100, 520, 64}, true);
    popup.Input(AccountNames::kLoginPasswordNewInput, "请输入新密码", {0, 20, 520, 64}, true);
    popup.Input(AccountNames::kLoginPasswordConfirmInput, "请再次输入新密码", {0, -60, 520, 64}, true);
    popup.Button(AccountNames::kLoginPasswordCloseButton, "关闭", {330, 210, 80, 56}, kPlainTint);
    popup.Button(AccountNames::kLoginPasswordOkButton, "确定", {0, -180, 240, 64}, kAccountOkTint);
}
void AddBindPhonePanel(UiSceneWriter& writer, const AccountPrefabArt& art)
{
    AccountWriter popup(writer, art, AccountNames::kBindPhonePanelPrefab);
    popup.Body(AccountNames::kBindPhoneWindow, {0, 0, 760, 480});
    popup.Label(std::string(AccountNames::kBindPhoneWindow) + "/Title", "绑定手机", 32, {0, 180, 500, 60});
    popup.Input(AccountNames::kBindPhoneNumberInput, "请输入手机号码", {-90, 70, 420, 64}, false);
    // The label is the countdown's.
    popup.Button(AccountNames::kBindPhoneSendButton, "获取验证码", {220, 70, 180, 64}, kPlainTint);
    popup.Input(AccountNames::kBindPhoneCodeInput, "请输入验证码", {0, -20, 600, 64}, false);
    popup.Button(AccountNames::kBindPhoneBindButton, "绑定", {0, -150, 240, 64}, kAccountOkTint);
    popup.Button(AccountNames::kBindPhoneCloseButton, "关闭", {330, 190, 80, 56}, kPlainTint);
}
} // namespace

void AddAccountPrefabs(UiSceneWriter& writer, const AccountPrefabArt& art)
{
    AddLoginPasswordPanel(writer, art);
    AddBindPhonePanel(writer, art);
}
} // namespace HallContent
