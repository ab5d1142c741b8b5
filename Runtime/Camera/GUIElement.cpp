#include "Runtime/Camera/GUIElement.h"

#include <limits>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Textures/Texture.h"

namespace {

GUIElementRegistry* g_GUIElementRegistry = nullptr;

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
    if (g_GUIElementRegistry)
        g_GUIElementRegistry->ApplyPending();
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
    m_Texture = PPtr<Texture>(texture ? texture->GetInstanceID() : 0);
    m_CachedWidth = texture ? texture->GetDataWidth() : 0;
    m_CachedHeight = texture ? texture->GetDataHeight() : 0;
}

void RegisterGUIElementClasses(ClassRegistry& registry)
{
    RegisterClassCallbacksOf<GUILayer>(registry, &GUILayer::InitializeClass, nullptr, &GUILayer::CleanupClass);
    RegisterClassCallbacksOf<GUITexture>(registry);
}
