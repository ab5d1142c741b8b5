#include "Runtime/Camera/GUIElement.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/DeviceMatrices.h"
#include "Runtime/Camera/MaterialPasses.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Meshes/MeshVertexFormat.h"
#include "Runtime/Serialize/ObjectModel/BehaviourTransfer.h"
#include "Runtime/Serialize/ObjectModel/MathTransfers.h"
#include "Runtime/Serialize/Resources/BuiltinResources.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"
#include "Runtime/Shaders/ShaderLang/RuntimeShader.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Textures/Texture.h"

namespace {

GUIElementRegistry* g_GUIElementRegistry = nullptr;
// Held by identifier and forgotten, not destroyed, at the class's clean-up.
PPtr<Material> g_GUITextureMaterial;

constexpr uint32_t kGUIMaterialHideFlags = 61;
constexpr uint32_t kGUIEditorValueMetaFlags = 0x800;
// Position, colour and the first texture coordinate.
constexpr uint32_t kGUIChannelMask = ChannelBit(kShaderChannelVertex) | ChannelBit(kShaderChannelColor) |
                                     ChannelBit(kShaderChannelTexCoord0);
constexpr int32_t kTwoDimensional = 2;

struct GUIVertex
{
    float x, y, z;
    ColorRGBA32 color;
    float u, v;
};
static_assert(sizeof(GUIVertex) == 24);

constexpr uint32_t kNineSliceVertexCount = 16;
constexpr uint32_t kNineSliceIndexCount = 54;
constexpr uint16_t kQuadIndices[6] = {0, 2, 1, 1, 2, 3};

// For each cell whose lower-left vertex is i: (i, i+4, i+1) and (i+1, i+4, i+5).
constexpr std::array<uint16_t, kNineSliceIndexCount> MakeNineSliceIndices()
{
    std::array<uint16_t, kNineSliceIndexCount> indices{};
    size_t next = 0;
    for (uint16_t row = 0; row < 3; ++row)
        for (uint16_t column = 0; column < 3; ++column)
        {
            const uint16_t i = uint16_t(4 * row + column);
            for (uint16_t index : {i, uint16_t(i + 4), uint16_t(i + 1), uint16_t(i + 1), uint16_t(i + 4), uint16_t(i + 5)})
                indices[next++] = index;
        }
    return indices;
}
constexpr std::array<uint16_t, kNineSliceIndexCount> kNineSliceIndices = MakeNineSliceIndices();

// Columns and rows of a 4 x 4 grid, row-major, one colour.
void WriteGrid(GUIVertex* out, const float (&xs)[4], const float (&us)[4], const float (&ys)[4], const float (&vs)[4],
               ColorRGBA32 color)
{
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            *out++ = {xs[column], ys[row], 0.0f, color, us[column], vs[row]};
}

// Copies the vertices and indices into a chunk of the dynamic buffer; false when none is given.
bool FillChunk(DynamicVBO& vbo, const GUIVertex* vertices, uint32_t vertexCount, const uint16_t* indices,
               uint32_t indexCount, DynamicVBOChunkHandle& chunk)
{
    if (!vbo.GetChunk(sizeof(GUIVertex), vertexCount, indexCount, kPrimitiveTriangles, chunk))
        return false;
    std::memcpy(chunk.vertices, vertices, sizeof(GUIVertex) * vertexCount);
    std::memcpy(chunk.indices, indices, sizeof(uint16_t) * indexCount);
    vbo.ReleaseChunk(chunk, vertexCount, indexCount);
    return true;
}

const VertexDeclaration* GUIVertexDeclaration(GfxDevice& device)
{
    return GetMeshVertexFormatManager().GetMeshVertexFormat(kGUIChannelMask)->GetVertexDeclaration(
        device, kGUIChannelMask, nullptr);
}

int32_t EffectiveMipShift(const Texture& texture)
{
    return texture.HasMipMap() ? Texture::GetMasterTextureLimit() : 0;
}

constexpr bool IsPowerOfTwoOrZero(int32_t value)
{
    return (value & (value - 1)) == 0;
}

// The layer elements are never hit on.
constexpr uint32_t kIgnoreRaycastLayerBit = 1u << 2;

bool IsOnLayerOf(const GUIElement& element, uint32_t mask)
{
    return (mask & (1u << element.GetGameObject().GetLayer())) != 0;
}

float LocalDepth(const GUIElement& element)
{
    return element.GetGameObject().QueryTransform()->GetLocalPosition().z;
}

} // namespace

