#pragma once
// A fish's hit box from its body sprite, kept between hit tests: every bullet is tested against
// every fish each frame, so the renderer is found again only for another body and the half sizes
// worked out again only when the body shows another sprite. Each table gives its own formula of
// the sprite's size and border. Main thread only.
#include "ScriptAPI/ScriptTypes.h"

namespace Fishing
{
class BodySpriteBox
{
public:
    // Half width and half height from the sprite's bounds size and its border (pixels).
    using Formula = KolviEngine::Vector2 (*)(const KolviEngine::Vector3& size, const KolviEngine::Vector4& border);

    // False without a live body, its sprite renderer or a sprite.
    bool HalfSizes(KolviEngine::Transform* body, Formula formula, float& halfWidth, float& halfHeight);

    // The holding fish traces the kept references.
    template<class Visitor>
    friend void TraceMember(BodySpriteBox& box, Visitor& visitor)
    {
        sr::TraceMember(box.m_Body, visitor);
        sr::TraceMember(box.m_Renderer, visitor);
        sr::TraceMember(box.m_Sprite, visitor);
    }
    friend void ClearMember(BodySpriteBox& box)
    {
        box.m_Body = nullptr;
        box.m_Renderer = nullptr;
        box.m_Sprite = nullptr;
    }

private:
    sr::Ref<KolviEngine::Transform> m_Body;
    sr::Ref<KolviEngine::SpriteRenderer> m_Renderer;
    sr::Ref<KolviEngine::Sprite> m_Sprite;
    KolviEngine::Vector2 m_HalfSizes{};
};
} // namespace Fishing
