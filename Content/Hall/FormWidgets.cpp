/*
 * Builds each form widget as a parent object plus child objects for the parts it shows. The
 * parent's behaviour is described before its children are written, so it carries a link step that
 * finds them by path and stores them in the behaviour's fields. The paths in those steps must
 * therefore match the names given to AddGameObject further down. Each builder returns its widget's
 * path, under which a caller can refer to it or add children. Toggles also need the check sprite,
 * which AddFormArt adds separately.
 */
#include "Content/Hall/FormWidgets.h"

#include "UI/Controls/Dropdown.h"
#include "UI/Controls/InputField.h"
#include "UI/Controls/Toggle.h"
#include "UI/Graphics/Image.h"
#include "UI/Graphics/Text.h"

namespace HallContent
{
namespace
{
namespace ui = KolviEngine::UI;
using namespace UiContent;

constexpr int32_t kCheckSize = 24;

// A green square inset in a clear border.
DrawnTexture CheckTexture()
{
    DrawnTexture drawn{kCheckSize, kCheckSize, {}};
    for (int32_t y = 0; y < kCheckSize; ++y)
        for (int32_t x = 0; x < kCheckSize; ++x)
        {
            // Columns and rows 6 to 17 are green, a 12 by 12 square with 6 clear texels on each
            // side of the 24. The limits are fixed numbers, so changing kCheckSize alone would put
            // the square off centre.
            const bool inner = x >= 6 && x < 18 && y >= 6 && y < 18;
            drawn.texels.push_back(inner ? ColorRGBA32(90, 220, 120, 255) : ColorRGBA32(0, 0, 0, 0));
        }
    return drawn;
}
} // namespace

std::string AddInputField(UiSceneWriter& writer, const std::string& parent, const std::string& name, const char* hint,
                          const FieldLook& look, CentredRect rect, bool password)
{
    const std::string field = parent + "/" + name;
    // The graphics are the field's children, written after it: its link step names them.
    const UiBehaviour input = Behave<ui::InputField>(
        [password](ui::InputField& edit, UiWriting&) {
            if (password)
                edit.set_contentType(ui::InputFieldContentType::Password);
        },
        [field](ui::InputField& edit, UiWriting& writing) {
            UiWriting::StoreReference(edit, "m_TextComponent", writing.BehaviourOf<ui::Text>(field + "/Text"));
            UiWriting::StoreReference(edit, "m_Placeholder", writing.BehaviourOf<ui::Text>(field + "/Hint"));
        });
    writer.AddGameObject(name, parent, kWidget, {SpriteImage(look.panelSprite, true, look.frame), input}, Centred(rect));
    writer.AddGameObject("Hint", field, kWidget, {TextOf(hint, look.hintSize, look.hint)}, &Stretch);
    writer.AddGameObject("Text", field, kWidget, {TextOf("", look.textSize, look.ink)}, &Stretch);
    return field;
}

// Of the look only the sprite and the text size are read, so its frame tint and its hint and ink
// colours do not affect a drop-down. The caption is written as given, without a check against the
// options.
std::string AddDropdown(UiSceneWriter& writer, const std::string& parent, const std::string& name, const FieldLook& look,
                        const std::vector<std::string>& options, const std::string& caption, CentredRect box)
{
    const std::string path = parent + "/" + name;
    // The link step holds its own copies of the path and the options, so it does not rely on the
    // caller's vector when it runs.
    writer.AddGameObject(name, parent, kWidget,
                         {SpriteImage(look.panelSprite, true),
                          Behave<ui::Dropdown>(nullptr, [path, options](ui::Dropdown& dropdown, UiWriting& writing) {
                              UiWriting::StoreReference(dropdown, "m_Template", writing.RectTransformOf(path + "/Template"));
                              UiWriting::StoreReference(dropdown, "m_CaptionText", writing.BehaviourOf<ui::Text>(path + "/Label"));
                              // Spells out the whole chain of children written below; renaming or
                              // moving one of them means changing this path too.
                              UiWriting::StoreReference(dropdown, "m_ItemText", writing.BehaviourOf<ui::Text>(path + "/Template/Content/Item/Item Label"));
                              const auto texts = sr::New<sr::List<sr::Ref<sr::String>>>();
                              for (const std::string& option : options)
                                  texts->Add(sr::Ref<sr::String>(sr::Autorelease(sr::String::FromUtf8(option))));
                              dropdown.AddOptions(texts);
                          })},
                         Centred(box));
    writer.AddGameObject("Label", path, kWidget, {TextOf(caption, look.textSize)}, &Stretch);
    const float itemHeight = box.height;
    // With a box 40 high the list is 160 high and centred at -20 - 80 = -100, so its top edge
    // meets the box's bottom edge at -20.
    const std::string list = writer.AddGameObject("Template", path, kWidget, {ColouredImage(0.15f, 0.15f, 0.25f)},
                                                  CentredShown({0, -box.height / 2 - itemHeight * 2, box.width, itemHeight * 4}, false));
    // One item high, in the list's top row: with items of 40 the centre is at 60, so it spans 40
    // to 80, and 80 is half the list's height.
    const std::string content = writer.AddGameObject("Content", list, kRect, {}, Centred({0, itemHeight * 1.5f, box.width, itemHeight}));
    const std::string item = writer.AddGameObject("Item", content, kWidget, {ColouredImage(0.2f, 0.2f, 0.3f), Behave<ui::Toggle>()},
                                                  Centred({0, 0, box.width, itemHeight}));
    writer.AddGameObject("Item Label", item, kWidget, {TextOf("", look.textSize)}, &Stretch);
    return path;
}

// The label's offset is taken from centre to centre: a box 40 wide and a label 200 wide give 20 +
// 10 + 100 = 130, which leaves a gap of 10 between them.
std::string AddCheckToggle(UiSceneWriter& writer, const std::string& parent, const std::string& name, const char* label,
                           const ToggleLook& look, CentredRect box, float labelWidth, std::vector<UiBehaviour> more)
{
    const std::string toggle = parent + "/" + name;
    const UiBehaviour choice = Behave<ui::Toggle>(nullptr, [toggle](ui::Toggle& edit, UiWriting& writing) {
        UiWriting::StoreReference(edit, "m_Graphic", writing.BehaviourOf<ui::Image>(toggle + "/Check"));
    });
    // The box image and the toggle go in front, so the caller's behaviours follow them in the
    // order given.
    more.insert(more.begin(), {SpriteImage(look.panelSprite, true, look.box), choice});
    writer.AddGameObject(name, parent, kWidget, std::move(more), Centred(box));
    writer.AddGameObject("Check", toggle, kWidget, {SpriteImage(kCheckSprite)},
                         Centred({0, 0, box.width * 0.75f, box.height * 0.75f}));
    // Beside the box, on its right.
    writer.AddGameObject("Label", toggle, kWidget, {TextOf(label, look.labelSize, look.label)},
                         Centred({box.width / 2 + 10 + labelWidth / 2, 0, labelWidth, box.height}));
    return toggle;
}

void AddFormArt(UiSceneWriter& writer)
{
    writer.AddSprite(kCheckSprite, CheckTexture());
}
} // namespace HallContent
