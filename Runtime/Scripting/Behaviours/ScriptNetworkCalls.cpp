/*
 * Runs script methods for arriving network calls and for finished cloud requests. A remote call
 * goes from component to script, to its instance, to the method with that name, which must carry
 * the RPC attribute; resolved methods are kept per script class, misses included. The arguments
 * are then read from the bit stream, or taken from a prepared list, into one ScriptingInvocation,
 * and a returned enumerator goes on as a coroutine. Struct arguments are passed by address and
 * arrays through the autorelease pool, so their storage and the pool must last until the
 * invocation has run.
 */
#include "Runtime/Scripting/Behaviours/ScriptNetworkCalls.h"

#include <array>
#include <cstring>
#include <new>
#include <optional>
#include <type_traits>

#include "Host/NetKit/BitStream.h"
#include "Host/ScriptRuntime/Core/Array.h"
#include "Host/ScriptRuntime/Core/GCHandle.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Queries/GameObjectQueries.h"
#include "Runtime/Network/CloudWebServices.h"
#include "Runtime/Network/NetStatePacker.h"
#include "Runtime/Network/NetworkScriptCalls.h"
#include "Runtime/Scripting/Behaviours/UserBehaviour.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/UserScriptCache.h"
#include "ScriptAPI/Attributes.h"
#include "ScriptAPI/ScriptTypes.h"

