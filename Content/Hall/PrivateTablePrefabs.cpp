/*
 * Writes the private table popup through a small helper class that holds the root's path, so the
 * view functions can name children by their paths below it. Creating the helper writes the root
 * and the blocker; the choice, join and create views follow, and only the choice view is left
 * active. Inside a view, containers such as the slot group and the key pad are written before what
 * they hold, because each child is attached by its parent's path. Rectangles are measured from the
 * direct parent's centre.
 */
#include "Content/Hall/PrivateTablePrefabs.h"

#include <string>

#include "Content/Hall/PrefabPaths.h"
#include "Runtime/Core/GameObjects/GameObject.h"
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

const KolviEngine::Color kPrivateTableOkTint = ScriptColor(0.45f, 0.85f, 0.45f);
// The pad's digits, named and labelled by themselves.
constexpr const char* kPadDigits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};

// Clears only the object's own active flag. Children keep theirs, so activating a hidden view
// brings its widgets back, except those hidden on their own, such as the digit texts of the code
// slots.
void HideObject(Kolvi::GameObject& object)
{
    object.SetActive(false);
}

// The popup's children under its root, by their paths below it.
class PrivateTableWriter
{
public:
    // The root has to be written first, since the other methods build their parent paths from
    // m_Root. The blocker comes next, ahead of the views, and stretches over the whole popup.
    PrivateTableWriter(UiSceneWriter& writer, const PrivateTableArt& art) : m_Writer(writer), m_Art(art)
    {
        m_Root = m_Writer.AddGameObject(LastPart(kPrivateTablePrefab), "", kRect, {}, &Stretch);
        m_Writer.AddGameObject("Blocker", m_Root, kWidget, {SpriteImage(m_Art.blockerSprite)}, &Stretch);
    }

