#pragma once
// A text drawn in screen space by the camera's GUI layer (class 132, a GUIElement): placed by its
// transform's position in viewport units, optionally snapped to whole pixels. It keeps no geometry:
// every draw looks up its layout in the text mesh cache and draws that entry's mesh with its
// material. Main thread only.
#include <cstdint>
#include <string>

#include "Runtime/Camera/GUIElement.h"
#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Objects/PPtr.h"

class Material;

namespace TextRenderingPrivate
{
class Font;
struct TextMeshGenerator;

class GUIText : public GUIElement
{
    KV_DECLARE_OBJECT_CLASS(GUIText, GUIElement)
    KV_DECLARE_OBJECT_TRANSFER
public:
    static constexpr int32_t kStoredVersion = 3;

    GUIText(MemoryLabel label, ObjectCreationMode mode);

    // Anchor and alignment 0, no pixel offset, line spacing 1, tab size 4, pixel correct.
    void Reset() override;
    // Nothing for an empty text or without a font and material.
    void RenderGUIElement(const Rectf& viewport) override;
    // Pixels relative to the viewport's corner; empty for an empty text or without a font.
    Rectf GetScreenRect(const Rectf& viewport) const override;

    struct FontAndMaterial
    {
        Font* font = nullptr;
        Material* material = nullptr;
    };
    // The own font and material, what is missing taken from the built-in default font; both null
    // (logged) when that is needed and cannot be had.
    FontAndMaterial ResolveFontAndMaterial() const;
    // The material this element draws with as its own copy, stored as its material; the built-in
    // "Font.mat" when it resolves none; null when neither exists.
    Material* GetInstantiatedMaterial();

    const std::string& GetText() const { return m_Text; }
    void SetText(std::string text) { m_Text = std::move(text); }
    void SetFont(Font* font);
    void SetMaterial(Material* material);
    void SetAnchor(int16_t anchor) { m_Anchor = anchor; }
    void SetAlignment(int16_t alignment) { m_Alignment = alignment; }
    void SetPixelCorrect(bool pixelCorrect) { m_PixelCorrect = pixelCorrect; }
    void SetPixelOffset(const Vector2f& offset) { m_PixelOffset = offset; }
    void SetColor(ColorRGBA32 color) { m_Color = color; }
    PPtr<Material> GetMaterialReference() const { return m_Material; }

protected:
    ~GUIText() override = default;

private:
    // The cached layout of the current settings; null for an empty text or without a font.
    TextMeshGenerator* LookUpLayout(Font& font) const;
    Vector2f SnappedPosition(const Rectf& viewport) const;

    std::string m_Text;
    int16_t m_Anchor = 0;
    int16_t m_Alignment = 0;
    Vector2f m_PixelOffset{0.0f, 0.0f};
    float m_LineSpacing = 1.0f;
    float m_TabSize = 4.0f;
    PPtr<Font> m_Font;
    PPtr<Material> m_Material;
    int32_t m_FontSize = 0;
    int32_t m_FontStyle = 0;
    ColorRGBA32 m_Color{255, 255, 255, 255};
    bool m_PixelCorrect = true;
    bool m_RichText = true;
};
} // namespace TextRenderingPrivate