namespace {

// Callers test the result for null, which stands for a component that is not a script behaviour.
UserBehaviour* AsScript(Kolvi::Component& component)
{
    return static_cast<UserBehaviour*>(AsUserBehaviour(&component));
}

// The kind of a plain value of the class or kind; unsupported for anything else.
RPCParameterType PlainTypeOf(const sr::ClassInfo* cls, sr::TypeKind kind)
{
    switch (kind)
    {
    case sr::TypeKind::Boolean:
        return RPCParameterType::kBool;
    case sr::TypeKind::U1:
        return RPCParameterType::kByte;
    case sr::TypeKind::I4:
        return RPCParameterType::kInt;
    case sr::TypeKind::R4:
        return RPCParameterType::kFloat;
    case sr::TypeKind::String:
        return RPCParameterType::kString;
    // Value types all share one kind, so they are told apart by class identity. A struct declared
    // by a script matches none of the five and is unsupported.
    case sr::TypeKind::ValueType:
        if (cls == &sr::ClassOf<KolviEngine::NetworkPlayer>())
            return RPCParameterType::kNetworkPlayer;
        if (cls == &sr::ClassOf<KolviEngine::NetworkViewID>())
            return RPCParameterType::kViewID;
        if (cls == &sr::ClassOf<KolviEngine::Vector3>())
            return RPCParameterType::kVector3;
        if (cls == &sr::ClassOf<KolviEngine::Quaternion>())
            return RPCParameterType::kQuaternion;
        if (cls == &sr::ClassOf<KolviEngine::NetworkMessageInfo>())
            return RPCParameterType::kMessageInfo;
        return RPCParameterType::kUnsupported;
    default:
        return RPCParameterType::kUnsupported;
    }
}

// Maps one declared parameter to its network kind. An int gives {kInt}, an int[] gives {kArray,
// kInt}, and a ref int or a string[] gives the default parameter, which no record fits.
RPCParameter ParameterOf(const sr::TypeRef& type)
{
    if (type.byRef)
        return {};
    if (type.kind != sr::TypeKind::SzArray)
        return {PlainTypeOf(type.cls, type.kind)};
    // The array's own class only leads to its element class; without one the element counts as
    // unsupported and the parameter is refused.
    const sr::ClassInfo* element = type.cls ? type.cls->element : nullptr;
    const RPCParameterType elementType = element ? PlainTypeOf(element, element->kind) : RPCParameterType::kUnsupported;
    // Raw element bytes mean something only for plain data.
    if (GetRPCArrayElementSize(elementType) == 0 || elementType == RPCParameterType::kString)
        return {};
    return {RPCParameterType::kArray, elementType};
}

// A kind without a case of its own falls to Quaternion, so this function cannot report an
// unsuitable element. The decoding path relies on ParameterOf having turned down strings and kinds
// with an element size of 0.
const sr::ClassInfo& ArrayElementClass(RPCParameterType elementType)
{
    switch (elementType)
    {
    case RPCParameterType::kBool:
        return sr::ClassOf<bool>();
    case RPCParameterType::kByte:
        return sr::ClassOf<uint8_t>();
    case RPCParameterType::kInt:
        return sr::ClassOf<int32_t>();
    case RPCParameterType::kFloat:
        return sr::ClassOf<float>();
    case RPCParameterType::kNetworkPlayer:
        return sr::ClassOf<KolviEngine::NetworkPlayer>();
    case RPCParameterType::kViewID:
        return sr::ClassOf<KolviEngine::NetworkViewID>();
    case RPCParameterType::kVector3:
        return sr::ClassOf<KolviEngine::Vector3>();
    default:
        return sr::ClassOf<KolviEngine::Quaternion>();
    }
}

// The received elements' bytes are copied straight into a script array of these types.
static_assert(sizeof(bool) == 1 && sizeof(KolviEngine::NetworkPlayer) == 4 && sizeof(KolviEngine::NetworkViewID) == 12 &&
              sizeof(KolviEngine::Vector3) == 12 && sizeof(KolviEngine::Quaternion) == 16);

// The fields go in by position: level prefix, id, then the type widened to 32 bits.
KolviEngine::NetworkViewID ScriptViewID(const NetworkViewID& viewID)
{
    return {viewID.levelPrefix, viewID.id, int32_t(viewID.type)};
}

// Converts the engine's record into the struct a script method receives. It is built from the
// call's own record and not from the parameter data, so both calling paths and the view
// serialization share it.
KolviEngine::NetworkMessageInfo ScriptMessageInfo(const NetworkMessageInfoRecord& info)
{
    KolviEngine::NetworkMessageInfo scriptInfo;
    scriptInfo.m_TimeStamp = info.timestamp;
    scriptInfo.m_Sender.index = info.sender;
    scriptInfo.m_ViewID = ScriptViewID(info.viewID);
    return scriptInfo;
}

// The parameter kinds of a method an arriving call runs; more parameters than an invocation
// carries read as one unsupported kind, so that no record fits.
RPCParameterList ParametersOf(const sr::MethodInfo& method)
{
    // The list has one entry and is not empty, because an empty list means a method without
    // parameters, which DecodeRPCArguments would accept without reading anything.
    if (method.ParameterCount() > ScriptingArgumentList::kMaxArguments)
        return {RPCParameter{}};
    RPCParameterList parameters;
    for (const sr::TypeRef& type : method.params)
        parameters.push_back(ParameterOf(type));
    return parameters;
}

// The method `find` picks in the component's script class, with its parameter kinds; a remote
// call also needs the method to carry the RPC attribute.
template <class Find>
NetworkScriptCalls::Lookup LookUpScriptMethod(Kolvi::Component& component, bool needsRPCAttribute, Find find)
{
    // Returned untouched when the component is not a script.
    NetworkScriptCalls::Lookup lookup;
    UserBehaviour* script = AsScript(component);
    if (!script)
        return lookup;
    // A script component whose instance does not exist is reported separately from a component
    // that is no script at all.
    if (!script->GetInstance())
    {
        lookup.result = NetworkScriptCalls::kScriptMissing;
        return lookup;
    }
    const sr::ClassInfo& scriptClass = *script->GetInstance()->GetClass();
    // Set before the search, so that a method that is missing or lacks the attribute is still
    // reported with its class name.
    lookup.className = scriptClass.name;
    const sr::MethodInfo* method = find(*script, scriptClass);
    if (!method)
    {
        lookup.result = NetworkScriptCalls::kNotFound;
        return lookup;
    }
    if (needsRPCAttribute && !sr::HasAttribute(method->attrs, &sr::ClassOf<KolviEngine::RPC>()))
    {
        lookup.result = NetworkScriptCalls::kWithoutRPCAttribute;
        return lookup;
    }
    lookup.result = NetworkScriptCalls::kFound;
    lookup.method = method;
    lookup.parameters = ParametersOf(*method);
    return lookup;
}

// Always returns an entry, even for a name the class does not have. The caller can therefore keep
// misses as well, and a repeated call to an unknown name needs no second search.
ScriptRPCMethod ResolveRPCMethod(const sr::ClassInfo& scriptClass, std::string_view name)
{
    ScriptRPCMethod resolved;
    // Copied because the entry may stay in the class's cache after the caller's view of the name
    // has gone.
    resolved.name = std::string(name);
    // The -1 accepts any number of parameters: the method is picked by name alone, and its
    // parameter kinds then decide how the record is read.
    const sr::MethodInfo* method = sr::FindMethod(&scriptClass, name, -1, 0);
    if (!method)
        return resolved;
    if (!sr::HasAttribute(method->attrs, &sr::ClassOf<KolviEngine::RPC>()))
    {
        resolved.result = NetworkScriptCalls::kWithoutRPCAttribute;
        return resolved;
    }
    resolved.result = NetworkScriptCalls::kFound;
    resolved.method = method;
    resolved.parameters = ParametersOf(*method);
    return resolved;
}

// The script's method for calls of the name: kept in its class's cache, or resolved into
// `uncached` when the script has no cache of its instance's class. `uncached` is made only then:
// an entry made on every call (about 200 bytes, a string store) cost more than the cache's
// look-up.
const ScriptRPCMethod& FindScriptRPCMethod(const UserBehaviour& script, const sr::ClassInfo& scriptClass,
                                           std::string_view name, std::optional<ScriptRPCMethod>& uncached)
{
    // The returned reference points either into this cache or into the caller's `uncached`, so the
    // caller must keep that optional alive for as long as it uses the entry.
    UserScriptCache* cache = script.GetScriptCache();
    // A cache made for another class could hand back a method that does not belong to this
    // instance, so it is passed over.
    if (!cache || cache->scriptClass != &scriptClass)
        return uncached.emplace(ResolveRPCMethod(scriptClass, name));
    for (const ScriptRPCMethod& kept : cache->rpcMethods)
        if (userscriptcache::SameName(kept.name, name))
            return kept;
    // The first call of a name adds its entry, whatever the outcome; later calls end in the loop
    // above.
    return cache->rpcMethods.emplace_back(ResolveRPCMethod(scriptClass, name));
}

// The component's script and its method for calls of the name (through FindScriptRPCMethod);
// without a script or its instance, only the result says so and `found` is null.
struct ScriptRPCTarget
{
    // The starting value is already the answer for a component that is not a script, so
    // FindScriptRPCTarget can return early without setting it.
    NetworkScriptCalls::LookupResult result = NetworkScriptCalls::kNotAScript;
    UserBehaviour* script = nullptr;
    sr::Object* instance = nullptr;
    const char* className = "";
    const ScriptRPCMethod* found = nullptr;
};

// Fills the target step by step and stops at the first thing missing, leaving `result` to say how
// far it got. `uncached` belongs to the caller because `found` may point into it after this
// function returns.
ScriptRPCTarget FindScriptRPCTarget(Kolvi::Component& component, std::string_view name,
                                    std::optional<ScriptRPCMethod>& uncached)
{
    ScriptRPCTarget target;
    target.script = AsScript(component);
    if (!target.script)
        return target;
    target.instance = target.script->GetInstance();
    if (!target.instance)
    {
        target.result = NetworkScriptCalls::kScriptMissing;
        return target;
    }
    const sr::ClassInfo& scriptClass = *target.instance->GetClass();
    // Not null even when the class has no such method, since misses are entries too. Callers must
    // go by `result`, not by this pointer, before running anything.
    target.found = &FindScriptRPCMethod(*target.script, scriptClass, name, uncached);
    target.result = target.found->result;
    target.className = scriptClass.name;
    return target;
}

// Storage for the value parameters of one call; only the member a parameter uses is made.
union RPCValueSlot
{
    // Starts no member, so an array of slots costs no initialisation. DecodeRPCArguments makes the
    // one it needs with placement new.
    RPCValueSlot() {}
    KolviEngine::NetworkPlayer player;
    KolviEngine::NetworkViewID viewID;
    KolviEngine::Vector3 vector;
    KolviEngine::Quaternion rotation;
    KolviEngine::NetworkMessageInfo info;
};
// Nothing runs a destructor for a member made in a slot, so these types must not need one.
static_assert(std::is_trivially_destructible_v<KolviEngine::NetworkMessageInfo> &&
              std::is_trivially_destructible_v<KolviEngine::Quaternion>);

// Reads each parameter's value from the record straight into the invocation (a message info takes
// nothing from it); false when a kind is not supported or the record ends early. An array's count
// is checked against the bits left before the array is made.
bool DecodeRPCArguments(std::span<const RPCParameter> parameters, NetKit::BitStream& stream,
                        const NetworkMessageInfoRecord& info, ScriptingInvocation& invocation,
                        std::array<RPCValueSlot, ScriptingArgumentList::kMaxArguments>& slots)
{
    // Each parameter uses the slot of its own index, so a longer list would run past the array.
    if (parameters.size() > slots.size())
        return false;
    // Passing true makes the packer read, so the Serialize calls below fill their variables from
    // the stream.
    NetStatePacker packer(stream, true);
    // Values are read in the order the parameters are declared. For (int, NetworkMessageInfo,
    // string) the stream supplies the int and then the string; the message info between them moves
    // nothing in the stream.
    for (size_t i = 0; i < parameters.size(); ++i)
    {
        RPCValueSlot& slot = slots[i];
        switch (parameters[i].type)
        {
        case RPCParameterType::kBool: {
            bool value = false;
            // A read that fails here is not tested at once. The value is still added, and the IsOk
            // after the loop refuses the whole call before the script sees it.
            packer.SerializeBool(value);
            invocation.arguments.AddBoolean(value);
            break;
        }
        case RPCParameterType::kInt: {
            int32_t value = 0;
            packer.SerializeInt(value);
            invocation.arguments.AddInt(value);
            break;
        }
        case RPCParameterType::kFloat: {
            float value = 0;
            packer.SerializeFloat(value, 0);
            invocation.arguments.AddFloat(value);
            break;
        }
        case RPCParameterType::kString: {
            std::string text;
            packer.SerializeString(text);
            // Tested before the text is handed on, so no script string is asked for from a record
            // that has already failed.
            if (!packer.IsOk())
                return false;
            invocation.arguments.AddString(text);
            break;
        }
        case RPCParameterType::kNetworkPlayer: {
            int32_t index = 0;
            packer.SerializeInt(index);
            // The invocation is given the slot's address, so the value must stay in place until
            // the method has run; a local in this case block would be gone by then.
            new (&slot.player) KolviEngine::NetworkPlayer(index);
            invocation.arguments.AddStruct(&slot.player);
            break;
        }
        case RPCParameterType::kViewID: {
            NetworkViewID viewID;
            packer.SerializeViewID(viewID);
            new (&slot.viewID) KolviEngine::NetworkViewID(ScriptViewID(viewID));
            invocation.arguments.AddStruct(&slot.viewID);
            break;
        }
        case RPCParameterType::kVector3: {
            Vector3f vector = Vector3f::zero;
            packer.SerializeVector3(vector, 0);
            new (&slot.vector) KolviEngine::Vector3(vector.x, vector.y, vector.z);
            invocation.arguments.AddStruct(&slot.vector);
            break;
        }
        case RPCParameterType::kQuaternion: {
            Quaternionf rotation = Quaternionf::identity;
            packer.SerializeQuaternion(rotation, 0);
            new (&slot.rotation) KolviEngine::Quaternion(rotation.x, rotation.y, rotation.z, rotation.w);
            invocation.arguments.AddStruct(&slot.rotation);
            break;
        }
        case RPCParameterType::kMessageInfo:
            // Comes from the call's own record, so the sender and timestamp a script sees are not
            // read from the parameter data.
            new (&slot.info) KolviEngine::NetworkMessageInfo(ScriptMessageInfo(info));
            invocation.arguments.AddStruct(&slot.info);
            break;
        case RPCParameterType::kArray: {
            // An element size of 0 marks a kind that cannot be copied as bytes. Otherwise the size
            // bounds the count: 5 Vector3 elements need 60 bytes, so with 400 bits (50 bytes) left
            // the record is refused. The product is formed in 64 bits, where a 32-bit count times
            // a small element size cannot wrap.
            const int32_t elementSize = GetRPCArrayElementSize(parameters[i].elementType);
            int32_t count = 0;
            packer.SerializeInt(count);
            // The count comes from outside: it must fit in the bits left before anything is made.
            if (elementSize == 0 || !packer.IsOk() || count < 0 ||
                uint64_t(count) * uint64_t(elementSize) > stream.GetUnreadBits() / 8)
                return false;
            sr::Ref<sr::ArrayBase> array = sr::NewArray(ArrayElementClass(parameters[i].elementType), uintptr_t(count));
            // The elements go straight into the array's storage in one read, which is why the
            // asserted sizes of the script types must match the record's layout.
            if (!array || !stream.ReadBytes(array->Data(), size_t(count) * size_t(elementSize)))
                return false;
            // The array is handed to the current autorelease pool, which the caller must have
            // opened before decoding and must keep open through the call.
            invocation.arguments.AddArray(sr::Autorelease(std::move(array)));
            break;
        }
        default:
            // Covers an unsupported parameter, including the single entry ParametersOf gives for a
            // method with too many parameters.
            return false;
        }
    }
    // One test for all the reads above that did not check for themselves.
    return packer.IsOk();
}

// Runs the invocation; a returned enumerator becomes the script's coroutine. False when it threw.
bool RunRPCInvocation(UserBehaviour& script, ScriptingInvocation& invocation)
{
    // Shared by both calling paths. A script exception arrives through this pointer and ends the
    // run before any coroutine could be started from the result.
    sr::Object* exception = nullptr;
    sr::Object* returned = invocation.Invoke(&exception);
    if (exception)
        return false;
    script.StartCoroutineIfEnumerator(invocation.method, returned);
    return true;
}

// Offers two ways to run a remote call. CallRPCMethod looks up, decodes and runs in one step
// straight from the stream; FindRPCMethod and InvokeRPCMethod split the work for a caller that
// prepares the arguments itself.
class RuntimeNetworkScriptCalls final : public NetworkScriptCalls
{
public:
    // The parameter kinds are copied into the lookup, so the answer does not depend on `uncached`,
    // which ends with this function.
    Lookup FindRPCMethod(Kolvi::Component& component, std::string_view name) override
    {
        std::optional<ScriptRPCMethod> uncached;
        const ScriptRPCTarget target = FindScriptRPCTarget(component, name, uncached);
        Lookup lookup;
        lookup.result = target.result;
        lookup.className = target.className;
        // Null only without a script or its instance. For a method that was not found the entry is
        // still there and is copied the same way; `result` tells the two apart.
        if (target.found)
        {
            lookup.method = target.found->method;
            lookup.parameters = target.found->parameters;
        }
        return lookup;
    }

