#pragma once
// Stand-ins for engine components whose own code lives in modules above this library, under
// their class-table identifiers, so that the component rules (requirements, conflicts, several
// per game object) can be exercised on real class relations below those modules. They carry no data and do nothing. The physics
// module sits beneath this library, so its own rigid body and box and sphere colliders are registered beside them; the text
// mesh stays a stand-in, as the real one needs the rendering library's mesh renderer.
#include "Runtime/Core/Behaviours/Behaviour.h"
#include "Runtime/Core/GameObjects/Component.h"
#include "Runtime/Physics/Collider.h"

class ClassRegistry;

namespace StandIn
{
// One stand-in class that carries nothing; the extra members complete its base's interface.
#define KV_STAND_IN(ClassName, BaseName, ...)                                                                     \
    class ClassName : public BaseName                                                                             \
    {                                                                                                             \
        KV_DECLARE_OBJECT_CLASS(ClassName, BaseName)                                                              \
    public:                                                                                                       \
        ClassName(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}                             \
                                                                                                                  \
    protected:                                                                                                    \
        ~ClassName() override = default;                                                                          \
        __VA_ARGS__                                                                                               \
    };
#define KV_COMPONENT_STAND_IN(ClassName, BaseName) KV_STAND_IN(ClassName, BaseName)
// Behaviours that join no update list.
#define KV_BEHAVIOUR_STAND_IN(ClassName, BaseName)                                                                \
    KV_STAND_IN(ClassName, BaseName, void AddToManager() override {} void RemoveFromManager() override {})

KV_COMPONENT_STAND_IN(Renderer, Kolvi::Component)
KV_COMPONENT_STAND_IN(MeshRenderer, Renderer)
KV_COMPONENT_STAND_IN(MeshFilter, Kolvi::Component)
KV_COMPONENT_STAND_IN(TextMesh, Kolvi::Component)

KV_BEHAVIOUR_STAND_IN(Camera, Behaviour)
KV_BEHAVIOUR_STAND_IN(AudioBehaviour, Behaviour)
KV_BEHAVIOUR_STAND_IN(AudioListener, AudioBehaviour)
KV_BEHAVIOUR_STAND_IN(AudioSource, AudioBehaviour)
KV_BEHAVIOUR_STAND_IN(AudioFilter, Behaviour)
KV_BEHAVIOUR_STAND_IN(AudioLowPassFilter, AudioFilter)
#undef KV_COMPONENT_STAND_IN
#undef KV_BEHAVIOUR_STAND_IN
#undef KV_STAND_IN
} // namespace StandIn

void RegisterComponentStandIns(ClassRegistry& registry);
