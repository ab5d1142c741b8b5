/*
 * Gives Bullet's contacts the friction and restitution of the kit's materials through three global
 * function pointers, which therefore act on every Bullet world in the process. The per-object
 * functions read the values and modes that RigidActor::refreshMaterialCopy put on the collision
 * objects. The per-point function reads the materials of the two shapes that touched and
 * overwrites those results, which is needed where one object carries several materials.
 */
#include "Host/PhysicsKit/MaterialCombine.h"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletCollision/CollisionShapes/btCollisionShape.h>

#include "Host/PhysicsKit/BulletConvert.h"
#include "Host/PhysicsKit/Material.h"
#include "Host/PhysicsKit/Shape.h"

namespace physicskit
{
namespace
{
// The kit shape behind the side of a contact: the shape Bullet collided (a compound's child or a
// separate object's own shape) carries it. Objects made outside the kit carry none.
const Shape* KitShapeOf(const btCollisionObjectWrapper* wrapper)
{
    return static_cast<const Shape*>(wrapper->getCollisionShape()->getUserPointer());
}

bool IsKitActor(const btCollisionObject* object)
{
    return object->getUserIndex() == kBulletActorObject;
}

// Objects that are not the kit's keep Bullet's own rules.
btScalar CombineFriction(const btCollisionObject* a, const btCollisionObject* b)
{
    // One foreign object is enough to fall back, because its user index 2 need not hold a combine
    // mode.
    if (!IsKitActor(a) || !IsKitActor(b))
        return btManifoldResult::calculateCombinedFriction(a, b);
    return CombineMaterialValues(a->getFriction(), CombineMode(a->getUserIndex2()), b->getFriction(),
                                 CombineMode(b->getUserIndex2()));
}

btScalar CombineRestitution(const btCollisionObject* a, const btCollisionObject* b)
{
    if (!IsKitActor(a) || !IsKitActor(b))
        return btManifoldResult::calculateCombinedRestitution(a, b);
    return CombineMaterialValues(a->getRestitution(), CombineMode(a->getUserIndex3()), b->getRestitution(),
                                 CombineMode(b->getUserIndex3()));
}

// Bullet calls this for a new point when either object has the custom material flag, after it has
// filled in the per-object values. For a compound the wrapper holds the child that was hit, so the
// child's own material counts. Without a kit shape on both sides the values stay as they were.
bool CombineContactMaterials(btManifoldPoint& point, const btCollisionObjectWrapper* wrapper0, int, int,
                             const btCollisionObjectWrapper* wrapper1, int, int)
{
    const Shape* shape0 = KitShapeOf(wrapper0);
    const Shape* shape1 = KitShapeOf(wrapper1);
    if (!shape0 || !shape1)
        return false;
    const Material& a = *shape0->getMaterial();
    const Material& b = *shape1->getMaterial();
    point.m_combinedFriction = CombineMaterialValues(a.getDynamicFriction(), a.getFrictionCombineMode(),
                                                     b.getDynamicFriction(), b.getFrictionCombineMode());
    point.m_combinedRestitution = CombineMaterialValues(a.getRestitution(), a.getRestitutionCombineMode(),
                                                        b.getRestitution(), b.getRestitutionCombineMode());
    return true;
}
} // namespace

void InstallMaterialCombine()
{
    gContactAddedCallback = &CombineContactMaterials;
    gCalculateCombinedFrictionCallback = &CombineFriction;
    gCalculateCombinedRestitutionCallback = &CombineRestitution;
}

void RemoveMaterialCombine()
{
    // Bullet tests the contact-added pointer for null before use but calls the two combine
    // pointers unchecked, so those go back to its own functions.
    gContactAddedCallback = nullptr;
    gCalculateCombinedFrictionCallback = &btManifoldResult::calculateCombinedFriction;
    gCalculateCombinedRestitutionCallback = &btManifoldResult::calculateCombinedRestitution;
}
} // namespace physicskit
