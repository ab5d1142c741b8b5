#pragma once
// The hall's form widgets as the content writer makes them: an input field with the text and
// hint graphics it types into, a toggle with the check mark that shows its state, and a drop-down
// with its caption and list template. Every prefab writer that needs one uses these, so no field,
// toggle or drop-down lacks its graphics.
#include <string>
#include <vector>

#include "Content/Demo/UiSceneWriter.h"

namespace HallContent
{
// The check mark's sprite, in the built-in resources beside the panel sprite.
inline constexpr const char* kCheckSprite = "HallCheck";

// How a field looks: its frame (the panel sprite, sliced, tinted), its hint's and its text's
// sizes and colours. Over the dark panel the hint is a light grey and the text near white, both
// legible (a contrast of at least 4.5:1).
struct FieldLook
{
    const char* panelSprite;
    KolviEngine::Color frame = UiContent::ScriptColor(0.95f, 0.95f, 0.95f);
    int32_t hintSize = 24;
    KolviEngine::Color hint = UiContent::ScriptColor(0.6f, 0.6f, 0.65f);
    int32_t textSize = 26;
    KolviEngine::Color ink = UiContent::ScriptColor(0.95f, 0.95f, 0.97f);
};

// Writes the field `name` under `parent` with its "Hint" (the placeholder) and "Text" children
// stretched over it; a password field shows dots. Gives the field's path.
std::string AddInputField(UiContent::UiSceneWriter& writer, const std::string& parent, const std::string& name,
                          const char* hint, const FieldLook& look, UiContent::CentredRect rect, bool password = false);

// Writes the toggle `name` under `parent`: its own image is its box (the touch target), its
// "Check" child the graphic shown while it is on, its "Label" child the text beside the box in
// the label's colour; `more` are further behaviours of the toggle's object. Gives the toggle's path.
struct ToggleLook
{
    const char* panelSprite;
    KolviEngine::Color box = UiContent::ScriptColor(0.95f, 0.95f, 0.95f);
    KolviEngine::Color label = UiContent::ScriptColor(1, 1, 1);
    int32_t labelSize = 24;
};
std::string AddCheckToggle(UiContent::UiSceneWriter& writer, const std::string& parent, const std::string& name,
                           const char* label, const ToggleLook& look, UiContent::CentredRect box, float labelWidth,
                           std::vector<UiContent::UiBehaviour> more = {});

// Writes the drop-down `name` under `parent`: its frame (the look's sprite, sliced), its "Label"
// caption showing `caption`, its options, and the hidden "Template" list it opens below itself,
// four items high, its one "Item" a toggle with its "Item Label" (without the template a tap opens
// nothing). Gives the drop-down's path.
std::string AddDropdown(UiContent::UiSceneWriter& writer, const std::string& parent, const std::string& name,
                        const FieldLook& look, const std::vector<std::string>& options, const std::string& caption,
                        UiContent::CentredRect box);

// The check mark's sprite; written once into the file before the prefabs that use it.
void AddFormArt(UiContent::UiSceneWriter& writer);
} // namespace HallContent
