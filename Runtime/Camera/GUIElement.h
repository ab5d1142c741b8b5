#pragma once
// Screen-space GUI elements: components whose transform places them on the screen in viewport
// units (the world position's x and y are the centre, the lossy scale's x and y the size, both
// as fractions of the camera's pixel viewport; the local position's z orders them). GUIElement
// (class 133, abstract) keeps the process-wide registry of enabled elements; GUILayer (class 92)
// on a camera's game object answers which element lies under a screen point; GUITexture (class
// 131) is a tinted texture rectangle with a pixel inset and nine-slice borders, drawn on top of
// the camera's image by its layer. DrawGUITexture is the shared routine that draws a texture into a
// pixel rectangle (the immediate-mode GUI draws its textures through it). Main thread only.
//
// GUIElement (class 133, abstract) queues its registration in the process-wide GUIElementRegistry
// (made by the layer class's initialisation) when it is added to or removed from managers; GUILayer
// (class 92) applies the queue in RenderGUILayer, then draws the registered elements on the
// camera's layers in ascending local z with sRGB writing off (put back after), and answers HitTest
// (the element under a screen point with the greatest local z, the lower identifier on equal z,
// layer 2 and layers outside the camera's culling mask skipped, the queue not applied first; the
// point is scaled by the camera's viewport, the frame the rectangles use; no camera: null and
// nothing drawn). GUITexture (class 131): colour, texture, pixel inset and borders (stored in that
// order after the behaviour, texture and colour with flag 0x800), the screen rectangle from the
// transform; it draws its snapped rectangle (SnapGUIEdge: -2.5 to -2, in double so the float
// rounding cannot turn it into -3) as a 16-vertex nine-slice grid from one dynamic-buffer chunk
// (also with zero borders; borders wider than half fold the cells) through the passes of
// "Internal-GUITexture.shader" (one shared material of hide flags 61, made on first need and
// forgotten at the class's clean-up) with its own sheet of "_MainTex", whose scale maps a padded
// power-of-two copy back to the image (GetGUITextureUVScale). The sheet is rebuilt on load, on a
// new texture or colour and when the texture's size or mip shift changed. DrawGUITexture draws a
// texture into a pixel rectangle (y down) as four vertices, or the nine-slice grid with borders,
// through a material's passes (the shared one by default); a null texture logs "DrawGUITexture:
// texture is null". The registry's set is a std::set.
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "Runtime/Core/Behaviours/Behaviour.h"
#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Objects/PPtr.h"

class ClassRegistry;
class Material;
class ShaderPropertySheet;
class Texture;

class GUIElement : public Behaviour
{
    KV_DECLARE_OBJECT_CLASS(GUIElement, Behaviour)
public:
    GUIElement(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    // Draws the element; the rectangle is the camera's viewport in pixels.
    virtual void RenderGUIElement(const Rectf& viewport) = 0;
    // The element's rectangle in pixels, relative to the viewport's lower-left corner.
    virtual Rectf GetScreenRect(const Rectf& viewport) const = 0;
    // The screen rectangle holds the point: x <= px < x + width and y <= py < y + height.
    bool HitTest(const Vector2f& point, const Rectf& viewport) const;

protected:
    ~GUIElement() override = default;
    // Queued in the registry; applied at the start of the next layer render.
    void AddToManager() override;
    void RemoveFromManager() override;
};

// The enabled elements by instance identifier, with the additions and removals queued since the
// last layer render.
class GUIElementRegistry
{
public:
    void QueueAdd(int32_t instanceID) { m_Pending.emplace_back(true, instanceID); }
    void QueueRemove(int32_t instanceID) { m_Pending.emplace_back(false, instanceID); }
    // Applies the queued operations in order and empties the queue.
    void ApplyPending();
    const std::set<int32_t>& GetElements() const { return m_Elements; }

private:
    std::set<int32_t> m_Elements;
    std::vector<std::pair<bool, int32_t>> m_Pending;
};

// Exists from the initialisation of the layer class to its clean-up.
GUIElementRegistry* GetGUIElementRegistry();

class GUILayer : public Behaviour
{
    KV_DECLARE_OBJECT_CLASS(GUILayer, Behaviour)
public:
    GUILayer(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    // The registered element under the screen point (pixels) of the layer's camera with the
    // greatest local z (the lower identifier on equal z), skipping layer 2 and the layers the
    // camera does not render; null outside the camera's viewport or without a camera. Queued
    // registrations are not applied first.
    GUIElement* HitTest(const Vector2f& screenPosition) const;
    // The camera's render of the layer: applies the queued registrations, then draws the
    // registered elements on the camera's layers in ascending local z (higher z on top) with sRGB
    // writing off. Nothing without a camera.
    void RenderGUILayer();

    static void InitializeClass();
    static void CleanupClass();

protected:
    ~GUILayer() override = default;
    // A layer is in no update list.
    void AddToManager() override {}
    void RemoveFromManager() override {}
};

class GUITexture : public GUIElement
{
    KV_DECLARE_OBJECT_CLASS(GUITexture, GUIElement)
    KV_DECLARE_OBJECT_TRANSFER
public:
    GUITexture(MemoryLabel label, ObjectCreationMode mode);

