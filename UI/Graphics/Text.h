#pragma once
// The text graphic: lays its string out with a script text generator over its rectangle, turns the
// generated quads from pixels into canvas units snapped to the pixel grid, and answers the layout
// with the text's preferred size. The texts of a font are told when its glyph texture is rebuilt
// (FontTextureTracker) and lay themselves out again. Main thread only.
#include "ScriptAPI/Attributes.h"
#include "UI/Graphics/MaskedGraphic.h"
#include "UI/Layout/LayoutRebuilder.h"

namespace KolviEngine::UI {

// The font settings of one text. The constructor sets nothing; CreateDefaultFontSettings gives the
// defaults. Sizes read from stored data are clamped.
class FontSettings final : public sr::Object, public ISerializationCallbackReceiver
{
    KV_CLASS(FontSettings, sr::Object)
public:
    static constexpr int32_t kMaxFontSize = 300;

    static sr::Ref<FontSettings> CreateDefaultFontSettings();
    void OnBeforeSerialize() override {}
    // The size to 0..300, the smallest best-fit size to 0..size, the largest to size..300.
    void OnAfterDeserialize() override;

    sr::Ref<Font> m_Font;
    int32_t m_FontSize = 0;
    FontStyle m_FontStyle{};
    bool m_BestFit = false;
    int32_t m_MinSize = 0;
    int32_t m_MaxSize = 0;
    TextAnchor m_Alignment{};
    bool m_AlignToGlyphBounds = false;
    bool m_RichText = false;
    HorizontalOverflowMode m_HorizontalOverflow{};
    VerticalOverflowMode m_VerticalOverflow{};
    float m_LineSpacing = 0;
};

class Text : public MaskedGraphic, public ILayoutElement
{
    KV_CLASS(Text, MaskedGraphic)
public:
    Text();

    virtual sr::Ref<sr::String> get_text() { return m_Text; }
    // Null and empty are the same empty text; a change marks the geometry (and for a new non-empty
    // text the layout) dirty.
    virtual void set_text(sr::String* value);

    sr::Ref<Font> get_font() const { return m_FontSettings->m_Font; }
    // Moves the text's tracking to the new font and marks everything.
    void set_font(Font* value);
    // Each setter below stores a different value and marks the geometry and the layout.
    int32_t get_fontSize() const { return m_FontSettings->m_FontSize; }
    void set_fontSize(int32_t value);
    FontStyle get_fontStyle() const { return m_FontSettings->m_FontStyle; }
    void set_fontStyle(FontStyle value);
    bool get_richText() const { return m_FontSettings->m_RichText; }
    void set_richText(bool value);
    bool get_bestFit() const { return m_FontSettings->m_BestFit; }
    void set_bestFit(bool value);
    int32_t get_bestFitMinSize() const { return m_FontSettings->m_MinSize; }
    void set_bestFitMinSize(int32_t value);
    int32_t get_bestFitMaxSize() const { return m_FontSettings->m_MaxSize; }
    void set_bestFitMaxSize(int32_t value);
    TextAnchor get_alignment() const { return m_FontSettings->m_Alignment; }
    void set_alignment(TextAnchor value);
    HorizontalOverflowMode get_horizontalOverflow() const { return m_FontSettings->m_HorizontalOverflow; }
    void set_horizontalOverflow(HorizontalOverflowMode value);
    VerticalOverflowMode get_verticalOverflow() const { return m_FontSettings->m_VerticalOverflow; }
    void set_verticalOverflow(VerticalOverflowMode value);
    float get_lineSpacing() const { return m_FontSettings->m_LineSpacing; }
    void set_lineSpacing(float value);
    // Marks only the geometry.
    bool get_alignToGlyphBounds() const { return m_FontSettings->m_AlignToGlyphBounds; }
    void set_alignToGlyphBounds(bool value);
    const sr::Ref<FontSettings>& GetFontSettings() const { return m_FontSettings; }

    // Made on first use: one for drawing, one for the layout's questions.
    sr::Ref<TextGenerator> get_generator();
    sr::Ref<TextGenerator> get_layoutGenerator();
    // Generated pixels per canvas unit: the canvas's scale for a dynamic font (or none), the font's
    // own size over the text's size for a static one, 1 without a canvas.
    float get_pixelsPerUnit();

    TextGenerationSettings MakeGenerationSettings(const Vector2& extents);
    // The pivot of the anchor inside a rectangle.
    static Vector2 GetAnchorPivot(TextAnchor anchor);

    // The font's material's texture, else the own material's, else the default.
    sr::Ref<Texture> GetMainTexture() override;
    // Without a font the old geometry stays.
    void RebuildGeometry() override;
    void OnPopulateMesh(VertexHelper* vertices) override;
    using MaskedGraphic::OnPopulateMesh;
    // The tracker's notice: lay out again, at once while the registry is rebuilding.
    void OnFontTextureRebuilt();

    void OnEnable() override;
    void OnDisable() override;

    void CalculateLayoutInputHorizontal() override {}
    void CalculateLayoutInputVertical() override {}
    float get_minWidth() override { return 0; }
    float get_preferredWidth() override;
    float get_flexibleWidth() override { return -1; }
    float get_minHeight() override { return 0; }
    float get_preferredHeight() override;
    float get_flexibleHeight() override { return -1; }
    int32_t get_layoutPriority() override { return 0; }

private:
    template <class>
    friend class sr::ClassBuilder;
    template <class T>
    void SetLayoutSetting(T& field, T value);

    sr::Ref<FontSettings> m_FontSettings = FontSettings::CreateDefaultFontSettings();
    sr::Ref<sr::String> m_Text = sr::String::Empty();
    sr::Ref<TextGenerator> m_Generator;
    sr::Ref<TextGenerator> m_LayoutGenerator;
    // Set while the text populates its own mesh: the glyph requests may rebuild the font texture.
    bool m_SuppressFontRebuild = false;
};

// The enabled texts of each font; subscribed to the fonts' texture-rebuilt event exactly while it
// tracks a text. Each font's texts keep the order they were tracked in; a text's place in that
// list is indexed, so tracking and untracking cost the same however many texts a font has.
class FontTextureTracker final : public sr::Object
{
    KV_CLASS(FontTextureTracker, sr::Object)
public:
    // Nothing for a null text or one without a font; a text is kept once.
    static void TrackText(Text* text);
    static void UntrackText(Text* text);
    static void RebuildTextsForFont(Font* font);
    static int32_t TrackedTextCount(Font* font);

private:
    template <class>
    friend class sr::ClassBuilder;
    // In tracking order; an untracked text leaves a null until the list is compacted.
    using TextList = sr::List<sr::Ref<Text>>;
    // Each tracked text's place in its font's list.
    using TextPositions = sr::Dictionary<sr::Ref<Text>, int32_t>;
    // Closes the list's holes once they outnumber the texts, never while the list is being told.
    static void CompactIfSparse(TextList& texts, TextPositions& positions);

    static sr::StaticRef<sr::Dictionary<sr::Ref<Font>, sr::Ref<TextList>>> s_Tracked;
    static sr::StaticRef<sr::Dictionary<sr::Ref<Font>, sr::Ref<TextPositions>>> s_Positions;
    // Rebuild notices under way: a list being walked keeps its indexes.
    static int32_t s_RebuildDepth;
};

} // namespace KolviEngine::UI
