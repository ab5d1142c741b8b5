/*
 * Answers from kept references and goes back to the component lookup or the sprite's bounds only
 * when the body, its renderer or the shown sprite has changed.
 */
#include "Game/Games/Fishing/BodySpriteBox.h"

namespace Fishing
{
bool BodySpriteBox::HalfSizes(KolviEngine::Transform* body, Formula formula, float& halfWidth, float& halfHeight)
{
    if (!KolviEngine::Object::IsTruthy(body))
        return false;
    if (m_Body.Get() != body || !KolviEngine::Object::IsTruthy(m_Renderer.Get()))
    {
        m_Body = body;
        m_Renderer = body->GetComponent<KolviEngine::SpriteRenderer>();
        m_Sprite = nullptr;
        if (!m_Renderer)
            return false;
    }
    const sr::Ref<KolviEngine::Sprite> sprite = m_Renderer->get_sprite();
    if (!sprite)
        return false;
    // The formula is not compared, so a box must be given the same one on every call.
    if (sprite.Get() != m_Sprite.Get())
    {
        m_HalfSizes = formula(sprite->get_bounds().get_size(), sprite->get_border());
        m_Sprite = sprite;
    }
    halfWidth = m_HalfSizes.x;
    halfHeight = m_HalfSizes.y;
    return true;
}
} // namespace Fishing