    // The outcome records how far the call got: `result` for the lookup, `unpacked` for the
    // arguments, `ran` for a run without an exception. The argument list parameter stays unused,
    // because the values go directly from the stream into the invocation.
    CallOutcome CallRPCMethod(Kolvi::Component& component, std::string_view name, NetKit::BitStream& parameters,
                              const NetworkMessageInfoRecord& info, std::vector<RPCArgument>&) override
    {
        std::optional<ScriptRPCMethod> uncached;
        const ScriptRPCTarget target = FindScriptRPCTarget(component, name, uncached);
        CallOutcome outcome;
        outcome.result = target.result;
        outcome.className = target.className;
        // Nothing has been read from the stream at this point, so a call without a usable method
        // leaves it where it was.
        if (target.result != kFound)
            return outcome;
        // Opened before decoding, since received arrays are autoreleased into it, and closed only
        // when the function returns after the run.
        sr::PoolScope pool;
        // Declared before the invocation, so the slots outlive the addresses it holds.
        std::array<RPCValueSlot, ScriptingArgumentList::kMaxArguments> slots;
        ScriptingInvocation invocation(target.found->method);
        invocation.object = target.instance;
        invocation.contextInstanceID = target.script->GetInstanceID();
        outcome.unpacked = DecodeRPCArguments(target.found->parameters, parameters, info, invocation, slots);
        // Runs only when every argument was read; a partly filled invocation is never started.
        outcome.ran = outcome.unpacked && RunRPCInvocation(*target.script, invocation);
        return outcome;
    }

