#include "Content/Hall/AccountPrefabs.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Content/Hall/FormWidgets.h"
#include "Content/Hall/PrefabPaths.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Transform/Transform.h"
#include "UI/Controls/Button.h"
#include "UI/Graphics/Image.h"
#include "UI/Graphics/Text.h"
#include "UI/Layout/GridLayoutGroup.h"

namespace HallContent
{
namespace
{
namespace ui = KolviEngine::UI;
using namespace UiContent;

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
    void Picture(const char* path, CentredRect rect, const KolviEngine::Color& tint)
    {
        m_Writer.AddGameObject(LastPart(path), ParentOf(m_Root, path), kWidget, {SpriteImage(m_Art.panelSprite, true, tint)},
                               Centred(rect));
    }
    void Area(const char* path, CentredRect rect, std::vector<UiBehaviour> behaviours = {})
    {
        m_Writer.AddGameObject(LastPart(path), ParentOf(m_Root, path), kRect, std::move(behaviours), Centred(rect));
    }
    // A framed field with its hint and its text as children; a password field shows dots.
    void Input(const char* path, const char* hint, CentredRect rect, bool password)
    {
        AddInputField(m_Writer, ParentOf(m_Root, path), LastPart(path), hint, {m_Art.panelSprite}, rect, password);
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
// The window over the avatar area (left), the info area (right) and the grid of built-in avatars
// (bottom), which lays out the copies the panel makes of its hidden template.
void AddPersonalPanel(UiSceneWriter& writer, const AccountPrefabArt& art)
{
    AccountWriter popup(writer, art, AccountNames::kPersonalPanelPrefab);
    popup.Body(AccountNames::kPersonalRoot, {0, 0, 1100, 700});
    popup.Label(std::string(AccountNames::kPersonalRoot) + "/Title", "个人信息", 32, {0, 310, 500, 60});
    popup.Area("Window/AvatarArea", {-350, 130, 300, 300});
    popup.Picture(AccountNames::kPersonalAvatarImage, {0, 30, 180, 180}, kPlainTint);
    popup.Label(AccountNames::kPersonalIdText, "", 26, {0, -100, 280, 40});
    popup.Area("Window/Info", {150, 130, 700, 300});
    const char* texts[] = {AccountNames::kPersonalAccountText, AccountNames::kPersonalNickText,
                           AccountNames::kPersonalGenderText, AccountNames::kPersonalGoldText,
                           AccountNames::kPersonalBalanceText, AccountNames::kPersonalPhoneText};
    for (size_t i = 0; i < std::size(texts); ++i)
        popup.Label(texts[i], "", 26, {-120, 125 - 50 * float(i), 420, 40});
    popup.Button(AccountNames::kPersonalPhotoButton, "上传照片", {230, 100, 200, 56}, kAccountOkTint);
    // Bind and unbind share the place: one shows at a time.
    popup.Button(AccountNames::kPersonalBindButton, "绑定手机", {230, -125, 200, 56}, kAccountOkTint);
    popup.Button(AccountNames::kPersonalUnbindButton, "解除绑定", {230, -125, 200, 56}, kPlainTint);
    popup.Button(AccountNames::kPersonalCloseButton, "关闭", {500, 310, 80, 56}, kPlainTint);
    popup.Button(AccountNames::kPersonalPasswordButton, "修改密码", {-350, -40, 200, 56}, kPlainTint);
    popup.Area(AccountNames::kPersonalAvatarGrid, {0, -200, 1000, 240},
               {Behave<ui::GridLayoutGroup>([](ui::GridLayoutGroup& grid, UiWriting&) {
                   grid.set_cellSize(KolviEngine::Vector2(100, 100));
                   grid.set_spacing(KolviEngine::Vector2(20, 20));
                   grid.set_constraint(ui::GridLayoutGroup::Constraint::FixedColumnCount);
                   grid.set_constraintCount(AccountNames::kPersonalAvatarCount / 2);
                   grid.set_childAlignment(KolviEngine::TextAnchor::MiddleCenter);
               })});
    popup.Picture(AccountNames::kPersonalAvatarTemplate, {0, 0, 100, 100}, kPlainTint);
}
} // namespace

UiContent::DrawnTexture DefaultPortraitTexture(bool flagged)
{
    const ColorRGBA32 fill = flagged ? ColorRGBA32(200, 160, 60, 255) : ColorRGBA32(90, 105, 130, 255);
    const ColorRGBA32 figure(235, 235, 240, 255);
    UiContent::DrawnTexture drawn{kAvatarTextureSize, kAvatarTextureSize, {}};
    const float size = float(kAvatarTextureSize), centre = size * 0.5f;
    for (int32_t y = 0; y < kAvatarTextureSize; ++y)
        for (int32_t x = 0; x < kAvatarTextureSize; ++x)
        {
            const float px = float(x) + 0.5f, py = float(y) + 0.5f;
            // Rows run bottom up: the head above the centre, the shoulders below it.
            const bool head = std::hypot(px - centre, py - size * 0.6f) < size * 0.17f;
            const bool shoulders = py < size * 0.4f && std::hypot((px - centre) * 0.8f, py - size * 0.12f) < size * 0.3f;
            ColorRGBA32 texel = head || shoulders ? figure : fill;
            texel.a = uint8_t(std::lround(255.0f * std::clamp(centre - std::hypot(px - centre, py - centre), 0.0f, 1.0f)));
            drawn.texels.push_back(texel);
        }
    return drawn;
}

UiContent::DrawnTexture AvatarTexture(int32_t index)
{
    // Digits 0 to 9 in a 3 x 5 grid, rows top down, the high bit the left column.
    static constexpr uint8_t kDigits[10][5] = {{7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7},
                                               {5, 5, 7, 1, 1}, {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 1, 1},
                                               {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7}};
    constexpr int32_t kCell = 6;
    const std::string number = std::to_string(std::clamp(index, 0, 99));
    // The hue turns by a twelfth from avatar to avatar.
    const float hue = float(index % 12) / 12.0f;
    const auto channel = [hue](float offset) {
        const float turn = std::fmod(hue + offset, 1.0f);
        return uint8_t(std::lround(60 + 170 * std::clamp(std::fabs(turn * 6 - 3) - 1, 0.0f, 1.0f)));
    };
    const ColorRGBA32 fill(channel(0), channel(2.0f / 3), channel(1.0f / 3), 255);
    const ColorRGBA32 ink(255, 255, 255, 255);
    UiContent::DrawnTexture drawn{kAvatarTextureSize, kAvatarTextureSize, {}};
    const float centre = float(kAvatarTextureSize) * 0.5f;
    const int32_t textWidth = int32_t(number.size()) * 4 * kCell - kCell;
    const int32_t left = (kAvatarTextureSize - textWidth) / 2, bottom = (kAvatarTextureSize - 5 * kCell) / 2;
    for (int32_t y = 0; y < kAvatarTextureSize; ++y)
        for (int32_t x = 0; x < kAvatarTextureSize; ++x)
        {
            const float distance = std::hypot(float(x) + 0.5f - centre, float(y) + 0.5f - centre);
            ColorRGBA32 texel = fill;
            // Texel rows run bottom up; the digit rows top down.
            const int32_t column = (x - left) / kCell, row = 4 - (y - bottom) / kCell;
            if (x >= left && x < left + textWidth && y >= bottom && y < bottom + 5 * kCell && column % 4 != 3)
            {
                const int32_t digit = number[size_t(column / 4)] - '0';
                if (kDigits[digit][row] & (4 >> (column % 4)))
                    texel = ink;
            }
            texel.a = uint8_t(std::lround(255.0f * std::clamp(centre - distance, 0.0f, 1.0f)));
            drawn.texels.push_back(texel);
        }
    return drawn;
}

std::vector<const sr::ClassInfo*> AccountPrefabScripts()
{
    return {&ui::GridLayoutGroup::Class()};
}

void AddAccountPrefabs(UiSceneWriter& writer, const AccountPrefabArt& art)
{
    AddLoginPasswordPanel(writer, art);
    AddBindPhonePanel(writer, art);
    AddPersonalPanel(writer, art);
}
} // namespace HallContent
