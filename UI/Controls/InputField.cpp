/*
 * Runs an editable text field: keys, the pointer or an on-screen keyboard change the value and two
 * positions, the anchor and the moving end of the selection. UpdateLabel then lays out the whole
 * value, chooses the window of it that fits, hands that to the text component and requests a
 * rebuild, in which Rebuild draws the caret or the selection. Focus is requested first and taken
 * in LateUpdate. While focused, OnUpdateSelected edits from key events, or LateUpdate copies the
 * on-screen keyboard's text. DeactivateInputField ends editing, restoring the starting value after
 * a cancel.
 */
#include "UI/Controls/InputField.h"

#include <algorithm>
#include <cmath>
#include <cwctype>

#include "ScriptAPI/Application.h"
#include "ScriptAPI/Attributes.h"
#include "ScriptAPI/Core/Services.h"
#include "ScriptAPI/IMGUI/EventTypes.h"
#include "ScriptAPI/IMGUI/GUIUtility.h"
#include "ScriptAPI/InternalCalls.h"
#include "ScriptAPI/RectTransformUtility.h"
#include "ScriptAPI/Rendering/Settings.h"
#include "ScriptAPI/UI/SetPropertyUtility.h"
#include "UI/Events/EventSystem.h"
#include "UI/Graphics/VertexHelper.h"
#include "UI/Layout/LayoutElement.h"