    // AsScript takes UserBehaviour components only, which the object's kept list holds.
    bool OnlyScriptBehavioursTakeCalls() const override { return true; }

    Lookup FindNetworkInstantiateMethod(Kolvi::Component& component) override
    {
        // Takes the method the script keeps in its slot for this message, not one searched by
        // name. The false means it needs no RPC attribute, and an empty slot reads as kNotFound.
        return LookUpScriptMethod(component, false, [](const UserBehaviour& script, const sr::ClassInfo&) {
            return script.GetSlotMethod(kScriptMethodOnNetworkInstantiate);
        });
    }

    bool InvokeRPCMethod(Kolvi::Component& component, const void* method,
                         std::span<const RPCArgument> arguments) override
    {
        UserBehaviour* script = AsScript(component);
        sr::Object* instance = script ? script->GetInstance() : nullptr;
        // The value arrays below have kMaxArguments entries and are indexed by argument position,
        // so a longer list is refused first.
        if (!instance || arguments.size() > size_t(ScriptingArgumentList::kMaxArguments))
            return false;
        // The pointer must be one that a Lookup from this class returned, since only those are
        // known to be a MethodInfo behind the untyped pointer.
        const auto* scriptMethod = static_cast<const sr::MethodInfo*>(method);
        sr::PoolScope pool;
        // The value parameters' storage lives through the call.
        std::array<KolviEngine::NetworkPlayer, ScriptingArgumentList::kMaxArguments> players;
        std::array<KolviEngine::NetworkViewID, ScriptingArgumentList::kMaxArguments> viewIDs;
        std::array<KolviEngine::Vector3, ScriptingArgumentList::kMaxArguments> vectors;
        std::array<KolviEngine::Quaternion, ScriptingArgumentList::kMaxArguments> rotations;
        std::array<KolviEngine::NetworkMessageInfo, ScriptingArgumentList::kMaxArguments> infos;
        ScriptingInvocation invocation(scriptMethod);
        invocation.object = instance;
        invocation.contextInstanceID = script->GetInstanceID();
        // The switch mirrors DecodeRPCArguments, with values that were unpacked earlier. Argument
        // i uses entry i of the array for its type, so two vectors in one call do not share
        // storage.
        for (size_t i = 0; i < arguments.size(); ++i)
        {
            const RPCArgument& argument = arguments[i];
            switch (argument.type)
            {
            case RPCParameterType::kBool:
                invocation.arguments.AddBoolean(argument.boolValue);
                break;
            case RPCParameterType::kInt:
                invocation.arguments.AddInt(argument.intValue);
                break;
            case RPCParameterType::kFloat:
                invocation.arguments.AddFloat(argument.floatValue);
                break;
            case RPCParameterType::kString:
                // An absent string is passed as a script null, which is distinct from a string
                // without characters.
                if (argument.stringValue)
                    invocation.arguments.AddString(*argument.stringValue);
                else
                    invocation.arguments.AddObject(nullptr);
                break;
            case RPCParameterType::kNetworkPlayer:
                players[i].index = argument.intValue;
                invocation.arguments.AddStruct(&players[i]);
                break;
            case RPCParameterType::kViewID:
                viewIDs[i] = ScriptViewID(argument.viewID);
                invocation.arguments.AddStruct(&viewIDs[i]);
                break;
            case RPCParameterType::kVector3:
                vectors[i] = {argument.vector3.x, argument.vector3.y, argument.vector3.z};
                invocation.arguments.AddStruct(&vectors[i]);
                break;
            case RPCParameterType::kQuaternion:
                rotations[i] = {argument.quaternion.x, argument.quaternion.y, argument.quaternion.z,
                                argument.quaternion.w};
                invocation.arguments.AddStruct(&rotations[i]);
                break;
            case RPCParameterType::kMessageInfo:
                infos[i] = ScriptMessageInfo(argument.info);
                invocation.arguments.AddStruct(&infos[i]);
                break;
            case RPCParameterType::kArray: {
                sr::Ref<sr::ArrayBase> array = sr::NewArray(ArrayElementClass(argument.elementType),
                                                            uintptr_t(argument.count));
                if (!array)
                    return false;
                std::memcpy(array->Data(), argument.elements.data(), argument.elements.size());
                invocation.arguments.AddArray(sr::Autorelease(std::move(array)));
                break;
            }
            default:
                // Ends before anything has run, so an argument of an unexpected kind leaves the
                // script untouched.
                return false;
            }
        }
        return RunRPCInvocation(*script, invocation);
    }

