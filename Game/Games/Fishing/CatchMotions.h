#pragma once
// The catch objects' motions that every fishing table shares: a prefab's copy placed at a world
// point, a coin flying home to its parent's origin, the score popup beside a seat's coin label
// (rise, steps left, removal) and a digit image copied beside its template. The tables' behaviours
// keep their own names and fields and call these. Main thread only.
#include <cstdint>
#include <string>

#include "Host/Tween/Tween.h"
#include "ScriptAPI/ScriptTypes.h"
#include "UI/Graphics/Image.h"

namespace Fishing::CatchMotions
{
// The prefab's copy under the parent, active, named `name` and at the world point. None without
// the prefab (one line).
sr::Ref<KolviEngine::GameObject> PlaceCopy(const std::string& prefab, const std::string& name,
                                           KolviEngine::Transform* parent, const KolviEngine::Vector3& position);
// Its local z then 0: flat on its parent's plane.
void Flatten(KolviEngine::Transform* transform);
// The copy's behaviour; a copy without it is logged under `tag` and destroyed.
template<class Behaviour>
sr::Ref<Behaviour> BehaviourOf(const sr::Ref<KolviEngine::GameObject>& object, const std::string& prefab,
                               const char* tag);

inline constexpr float kCoinFlightSeconds = 0.6f;
// From where the coin is to its parent's origin (out-quad), then `arrived` once.
void FlyCoinHome(KolviEngine::Transform* coin, sr::Ref<Tweening::TweenCallback> arrived);
// An arrived coin's object goes, once.
void RemoveArrivedCoin(KolviEngine::UserBehaviour* coin);

// The popup's methods its timers call by name: both tables' popups carry them.
struct ScorePopupMotion
{
    static constexpr const char* kStepMethod = "StepLeft";
    static constexpr const char* kRemoveMethod = "Remove";
    static constexpr float kRiseSeconds = 0.5f;
    static constexpr float kLifeSeconds = 4;
    static constexpr float kFirstStep = 0.8f;
    static constexpr float kStep = 26;
    static constexpr float kLeftmost = -52;

    // At a far-side seat (drawn at the top) turned over and rising downwards; `risen` when the
    // rise ends.
    static void Rise(KolviEngine::Transform* popup, bool farSide, float rise, sr::Ref<Tweening::TweenCallback> risen);
    // Removal after its life, a step left every second from 0.8 s on.
    static void StartTimers(KolviEngine::UserBehaviour* popup);
    static void StepLeft(KolviEngine::Transform* popup);
    // The popup goes; the table's count of live popups drops, not below 0.
    static void Remove(KolviEngine::UserBehaviour* popup, int32_t& liveCount);
};

// A copy of the template beside it, showing the sprite.
void AddDigitImage(KolviEngine::UI::Image* digitTemplate, KolviEngine::Sprite* sprite);
} // namespace Fishing::CatchMotions

#include "Game/Core/Common/GameLog.h"

template<class Behaviour>
sr::Ref<Behaviour> Fishing::CatchMotions::BehaviourOf(const sr::Ref<KolviEngine::GameObject>& object,
                                                      const std::string& prefab, const char* tag)
{
    if (!object)
        return nullptr;
    const sr::Ref<Behaviour> behaviour = object->GetComponent<Behaviour>();
    if (!behaviour)
    {
        GameCore::LogWithStack("The prefab " + prefab + " lacks its behaviour", tag);
        KolviEngine::Object::Destroy(object.Get());
    }
    return behaviour;
}