namespace KolviEngine::UI {

// Every member is registered by hand under a string, here and for the enums below, so a value
// added to an enum needs a line here before reflection can know it.
KV_ENUM(InputFieldContentType, kUINamespace, "InputField/ContentType", kUIAssembly)
{
    e.Member("Standard", InputFieldContentType::Standard);
    e.Member("Autocorrected", InputFieldContentType::Autocorrected);
    e.Member("IntegerNumber", InputFieldContentType::IntegerNumber);
    e.Member("DecimalNumber", InputFieldContentType::DecimalNumber);
    e.Member("Alphanumeric", InputFieldContentType::Alphanumeric);
    e.Member("Name", InputFieldContentType::Name);
    e.Member("EmailAddress", InputFieldContentType::EmailAddress);
    e.Member("Password", InputFieldContentType::Password);
    e.Member("Pin", InputFieldContentType::Pin);
    e.Member("Custom", InputFieldContentType::Custom);
}
KV_ENUM(InputFieldLineType, kUINamespace, "InputField/LineType", kUIAssembly)
{
    e.Member("SingleLine", InputFieldLineType::SingleLine);
    e.Member("MultiLineSubmit", InputFieldLineType::MultiLineSubmit);
    e.Member("MultiLineNewline", InputFieldLineType::MultiLineNewline);
}
KV_ENUM(InputFieldInputType, kUINamespace, "InputField/InputType", kUIAssembly)
{
    e.Member("Standard", InputFieldInputType::Standard);
    e.Member("AutoCorrect", InputFieldInputType::AutoCorrect);
    e.Member("Password", InputFieldInputType::Password);
}
KV_ENUM(InputFieldCharacterValidation, kUINamespace, "InputField/CharacterValidation", kUIAssembly)
{
    e.Member("None", InputFieldCharacterValidation::None);
    e.Member("Integer", InputFieldCharacterValidation::Integer);
    e.Member("Decimal", InputFieldCharacterValidation::Decimal);
    e.Member("Alphanumeric", InputFieldCharacterValidation::Alphanumeric);
    e.Member("Name", InputFieldCharacterValidation::Name);
    e.Member("EmailAddress", InputFieldCharacterValidation::EmailAddress);
}
KV_ENUM(InputFieldEditState, kUINamespace, "InputField/EditState", kUIAssembly)
{
    e.Member("Continue", InputFieldEditState::Continue);
    e.Member("Finish", InputFieldEditState::Finish);
}

// Both event types are flagged serializable because the field stores its two events, and with them
// the listeners set up in a scene.
KV_REFLECT(InputFieldSubmitEvent, kUINamespace, "InputField/SubmitEvent", kUIAssembly) { b.Flags(sr::kTypeSerializable); }
KV_REFLECT(InputFieldOnChangeEvent, kUINamespace, "InputField/OnChangeEvent", kUIAssembly) { b.Flags(sr::kTypeSerializable); }

namespace {
// Makes the name string for a FormerlySerializedAs attribute. It is autoreleased, so the
// registration lines below can pass it on without releasing it.
sr::String* Former(const char* name) { return sr::Autorelease(sr::String::FromUtf8(name)); }
} // namespace

// What a written field stores: its graphics, its settings and its text; the rest is editing state.
KV_REFLECT(InputField, kUINamespace, "InputField", kUIAssembly)
{
    KV_F(m_TextComponent).Private().Attr<SerializeField>().Attr<FormerlySerializedAsAttribute>(Former("text"));
    KV_F(m_Placeholder).Private().Attr<SerializeField>();
    KV_F(m_ContentType).Private().Attr<SerializeField>();
    KV_F(m_InputType).Private().Attr<SerializeField>().Attr<FormerlySerializedAsAttribute>(Former("inputType"));
    KV_F(m_AsteriskChar).Private().Attr<SerializeField>().Attr<FormerlySerializedAsAttribute>(Former("asteriskChar"));
    KV_F(m_KeyboardType).Private().Attr<SerializeField>().Attr<FormerlySerializedAsAttribute>(Former("keyboardType"));
    KV_F(m_LineType).Private().Attr<SerializeField>();
    KV_F(m_HideMobileInput).Private().Attr<SerializeField>().Attr<FormerlySerializedAsAttribute>(Former("hideMobileInput"));
    KV_F(m_CharacterValidation).Private().Attr<SerializeField>().Attr<FormerlySerializedAsAttribute>(Former("validation"));
    KV_F(m_CharacterLimit).Private().Attr<SerializeField>().Attr<FormerlySerializedAsAttribute>(Former("characterLimit"));
    // One attribute for each earlier name: data saved under any of the three still loads into this
    // event. Removing one would drop the listeners of scenes saved under that name.
    KV_F(m_OnEndEdit)
        .Private()
        .Attr<SerializeField>()
        .Attr<FormerlySerializedAsAttribute>(Former("m_OnSubmit"))
        .Attr<FormerlySerializedAsAttribute>(Former("onSubmit"))
        .Attr<FormerlySerializedAsAttribute>(Former("m_EndEdit"));
    KV_F(m_OnValueChanged)
        .Private()
        .Attr<SerializeField>()
        .Attr<FormerlySerializedAsAttribute>(Former("onValueChange"))
        .Attr<FormerlySerializedAsAttribute>(Former("m_OnValueChange"));
    // Carries a former name but no SerializeField: the validation callback is set by code while
    // running and is not among the stored settings.
    KV_F(m_OnValidateInput).Private().Attr<FormerlySerializedAsAttribute>(Former("onValidateInput"));
    KV_F(m_CaretColor).Private().Attr<SerializeField>();
    KV_F(m_CustomCaretColor).Private().Attr<SerializeField>();
    KV_F(m_SelectionColor).Private().Attr<SerializeField>().Attr<FormerlySerializedAsAttribute>(Former("selectionColor"));
    KV_F(m_Text).Private().Attr<SerializeField>().Attr<FormerlySerializedAsAttribute>(Former("mValue"));
    KV_F(m_CaretBlinkRate).Private().Attr<SerializeField>();
    KV_F(m_CaretWidth).Private().Attr<SerializeField>();
    KV_F(m_ReadOnly).Private().Attr<SerializeField>();
    // From here on the fields have no SerializeField and are not stored. They are references the
    // field creates or receives while running, such as the keyboard, the layout cache, the caret's
    // objects and the callbacks.
    KV_F(m_Keyboard).Private();
    KV_F(m_TextAtActivation).Private();
    KV_F(m_ProcessingEvent).Private();
    KV_F(m_InputTextCache).Private();
    KV_F(m_LaidOutText).Private();
    KV_F(m_CaretRectTrans).Private();
    KV_F(m_CachedInputRenderer).Private();
    KV_F(m_Mesh).Private();
    KV_F(m_BlinkCoroutine).Private();
    KV_F(m_DragCoroutine).Private();
    KV_F(m_MarkCaretDirty).Private();
    KV_F(m_RefreshLabel).Private();
    KV_M(get_text);
    KV_M(set_text);
    KV_M(get_textComponent);
    KV_M(set_textComponent);
    KV_M(get_placeholder);
    KV_M(set_placeholder);
    KV_M(get_contentType);
    KV_M(set_contentType);
    KV_M(get_lineType);
    KV_M(set_lineType);
    KV_M(get_inputType);
    KV_M(set_inputType);
    KV_M(get_keyboardType);
    KV_M(set_keyboardType);
    KV_M(get_characterValidation);
    KV_M(set_characterValidation);
    KV_M(get_characterLimit);
    KV_M(set_characterLimit);
    KV_M(get_readOnly);
    KV_M(set_readOnly);
    KV_M(get_asteriskChar);
    KV_M(set_asteriskChar);
    KV_M(get_shouldHideMobileInput);
    KV_M(set_shouldHideMobileInput);
    KV_M(get_onEndEdit);
    KV_M(set_onEndEdit);
    KV_M(get_onValueChanged);
    KV_M(set_onValueChanged);
    KV_M(get_onValueChange);
    KV_M(set_onValueChange);
    KV_M(get_onValidateInput);
    KV_M(set_onValidateInput);
    KV_M(get_selectionColor);
    KV_M(set_selectionColor);
    KV_M(get_caretColor);
    KV_M(set_caretColor);
    KV_M(get_customCaretColor);
    KV_M(set_customCaretColor);
    KV_M(get_caretBlinkRate);
    KV_M(set_caretBlinkRate);
    KV_M(get_caretWidth);
    KV_M(set_caretWidth);
    KV_M(get_caretPosition);
    KV_M(set_caretPosition);
    KV_M(get_selectionAnchorPosition);
    KV_M(set_selectionAnchorPosition);
    KV_M(get_selectionFocusPosition);
    KV_M(set_selectionFocusPosition);
    KV_M(get_isFocused);
    KV_M(get_multiLine);
    KV_M(get_wasCanceled);
    KV_M(ActivateInputField);
    KV_M(DeactivateInputField);
    KV_M(ForceLabelUpdate);
    KV_M(ScreenToLocal);
    KV_M(Rebuild);
    KV_M(LateUpdate);
    KV_M(OnUpdateSelected);
    KV_M(OnPointerDown);
    KV_M(OnBeginDrag);
    KV_M(OnDrag);
    KV_M(OnEndDrag);
    KV_M(OnPointerClick);
    KV_M(OnSubmit);
    b.Implements<IUpdateSelectedHandler>();
    b.Implements<IBeginDragHandler>();
    b.Implements<IDragHandler>();
    b.Implements<IEndDragHandler>();
    b.Implements<IPointerClickHandler>();
    b.Implements<ISubmitHandler>();
    b.Implements<IRebuildableElement>();
}

namespace {
// Word movement stops just after one of these. Other punctuation, such as a hyphen, counts as part
// of a word.
constexpr std::u16string_view kWordSeparators = u" \t\n.,;";
constexpr std::u16string_view kEmailSpecialCharacters = u"!#$%&'*+-/=?^_`{|}~";
// The GUI event's modifier bits.
constexpr int32_t kModifierShift = 1, kModifierControl = 2, kModifierAlt = 4, kModifierCommand = 8;
// Platforms, by number, on which shortcuts and word movement use the command modifier. On the
// others ShortcutModifier gives control.
constexpr int32_t kPlatformWithCommandKey[] = {0, 1, 3};
// Platforms, by number, on which get_shouldHideMobileInput follows the field's own setting.
// Elsewhere it gives true whatever was set.
constexpr int32_t kPlatformsHidingMobileInput[] = {8, 11, 22, 23, 31};

bool IsAsciiLetterOrDigit(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'); }
bool Contains(std::u16string_view text, char16_t c) { return text.find(c) != std::u16string_view::npos; }
template <size_t N>
bool OneOf(const int32_t (&values)[N], int32_t value)
{
    return std::find(std::begin(values), std::end(values), value) != std::end(values);
}
int32_t ShortcutModifier()
{
    return OneOf(kPlatformWithCommandKey, Application::get_platform()) ? kModifierCommand : kModifierControl;
}
} // namespace

// ---- settings ----

bool InputField::get_shouldHideMobileInput() const
{
    // The answer also decides who draws the caret: Rebuild draws nothing when this is false. A
    // setting made on a platform outside the list is kept but has no effect there.
    return OneOf(kPlatformsHidingMobileInput, Application::get_platform()) ? m_HideMobileInput : true;
}

void InputField::set_contentType(InputFieldContentType value)
{
    if (SetPropertyUtility::SetStruct(m_ContentType, value))
        ApplyContentType();
}

void InputField::set_lineType(InputFieldLineType value)
{
    if (!SetPropertyUtility::SetStruct(m_LineType, value))
        return;
    // The presets of Standard and Autocorrected leave the line type open, so they survive the
    // change. The others require a single line, so a DecimalNumber field given another line type
    // no longer matches its preset and becomes Custom.
    if (m_ContentType != InputFieldContentType::Standard && m_ContentType != InputFieldContentType::Autocorrected)
        m_ContentType = InputFieldContentType::Custom;
}

void InputField::set_inputType(InputFieldInputType value)
{
    if (SetPropertyUtility::SetStruct(m_InputType, value))
        BecomeCustom();
}

void InputField::set_keyboardType(int32_t value)
{
    if (SetPropertyUtility::SetStruct(m_KeyboardType, value))
        BecomeCustom();
}

void InputField::set_characterValidation(InputFieldCharacterValidation value)
{
    if (SetPropertyUtility::SetStruct(m_CharacterValidation, value))
        BecomeCustom();
}

// Writes the field directly. Going through set_contentType is not needed, as Custom has no preset
// to apply, and the setting just changed by hand must stay.
void InputField::BecomeCustom() { m_ContentType = InputFieldContentType::Custom; }

void InputField::set_characterLimit(int32_t value)
{
    // A negative limit is stored as 0, which means no limit. A value that is already longer is not
    // cut here: the limit acts on later input and assignments.
    if (SetPropertyUtility::SetStruct(m_CharacterLimit, std::max(0, value)))
        UpdateLabel();
}

void InputField::set_asteriskChar(char16_t value)
{
    if (SetPropertyUtility::SetStruct(m_AsteriskChar, value))
        UpdateLabel();
}

void InputField::set_selectionColor(const Color& value)
{
    if (SetPropertyUtility::SetStruct(m_SelectionColor, value))
        MarkGeometryAsDirty();
}

Color InputField::get_caretColor() const
{
    // Without a custom colour the caret takes the text's colour, read anew each time it is drawn,
    // so it follows later changes of the text. With no text component the stored colour is the
    // fallback.
    if (m_CustomCaretColor || !Object::IsTruthy(m_TextComponent.Get()))
        return m_CaretColor;
    return m_TextComponent->get_color();
}

void InputField::set_caretColor(const Color& value)
{
    if (SetPropertyUtility::SetStruct(m_CaretColor, value))
        MarkGeometryAsDirty();
}

void InputField::set_customCaretColor(bool value)
{
    if (SetPropertyUtility::SetStruct(m_CustomCaretColor, value))
        MarkGeometryAsDirty();
}

void InputField::set_caretBlinkRate(float value)
{
    // A blink routine that is already running reads the new rate by itself. The call matters when
    // the rate was 0 and no routine runs, or becomes 0 and the caret must stay visible. Without
    // focus there is nothing to restart.
    if (SetPropertyUtility::SetStruct(m_CaretBlinkRate, value) && m_AllowInput)
        SetCaretActive();
}

void InputField::set_caretWidth(int32_t value)
{
    if (SetPropertyUtility::SetStruct(m_CaretWidth, value))
        MarkGeometryAsDirty();
}

void InputField::ApplyContentType()
{
    using CT = InputFieldContentType;
    using V = InputFieldCharacterValidation;
    // The settings one content type stands for. A false singleLine means the line type is left as
    // it is, not that the field becomes multi-line.
    struct Preset
    {
        bool singleLine;
        InputFieldInputType input;
        int32_t keyboard;
        V validation;
    };
    Preset preset{};
    switch (m_ContentType)
    {
        case CT::Standard: preset = {false, InputFieldInputType::Standard, 0, V::None}; break;
        case CT::Autocorrected: preset = {false, InputFieldInputType::AutoCorrect, 0, V::None}; break;
        case CT::IntegerNumber: preset = {true, InputFieldInputType::Standard, 4, V::Integer}; break;
        case CT::DecimalNumber: preset = {true, InputFieldInputType::Standard, 2, V::Decimal}; break;
        case CT::Alphanumeric: preset = {true, InputFieldInputType::Standard, 1, V::Alphanumeric}; break;
        case CT::Name: preset = {true, InputFieldInputType::Standard, 0, V::Name}; break;
        case CT::EmailAddress: preset = {true, InputFieldInputType::Standard, 7, V::EmailAddress}; break;
        case CT::Password: preset = {true, InputFieldInputType::Password, 0, V::None}; break;
        case CT::Pin: preset = {true, InputFieldInputType::Password, 4, V::Integer}; break;
        // Returns before the assignments, so the settings chosen by hand stay untouched.
        case CT::Custom: return;
    }
    if (preset.singleLine)
        m_LineType = InputFieldLineType::SingleLine;
    // The fields are assigned directly. Their setters would call BecomeCustom and so undo the
    // content type that is just being applied.
    m_InputType = preset.input;
    m_KeyboardType = preset.keyboard;
    m_CharacterValidation = preset.validation;
}

// ---- positions ----

int32_t InputField::CompositionLength()
{
    // The text an input method is still composing is not part of the value yet. The position
    // setters use this length to tell whether a composition is under way.
    const sr::Ref<sr::String> composition = Input::get_compositionString();
    return composition ? composition->Length() : 0;
}

// The upper bound is the length itself, because the caret may stand after the last character. For
// "abc", 5 becomes 3 and -1 becomes 0. Movement code relies on this and passes targets such as
// position - 1 without checking them.
void InputField::ClampPosition(int32_t& position) const { position = std::clamp(position, 0, TextLength()); }

void InputField::set_caretPositionInternal(int32_t value)
{
    m_CaretPosition = value;
    ClampPosition(m_CaretPosition);
}

void InputField::set_caretSelectPositionInternal(int32_t value)
{
    m_CaretSelectPosition = value;
    ClampPosition(m_CaretSelectPosition);
}

void InputField::set_caretPosition(int32_t value)
{
    // Setting both ends to the same place clears any selection.
    set_selectionAnchorPosition(value);
    set_selectionFocusPosition(value);
}

void InputField::set_selectionAnchorPosition(int32_t value)
{
    // While text is being composed it is shown at the caret, so moves requested from outside are
    // ignored until it is finished. The internal setters have no such check.
    if (CompositionLength() != 0)
        return;
    set_caretPositionInternal(value);
}

void InputField::set_selectionFocusPosition(int32_t value)
{
    if (CompositionLength() != 0)
        return;
    set_caretSelectPositionInternal(value);
}

void InputField::SelectAll()
{
    // The anchor goes to the end and the moving end to the start. As the shown window follows the
    // moving end, selecting all of a long value shows its beginning.
    set_caretPositionInternal(TextLength());
    set_caretSelectPositionInternal(0);
}

void InputField::MoveTextStart(bool shift)
{
    if (shift)
        set_caretSelectPositionInternal(0);
    else
    {
        // The anchor is set first and then copied to the moving end, so the two meet and no
        // selection remains. With shift the anchor stays and the selection stretches to the start.
        set_caretPositionInternal(0);
        set_caretSelectPositionInternal(caretPositionInternal());
    }
    UpdateLabel();
}

void InputField::MoveTextEnd(bool shift)
{
    if (shift)
        set_caretSelectPositionInternal(TextLength());
    else
    {
        set_caretPositionInternal(TextLength());
        set_caretSelectPositionInternal(caretPositionInternal());
    }
    UpdateLabel();
}

// ---- the text and its validation ----

void InputField::set_text(sr::String* value)
{
    const std::u16string_view incoming = value ? value->View() : std::u16string_view();
    // An unchanged value returns early: no event is raised, no layout is done and the caret stays.
    // This also ends the chain when a listener assigns the same text back.
    if (incoming == m_Text->View())
        return;
    if (m_OnValidateInput || m_CharacterValidation != InputFieldCharacterValidation::None)
    {
        // The value is rebuilt from nothing, one character at a time, because a character's
        // validity depends on those accepted before it. ValidateCharacter has to see that partial
        // text, hence the new string after each accepted character.
        m_Text = sr::String::Empty();
        // The positions are moved away from 0 first, as the number check accepts a minus when
        // either stands there. For "1-2" they become 3, the minus at position 1 is refused and the
        // value is "12", while the leading minus of "-5" passes by its own position.
        m_CaretPosition = m_CaretSelectPosition = int32_t(incoming.size());
        const int32_t examined = m_CharacterLimit > 0 ? std::min(m_CharacterLimit, int32_t(incoming.size()))
                                                      : int32_t(incoming.size());
        // Rejected characters still count towards the examined ones.
        std::u16string built;
        // With a limit of 3 and whole numbers, "a1b2" has "a1b" examined and yields "1".
        for (int32_t i = 0; i < examined; ++i)
        {
            const char16_t c = ValidateCharacter(m_Text.Get(), m_Text->Length(), incoming[size_t(i)]);
            if (c != 0)
            {
                built.push_back(c);
                m_Text = sr::String::New(built);
            }
        }
    }
    else
    {
        const size_t kept = m_CharacterLimit > 0 ? std::min(size_t(m_CharacterLimit), incoming.size()) : incoming.size();
        // Without validation the value is simply cut to the limit, and the positions stay where
        // they were as far as the new length allows.
        m_Text = sr::String::New(incoming.substr(0, kept));
    }
    if (m_Keyboard)
        m_Keyboard->set_text(m_Text.Get());
    if (m_CaretPosition > TextLength())
        m_CaretPosition = m_CaretSelectPosition = TextLength();
    // The selection's other end stays inside the new value too.
    ClampPosition(m_CaretSelectPosition);
    // Raised once the text, the keyboard and the positions agree, so a listener may read or change
    // the field. The label comes last and shows whatever the listeners left.
    SendOnValueChanged();
    UpdateLabel();
}

char16_t InputField::ValidateCharacter(sr::String* text, int32_t position, char16_t character)
{
    // A callback replaces the built-in rules completely. It may return another character to be
    // inserted instead, or 0 to refuse the input.
    if (m_OnValidateInput)
        return m_OnValidateInput->Invoke(text, position, character);
    if (m_CharacterValidation == InputFieldCharacterValidation::None)
        return character;
    return Validate(text, position, character);
}

char16_t InputField::Validate(sr::String* textObject, int32_t pos, char16_t ch)
{
    using V = InputFieldCharacterValidation;
    // On a disabled component the rules are off and the character passes unchanged.
    if (m_CharacterValidation == V::None || !get_enabled())
        return ch;
    const std::u16string_view text = textObject ? textObject->View() : std::u16string_view();
    const auto at = [&](int32_t index, char16_t whenEmpty) {
        if (text.empty())
            return whenEmpty;
        return text[size_t(std::clamp(index, 0, int32_t(text.size()) - 1))];
    };
    switch (m_CharacterValidation)
    {
        case V::Integer:
        case V::Decimal:
        {
            // Nothing may go in front of a leading minus: with "-5" and the position at 0 even a
            // digit is refused.
            if (pos == 0 && !text.empty() && text[0] == u'-')
                return 0;
            if (ch >= u'0' && ch <= u'9')
                return ch;
            if (ch == u'.' && m_CharacterValidation == V::Decimal && !Contains(text, u'.'))
                return ch;
            // Validation runs before the selection is deleted, so the position alone does not tell
            // where the character will land. After SelectAll the anchor is at the end but the
            // moving end is at 0: a typed minus replaces everything and becomes the first
            // character, so it is accepted.
            if (ch == u'-' && (pos == 0 || caretPositionInternal() == 0 || caretSelectPositionInternal() == 0))
                return ch;
            return 0;
        }
        case V::Alphanumeric: return IsAsciiLetterOrDigit(ch) ? ch : 0;
        case V::Name:
        {
            // Typing "mA l" gives "Ma L": "m" starts a word and is raised, "A" follows a letter
            // and is lowered, the space follows a letter and passes, and "l" follows a space and
            // is raised. A letter after an apostrophe keeps the case it was typed in.
            const char16_t previous = at(pos, u' ');
            const char16_t next = at(pos + 1, u'\n');
            if (std::iswalpha(wint_t(ch)))
            {
                if (std::iswlower(wint_t(ch)) && previous == u' ')
                    return char16_t(std::towupper(wint_t(ch)));
                if (std::iswupper(wint_t(ch)) && previous != u' ' && previous != u'\'')
                    return char16_t(std::towlower(wint_t(ch)));
                return ch;
            }
            // One apostrophe is allowed in the whole value, and not right after a space or as the
            // first character, since an empty text reads as a space here.
            if (ch == u'\'')
                return previous != u' ' && previous != u'\'' && next != u'\'' && !Contains(text, u'\'') ? ch : 0;
            // Refuses a leading space, a second space in a row and a space next to an apostrophe.
            if (ch == u' ')
                return previous != u' ' && previous != u'\'' && next != u' ' && next != u'\'' ? ch : 0;
            return 0;
        }
        case V::EmailAddress:
        {
            if (IsAsciiLetterOrDigit(ch))
                return ch;
            // A second at sign is refused wherever it is typed. The order of the parts is not
            // checked, as this judges single characters and not the whole address.
            if (ch == u'@' && !Contains(text, u'@'))
                return ch;
            if (Contains(kEmailSpecialCharacters, ch))
                return ch;
            // A dot is refused next to another one: after "a." a further dot finds the last
            // character to be a dot and gives 0.
            if (ch == u'.')
                return at(pos, u' ') != u'.' && at(pos + 1, u'\n') != u'.' ? ch : 0;
            return 0;
        }
        // None has returned at the top already, so this refuses nothing that a rule above would
        // have accepted.
        default: return 0;
    }
}

// ---- editing ----

bool InputField::InPlaceEditing() { return !TouchScreenKeyboard::get_isSupported(); }

void InputField::Append(sr::String* input)
{
    if (!MayEdit() || !InPlaceEditing() || !input)
        return;
    for (const char16_t c : input->View())
    {
        // Control characters in pasted text are dropped, apart from tab and the line breaks.
        // Everything kept takes the same way as a typed character, so validation and the limit
        // apply, and each inserted character raises its own value event.
        if (c >= u' ' || c == u'\t' || c == u'\n' || c == u'\r')
            Append(c);
    }
}

void InputField::Append(char16_t input)
{
    if (!MayEdit() || !InPlaceEditing())
        return;
    // The character is judged against the text with the selection still in it. Insert removes the
    // selection afterwards, and just for an accepted character, so a refused one leaves the
    // selection untouched.
    const char16_t accepted = ValidateCharacter(m_Text.Get(), caretPositionInternal(), input);
    if (accepted != 0)
        Insert(accepted);
}

void InputField::Insert(char16_t character)
{
    if (!MayEdit())
        return;
    // Deleting comes before the limit check, so a full field can still be typed over. With a limit
    // of 3 and "bc" selected in "abc", typing "x" gives "ax".
    DeleteSelection();
    if (m_CharacterLimit > 0 && TextLength() >= m_CharacterLimit)
        return;
    std::u16string text(m_Text->View());
    text.insert(size_t(std::clamp(m_CaretPosition, 0, int32_t(text.size()))), 1, character);
    m_Text = sr::String::New(text);
    // Both ends move behind the new character, so typing leaves no selection. The label is not
    // refreshed here: OnUpdateSelected does that once after all the key events it takes.
    const int32_t after = caretPositionInternal() + 1;
    set_caretPositionInternal(after);
    set_caretSelectPositionInternal(after);
    SendOnValueChanged();
}

// Removes the text between the two ends, whichever is larger, and collapses both onto the smaller
// one. Selecting 1 to 4 in "hello" leaves "ho" with both at 1. It neither raises the value event
// nor refreshes the label: the caller must do both.
void InputField::DeleteSelection()
{
    if (!MayEdit() || !hasSelection())
        return;
    const int32_t from = std::clamp(std::min(caretPositionInternal(), caretSelectPositionInternal()), 0, TextLength());
    const int32_t to = std::clamp(std::max(caretPositionInternal(), caretSelectPositionInternal()), 0, TextLength());
    std::u16string text(m_Text->View());
    text.erase(size_t(from), size_t(to - from));
    m_Text = sr::String::New(text);
    // The shortened text may be smaller than the larger end was, so that end has to move before
    // either is used as an index again.
    if (caretPositionInternal() < caretSelectPositionInternal())
        set_caretSelectPositionInternal(caretPositionInternal());
    else
        set_caretPositionInternal(caretSelectPositionInternal());
}

void InputField::Backspace()
{
    if (!MayEdit())
        return;
    if (hasSelection())
        DeleteSelection();
    else if (caretPositionInternal() > 0 && caretPositionInternal() <= TextLength())
    {
        const int32_t before = caretPositionInternal() - 1;
        std::u16string text(m_Text->View());
        text.erase(size_t(before), 1);
        m_Text = sr::String::New(text);
        set_caretPositionInternal(before);
        set_caretSelectPositionInternal(before);
    }
    else
        return;
    SendOnValueChanged();
    UpdateLabel();
}

void InputField::ForwardSpace()
{
    if (!MayEdit())
        return;
    if (hasSelection())
        DeleteSelection();
    else if (caretPositionInternal() >= 0 && caretPositionInternal() < TextLength())
    {
        std::u16string text(m_Text->View());
        // The character after the caret goes and the rest closes up, so the positions stay as they
        // are.
        text.erase(size_t(caretPositionInternal()), 1);
        m_Text = sr::String::New(text);
    }
    else
        return;
    SendOnValueChanged();
    UpdateLabel();
}

sr::Ref<sr::String> InputField::SelectedText() const
{
    if (!hasSelection())
        return sr::String::Empty();
    // The two ends can lie either way round, depending on the direction of the selection. The copy
    // runs from the smaller to the larger.
    const int32_t from = std::clamp(std::min(caretPositionInternal(), caretSelectPositionInternal()), 0, TextLength());
    const int32_t to = std::clamp(std::max(caretPositionInternal(), caretSelectPositionInternal()), 0, TextLength());
    return sr::String::New(m_Text->View().substr(size_t(from), size_t(to - from)));
}

int32_t InputField::PreviousWordStart() const
{
    const int32_t end = caretSelectPositionInternal();
    if (end < 2)
        return 0;
    const std::u16string_view text = m_Text->View();
    // The search starts two characters back, which steps over a separator directly before the
    // caret. In "foo bar" it goes from 7 to 4, just after the space, and from 4 to 0, not stopping
    // at the same space again.
    for (int32_t i = std::min(end - 2, int32_t(text.size()) - 1); i >= 0; --i)
    {
        if (Contains(kWordSeparators, text[size_t(i)]))
            return i + 1;
    }
    return 0;
}

int32_t InputField::NextWordStart() const
{
    const int32_t end = caretSelectPositionInternal();
    const std::u16string_view text = m_Text->View();
    if (end + 1 >= int32_t(text.size()))
        return int32_t(text.size());
    // Gives the place after the next separator, skipping the character right at the caret. In "foo
    // bar" position 0 leads to 4 and position 4 to the end, 7.
    for (size_t i = size_t(end + 1); i < text.size(); ++i)
    {
        if (Contains(kWordSeparators, text[i]))
            return int32_t(i) + 1;
    }
    return int32_t(text.size());
}

void InputField::MoveLeft(bool shift, bool byWord)
{
    // With a selection and no shift, the key drops the selection at its left end without a further
    // step: from 1 to 4 selected, the caret lands on 1.
    if (hasSelection() && !shift)
    {
        const int32_t smaller = std::min(caretPositionInternal(), caretSelectPositionInternal());
        set_caretPositionInternal(smaller);
        set_caretSelectPositionInternal(smaller);
        return;
    }
    const int32_t target = byWord ? PreviousWordStart() : caretSelectPositionInternal() - 1;
    // With shift just this end moves, so the selection grows or shrinks around the anchor. At the
    // start of the text the target -1 is brought back to 0 by the setter.
    set_caretSelectPositionInternal(target);
    if (!shift)
        set_caretPositionInternal(caretSelectPositionInternal());
}

void InputField::MoveRight(bool shift, bool byWord)
{
    // The mirror of MoveLeft: a selection from 1 to 4 is dropped at 4.
    if (hasSelection() && !shift)
    {
        const int32_t larger = std::max(caretPositionInternal(), caretSelectPositionInternal());
        set_caretPositionInternal(larger);
        set_caretSelectPositionInternal(larger);
        return;
    }
    const int32_t target = byWord ? NextWordStart() : caretSelectPositionInternal() + 1;
    set_caretSelectPositionInternal(target);
    if (!shift)
        set_caretPositionInternal(caretSelectPositionInternal());
}

// Multi-line fields step by lines of the whole laid-out value; from the first or last line to the
// text's ends, as a single line always does.
void InputField::MoveUp(bool shift)
{
    // Unlike MoveLeft, this goes on after dropping the selection: the line step starts from the
    // selection's upper end.
    if (hasSelection() && !shift)
    {
        const int32_t smaller = std::min(caretPositionInternal(), caretSelectPositionInternal());
        set_caretPositionInternal(smaller);
        set_caretSelectPositionInternal(smaller);
    }
    const int32_t target = get_multiLine() ? LineUpCharacterPosition(caretSelectPositionInternal(), true) : 0;
    set_caretSelectPositionInternal(target);
    if (!shift)
        set_caretPositionInternal(caretSelectPositionInternal());
}

void InputField::MoveDown(bool shift)
{
    // The line step below starts from the selection's lower end.
    if (hasSelection() && !shift)
    {
        const int32_t larger = std::max(caretPositionInternal(), caretSelectPositionInternal());
        set_caretPositionInternal(larger);
        set_caretSelectPositionInternal(larger);
    }
    const int32_t target = get_multiLine() ? LineDownCharacterPosition(caretSelectPositionInternal(), true) : TextLength();
    set_caretSelectPositionInternal(target);
    if (!shift)
        set_caretPositionInternal(caretSelectPositionInternal());
}

// ---- keys ----

InputFieldEditState InputField::KeyPressed(Event* event)
{
    // Handles one key press and tells the caller whether editing goes on. A case that returns has
    // consumed the key, while one that breaks falls through to HandleCharacter and lets the key's
    // character be typed.
    const int32_t modifiers = event->get_modifiers();
    const int32_t shortcutModifier = ShortcutModifier();
    const bool wordModifier = (modifiers & shortcutModifier) != 0;
    const bool shift = (modifiers & kModifierShift) != 0;
    // Editing shortcuts need the platform's modifier without shift or alt. Word movement uses
    // wordModifier instead, so shift can be held along with it to select by words.
    const bool shortcut = wordModifier && (modifiers & (kModifierAlt | kModifierShift)) == 0;
    switch (event->get_keyCode())
    {
        case 8: Backspace(); return InputFieldEditState::Continue;
        case 127: ForwardSpace(); return InputFieldEditState::Continue;
        case 278: MoveTextStart(shift); return InputFieldEditState::Continue;
        case 279: MoveTextEnd(shift); return InputFieldEditState::Continue;
        case 97:
            // Without the modifier the key is an ordinary letter, so it goes on to be typed.
            if (!shortcut)
                break;
            SelectAll();
            return InputFieldEditState::Continue;
        case 99:
            if (!shortcut)
                break;
            // A password field puts an empty string on the clipboard, so the hidden value cannot
            // be copied out.
            GUIUtility::set_systemCopyBuffer((m_InputType == InputFieldInputType::Password ? sr::String::Empty() : SelectedText()).Get());
            return InputFieldEditState::Continue;
        case 118:
            if (!shortcut)
                break;
            Append(GUIUtility::get_systemCopyBuffer().Get());
            return InputFieldEditState::Continue;
        case 120:
            if (!shortcut)
                break;
            GUIUtility::set_systemCopyBuffer((m_InputType == InputFieldInputType::Password ? sr::String::Empty() : SelectedText()).Get());
            // The selection is removed even in a password field, though its text was not copied.
            // DeleteSelection is silent, so the event and the label follow here.
            DeleteSelection();
            SendOnValueChanged();
            UpdateLabel();
            return InputFieldEditState::Continue;
        case 276: MoveLeft(shift, wordModifier); return InputFieldEditState::Continue;
        case 275: MoveRight(shift, wordModifier); return InputFieldEditState::Continue;
        case 273: MoveUp(shift); return InputFieldEditState::Continue;
        case 274: MoveDown(shift); return InputFieldEditState::Continue;
        case 13:
        case 271:
            // Ends editing in fields where this key submits. In a field that takes new lines it
            // goes on to HandleCharacter, which inserts a line break.
            if (m_LineType != InputFieldLineType::MultiLineNewline)
                return InputFieldEditState::Finish;
            break;
        // The flag is read by DeactivateInputField, which then puts back the value the field had
        // when editing began.
        case 27: m_WasCanceled = true; return InputFieldEditState::Finish;
        default: break;
    }
    HandleCharacter(event);
    return InputFieldEditState::Continue;
}

void InputField::HandleCharacter(Event* event)
{
    char16_t c = event->get_character();
    if (!get_multiLine())
    {
        if (c == u'\t' || c == u'\n' || c == u'\r')
            return;
        if (c == 3)
            c = u'\n';
    }
    else if (c == 3 || c == u'\r')
        c = u'\n';
    // Tab and newline need no glyph. Any other character must exist in the text's font, which also
    // keeps out most control codes. Without a text component or font nothing else can be typed.
    const bool valid = c != 127 && (c == u'\t' || c == u'\n' ||
                                    (m_TextComponent && m_TextComponent->get_font() && InternalCalls::Font_HasCharacter(m_TextComponent->get_font().Get(), c)));
    if (valid)
        Append(c);
    // A key event without a character arrives while an input method composes. The value has not
    // changed, but the shown text includes the composition and must be redrawn.
    if (c == 0 && CompositionLength() > 0)
        UpdateLabel();
}

// The result is dropped, so a key that ends editing does not close the field when it is fed in
// this way. The caller also has to refresh the label.
void InputField::ProcessEvent(Event* event) { KeyPressed(event); }

void InputField::OnUpdateSelected(BaseEventData* eventData)
{
    if (!get_isFocused())
        return;
    bool handled = false;
    // Takes every waiting event in one go, into one reused event object, so several keys pressed
    // within a frame are handled in order. A key that finishes editing stops the loop and leaves
    // later events in the queue.
    while (Event::PopEvent(m_ProcessingEvent.Get()))
    {
        const int32_t type = m_ProcessingEvent->get_rawType();
        if (type == kEventKeyDown)
        {
            handled = true;
            if (KeyPressed(m_ProcessingEvent.Get()) == InputFieldEditState::Finish)
            {
                DeactivateInputField();
                break;
            }
        }
        else if (type == kEventValidateCommand || type == kEventExecuteCommand)
        {
            const sr::Ref<sr::String> command = m_ProcessingEvent->get_commandName();
            if (command && command->View() == kSelectAllCommand)
            {
                SelectAll();
                handled = true;
            }
        }
    }
    // One refresh serves all the keys of the frame. After a finishing key it also draws the
    // unfocused state, as the field has been deactivated by then.
    if (handled)
        UpdateLabel();
    if (eventData)
        eventData->Use();
}

// ---- events and the label ----

void InputField::SendOnValueChanged()
{
    if (m_OnValueChanged)
        m_OnValueChanged->Invoke(m_Text);
}

void InputField::SendOnEndEdit()
{
    if (m_OnEndEdit)
        m_OnEndEdit->Invoke(m_Text);
}

// The shown text: the composition spliced in at the caret, masked for passwords.
void InputField::UpdateLabel()
{
    // The flag stops a loop: setting the text below marks the component's vertices dirty, and one
    // of the callbacks registered for that in OnEnable is this very method. It must be cleared
    // before each way out after it is set.
    if (!Object::IsTruthy(m_TextComponent.Get()) || !m_TextComponent->get_font() || m_PreventFontCallback)
        return;
    m_PreventFontCallback = true;
    // The buffers and the laid-out string are reused: moving the caret allocates nothing.
    const sr::Ref<sr::String> composition = Input::get_compositionString();
    std::u16string& full = m_ShownBuffer;
    full.assign(m_Text->View());
    // The composition goes into the shown copy and not into the value, so an abandoned composition
    // leaves no trace.
    if (composition && composition->Length() > 0)
        full.insert(size_t(std::clamp(m_CaretPosition, 0, int32_t(full.size()))), composition->View());
    // Masks character for character, the composition included. The length stays the same, so
    // positions in the value still fit the shown text.
    if (m_InputType == InputFieldInputType::Password)
        full.assign(full.size(), m_AsteriskChar);
    if (Object::IsTruthy(m_Placeholder.Get()))
        m_Placeholder->set_enabled(full.empty());
    // Without focus the window starts over from the first character, so a long value shows its
    // beginning instead of the part last edited.
    if (!m_AllowInput)
    {
        m_DrawStart = 0;
        m_DrawEnd = TextLength();
    }
    std::u16string_view window(full);
    if (full.empty())
    {
        // Nothing shown: the window is empty too, not the last one of a longer value.
        m_DrawStart = m_DrawEnd = 0;
    }
    else
    {
        const Rect rect = m_TextComponent->get_rectTransform()->get_rect();
        TextGenerationSettings settings = m_TextComponent->MakeGenerationSettings(rect.get_size());
        // Characters outside the rectangle have to be laid out too, since their places and widths
        // decide how far the window can move.
        settings.generateOutOfBounds = true;
        if (!m_InputTextCache)
            m_InputTextCache = sr::New<TextGenerator>();
        if (!m_LaidOutText || m_LaidOutText->View() != window)
            m_LaidOutText = sr::String::New(window);
        // This cache lays out the whole value and is indexed by positions in it. The text
        // component's own generator knows just the window, so code using that one subtracts or
        // adds m_DrawStart. Mixing the two puts the caret in the wrong place once a long value has
        // scrolled.
        m_InputTextCache->Populate(m_LaidOutText.Get(), settings);
        SetDrawRangeToContainCaretPosition(caretSelectPositionInternal());
        // The range can be out of step with the shown text, which may be longer or shorter than
        // the value. Holding end to the length and start to end keeps the cut valid.
        const int32_t end = std::min(m_DrawEnd, int32_t(full.size()));
        const int32_t start = std::clamp(m_DrawStart, 0, end);
        window = window.substr(size_t(start), size_t(end - start));
        // Any refresh while focused restarts the blink in its visible half, so the caret can be
        // seen while typing or moving.
        SetCaretVisible();
    }
    const sr::Ref<sr::String> shown = m_TextComponent->get_text();
    // The component is written to just when the window differs, which spares a new layout when
    // only the caret moved.
    if (!shown || shown->View() != window)
        m_TextComponent->set_text(sr::Autorelease(sr::String::New(window)));
    MarkGeometryAsDirty();
    m_PreventFontCallback = false;
}

namespace {
int32_t LineOfCharacter(sr::List<UILineInfo>& lines, int32_t character)
{
    for (int32_t i = 0; i + 1 < lines.Count(); ++i)
    {
        if (lines[i + 1].startCharIdx > character)
            return i;
    }
    return std::max(0, lines.Count() - 1);
}
int32_t LineStart(sr::List<UILineInfo>& lines, int32_t line)
{
    // The line is held to the valid range, but the list must not be empty. The callers check that
    // first.
    return lines[std::clamp(line, 0, lines.Count() - 1)].startCharIdx;
}
int32_t LineEnd(TextGenerator& generator, sr::List<UILineInfo>& lines, int32_t line)
{
    line = std::max(line, 0);
    // For a line with another after it this is its last character, a line break or the place it
    // wraps: starts 0 and 5 give 4. Used as a caret position that is before the break, so the
    // caret stays on the line. The last line ends at the visible character count.
    return line + 1 < lines.Count() ? lines[line + 1].startCharIdx - 1 : generator.get_characterCountVisible();
}
// Heights grow upwards, so the bottom is the top less the height, and later lines have smaller
// values.
float LineBottom(sr::List<UILineInfo>& lines, int32_t line) { return lines[line].topY - float(lines[line].height); }
} // namespace

// Moves the window over the whole value as little as needed to contain the caret. It reads the
// layout cache, which must have been filled for the current text just before. Several lines scroll
// by whole lines, a single line by characters.
void InputField::SetDrawRangeToContainCaretPosition(int32_t caret)
{
    TextGenerator& generator = *m_InputTextCache;
    sr::List<UILineInfo>& lines = *generator.get_lines();
    if (lines.Count() == 0)
        return;
    const Vector2 extents = generator.get_rectExtents().get_size();
    if (get_multiLine())
    {
        const int32_t caretLine = LineOfCharacter(lines, caret);
        if (caret > m_DrawEnd)
        {
            m_DrawEnd = LineEnd(generator, lines, caretLine);
            const float bottom = LineBottom(lines, caretLine);
            int32_t first = caretLine;
            while (first > 0 && lines[first - 1].topY - bottom <= extents.y)
                --first;
            m_DrawStart = LineStart(lines, first);
            return;
        }
        if (caret < m_DrawStart)
            m_DrawStart = LineStart(lines, caretLine);
        int32_t start = LineOfCharacter(lines, m_DrawStart);
        int32_t last = start;
        const float top = lines[start].topY;
        float bottom = LineBottom(lines, last);
        while (last + 1 < lines.Count())
        {
            // When the loop breaks, bottom belongs to the line that did not fit. That is what
            // keeps the next loop from moving the start.
            bottom = LineBottom(lines, last + 1);
            if (top - bottom > extents.y)
                break;
            ++last;
        }
        m_DrawEnd = LineEnd(generator, lines, last);
        // Runs on just when the last line was reached with room to spare, for instance after lines
        // were deleted at the end. Earlier lines are then pulled in to fill the space.
        while (start > 0 && lines[start - 1].topY - bottom <= extents.y)
            --start;
        m_DrawStart = LineStart(lines, start);
        return;
    }
    sr::List<UICharInfo>& characters = *generator.get_characters();
    const int32_t visible = std::min(generator.get_characterCountVisible(), characters.Count());
    // Gives 0 for an index outside the laid-out characters, so the sums below need no checks of
    // their own.
    const auto widthOf = [&](int32_t i) { return i >= 0 && i < characters.Count() ? characters[i].charWidth : 0.0f; };
    if (m_DrawEnd > visible)
        m_DrawEnd = visible;
    float width = 0;
    // The caret becomes the right end and the start is found by adding widths leftwards. With
    // widths of 10, room for 35 and the caret at 8, characters 7, 6 and 5 make 30 and a fourth
    // would not fit, so the window starts at 5. The second condition refits a scrolled window
    // while deleting at its end, so text comes back in from the left.
    if (caret > m_DrawEnd || (caret == m_DrawEnd && m_DrawStart > 0))
    {
        m_DrawEnd = caret;
        m_DrawStart = 0;
        for (int32_t i = caret - 1; i >= 0; --i)
        {
            if (width + widthOf(i) > extents.x)
            {
                m_DrawStart = i + 1;
                break;
            }
            width += widthOf(i);
        }
    }
    else
    {
        // The start moves left just when the caret has passed it. The end is then measured again
        // from the start, as widths may have changed.
        if (caret < m_DrawStart)
            m_DrawStart = caret;
        m_DrawEnd = m_DrawStart;
    }
    // Fills what room is left to the right. After the first branch, width already holds the
    // characters before the caret, otherwise it starts at 0.
    while (m_DrawEnd < visible)
    {
        width += widthOf(m_DrawEnd);
        if (width > extents.x)
            break;
        ++m_DrawEnd;
    }
}

int32_t InputField::LineUpCharacterPosition(int32_t position, bool goToFirstCharacter)
{
    if (!m_InputTextCache)
        return 0;
    TextGenerator& generator = *m_InputTextCache;
    sr::List<UICharInfo>& characters = *generator.get_characters();
    sr::List<UILineInfo>& lines = *generator.get_lines();
    // Before a layout exists, or when the position lies outside it, the answer is the start of the
    // text. Positions here count in the whole value, not in the window.
    if (lines.Count() == 0 || position > generator.get_characterCountVisible() || position >= characters.Count())
        return 0;
    const float x = characters[position].cursorPos.x;
    const int32_t line = LineOfCharacter(lines, position);
    if (line <= 0)
        return goToFirstCharacter ? 0 : position;
    // Looks in the line above for the first character at or right of the caret's x. In "ab"
    // followed by a line "hello", a caret before the "o" finds none that far right and lands on 2,
    // after the "b" and before the break.
    const int32_t end = LineStart(lines, line) - 1;
    for (int32_t i = LineStart(lines, line - 1); i < end && i < characters.Count(); ++i)
    {
        if (characters[i].cursorPos.x >= x)
            return i;
    }
    return end;
}

int32_t InputField::LineDownCharacterPosition(int32_t position, bool goToLastCharacter)
{
    if (!m_InputTextCache)
        return TextLength();
    TextGenerator& generator = *m_InputTextCache;
    sr::List<UICharInfo>& characters = *generator.get_characters();
    sr::List<UILineInfo>& lines = *generator.get_lines();
    // Mirrors LineUpCharacterPosition, with the end of the text as the answer when no layout
    // covers the position.
    if (lines.Count() == 0 || position >= generator.get_characterCountVisible() || position >= characters.Count())
        return TextLength();
    const float x = characters[position].cursorPos.x;
    const int32_t line = LineOfCharacter(lines, position);
    if (line + 1 >= lines.Count())
        return goToLastCharacter ? TextLength() : position;
    // A shorter line below gives its end, which for the last line is the visible character count
    // and for others the place before the break.
    const int32_t end = LineEnd(generator, lines, line + 1);
    for (int32_t i = LineStart(lines, line + 1); i < end && i < characters.Count(); ++i)
    {
        if (characters[i].cursorPos.x >= x)
            return i;
    }
    return end;
}

// ---- the caret and the selection ----

void InputField::MarkGeometryAsDirty() { CanvasUpdateRegistry::RegisterForGraphicRebuild(this); }

void InputField::SetCaretVisible()
{
    if (!m_AllowInput)
        return;
    m_CaretVisible = true;
    // The blink is timed from this moment, so it begins with its visible half.
    m_BlinkStartTime = Time::get_unscaledTime();
    SetCaretActive();
}

void InputField::SetCaretActive()
{
    if (!m_AllowInput)
        return;
    if (m_CaretBlinkRate > 0)
    {
        // The handle doubles as the sign that a routine is running, which keeps repeated refreshes
        // from starting a second one. The routine clears it when it ends.
        if (!m_BlinkCoroutine)
            m_BlinkCoroutine = StartCoroutine(CaretBlink());
    }
    else
        m_CaretVisible = true;
}

sr::Enumerator InputField::CaretBlink()
{
    m_CaretVisible = true;
    // Yielding before the loop leaves StartCoroutine's caller time to store the handle. A routine
    // ending in its very first step would clear the handle before it was stored, and the stale one
    // would then prevent any later blinking.
    co_yield nullptr;
    while (get_isFocused() && m_CaretBlinkRate > 0)
    {
        // A rate of 2 gives a period of 0.5 s: visible for 0.25 s, then hidden for 0.25 s.
        // Unscaled time is used, so the caret blinks on while the game is paused.
        const float period = 1 / m_CaretBlinkRate;
        const bool visible = std::fmod(Time::get_unscaledTime() - m_BlinkStartTime, period) < period / 2;
        if (m_CaretVisible != visible)
        {
            m_CaretVisible = visible;
            // A selection is drawn whatever the blink.
            if (!hasSelection())
                MarkGeometryAsDirty();
        }
        co_yield nullptr;
    }
    m_BlinkCoroutine = nullptr;
}

void InputField::Rebuild(RebuildStage stage)
{
    // The caret is built in the last stage before rendering, once layout has settled. When the
    // platform's own input box is not hidden, no caret is drawn here.
    if (stage != RebuildStage::LateBeforeRender || !get_shouldHideMobileInput())
        return;
    // The caret object is made on the first rebuild that needs it and again if it was destroyed.
    // It needs the text component for its parent and material.
    if (!Object::IsTruthy(m_CachedInputRenderer.Get()) && Object::IsTruthy(m_TextComponent.Get()))
        CreateCaretObject();
    if (!Object::IsTruthy(m_CachedInputRenderer.Get()))
        return;
    if (!Object::IsTruthy(m_Mesh.Get()))
        m_Mesh = Mesh::Create();
    const sr::Ref<VertexHelper> vertices = sr::New<VertexHelper>();
    GenerateCaretMesh(vertices.Get());
    vertices->FillMesh(m_Mesh.Get());
    // The mesh has its own copy of the geometry by now, so the helper's buffers can be given back
    // at once.
    vertices->Dispose();
    m_CachedInputRenderer->SetMesh(m_Mesh.Get());
}

void InputField::CreateCaretObject()
{
    GameObject* field = get_gameObject().Get();
    const std::string name = field->get_name()->ToUtf8() + kCaretObjectSuffix;
    const sr::Ref<GameObject> caret = GameObject::Create(sr::Autorelease(sr::String::FromUtf8(name.c_str())));
    // Never saved, and kept through the unloading of unreferenced assets.
    caret->set_hideFlags(HideFlags(52));
    m_CaretRectTrans = caret->AddComponent<RectTransform>();
    // A sibling of the text, so the local values copied in AlignCaretWithText mean the same for
    // both. As first sibling it is drawn before the text, and the selection lies behind the
    // characters.
    m_CaretRectTrans->SetParent(m_TextComponent->get_transform()->get_parent().Get());
    m_CaretRectTrans->SetAsFirstSibling();
    caret->set_layer(field->get_layer());
    m_CachedInputRenderer = caret->AddComponent<CanvasRenderer>();
    // With a plain white texture the quads show just their vertex colour.
    m_CachedInputRenderer->SetMaterial(m_TextComponent->GetDefaultMaterial().Get(), Texture2D::get_whiteTexture().Get());
    // A layout group on the parent must not count or move the caret object, which takes its place
    // from the text alone.
    caret->AddComponent<LayoutElement>()->set_ignoreLayout(true);
    AlignCaretWithText();
}

void InputField::AlignCaretWithText()
{
    if (!Object::IsTruthy(m_TextComponent.Get()) || !Object::IsTruthy(m_CaretRectTrans.Get()))
        return;
    RectTransform& text = *m_TextComponent->get_rectTransform();
    RectTransform& caret = *m_CaretRectTrans;
    // LateUpdate calls this every frame while an on-screen keyboard edits, so the transform is
    // compared first and written just when something differs.
    const bool aligned = caret.get_localPosition() == text.get_localPosition() &&
                         caret.get_localRotation() == text.get_localRotation() &&
                         caret.get_localScale() == text.get_localScale() && caret.get_anchorMin() == text.get_anchorMin() &&
                         caret.get_anchorMax() == text.get_anchorMax() &&
                         caret.get_anchoredPosition() == text.get_anchoredPosition() &&
                         caret.get_sizeDelta() == text.get_sizeDelta() && caret.get_pivot() == text.get_pivot();
    if (aligned)
        return;
    caret.set_localPosition(text.get_localPosition());
    caret.set_localRotation(text.get_localRotation());
    caret.set_localScale(text.get_localScale());
    caret.set_anchorMin(text.get_anchorMin());
    caret.set_anchorMax(text.get_anchorMax());
    caret.set_anchoredPosition(text.get_anchoredPosition());
    caret.set_sizeDelta(text.get_sizeDelta());
    caret.set_pivot(text.get_pivot());
}

void InputField::GenerateCaretMesh(VertexHelper* vertices)
{
    // Clearing comes before the checks, so a field without focus yields an empty mesh and the old
    // caret or selection disappears from the screen.
    vertices->Clear();
    if (!m_AllowInput || !Object::IsTruthy(m_TextComponent.Get()))
        return;
    const Vector2 offset = RoundingOffset();
    if (hasSelection())
        GenerateSelection(*vertices, offset);
    else
        GenerateCaret(*vertices, offset);
}

// Keeps the caret on the pixels the text's anchor point was snapped to.
Vector2 InputField::RoundingOffset()
{
    const Rect r = m_TextComponent->get_rectTransform()->get_rect();
    // The point of the rectangle the text is aligned to: its alignment gives fractions of the
    // width and height, which are turned into a position and then snapped as the text itself was.
    const Vector2 pivot = Text::GetAnchorPivot(m_TextComponent->get_alignment());
    const Vector2 anchor(std::lerp(r.get_xMin(), r.get_xMax(), pivot.x), std::lerp(r.get_yMin(), r.get_yMax(), pivot.y));
    const Vector2 adjusted = m_TextComponent->PixelAdjustPoint(anchor);
    const float ox = adjusted.x - anchor.x + r.width * pivot.x, oy = adjusted.y - anchor.y + r.height * pivot.y;
    // Leaves the signed distance to the nearest whole number, between -0.5 and 0.5: 3.3 gives 0.3
    // and 3.7 gives -0.3.
    return Vector2(ox - std::floor(ox + 0.5f), oy - std::floor(oy + 0.5f));
}

void InputField::GenerateCaret(VertexHelper& vertices, const Vector2& offset)
{
    if (!m_CaretVisible)
        return;
    TextGenerator& generator = *m_TextComponent->get_generator();
    sr::List<UILineInfo>& lines = *generator.get_lines();
    if (lines.Count() == 0)
        return;
    sr::List<UICharInfo>& characters = *generator.get_characters();
    const float pixelsPerUnit = m_TextComponent->get_pixelsPerUnit();
    const float width = float(m_CaretWidth);
    // The text component's generator holds the window alone, so the position is made relative to
    // its start. With m_DrawStart at 5, caret 8 is character 3 there.
    const int32_t at = std::max(0, caretPositionInternal() - m_DrawStart);
    float x = at < generator.get_characterCount() && at < characters.Count() ? characters[at].cursorPos.x : 0;
    // Generator values are in pixels and are divided into local units. The caret is held at the
    // right edge, since a trailing space may reach past it.
    x = std::min(x / pixelsPerUnit, m_TextComponent->get_rectTransform()->get_rect().get_xMax());
    const UILineInfo& line = lines[LineOfCharacter(lines, at)];
    const float top = line.topY / pixelsPerUnit, height = float(line.height) / pixelsPerUnit;
    const Vector3 corners[4] = {
        Vector3(x + offset.x, top - height + offset.y, 0), Vector3(x + width + offset.x, top - height + offset.y, 0),
        Vector3(x + width + offset.x, top + offset.y, 0), Vector3(x + offset.x, top + offset.y, 0)};
    const Vector3 noTexture[4] = {};
    vertices.AddQuad(corners, Color32::FromColor(get_caretColor()), noTexture);
    Input::set_compositionCursorPos(Vector2(x, float(Screen::get_height()) - top));
}

void InputField::GenerateSelection(VertexHelper& vertices, const Vector2& offset)
{
    TextGenerator& generator = *m_TextComponent->get_generator();
    sr::List<UILineInfo>& lines = *generator.get_lines();
    if (lines.Count() == 0)
        return;
    sr::List<UICharInfo>& characters = *generator.get_characters();
    const float pixelsPerUnit = m_TextComponent->get_pixelsPerUnit();
    const Rect rect = m_TextComponent->get_rectTransform()->get_rect();
    const Color32 color = Color32::FromColor(m_SelectionColor);
    const Vector3 noTexture[4] = {};
    // Both ends are made relative to the window. An end lying before it becomes 0, so a selection
    // that started out of view is drawn from the window's first character.
    int32_t start = std::max(0, caretPositionInternal() - m_DrawStart);
    int32_t last = std::max(0, caretSelectPositionInternal() - m_DrawStart);
    if (start > last)
        std::swap(start, last);
    // From here last is the last selected character and no longer the place after it: positions 2
    // and 5 cover characters 2, 3 and 4.
    --last;
    int32_t line = LineOfCharacter(lines, start);
    int32_t lineEnd = LineEnd(generator, lines, line);
    const int32_t count = std::min(generator.get_characterCount(), characters.Count());
    for (int32_t c = start; c <= last && c < count && line < lines.Count(); ++c)
    {
        // One quad is drawn for each line, at its end or at the selection's last character. With
        // lines starting at 0 and 5 and positions 3 to 7 selected, characters 3 and 4 make the
        // first quad and 5 and 6 the second.
        if (c != lineEnd && c != last)
            continue;
        const float left = characters[start].cursorPos.x / pixelsPerUnit;
        const float top = lines[line].topY / pixelsPerUnit;
        float right = (characters[c].cursorPos.x + characters[c].charWidth) / pixelsPerUnit;
        const float bottom = top - float(lines[line].height) / pixelsPerUnit;
        // The character ending a line can have a place outside the rectangle. The quad then runs
        // to the right edge.
        if (right > rect.get_xMax() || right < rect.get_xMin())
            right = rect.get_xMax();
        const Vector3 corners[4] = {
            Vector3(left + offset.x, bottom + offset.y, 0), Vector3(right + offset.x, bottom + offset.y, 0),
            Vector3(right + offset.x, top + offset.y, 0), Vector3(left + offset.x, top + offset.y, 0)};
        vertices.AddQuad(corners, color, noTexture);
        // The next quad begins with the following character, on the next line.
        start = c + 1;
        ++line;
        lineEnd = LineEnd(generator, lines, line);
    }
}

// ---- the pointer ----

Vector2 InputField::ScreenToLocal(const Vector2& screen)
{
    if (!Object::IsTruthy(m_TextComponent.Get()))
        return screen;
    const sr::Ref<Canvas> canvas = m_TextComponent->GetCanvas();
    if (!Object::IsTruthy(canvas.Get()))
        return screen;
    // In this render mode the screen point is taken as a world point and no camera is involved.
    if (canvas->get_renderMode() == 0)
        return Vector2::FromVector3(m_TextComponent->get_transform()->InverseTransformPoint(screen.ToVector3()));
    const sr::Ref<Camera> camera = canvas->get_worldCamera();
    Vector2 local;
    if (Object::IsTruthy(camera.Get()) &&
        RectTransformUtility::ScreenPointToLocalPointInRectangle(m_TextComponent->get_rectTransform().Get(), screen,
                                                                 camera.Get(), local))
        return local;
    // Without a camera, or when the point cannot be projected onto the text's plane, the answer is
    // the origin of the local space.
    return Vector2();
}

int32_t InputField::GetUnclampedCharacterLineFromPosition(const Vector2& position, TextGenerator& generator)
{
    if (!get_multiLine())
        return 0;
    sr::List<UILineInfo>& lines = *generator.get_lines();
    // Lines are measured in the generator's pixels, so the local y is scaled up first. The result
    // may be -1 above the first line or the line count below the last, and the caller must handle
    // both.
    const float y = position.y * m_TextComponent->get_pixelsPerUnit();
    float lastBottom = 0;
    for (int32_t i = 0; i < lines.Count(); ++i)
    {
        const float top = lines[i].topY;
        // The point lies in the gap above this line and goes to the nearer one. With the previous
        // bottom at -20 and this top at -24 the middle is -22: -21 belongs to the line above, -23
        // to this one.
        if (y > top)
            return y > top - 0.5f * (top - lastBottom) ? i - 1 : i;
        if (y > top - float(lines[i].height))
            return i;
        lastBottom = top - float(lines[i].height);
    }
    return lines.Count();
}

// The result counts from the start of the shown window, so callers add m_DrawStart to get a
// position in the value. Above the text it is 0 and below it the visible character count.
int32_t InputField::GetCharacterIndexFromPosition(const Vector2& position)
{
    TextGenerator& generator = *m_TextComponent->get_generator();
    sr::List<UILineInfo>& lines = *generator.get_lines();
    if (lines.Count() == 0)
        return 0;
    const int32_t line = GetUnclampedCharacterLineFromPosition(position, generator);
    if (line < 0)
        return 0;
    const int32_t visible = generator.get_characterCountVisible();
    if (line >= lines.Count())
        return visible;
    sr::List<UICharInfo>& characters = *generator.get_characters();
    const float pixelsPerUnit = m_TextComponent->get_pixelsPerUnit();
    const int32_t end = LineEnd(generator, lines, line);
    for (int32_t i = LineStart(lines, line); i < end && i < visible && i < characters.Count(); ++i)
    {
        const float x = characters[i].cursorPos.x / pixelsPerUnit;
        const float width = characters[i].charWidth / pixelsPerUnit;
        // The caret goes before a character when the point is in its left half. For a character at
        // 10 with width 8, 13 gives that character and 15 moves on to the next.
        if (position.x - x < x + width - position.x)
            return i;
    }
    return end;
}

bool InputField::InPlaceEditingPointerMayAct(PointerEventData* eventData)
{
    // An open on-screen keyboard owns the editing, so pointer presses and drags leave the caret
    // alone while there is one.
    return IsActive() && IsInteractable() && eventData->button == InputButton::Left &&
           Object::IsTruthy(m_TextComponent.Get()) && !m_Keyboard;
}

void InputField::OnPointerDown(PointerEventData* eventData)
{
    if (!InPlaceEditingPointerMayAct(eventData))
        return;
    if (const sr::Ref<EventSystem> system = EventSystem::get_current())
        system->SetSelectedGameObject(get_gameObject(), eventData);
    // Selecting the field above has merely requested the focus, so this is still false on the
    // first press. That press leads to everything being selected, and a later one places the
    // caret.
    const bool hadFocus = m_AllowInput;
    Selectable::OnPointerDown(eventData);
    // With an on-screen keyboard a press asks for activation and places no caret.
    if (!InPlaceEditing() && (!m_Keyboard || !m_Keyboard->get_active()))
    {
        OnSelect(eventData);
        return;
    }
    if (hadFocus)
    {
        Vector2 local;
        RectTransformUtility::ScreenPointToLocalPointInRectangle(m_TextComponent->get_rectTransform().Get(),
                                                                 eventData->get_position(),
                                                                 eventData->get_pressEventCamera().Get(), local);
        const int32_t at = GetCharacterIndexFromPosition(local) + m_DrawStart;
        // Both ends go to the pressed place. The anchor then stays there while a drag moves the
        // other end.
        set_caretSelectPositionInternal(at);
        set_caretPositionInternal(at);
    }
    UpdateLabel();
    eventData->Use();
}

void InputField::OnBeginDrag(PointerEventData* eventData)
{
    if (InPlaceEditingPointerMayAct(eventData))
        m_UpdateDrag = true;
}

void InputField::OnEndDrag(PointerEventData* eventData)
{
    // Clearing the flag is what ends the scrolling routine: it checks the flag before each step
    // and then clears its own handle.
    if (InPlaceEditingPointerMayAct(eventData))
        m_UpdateDrag = false;
}

void InputField::OnDrag(PointerEventData* eventData)
{
    if (!InPlaceEditingPointerMayAct(eventData))
        return;
    RectTransform* rect = m_TextComponent->get_rectTransform().Get();
    Camera* camera = eventData->get_pressEventCamera().Get();
    Vector2 local;
    RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, eventData->get_position(), camera, local);
    // Just the moving end follows the pointer. The anchor was set by the press.
    set_caretSelectPositionInternal(GetCharacterIndexFromPosition(local) + m_DrawStart);
    MarkGeometryAsDirty();
    m_DragPositionOutOfBounds = !RectTransformUtility::RectangleContainsScreenPoint(rect, eventData->get_position(), camera);
    // Drag events come when the pointer moves, so a pointer held still outside the text needs a
    // routine to go on scrolling. One runs at a time.
    if (m_DragPositionOutOfBounds && !m_DragCoroutine)
    {
        const sr::Ref<Coroutine> started = StartCoroutine(MouseDragOutsideRect(sr::Ref<PointerEventData>(eventData)));
        // A routine that ended in its first step has already forgotten itself.
        if (m_UpdateDrag && m_DragPositionOutOfBounds)
            m_DragCoroutine = started;
    }
    eventData->Use();
}

sr::Enumerator InputField::MouseDragOutsideRect(sr::Ref<PointerEventData> eventData)
{
    while (m_UpdateDrag && m_DragPositionOutOfBounds && Object::IsTruthy(m_TextComponent.Get()))
    {
        RectTransform* rect = m_TextComponent->get_rectTransform().Get();
        Vector2 local;
        // The position is read anew at each step from the shared event data, so the routine
        // follows the pointer after it was started.
        RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, eventData->get_position(),
                                                                 eventData->get_pressEventCamera().Get(), local);
        const Rect bounds = rect->get_rect();
        if (get_multiLine())
        {
            // Shift is passed as true so the anchor stays and the selection grows. The refresh
            // afterwards moves the window to the new end, which is what scrolls the text.
            if (local.y > bounds.get_yMax())
                MoveUp(true);
            else if (local.y < bounds.get_yMin())
                MoveDown(true);
        }
        else if (local.x < bounds.get_xMin())
            MoveLeft(true, false);
        else if (local.x > bounds.get_xMax())
            MoveRight(true, false);
        UpdateLabel();
        // The wait sets the scrolling speed: ten lines a second with several lines, twenty
        // characters a second with one.
        co_yield sr::New<WaitForSeconds>(get_multiLine() ? 0.1f : 0.05f);
    }
    m_DragCoroutine = nullptr;
}