GUIElementRegistry* GetGUIElementRegistry()
{
    return g_GUIElementRegistry;
}

void GUIElementRegistry::ApplyPending()
{
    for (const auto& [add, instanceID] : m_Pending)
    {
        if (add)
            m_Elements.insert(instanceID);
        else
            m_Elements.erase(instanceID);
    }
    m_Pending.clear();
}

bool GUIElement::HitTest(const Vector2f& point, const Rectf& viewport) const
{
    const Rectf rect = GetScreenRect(viewport);
    return rect.x <= point.x && point.x < rect.x + rect.width && rect.y <= point.y && point.y < rect.y + rect.height;
}

void GUIElement::AddToManager()
{
    if (g_GUIElementRegistry)
        g_GUIElementRegistry->QueueAdd(GetInstanceID());
}

void GUIElement::RemoveFromManager()
{
    if (g_GUIElementRegistry)
        g_GUIElementRegistry->QueueRemove(GetInstanceID());
}

void GUILayer::InitializeClass()
{
    g_GUIElementRegistry = KV_NEW(GUIElementRegistry, kMemRenderer);
}

void GUILayer::CleanupClass()
{
    KV_DELETE(g_GUIElementRegistry, kMemRenderer);
    g_GUIElementRegistry = nullptr;
}

void GUILayer::RenderGUILayer()
{
    if (!g_GUIElementRegistry)
        return;
    g_GUIElementRegistry->ApplyPending();
    if (g_GUIElementRegistry->GetElements().empty() || !IsGfxDevice())
        return;
    const Kolvi::GameObject* owner = GetGameObjectPtr();
    const Camera* camera = owner ? owner->QueryComponent<Camera>() : nullptr;
    if (!camera)
        return;
    // Each element's depth is read once, not at every comparison.
    std::vector<std::pair<float, GUIElement*>> elements;
    elements.reserve(g_GUIElementRegistry->GetElements().size());
    for (int32_t instanceID : g_GUIElementRegistry->GetElements())
        if (GUIElement* element = PPtr<GUIElement>(instanceID).Dereference())
            elements.emplace_back(LocalDepth(*element), element);
    std::sort(elements.begin(), elements.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });

    const uint32_t mask = camera->GetCullingMask();
    const Rectf viewport = camera->GetScreenViewportRect();
    GfxDevice& device = GetGfxDevice();
    const bool savedSRGBWrite = device.GetSRGBWrite();
    device.SetSRGBWrite(false);
    for (const auto& [depth, element] : elements)
        if (IsOnLayerOf(*element, mask))
            element->RenderGUIElement(viewport);
    device.SetSRGBWrite(savedSRGBWrite);
}

GUIElement* GUILayer::HitTest(const Vector2f& screenPosition) const
{
    const Kolvi::GameObject* owner = GetGameObjectPtr();
    const Camera* camera = owner ? owner->QueryComponent<Camera>() : nullptr;
    if (!camera || !g_GUIElementRegistry)
        return nullptr;
    const Rectf viewport = camera->GetScreenViewportRect();
    if (viewport.width <= 0.0f || viewport.height <= 0.0f)
        return nullptr;
    const float viewportX = (screenPosition.x - viewport.x) / viewport.width;
    const float viewportY = (screenPosition.y - viewport.y) / viewport.height;
    if (!(viewportX >= 0.0f && viewportX < 1.0f && viewportY >= 0.0f && viewportY < 1.0f))
        return nullptr;
    const Vector2f point(viewportX * viewport.width, viewportY * viewport.height);
    const uint32_t mask = camera->GetCullingMask() & ~kIgnoreRaycastLayerBit;

    GUIElement* best = nullptr;
    float bestDepth = -std::numeric_limits<float>::infinity();
    for (int32_t instanceID : g_GUIElementRegistry->GetElements())
    {
        GUIElement* element = PPtr<GUIElement>(instanceID).Dereference();
        if (!element || !IsOnLayerOf(*element, mask) || !element->HitTest(point, viewport))
            continue;
        const float depth = LocalDepth(*element);
        if (depth > bestDepth)
        {
            best = element;
            bestDepth = depth;
        }
    }
    return best;
}

