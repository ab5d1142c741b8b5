/*
 * Shifts the quads of a generated text mesh sideways so that characters stand further apart or
 * closer together. The mesh is unpacked into a triangle list, moved and packed again, and the text
 * content is walked in step with the list to learn which quad belongs to which character. That
 * pairing rests on one quad of six vertices for each UTF-16 unit of the content, markup and line
 * feeds included. With rich text, each line's tags are found first, so their quads are counted but
 * neither moved nor given space.
 */
#include "Game/Hall/UI/LetterSpacing.h"

#include <array>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Hall/UI/UiUtil.h"
#include "ScriptAPI/Attributes.h"
#include "UI/Graphics/Text.h"

namespace GameHall::UI
{
using namespace KolviEngine;
using KolviEngine::UI::VertexHelper;

KV_REFLECT(LetterSpacing, kUiNamespace, "LetterSpacing", GameCore::kGameAssembly)
{
    b.Attr<KolviEngine::ComponentMenuAttribute>(sr::String::FromUtf8(kMenuPath).Get(), kMenuOrder);
    b.Field(&LetterSpacing::m_UseRichText, "useRichText").Private().Attr<KolviEngine::SerializeField>();
    b.Field(&LetterSpacing::m_Spacing, "spacing").Private().Attr<KolviEngine::SerializeField>();
}

namespace
{
// The markup the text generator reads as tags: bold, italic, and size, colour and material with
// a value, each opening and closing, and the self-contained quad.
bool IsTagAt(std::u16string_view line, size_t at, size_t& length)
{
    if (line[at] != u'<')
        return false;
    const size_t close = line.find(u'>', at + 1);
    if (close == std::u16string_view::npos)
        return false;
    std::u16string_view body = line.substr(at + 1, close - at - 1);
    const bool closing = !body.empty() && body.front() == u'/';
    if (closing)
        body.remove_prefix(1);
    static constexpr std::array<std::u16string_view, 2> kBare = {u"b", u"i"};
    static constexpr std::array<std::u16string_view, 3> kValued = {u"size", u"color", u"material"};
    bool known = false;
    for (const std::u16string_view name : kBare)
        known = known || body == name;
    // An opening tag needs at least one character after the equals sign: "size=" has 5 characters,
    // not more than 5, and is refused. A closing tag must be the bare name.
    for (const std::u16string_view name : kValued)
        known = known || (closing ? body == name
                                  : body.size() > name.size() + 1 && body.starts_with(name) && body[name.size()] == u'=');
    known = known || (!closing && (body == u"quad" || body.starts_with(u"quad ")));
    if (known)
        length = close - at + 1;
    return known;
}
} // namespace

std::vector<LetterSpacing::Tag> LetterSpacing::MatchedTags(std::u16string_view line, int32_t& visibleLength)
{
    std::vector<Tag> tags;
    visibleLength = static_cast<int32_t>(line.size());
    for (size_t at = 0; at < line.size();)
    {
        size_t length = 0;
        if (IsTagAt(line, at, length))
        {
            tags.push_back({static_cast<int32_t>(at), static_cast<int32_t>(length)});
            visibleLength -= static_cast<int32_t>(length);
            at += length;
        }
        else
            ++at;
    }
    // "<b>Hi</b>" gives the tags {0, 3} and {5, 4} and a visible length of 2.
    return tags;
}

void LetterSpacing::set_spacing(float value)
{
    // An unchanged value returns early, which spares the text a needless mesh rebuild.
    if (m_Spacing == value)
        return;
    m_Spacing = value;
    if (const sr::Ref<KolviEngine::UI::Graphic> graphic = GetGraphic())
        graphic->MarkGeometryDirty();
}

void LetterSpacing::ModifyMesh(VertexHelper* vertices)
{
    if (!IsActive())
        return;
    const sr::Ref<VertexHelper::VertexList> stream = sr::New<VertexHelper::VertexList>();
    vertices->GetTriangleStream(stream.Get());
    ModifyVertices(*stream);
    // The old geometry must go before the moved triangles are added, or the text would be in the
    // mesh twice.
    vertices->Clear();
    vertices->AddTriangleStream(stream.Get());
}

void LetterSpacing::ModifyVertices(VertexHelper::VertexList& vertices)
{
    // Checked here as well, since this method is public and can be called without ModifyMesh.
    if (!IsActive())
        return;
    const sr::Ref<KolviEngine::UI::Text> text = get_gameObject()->GetComponent<KolviEngine::UI::Text>();
    if (!text)
    {
        GameCore::Log("LetterSpacing: no text on the object", "LetterSpacing");
        return;
    }
    const std::u16string_view content = text->get_text()->View();
    // Spacing 50 at font size 24 gives 12 units per character.
    const float letterOffset = m_Spacing * static_cast<float>(text->get_fontSize()) / 100;
    const bool rich = m_UseRichText && text->get_richText();
    float alignment = 0;
    switch (text->get_alignment())
    {
    case TextAnchor::UpperCenter: case TextAnchor::MiddleCenter: case TextAnchor::LowerCenter: alignment = 0.5f; break;
    case TextAnchor::UpperRight: case TextAnchor::MiddleRight: case TextAnchor::LowerRight: alignment = 1; break;
    default: break;
    }
    const int32_t count = vertices.Count();
    // Counts quads over the whole text and is not reset per line. In "<b>Hi</b>\nYo" the Y is quad
    // 10, so its vertices start at 60.
    int32_t glyph = 0;
    // The bound includes the content's size, so a text ending in a line feed gets a last, empty
    // line; the step past `lineEnd` then ends the loop.
    for (size_t lineStart = 0; lineStart <= content.size();)
    {
        size_t lineEnd = content.find(u'\n', lineStart);
        if (lineEnd == std::u16string_view::npos)
            lineEnd = content.size();
        const std::u16string_view line = content.substr(lineStart, lineEnd - lineStart);
        int32_t visible = static_cast<int32_t>(line.size());
        std::vector<Tag> tags;
        if (rich)
            tags = MatchedTags(line, visible);
        size_t nextTag = 0;
        // A line of n visible characters grows by n - 1 gaps. Centred "abc" with an offset of 12
        // is pulled back by 12, so its characters move by -12, 0 and 12; right-aligned they move
        // by -24, -12 and 0.
        const float lineOffset = alignment * (letterOffset * static_cast<float>(visible - 1));
        for (int32_t p = 0, k = 0; p < static_cast<int32_t>(line.size());)
        {
            // The tags are in order of position, so one cursor is enough. `k` stays put here
            // because a tag takes up no spacing.
            if (rich && nextTag < tags.size() && tags[nextTag].start == p)
            {
                glyph += tags[nextTag].length;
                p += tags[nextTag].length;
                ++nextTag;
                continue;
            }
            // The mesh can hold fewer quads than the text has characters. With 12 vertices quad 1
            // still fits (11 is not below 11) and quad 2 ends the work, leaving the earlier shifts
            // in place.
            if (count - 1 < glyph * 6 + 5)
                return;
            const float shift = letterOffset * static_cast<float>(k) - lineOffset;
            for (int32_t v = glyph * 6; v < glyph * 6 + 6; ++v)
                vertices[v].position.x += shift;
            ++glyph;
            ++p;
            ++k;
        }
        // The line feed's quad.
        ++glyph;
        lineStart = lineEnd + 1;
    }
}
} // namespace GameHall::UI