// ---- focus ----

void InputField::ActivateInputField()
{
    if (!Object::IsTruthy(m_TextComponent.Get()) || !m_TextComponent->get_font() || !IsActive() || !IsInteractable())
        return;
    // The field still has focus but its keyboard was closed: it is shown again with the current
    // value.
    if (get_isFocused() && m_Keyboard && !m_Keyboard->get_active())
    {
        m_Keyboard->set_active(true);
        m_Keyboard->set_text(m_Text.Get());
    }
    // A request that LateUpdate carries out. Press, select and click of one tap each set it, and
    // together they lead to one activation.
    m_ShouldActivateNextUpdate = true;
}

void InputField::ActivateInputFieldInternal()
{
    const sr::Ref<EventSystem> system = EventSystem::get_current();
    if (!system)
        return;
    // Selecting calls OnSelect, which sets the request again. The next LateUpdate finds the field
    // focused and just clears it.
    if (system->get_currentSelectedGameObject().Get() != get_gameObject().Get())
        system->SetSelectedGameObject(get_gameObject());
    if (TouchScreenKeyboard::get_isSupported())
    {
        TouchScreenKeyboard::set_hideInput(get_shouldHideMobileInput());
        const bool password = m_InputType == InputFieldInputType::Password;
        m_Keyboard = TouchScreenKeyboard::Open(m_Text.Get(), TouchScreenKeyboardType(m_KeyboardType),
                                               !password && m_InputType == InputFieldInputType::AutoCorrect,
                                               get_multiLine(), password);
        // With the on-screen keyboard the caret starts at the end, where typed text is added.
        // Without it the whole value is selected, ready to be typed over.
        MoveTextEnd(false);
    }
    else
    {
        Input::set_imeCompositionMode(IMECompositionMode(1));
        SelectAll();
    }
    m_AllowInput = true;
    // Kept so that a cancel can bring it back. The cancel flag is reset with it, or the previous
    // edit's cancel would undo this one.
    m_TextAtActivation = m_Text;
    m_WasCanceled = false;
    m_CaretVisible = true;
    // Comes after m_AllowInput is set, because the refresh starts the blinking just for a field
    // that accepts input.
    UpdateLabel();
}