GUITexture::GUITexture(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode), m_CachedMipShift(Texture::GetMasterTextureLimit())
{
}

GUITexture::~GUITexture()
{
    if (m_PropertySheet)
        m_PropertySheet->Release(GetMemoryLabel());
}

template <class TransferFunction>
void GUITexture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Texture, "m_Texture", kGUIEditorValueMetaFlags);
    transfer.Transfer(m_Color, "m_Color", kGUIEditorValueMetaFlags);
    transfer.Transfer(m_PixelInset, "m_PixelInset");
    transfer.Transfer(m_LeftBorder, "m_LeftBorder");
    transfer.Transfer(m_RightBorder, "m_RightBorder");
    transfer.Transfer(m_TopBorder, "m_TopBorder");
    transfer.Transfer(m_BottomBorder, "m_BottomBorder");
}
KV_IMPLEMENT_OBJECT_TRANSFER(GUITexture)

void GUITexture::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    UpdateMaterialProperties();
}

void GUITexture::Reset()
{
    Super::Reset();
    m_Color = ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f);
    m_LeftBorder = m_RightBorder = m_TopBorder = m_BottomBorder = 0;
    m_PixelInset = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
}

Rectf GUITexture::GetScreenRect(const Rectf& viewport) const
{
    const Transform& transform = *GetGameObject().QueryTransform();
    const Vector3f position = transform.GetPosition();
    const Vector3f scale = transform.GetLossyScale();
    const float left = (position.x - scale.x * 0.5f) * viewport.width + m_PixelInset.x;
    const float bottom = (position.y - scale.y * 0.5f) * viewport.height + m_PixelInset.y;
    const float right = (position.x + scale.x * 0.5f) * viewport.width + m_PixelInset.x + m_PixelInset.width;
    const float top = (position.y + scale.y * 0.5f) * viewport.height + m_PixelInset.y + m_PixelInset.height;
    return Rectf(left, bottom, right - left, top - bottom);
}

void GUITexture::SetTexture(Texture* texture)
{
    if (texture)
    {
        m_Texture = PPtr<Texture>(texture->GetInstanceID());
        m_CachedWidth = texture->GetDataWidth();
        m_CachedHeight = texture->GetDataHeight();
        m_CachedMipShift = EffectiveMipShift(*texture);
    }
    else
    {
        m_Texture = PPtr<Texture>(0);
        m_CachedMipShift = Texture::GetMasterTextureLimit();
    }
    UpdateMaterialProperties();
}

void GUITexture::SetColor(const ColorRGBAf& color)
{
    m_Color = color;
    UpdateMaterialProperties();
}

void GUITexture::SetBorders(int32_t left, int32_t right, int32_t top, int32_t bottom)
{
    m_LeftBorder = left;
    m_RightBorder = right;
    m_TopBorder = top;
    m_BottomBorder = bottom;
}

Material* GUITexture::GetSharedMaterial()
{
    if (Material* cached = g_GUITextureMaterial.Dereference())
        return cached;
    const BuiltinResources* resources = GetBuiltinResources();
    Shader* shader = resources ? dynamic_cast<Shader*>(resources->GetResource(kClassID_Shader, "Internal-GUITexture.shader"))
                               : nullptr;
    if (!shader)
        return nullptr;
    Material* material = Material::CreateMaterial(shader, kGUIMaterialHideFlags);
    g_GUITextureMaterial = material;
    return material;
}

void GUITexture::CleanupClass()
{
    g_GUITextureMaterial = PPtr<Material>();
}

