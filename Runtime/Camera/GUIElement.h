#pragma once
// Screen-space GUI elements: components whose transform places them on the screen in viewport
// units (the world position's x and y are the centre, the lossy scale's x and y the size, both
// as fractions of the camera's pixel viewport; the local position's z orders them). GUIElement
// (class 133, abstract) keeps the process-wide registry of enabled elements; GUILayer (class 92)
// on a camera's game object answers which element lies under a screen point; GUITexture (class
// 131) is a tinted texture rectangle with a pixel inset and borders. This is their least form:
// the registry, the screen rectangles, the hit test and the values scripts set; drawing comes with
// the render loops.
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "Runtime/Core/Behaviours/Behaviour.h"
#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Objects/PPtr.h"

class ClassRegistry;
class Texture;

class GUIElement : public Behaviour
{
    KV_DECLARE_OBJECT_CLASS(GUIElement, Behaviour)
public:
    GUIElement(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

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
    // The camera's render of the layer: applies the queued registrations (the elements' drawing
    // comes with the render loops).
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
public:
    GUITexture(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    // Colour (0.5, 0.5, 0.5, 0.5), no borders, no inset; the texture stays.
    void Reset() override;
    Rectf GetScreenRect(const Rectf& viewport) const override;

    const ColorRGBAf& GetColor() const { return m_Color; }
    void SetColor(const ColorRGBAf& color) { m_Color = color; }
    PPtr<Texture> GetTexture() const { return m_Texture; }
    // Null clears it; the texture's image size is kept for drawing.
    void SetTexture(Texture* texture);
    const Rectf& GetPixelInset() const { return m_PixelInset; }
    void SetPixelInset(const Rectf& inset) { m_PixelInset = inset; }

protected:
    ~GUITexture() override = default;

private:
    int32_t m_LeftBorder = 0;
    int32_t m_RightBorder = 0;
    int32_t m_TopBorder = 0;
    int32_t m_BottomBorder = 0;
    PPtr<Texture> m_Texture;
    ColorRGBAf m_Color{0.5f, 0.5f, 0.5f, 0.5f};
    Rectf m_PixelInset{0.0f, 0.0f, 0.0f, 0.0f};
    int32_t m_CachedWidth = 0;
    int32_t m_CachedHeight = 0;
};

void RegisterGUIElementClasses(ClassRegistry& registry);