void InputField::DeactivateInputField()
{
    if (!m_AllowInput)
        return;
    m_HasDoneFocusTransition = false;
    // Cleared before any listener runs, so a listener that deactivates the field again returns at
    // the check above and the end event is not raised twice.
    m_AllowInput = false;
    if (Object::IsTruthy(m_Placeholder.Get()))
        m_Placeholder->set_enabled(TextLength() == 0);
    if (Object::IsTruthy(m_TextComponent.Get()) && IsInteractable())
    {
        // The old value is put back before the end event, so its listeners receive the restored
        // text. A value that had changed raises the value event as well.
        if (m_WasCanceled)
            set_text(m_TextAtActivation.Get());
        if (m_Keyboard)
        {
            m_Keyboard->set_active(false);
            m_Keyboard = nullptr;
        }
        // The positions return to the start, so the unfocused field shows the beginning of its
        // value.
        m_CaretPosition = m_CaretSelectPosition = 0;
        SendOnEndEdit();
        Input::set_imeCompositionMode(IMECompositionMode(0));
    }
    // The rebuild now finds the field without input and empties the caret's mesh.
    MarkGeometryAsDirty();
}

void InputField::LateUpdate()
{
    if (m_ShouldActivateNextUpdate)
    {
        m_ShouldActivateNextUpdate = false;
        if (!get_isFocused())
        {
            ActivateInputFieldInternal();
            // A freshly activated field waits for the next frame before its keyboard is examined.
            return;
        }
    }
    // Everything below mirrors the on-screen keyboard. A field edited in place gets its changes
    // through OnUpdateSelected.
    if (!TouchScreenKeyboard::get_isSupported() || !get_isFocused())
        return;
    AlignCaretWithText();
    if (!m_Keyboard)
    {
        OnDeselect(nullptr);
        return;
    }
    // The keyboard was closed from outside. Its last text is taken first, and the cancel is noted
    // before deactivating, which may then restore the old value.
    if (!m_Keyboard->get_active())
    {
        if (!m_ReadOnly)
            set_text(m_Keyboard->get_text().Get());
        if (m_Keyboard->get_wasCanceled())
            m_WasCanceled = true;
        OnDeselect(nullptr);
        return;
    }
    const sr::Ref<sr::String> typed = m_Keyboard->get_text();
    const std::u16string_view typedView = typed ? typed->View() : std::u16string_view();
    if (typedView != m_Text->View())
    {
        // A read-only field writes its value back over what was typed.
        if (m_ReadOnly)
            m_Keyboard->set_text(m_Text.Get());
        else
        {
            // Rebuilt character by character for the same reason as in set_text: each check has to
            // see the text accepted so far.
            m_Text = sr::String::Empty();
            m_Scratch.clear();
            for (char16_t c : typedView)
            {
                if (c == 3 || c == u'\r')
                    c = u'\n';
                c = ValidateCharacter(m_Text.Get(), m_Text->Length(), c);
                // In a field that submits, a line break ends the editing. The characters before it
                // are kept and the rest is ignored.
                if (m_LineType == InputFieldLineType::MultiLineSubmit && c == u'\n')
                {
                    m_Keyboard->set_text(m_Text.Get());
                    OnDeselect(nullptr);
                    return;
                }
                if (c != 0)
                {
                    m_Scratch.push_back(c);
                    m_Text = sr::String::New(m_Scratch);
                }
            }
            // Here the limit counts accepted characters. With a limit of 3 and whole numbers,
            // "a1b2c3" gives "123".
            if (m_CharacterLimit > 0 && TextLength() > m_CharacterLimit)
                m_Text = sr::String::New(m_Text->View().substr(0, size_t(m_CharacterLimit)));
            set_caretPositionInternal(TextLength());
            set_caretSelectPositionInternal(TextLength());
            // The keyboard is corrected just when validation or the limit changed something, so
            // ordinary typing does not have its text replaced.
            if (m_Text->View() != typedView)
                m_Keyboard->set_text(m_Text.Get());
            SendOnValueChanged();
            UpdateLabel();
        }
    }
    // Checked again because a listener of the value event may have deactivated the field, which
    // drops the keyboard.
    if (m_Keyboard && m_Keyboard->get_done())
    {
        if (m_Keyboard->get_wasCanceled())
            m_WasCanceled = true;
        OnDeselect(nullptr);
    }
}

