/*
 * Puts GUI textures and text on the graphics device through two lazily made materials that share
 * one clip texture. A repaint first loads the viewport, projection and clip matrix; the draws that
 * follow rely on that device state, and the clip matrix alone can be replaced between them. The
 * materials are shared by all draws, so text sets its colour and font texture on the material
 * right before drawing. Each entry point that touches the device first checks that there is one.
 */
#include "Runtime/IMGUI/GUIDrawing.h"

#include <algorithm>

#include "Runtime/Camera/Camera.h"

#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Camera/DeviceMatrices.h"
#include "Runtime/Camera/GUIElement.h"
#include "Runtime/Camera/MaterialPasses.h"
#include "Runtime/Camera/MeshDrawing.h"
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/IMGUI/GUIClipProjection.h"
#include "Runtime/IMGUI/GUIClipTexture.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshVertexFormat.h"
#include "Runtime/Serialize/Resources/BuiltinResources.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLang/RuntimeShader.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/TextMeshGenerator.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Texture2D.h"

using TextRenderingPrivate::Font;
using TextRenderingPrivate::TextMeshGenerator;

namespace
{
constexpr uint32_t kGUIClipMaterialHideFlags = 61;
constexpr uint32_t kTextChannelMask =
    ChannelBit(kShaderChannelVertex) | ChannelBit(kShaderChannelColor) | ChannelBit(kShaderChannelTexCoord0);

// Held by instance identifier: the materials go with the object registry at shutdown.
PPtr<Material> g_TextureMaterial;
PPtr<Material> g_TextMaterial;

int32_t ClipTextureMatrixIndex()
{
    // The lookup by name runs once and its result is kept for the process, including -1 for a name
    // that was not found, hence the >= 0 test before each use as an array index.
    static const int32_t index = [] {
        int32_t found = -1;
        FindBuiltinMatrix("_GUIClipTextureMatrix", found);
        return found;
    }();
    return index;
}

// Returns the held material while its object is alive, otherwise makes one and stores it in held.
// Failed attempts store nothing, so the next call tries again. The clip texture is a precondition:
// without it no material is made, even if the shader could be loaded.
Material* GetClipMaterial(PPtr<Material>& held, const char* shaderName)
{
    if (Material* existing = held)
        return existing;
    BuiltinResources* resources = GetBuiltinResources();
    Texture2D* clipTexture = GetGUIClipTexture();
    PassApplyContext* context = GetGlobalPassApplyContext();
    if (resources == nullptr || clipTexture == nullptr)
        return nullptr;
    // The cast turns both a missing resource and one of another type into null.
    auto* shader = dynamic_cast<Shader*>(resources->GetResource(kClassID_Shader, shaderName));
    if (shader == nullptr)
        return nullptr;
    if (context != nullptr)
        context->globalSheet.SetTexture(PropertyNameToId("_GUIClipTexture"), clipTexture);
    Material* material = Material::CreateMaterial(shader, kGUIClipMaterialHideFlags);
    held = PPtr<Material>(material);
    return material;
}
} // namespace

ColorRGBA32 GUIColorToBytes(const ColorRGBAf& c)
{
    // A script sets the colour: a NaN channel reads as 0.
    return ToColor32(c);
}

Material* GetGUIClipTextureMaterial() { return GetClipMaterial(g_TextureMaterial, "Internal-GUITextureClip.shader"); }
Material* GetGUIClipTextMaterial() { return GetClipMaterial(g_TextMaterial, "Internal-GUITextureClipText.shader"); }

Vector2f GetGUIRenderTargetSize()
{
    // An active render texture takes precedence, because its size can differ from that of the
    // display.
    if (const RenderTexture* active = RenderTexture::GetActive())
        return Vector2f(float(active->GetWidth()), float(active->GetHeight()));
    return GetCameraManager().GetDisplaySize();
}

void LoadGUIClipProjection(const GUIClipProjection& projection)
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    SetViewportFromRect(device, projection.viewport);
    LoadPixelMatrix(projection.orthoRect, device, true, false);
    // LoadPixelMatrix has to run first, since its result is read back from the device here. With
    // placement on the right, a point goes through placement before the pixel projection.
    device.SetProjectionMatrix(device.GetProjectionMatrix() * projection.placement);
    device.SetWorldMatrix(Matrix4x4f::identity);
    if (ClipTextureMatrixIndex() >= 0)
        device.GetBuiltinValues().matrices[ClipTextureMatrixIndex()] = projection.clipTextureMatrix;
}

void SetGUIClipTextureRect(const Rectf& r)
{
    // Changes only the clip matrix; the viewport and projection loaded for the repaint stay in
    // force.
    if (IsGfxDevice() && ClipTextureMatrixIndex() >= 0)
        GetGfxDevice().GetBuiltinValues().matrices[ClipTextureMatrixIndex()] = ComputeClipTextureMatrix(r);
}

void DrawGUIClippedTexture(const Rectf& rect, Texture* texture, ColorRGBAf color, int32_t leftBorder,
                           int32_t rightBorder, int32_t topBorder, int32_t bottomBorder)
{
    if (!IsGfxDevice())
        return;
    if (Material* material = GetGUIClipTextureMaterial())
        DrawGUITexture(rect, texture, leftBorder, rightBorder, topBorder, bottomBorder, GUIColorToBytes(color), material);
}

void DrawGUIClippedText(const TextMeshGenerator& generator, const Rectf& rect, Font* font, const ColorRGBAf& color)
{
    if (!IsGfxDevice())
        return;
    Material* material = GetGUIClipTextMaterial();
    Mesh* mesh = generator.mesh;
    PassApplyContext* context = GetGlobalPassApplyContext();
    // Text that laid out to no vertices ends here, before the shared material is changed.
    if (material == nullptr || mesh == nullptr || mesh->GetVertexCount() == 0 || context == nullptr)
        return;
    material->SetColor(PropertyNameToId("_Color"), color);
    if (font != nullptr)
    {
        const int32_t mainTexture = PropertyNameToId("_MainTex");
        // The font's own texture wins; the main texture of its default material is the fallback.
        // If neither yields a Texture, the cast gives null and that is what the material receives.
        Object* fontTexture = font->m_Texture.Dereference();
        if (fontTexture == nullptr)
            if (Material* fontMaterial = font->m_DefaultMaterial)
                fontTexture = fontMaterial->GetTexture(mainTexture);
        material->SetTexture(mainTexture, dynamic_cast<Texture*>(fontTexture));
    }
    GfxDevice& device = GetGfxDevice();
    DeviceMatricesState saved(device);
    const Vector2f offset = TextRenderingPrivate::GetTextOffset(generator, rect);
    Matrix4x4f view;
    // The mesh stays in its own layout coordinates and the view matrix carries it to its place in
    // the rect, so the same generated mesh can be drawn at another position without being rebuilt.
    view.SetTranslate(Vector3f(offset.x, offset.y, 0.0f));
    device.SetViewMatrix(view);
    ForEachSelectedPass(*material, kAllMaterialPasses, *context, [&](const ChannelAssignments* channels) {
        // A pass without channel assignments is skipped, as there is nothing to bind the mesh's
        // vertex data to.
        if (channels)
            DrawMeshWithDynamicBuffer(*channels, *mesh, kTextChannelMask);
    });
}
