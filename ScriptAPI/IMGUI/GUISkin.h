#pragma once
// KolviEngine.GUISkin: one font, twenty built-in styles, any number of custom styles and the
// text-editing settings, with a case-insensitive name table built on first lookup and rebuilt by
// every setter. The fixed texts and style names are here, so tests read what the code logs.
//
// GUISkin (a scriptable object whose font, twenty slots and custom styles are its stored form:
// twenty built-in slots named in kGUISkinSlotNames, custom styles replacing built-in ones of the
// same name, a table folded to upper case rebuilt by every setter and the enable message; the error
// style is red and stretches in height; the fixed texts in kGUITexts).
#include <array>

#include "Host/ScriptRuntime/ClassLib/Dictionary.h"
#include "ScriptAPI/IMGUI/GUIClip.h"
#include "ScriptAPI/ScriptTypes.h"

namespace KolviEngine {

struct GUITexts
{
    const char* nullContentDraw = "A style cannot draw a null GUIContent for a control.";
    const char* noCurrentSkin = "There is no live GUISkin to find a style in by name.";
    const char* deadSkinLookup = "A style was looked up in a GUISkin that has been destroyed.";
    const char* noCustomStyles = "The GUISkin has no custom style array; its table holds the built-in styles only.";
    // A missing style's warning: these three parts before the style's name, the skin's name and
    // the current event's type.
    const char* missingStyleBefore = "No GUIStyle named '";
    const char* missingStyleInSkin = "' in the GUISkin '";
    const char* missingStyleDuring = "' during the event ";
};
inline constexpr GUITexts kGUITexts{};

// The built-in slots in field order; slot 2 is the button, 4 the label, 8 and 9 the horizontal
// slider and its thumb.
inline constexpr std::array<const char*, 20> kGUISkinSlotNames = {
    "Box",
    "Button",
    "Toggle",
    "Label",
    "TextField",
    "TextArea",
    "Window",
    "HorizontalSlider",
    "HorizontalSliderThumb",
    "VerticalSlider",
    "VerticalSliderThumb",
    "HorizontalScrollbar",
    "HorizontalScrollbarThumb",
    "HorizontalScrollbarLeftButton",
    "HorizontalScrollbarRightButton",
    "VerticalScrollbar",
    "VerticalScrollbarThumb",
    "VerticalScrollbarUpButton",
    "VerticalScrollbarDownButton",
    "ScrollView",
};

using GUISkinChangedHandler = sr::Func<void()>;

class GUISkin : public ScriptableObject
{
    KV_CLASS(GUISkin, ScriptableObject)
public:
    GUISkin();
    ~GUISkin() override;
    // The enable message rebuilds the name table.
    void OnEnable() { Refresh(); }

    sr::Ref<Font> get_font() const { return m_Font; }
    // Also the default font of styles without one when this skin is current.
    void set_font(Font* font);
    // Slot 1 to 20; a null slot gets a new style when the table is built.
    sr::Ref<GUIStyle> GetSlot(int32_t slot) const;
    void SetSlot(int32_t slot, GUIStyle* style);
    sr::Ref<GUIStyle> get_button() const { return GetSlot(2); }
    sr::Ref<GUIStyle> get_label() const { return GetSlot(4); }
    sr::Ref<GUIStyle> get_horizontalSlider() const { return GetSlot(8); }
    sr::Ref<GUIStyle> get_horizontalSliderThumb() const { return GetSlot(9); }
    sr::Ref<ArrayOf<GUIStyle>> get_customStyles() const { return m_CustomStyles; }
    void set_customStyles(ArrayOf<GUIStyle>* styles);
    sr::Ref<GUISettings> get_settings() const { return m_Settings; }

    // The style for the name ignoring case, or null; a destroyed skin logs an error.
    sr::Ref<GUIStyle> FindStyle(sr::String* name);
    // The style for the name, or the error style with a warning naming the style, the skin and
    // the current event's type.
    sr::Ref<GUIStyle> GetStyle(sr::String* name);
    void MakeCurrent();
    void BuildStyleTable();
    void Refresh();
    // Every style of the table, in no particular order.
    template <class F>
    void ForEachStyle(F visit)
    {
        if (!m_StyleTable)
            BuildStyleTable();
        m_StyleTable->ForEach([&](const sr::Ref<sr::String>&, const sr::Ref<GUIStyle>& style) { visit(style.Get()); });
    }

    // Red text, stretching in height once a table was built; never in a table.
    static GUIStyle* get_errorStyle();
    // Lets go of the current skin and the error style at the runtime's end: both are made again
    // when next needed.
    static void ReleaseStatics();

    static sr::StaticRef<GUISkin> current;
    static sr::StaticRef<GUISkinChangedHandler> skinChanged;

    sr::Ref<Font> m_Font;
    sr::Ref<GUIStyle> m_Box, m_Button, m_Toggle, m_Label, m_TextField, m_TextArea, m_Window, m_HorizontalSlider,
        m_HorizontalSliderThumb, m_VerticalSlider, m_VerticalSliderThumb, m_HorizontalScrollbar,
        m_HorizontalScrollbarThumb, m_HorizontalScrollbarLeftButton, m_HorizontalScrollbarRightButton,
        m_VerticalScrollbar, m_VerticalScrollbarThumb, m_VerticalScrollbarUpButton, m_VerticalScrollbarDownButton,
        m_ScrollView;
    sr::Ref<ArrayOf<GUIStyle>> m_CustomStyles;
    sr::Ref<GUISettings> m_Settings;
    // Keys are the names folded to upper case, so lookups ignore case ordinally.
    sr::Ref<sr::Dictionary<sr::Ref<sr::String>, sr::Ref<GUIStyle>>> m_StyleTable;

private:
    sr::Ref<GUIStyle>& SlotField(int32_t slot);
    static sr::StaticRef<GUIStyle> s_ErrorStyle;
};

} // namespace KolviEngine