void InputField::OnSelect(BaseEventData* eventData)
{
    Selectable::OnSelect(eventData);
    // On this one platform being selected does not start editing. A click or a submit is needed.
    if (Application::get_platform() != 31)
        ActivateInputField();
}

void InputField::OnPointerClick(PointerEventData* eventData)
{
    if (eventData && eventData->button == InputButton::Left)
        ActivateInputField();
}

void InputField::OnDeselect(BaseEventData* eventData)
{
    // Deactivating first clears the focus transition flag. Otherwise DoStateTransition would still
    // turn the state reached by the base call into Highlighted.
    DeactivateInputField();
    Selectable::OnDeselect(eventData);
}

void InputField::OnSubmit(BaseEventData*)
{
    if (IsActive() && IsInteractable() && !get_isFocused())
        m_ShouldActivateNextUpdate = true;
}

void InputField::DoStateTransition(SelectionState state, bool instant)
{
    // The first press is shown as pressed. From then on every state shows as highlighted, so the
    // field keeps its focused look when the pointer leaves it, until DeactivateInputField clears
    // the flag.
    if (m_HasDoneFocusTransition)
        state = SelectionState::Highlighted;
    else if (state == SelectionState::Pressed)
        m_HasDoneFocusTransition = true;
    Selectable::DoStateTransition(state, instant);
}

