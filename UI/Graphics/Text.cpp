/*
 * Lays out a string with a text generator and copies the resulting quads into the mesh, scaled
 * from the generator's pixels to canvas units. The setters store into the font settings and mark
 * the geometry, the layout or everything, depending on the value. One generator fills the mesh and
 * another answers preferred sizes, so measuring leaves the drawn vertices alone. A static tracker
 * lists texts by font and tells them when that font's texture was rebuilt. It finds a text through
 * the text's current font, so a text must be untracked before its font is replaced.
 */
#include "UI/Graphics/Text.h"

#include <algorithm>

#include "Host/ScriptRuntime/ClassLib/Dictionary.h"
#include "Host/ScriptRuntime/ClassLib/List.h"
#include "ScriptAPI/InternalCalls.h"
#include "ScriptAPI/Math/Mathf.h"
#include "UI/Graphics/VertexHelper.h"

namespace KolviEngine::UI {

KV_REFLECT(FontSettings, kUINamespace, "FontData", kUIAssembly)
{
    // Stored inline in its text's stored fields.
    b.Flags(sr::kTypeSerializable);
    b.Implements<ISerializationCallbackReceiver>();
    // The former name lets data stored under "font" load into this field; the other fields with
    // such a name work the same way.
    KV_F(m_Font).Private().Attr<SerializeField>().Attr<FormerlySerializedAsAttribute>(FormerName("font"));
    KV_F(m_FontSize).Private().Attr<SerializeField>().Attr<FormerlySerializedAsAttribute>(FormerName("fontSize"));
    KV_F(m_FontStyle).Private().Attr<SerializeField>().Attr<FormerlySerializedAsAttribute>(FormerName("fontStyle"));
    KV_F(m_BestFit).Private().Attr<SerializeField>();
    KV_F(m_MinSize).Private().Attr<SerializeField>();
    KV_F(m_MaxSize).Private().Attr<SerializeField>();
    KV_F(m_Alignment).Private().Attr<SerializeField>().Attr<FormerlySerializedAsAttribute>(FormerName("alignment"));
    KV_F(m_AlignToGlyphBounds).Private().Attr<SerializeField>();
    KV_F(m_RichText).Private().Attr<SerializeField>().Attr<FormerlySerializedAsAttribute>(FormerName("richText"));
    KV_F(m_HorizontalOverflow).Private().Attr<SerializeField>();
    KV_F(m_VerticalOverflow).Private().Attr<SerializeField>();
    KV_F(m_LineSpacing).Private().Attr<SerializeField>();
    KV_M(OnBeforeSerialize);
    KV_M(OnAfterDeserialize);
}

KV_REFLECT(Text, kUINamespace, "Text", kUIAssembly)
{
    b.Implements<ILayoutElement>();
    KV_F(m_FontSettings).Private().Attr<SerializeField>();
    KV_F(m_Text).Private().Attr<SerializeField>();
    KV_F(m_Generator).Private();
    KV_F(m_LayoutGenerator).Private();
    KV_F(m_SuppressFontRebuild).Private();
    KV_M(get_text);
    KV_M(set_text);
    KV_M(get_font);
    KV_M(set_font);
    KV_M(get_fontSize);
    KV_M(set_fontSize);
    KV_M(get_fontStyle);
    KV_M(set_fontStyle);
    KV_M(get_richText);
    KV_M(set_richText);
    KV_M(get_bestFit);
    KV_M(set_bestFit);
    KV_M(get_bestFitMinSize);
    KV_M(set_bestFitMinSize);
    KV_M(get_bestFitMaxSize);
    KV_M(set_bestFitMaxSize);
    KV_M(get_alignment);
    KV_M(set_alignment);
    KV_M(get_horizontalOverflow);
    KV_M(set_horizontalOverflow);
    KV_M(get_verticalOverflow);
    KV_M(set_verticalOverflow);
    KV_M(get_lineSpacing);
    KV_M(set_lineSpacing);
    KV_M(get_alignToGlyphBounds);
    KV_M(set_alignToGlyphBounds);
    KV_M(get_pixelsPerUnit);
    KV_M(OnEnable);
    KV_M(OnDisable);
}

KV_REFLECT(FontTextureTracker, kUINamespace, "FontUpdateTracker", kUIAssembly)
{
    b.Static("s_Tracked", &FontTextureTracker::s_Tracked).Private();
    b.Static("s_Positions", &FontTextureTracker::s_Positions).Private();
}

// FontSettings

sr::Ref<FontSettings> FontSettings::CreateDefaultFontSettings()
{
    sr::Ref<FontSettings> settings = sr::New<FontSettings>();
    settings->m_FontSize = 14;
    settings->m_LineSpacing = 1.0f;
    settings->m_FontStyle = FontStyle::Normal;
    settings->m_BestFit = false;
    // The limits enclose the font size, 10 <= 14 <= 40, which is the order OnAfterDeserialize
    // imposes on loaded data.
    settings->m_MinSize = 10;
    settings->m_MaxSize = 40;
    settings->m_Alignment = TextAnchor::UpperLeft;
    settings->m_HorizontalOverflow = HorizontalOverflowMode::Wrap;
    settings->m_VerticalOverflow = VerticalOverflowMode::Truncate;
    settings->m_RichText = true;
    settings->m_AlignToGlyphBounds = false;
    return settings;
}

void FontSettings::OnAfterDeserialize()
{
    // The font size is bounded first because both limits are then clamped against it. A loaded
    // size of 20 with a minimum of 30 and a maximum of 10 ends with both limits at 20.
    m_FontSize = std::clamp(m_FontSize, 0, kMaxFontSize);
    m_MinSize = std::clamp(m_MinSize, 0, m_FontSize);
    m_MaxSize = std::clamp(m_MaxSize, m_FontSize, kMaxFontSize);
}

// Text

Text::Text() { set_useLegacyMeshPath(false); }

void Text::set_text(sr::String* value)
{
    // Null counts as empty and the empty string is stored for it, so this setter never leaves
    // m_Text null.
    if (!value || value->Length() == 0)
    {
        if (m_Text->Length() == 0)
            return;
        m_Text = sr::String::Empty();
        MarkGeometryDirty();
        return;
    }
    // Compares the characters, not the objects: an equal string built anew each frame causes no
    // rebuild.
    if (m_Text->Equals(value))
        return;
    m_Text = sr::Ref<sr::String>(value);
    MarkGeometryDirty();
    // Other characters can change the preferred size, so the layout is marked along with the mesh.
    MarkLayoutDirty();
}

void Text::set_font(Font* value)
{
    if (m_FontSettings->m_Font.Get() == value)
        return;
    // Has to run while the old font is still set. The tracker looks the text up under get_font(),
    // so after the assignment it would search the new font's list and leave this text in the old
    // one.
    FontTextureTracker::UntrackText(this);
    m_FontSettings->m_Font = sr::Ref<Font>(value);
    FontTextureTracker::TrackText(this);
    MarkAllDirty();
}

// Serves the settings that can change the preferred size as well as the quads. Assigning the value
// already held marks nothing.
template <class T>
void Text::SetLayoutSetting(T& field, T value)
{
    if (field == value)
        return;
    field = value;
    MarkGeometryDirty();
    MarkLayoutDirty();
}

void Text::set_fontSize(int32_t value) { SetLayoutSetting(m_FontSettings->m_FontSize, value); }
void Text::set_fontStyle(FontStyle value) { SetLayoutSetting(m_FontSettings->m_FontStyle, value); }
void Text::set_richText(bool value) { SetLayoutSetting(m_FontSettings->m_RichText, value); }
void Text::set_bestFit(bool value) { SetLayoutSetting(m_FontSettings->m_BestFit, value); }
void Text::set_bestFitMinSize(int32_t value) { SetLayoutSetting(m_FontSettings->m_MinSize, value); }
void Text::set_bestFitMaxSize(int32_t value) { SetLayoutSetting(m_FontSettings->m_MaxSize, value); }
void Text::set_alignment(TextAnchor value) { SetLayoutSetting(m_FontSettings->m_Alignment, value); }
void Text::set_horizontalOverflow(HorizontalOverflowMode value)
{
    SetLayoutSetting(m_FontSettings->m_HorizontalOverflow, value);
}
void Text::set_verticalOverflow(VerticalOverflowMode value)
{
    SetLayoutSetting(m_FontSettings->m_VerticalOverflow, value);
}
void Text::set_lineSpacing(float value) { SetLayoutSetting(m_FontSettings->m_LineSpacing, value); }

void Text::set_alignToGlyphBounds(bool value)
{
    if (m_FontSettings->m_AlignToGlyphBounds == value)
        return;
    m_FontSettings->m_AlignToGlyphBounds = value;
    // Only the geometry is marked; the preferred sizes are not asked for again because of this
    // setting.
    MarkGeometryDirty();
}

sr::Ref<TextGenerator> Text::get_generator()
{
    if (!m_Generator)
        m_Generator = sr::New<TextGenerator>();
    return m_Generator;
}

sr::Ref<TextGenerator> Text::get_layoutGenerator()
{
    // Kept apart from the drawing generator because preferred sizes are worked out with other
    // extents, which would replace the layout the mesh was made from.
    if (!m_LayoutGenerator)
        m_LayoutGenerator = sr::New<TextGenerator>();
    return m_LayoutGenerator;
}

float Text::get_pixelsPerUnit()
{
    const sr::Ref<Canvas> canvas = GetCanvas();
    if (!KolviEngine::Object::IsTruthy(canvas.Get()))
        return 1;
    Font* font = m_FontSettings->m_Font.Get();
    // A dynamic font can produce glyphs at the size the canvas shows, so the canvas scale applies.
    // A missing font takes the same path.
    if (!KolviEngine::Object::IsTruthy(font) || font->get_dynamic())
        return canvas->get_scaleFactor();
    const int32_t fontOwnSize = font->get_fontSize();
    // Keeps the division below from dividing by zero, and keeps zero or negative results away from
    // the callers, which divide by this value.
    if (m_FontSettings->m_FontSize <= 0 || fontOwnSize <= 0)
        return 1;
    // A font that is not dynamic has one size of its own, and the ratio maps it to the requested
    // one. An own size of 32 shown at 16 gives 2, and OnPopulateMesh then halves the positions.
    return float(fontOwnSize) / float(m_FontSettings->m_FontSize);
}

TextGenerationSettings Text::MakeGenerationSettings(const Vector2& extents)
{
    const FontSettings& settings = *m_FontSettings;
    TextGenerationSettings generation;
    generation.font = settings.m_Font;
    // For other fonts the sizes keep the defaults of TextGenerationSettings, and the scale factor
    // alone carries the requested size.
    if (KolviEngine::Object::IsTruthy(settings.m_Font.Get()) && settings.m_Font->get_dynamic())
    {
        generation.fontSize = settings.m_FontSize;
        generation.resizeTextMinSize = settings.m_MinSize;
        generation.resizeTextMaxSize = settings.m_MaxSize;
    }
    generation.color = m_Color;
    generation.lineSpacing = settings.m_LineSpacing;
    generation.richText = settings.m_RichText;
    generation.scaleFactor = get_pixelsPerUnit();
    generation.fontStyle = settings.m_FontStyle;
    generation.textAnchor = settings.m_Alignment;
    generation.alignByGeometry = settings.m_AlignToGlyphBounds;
    generation.resizeTextForBestFit = settings.m_BestFit;
    generation.verticalOverflow = settings.m_VerticalOverflow;
    generation.horizontalOverflow = settings.m_HorizontalOverflow;
    generation.generationExtents = extents;
    if (const sr::Ref<RectTransform> rectangle = get_rectTransform())
        InternalCalls::RectTransform_INTERNAL_get_pivot(rectangle.Get(), &generation.pivot);
    generation.updateBounds = false;
    generation.generateOutOfBounds = false;
    return generation;
}

// Gives the anchor as a fraction of the rectangle, x from the left and y from the bottom. In a 100
// by 40 rectangle UpperCenter is the point 50 from the left and 40 up.
Vector2 Text::GetAnchorPivot(TextAnchor anchor)
{
    switch (anchor)
    {
    case TextAnchor::UpperLeft: return Vector2(0, 1);
    case TextAnchor::UpperCenter: return Vector2(0.5f, 1);
    case TextAnchor::UpperRight: return Vector2(1, 1);
    case TextAnchor::MiddleLeft: return Vector2(0, 0.5f);
    case TextAnchor::MiddleCenter: return Vector2(0.5f, 0.5f);
    case TextAnchor::MiddleRight: return Vector2(1, 0.5f);
    case TextAnchor::LowerLeft: return Vector2(0, 0);
    case TextAnchor::LowerCenter: return Vector2(0.5f, 0);
    case TextAnchor::LowerRight: return Vector2(1, 0);
    }
    // A value that matches none of the nine cases counts as the lower left corner.
    return Vector2(0, 0);
}

sr::Ref<Texture> Text::GetMainTexture()
{
    Font* font = m_FontSettings->m_Font.Get();
    // The font's texture comes first because the generated texture coordinates point into it; the
    // text's own material is asked only when the font yields none.
    if (KolviEngine::Object::IsTruthy(font))
        if (const sr::Ref<Material> material = font->get_material(); KolviEngine::Object::IsTruthy(material.Get()))
            if (sr::Ref<Texture> texture = material->get_mainTexture(); KolviEngine::Object::IsTruthy(texture.Get()))
                return texture;
    if (KolviEngine::Object::IsTruthy(m_Material.Get()))
        return m_Material->get_mainTexture();
    return MaskedGraphic::GetMainTexture();
}

void Text::RebuildGeometry()
{
    // Without a live font the base rebuild is skipped altogether, so the mesh already on the
    // renderer is not replaced.
    if (KolviEngine::Object::IsTruthy(m_FontSettings->m_Font.Get()))
        MaskedGraphic::RebuildGeometry();
}

void Text::OnPopulateMesh(VertexHelper* vertices)
{
    if (!KolviEngine::Object::IsTruthy(m_FontSettings->m_Font.Get()))
        return;
    // Populate can make a dynamic font rebuild its texture, which calls OnFontTextureRebuilt on
    // this same text. The flag keeps that call from invalidating the generator in mid-use. An
    // early return added between here and the reset at the end would leave the text ignoring later
    // font rebuilds.
    m_SuppressFontRebuild = true;
    Rect rect;
    if (const sr::Ref<RectTransform> rectangle = get_rectTransform())
        InternalCalls::RectTransform_INTERNAL_get_rect(rectangle.Get(), &rect);
    const TextGenerationSettings settings = MakeGenerationSettings(Vector2(rect.width, rect.height));
    const sr::Ref<TextGenerator> generator = get_generator();
    generator->Populate(get_text().Get(), settings);

    // The anchor's point snapped to the pixel grid moves the whole block with it.
    const Vector2 pivot = GetAnchorPivot(m_FontSettings->m_Alignment);
    // For a rectangle from x -50 with width 100, a centred anchor gives x 0 and a right one x 50.
    const Vector2 reference(Mathf::Lerp(rect.x, rect.x + rect.width, pivot.x),
                            Mathf::Lerp(rect.y, rect.y + rect.height, pivot.y));
    // If the reference point at x 10.3 snaps to 10, the offset is -0.3. Every vertex moves by that
    // same amount, so the spacing between glyphs does not change.
    const Vector2 roundingOffset = PixelAdjustPoint(reference) - reference;
    const bool snap = roundingOffset != Vector2(0, 0);

    const sr::Ref<sr::List<UIVertex>> generated = generator->get_verts();
    // The settings' scale is the pixels per unit, worked out once for the layout.
    const float unitsPerPixel = 1.0f / settings.scaleFactor;
    // The last quad closes the text and is never drawn; of the rest, whole quads only, as the
    // corner count of each vertex would add them.
    const int32_t count = generated->Count() - 4;
    // With 24 generated vertices, 20 remain and make 5 quads; 4 or fewer give none.
    const int32_t quadCount = count > 0 ? count / 4 : 0;
    // Runs even when no quad follows, so an empty text leaves no vertices behind in the helper.
    vertices->Clear();
    if (quadCount)
    {
        // Written straight from the generator's vertices into the helper's streams.
        const VertexHelper::QuadVertices quads = vertices->AddQuads(quadCount);
        // A plain pointer is enough here, since nothing in the loop changes the generator's list.
        const UIVertex* from = generated->begin();
        for (int32_t i = 0; i < 4 * quadCount; ++i)
        {
            const UIVertex& vertex = from[i];
            // The rounding offset is already in canvas units, so it is added after the scaling and
            // not scaled itself.
            Vector3 position = vertex.position * unitsPerPixel;
            if (snap)
            {
                position.x += roundingOffset.x;
                position.y += roundingOffset.y;
            }
            quads.positions[i] = position;
            quads.colors[i] = vertex.color;
            quads.uv0[i] = vertex.uv0;
            quads.uv1[i] = vertex.uv1;
            quads.normals[i] = vertex.normal;
            quads.tangents[i] = vertex.tangent;
        }
    }
    m_SuppressFontRebuild = false;
}

void Text::OnFontTextureRebuilt()
{
    if (IsDestroyed())
    {
        FontTextureTracker::UntrackText(this);
        return;
    }
    if (m_SuppressFontRebuild)
        return;
    // Done for inactive texts too: the generated texture coordinates belong to the old font
    // texture, and the next populate must not reuse them.
    get_generator()->Invalidate();
    if (!IsActive())
        return;
    // While the registry is rebuilding, the geometry is made again on the spot; at other times the
    // mark leaves the work to an update.
    if (CanvasUpdateRegistry::IsRebuildingGraphics() || CanvasUpdateRegistry::IsRebuildingLayout())
        RebuildGeometry();
    else
        MarkAllDirty();
}

void Text::OnEnable()
{
    MaskedGraphic::OnEnable();
    // A disabled text is not tracked and misses rebuilds of the font texture, so what the
    // generator holds may be out of date.
    get_generator()->Invalidate();
    FontTextureTracker::TrackText(this);
}

void Text::OnDisable()
{
    FontTextureTracker::UntrackText(this);
    MaskedGraphic::OnDisable();
}

float Text::get_preferredWidth()
{
    const TextGenerationSettings settings = MakeGenerationSettings(Vector2(0, 0));
    // The extents are zero, so the width does not depend on the present rectangle. The generator
    // measures in pixels: 200 pixels at 2 pixels per unit make 100 units.
    return get_layoutGenerator()->GetPreferredWidth(m_Text.Get(), settings) / get_pixelsPerUnit();
}

float Text::get_preferredHeight()
{
    Rect rect;
    if (const sr::Ref<RectTransform> rectangle = get_rectTransform())
        InternalCalls::RectTransform_INTERNAL_get_rect(rectangle.Get(), &rect);
    // Wrapping makes the height depend on the width, so the present width is passed in. A layout
    // has to settle the width before it asks for the height.
    const TextGenerationSettings settings = MakeGenerationSettings(Vector2(rect.width, 0));
    return get_layoutGenerator()->GetPreferredHeight(m_Text.Get(), settings) / get_pixelsPerUnit();
}

// FontTextureTracker

sr::StaticRef<sr::Dictionary<sr::Ref<Font>, sr::Ref<FontTextureTracker::TextList>>> FontTextureTracker::s_Tracked;
// Holds, for each font, the index of every tracked text in that font's list. TrackText uses it to
// detect duplicates and UntrackText to reach an entry without a search.
sr::StaticRef<sr::Dictionary<sr::Ref<Font>, sr::Ref<FontTextureTracker::TextPositions>>>
    FontTextureTracker::s_Positions;
// Above zero while a list is being walked. It is a count so that the end of a nested notification
// does not permit compaction under the outer one.
int32_t FontTextureTracker::s_RebuildDepth = 0;

void FontTextureTracker::TrackText(Text* text)
{
    if (!text || !KolviEngine::Object::IsTruthy(text->get_font().Get()))
        return;
    if (!s_Tracked)
    {
        s_Tracked = sr::New<sr::Dictionary<sr::Ref<Font>, sr::Ref<TextList>>>();
        s_Positions = sr::New<sr::Dictionary<sr::Ref<Font>, sr::Ref<TextPositions>>>();
    }
    const sr::Ref<Font> font = text->get_font();
    sr::Ref<TextList> texts;
    sr::Ref<TextPositions> positions;
    if (!s_Tracked->TryGetValue(font, texts))
    {
        // One handler serves all fonts. It is added with the first font and removed in UntrackText
        // with the last.
        if (s_Tracked->Count() == 0)
            Font::add_textureRebuilt(FontTextureRebuiltEventHandler::FromStatic<&FontTextureTracker::RebuildTextsForFont>());
        texts = sr::New<TextList>();
        positions = sr::New<TextPositions>();
        // Both dictionaries gain and lose a font together, which is why a font found in one is
        // fetched from the other without a check.
        s_Tracked->Add(font, texts);
        s_Positions->Add(font, positions);
    }
    else
        positions = s_Positions->Get(font);
    const sr::Ref<Text> tracked(text);
    // A text can arrive twice, for instance from set_font and then OnEnable; listed twice, it
    // would be told twice about each rebuild.
    if (positions->ContainsKey(tracked))
        return;
    // The count before the add is the index that the text is about to take.
    positions->Add(tracked, texts->Count());
    texts->Add(tracked);
}

void FontTextureTracker::UntrackText(Text* text)
{
    if (!text || !s_Tracked || !KolviEngine::Object::IsTruthy(text->get_font().Get()))
        return;
    const sr::Ref<Font> font = text->get_font();
    sr::Ref<TextList> texts;
    if (!s_Tracked->TryGetValue(font, texts))
        return;
    TextPositions& positions = *s_Positions->Get(font);
    const sr::Ref<Text> tracked(text);
    int32_t position = 0;
    if (!positions.TryGetValue(tracked, position))
        return;
    // The list entry is set to null and not removed, so the stored indexes of later texts, and
    // that of a walk in progress, remain right.
    positions.Remove(tracked);
    (*texts)[position] = nullptr;
    if (positions.Count() > 0)
    {
        CompactIfSparse(*texts, positions);
        return;
    }
    // The font's last text takes both entries with it, holes included. A walk in progress holds
    // its own reference to the list and can finish.
    s_Tracked->Remove(font);
    s_Positions->Remove(font);
    if (s_Tracked->Count() == 0)
        Font::remove_textureRebuilt(FontTextureRebuiltEventHandler::FromStatic<&FontTextureTracker::RebuildTextsForFont>());
}

void FontTextureTracker::CompactIfSparse(TextList& texts, TextPositions& positions)
{
    // Up to half of the list may be holes: with 3 texts left, 6 entries stay as they are and 7 are
    // compacted. During a notification nothing moves, because the walk goes by index.
    if (s_RebuildDepth > 0 || texts.Count() <= 2 * positions.Count())
        return;
    int32_t kept = 0;
    // Moves the texts forward in order. A, null, null, B, null becomes A, B, and the position of B
    // goes from 3 to 1. As kept never passes i, no unread entry is overwritten.
    for (int32_t i = 0; i < texts.Count(); ++i)
    {
        const sr::Ref<Text> text = texts[i];
        if (!text.Get()) // a hole; a text whose object is gone is still tracked
            continue;
        texts[kept] = text;
        positions.Set(text, kept);
        ++kept;
    }
    // Trimmed from the end, so no kept entry shifts.
    while (texts.Count() > kept)
        texts.RemoveAt(texts.Count() - 1);
}

void FontTextureTracker::RebuildTextsForFont(Font* font)
{
    sr::Ref<TextList> texts;
    if (!s_Tracked || !s_Tracked->TryGetValue(sr::Ref<Font>(font), texts))
        return;
    // Texts may leave (a destroyed one untracks itself) or join while they are told: the list keeps
    // its indexes meanwhile, a text that left is a null, one that joined is told too.
    struct RebuildScope
    {
        RebuildScope() { ++s_RebuildDepth; }
        ~RebuildScope() { --s_RebuildDepth; }
    };
    {
        const RebuildScope scope;
        // The count is read anew on each pass, and the local reference holds the text while its
        // own call may take it off the list.
        for (int32_t i = 0; i < texts->Count(); ++i)
            if (const sr::Ref<Text> text = (*texts)[i]; text.Get())
                text->OnFontTextureRebuilt();
    }
    // Both are looked up again because the calls may have removed the font's entries or put new
    // ones in their place. The scope has ended by now, so compaction can run unless an outer
    // notification is still walking.
    sr::Ref<TextPositions> positions;
    if (s_Tracked->TryGetValue(sr::Ref<Font>(font), texts) && s_Positions->TryGetValue(sr::Ref<Font>(font), positions))
        CompactIfSparse(*texts, *positions);
}

int32_t FontTextureTracker::TrackedTextCount(Font* font)
{
    // Counted from the positions, since the list's length includes the holes.
    sr::Ref<TextPositions> positions;
    if (!s_Positions || !s_Positions->TryGetValue(sr::Ref<Font>(font), positions))
        return 0;
    return positions->Count();
}

} // namespace KolviEngine::UI
