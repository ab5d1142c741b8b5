/*
 * Draws a string as a mesh and reports the rectangle it covers. Drawing and measuring take the
 * same path: resolve a font and material, look the layout up from the current fields, then place
 * the block either on whole pixels or scaled in viewport units. The placement arithmetic stands
 * twice, as matrices in RenderGUIElement and as numbers in GetScreenRect, so a change to one needs
 * the same change in the other. The layout request is rebuilt at each lookup, so a changed field
 * shows at the next draw.
 */
#include "Runtime/TextRendering/GUIText.h"

#include <cmath>

#include "Runtime/Camera/DeviceMatrices.h"
#include "Runtime/Camera/MaterialPasses.h"
#include "Runtime/Camera/MeshDrawing.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/VertexData.h"
#include "Runtime/Serialize/ObjectModel/BehaviourTransfer.h"
#include "Runtime/Serialize/ObjectModel/MathTransfers.h"
#include "Runtime/Serialize/Resources/BuiltinResources.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/TextMeshGenerator.h"

namespace TextRenderingPrivate
{
namespace
{
constexpr uint32_t kGUITextEditorMetaFlags = 2048;
constexpr uint32_t kPixelOffsetMetaFlags = 0x200000;
constexpr uint32_t kTextChannelMask =
    ChannelBit(kShaderChannelVertex) | ChannelBit(kShaderChannelColor) | ChannelBit(kShaderChannelTexCoord0);
// The scale of a non-snapped text: a font's pixel scale of 1 makes 20 glyph units one viewport unit.
constexpr float kViewportUnitsPerPixelScale = 0.05f;
} // namespace

GUIText::GUIText(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

// Text, font, material, font size, style, colour and the rich text flag are not touched here and
// keep the values they had.
void GUIText::Reset()
{
    Super::Reset();
    m_Anchor = 0;
    m_Alignment = 0;
    m_PixelOffset = Vector2f(0.0f, 0.0f);
    m_LineSpacing = 1.0f;
    m_TabSize = 4.0f;
    m_PixelCorrect = true;
}

template <class TransferFunction>
void GUIText::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kStoredVersion);
    transfer.Transfer(m_Text, "m_Text", kGUITextEditorMetaFlags);
    // The text can have any byte length, so the stream is padded before the fixed-size fields; the
    // two bools at the end need the same.
    transfer.Align();
    transfer.Transfer(m_Anchor, "m_Anchor", kGUITextEditorMetaFlags);
    transfer.Transfer(m_Alignment, "m_Alignment", kGUITextEditorMetaFlags);
    transfer.Transfer(m_PixelOffset, "m_PixelOffset", kPixelOffsetMetaFlags);
    transfer.Transfer(m_LineSpacing, "m_LineSpacing");
    transfer.Transfer(m_TabSize, "m_TabSize");
    transfer.Transfer(m_Font, "m_Font");
    transfer.Transfer(m_Material, "m_Material");
    transfer.Transfer(m_FontSize, "m_FontSize");
    transfer.Transfer(m_FontStyle, "m_FontStyle");
    transfer.Transfer(m_Color, "m_Color");
    transfer.Transfer(m_PixelCorrect, "m_PixelCorrect");
    transfer.Transfer(m_RichText, "m_RichText");
    transfer.Align();
}
KV_IMPLEMENT_OBJECT_TRANSFER(GUIText)

void GUIText::SetFont(Font* font)
{
    m_Font = PPtr<Font>(font);
}

void GUIText::SetMaterial(Material* material)
{
    m_Material = PPtr<Material>(material);
}

// Own values win, then the own font's default material, then the built-in font and its material.
// With only a material set, the result is the built-in font with that material.
GUIText::FontAndMaterial GUIText::ResolveFontAndMaterial() const
{
    FontAndMaterial resolved{m_Font.Dereference(), m_Material.Dereference()};
    if (!resolved.material && resolved.font)
        resolved.material = resolved.font->m_DefaultMaterial.Dereference();
    // Leaving here keeps the built-in font out of it, so a text with a usable font and material
    // does not log about a missing default.
    if (resolved.font && resolved.material)
        return resolved;
    Font* defaultFont = GetBuiltinFont();
    if (!defaultFont)
    {
        KV_LOG_INFO("Couldn't load default font!");
        return {};
    }
    Material* defaultMaterial = defaultFont->m_DefaultMaterial.Dereference();
    if (!defaultMaterial)
    {
        KV_LOG_INFO("Couldn't load default font material!");
        return {};
    }
    if (!resolved.font)
        resolved.font = defaultFont;
    if (!resolved.material)
        resolved.material = defaultMaterial;
    return resolved;
}

Material* GUIText::GetInstantiatedMaterial()
{
    Material* material = ResolveFontAndMaterial().material;
    if (!material)
    {
        BuiltinResources* resources = GetBuiltinResources();
        material = resources ? dynamic_cast<Material*>(resources->GetResource(kClassID_Material, "Font.mat")) : nullptr;
    }
    if (!material)
        return nullptr;
    Material* own = Material::GetInstantiatedMaterial(material, *this);
    // Storing the copy makes the next draw and the next call resolve to it; without this the
    // caller would change a material that the text does not draw with.
    if (own != material)
        m_Material = PPtr<Material>(own);
    return own;
}

