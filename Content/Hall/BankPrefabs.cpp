#include "Content/Hall/BankPrefabs.h"

#include <algorithm>
#include <cmath>

#include "Content/Hall/FormWidgets.h"
#include "Content/Hall/PrefabPaths.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Scripting/Behaviours/UserBehaviour.h"
#include "UI/Controls/Button.h"
#include "UI/Controls/InputField.h"
#include "UI/Controls/Toggle.h"
#include "UI/Graphics/Image.h"
#include "UI/Graphics/Text.h"

namespace HallContent
{
namespace
{
namespace ui = KolviEngine::UI;
namespace Names = GameHall::UI::Names;
using namespace UiContent;

constexpr const char* kGemSprite = "HallBankGem";
constexpr int32_t kIconSize = 48;

// The dialog's fixed labels.
struct BankLabels
{
    const char* title = "银行";
    const char* tabs[4] = {"总览", "转账", "存取", "兑换"};
    const char* gold = "携带金币";
    const char* bank = "银行存款";
    const char* points = "积分";
    const char* byId = "按ID";
    const char* byNickname = "按昵称";
    const char* boxes[3] = {"存入", "取出", "修改密码"};
    const char* amountHint = "输入金额";
    const char* passwordHint = "输入银行密码";
    const char* oldPasswordHint = "原密码";
    const char* newPasswordHint = "新密码";
    const char* recipientHint = "输入收款人";
    const char* transfer = "转出";
    const char* exchange = "兑换";
    const char* swap = "切换";
    const char* close = "关闭";
    const char* result = "兑换成功";
    const char* exchangeTitle = "金币兑换";
};
constexpr BankLabels kLabels;

const KolviEngine::Color kGoldTint = ScriptColor(0.95f, 0.78f, 0.3f);
const KolviEngine::Color kFieldTint = ScriptColor(0.12f, 0.14f, 0.22f);
const KolviEngine::Color kClear = ScriptColor(1, 1, 1, 0);

// The script behaviour of the class on the written object of that path, as a stored reference.
template<class Behaviour>
sr::Ref<sr::Object> BehaviourAt(UiWriting& writing, const std::string& path)
{
    Kolvi::GameObject& object = *writing.objects.at(path);
    for (int32_t i = 0; i < object.GetComponentCount(); ++i)
        if (auto* behaviour = dynamic_cast<UserBehaviour*>(&object.GetComponentAtIndex(i)))
            if (sr::As<Behaviour>(static_cast<sr::Object*>(behaviour->GetInstance())))
                return UiSceneWriter::ReferenceTo<Behaviour>(behaviour->GetInstanceID(), behaviour);
    return nullptr;
}

// A diamond, lighter in its upper half: the points.
DrawnTexture GemTexture()
{
    DrawnTexture drawn{kIconSize, kIconSize, {}};
    const float centre = kIconSize * 0.5f;
    for (int32_t y = 0; y < kIconSize; ++y)
        for (int32_t x = 0; x < kIconSize; ++x)
        {
            const float reach = std::abs(x + 0.5f - centre) + std::abs(y + 0.5f - centre);
            const float inside = std::clamp(centre - 2 - reach, 0.0f, 1.0f);
            drawn.texels.push_back(y >= centre ? ColorRGBA32(170, 120, 255, uint8_t(255 * inside))
                                               : ColorRGBA32(110, 60, 210, uint8_t(255 * inside)));
        }
    return drawn;
}

class PrefabWriting
{
public:
    PrefabWriting(UiSceneWriter& writer, const BankPrefabArt& art, const std::string& root)
        : m_Writer(writer), m_Art(art), m_Root(root)
    {
    }

