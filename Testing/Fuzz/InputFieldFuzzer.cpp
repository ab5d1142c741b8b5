// The input field's text model under arbitrary edits, on a desktop player (where the field edits
// in place, so every key event's character is typed): the first byte picks the content type, the
// second the line type and the validation of a custom field, the third the character limit; then
// a run of operations, each a byte naming it and its arguments: a key event (an editing key or any
// code, the modifiers, a character), a paste of text, a text set by script, the caret and
// selection moved anywhere, the field left and focused again, a frame of the canvas. After each,
// the caret and selection lie in the text, the visible window in the text, the limit holds and a
// number or alphanumeric field holds only what its validation admits.
#include <array>
#include <cstdlib>
#include <string>

#include "Runtime/Core/Services/GUIEventManager.h"
#include "Runtime/TextRendering/Testing/TextTestFonts.h"
#include "Runtime/TextRendering/TextRenderingClasses.h"
#include "ScriptAPI/IMGUI/GUIUtility.h"
#include "UI/Controls/InputField.h"
#include "UI/Events/EventSystem.h"
#include "UI/Testing/FakeDevice.h"
#include "UI/Testing/GraphicTestFixture.h"
#include "UI/Testing/KeyEvents.h"

namespace KolviEngine::UI {
namespace {

void RegisterFieldClasses(ClassRegistry& registry)
{
    Testing::RegisterGraphicTestClasses(registry);
    RegisterTextRenderingClasses(registry);
}

// The editing keys the field knows (backspace, return, escape, the shortcuts' letters, delete,
// the arrows, home and end); other codes come as they are.
constexpr std::array<int32_t, 14> kEditingKeys = {8, 13, 27, 97, 99, 118, 120, 127, 273, 274, 275, 276, 278, 279};
constexpr int32_t kDesktopPlatform = 13;

// The input method's composition is the on-screen keyboard's (the player's binding), which a
// desktop player has none of: nothing is ever composed.
sr::String* NoComposition() { return sr::String::Empty().Get(); }

enum Operation : uint8_t
{
    kKey,
    kPaste,
    kSetText,
    kMoveSelection,
    kRefocus,
    kFrame,
    kOperationCount,
};

// The engine with the widget layer, one canvas and one field with its label in the grid font:
// the widget tests' environment, made once for the process.
class FieldEnvironment final : public Testing::GraphicTest
{
public:
    FieldEnvironment() : GraphicTest("InputFieldFuzz.dll", &RegisterFieldClasses)
    {
        TextRenderingPrivate::Font::StaticInitialize();
        Testing::InstallFakeDevice();
        Testing::FakeDevice().platform = kDesktopPlatform;
        sr::RegisterInternalCall("KolviEngine.Input::get_compositionString", &NoComposition);
        GetGUIEventManager().Clear();
        m_System = NewObject("events")->AddComponent<EventSystem>();
        GameObject* object = NewRectObject("field", m_Canvas);
        Testing::PlaceFromLowerLeft(RectOf(object), 10, 10, 200, 30);
        m_Label = NewGraphic<UI::Text>("label", object);
        Testing::PlaceFromLowerLeft(RectOf(m_Label->get_gameObject().Get()), 0, 0, 50, 30);
        m_Label->set_fontSize(10);
        m_Label->set_font(static_cast<Font*>(reinterpret_cast<sr::Object*>(GetOrCreateScriptingObject(&texttest::MakeGridFont()))));
        m_Field = object->AddComponent<InputField>();
        m_Field->set_textComponent(m_Label);
    }
    void TestBody() override {}

    void Run(const uint8_t* data, size_t size);

private:
    void Focus()
    {
        m_System->SetSelectedGameObject(nullptr);
        m_System->SetSelectedGameObject(m_Field->get_gameObject());
        m_Field->LateUpdate();
    }
    void Key(int32_t keyCode, int32_t modifiers, char16_t character)
    {
        Testing::QueueKeyDown(keyCode, modifiers, character);
        const sr::Ref<BaseEventData> eventData = sr::New<BaseEventData>(m_System);
        m_Field->OnUpdateSelected(eventData.Get());
    }
    static sr::String* TextOf(const uint8_t* data, size_t units)
    {
        std::u16string text(units, u'\0');
        for (size_t i = 0; i < units; ++i)
            text[i] = char16_t(data[2 * i] | data[2 * i + 1] << 8);
        return sr::Autorelease(sr::String::New(text));
    }
    void Check(int32_t limit) const;

