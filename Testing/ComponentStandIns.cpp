#include "Testing/ComponentStandIns.h"

#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/SphereCollider.h"

// The in-between bases Renderer, AudioBehaviour and AudioFilter get no call of their own here;
// only the classes derived from them do.
void RegisterComponentStandIns(ClassRegistry& registry)
{
    RegisterClassCallbacksOf<StandIn::MeshRenderer>(registry);
    RegisterClassCallbacksOf<StandIn::MeshFilter>(registry);
    RegisterClassCallbacksOf<StandIn::TextMesh>(registry);
    RegisterClassCallbacksOf<Rigidbody>(registry);
    RegisterClassCallbacksOf<BoxCollider>(registry);
    RegisterClassCallbacksOf<SphereCollider>(registry);
    RegisterClassCallbacksOf<StandIn::Camera>(registry);
    RegisterClassCallbacksOf<StandIn::AudioListener>(registry);
    RegisterClassCallbacksOf<StandIn::AudioSource>(registry);
    RegisterClassCallbacksOf<StandIn::AudioLowPassFilter>(registry);
}