void GUITexture::UpdateMaterialProperties()
{
    Material* material = GetSharedMaterial();
    Texture* texture = m_Texture.Dereference();
    Shader* shader = material ? material->GetShader() : nullptr;
    if (!texture || !shader)
        return;
    if (m_PropertySheet)
        m_PropertySheet->Release(GetMemoryLabel());
    m_PropertySheet = shader->CreatePropertySheet(GetMemoryLabel());
    const int32_t mainTexture = PropertyNameToId("_MainTex");
    m_PropertySheet->SetTexture(mainTexture, texture);
    if (!m_PropertySheet->HasProperty(mainTexture))
        return;
    const Vector2f scale = GetGUITextureUVScale(*texture, m_CachedWidth, m_CachedHeight);
    m_PropertySheet->SetTextureWithScaleOffset(mainTexture, texture, scale.x, scale.y, 0.0f, 0.0f,
                                               TextureAssignMode::MainID);
}

void GUITexture::RenderGUIElement(const Rectf& viewport)
{
    Texture* texture = m_Texture.Dereference();
    if (!texture || !IsGfxDevice())
        return;
    const int32_t mipShift = EffectiveMipShift(*texture);
    if (texture->GetDataWidth() != m_CachedWidth || texture->GetDataHeight() != m_CachedHeight ||
        mipShift != m_CachedMipShift)
    {
        m_CachedWidth = texture->GetDataWidth();
        m_CachedHeight = texture->GetDataHeight();
        m_CachedMipShift = mipShift;
        UpdateMaterialProperties();
    }
    Material* material = GetSharedMaterial();
    Shader* shader = material ? material->GetShader() : nullptr;
    ShaderLang::RuntimeShader* runtime = shader ? shader->GetRuntimeShader() : nullptr;
    ShaderLang::SubShader* subShader = runtime ? runtime->GetActiveSubShader() : nullptr;
    PassApplyContext* context = GetGlobalPassApplyContext();
    GfxDevice& device = GetGfxDevice();
    DynamicVBO* vbo = device.GetDynamicVBO();
    if (!subShader || !context || !vbo)
        return;

    DeviceMatricesState savedMatrices(device);
    LoadPixelMatrix(Rectf(0.0f, 0.0f, viewport.width, viewport.height), device, true, false);

    const Rectf r = GetScreenRect(viewport);
    const float x0 = SnapGUIEdge(r.x), x1 = SnapGUIEdge(r.x + r.width);
    const float y0 = SnapGUIEdge(r.y), y1 = SnapGUIEdge(r.y + r.height);
    const float width = float(m_CachedWidth), height = float(m_CachedHeight);
    const float xs[4] = {x0, x0 + float(m_LeftBorder), x1 - float(m_RightBorder), x1};
    const float us[4] = {0.0f, float(m_LeftBorder) / width, 1.0f - float(m_RightBorder) / width, 1.0f};
    const float ys[4] = {y0, y0 + float(m_BottomBorder), y1 - float(m_TopBorder), y1};
    const float vs[4] = {0.0f, float(m_BottomBorder) / height, 1.0f - float(m_TopBorder) / height, 1.0f};
    GUIVertex vertices[kNineSliceVertexCount];
    WriteGrid(vertices, xs, us, ys, vs, ToColor32(m_Color));
    DynamicVBOChunkHandle chunk;
    if (!FillChunk(*vbo, vertices, kNineSliceVertexCount, kNineSliceIndices.data(), kNineSliceIndexCount, chunk))
        return;
    const VertexDeclaration* declaration = GUIVertexDeclaration(device);
    for (int32_t pass = 0; pass < subShader->GetPassCount(); ++pass)
        if (const ChannelAssignments* channels =
                subShader->GetPass(pass).ApplyPass(device, 0, m_PropertySheet, *context, runtime))
            vbo->DrawChunk(chunk, *channels, kGUIChannelMask, declaration);
}

float SnapGUIEdge(float v)
{
    // In double: in float, -2.5 + 0.5 - 0.99999994 rounds to -3 and would truncate to -3.
    const double shifted = double(v) + 0.5;
    return float(shifted >= 0.0 ? std::trunc(shifted) : std::trunc(shifted - double(0.99999994f)));
}

