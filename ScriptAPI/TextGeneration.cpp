// The script classes of fonts and text generation: the font and its texture-rebuilt event, the
// generator that caches its last layout, and the records it fills.
//
// Font (material, dynamic, own size, a character's glyph and the request of characters into the
// glyph texture; the class-wide texture-rebuilt event, a chain of FontTextureRebuiltEventHandler
// that the engine raises through InvokeTextureRebuilt_Internal, then the font's own
// m_TextureRebuiltHandler), TextGenerator (its engine record made at construction and freed by
// Dispose or its finaliser; the vertex, character and line lists reserved for the initial capacity;
// Populate reuses the last layout for an equal text and equal TextGenerationSettings (floats
// approximately, generateOutOfBounds not compared) until Invalidate; when only the colour differs
// the engine re-tints the kept layout (no colour tag laid out) instead of laying it out again, the
// characters and lines kept; it lays a null or static font out at its own size and style without
// best fit, one warning per overridden setting; the preferred width unbounded, the preferred height
// keeping the caller's width limit; each list copied once per layout; characterCountVisible from
// the vertices, never above the text's length), the enumerations FontStyle, TextAnchor,
// HorizontalOverflowMode, VerticalOverflowMode.
#include <algorithm>

#include "Host/ScriptRuntime/ClassLib/List.h"
#include "ScriptAPI/Core/Logging.h"
#include "ScriptAPI/InternalCalls.h"
#include "ScriptAPI/Math/Mathf.h"
#include "ScriptAPI/ScriptTypes.h"

