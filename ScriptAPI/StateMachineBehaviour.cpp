// The registration of the controller playable that state-machine behaviours' callbacks take.
#include "ScriptAPI/StateMachineBehaviour.h"

#include "Host/ScriptRuntime/Core/Reflect.h"

namespace KolviEngine {

namespace Experimental::Director {
// The empty body registers the class alone; it adds no fields or methods to Playable.
KV_REFLECT(AnimatorControllerPlayable, "KolviEngine.Experimental.Director", "AnimatorControllerPlayable",
           kEngineAssembly)
{
}
} // namespace Experimental::Director

namespace StateMachineCallbackForms {
using Behaviour = StateMachineBehaviour;
using Playable = Behaviour::ControllerPlayable;
using State = void (Behaviour::*)(Animator*, AnimatorStateInfo, int32_t);
using StateWithPlayable = void (Behaviour::*)(Animator*, AnimatorStateInfo, int32_t, Playable*);
using Machine = void (Behaviour::*)(Animator*, int32_t);
using MachineWithPlayable = void (Behaviour::*)(Animator*, int32_t, Playable*);
} // namespace StateMachineCallbackForms

// Both forms of each callback under its one name, overridable.
#define KV_CALLBACK_FORMS(name, Form, FormWithPlayable)                                                           \
    b.Method<static_cast<StateMachineCallbackForms::Form>(&Self::name)>(#name).Virtual();                        \
    b.Method<static_cast<StateMachineCallbackForms::FormWithPlayable>(&Self::name)>(#name).Virtual()
// Each callback name has two overloads, so its address alone is ambiguous. The cast to a
// member-pointer alias picks one, and a callback whose parameters fit neither alias does not
// compile.
#define KV_STATE_CALLBACK(name) KV_CALLBACK_FORMS(name, State, StateWithPlayable)
// Takes the path hash where the state callbacks take a state and a layer.
#define KV_MACHINE_CALLBACK(name) KV_CALLBACK_FORMS(name, Machine, MachineWithPlayable)

// Seven lines register fourteen methods: five state callbacks and two machine callbacks, each in
// two forms. A callback added to the header needs a line here to be found by name.
KV_REFLECT(StateMachineBehaviour, "KolviEngine", "StateMachineBehaviour", kEngineAssembly)
{
    KV_STATE_CALLBACK(OnStateEnter);
    KV_STATE_CALLBACK(OnStateExit);
    KV_STATE_CALLBACK(OnStateUpdate);
    KV_STATE_CALLBACK(OnStateMove);
    KV_STATE_CALLBACK(OnStateIK);
    KV_MACHINE_CALLBACK(OnStateMachineEnter);
    KV_MACHINE_CALLBACK(OnStateMachineExit);
}

#undef KV_STATE_CALLBACK
#undef KV_MACHINE_CALLBACK
#undef KV_CALLBACK_FORMS

} // namespace KolviEngine