    GameObject* m_Canvas = NewCanvas("canvas");
    sr::Ref<EventSystem> m_System;
    sr::Ref<InputField> m_Field;
    sr::Ref<UI::Text> m_Label;
};

bool Admitted(InputFieldCharacterValidation validation, std::u16string_view text)
{
    using V = InputFieldCharacterValidation;
    if (validation == V::Alphanumeric)
    {
        for (const char16_t c : text)
            if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')))
                return false;
        return true;
    }
    if (validation != V::Integer && validation != V::Decimal)
        return true;
    bool point = false;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const char16_t c = text[i];
        if (c == u'-' && i == 0)
            continue;
        if (c == u'.' && validation == V::Decimal && !point)
        {
            point = true;
            continue;
        }
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

void FieldEnvironment::Check(int32_t limit) const
{
    const int32_t length = m_Field->get_text()->Length();
    const int32_t anchor = m_Field->get_selectionAnchorPosition();
    const int32_t focus = m_Field->get_selectionFocusPosition();
    if (anchor < 0 || anchor > length || focus < 0 || focus > length)
        std::abort();
    if (m_Field->get_drawStart() < 0 || m_Field->get_drawStart() > m_Field->get_drawEnd() || m_Field->get_drawEnd() > length)
        std::abort();
    if (limit > 0 && length > limit)
        std::abort();
    if (!Admitted(m_Field->get_characterValidation(), m_Field->get_text()->View()))
        std::abort();
}

void FieldEnvironment::Run(const uint8_t* data, size_t size)
{
    sr::PoolScope pool;
    m_Field->DeactivateInputField();
    m_Field->set_characterLimit(0);
    m_Field->set_characterValidation(InputFieldCharacterValidation::None);
    m_Field->set_text(sr::String::Empty().Get());
    const auto contentType = InputFieldContentType(data[0] % 10);
    m_Field->set_contentType(contentType);
    if (contentType == InputFieldContentType::Custom)
    {
        m_Field->set_lineType(InputFieldLineType(data[1] % 3));
        m_Field->set_characterValidation(InputFieldCharacterValidation((data[1] >> 2) % 6));
    }
    const int32_t limit = data[2] % 64;
    m_Field->set_characterLimit(limit);
    Focus();
    size_t at = 3;
    while (at < size)
    {
        const Operation operation = Operation(data[at++] % kOperationCount);
        const size_t left = size - at;
        if (operation == kKey && left >= 4)
        {
            const int32_t keyCode = data[at] < 0x80 ? kEditingKeys[data[at] % kEditingKeys.size()] : data[at] & 0x7f;
            Key(keyCode, data[at + 1] & 0x0f, char16_t(data[at + 2] | data[at + 3] << 8));
            at += 4;
        }
        else if ((operation == kPaste || operation == kSetText) && left >= 1)
        {
            const size_t units = std::min<size_t>(data[at], (left - 1) / 2);
            sr::String* text = TextOf(data + at + 1, units);
            at += 1 + 2 * units;
            if (operation == kSetText)
                m_Field->set_text(text);
            else
            {
                GUIUtility::set_systemCopyBuffer(text);
                Key(118, 2, 0);
            }
        }
        else if (operation == kMoveSelection && left >= 2)
        {
            m_Field->set_selectionAnchorPosition(int8_t(data[at]));
            m_Field->set_selectionFocusPosition(int8_t(data[at + 1]));
            at += 2;
        }
        else if (operation == kRefocus)
        {
            m_Field->DeactivateInputField();
            Focus();
        }
        else if (operation == kFrame)
        {
            m_Field->LateUpdate();
            Frame();
        }
        else
            break;
        Check(limit);
    }
    m_Field->DeactivateInputField();
    GetGUIEventManager().Clear();
    m_Log.Clear();
}
} // namespace
} // namespace KolviEngine::UI

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static auto* const environment = new KolviEngine::UI::FieldEnvironment();
    if (size < 3)
        return 0;
    environment->Run(data, size);
    return 0;
}