    // Colour (0.5, 0.5, 0.5, 0.5), no borders, no inset; the texture stays.
    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    Rectf GetScreenRect(const Rectf& viewport) const override;
    // The snapped screen rectangle as a nine-slice grid of 16 vertices, through each pass of the
    // shared shader; nothing without a texture or a dynamic-buffer chunk.
    void RenderGUIElement(const Rectf& viewport) override;

    const ColorRGBAf& GetColor() const { return m_Color; }
    void SetColor(const ColorRGBAf& color);
    PPtr<Texture> GetTexture() const { return m_Texture; }
    // Null clears it.
    void SetTexture(Texture* texture);
    const Rectf& GetPixelInset() const { return m_PixelInset; }
    void SetPixelInset(const Rectf& inset) { m_PixelInset = inset; }
    // Pixels of the texture's edges kept unscaled: left, right, top (high v), bottom (low v).
    void SetBorders(int32_t left, int32_t right, int32_t top, int32_t bottom);
    // Rebuilds the sheet of "_MainTex" with the texture's scale; without a texture the old sheet stays.
    void UpdateMaterialProperties();
    const ShaderPropertySheet* GetPropertySheet() const { return m_PropertySheet; }

    // The shared material of the built-in GUI texture shader, made on first need; null without it.
    static Material* GetSharedMaterial();
    static void CleanupClass();

protected:
    ~GUITexture() override;

private:
    int32_t m_LeftBorder = 0;
    int32_t m_RightBorder = 0;
    int32_t m_TopBorder = 0;
    int32_t m_BottomBorder = 0;
    PPtr<Texture> m_Texture;
    ColorRGBAf m_Color{0.5f, 0.5f, 0.5f, 0.5f};
    Rectf m_PixelInset{0.0f, 0.0f, 0.0f, 0.0f};
    ShaderPropertySheet* m_PropertySheet = nullptr;
    int32_t m_CachedWidth = 0;
    int32_t m_CachedHeight = 0;
    int32_t m_CachedMipShift = 0;
};

// The pixel a rectangle edge snaps to: v + 0.5 truncated toward zero, from v + 0.5 - 0.99999994
// for negative values (-2.5 snaps to -2).
float SnapGUIEdge(float v);

// The "_MainTex" scale mapping a padded power-of-two copy back to the image's part of it: (1, 1)
// unless the two-dimensional texture has a side that is not a power of two, cannot be sampled at
// its own size and is not of usage mode 6.
Vector2f GetGUITextureUVScale(const Texture& texture, int32_t imageWidth, int32_t imageHeight);

// Draws the texture into the screen rectangle (pixels, y growing downwards) with the source
// rectangle's texture coordinates, the borders kept unscaled (nine cells; four vertices without
// borders) and the colour as vertex colour, through every pass of the material (the shared GUI
// material when none). A null texture logs "DrawGUITexture: texture is null".
void DrawGUITexture(const Rectf& screenRect, Texture* texture, const Rectf& sourceRect, int32_t leftBorder,
                    int32_t rightBorder, int32_t topBorder, int32_t bottomBorder, ColorRGBA32 color,
                    Material* material);
inline void DrawGUITexture(const Rectf& screenRect, Texture* texture, int32_t leftBorder, int32_t rightBorder,
                           int32_t topBorder, int32_t bottomBorder, ColorRGBA32 color, Material* material)
{
    DrawGUITexture(screenRect, texture, Rectf(0.0f, 0.0f, 1.0f, 1.0f), leftBorder, rightBorder, topBorder,
                   bottomBorder, color, material);
}
inline void DrawGUITexture(const Rectf& screenRect, Texture* texture, ColorRGBA32 color, Material* material)
{
    DrawGUITexture(screenRect, texture, 0, 0, 0, 0, color, material);
}

void RegisterGUIElementClasses(ClassRegistry& registry);