namespace KolviEngine {

KV_REFLECT(Font, "KolviEngine", "Font", kEngineAssembly)
{
    KV_F(m_TextureRebuiltHandler).Private();
    b.Static("textureRebuilt", &Font::textureRebuilt).Private();
    KV_M(InvokeTextureRebuilt_Internal);
}

KV_ENUM(FontStyle, "KolviEngine", "FontStyle", kEngineAssembly)
{
    e.Member("Normal", FontStyle::Normal);
    e.Member("Bold", FontStyle::Bold);
    e.Member("Italic", FontStyle::Italic);
    e.Member("BoldAndItalic", FontStyle::BoldAndItalic);
}

KV_ENUM(TextAnchor, "KolviEngine", "TextAnchor", kEngineAssembly)
{
    e.Member("UpperLeft", TextAnchor::UpperLeft);
    e.Member("UpperCenter", TextAnchor::UpperCenter);
    e.Member("UpperRight", TextAnchor::UpperRight);
    e.Member("MiddleLeft", TextAnchor::MiddleLeft);
    e.Member("MiddleCenter", TextAnchor::MiddleCenter);
    e.Member("MiddleRight", TextAnchor::MiddleRight);
    e.Member("LowerLeft", TextAnchor::LowerLeft);
    e.Member("LowerCenter", TextAnchor::LowerCenter);
    e.Member("LowerRight", TextAnchor::LowerRight);
}

KV_ENUM(HorizontalOverflowMode, "KolviEngine", "HorizontalOverflowMode", kEngineAssembly)
{
    e.Member("Wrap", HorizontalOverflowMode::Wrap);
    e.Member("Overflow", HorizontalOverflowMode::Overflow);
}

KV_ENUM(VerticalOverflowMode, "KolviEngine", "VerticalOverflowMode", kEngineAssembly)
{
    e.Member("Truncate", VerticalOverflowMode::Truncate);
    e.Member("Overflow", VerticalOverflowMode::Overflow);
}

KV_REFLECT(TextGenerator, "KolviEngine", "TextGenerator", kEngineAssembly)
{
    KV_F(m_Ptr).Private();
    KV_F(m_LastString).Private();
    // Its font is a reference the collector must see.
    KV_F(m_LastSettings).Private();
    KV_F(m_HasGenerated).Private();
    KV_F(m_LastValid).Private();
    KV_F(m_Verts).Private();
    KV_F(m_Characters).Private();
    KV_F(m_Lines).Private();
    KV_F(m_CachedVerts).Private();
    KV_F(m_CachedCharacters).Private();
    KV_F(m_CachedLines).Private();
}

KV_STRUCT(TextGenerationSettings, "KolviEngine", "TextGenerationSettings", kEngineAssembly)
{
    KV_F(font);
    KV_F(color);
    KV_F(fontSize);
    KV_F(lineSpacing);
    KV_F(richText);
    KV_F(scaleFactor);
    KV_F(fontStyle);
    KV_F(textAnchor);
    KV_F(alignByGeometry);
    KV_F(resizeTextForBestFit);
    KV_F(resizeTextMinSize);
    KV_F(resizeTextMaxSize);
    KV_F(updateBounds);
    KV_F(verticalOverflow);
    KV_F(horizontalOverflow);
    KV_F(generationExtents);
    KV_F(pivot);
    KV_F(generateOutOfBounds);
}

KV_STRUCT(UIVertex, "KolviEngine", "UIVertex", kEngineAssembly)
{
    KV_F(position);
    KV_F(normal);
    KV_F(color);
    KV_F(uv0);
    KV_F(uv1);
    KV_F(tangent);
}

KV_STRUCT(UICharInfo, "KolviEngine", "UICharInfo", kEngineAssembly)
{
    KV_F(cursorPos);
    KV_F(charWidth);
}

KV_STRUCT(UILineInfo, "KolviEngine", "UILineInfo", kEngineAssembly)
{
    KV_F(startCharIdx);
    KV_F(height);
    KV_F(topY);
}

// Font

sr::StaticRef<FontTextureRebuiltEventHandler> Font::textureRebuilt;

void Font::add_textureRebuilt(const sr::Ref<sr::Delegate>& handler)
{
    textureRebuilt = CastTo<FontTextureRebuiltEventHandler>(sr::Delegate::Combine(textureRebuilt, handler));
}

void Font::remove_textureRebuilt(const sr::Ref<sr::Delegate>& handler)
{
    textureRebuilt = CastTo<FontTextureRebuiltEventHandler>(sr::Delegate::Remove(textureRebuilt, handler));
}

void Font::InvokeTextureRebuilt_Internal(Font* font)
{
    if (sr::Ref<FontTextureRebuiltEventHandler> handlers = textureRebuilt)
        handlers->Invoke(font);
    if (!font)
        sr::Throw<sr::NullReferenceException>("Object reference not set to an instance of an object.");
    if (sr::Ref<FontTextureRebuiltHandler> own = font->m_TextureRebuiltHandler)
        own->Invoke();
}

sr::Ref<Material> Font::get_material()
{
    return sr::Ref<Material>(static_cast<Material*>(InternalCalls::Font_get_material(this).Get()));
}

bool Font::get_dynamic() { return InternalCalls::Font_get_dynamic(this); }

int32_t Font::get_fontSize() { return InternalCalls::Font_get_fontSize(this); }

bool Font::GetCharacterInfo(char16_t character, CharacterInfo& info, int32_t size, FontStyle style)
{
    return InternalCalls::Font_GetCharacterInfo(this, character, &info, size, style);
}

bool Font::RequestCharactersInTexture(sr::String* characters, int32_t size, FontStyle style)
{
    return InternalCalls::Font_RequestCharactersInTexture(this, characters, size, style);
}

// TextGenerator

namespace {

bool ApproximatelyEqual(const Color& a, const Color& b)
{
    return Mathf::Approximately(a.r, b.r) && Mathf::Approximately(a.g, b.g) && Mathf::Approximately(a.b, b.b) &&
           Mathf::Approximately(a.a, b.a);
}

bool ApproximatelyEqual(const Vector2& a, const Vector2& b)
{
    return Mathf::Approximately(a.x, b.x) && Mathf::Approximately(a.y, b.y);
}

// Fixed texts of the settings validation.
constexpr const char* kSizeAndStyleNeedDynamicFont =
    "Font size and style overrides are only supported for dynamic fonts.";
constexpr const char* kBestFitNeedsDynamicFont = "Best fit is only supported for dynamic fonts.";

// Everything but the colour, which a kept layout can take without being laid out again.
bool SameLayout(const TextGenerationSettings& a, const TextGenerationSettings& other)
{
    return a.fontSize == other.fontSize &&
           Mathf::Approximately(a.scaleFactor, other.scaleFactor) && a.resizeTextMinSize == other.resizeTextMinSize &&
           a.resizeTextMaxSize == other.resizeTextMaxSize && Mathf::Approximately(a.lineSpacing, other.lineSpacing) &&
           a.fontStyle == other.fontStyle && a.richText == other.richText && a.textAnchor == other.textAnchor &&
           a.alignByGeometry == other.alignByGeometry && a.resizeTextForBestFit == other.resizeTextForBestFit &&
           a.updateBounds == other.updateBounds && a.horizontalOverflow == other.horizontalOverflow &&
           a.verticalOverflow == other.verticalOverflow && ApproximatelyEqual(a.generationExtents, other.generationExtents) &&
           ApproximatelyEqual(a.pivot, other.pivot) && Object::CompareObjects(a.font.Get(), other.font.Get());
}

} // namespace

bool TextGenerationSettings::Equals(const TextGenerationSettings& other) const
{
    return ApproximatelyEqual(color, other.color) && SameLayout(*this, other);
}

TextGenerator::TextGenerator() : TextGenerator(kDefaultCapacity) {}

TextGenerator::TextGenerator(int32_t initialCapacity)
    : m_Verts(sr::New<sr::List<UIVertex>>((initialCapacity + 1) * 4)),
      m_Characters(sr::New<sr::List<UICharInfo>>(initialCapacity + 1)),
      m_Lines(sr::New<sr::List<UILineInfo>>(20))
{
    InternalCalls::TextGenerator_Init(this);
}

TextGenerator::~TextGenerator() = default;

void TextGenerator::Dispose() { InternalCalls::TextGenerator_Dispose_cpp(this); }

void TextGenerator::Finalize()
{
    FinalizeAfter([this] { Dispose(); }, [this] { sr::Object::Finalize(); });
}

bool TextGenerator::Populate(sr::String* text, const TextGenerationSettings& settings)
{
    // Callers mostly pass the same string object again.
    const bool sameText = text == m_LastString.Get() || (m_LastString && text && m_LastString->Equals(text));
    if (m_HasGenerated && sameText && SameLayout(settings, m_LastSettings))
    {
        if (ApproximatelyEqual(settings.color, m_LastSettings.color))
            return m_LastValid;
        Color color = settings.color;
        if (InternalCalls::TextGenerator_INTERNAL_CALL_Retint_Internal_cpp(this, &color))
        {
            m_LastSettings.color = settings.color;
            m_CachedVerts = false;
            return m_LastValid;
        }
    }
    return PopulateAlways(text, settings);
}

bool TextGenerator::PopulateAlways(sr::String* text, const TextGenerationSettings& settings)
{
    m_LastString = sr::Ref<sr::String>(text);
    m_HasGenerated = true;
    m_CachedVerts = m_CachedCharacters = m_CachedLines = false;
    m_LastSettings = settings;
    const TextGenerationSettings s = ValidatedSettings(settings);
    Color color = s.color;
    m_LastValid = InternalCalls::TextGenerator_INTERNAL_CALL_Populate_Internal_cpp(
        this, text, s.font.Get(), &color, s.fontSize, s.scaleFactor, s.lineSpacing, s.fontStyle, s.richText,
        s.resizeTextForBestFit, s.resizeTextMinSize, s.resizeTextMaxSize, int32_t(s.verticalOverflow),
        int32_t(s.horizontalOverflow), s.updateBounds, s.textAnchor, s.generationExtents.x, s.generationExtents.y,
        s.pivot.x, s.pivot.y, s.generateOutOfBounds, s.alignByGeometry);
    return m_LastValid;
}

TextGenerationSettings TextGenerator::ValidatedSettings(const TextGenerationSettings& settings)
{
    if (KolviEngine::Object::IsTruthy(settings.font.Get()) && settings.font->get_dynamic())
        return settings;
    TextGenerationSettings validated = settings;
    if (validated.fontSize != 0 || validated.fontStyle != FontStyle::Normal)
    {
        Debug::LogWarning(sr::Autorelease(sr::String::FromUtf8(kSizeAndStyleNeedDynamicFont)));
        validated.fontSize = 0;
        validated.fontStyle = FontStyle::Normal;
    }
    if (validated.resizeTextForBestFit)
    {
        Debug::LogWarning(sr::Autorelease(sr::String::FromUtf8(kBestFitNeedsDynamicFont)));
        validated.resizeTextForBestFit = false;
    }
    return validated;
}

float TextGenerator::GetPreferredWidth(sr::String* text, const TextGenerationSettings& settings)
{
    TextGenerationSettings unbounded = settings;
    unbounded.horizontalOverflow = HorizontalOverflowMode::Overflow;
    unbounded.verticalOverflow = VerticalOverflowMode::Overflow;
    unbounded.updateBounds = true;
    Populate(text, unbounded);
    return get_rectExtents().width;
}

float TextGenerator::GetPreferredHeight(sr::String* text, const TextGenerationSettings& settings)
{
    TextGenerationSettings unbounded = settings;
    unbounded.verticalOverflow = VerticalOverflowMode::Overflow;
    unbounded.updateBounds = true;
    Populate(text, unbounded);
    return get_rectExtents().height;
}

Rect TextGenerator::get_rectExtents()
{
    Rect extents;
    InternalCalls::TextGenerator_INTERNAL_get_rectExtents(this, &extents);
    return extents;
}

int32_t TextGenerator::get_vertexCount() { return InternalCalls::TextGenerator_get_vertexCount(this); }

int32_t TextGenerator::get_characterCount() { return InternalCalls::TextGenerator_get_characterCount(this); }

int32_t TextGenerator::get_lineCount() { return InternalCalls::TextGenerator_get_lineCount(this); }

int32_t TextGenerator::get_characterCountVisible()
{
    if (!m_LastString || m_LastString->Length() == 0)
        return 0;
    return std::min(m_LastString->Length(), std::max(0, (get_vertexCount() - 4) / 4));
}

sr::Ref<sr::List<UIVertex>> TextGenerator::get_verts()
{
    if (!m_CachedVerts)
    {
        GetVertices(m_Verts.Get());
        m_CachedVerts = true;
    }
    return m_Verts;
}

sr::Ref<sr::List<UICharInfo>> TextGenerator::get_characters()
{
    if (!m_CachedCharacters)
    {
        GetCharacters(m_Characters.Get());
        m_CachedCharacters = true;
    }
    return m_Characters;
}

sr::Ref<sr::List<UILineInfo>> TextGenerator::get_lines()
{
    if (!m_CachedLines)
    {
        GetLines(m_Lines.Get());
        m_CachedLines = true;
    }
    return m_Lines;
}

void TextGenerator::GetVertices(sr::List<UIVertex>* vertices)
{
    InternalCalls::TextGenerator_GetVerticesInternal(this, vertices);
}

void TextGenerator::GetCharacters(sr::List<UICharInfo>* characters)
{
    InternalCalls::TextGenerator_GetCharactersInternal(this, characters);
}

void TextGenerator::GetLines(sr::List<UILineInfo>* lines) { InternalCalls::TextGenerator_GetLinesInternal(this, lines); }

} // namespace KolviEngine
