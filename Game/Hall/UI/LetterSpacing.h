#pragma once
// A mesh effect for a canvas text that widens or narrows the space between its characters: after
// the text mesh is generated each character's quad moves sideways, line by line, keeping each
// line aligned as the text's alignment asks. With rich text the markup tags' quads are skipped.
// Component menu "UI/Effects/Letter Spacing". Main thread only.
#include <cstdint>
#include <string_view>
#include <vector>

#include "UI/Graphics/MeshEffects.h"

namespace GameHall::UI
{
class LetterSpacing final : public KolviEngine::UI::BaseMeshEffect
{
    KV_CLASS(LetterSpacing, KolviEngine::UI::BaseMeshEffect)
public:
    static constexpr const char* kMenuPath = "UI/Effects/Letter Spacing";
    static constexpr int32_t kMenuOrder = 15;

    // Extra space per character in hundredths of the font size (100 adds one font size).
    float get_spacing() const { return m_Spacing; }
    // A different value marks the graphic's vertices dirty.
    void set_spacing(float value);

    using KolviEngine::UI::BaseMeshEffect::ModifyMesh;
    void ModifyMesh(KolviEngine::UI::VertexHelper* vertices) override;
    // Moves the quads of the triangle list (six vertices a character) of the text on this object.
    void ModifyVertices(KolviEngine::UI::VertexHelper::VertexList& vertices);

    // A markup tag inside a line: where it starts and how long it is.
    struct Tag
    {
        int32_t start = 0;
        int32_t length = 0;
    };
    // The line's markup tags in order of position; `visibleLength` is the line's length less
    // theirs.
    static std::vector<Tag> MatchedTags(std::u16string_view line, int32_t& visibleLength);

    bool m_UseRichText = false;
    float m_Spacing = 0;
};
} // namespace GameHall::UI
