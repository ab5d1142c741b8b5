/*
 * Ties the 2D physics to the engine's start-up and shutdown. One entry registers the classes with
 * their callbacks, another puts the initialise and cleanup functions on the engine's module lists.
 * Initialising creates the single manager, then publishes it to the rest of the engine through the
 * IPhysics2D interface and a converter for contact records; cleanup withdraws both before it
 * deletes the manager. The pointer to the manager is the state they share, and its being null or
 * not makes repeated calls harmless.
 */
#include "Runtime/Physics2D/Physics2DModule.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Physics2D/AreaEffector2D.h"
#include "Runtime/Physics2D/Bindings/Collision2DObjects.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/BuoyancyEffector2D.h"
#include "Runtime/Physics2D/CircleCollider2D.h"
#include "Runtime/Physics2D/ConstantForce2D.h"
#include "Runtime/Physics2D/DistanceJoint2D.h"
#include "Runtime/Physics2D/EdgeCollider2D.h"
#include "Runtime/Physics2D/Effector2D.h"
#include "Runtime/Physics2D/FixedJoint2D.h"
#include "Runtime/Physics2D/FrictionJoint2D.h"
#include "Runtime/Physics2D/HingeJoint2D.h"
#include "Runtime/Physics2D/Joint2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/PhysicsMaterial2D.h"
#include "Runtime/Physics2D/PlatformEffector2D.h"
#include "Runtime/Physics2D/PointEffector2D.h"
#include "Runtime/Physics2D/PolygonCollider2D.h"
#include "Runtime/Physics2D/RelativeJoint2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Physics2D/SliderJoint2D.h"
#include "Runtime/Physics2D/SpringJoint2D.h"
#include "Runtime/Physics2D/SurfaceEffector2D.h"
#include "Runtime/Physics2D/TargetJoint2D.h"
#include "Runtime/Physics2D/WheelJoint2D.h"
#include "Runtime/Player/Modules/RuntimeModuleCallbacks.h"
#include "Runtime/Scripting/Behaviours/UserBehaviour.h"
#include "ScriptAPI/Collisions.h"

namespace
{
// Owned here: set by InitializePhysics2DModule, deleted and cleared by CleanupPhysics2DModule.
// Null means the module is not running.
Physics2DManager* g_Manager = nullptr;
} // namespace

// Registers in the order written, with the general classes ahead of their kinds: Collider2D before
// the shapes, Joint2D before the joints, Effector2D before the effectors. A new class belongs
// behind the one it builds on. Classes with no function given have no set-up of their own here.
void RegisterPhysics2DClasses(ClassRegistry& registry)
{
    // The one class here that also passes a cleanup function; the null fills the callback between
    // the two.
    RegisterClassCallbacksOf<Physics2DSettings>(registry, &Physics2DSettings::InitializeClass, nullptr,
                                                &Physics2DSettings::CleanupClass);
    RegisterClassCallbacksOf<Rigidbody2D>(registry, &Rigidbody2D::InitializeClass);
    RegisterClassCallbacksOf<PhysicsMaterial2D>(registry);
    RegisterClassCallbacksOf<Collider2D>(registry, &Collider2D::InitializeClass);
    RegisterClassCallbacksOf<CircleCollider2D>(registry);
    RegisterClassCallbacksOf<BoxCollider2D>(registry);
    RegisterClassCallbacksOf<EdgeCollider2D>(registry, &EdgeCollider2D::InitializeClass);
    RegisterClassCallbacksOf<PolygonCollider2D>(registry, &PolygonCollider2D::InitializeClass);
    RegisterClassCallbacksOf<Joint2D>(registry, &Joint2D::InitializeClass);
    RegisterClassCallbacksOf<AnchoredJoint2D>(registry);
    RegisterClassCallbacksOf<HingeJoint2D>(registry);
    RegisterClassCallbacksOf<SliderJoint2D>(registry);
    RegisterClassCallbacksOf<WheelJoint2D>(registry);
    RegisterClassCallbacksOf<FixedJoint2D>(registry);
    RegisterClassCallbacksOf<DistanceJoint2D>(registry);
    RegisterClassCallbacksOf<SpringJoint2D>(registry);
    RegisterClassCallbacksOf<FrictionJoint2D>(registry);
    RegisterClassCallbacksOf<RelativeJoint2D>(registry);
    RegisterClassCallbacksOf<TargetJoint2D>(registry);
    RegisterClassCallbacksOf<PhysicsUpdateBehaviour2D>(registry);
    RegisterClassCallbacksOf<ConstantForce2D>(registry);
    RegisterClassCallbacksOf<Effector2D>(registry);
    RegisterClassCallbacksOf<AreaEffector2D>(registry, &AreaEffector2D::InitializeClass);
    RegisterClassCallbacksOf<PointEffector2D>(registry);
    RegisterClassCallbacksOf<PlatformEffector2D>(registry, &PlatformEffector2D::InitializeClass);
    RegisterClassCallbacksOf<SurfaceEffector2D>(registry);
    RegisterClassCallbacksOf<BuoyancyEffector2D>(registry);
}

// Creates nothing by itself: the manager comes into being when the engine runs the initialise
// list.
void RegisterPhysics2DModule(RuntimeModuleCallbacks& callbacks)
{
    callbacks.initialize.Register(&InitializePhysics2DModule);
    callbacks.cleanup.Register(&CleanupPhysics2DModule);
}

void InitializePhysics2DModule()
{
    // A second call keeps the running manager, with its lists of linked bodies, instead of leaking
    // it.
    if (g_Manager)
        return;
    g_Manager = KV_NEW(Physics2DManager, kMemPhysics2D);
    // Published once construction is complete, so users of the interface get a whole manager.
    SetIPhysics2D(g_Manager);
    // Lets code that knows only the contact record obtain the script object for it. The lambda
    // captures nothing, so it holds no pointer to the manager.
    SetCollision2DConverter([](const ContactRecord2D& record) -> sr::Object* { return CreateCollision2DObject(record); });
}

void CleanupPhysics2DModule()
{
    // Covers a cleanup without a start as well as a second cleanup.
    if (!g_Manager)
        return;
    // Both hooks go before the delete, so that no caller can reach the manager through them while
    // it is being destroyed.
    SetIPhysics2D(nullptr);
    SetCollision2DConverter(nullptr);
    // The memory label has to be the one given to KV_NEW.
    KV_DELETE(g_Manager, kMemPhysics2D);
    // Makes GetPhysics2DManager answer null from here on and lets a later initialise create a new
    // manager.
    g_Manager = nullptr;
}

Physics2DManager* GetPhysics2DManager()
{
    return g_Manager;
}
