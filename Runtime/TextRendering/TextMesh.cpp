/*
 * Turns a component's text settings into a mesh and hands that mesh to the MeshRenderer on the
 * same GameObject. RebuildMesh asks the shared text generator for a layout, then copies it, scaled
 * and offset, into a mesh this component creates on demand and destroys in Cleanup.
 * ApplyToMeshRenderer links that mesh, and a font material if needed, to the renderer. Loading
 * runs both steps; changing the text or character size runs only the rebuild.
 */
#include "Runtime/TextRendering/TextMesh.h"

#include <atomic>

#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/GameObjects/MessageIdentifiers.h"
#include "Runtime/Core/GameObjects/Messages.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Meshes/Geometry/BoundingVolumes.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Serialize/ObjectModel/GameObjectTransfer.h"
#include "Runtime/Serialize/ObjectModel/MathTransfers.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/TextMeshGenerator.h"

namespace TextRenderingPrivate
{
namespace
{
constexpr uint32_t kOwnMeshHideFlags = 61;

MeshRenderer* FindTextMeshRenderer(const Kolvi::GameObject& gameObject)
{
    // The static_cast relies on the exact class lookup; a null result passes through, so callers
    // must test it.
    return static_cast<MeshRenderer*>(gameObject.QueryComponentExact(MeshRenderer::kClassID));
}

// Relaxed ordering is enough because the counter guards no other data.
std::atomic<int32_t> g_LiveTextMeshes{0};

void ApplyOnComponentAdded(Object& textMesh, int32_t, MessageData&)
{
    // The cast holds because InitializeClass registers this handler under TextMesh's kClassID.
    static_cast<TextMesh&>(textMesh).ApplyToMeshRenderer();
}
} // namespace

TextMesh::TextMesh(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode)
{
    g_LiveTextMeshes.fetch_add(1, std::memory_order_relaxed);
}

TextMesh::~TextMesh()
{
    g_LiveTextMeshes.fetch_sub(1, std::memory_order_relaxed);
}

int32_t TextMesh::LiveCount()
{
    return g_LiveTextMeshes.load(std::memory_order_relaxed);
}

void TextMesh::Reset()
{
    Super::Reset();
    m_OffsetZ = 0.0f;
    m_CharacterSize = 1.0f;
    m_Anchor = 0;
    m_Alignment = 0;
    m_LineSpacing = 1.0f;
    m_TabSize = 4.0f;
}

template <class TransferFunction>
void TextMesh::Transfer(TransferFunction& transfer)
{
    // The call order fixes the field order for any transfer that works by position, so moving a
    // line changes the stored layout. m_Mesh is not transferred here; it is rebuilt after loading.
    Super::Transfer(transfer);
    transfer.SetVersion(kStoredVersion);
    transfer.Transfer(m_Text, "m_Text");
    transfer.Align();
    transfer.Transfer(m_OffsetZ, "m_OffsetZ");
    transfer.Transfer(m_CharacterSize, "m_CharacterSize");
    transfer.Transfer(m_LineSpacing, "m_LineSpacing");
    transfer.Transfer(m_Anchor, "m_Anchor");
    transfer.Transfer(m_Alignment, "m_Alignment");
    transfer.Transfer(m_TabSize, "m_TabSize");
    transfer.Transfer(m_FontSize, "m_FontSize");
    transfer.Transfer(m_FontStyle, "m_FontStyle");
    transfer.Transfer(m_RichText, "m_RichText");
    transfer.Align();
    transfer.Transfer(m_Font, "m_Font");
    transfer.Transfer(m_Color, "m_Color");
}
KV_IMPLEMENT_OBJECT_TRANSFER(TextMesh)

void TextMesh::InitializeClass()
{
    RegisterMessageHandler(kClassID, kOnDidAddComponent, &ApplyOnComponentAdded, kOnDidAddComponent.parameterType);
}

void TextMesh::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    const Kolvi::GameObject* gameObject = GetGameObjectPtr();
    if (!gameObject || !gameObject->IsActive())
        return;
    // Linking comes first because RebuildMesh can return before it reaches the renderer.
    ApplyToMeshRenderer();
    RebuildMesh();
}

