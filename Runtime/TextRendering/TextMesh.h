#pragma once
// A text as a mesh in its object's local space (class 102, a component) for the mesh renderer on
// the same object: the cached layout of its settings copied through a placement matrix (character
// size times the font's pixel scale, y upwards, the anchor's offset). The mesh is its own, hidden
// and destroyed with it; it is rebuilt only when the text or the character size changes or after
// a load. Main thread only.
#include <cstdint>
#include <string>

#include "Runtime/Core/GameObjects/Component.h"
#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Core/Objects/PPtr.h"

class ClassRegistry;
class Mesh;

namespace TextRenderingPrivate
{
class Font;

class TextMesh : public Kolvi::Component
{
    KV_DECLARE_OBJECT_CLASS(TextMesh, Kolvi::Component)
    KV_DECLARE_OBJECT_TRANSFER
public:
    static constexpr int32_t kStoredVersion = 3;

    TextMesh(MemoryLabel label, ObjectCreationMode mode);

    // Offset 0, character size 1, line spacing 1, anchor and alignment 0, tab size 4.
    void Reset() override;
    // On an active object: gives the renderer the mesh and rebuilds it.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Destroys the mesh.
    void Cleanup() override;
    // Installs the handler of "OnDidAddComponent".
    static void InitializeClass();
    // Text meshes alive on any thread (stored ones are made on the loading thread): with none, a
    // glyph texture rebuild need not walk every live object for them.
    static int32_t LiveCount();

    // The own font, else the built-in default font; null when neither exists.
    Font* GetFont() const;
    // On an active object with a mesh renderer: hands it the mesh (made when missing) and fills
    // an empty first material slot with the font's material.
    void ApplyToMeshRenderer();
    // The cached layout copied into the mesh through the placement matrix; the mesh stays as it
    // was when there is no layout (no font at all).
    void RebuildMesh();

    const std::string& GetText() const { return m_Text; }
    // Rebuilds only when the text differs.
    void SetText(const std::string& text);
    float GetCharacterSize() const { return m_CharacterSize; }
    // Rebuilds only when the size differs.
    void SetCharacterSize(float size);
    void SetFont(Font* font);
    void SetAnchor(int16_t anchor) { m_Anchor = anchor; }
    void SetAlignment(int16_t alignment) { m_Alignment = alignment; }
    void SetFontSize(int32_t size) { m_FontSize = size; }
    // Null before the first rebuild or renderer hand-over.
    Mesh* GetMesh() const;

protected:
    ~TextMesh() override;

private:
    Mesh& GetOrCreateMesh();

    std::string m_Text;
    float m_OffsetZ = 0.0f;
    float m_CharacterSize = 1.0f;
    float m_LineSpacing = 1.0f;
    int16_t m_Anchor = 0;
    int16_t m_Alignment = 0;
    float m_TabSize = 4.0f;
    int32_t m_FontSize = 0;
    int32_t m_FontStyle = 0;
    bool m_RichText = true;
    PPtr<Font> m_Font;
    ColorRGBA32 m_Color{255, 255, 255, 255};
    PPtr<Mesh> m_Mesh;
};
} // namespace TextRenderingPrivate