void InputField::OnEnable()
{
    Selectable::OnEnable();
    // The rest of the code reads the text without a null check and relies on this.
    if (!m_Text)
        m_Text = sr::String::Empty();
    m_DrawStart = 0;
    m_DrawEnd = TextLength();
    // Disabling cleared the renderer, so a caret object from an earlier time needs its material
    // again.
    if (Object::IsTruthy(m_CachedInputRenderer.Get()) && Object::IsTruthy(m_TextComponent.Get()))
        m_CachedInputRenderer->SetMaterial(m_TextComponent->GetDefaultMaterial().Get(), Texture2D::get_whiteTexture().Get());
    if (Object::IsTruthy(m_TextComponent.Get()))
    {
        // The callbacks are created once and kept, because OnDisable must pass the very same
        // objects to unregister them.
        if (!m_MarkCaretDirty)
        {
            m_MarkCaretDirty = DirtyCallback::FromLambda([this] { MarkGeometryAsDirty(); });
            m_RefreshLabel = DirtyCallback::FromLambda([this] { UpdateLabel(); });
        }
        m_TextComponent->RegisterDirtyVerticesCallback(m_MarkCaretDirty.Get());
        // A change made to the text component itself, such as its font or size, needs a new layout
        // and a new window as well as a new caret.
        m_TextComponent->RegisterDirtyVerticesCallback(m_RefreshLabel.Get());
    }
    UpdateLabel();
}