Vector2f GetGUITextureUVScale(const Texture& texture, int32_t imageWidth, int32_t imageHeight)
{
    const bool padded = texture.GetDimension() == kTwoDimensional &&
                        (!IsPowerOfTwoOrZero(imageWidth) || !IsPowerOfTwoOrZero(imageHeight)) &&
                        !texture.IsNonPowerOfTwoUsable() && texture.GetUsageMode() != Texture::kUsageModeAlwaysPadded;
    if (!padded)
        return Vector2f(1.0f, 1.0f);
    const int32_t shift = EffectiveMipShift(texture);
    const int32_t storageWidth = texture.GetGLWidth() >> shift;
    const int32_t storageHeight = texture.GetGLHeight() >> shift;
    return Vector2f(storageWidth < 1 ? 1.0f : float(imageWidth >> shift) / float(storageWidth),
                    storageHeight < 1 ? 1.0f : float(imageHeight >> shift) / float(storageHeight));
}

void DrawGUITexture(const Rectf& screenRect, Texture* texture, const Rectf& sourceRect, int32_t leftBorder,
                    int32_t rightBorder, int32_t topBorder, int32_t bottomBorder, ColorRGBA32 color,
                    Material* material)
{
    Material* shared = GUITexture::GetSharedMaterial();
    if (!texture)
    {
        KV_LOG_ERROR("DrawGUITexture: texture is null");
        return;
    }
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    DynamicVBO* vbo = device.GetDynamicVBO();
    PassApplyContext* context = GetGlobalPassApplyContext();
    if (!material)
        material = shared;
    if (!vbo || !context || !material)
        return;

    const float x0 = SnapGUIEdge(screenRect.x), x1 = SnapGUIEdge(screenRect.x + screenRect.width);
    const float y0 = SnapGUIEdge(screenRect.y), y1 = SnapGUIEdge(screenRect.y + screenRect.height);
    const float umin = sourceRect.x, umax = sourceRect.x + sourceRect.width;
    const float vmin = sourceRect.y, vmax = sourceRect.y + sourceRect.height;
    const float width = float(texture->GetDataWidth()), height = float(texture->GetDataHeight());
    DynamicVBOChunkHandle chunk;
    bool filled = false;
    if (leftBorder != 0 || rightBorder != 0 || topBorder != 0 || bottomBorder != 0)
    {
        const float xs[4] = {x0, x0 + float(leftBorder), x1 - float(rightBorder), x1};
        const float us[4] = {umin, umin + float(leftBorder) / width, umax - float(rightBorder) / width, umax};
        const float ys[4] = {y1, y1 - float(bottomBorder), y0 + float(topBorder), y0};
        const float vs[4] = {vmin, vmin + float(bottomBorder) / height, vmax - float(topBorder) / height, vmax};
        GUIVertex vertices[kNineSliceVertexCount];
        WriteGrid(vertices, xs, us, ys, vs, color);
        filled = FillChunk(*vbo, vertices, kNineSliceVertexCount, kNineSliceIndices.data(), kNineSliceIndexCount, chunk);
    }
    else
    {
        const GUIVertex vertices[4] = {{x0, y1, 0.0f, color, umin, vmin},
                                       {x1, y1, 0.0f, color, umax, vmin},
                                       {x0, y0, 0.0f, color, umin, vmax},
                                       {x1, y0, 0.0f, color, umax, vmax}};
        filled = FillChunk(*vbo, vertices, 4, kQuadIndices, 6, chunk);
    }
    if (!filled)
        return;

    const int32_t mainTexture = PropertyNameToId("_MainTex");
    material->SetTexture(mainTexture, texture);
    material->SetTextureScaleAndOffset(
        mainTexture, GetGUITextureUVScale(*texture, texture->GetDataWidth(), texture->GetDataHeight()),
        Vector2f(0.0f, 0.0f));
    const VertexDeclaration* declaration = GUIVertexDeclaration(device);
    ForEachSelectedPass(*material, kAllMaterialPasses, *context, [&](const ChannelAssignments* channels) {
        if (channels)
            vbo->DrawChunk(chunk, *channels, kGUIChannelMask, declaration);
    });
}

void RegisterGUIElementClasses(ClassRegistry& registry)
{
    RegisterClassCallbacksOf<GUILayer>(registry, &GUILayer::InitializeClass, nullptr, &GUILayer::CleanupClass);
    RegisterClassCallbacksOf<GUITexture>(registry, nullptr, nullptr, &GUITexture::CleanupClass);
}