TextMeshGenerator* GUIText::LookUpLayout(Font& font) const
{
    if (m_Text.empty())
        return nullptr;
    // The request holds a bare pointer into this string, so it must live until the lookup returns.
    // The length counts 16-bit units, not the UTF-8 bytes of m_Text.
    const std::u16string units = TextUnitsOfUTF8(m_Text);
    TextMeshRequest request;
    request.text = units.data();
    request.length = int32_t(units.size());
    request.font = &font;
    request.anchor = m_Anchor;
    request.alignment = m_Alignment;
    request.richText = m_RichText;
    request.pixelCorrect = m_PixelCorrect;
    request.color = m_Color;
    request.fontSize = m_FontSize;
    request.widthLimit = 0.0f;
    request.tabSize = m_TabSize;
    request.lineSpacing = m_LineSpacing;
    // Fixed at 1 for both kinds of placement; the font's pixel scale and the transform's scale
    // come in later, with the matrices or the rectangle.
    request.pixelScale = 1.0f;
    request.fontStyle = m_FontStyle;
    return GetTextMeshGenerator(request);
}

Vector2f GUIText::SnappedPosition(const Rectf& viewport) const
{
    const Vector3f position = GetGameObject().QueryTransform()->GetPosition();
    // Adding 0.5 before the floor rounds to the nearest pixel, halves upwards: 0.5 of a width of
    // 1023 is 511.5 and becomes 512. The pixel offset is added before rounding, so a fractional
    // one still ends on a whole pixel.
    return Vector2f(std::floor(position.x * viewport.width + m_PixelOffset.x + 0.5f),
                    std::floor(position.y * viewport.height + m_PixelOffset.y + 0.5f));
}

void GUIText::RenderGUIElement(const Rectf& viewport)
{
    if (m_Text.empty() || !IsGfxDevice())
        return;
    const FontAndMaterial resolved = ResolveFontAndMaterial();
    if (!resolved.font || !resolved.material)
        return;
    const TextMeshGenerator* entry = LookUpLayout(*resolved.font);
    Mesh* mesh = entry ? entry->mesh.Dereference() : nullptr;
    PassApplyContext* context = GetGlobalPassApplyContext();
    // A null entry also leaves here, through the null mesh, so entry can be dereferenced below.
    if (!mesh || mesh->GetVertexCount() == 0 || !context)
        return;

    GfxDevice& device = GetGfxDevice();
    DeviceMatricesState savedMatrices(device);
    const Vector2f offset = GetBlockOrigin(*entry, true);
    Matrix4x4f view;
    if (m_PixelCorrect)
    {
        LoadPixelMatrix(Rectf(0.0f, 0.0f, viewport.width, viewport.height), device, true, false);
        const Vector2f pixel = SnappedPosition(viewport);
        // A vertex goes through these steps last to first: shifted by the block's origin, turned
        // from y down to y up, then moved to the pixel. Mesh point (mx, my) lands at (pixel.x +
        // offset.x + mx, pixel.y + offset.y - my).
        view.SetTranslate(Vector3f(pixel.x, pixel.y, 0.0f));
        view.Scale(Vector3f(1.0f, -1.0f, 1.0f));
        view.Translate(Vector3f(offset.x, -offset.y, 0.0f));
    }
    else
    {
        device.SetProjectionMatrix(Matrix4x4f().SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 100.0f));
        const Transform& transform = *GetGameObject().QueryTransform();
        const Vector3f position = transform.GetPosition();
        const Vector3f scale = transform.GetLossyScale();
        const float sx = scale.x * resolved.font->m_PixelScale * kViewportUnitsPerPixelScale;
        // The minus sign does the y flip here, so offset.y * sy is subtracted to move the block
        // up: with scales of 1, sy is -0.05 and an offset.y of 5 raises it by 0.25 of the
        // viewport's height.
        const float sy = scale.y * resolved.font->m_PixelScale * -kViewportUnitsPerPixelScale;
        view.SetTranslate(Vector3f(position.x + offset.x * sx, position.y - offset.y * sy, 0.0f));
        view.Scale(Vector3f(sx, sy, 1.0f));
    }
    device.SetWorldMatrix(Matrix4x4f().SetIdentity());
    device.SetViewMatrix(view);
    ForEachSelectedPass(*resolved.material, kAllMaterialPasses, *context, [&](const ChannelAssignments* channels) {
        if (channels)
            DrawMeshWithDynamicBuffer(*channels, *mesh, kTextChannelMask);
    });
}

Rectf GUIText::GetScreenRect(const Rectf& viewport) const
{
    Font* font = m_Text.empty() ? nullptr : ResolveFontAndMaterial().font;
    const TextMeshGenerator* entry = font ? LookUpLayout(*font) : nullptr;
    if (!entry)
        return Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    const Vector2f offset = GetBlockOrigin(*entry, false);
    const float w = entry->rect.width, h = entry->rect.height;
    Rectf rect;
    if (m_PixelCorrect)
    {
        const Vector2f pixel = SnappedPosition(viewport);
        // Starts at the block's upper edge with a height that runs down. For a 20 x 10 block
        // centred on (256, 576), offset is (-10, 5) and this gives y 581 with height -10, which
        // the step below turns into y 571 and height 10.
        rect = Rectf(offset.x + pixel.x, offset.y + pixel.y, w, -h);
    }
    else
    {
        const Transform& transform = *GetGameObject().QueryTransform();
        const Vector3f position = transform.GetPosition();
        const Vector3f scale = transform.GetLossyScale();
        const float sx = scale.x * font->m_PixelScale * kViewportUnitsPerPixelScale;
        const float sy = scale.y * font->m_PixelScale * -kViewportUnitsPerPixelScale;
        const float W = viewport.width, H = viewport.height;
        rect = Rectf((position.x + offset.x * sx) * W, (position.y - offset.y * sy) * H, w * sx * W, h * sy * H);
    }
    if (rect.height < 0.0f)
    {
        rect.y += rect.height;
        rect.height = -rect.height;
    }
    return rect;
}
} // namespace TextRenderingPrivate