void InputField::OnDisable()
{
    // Disabling stops the coroutines before they forget themselves; a kept drag routine would
    // block every later one.
    m_BlinkCoroutine = nullptr;
    m_DragCoroutine = nullptr;
    m_UpdateDrag = false;
    // Comes before the rebuild is unregistered, since deactivating registers the field for one.
    DeactivateInputField();
    if (Object::IsTruthy(m_TextComponent.Get()) && m_MarkCaretDirty)
    {
        // Unregistered in pairs, as they were registered. A callback left behind would reach a
        // disabled field, and enabling it again would add a second one.
        m_TextComponent->UnregisterDirtyVerticesCallback(m_MarkCaretDirty.Get());
        m_TextComponent->UnregisterDirtyVerticesCallback(m_RefreshLabel.Get());
    }
    CanvasUpdateRegistry::UnregisterForRebuild(this);
    if (Object::IsTruthy(m_CachedInputRenderer.Get()))
        m_CachedInputRenderer->Clear();
    // The mesh was created by this field in Rebuild, so it is destroyed here. Clearing the
    // reference lets the next rebuild make a new one.
    if (Object::IsTruthy(m_Mesh.Get()))
        Object::DestroyImmediate(m_Mesh.Get());
    m_Mesh = nullptr;
    Selectable::OnDisable();
}

} // namespace KolviEngine::UI