    // False means only that the component is not a script. A script that has no instance, has no
    // such method or sits on an inactive object gives true, as does one whose method ran.
    bool SerializeNetworkView(Kolvi::Component& component, NetStatePacker& packer,
                              const NetworkMessageInfoRecord& info) override
    {
        UserBehaviour* script = AsScript(component);
        if (!script)
            return false;
        sr::Object* instance = script->GetInstance();
        const sr::MethodInfo* method = script->GetSlotMethod(kScriptMethodOnSerializeNetworkView);
        Kolvi::GameObject* gameObject = script->GetGameObjectPtr();
        if (!instance || !method || !gameObject || !gameObject->IsActive())
            return true;
        sr::PoolScope pool;
        sr::Ref<KolviEngine::BitStream> stream = sr::New<KolviEngine::BitStream>();
        // The script's stream object is a thin wrapper around the caller's packer, which it does
        // not own. Whatever the script does with the stream acts on that packer directly, in the
        // direction the caller chose.
        stream->m_Ptr = sr::IntPtr(reinterpret_cast<intptr_t>(&packer));
        KolviEngine::NetworkMessageInfo scriptInfo = ScriptMessageInfo(info);
        ScriptingInvocation invocation(method);
        invocation.object = instance;
        invocation.contextInstanceID = script->GetInstanceID();
        // The order follows the message's signature: the stream first, then the message info.
        invocation.arguments.AddObject(stream.Get());
        invocation.arguments.AddStruct(&scriptInfo);
        // The result is dropped, so a returned enumerator does not become a coroutine here, unlike
        // in a remote call.
        invocation.InvokeIgnoreResult();
        // A stream the script kept reads as null from here on.
        stream->m_Ptr = sr::IntPtr(0);
        return true;
    }
};

// ParametersOf accepts up to kMaxArguments parameters and adds one kind for each, so the list must
// have room for them all.
static_assert(ScriptingArgumentList::kMaxArguments <= RPCParameterList::kCapacity);

RuntimeNetworkScriptCalls g_RuntimeNetworkScriptCalls;

// A cloud request's result method: (string key, string ETag, bool changed, int or uint status).
bool IsResultMethod(const sr::MethodInfo& method)
{
    // A by-ref parameter never matches, even when its kind is right, because the call passes plain
    // values.
    const auto is = [&](size_t index, sr::TypeKind kind) {
        return !method.params[index].byRef && method.params[index].kind == kind;
    };
    // The count is tested first because the checks after it index the parameters without looking
    // at the size.
    return method.params.size() == 4 && is(0, sr::TypeKind::String) && is(1, sr::TypeKind::String) &&
           is(2, sr::TypeKind::Boolean) && (is(3, sr::TypeKind::I4) || is(3, sr::TypeKind::U4));
}

class RuntimeCloudScriptCalls final : public CloudService::CloudScriptCalls
{
public:
    // Reports a finished cloud request to a script object known by its GC handle. False covers a
    // target that is gone, a method that is missing or has another signature, and a method that
    // threw.
    bool InvokeResultMethod(uint32_t scriptObject, const std::string& method, const std::string& key,
                            const std::string& etag, bool changed, uint32_t status) override
    {
        // The reference keeps the object alive through the call, even if the script drops its own
        // references meanwhile.
        const sr::Ref<sr::Object> target = sr::GetGCHandleTarget(scriptObject);
        if (!target)
            return false;
        // The search fixes the name and the count of 4 only; IsResultMethod then checks the kinds
        // before any argument is added.
        const sr::MethodInfo* found = sr::FindMethod(target->GetClass(), method, 4, 0);
        if (!found || !IsResultMethod(*found))
            return false;
        sr::PoolScope pool;
        ScriptingInvocation invocation(found);
        invocation.object = target.Get();
        invocation.arguments.AddString(key);
        invocation.arguments.AddString(etag);
        invocation.arguments.AddBoolean(changed);
        // IsResultMethod allows an int or a uint here, and the cast serves both by keeping the 32
        // bits: 404 stays 404, while 4294967295 becomes -1 as an int.
        invocation.arguments.AddInt(int32_t(status));
        sr::Object* exception = nullptr;
        // The returned value is ignored, so a result method written as an enumerator is not
        // started as a coroutine.
        invocation.Invoke(&exception);
        return exception == nullptr;
    }
};

RuntimeCloudScriptCalls g_RuntimeCloudScriptCalls;

} // namespace

// Hands out the one shared object. It has no data members; what is remembered between calls lives
// in each script class's cache.
NetworkScriptCalls& GetRuntimeNetworkScriptCalls()
{
    return g_RuntimeNetworkScriptCalls;
}

CloudService::CloudScriptCalls& GetRuntimeCloudScriptCalls()
{
    return g_RuntimeCloudScriptCalls;
}
