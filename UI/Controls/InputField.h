#pragma once
// The input field: edits one text value shown by a text graphic. Content types preset the line
// type, the input type, the keyboard layout and the character validation; the character limit and
// the validation filter every change. On this device typing happens in the on-screen keyboard's
// own buffer, copied back every late update; the queued GUI key events still delete, move the
// caret, select, copy and cut. The label shows a window of the value around the caret; the caret
// and the selection are drawn on a caret object of the field's own. Main thread only.
#include "ScriptAPI/Core/Events.h"
#include "UI/Controls/Selectable.h"
#include "UI/Graphics/CanvasUpdateRegistry.h"
#include "UI/Graphics/Text.h"

namespace KolviEngine::UI {

enum class InputFieldContentType : int32_t
{
    Standard = 0,
    Autocorrected = 1,
    IntegerNumber = 2,
    DecimalNumber = 3,
    Alphanumeric = 4,
    Name = 5,
    EmailAddress = 6,
    Password = 7,
    Pin = 8,
    Custom = 9,
};
KV_ENUM_DECL(InputFieldContentType);

enum class InputFieldLineType : int32_t
{
    SingleLine = 0,
    MultiLineSubmit = 1,
    MultiLineNewline = 2,
};
KV_ENUM_DECL(InputFieldLineType);

enum class InputFieldInputType : int32_t
{
    Standard = 0,
    AutoCorrect = 1,
    Password = 2,
};
KV_ENUM_DECL(InputFieldInputType);

enum class InputFieldCharacterValidation : int32_t
{
    None = 0,
    Integer = 1,
    Decimal = 2,
    Alphanumeric = 3,
    Name = 4,
    EmailAddress = 5,
};
KV_ENUM_DECL(InputFieldCharacterValidation);

enum class InputFieldEditState : int32_t
{
    Continue = 0,
    Finish = 1,
};
KV_ENUM_DECL(InputFieldEditState);

// The end-edit and value-changed events; the argument is the text.
class InputFieldSubmitEvent final : public EngineEvent<sr::Ref<sr::String>>
{
    KV_CLASS(InputFieldSubmitEvent, EngineEvent<sr::Ref<sr::String>>)
};
class InputFieldOnChangeEvent final : public EngineEvent<sr::Ref<sr::String>>
{
    KV_CLASS(InputFieldOnChangeEvent, EngineEvent<sr::Ref<sr::String>>)
};
// (text, index, added character) -> the character to insert, 0 to refuse it.
using InputFieldValidateInput = sr::Func<char16_t(sr::String*, int32_t, char16_t)>;

class InputField final : public Selectable,
                         public IUpdateSelectedHandler,
                         public IBeginDragHandler,
                         public IDragHandler,
                         public IEndDragHandler,
                         public IPointerClickHandler,
                         public ISubmitHandler,
                         public IRebuildableElement
{
    KV_CLASS(InputField, Selectable)
public:
    // The select-all command of command events.
    static constexpr const char16_t* kSelectAllCommand = u"SelectAll";
    // Appended to the field object's name to name the caret object.
    static constexpr const char* kCaretObjectSuffix = " Input Caret";

    sr::Ref<sr::String> get_text() const { return m_Text; }
    void set_text(sr::String* value);
    sr::Ref<Text> get_textComponent() const { return m_TextComponent; }
    void set_textComponent(sr::Ref<Text> value) { m_TextComponent = std::move(value); }
    sr::Ref<Graphic> get_placeholder() const { return m_Placeholder; }
    void set_placeholder(sr::Ref<Graphic> value) { m_Placeholder = std::move(value); }
    InputFieldContentType get_contentType() const { return m_ContentType; }
    void set_contentType(InputFieldContentType value);
    InputFieldLineType get_lineType() const { return m_LineType; }
    void set_lineType(InputFieldLineType value);
    InputFieldInputType get_inputType() const { return m_InputType; }
    void set_inputType(InputFieldInputType value);
    int32_t get_keyboardType() const { return m_KeyboardType; }
    void set_keyboardType(int32_t value);
    InputFieldCharacterValidation get_characterValidation() const { return m_CharacterValidation; }
    void set_characterValidation(InputFieldCharacterValidation value);
    int32_t get_characterLimit() const { return m_CharacterLimit; }
    // Raised to 0 at least; the text is not shortened.
    void set_characterLimit(int32_t value);
    bool get_readOnly() const { return m_ReadOnly; }
    void set_readOnly(bool value) { m_ReadOnly = value; }
    char16_t get_asteriskChar() const { return m_AsteriskChar; }
    void set_asteriskChar(char16_t value);
    bool get_shouldHideMobileInput() const;
    void set_shouldHideMobileInput(bool value) { m_HideMobileInput = value; }
    sr::Ref<InputFieldSubmitEvent> get_onEndEdit() const { return m_OnEndEdit; }
    void set_onEndEdit(sr::Ref<InputFieldSubmitEvent> value) { m_OnEndEdit = std::move(value); }
    sr::Ref<InputFieldOnChangeEvent> get_onValueChanged() const { return m_OnValueChanged; }
    void set_onValueChanged(sr::Ref<InputFieldOnChangeEvent> value) { m_OnValueChanged = std::move(value); }
    // The former name of onValueChanged, kept for old callers.
    sr::Ref<InputFieldOnChangeEvent> get_onValueChange() const { return get_onValueChanged(); }
    void set_onValueChange(sr::Ref<InputFieldOnChangeEvent> value) { set_onValueChanged(std::move(value)); }
    sr::Ref<InputFieldValidateInput> get_onValidateInput() const { return m_OnValidateInput; }
    void set_onValidateInput(sr::Ref<InputFieldValidateInput> value) { m_OnValidateInput = std::move(value); }
    Color get_selectionColor() const { return m_SelectionColor; }
    void set_selectionColor(const Color& value);
    // The text graphic's colour unless a custom caret colour is on.
    Color get_caretColor() const;
    void set_caretColor(const Color& value);
    bool get_customCaretColor() const { return m_CustomCaretColor; }
    void set_customCaretColor(bool value);
    float get_caretBlinkRate() const { return m_CaretBlinkRate; }
    // Restarts the blinking while focused.
    void set_caretBlinkRate(float value);
    int32_t get_caretWidth() const { return m_CaretWidth; }
    void set_caretWidth(int32_t value);
    // Whether the caret is in its shown half of the blink.
    bool get_caretVisible() const { return m_CaretVisible; }

    // The caret and the selection's two ends, the composition string's length included.
    int32_t get_caretPosition() const { return caretSelectPositionInternal(); }
    void set_caretPosition(int32_t value);
    int32_t get_selectionAnchorPosition() const { return caretPositionInternal(); }
    void set_selectionAnchorPosition(int32_t value);
    int32_t get_selectionFocusPosition() const { return caretSelectPositionInternal(); }
    void set_selectionFocusPosition(int32_t value);
    bool get_isFocused() const { return m_AllowInput; }
    bool get_multiLine() const
    {
        return m_LineType == InputFieldLineType::MultiLineSubmit || m_LineType == InputFieldLineType::MultiLineNewline;
    }
    bool get_wasCanceled() const { return m_WasCanceled; }
    // The visible window of the value: its first character and one past its last.
    int32_t get_drawStart() const { return m_DrawStart; }
    int32_t get_drawEnd() const { return m_DrawEnd; }
    // The keyboard open while editing; none otherwise.
    sr::Ref<TouchScreenKeyboard> get_keyboard() const { return m_Keyboard; }

    // Needs the text graphic with a font, and the field active and interactable; the activation
    // runs in the next late update.
    void ActivateInputField();
    void DeactivateInputField();
    void SelectAll();
    void MoveTextStart(bool shift);
    void MoveTextEnd(bool shift);
    // One key event, as a queued key-down is handled.
    void ProcessEvent(Event* event);
    void ForceLabelUpdate() { UpdateLabel(); }
    // The built-in validation: the character to insert, or 0.
    char16_t Validate(sr::String* text, int32_t position, char16_t character);
    // Only where the field itself inserts what is typed (never on this device); read-only fields
    // take nothing.
    virtual void Append(sr::String* input);
    virtual void Append(char16_t input);

    void OnUpdateSelected(BaseEventData* eventData) override;
    // On this device a press selects the field (opening the keyboard); where the field edits in
    // place, a press into the focused field puts the caret under the pointer.
    void OnPointerDown(PointerEventData* eventData) override;
    void OnBeginDrag(PointerEventData* eventData) override;
    // Moves the selection's end under the pointer; held outside the text, a coroutine keeps
    // growing the selection.
    void OnDrag(PointerEventData* eventData) override;
    void OnEndDrag(PointerEventData* eventData) override;
    void OnPointerClick(PointerEventData* eventData) override;
    void OnSubmit(BaseEventData* eventData) override;
    void OnSelect(BaseEventData* eventData) override;
    void OnDeselect(BaseEventData* eventData) override;
    void LateUpdate();

    // The point in the text graphic's local coordinates (for old callers).
    Vector2 ScreenToLocal(const Vector2& screen);
    // The character of the visible window nearest a point local to the text graphic (relative
    // to the window: add drawStart); exactly halfway takes the later boundary.
    int32_t GetCharacterIndexFromPosition(const Vector2& position);
    // The caret (without a selection) or the selection highlight, over the text graphic's
    // layout of the window; empty while not focused.
    void GenerateCaretMesh(VertexHelper* vertices);
    // The caret object, its renderer and mesh: made in the late stage before rendering, unless
    // the keyboard shows its own input line.
    void Rebuild(RebuildStage stage) override;
    void LayoutPassDone() override {}
    void GraphicPassDone() override {}
    bool IsDestroyed() override { return UIBehaviourBase::IsDestroyed(); }
    sr::Ref<Transform> GetTransform() override { return get_transform(); }

    void OnEnable() override;
    void OnDisable() override;

protected:
    void DoStateTransition(SelectionState state, bool instant) override;

private:
    template <class>
    friend class sr::ClassBuilder;

    static int32_t CompositionLength();
    int32_t caretPositionInternal() const { return m_CaretPosition + CompositionLength(); }
    int32_t caretSelectPositionInternal() const { return m_CaretSelectPosition + CompositionLength(); }
    void set_caretPositionInternal(int32_t value);
    void set_caretSelectPositionInternal(int32_t value);
    void ClampPosition(int32_t& position) const;
    bool hasSelection() const { return caretPositionInternal() != caretSelectPositionInternal(); }
    int32_t TextLength() const { return m_Text->Length(); }
    // The field inserts typed characters itself only without an on-screen keyboard.
    static bool InPlaceEditing();
    bool MayEdit() const { return !m_ReadOnly; }
    void ApplyContentType();
    void BecomeCustom();
    char16_t ValidateCharacter(sr::String* text, int32_t position, char16_t character);

    InputFieldEditState KeyPressed(Event* event);
    void HandleCharacter(Event* event);
    void Insert(char16_t character);
    void DeleteSelection();
    void Backspace();
    void ForwardSpace();
    sr::Ref<sr::String> SelectedText() const;
    void MoveLeft(bool shift, bool byWord);
    void MoveRight(bool shift, bool byWord);
    void MoveUp(bool shift);
    void MoveDown(bool shift);
    int32_t LineUpCharacterPosition(int32_t position, bool goToFirstCharacter);
    int32_t LineDownCharacterPosition(int32_t position, bool goToLastCharacter);
    int32_t PreviousWordStart() const;
    int32_t NextWordStart() const;
    void SendOnValueChanged();
    void SendOnEndEdit();
    void ReplaceText(std::u16string&& text);
    void UpdateLabel();
    // Moves the visible window (m_DrawStart .. m_DrawEnd) of the laid-out value to show the caret.
    void SetDrawRangeToContainCaretPosition(int32_t caretPosition);
    void ActivateInputFieldInternal();
    // Pointer editing: where the field edits in place (no keyboard open), left button only.
    bool InPlaceEditingPointerMayAct(PointerEventData* eventData);
    int32_t GetUnclampedCharacterLineFromPosition(const Vector2& position, TextGenerator& generator);
    void MarkGeometryAsDirty();
    void SetCaretVisible();
    void SetCaretActive();
    sr::Enumerator CaretBlink();
    sr::Enumerator MouseDragOutsideRect(sr::Ref<PointerEventData> eventData);
    void CreateCaretObject();
    void AlignCaretWithText();
    Vector2 RoundingOffset();
    void GenerateCaret(VertexHelper& vertices, const Vector2& roundingOffset);
    void GenerateSelection(VertexHelper& vertices, const Vector2& roundingOffset);

    sr::Ref<Text> m_TextComponent;
    sr::Ref<Graphic> m_Placeholder;
    InputFieldContentType m_ContentType = InputFieldContentType::Standard;
    InputFieldInputType m_InputType = InputFieldInputType::Standard;
    char16_t m_AsteriskChar = u'*';
    int32_t m_KeyboardType = 0;
    InputFieldLineType m_LineType = InputFieldLineType::SingleLine;
    bool m_HideMobileInput = false;
    InputFieldCharacterValidation m_CharacterValidation = InputFieldCharacterValidation::None;
    int32_t m_CharacterLimit = 0;
    sr::Ref<InputFieldSubmitEvent> m_OnEndEdit = sr::New<InputFieldSubmitEvent>();
    sr::Ref<InputFieldOnChangeEvent> m_OnValueChanged = sr::New<InputFieldOnChangeEvent>();
    sr::Ref<InputFieldValidateInput> m_OnValidateInput;
    Color m_CaretColor{50 / 255.0f, 50 / 255.0f, 50 / 255.0f, 1};
    bool m_CustomCaretColor = false;
    Color m_SelectionColor{168 / 255.0f, 206 / 255.0f, 1.0f, 192 / 255.0f};
    sr::Ref<sr::String> m_Text = sr::String::Empty();
    float m_CaretBlinkRate = 0.85f;
    int32_t m_CaretWidth = 1;
    bool m_ReadOnly = false;

    sr::Ref<TouchScreenKeyboard> m_Keyboard;
    int32_t m_CaretPosition = 0;
    int32_t m_CaretSelectPosition = 0;
    bool m_PreventFontCallback = false;
    bool m_AllowInput = false;
    bool m_ShouldActivateNextUpdate = false;
    bool m_CaretVisible = false;
    int32_t m_DrawStart = 0;
    int32_t m_DrawEnd = 0;
    sr::Ref<sr::String> m_TextAtActivation = sr::String::Empty();
    bool m_WasCanceled = false;
    bool m_HasDoneFocusTransition = false;
    sr::Ref<Event> m_ProcessingEvent = sr::New<Event>();
    // Lays the whole value out for the window; the text graphic lays out only the window.
    sr::Ref<TextGenerator> m_InputTextCache;
    sr::Ref<sr::String> m_LaidOutText;
    std::u16string m_ShownBuffer;
    // Reused by every rebuild of the text from the keyboard's.
    std::u16string m_Scratch;
    // The caret object (made on first rebuild) and its mesh (made on first use, gone at disable).
    sr::Ref<RectTransform> m_CaretRectTrans;
    sr::Ref<CanvasRenderer> m_CachedInputRenderer;
    sr::Ref<Mesh> m_Mesh;
    sr::Ref<Coroutine> m_BlinkCoroutine;
    float m_BlinkStartTime = 0;
    bool m_UpdateDrag = false;
    bool m_DragPositionOutOfBounds = false;
    sr::Ref<Coroutine> m_DragCoroutine;
    // On the text graphic's geometry-dirty list while enabled.
    sr::Ref<DirtyCallback> m_MarkCaretDirty;
    sr::Ref<DirtyCallback> m_RefreshLabel;
};

} // namespace KolviEngine::UI