    std::string Add(const std::string& path, std::vector<std::string> components, std::vector<UiBehaviour> behaviours,
                       std::function<void(Kolvi::GameObject&)> place)
    {
        return m_Writer.AddGameObject(LastPart(path), ParentOf(m_Root, path), std::move(components),
                                      std::move(behaviours), std::move(place));
    }
    void Rect(const std::string& path, CentredRect rect) { Add(path, kRect, {}, Centred(rect)); }
    void Label(const std::string& path, const char* text, CentredRect rect, int32_t size = 26)
    {
        Add(path, kWidget, {TextOf(text, size)}, Centred(rect));
    }
    void Icon(const std::string& path, const char* sprite, CentredRect rect)
    {
        Add(path, kWidget, {SpriteImage(sprite)}, Centred(rect));
    }
    void Button(const std::string& path, const char* label, CentredRect rect, const KolviEngine::Color& tint)
    {
        const std::string button =
            Add(path, kWidget, {SpriteImage(m_Art.panelSprite, true, tint), Behave<ui::Button>()}, Centred(rect));
        m_Writer.AddGameObject("Label", button, kWidget, {TextOf(label, 26)}, &Stretch);
    }
    // A field over the panel art. What it links is written before it, beside it (a stored
    // reference to a behaviour written later is lost): its frame, hint and text; the field itself
    // is a clear image over them that takes the touches.
    void Input(const std::string& path, const char* hint, CentredRect rect, bool password = false)
    {
        const std::string parent = ParentOf(m_Root, path);
        const std::string name = LastPart(path);
        m_Writer.AddGameObject(name + "Frame", parent, kWidget, {SpriteImage(m_Art.panelSprite, true, kFieldTint)},
                               Centred(rect));
        const std::string placeholder = m_Writer.AddGameObject(
            name + "Placeholder", parent, kWidget, {TextOf(hint, 22, ScriptColor(0.6f, 0.6f, 0.65f))}, Centred(rect));
        const std::string text = m_Writer.AddGameObject(name + "Text", parent, kWidget, {TextOf("", 24)}, Centred(rect));
        const UiBehaviour field = Behave<ui::InputField>([password, placeholder, text](ui::InputField& input, UiWriting& writing) {
            if (password)
                input.set_contentType(ui::InputFieldContentType::Password);
            UiWriting::StoreReference(input, "m_TextComponent", BehaviourAt<ui::Text>(writing, text));
            UiWriting::StoreReference(input, "m_Placeholder", BehaviourAt<ui::Text>(writing, placeholder));
        });
        Add(path, kWidget, {SpriteImage(m_Art.panelSprite, true, kClear), field}, Centred(rect));
    }
    // A toggle of a group (the component on `groupPath`): its box and check mark written before
    // it, beside it; the toggle is a clear image over them with its label.
    void Toggle(const std::string& path, const std::string& groupPath, const char* label, CentredRect rect)
    {
        const std::string parent = ParentOf(m_Root, path);
        const std::string name = LastPart(path);
        const CentredRect box{rect.x - rect.width / 2 + 20, rect.y, 36, 36};
        m_Writer.AddGameObject(name + "Box", parent, kWidget, {SpriteImage(m_Art.panelSprite, true, kFieldTint)}, Centred(box));
        const std::string check = m_Writer.AddGameObject(name + "Check", parent, kWidget, {SpriteImage(kCheckSprite)},
                                                         Centred({box.x, box.y, 30, 30}));
        const std::string group = m_Root + "/" + groupPath;
        const UiBehaviour toggle = Behave<ui::Toggle>([check, group](ui::Toggle& choice, UiWriting& writing) {
            UiWriting::StoreReference(choice, "m_Graphic", BehaviourAt<ui::Image>(writing, check));
            UiWriting::StoreReference(choice, "m_Group", BehaviourAt<ui::ToggleGroup>(writing, group));
        });
        const std::string object = Add(path, kWidget, {SpriteImage(m_Art.panelSprite, true, kClear), toggle}, Centred(rect));
        m_Writer.AddGameObject("Label", object, kWidget, {TextOf(label, 24)}, Centred({20, 0, rect.width - 40, rect.height}));
    }
    // A container shown only when its behaviour says so.
    void Hidden(const std::string& path, std::vector<UiBehaviour> image, CentredRect rect)
    {
        Add(path, image.empty() ? kRect : kWidget, std::move(image), [rect](Kolvi::GameObject& object) {
            PlaceCentred(object, rect);
            object.SetActive(false);
        });
    }
    void Group(const std::string& path, CentredRect rect) { Add(path, kRect, {Behave<ui::ToggleGroup>()}, Centred(rect)); }
    // The path below the prefab's root, for a page's own children.
    static std::string Under(const char* page, const char* child) { return std::string(page) + "/" + child; }

private:
    UiSceneWriter& m_Writer;
    const BankPrefabArt& m_Art;
    std::string m_Root;
};

std::string AddDialogFrame(UiSceneWriter& writer, const BankPrefabArt& art, const char* prefab, const char* body,
                           CentredRect bodyRect)
{
    const std::string root = writer.AddGameObject(LastPart(prefab), "", kRect, {}, &Stretch);
    writer.AddGameObject("Blocker", root, kWidget, {SpriteImage(art.blockerSprite)}, &Stretch);
    writer.AddGameObject(body, root, kWidget, {SpriteImage(art.panelSprite, true)}, Centred(bodyRect));
    return root;
}

void AddBankPanelPrefab(UiSceneWriter& writer, const BankPrefabArt& art)
{
    const std::string root = AddDialogFrame(writer, art, Names::kBankPanelPrefab, Names::kBankRoot, {0, 0, 1100, 660});
    PrefabWriting w(writer, art, root);
    w.Label("Root/Title", kLabels.title, {0, 290, 400, 56}, 34);
    w.Button(Names::kBankCloseButton, kLabels.close, {480, 290, 110, 52}, kPlainTint);
    w.Rect("Root/Tabs", {0, 220, 1040, 64});
    for (int tab = 0; tab < 4; ++tab)
        w.Button(Names::kBankTabs[tab], kLabels.tabs[tab], {-390.0f + 260 * tab, 0, 240, 60}, kGoldTint);
    w.Rect("Root/Pages", {0, -60, 1040, 480});

    // The overview: each balance beside its icon and caption.
    w.Rect(Names::kBankPages[0], {0, 0, 1040, 480});
    w.Icon(PrefabWriting::Under(Names::kBankPages[0], "GoldIcon"), kCoinSprite, {-300, 60, 64, 64});
    w.Label(PrefabWriting::Under(Names::kBankPages[0], "GoldCaption"), kLabels.gold, {-120, 60, 240, 48});
    w.Label(Names::kOverviewGoldText, "0", {180, 60, 360, 48}, 32);
    w.Icon(PrefabWriting::Under(Names::kBankPages[0], "BankIcon"), kCoinSprite, {-300, -60, 64, 64});
    w.Label(PrefabWriting::Under(Names::kBankPages[0], "BankCaption"), kLabels.bank, {-120, -60, 240, 48});
    w.Label(Names::kOverviewBankText, "0", {180, -60, 360, 48}, 32);

    // The transfer page: the mode, the recipient, the amount and the password.
    const char* transfer = Names::kBankPages[1];
    w.Group(transfer, {0, 0, 1040, 480});
    w.Toggle(Names::kByIdToggle, transfer, kLabels.byId, {-200, 170, 200, 48});
    w.Toggle(Names::kByNicknameToggle, transfer, kLabels.byNickname, {60, 170, 200, 48});
    w.Label(Names::kRecipientLabel, "", {-330, 90, 220, 48});
    w.Input(Names::kRecipientInput, kLabels.recipientHint, {40, 90, 440, 56});
    w.Label(Names::kRecipientText, "", {40, 30, 440, 44});
    w.Input(Names::kTransferAmountInput, kLabels.amountHint, {40, -40, 440, 56});
    w.Input(Names::kTransferPasswordInput, kLabels.passwordHint, {40, -110, 440, 56}, true);
    w.Button(Names::kTransferButton, kLabels.transfer, {0, -190, 220, 60}, kGoldTint);

    // The access page: its balances, the three toggles and their boxes, each shown by its toggle.
    const char* access = Names::kBankPages[2];
    w.Rect(access, {0, 0, 1040, 480});
    w.Label(PrefabWriting::Under(access, "GoldCaption"), kLabels.gold, {-380, 170, 200, 44});
    w.Label(Names::kAccessGoldText, "0", {-170, 170, 240, 44});
    w.Label(PrefabWriting::Under(access, "BankCaption"), kLabels.bank, {120, 170, 200, 44});
    w.Label(Names::kAccessBankText, "0", {330, 170, 240, 44});
    w.Group(PrefabWriting::Under(access, "Toggles"), {0, 100, 1040, 56});
    for (int box = 0; box < 3; ++box)
        w.Toggle(Names::kAccessToggles[box], PrefabWriting::Under(access, "Toggles"), kLabels.boxes[box],
                 {-300.0f + 300 * box, 0, 240, 48});
    w.Hidden(Names::kDepositBox, {}, {0, -60, 800, 260});
    w.Input(Names::kDepositAmountInput, kLabels.amountHint, {0, 40, 440, 56});
    w.Button(Names::kDepositButton, kLabels.boxes[0], {0, -60, 220, 60}, kGoldTint);
    w.Hidden(Names::kWithdrawBox, {}, {0, -60, 800, 260});
    w.Input(Names::kWithdrawAmountInput, kLabels.amountHint, {0, 70, 440, 56});
    w.Input(Names::kWithdrawPasswordInput, kLabels.passwordHint, {0, 0, 440, 56}, true);
    w.Button(Names::kWithdrawButton, kLabels.boxes[1], {0, -80, 220, 60}, kGoldTint);
    w.Hidden(Names::kPasswordBox, {}, {0, -60, 800, 260});
    w.Input(Names::kOldPasswordInput, kLabels.oldPasswordHint, {0, 70, 440, 56}, true);
    w.Input(Names::kNewPasswordInput, kLabels.newPasswordHint, {0, 0, 440, 56}, true);
    w.Button(Names::kPasswordButton, kLabels.boxes[2], {0, -80, 220, 60}, kGoldTint);

    // The exchange page and its result box, hidden until a result.
    const char* exchange = Names::kBankPages[3];
    w.Rect(exchange, {0, 0, 1040, 480});
    w.Icon(PrefabWriting::Under(exchange, "GoldIcon"), kCoinSprite, {-300, 150, 56, 56});
    w.Label(Names::kExchangeGoldText, "0", {-120, 150, 260, 44});
    w.Icon(PrefabWriting::Under(exchange, "PointsIcon"), kGemSprite, {120, 150, 56, 56});
    w.Label(Names::kExchangePointsText, "0", {300, 150, 260, 44});
    w.Input(Names::kExchangeAmountInput, kLabels.amountHint, {0, 40, 440, 56});
    w.Button(Names::kExchangeButton, kLabels.exchange, {0, -50, 220, 60}, kGoldTint);
    w.Hidden(Names::kResultBox, {SpriteImage(art.panelSprite, true)}, {0, -40, 600, 300});
    w.Label(PrefabWriting::Under(Names::kResultBox, "Title"), kLabels.result, {0, 100, 400, 48}, 30);
    w.Label(Names::kResultGoldText, "0", {0, 30, 400, 44});
    w.Label(Names::kResultPointsText, "0", {0, -30, 400, 44});
    w.Button(Names::kResultCloseButton, kLabels.close, {0, -100, 160, 56}, kPlainTint);
}

void AddGoldExchangePrefab(UiSceneWriter& writer, const BankPrefabArt& art)
{
    const std::string root =
        AddDialogFrame(writer, art, Names::kGoldExchangePanelPrefab, Names::kExchangeRoot, {0, 0, 760, 460});
    PrefabWriting w(writer, art, root);
    w.Label("Root/Title", kLabels.exchangeTitle, {0, 190, 400, 56}, 34);
    w.Label(Names::kExchangePanelGoldText, "0", {-180, 110, 260, 44});
    w.Label(Names::kExchangePanelPointsText, "0", {180, 110, 260, 44});
    // The source currency left, the target right; the swap exchanges the two sprites.
    w.Icon(Names::kExchangeFromIcon, kCoinSprite, {-180, 30, 72, 72});
    w.Icon(Names::kExchangeToIcon, kGemSprite, {180, 30, 72, 72});
    w.Button(Names::kExchangeSwapButton, kLabels.swap, {0, 30, 140, 56}, kPlainTint);
    w.Input(Names::kExchangePanelAmountInput, kLabels.amountHint, {0, -60, 440, 56});
    w.Button(Names::kExchangeSendButton, kLabels.exchange, {-120, -150, 200, 60}, kGoldTint);
    w.Button(Names::kExchangeCloseButton, kLabels.close, {120, -150, 200, 60}, kPlainTint);
}
} // namespace

std::vector<const sr::ClassInfo*> BankPrefabScripts()
{
    return {&ui::InputField::Class(), &ui::Toggle::Class(), &ui::ToggleGroup::Class()};
}

void AddBankArt(UiSceneWriter& writer)
{
    writer.AddSprite(kGemSprite, GemTexture());
}

void AddBankPrefabs(UiSceneWriter& writer, const BankPrefabArt& art)
{
    AddBankPanelPrefab(writer, art);
    AddGoldExchangePrefab(writer, art);
}
} // namespace HallContent
