// KolviEngine.GUISkin: the built-in slots, the custom styles and the name table over both.
#include "ScriptAPI/IMGUI/GUISkin.h"

#include <cwctype>
#include <iterator>

#include "ScriptAPI/Core/Logging.h"
#include "ScriptAPI/IMGUI/EventTypes.h"
#include "ScriptAPI/InternalCalls.h"

namespace KolviEngine {

// The table is derived from the other style fields: BuildStyleTable makes it anew after a setter
// runs, and FindStyle builds it on demand while it is null.
KV_REFLECT(GUISkin, "KolviEngine", "GUISkin", kEngineAssembly)
{
    // The font, the twenty slots and the custom styles are the stored form of a skin asset: public
    // fields serialize without an attribute object each.
    KV_F(m_Font);
    KV_F(m_Box);
    KV_F(m_Button);
    KV_F(m_Toggle);
    KV_F(m_Label);
    KV_F(m_TextField);
    KV_F(m_TextArea);
    KV_F(m_Window);
    KV_F(m_HorizontalSlider);
    KV_F(m_HorizontalSliderThumb);
    KV_F(m_VerticalSlider);
    KV_F(m_VerticalSliderThumb);
    KV_F(m_HorizontalScrollbar);
    KV_F(m_HorizontalScrollbarThumb);
    KV_F(m_HorizontalScrollbarLeftButton);
    KV_F(m_HorizontalScrollbarRightButton);
    KV_F(m_VerticalScrollbar);
    KV_F(m_VerticalScrollbarThumb);
    KV_F(m_VerticalScrollbarUpButton);
    KV_F(m_VerticalScrollbarDownButton);
    KV_F(m_ScrollView);
    KV_F(m_CustomStyles);
    KV_F(m_Settings).Private();
    KV_F(m_StyleTable).Private();
    KV_M(OnEnable);
}

sr::StaticRef<GUISkin> GUISkin::current;
sr::StaticRef<GUISkinChangedHandler> GUISkin::skinChanged;
sr::StaticRef<GUIStyle> GUISkin::s_ErrorStyle;

namespace {

// Slots count from 1 and this array from 0, so slot 1 is m_Box at index 0 and slot 20 is
// m_ScrollView at index 19. The order must match kGUISkinSlotNames, since BuildStyleTable pairs
// field and name by index; the assert below compares only the lengths.
constexpr sr::Ref<GUIStyle> GUISkin::*kSlotFields[] = {
    &GUISkin::m_Box,
    &GUISkin::m_Button,
    &GUISkin::m_Toggle,
    &GUISkin::m_Label,
    &GUISkin::m_TextField,
    &GUISkin::m_TextArea,
    &GUISkin::m_Window,
    &GUISkin::m_HorizontalSlider,
    &GUISkin::m_HorizontalSliderThumb,
    &GUISkin::m_VerticalSlider,
    &GUISkin::m_VerticalSliderThumb,
    &GUISkin::m_HorizontalScrollbar,
    &GUISkin::m_HorizontalScrollbarThumb,
    &GUISkin::m_HorizontalScrollbarLeftButton,
    &GUISkin::m_HorizontalScrollbarRightButton,
    &GUISkin::m_VerticalScrollbar,
    &GUISkin::m_VerticalScrollbarThumb,
    &GUISkin::m_VerticalScrollbarUpButton,
    &GUISkin::m_VerticalScrollbarDownButton,
    &GUISkin::m_ScrollView,
};
static_assert(std::size(kSlotFields) == kGUISkinSlotNames.size());

// The window slot is filled and entered before the two text slots.
constexpr int32_t kTableOrder[] = {1, 2, 3, 4, 7, 5, 6, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};

// Makes the table's keys case-insensitive: "toggle" and "Toggle" both become "TOGGLE". Storing and
// lookup must both fold, or a name would miss its entry.
sr::Ref<sr::String> FoldedName(std::u16string_view name)
{
    std::u16string folded(name);
    for (char16_t& c : folded)
        c = char16_t(std::towupper(wint_t(c)));
    return sr::String::New(folded);
}

sr::String* Text(const char* text) { return sr::Autorelease(sr::String::FromUtf8(text)); }

} // namespace

GUISkin::GUISkin() : m_CustomStyles(ArrayOf<GUIStyle>::New(1)), m_Settings(sr::New<GUISettings>()) {}

GUISkin::~GUISkin() = default;

// Returns the field itself, so callers can assign through it. The range check comes first because
// slot 0 would index at -1.
sr::Ref<GUIStyle>& GUISkin::SlotField(int32_t slot)
{
    if (slot < 1 || slot > int32_t(std::size(kSlotFields)))
        sr::Throw<sr::ArgumentOutOfRangeException>("A GUISkin has built-in style slots 1 to 20 only.");
    return this->*kSlotFields[slot - 1];
}

sr::Ref<GUIStyle> GUISkin::GetSlot(int32_t slot) const { return const_cast<GUISkin*>(this)->SlotField(slot); }

// A null style does not stay: Refresh puts a new GUIStyle in the empty slot. A given style is
// renamed to the slot's name.
void GUISkin::SetSlot(int32_t slot, GUIStyle* style)
{
    SlotField(slot) = sr::Ref<GUIStyle>(style);
    Refresh();
}

void GUISkin::set_font(Font* font)
{
    m_Font = sr::Ref<Font>(font);
    // The default font follows the current skin only; another skin's font is applied when
    // MakeCurrent runs on it.
    if (Object::CompareObjects(this, current.Get()))
        InternalCalls::GUIStyle_SetDefaultFont(font);
    Refresh();
}

void GUISkin::set_customStyles(ArrayOf<GUIStyle>* styles)
{
    m_CustomStyles = sr::Ref<ArrayOf<GUIStyle>>(styles);
    Refresh();
}

// One style shared by all skins, made on first use. The static keeps the reference, so callers get
// a borrowed pointer.
GUIStyle* GUISkin::get_errorStyle()
{
    if (!s_ErrorStyle)
        s_ErrorStyle = sr::New<GUIStyle>();
    return s_ErrorStyle.Get();
}

void GUISkin::ReleaseStatics()
{
    current = nullptr;
    s_ErrorStyle = nullptr;
}

void GUISkin::Refresh()
{
    // A null array is only logged; the table is still built, from the slots alone.
    if (!m_CustomStyles)
        Debug::Log(Text(kGUITexts.noCustomStyles));
    BuildStyleTable();
}

void GUISkin::BuildStyleTable()
{
    for (int32_t slot : kTableOrder)
        if (!SlotField(slot))
            SlotField(slot) = sr::New<GUIStyle>();
    // Filled as a local and stored at the end, so a custom style with a null name throws while the
    // previous table is still in place.
    auto table = sr::New<sr::Dictionary<sr::Ref<sr::String>, sr::Ref<GUIStyle>>>();
    for (int32_t slot : kTableOrder)
    {
        const char* name = kGUISkinSlotNames[size_t(slot - 1)];
        sr::Ref<GUIStyle>& style = SlotField(slot);
        // The key is the slot's fixed name, whatever the style was called. A style put in slots 5
        // and 7 is found under both names but ends up named for slot 5, which kTableOrder visits
        // later.
        table->Set(FoldedName(sr::Utf8ToUtf16(name)), style);
        style->set_name(Text(name));
    }
    if (m_CustomStyles)
        for (const sr::Ref<GUIStyle>& style : *m_CustomStyles)
        {
            if (!style)
                continue;
            const sr::Ref<sr::String> name = style->get_name();
            if (!name)
                sr::Throw<sr::ArgumentNullException>("Value cannot be null.\nParameter name: key");
            // Custom styles go in after the slots, so one that shares a slot's name wins the
            // lookup while the slot's field keeps its own style.
            table->Set(FoldedName(name->View()), style);
        }
    m_StyleTable = std::move(table);
    GUIStyle* error = get_errorStyle();
    error->set_stretchHeight(true);
    error->get_normal()->set_textColor(Color(1, 0, 0, 1));
}

sr::Ref<GUIStyle> GUISkin::FindStyle(sr::String* name)
{
    if (!IsAlive())
    {
        Debug::LogError(Text(kGUITexts.deadSkinLookup));
        return nullptr;
    }
    if (!m_StyleTable)
        BuildStyleTable();
    sr::Ref<GUIStyle> style;
    // A null name is looked up as an empty one; with no match, style stays null and GetStyle falls
    // back to the error style.
    m_StyleTable->TryGetValue(FoldedName(name ? name->View() : std::u16string_view()), style);
    return style;
}

sr::Ref<GUIStyle> GUISkin::GetStyle(sr::String* name)
{
    if (sr::Ref<GUIStyle> style = FindStyle(name))
        return style;
    const sr::Ref<sr::String> skinName = get_name();
    const int32_t type = Event::current()->get_type();
    const char* typeName = EventTypeName(type);
    // An event type without a name is written as its number.
    const std::string warning = std::string(kGUITexts.missingStyleBefore) + (name ? name->ToUtf8() : std::string()) +
                                kGUITexts.missingStyleInSkin + (skinName ? skinName->ToUtf8() : std::string()) +
                                kGUITexts.missingStyleDuring + (typeName ? typeName : std::to_string(type));
    Debug::LogWarning(Text(warning.c_str()));
    return sr::Ref<GUIStyle>(get_errorStyle());
}

void GUISkin::MakeCurrent()
{
    // The skin and its font are set before the handlers run, so a handler reading current sees the
    // new skin.
    current = this;
    InternalCalls::GUIStyle_SetDefaultFont(m_Font.Get());
    // The local reference keeps the delegate alive during Invoke, even if a handler replaces
    // skinChanged.
    if (sr::Ref<GUISkinChangedHandler> changed = skinChanged)
        changed->Invoke();
}

} // namespace KolviEngine
