// State-machine behaviours as the engine meets them: the class through the callback registry and
// the method cache, every callback form by name and parameter count with its parameter classes,
// and a script's override reached through the base's method.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Animator/Playables/StateMachineBehaviourPlayer.h"
#include "Runtime/Core/ComponentRules/ComponentRules.h"
#include "Runtime/Scripting/Behaviours/StateMachineBehaviourMethods.h"
#include "Runtime/Scripting/Behaviours/UserBehaviour.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/UserScript.h"
#include "Runtime/Scripting/UserScriptCache.h"
#include "Runtime/Core/Objects/InstanceIDMap.h"
#include "ScriptAPI/Attributes.h"
#include "ScriptAPI/EngineTestFixture.h"
#include "ScriptAPI/StateMachineBehaviour.h"

namespace StateMachineTestTypes {

using KolviEngine::Animator;
using KolviEngine::AnimatorStateInfo;
using KolviEngine::StateMachineBehaviour;

// A script's behaviour that overrides one form of two callbacks and records what reached it.
class DoorBehaviour : public StateMachineBehaviour
{
    KV_CLASS(DoorBehaviour, StateMachineBehaviour)
public:
    // Overrides the three-parameter form only. The form with the playable stays the base's empty
    // one, which the tests use to show that the two are separate.
    void OnStateEnter(Animator* animator, AnimatorStateInfo state, int32_t layer) override
    {
        // Records what arrived as text. Path 77 on layer 2 gives "enter 77 2 animator", and the
        // last word is missing when the animator is null.
        calls.push_back("enter " + std::to_string(state.m_FullPath) + " " + std::to_string(layer) +
                        (animator ? " animator" : ""));
    }
    // Here it is the long form that is overridden, so between them the two callbacks cover both
    // kinds.
    void OnStateMachineExit(Animator*, int32_t pathHash, ControllerPlayable* playable) override
    {
        calls.push_back("machine exit " + std::to_string(pathHash) + (playable ? " playable" : ""));
    }

    std::vector<std::string> calls;
};
// Registers no methods. A lookup by name on this class therefore finds the base's entry, and the
// virtual call behind it leads to the override.
KV_REFLECT(DoorBehaviour, "Tests", "DoorBehaviour", "StateMachineTests.dll") {}

// Callbacks of its own: two of the wrong shape and two long forms.
class GateBehaviour : public StateMachineBehaviour
{
    KV_CLASS(GateBehaviour, StateMachineBehaviour)
public:
    using StateMachineBehaviour::OnStateEnter;
    using StateMachineBehaviour::OnStateExit;
    using StateMachineBehaviour::OnStateMachineEnter;
    using StateMachineBehaviour::OnStateUpdate;
    // An overload with a different parameter list, not an override. The using declarations keep
    // the base's forms visible, which declarations of the same name would otherwise hide.
    void OnStateEnter(int32_t) {}
    // Has the right number of parameters but an int where the state belongs, so it passes a check
    // by count and fails one by type.
    void OnStateExit(Animator*, int32_t, int32_t) {}
    // A proper override of the long form; registered below, it should fill its slot with four
    // parameters.
    void OnStateUpdate(Animator*, AnimatorStateInfo, int32_t, ControllerPlayable*) override {}
    void OnStateMachineEnter(Animator*, int32_t, ControllerPlayable*) override {}
};
// These methods are registered on the class itself, unlike DoorBehaviour's. The casts are needed
// because each name is overloaded.
KV_REFLECT(GateBehaviour, "Tests", "GateBehaviour", "StateMachineTests.dll")
{
    b.Method<static_cast<void (Self::*)(int32_t)>(&Self::OnStateEnter)>("OnStateEnter");
    b.Method<static_cast<void (Self::*)(Animator*, int32_t, int32_t)>(&Self::OnStateExit)>("OnStateExit");
    b.Method<static_cast<void (Self::*)(Animator*, AnimatorStateInfo, int32_t, ControllerPlayable*)>(
        &Self::OnStateUpdate)>("OnStateUpdate");
    b.Method<static_cast<void (Self::*)(Animator*, int32_t, ControllerPlayable*)>(&Self::OnStateMachineEnter)>(
        "OnStateMachineEnter");
}

// Not a state machine behaviour: its like-named method is none of the animator's business.
class LeverBehaviour : public KolviEngine::UserBehaviour
{
    KV_CLASS(LeverBehaviour, KolviEngine::UserBehaviour)
public:
    // Has the same shape as GateBehaviour's rejected OnStateEnter, so only the class decides
    // whether it is reported.
    void OnStateEnter(int32_t) {}
};
KV_REFLECT(LeverBehaviour, "Tests", "LeverBehaviour", "StateMachineTests.dll")
{
    KV_M(OnStateEnter);
}

// Asks for one object used by every animator.
class SharedDoorBehaviour : public StateMachineBehaviour
{
    KV_CLASS(SharedDoorBehaviour, StateMachineBehaviour)
};
KV_REFLECT(SharedDoorBehaviour, "Tests", "SharedDoorBehaviour", "StateMachineTests.dll")
{
    // This attribute is the only difference from a plain state-machine behaviour; the copy test
    // relies on it.
    b.Attr<KolviEngine::SharedBetweenAnimatorsAttribute>();
}

} // namespace StateMachineTestTypes