    // A framed view with its title; `shown` false writes it hidden.
    void View(const char* path, const char* title, CentredRect rect, bool shown)
    {
        // The frame must be written before its title, which is attached to it by path. The place
        // is set even for a hidden view, so that activating it later is enough to show it
        // properly.
        m_Writer.AddGameObject(LastPart(path), ParentOf(m_Root, path), kWidget, {SpriteImage(m_Art.panelSprite, true)},
                               [rect, shown](Kolvi::GameObject& object) {
                                   PlaceCentred(object, rect);
                                   if (!shown)
                                       HideObject(object);
                               });
        // The title's centre lies 50 below the top edge: a height of 440 gives y 170, and 700
        // gives 300. The corner close buttons use the same y as literal numbers, so a new view
        // height means changing those as well.
        Label(std::string(path) + "/Title", title, 34, {0, rect.height / 2 - 50, rect.width - 160, 56});
    }
    // The path runs from the popup's root, but the rectangle is relative to the direct parent. For
    // "Join/Title" the parent is root + "/Join", and the rectangle is measured from that view's
    // centre.
    void Label(const std::string& path, const char* text, int32_t size, CentredRect rect,
               const KolviEngine::Color& colour = ScriptColor(1, 1, 1))
    {
        m_Writer.AddGameObject(LastPart(path), ParentOf(m_Root, path), kWidget, {TextOf(text, size, colour)},
                               Centred(rect));
    }
    void Button(const std::string& path, const char* label, CentredRect rect, const KolviEngine::Color& tint = kPlainTint)
    {
        const std::string button = m_Writer.AddGameObject(LastPart(path), ParentOf(m_Root, path), kWidget,
                                                          {SpriteImage(m_Art.panelSprite, true, tint), Behave<ui::Button>()},
                                                          Centred(rect));
        m_Writer.AddGameObject("Label", button, kWidget, {TextOf(label, 28)}, &Stretch);
    }
    // A pad key: an image the panel's relay takes the taps of, with its digit.
    void Key(const std::string& path, const char* digit, CentredRect rect)
    {
        const std::string key = m_Writer.AddGameObject(LastPart(path), ParentOf(m_Root, path), kWidget,
                                                       {SpriteImage(m_Art.panelSprite, true, kPlainTint)}, Centred(rect));
        m_Writer.AddGameObject("Label", key, kWidget, {TextOf(digit, 34)}, &Stretch);
    }
    void Group(const char* path, CentredRect rect)
    {
        m_Writer.AddGameObject(LastPart(path), ParentOf(m_Root, path), kRect, {}, Centred(rect));
    }
    // A code slot: its frame and its digit text, the text written hidden until a digit is typed.
    void Slot(const std::string& path, CentredRect rect)
    {
        // Only the text is hidden, so an empty slot still shows its frame. kPrivateTableLookups
        // spells out "Join/Slots/0/Digit" as a literal, so the slot numbering and the text's name
        // must stay in step with it.
        const std::string slot = m_Writer.AddGameObject(LastPart(path), ParentOf(m_Root, path), kWidget,
                                                        {SpriteImage(m_Art.panelSprite, true, kPlainTint)},
                                                        Centred(rect));
        m_Writer.AddGameObject(PrivateTableNames::kPrivateTableCodeSlotText, slot, kWidget,
                               {TextOf("", 40)}, [](Kolvi::GameObject& object) {
                                   // Both calls are needed: this callback takes the place of
                                   // passing Stretch directly, so leaving that call out would
                                   // leave the text without its layout.
                                   Stretch(object);
                                   HideObject(object);
                               });
    }
    // The key field: framed, not interactable (the step buttons change it), its text a child.
    void KeyField(const char* path, CentredRect rect)
    {
        // The field's text object is added only after the field itself, so the reference cannot be
        // set directly. The second callback finds it by this full path instead, which must match
        // where the last statement puts "Text". The path is captured by value, so the callback
        // does not depend on this local.
        const std::string field = m_Root + "/" + path;
        const UiBehaviour input = Behave<ui::InputField>(
            [](ui::InputField& edit, UiWriting&) { edit.set_interactable(false); },
            [field](ui::InputField& edit, UiWriting& writing) {
                UiWriting::StoreReference(edit, "m_TextComponent", writing.BehaviourOf<ui::Text>(field + "/Text"));
            });
        const std::string object = m_Writer.AddGameObject(
            LastPart(path), ParentOf(m_Root, path), kWidget,
            {SpriteImage(m_Art.panelSprite, true, kPlainTint), input}, Centred(rect));
        m_Writer.AddGameObject("Text", object, kWidget, {TextOf("1", 34)}, &Stretch);
    }

private:
    UiSceneWriter& m_Writer;
    // Both the writer and the art are held by reference, so they must outlive this object.
    const PrivateTableArt& m_Art;
    std::string m_Root;
};

// The index alone ties a button's name to its label: 0 closes, 1 creates, 2 joins and 3 enters the
// room. Reordering the names array would put the labels on the wrong buttons without any compile
// error.
void AddChoiceView(PrivateTableWriter& popup)
{
    const char* const* buttons = PrivateTableNames::kPrivateTableChoiceButtons;
    popup.View(PrivateTableNames::kPrivateTableChoiceView, "私人牌桌", {0, 0, 720, 440}, true);
    popup.Button(buttons[0], "关闭", {300, 170, 80, 56});
    popup.Button(buttons[1], "创建牌桌", {0, 60, 360, 72}, kPrivateTableOkTint);
    popup.Button(buttons[2], "加入牌桌", {0, -30, 360, 72}, kPrivateTableOkTint);
    popup.Button(buttons[3], "进入房间", {0, -120, 360, 72});
}

