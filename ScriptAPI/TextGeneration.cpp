// The script classes of fonts and text generation: the font and its texture-rebuilt event, the
// generator that caches its last layout, and the records it fills.
#include "Host/ScriptRuntime/ClassLib/List.h"
#include "ScriptAPI/Core/Logging.h"
#include "ScriptAPI/InternalCalls.h"
#include "ScriptAPI/ScriptTypes.h"

namespace KolviEngine {

KV_REFLECT(Font, "KolviEngine", "Font", kEngineAssembly)
{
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
    KV_F(m_Verts).Private();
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
    KV_F(alignToGlyphBounds);
    KV_F(bestFit);
    KV_F(bestFitMinSize);
    KV_F(bestFitMaxSize);
    KV_F(useTextBounds);
    KV_F(verticalOverflow);
    KV_F(horizontalOverflow);
    KV_F(extents);
    KV_F(pivot);
    KV_F(keepOverflowLines);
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

sr::StaticRef<FontTextureRebuiltHandler> Font::textureRebuilt;

void Font::add_textureRebuilt(const sr::Ref<sr::Delegate>& handler)
{
    textureRebuilt = CastTo<FontTextureRebuiltHandler>(sr::Delegate::Combine(textureRebuilt, handler));
}

void Font::remove_textureRebuilt(const sr::Ref<sr::Delegate>& handler)
{
    textureRebuilt = CastTo<FontTextureRebuiltHandler>(sr::Delegate::Remove(textureRebuilt, handler));
}

void Font::InvokeTextureRebuilt_Internal(Font* font)
{
    if (sr::Ref<FontTextureRebuiltHandler> handlers = textureRebuilt)
        handlers->Invoke(font);
}

sr::Ref<Material> Font::get_material()
{
    return sr::Ref<Material>(static_cast<Material*>(InternalCalls::Font_get_material(this).Get()));
}

bool Font::get_dynamic() { return InternalCalls::Font_get_dynamic(this); }

int32_t Font::get_fontSize() { return InternalCalls::Font_get_fontSize(this); }

// TextGenerator

bool TextGenerationSettings::Equals(const TextGenerationSettings& other) const
{
    return font.Get() == other.font.Get() && color == other.color && fontSize == other.fontSize &&
           lineSpacing == other.lineSpacing && richText == other.richText && scaleFactor == other.scaleFactor &&
           fontStyle == other.fontStyle && textAnchor == other.textAnchor &&
           alignToGlyphBounds == other.alignToGlyphBounds && bestFit == other.bestFit &&
           bestFitMinSize == other.bestFitMinSize && bestFitMaxSize == other.bestFitMaxSize &&
           useTextBounds == other.useTextBounds && verticalOverflow == other.verticalOverflow &&
           horizontalOverflow == other.horizontalOverflow && extents == other.extents && pivot == other.pivot &&
           keepOverflowLines == other.keepOverflowLines;
}

TextGenerator::TextGenerator() : m_Verts(sr::New<sr::List<UIVertex>>())
{
    InternalCalls::TextGenerator_Init(this);
}

TextGenerator::~TextGenerator() { InternalCalls::TextGenerator_Dispose_cpp(this); }

bool TextGenerator::Populate(sr::String* text, const TextGenerationSettings& settings)
{
    const bool sameText = m_LastString ? (text && m_LastString->Equals(text)) : !text;
    if (m_HasGenerated && sameText && settings.Equals(m_LastSettings))
        return m_LastValid;
    m_LastValid = PopulateWithChecks(text, settings);
    return m_LastValid;
}

bool TextGenerator::PopulateWithChecks(sr::String* text, const TextGenerationSettings& settings)
{
    m_LastString = sr::Ref<sr::String>(text);
    m_LastSettings = settings;
    m_HasGenerated = true;
    m_NeedVerts = true;
    TextGenerationSettings checked = settings;
    if (!checked.font || !checked.font->get_dynamic())
    {
        if (checked.fontSize != 0 || checked.fontStyle != FontStyle::Normal)
        {
            Debug::LogWarning(sr::Autorelease(sr::String::FromUtf8(
                "Font size and style overrides are only supported for dynamic fonts.")));
            checked.fontSize = 0;
            checked.fontStyle = FontStyle::Normal;
        }
        if (checked.bestFit)
        {
            Debug::LogWarning(sr::Autorelease(sr::String::FromUtf8("Best fit is only supported for dynamic fonts.")));
            checked.bestFit = false;
        }
    }
    return InternalCalls::TextGenerator_INTERNAL_CALL_Populate_Internal_cpp(
        this, text, checked.font.Get(), &checked.color, checked.fontSize, checked.scaleFactor, checked.lineSpacing,
        checked.fontStyle, checked.richText, checked.bestFit, checked.bestFitMinSize, checked.bestFitMaxSize,
        int32_t(checked.verticalOverflow), int32_t(checked.horizontalOverflow), checked.useTextBounds,
        checked.textAnchor, checked.extents.x, checked.extents.y, checked.pivot.x, checked.pivot.y,
        checked.keepOverflowLines, checked.alignToGlyphBounds);
}

float TextGenerator::GetPreferredWidth(sr::String* text, const TextGenerationSettings& settings)
{
    TextGenerationSettings unbounded = settings;
    unbounded.horizontalOverflow = HorizontalOverflowMode::Overflow;
    unbounded.verticalOverflow = VerticalOverflowMode::Overflow;
    unbounded.useTextBounds = true;
    Populate(text, unbounded);
    return get_rectExtents().width;
}

float TextGenerator::GetPreferredHeight(sr::String* text, const TextGenerationSettings& settings)
{
    TextGenerationSettings unbounded = settings;
    unbounded.verticalOverflow = VerticalOverflowMode::Overflow;
    unbounded.useTextBounds = true;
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

sr::Ref<sr::List<UIVertex>> TextGenerator::get_verts()
{
    if (m_NeedVerts)
    {
        InternalCalls::TextGenerator_GetVerticesInternal(this, m_Verts.Get());
        m_NeedVerts = false;
    }
    return m_Verts;
}

} // namespace KolviEngine