namespace {

using namespace StateMachineTestTypes;
// The script value, not the engine record of the same name.
using StateMachineTestTypes::AnimatorStateInfo;
using KolviEngine::Experimental::Director::AnimatorControllerPlayable;

class StateMachineBehaviourTest : public ScriptApiTesting::EngineTest
{
};

// Classes are compared by address: the registry and the lookups by name must lead to the very
// ClassInfo objects that the C++ types use.
TEST_F(StateMachineBehaviourTest, TheEngineFindsTheClassAndTheTypesItsCallbacksTake)
{
    const AssemblyManager& manager = GetAssemblyManager();
    EXPECT_EQ(GetManagedCallbackRegistry().stateMachineBehaviour, &StateMachineBehaviour::Class());
    EXPECT_EQ(manager.FindClass("KolviEngine", "StateMachineBehaviour"), &StateMachineBehaviour::Class());
    EXPECT_EQ(manager.FindClass("KolviEngine", "Animator"), &Animator::Class());
    EXPECT_EQ(manager.FindClass("KolviEngine", "AnimatorStateInfo"), &AnimatorStateInfo::Class());
    EXPECT_EQ(manager.FindClass("KolviEngine.Experimental.Director", "AnimatorControllerPlayable"),
              &AnimatorControllerPlayable::Class());
    EXPECT_TRUE(sr::IsSubclassOf(&StateMachineBehaviour::Class(), &KolviEngine::ScriptableObject::Class()));
    // The log must not also say that the class was missing.
    EXPECT_EQ(m_Log.CountMessage("Unable to find type [KolviEngine.dll]KolviEngine.StateMachineBehaviour"), 0u);

    // The cache comes with a reference that this test gives back through Release below.
    UserScriptCache* cache = GetOrCreateUserScriptCache(&DoorBehaviour::Class(), 0);
    EXPECT_EQ(cache->scriptType, kScriptTypeScriptableObject);
    EXPECT_TRUE(cache->isStateMachineBehaviour) << "a script's behaviour is known as a state-machine behaviour";
    cache->Release();
}

// The expected signatures are built as a table and compared with what a lookup on a derived class
// finds.
TEST_F(StateMachineBehaviourTest, EachCallbackHasBothFormsByNameAndParameterCount)
{
    const sr::ClassInfo* animator = &Animator::Class();
    const sr::ClassInfo* state = &AnimatorStateInfo::Class();
    // The layer index and the path hash are both 32-bit integers, so this one class stands for
    // either.
    const sr::ClassInfo* layer = &sr::ClassOf<int32_t>();
    const sr::ClassInfo* playable = &AnimatorControllerPlayable::Class();
    const std::vector<const sr::ClassInfo*> stateForm{animator, state, layer};
    const std::vector<const sr::ClassInfo*> machineForm{animator, layer};
    struct Case
    {
        const char* name;
        std::vector<const sr::ClassInfo*> parameters;
    };
    std::vector<Case> cases;
    for (const char* name : {"OnStateEnter", "OnStateExit", "OnStateUpdate", "OnStateMove", "OnStateIK"})
        cases.push_back({name, stateForm});
    for (const char* name : {"OnStateMachineEnter", "OnStateMachineExit"})
        cases.push_back({name, machineForm});
    // The count is fixed before the loop because the body appends to the same vector. Reading the
    // size anew each time would keep the loop going forever.
    for (size_t i = 0, count = cases.size(); i < count; ++i)
    {
        // Works on a copy: the short form must stay in the table, and a reference into the vector
        // could dangle once push_back reallocates.
        Case withPlayable = cases[i];
        withPlayable.parameters.push_back(playable);
        cases.push_back(withPlayable);
    }
    // Five state forms and two machine forms make 7, and the long forms double that to 14.
    ASSERT_EQ(cases.size(), 14u);
    for (const Case& c : cases)
    {
        const int32_t count = int32_t(c.parameters.size());
        // The label holds the name and the parameter count, such as "OnStateEnter/4", because both
        // forms share a name.
        SCOPED_TRACE(std::string(c.name) + "/" + std::to_string(count));
        const sr::MethodInfo* method = sr::FindMethod(&DoorBehaviour::Class(), c.name, count, sr::kFindSkipStatic);
        ASSERT_NE(method, nullptr);
        // The lookup starts at DoorBehaviour but ends at the base, even for the two callbacks it
        // overrides, since it registers none itself.
        EXPECT_EQ(method->owner, &StateMachineBehaviour::Class());
        EXPECT_TRUE(method->flags & sr::kMethodVirtual) << "a script overrides it";
        for (int32_t p = 0; p < count; ++p)
            EXPECT_EQ(method->params[size_t(p)].cls, c.parameters[size_t(p)]) << "parameter " << p;
        EXPECT_TRUE(CheckMethodParameters(*method, DoorBehaviour::Class(), c.parameters.data(), count, 0))
            << "the parameter check the animator registers accepts it";
    }
}

// Invokes registered methods the way a caller knowing only the name and the argument count would,
// and checks which calls reach the script's overrides.
TEST_F(StateMachineBehaviourTest, TheCallbackFoundByNameRunsTheScriptsOverrideOrNothing)
{
    const sr::Ref<DoorBehaviour> door = sr::New<DoorBehaviour>();
    const sr::Ref<Animator> animator = sr::New<Animator>();
    const sr::Ref<AnimatorControllerPlayable> playable = sr::New<AnimatorControllerPlayable>(false);
    AnimatorStateInfo state;
    state.m_FullPath = 77;
    // Used as the layer in the state calls and as the path hash in the machine calls, hence the 2
    // in both expected records.
    int32_t layer = 2;
    // Objects go as themselves, values by their address.
    void* animatorArgument = animator.Get();
    void* playableArgument = playable.Get();

    // The number of arguments selects the form: three for OnStateEnter finds the short one, four
    // the one with the playable. An exception thrown by the callback comes back through the last
    // parameter.
    auto call = [&](const char* name, std::vector<void*> arguments) {
        const sr::MethodInfo* method =
            sr::FindMethod(&DoorBehaviour::Class(), name, int32_t(arguments.size()), sr::kFindSkipStatic);
        // A failed ASSERT leaves only this lambda, not the whole test, but it does prevent the
        // null method from being invoked.
        ASSERT_NE(method, nullptr) << name;
        sr::Object* exception = nullptr;
        method->invoke(method, door.Get(), arguments.data(), &exception);
        EXPECT_EQ(exception, nullptr) << name;
    };
    // Of the five calls only this one and the three-argument OnStateMachineExit have an override.
    // The other three run the base's empty bodies and leave no record.
    call("OnStateEnter", {animatorArgument, &state, &layer});
    call("OnStateEnter", {animatorArgument, &state, &layer, playableArgument});
    call("OnStateMachineExit", {animatorArgument, &layer, playableArgument});
    call("OnStateMachineExit", {animatorArgument, &layer});
    call("OnStateIK", {animatorArgument, &state, &layer});
    // Comparing the whole vector checks the order and the absence of extra calls as well as the
    // texts.
    EXPECT_EQ(door->calls, (std::vector<std::string>{"enter 77 2 animator", "machine exit 2 playable"}))
        << "the forms not overridden do nothing";
}

// Builds method caches for three classes and checks which method, if any, each callback slot
// received, then which rejections were logged.
TEST_F(StateMachineBehaviourTest, TheSevenSlotsHoldCallbacksOfEitherFormAndRejectOtherShapes)
{
    RegisterStateMachineBehaviourMethods();
    // Clears messages from set-up and registration, so the total at the end covers only the
    // building of the three caches.
    m_Log.Clear();
    UserScriptCache* door = BuildUserScriptCache("door", &DoorBehaviour::Class(), 0);
    UserScriptCache* gate = BuildUserScriptCache("gate", &GateBehaviour::Class(), 0);
    UserScriptCache* lever = BuildUserScriptCache("lever", &LeverBehaviour::Class(), 0);
    const struct
    {
        const char* what;
        UserScriptCache* cache;
        // Slots are counted from OnStateEnter: 1 is exit, 2 update, 3 move, 4 IK, 5 machine enter
        // and 6 machine exit.
        int32_t slot;
        int32_t parameters; // -1: the slot is empty
    } cases[] = {
        {"enter", door, kScriptMethodOnStateEnter, 3},
        {"exit", door, kScriptMethodOnStateEnter + 1, 3},
        {"update", door, kScriptMethodOnStateEnter + 2, 3},
        {"move", door, kScriptMethodOnStateEnter + 3, 3},
        {"IK", door, kScriptMethodOnStateEnter + 4, 3},
        {"machine enter", door, kScriptMethodOnStateEnter + 5, 2},
        {"machine exit", door, kScriptMethodOnStateEnter + 6, 2},
        {"one int parameter", gate, kScriptMethodOnStateEnter, -1},
        {"an int for the state", gate, kScriptMethodOnStateEnter + 1, -1},
        {"the long state form", gate, kScriptMethodOnStateEnter + 2, 4},
        {"the base's form", gate, kScriptMethodOnStateEnter + 3, 3},
        {"the long machine form", gate, kScriptMethodOnStateEnter + 5, 3},
        {"not a state machine behaviour", lever, kScriptMethodOnStateEnter, -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const sr::MethodInfo* method = c.cache->methods.at(size_t(c.slot));
        // A negative count marks a slot that must stay empty; continue skips the checks that need
        // a method.
        if (c.parameters < 0)
        {
            EXPECT_EQ(method, nullptr);
            continue;
        }
        ASSERT_NE(method, nullptr);
        // The count tells the forms apart only within one callback: 3 is the short state form but
        // the long machine form, which takes the animator, the hash and the playable.
        EXPECT_EQ(method->ParameterCount(), c.parameters);
    }
    // The long form must come from GateBehaviour's own registration, not from the base's method of
    // the same name and count.
    EXPECT_EQ(gate->methods.at(size_t(kScriptMethodOnStateEnter + 2))->owner, &GateBehaviour::Class());
    // The one-parameter OnStateEnter is rejected by its count, and exactly one message must say
    // so.
    EXPECT_EQ(m_Log.CountMessage("Script error (GateBehaviour): OnStateEnter.\nThe function must have exactly 3 "
                                 "parameters.\nThe function will be ignored."),
              1u);
    size_t typeErrors = 0;
    // Searching backwards from position 0 can match only at the start, so this compares a prefix
    // and leaves the rest of the message open.
    for (const CapturedLogMessage& message : m_Log.GetMessages())
        if (message.message.rfind("Script error(GateBehaviour): OnStateExit.\nThe function parameters have to be "
                                  "of type: Animator and AnimatorStateInfo and ",
                                  0) == 0)
            ++typeErrors;
    EXPECT_EQ(typeErrors, 1u);
    // One count error and one type error make up the whole log. A third message would mean that
    // LeverBehaviour had been checked too.
    EXPECT_EQ(m_Log.GetMessages().size(), 2u) << "the other behaviour's like-named method is not reported";
    // Each cache built above is released exactly once, after its last use.
    door->Release();
    gate->Release();
    lever->Release();
}

// One state of layer 2 with the door's behaviour attached.
struct DoorController : IStateMachineBehaviourSender
{
    bool HasController() const override { return true; }
    bool HasStateMachineBehaviours() const override { return true; }
    // Returns the address of its own member, as the description getter does, so the controller
    // must outlive whoever uses these pointers. In the test it is declared before the player and
    // is therefore destroyed after it.
    const dynamic_array<BehaviourReference>* GetStateMachineBehaviours() const override { return &references; }
    const StateMachineBehaviourVectorDescription* GetStateMachineBehaviourDescription() const override
    {
        return &description;
    }
    dynamic_array<BehaviourReference> references{kMemDynamicArray};
    StateMachineBehaviourVectorDescription description;
};

// Follows one state message from the player, through the controller's tables and the script calls,
// to the override in the script object.
TEST_F(StateMachineBehaviourTest, TheAnimatorsMessageReachesTheScriptsOverrideThroughItsSlot)
{
    RegisterStateMachineBehaviourMethods();
    auto& behaviour = *CreateObject<UserBehaviour>(kMemBaseObject);
    behaviour.Reset();
    // The class is set before the instance is fetched, and that class is what makes the unchecked
    // cast to DoorBehaviour below valid.
    behaviour.SetClass(&DoorBehaviour::Class());
    behaviour.SetEnabled(true);
    auto* door = static_cast<DoorBehaviour*>(static_cast<sr::Object*>(behaviour.GetInstance()));
    ASSERT_NE(door, nullptr);
    const sr::Ref<Animator> animator = sr::New<Animator>();

    DoorController controller;
    controller.references.push_back({behaviour.GetInstanceID()});
    // The key is state path 77 on layer 2. Its range {0, 1} selects the single entry of the index
    // list, and that entry, 0, leads to the first reference, the door's behaviour.
    controller.description.m_StateMachineBehaviourRanges.entries = {{{77, 2}, {0, 1}}};
    controller.description.m_StateMachineBehaviourIndices.push_back(0);
    StateMachineBehaviourPlayer player(controller);
    // Connects the player to the script side; the calls object is the same one the copy test uses
    // directly.
    player.SetCalls(&GetScriptStateMachineBehaviourCalls());
    player.Bind(reinterpret_cast<ScriptingObjectPtr>(animator.Get()), 0, nullptr);
    ::AnimatorStateInfo state;
    // Path and layer must match the key in the controller's table. This is the engine's record,
    // yet the override receives the script value with the same path.
    state.m_FullPath = 77;
    // True means that the message was delivered; the record below shows that it arrived once, with
    // the path, layer and animator intact.
    EXPECT_TRUE(player.SendStateMessage(state, 2, 1));
    EXPECT_EQ(door->calls, (std::vector<std::string>{"enter 77 2 animator"}));
    // Disabled, it hears nothing.
    behaviour.SetEnabled(false);
    // The tables are unchanged, so the false result comes from the disabled behaviour alone. The
    // record count staying at 1 confirms that no callback ran.
    EXPECT_FALSE(player.SendStateMessage(state, 2, 1));
    EXPECT_EQ(door->calls.size(), 1u);
    // The door pointer was taken from this behaviour's instance, so it is not used after this
    // line.
    DestroyObjectChecked(&behaviour);
}


// A behaviour of a shared class is the animator's as it is; any other is copied, hidden and
// never saved, and only the copy is destroyed when the animator lets it go.
// Copies are made through the object model's factory, which knows the behaviour class.
class StateMachineBehaviourCopyTest : public ScriptApiTesting::EngineTest
{
protected:
    // Supplies its own class registration and names the test assembly that the behaviour classes
    // are registered under.
    StateMachineBehaviourCopyTest() : EngineTest(&RegisterClasses, {"StateMachineTests.dll"}) {}
    static void RegisterClasses(ClassRegistry& registry)
    {
        RegisterScriptingClasses(registry);
        RegisterUserBehaviourClass(registry);
    }
};

// Acquires and releases behaviours as an animator would, and checks by instance identifier which
// were copied and which were passed through.
TEST_F(StateMachineBehaviourCopyTest, AnimatorsShareOnlyBehavioursWhoseClassAsksForIt)
{
    IStateMachineBehaviourCalls& calls = GetScriptStateMachineBehaviourCalls();
    // As loaded: the behaviour's script asset names its class, so a copy binds it too.
    auto makeBehaviour = [](const sr::ClassInfo* cls) -> UserBehaviour& {
        // Makes an enabled behaviour with the given script class, or with no script when the class
        // is null. The caller owns the object and destroys it at the end of the test.
        auto& behaviour = *CreateObject<UserBehaviour>(kMemBaseObject);
        behaviour.Reset();
        if (cls)
            behaviour.SetScript(PPtr<UserScript>(CreateUserScriptForClass(*cls)));
        behaviour.SetEnabled(true);
        return behaviour;
    };
    UserBehaviour& door = makeBehaviour(&DoorBehaviour::Class());
    UserBehaviour& shared = makeBehaviour(&SharedDoorBehaviour::Class());
    UserBehaviour& unscripted = makeBehaviour(nullptr);

    // A non-shared class must yield a new object, recognisable by an identifier that is neither 0
    // nor the original's.
    const int32_t copyID = calls.AcquireAnimatorBehaviour(door.GetInstanceID());
    ASSERT_NE(copyID, 0);
    EXPECT_NE(copyID, door.GetInstanceID());
    auto* copy = dynamic_cast<UserBehaviour*>(LookUpLiveObject(copyID));
    ASSERT_NE(copy, nullptr);
    // The copy has the same script class, but the instance check below shows that it has a script
    // object of its own, so what one animator's copy records does not appear in another's.
    EXPECT_EQ(copy->GetScriptClass(), &DoorBehaviour::Class());
    EXPECT_EQ(copy->GetHideFlags(), 61u);
    EXPECT_NE(copy->GetInstance(), door.GetInstance());
    // The flags are put on the copy only; the original must keep its own at 0.
    EXPECT_EQ(door.GetHideFlags(), 0u);

    // Four identifiers that must come back unchanged: two live behaviours that are not copied,
    // zero, and one that belongs to no object.
    struct Case
    {
        int32_t id;
        const char* what;
    } const keptAsTheyAre[] = {
        {shared.GetInstanceID(), "shared class"},
        {unscripted.GetInstanceID(), "no script class"},
        {0, "no behaviour"},
        {987654, "missing behaviour"},
    };
    for (const Case& c : keptAsTheyAre)
    {
        EXPECT_EQ(calls.AcquireAnimatorBehaviour(c.id), c.id) << c.what;
        // Releasing an identifier that was passed through must destroy nothing, and must also cope
        // with zero and with a missing object.
        calls.ReleaseAnimatorBehaviour(c.id);
    }
    // Looking the identifiers up again shows that both objects outlived the release.
    EXPECT_EQ(LookUpLiveObject(shared.GetInstanceID()), &shared);
    EXPECT_EQ(LookUpLiveObject(unscripted.GetInstanceID()), &unscripted);

    // Releasing the copy destroys it, so the copy pointer is invalid from here on, while the
    // original it was made from stays alive.
    calls.ReleaseAnimatorBehaviour(copyID);
    EXPECT_EQ(LookUpLiveObject(copyID), nullptr);
    EXPECT_EQ(LookUpLiveObject(door.GetInstanceID()), &door);
    // The three originals still belong to the test, since acquiring and releasing never took them
    // over.
    DestroyObjectChecked(&door);
    DestroyObjectChecked(&shared);
    DestroyObjectChecked(&unscripted);
}
} // namespace