void AddJoinView(PrivateTableWriter& popup)
{
    popup.View(PrivateTableNames::kPrivateTableJoinView, "输入牌桌号", {0, 0, 760, 700}, false);
    popup.Button(PrivateTableNames::kPrivateTableJoinCloseButton, "关闭", {320, 300, 80, 56});
    popup.Group(PrivateTableNames::kPrivateTableCodeSlots, {0, 200, 660, 90});
    const std::string slots = PrivateTableNames::kPrivateTableCodeSlots;
    // Slots are 110 apart and 90 wide, which leaves gaps of 20. Place 0 sits at -275 and place 5
    // at 275, so the row reaches 320 on either side, within the group's 330.
    for (int place = 0; place < 6; ++place)
        popup.Slot(slots + "/" + std::to_string(place), {-275.0f + 110.0f * place, 0, 90, 90});
    popup.Group(PrivateTableNames::kPrivateTableKeyPad, {0, -110, 600, 420});
    const std::string pad = PrivateTableNames::kPrivateTableKeyPad;
    // Three rows of 1 to 9, then 0 between backspace and confirm, as phones lay them out.
    constexpr float kColumns[] = {-200, 0, 200};
    // Keys 84 high in rows 100 apart leave gaps of 16, and the outer rows reach 192 of the pad's
    // half height of 210.
    constexpr float kRows[] = {150, 50, -50, -150};
    // Subtracting 1 makes the digit a zero-based cell. Digit 5 is cell 4, so column 1 and row 1,
    // at (0, 50); digit 9 is cell 8, at (200, -50).
    for (int digit = 1; digit <= 9; ++digit)
        popup.Key(pad + "/" + kPadDigits[digit], kPadDigits[digit],
                  {kColumns[(digit - 1) % 3], kRows[(digit - 1) / 3], 180, 84});
    // Backspace and confirm are real buttons, while the digits are plain images. Their names are
    // whole paths, so these offsets line up with the digits only while those paths lie under the
    // pad.
    popup.Button(PrivateTableNames::kPrivateTableBackspaceKey, "删除", {kColumns[0], kRows[3], 180, 84});
    popup.Key(pad + "/" + kPadDigits[0], kPadDigits[0], {kColumns[1], kRows[3], 180, 84});
    popup.Button(PrivateTableNames::kPrivateTableSubmitKey, "确定", {kColumns[2], kRows[3], 180, 84},
                 kPrivateTableOkTint);
}

// The two close buttons share one names array: entry 0 is the corner button and entry 1 the return
// button beside create. The step buttons and the key field sit in one row with gaps of 20: -150 to
// -70, -50 to 130, and 150 to 230.
void AddCreateView(PrivateTableWriter& popup)
{
    const std::string view = PrivateTableNames::kPrivateTableCreateView;
    popup.View(PrivateTableNames::kPrivateTableCreateView, "创建牌桌", {0, 0, 760, 520}, false);
    popup.Button(PrivateTableNames::kPrivateTableCreateCloseButtons[0], "关闭", {320, 210, 80, 56});
    popup.Label(view + "/KeyCaption", "局数", 28, {-250, 90, 160, 56});
    popup.Button(PrivateTableNames::kPrivateTablePreviousKeyButton, "<", {-110, 90, 80, 72});
    popup.KeyField(PrivateTableNames::kPrivateTableKeyField, {40, 90, 180, 72});
    popup.Button(PrivateTableNames::kPrivateTableNextKeyButton, ">", {190, 90, 80, 72});
    popup.Label(view + "/CostCaption", "消耗房卡", 28, {-200, 0, 200, 56});
    popup.Label(PrivateTableNames::kPrivateTableCostText, "0", 30, {60, 0, 240, 56}, ScriptColor(1, 0.85f, 0.3f));
    popup.Label(view + "/BalanceCaption", "剩余房卡", 28, {-200, -70, 200, 56});
    popup.Label(PrivateTableNames::kPrivateTableBalanceText, "0", 30, {60, -70, 240, 56});
    popup.Button(PrivateTableNames::kPrivateTableCreateCloseButtons[1], "返回", {-150, -180, 220, 72});
    popup.Button(PrivateTableNames::kPrivateTableCreateButton, "创建", {150, -180, 220, 72}, kPrivateTableOkTint);
}
} // namespace

// The helper is needed only while writing; what it produced stays with the writer after it goes
// out of scope.
void AddPrivateTablePrefab(UiSceneWriter& writer, const PrivateTableArt& art)
{
    PrivateTableWriter popup(writer, art);
    AddChoiceView(popup);
    AddJoinView(popup);
    AddCreateView(popup);
}
} // namespace HallContent