void TextMesh::Cleanup()
{
    if (Mesh* mesh = m_Mesh.Dereference())
        Object::DestroySingle(mesh);
    // With the reference cleared, GetMesh returns null and GetOrCreateMesh would start a new mesh.
    m_Mesh = PPtr<Mesh>();
    Super::Cleanup();
}

Font* TextMesh::GetFont() const
{
    if (Font* own = m_Font.Dereference())
        return own;
    // The fallback is not written to m_Font, so the stored reference stays as it was.
    return GetBuiltinFont();
}

void TextMesh::SetFont(Font* font)
{
    m_Font = PPtr<Font>(font);
}

Mesh* TextMesh::GetMesh() const
{
    return m_Mesh.Dereference();
}

Mesh& TextMesh::GetOrCreateMesh()
{
    if (Mesh* mesh = m_Mesh.Dereference())
        return *mesh;
    Mesh* mesh = CreateObject<Mesh>(kMemFont);
    mesh->SetHideFlags(kOwnMeshHideFlags);
    m_Mesh = PPtr<Mesh>(mesh);
    return *mesh;
}

void TextMesh::ApplyToMeshRenderer()
{
    const Kolvi::GameObject* gameObject = GetGameObjectPtr();
    MeshRenderer* renderer = gameObject && gameObject->IsActive() ? FindTextMeshRenderer(*gameObject) : nullptr;
    if (!renderer)
        return;
    renderer->SetSharedMesh(GetOrCreateMesh().GetInstanceID());
    // A material already in slot 0 is kept; the font's default fills the slot only if it exists
    // and is empty.
    if (renderer->GetMaterialCount() < 1 || renderer->GetMaterial(0).Dereference())
        return;
    if (Font* font = GetFont())
        renderer->SetMaterialPPtr(0, font->m_DefaultMaterial);
}

void TextMesh::RebuildMesh()
{
    Font* font = GetFont();
    // This exit and the one for a missing layout leave the previous mesh contents untouched.
    if (!font)
        return;
    const std::u16string units = TextUnitsOfUTF8(m_Text);
    TextMeshRequest request;
    // The request holds a raw pointer, so units must outlive the generator call. The length counts
    // UTF-16 units, not the bytes of m_Text.
    request.text = units.data();
    request.length = int32_t(units.size());
    request.font = font;
    request.anchor = m_Anchor;
    request.alignment = m_Alignment;
    request.richText = m_RichText;
    request.pixelCorrect = false;
    request.color = m_Color;
    request.fontSize = m_FontSize;
    request.widthLimit = 0.0f;
    request.tabSize = m_TabSize;
    request.lineSpacing = m_LineSpacing;
    request.pixelScale = 1.0f;
    request.fontStyle = m_FontStyle;
    const TextMeshGenerator* entry = GetTextMeshGenerator(request);
    const Mesh* layout = entry ? entry->mesh.Dereference() : nullptr;
    if (!layout)
        return;

    const Vector2f offset = GetBlockOrigin(*entry, true);
    // Character size is not part of the request; it acts only here. With size 2 and m_PixelScale
    // 0.1, f is 0.2, so an offset.x of 10 becomes 2, while m_OffsetZ is used unscaled.
    const float f = m_CharacterSize * font->m_PixelScale;
    Matrix4x4f placement;
    placement.SetTranslate(Vector3f(offset.x * f, offset.y * f, m_OffsetZ));
    // The negative y scale flips the layout vertically.
    placement.Scale(Vector3f(f, -f, f));

    Mesh& mesh = GetOrCreateMesh();
    mesh.CopyTransformed(*layout, placement);
    AABB bounds;
    // Bounds go through the same matrix as the vertices, so both must change together.
    TransformAABB(layout->GetLocalAABB(), placement, bounds);
    mesh.SetBounds(bounds);
    const Kolvi::GameObject* gameObject = GetGameObjectPtr();
    if (MeshRenderer* renderer = gameObject ? FindTextMeshRenderer(*gameObject) : nullptr)
        renderer->SetSharedMesh(mesh.GetInstanceID());
}

void TextMesh::SetText(const std::string& text)
{
    // Equal text skips the conversion, layout and mesh copy.
    if (text == m_Text)
        return;
    m_Text = text;
    RebuildMesh();
}

void TextMesh::SetCharacterSize(float size)
{
    if (size == m_CharacterSize)
        return;
    m_CharacterSize = size;
    RebuildMesh();
}
} // namespace TextRenderingPrivate
