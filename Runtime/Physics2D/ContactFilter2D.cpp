/*
 * Decides for one fixture pair whether it may collide. The tests run in a fixed order and the
 * first that applies settles the answer.
 */
#include "Runtime/Physics2D/ContactFilter2D.h"

#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Effector2D.h"
#include "Runtime/Physics2D/Physics2DSettings.h"

bool ContactFilter2D::ShouldCollide(const Box2DLayer::FilterPair& pair)
{
    // A sensor on either side lets a pair of non-dynamic bodies through to the later tests.
    if (!pair.dynamicA && !pair.dynamicB && !pair.sensorA && !pair.sensorB)
        return false;
    if (!pair.colliderA->GetEnabled() || !pair.colliderB->GetEnabled())
        return false;
    // An effector's mask stands in for the layer matrix.
    if (Effector2D::UsesColliderMask(*pair.colliderA) || Effector2D::UsesColliderMask(*pair.colliderB))
        return Effector2D::ShouldCollide(*pair.colliderA, *pair.colliderB);
    // Without settings there is no matrix to consult, and every layer pair collides.
    const Physics2DSettings* settings = GetPhysics2DSettings();
    return !settings || !settings->GetIgnoreLayerCollision(int32_t(pair.colliderA->GetGameObject().GetLayer()),
                                                           int32_t(pair.colliderB->GetGameObject().GetLayer()));
}
