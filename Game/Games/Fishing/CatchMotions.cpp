/*
 * Shows what a catch pays out on screen by placing prefab copies, tweening them and taking them
 * away. The functions keep no state of their own: the caller passes in the transform, the callback
 * and, for popups, the live count. A score popup goes through Rise, StartTimers, repeated StepLeft
 * calls and then Remove.
 */
#include "Game/Games/Fishing/CatchMotions.h"

#include "Game/Games/Fishing/PrefabFactory.h"
#include "ScriptAPI/Core/Services.h"

namespace Fishing::CatchMotions
{
using KolviEngine::Vector3;

sr::Ref<KolviEngine::GameObject> PlaceCopy(const std::string& prefab, const std::string& name,
                                           KolviEngine::Transform* parent, const Vector3& position)
{
    const sr::Ref<KolviEngine::GameObject> object = PrefabFactory::Instance().Instantiate(prefab, parent);
    if (!object)
        return nullptr;
    object->SetActive(true);
    object->set_name(NameText(name));
    object->get_transform()->set_position(position);
    return object;
}

void Flatten(KolviEngine::Transform* transform)
{
    Vector3 local = transform->get_localPosition();
    local.z = 0;
    transform->set_localPosition(local);
}

void FlyCoinHome(KolviEngine::Transform* coin, sr::Ref<Tweening::TweenCallback> arrived)
{
    Tweening::DOLocalMove(coin, {0, 0, 0}, kCoinFlightSeconds)->SetEase(Tweening::Ease::OutQuad)->OnComplete(arrived);
}

void RemoveArrivedCoin(KolviEngine::UserBehaviour* coin)
{
    if (KolviEngine::Object::IsTruthy(coin))
        KolviEngine::Object::Destroy(coin->get_gameObject().Get());
}

void ScorePopupMotion::Rise(KolviEngine::Transform* popup, bool farSide, float rise,
                            sr::Ref<Tweening::TweenCallback> risen)
{
    if (farSide)
    {
        popup->set_localPosition({45, 228, 0});
        popup->set_localEulerAngles({0, 0, 180});
        // Both sides move towards the parent's middle. With a rise of 60 the near popup goes from
        // -223 to -163 and the far one from 228 to 168.
        rise = -rise;
    }
    else
    {
        popup->set_localPosition({45, -223, 0});
        popup->set_localEulerAngles({0, 0, 0});
    }
    Tweening::DOLocalMoveY(popup, popup->get_localPosition().y + rise, kRiseSeconds)->OnComplete(risen);
}

void ScorePopupMotion::StartTimers(KolviEngine::UserBehaviour* popup)
{
    if (!KolviEngine::Object::IsTruthy(popup))
        return;
    popup->Invoke(NameText(kRemoveMethod), kLifeSeconds);
    // Steps fall at 0.8, 1.8, 2.8 and 3.8 s, so four fit in before the removal at 4 s.
    popup->InvokeRepeating(NameText(kStepMethod), kFirstStep, 1.0f);
}

void ScorePopupMotion::StepLeft(KolviEngine::Transform* popup)
{
    // The limit is tested before the step, not after it. From 45 the popup goes to 19, -7, -33 and
    // -59, and there it stops because -59 is below -52.
    const float x = popup->get_localPosition().x;
    if (x > kLeftmost)
        Tweening::DOLocalMoveX(popup, x - kStep, 0.2f);
}

void ScorePopupMotion::Remove(KolviEngine::UserBehaviour* popup, int32_t& liveCount)
{
    // Tweens go first, so that a rise or step still running does not go on moving a destroyed
    // transform.
    Tweening::DOKill(popup->get_transform().Get(), false);
    KolviEngine::Object::Destroy(popup->get_gameObject().Get());
    if (liveCount > 0)
        --liveCount;
}

void AddDigitImage(KolviEngine::UI::Image* digitTemplate, KolviEngine::Sprite* sprite)
{
    const sr::Ref<KolviEngine::GameObject> copy = KolviEngine::Object::Instantiate(digitTemplate->get_gameObject().Get());
    if (!copy)
        return;
    copy->SetActive(true);
    const sr::Ref<KolviEngine::Transform> transform = copy->get_transform();
    // The parent is set before the local position and scale, since those count from the parent.
    transform->SetParent(digitTemplate->get_transform()->get_parent().Get(), false);
    transform->set_localPosition({0, 0, 0});
    transform->set_localScale({1, 1, 1});
    if (const sr::Ref<KolviEngine::UI::Image> image = copy->GetComponent<KolviEngine::UI::Image>())
        image->set_sprite(sprite);
}
} // namespace Fishing::CatchMotions
